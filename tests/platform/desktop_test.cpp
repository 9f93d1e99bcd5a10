// The PC in the handheld's place: the keyboard for its buttons, and a window three times its size.
#include "platform/gp2x.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace button;

namespace {

// Opens the screen anew for every test on SDL's dummy driver, so no display is needed. While a
// test runs, mayLeave is false and the exit handler turns any exit into a failure.
class Desktop : public testing::Test {
protected:
    Desktop() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        gp2x_change_res(screenWidth, screenHeight);
        // An exit that nobody asked for would pass for a test that passed.
        static const int guard = std::atexit([] {
            // The handler runs inside exit, whatever status was given, so a stray exit(0) still
            // ends the process with EXIT_FAILURE.
            if (!mayLeave) {
                std::fputs("the program left\n", stderr);
                std::_Exit(EXIT_FAILURE);
            }
        });
        // The static is initialised once, so however many tests construct the fixture, the handler
        // is registered once. atexit returns 0 when it succeeds.
        EXPECT_EQ(guard, 0);
        mayLeave = false;
    }

    ~Desktop() override { mayLeave = true; }

    // The window's events are read at every pause.
    static void send(SDLKey key, bool down) {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.type = event.type;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        // A failed ASSERT_EQ leaves this function only, not the test that called it.
        ASSERT_EQ(SDL_PushEvent(&event), 0);
        gp2x_timer_delay(0);
    }

    // True outside the tests, so that the normal exit after the last one gets through the handler.
    static inline bool mayLeave = true;
};

} // namespace

TEST_F(Desktop, KeysStandForTheButtonsWhileHeld) {
    // Escape stands for two buttons at once and space for none, so its expected value is 0.
    const std::pair<SDLKey, JoystickKeyBits> keys[] = {
        {SDLK_UP, up},        {SDLK_DOWN, down},    {SDLK_LEFT, left},
        {SDLK_RIGHT, right},  {SDLK_RETURN, start}, {SDLK_BACKSPACE, button::select},
        {SDLK_x, b},          {SDLK_z, x},          {SDLK_a, a},
        {SDLK_s, y},          {SDLK_q, shoulder1},  {SDLK_w, shoulder2},
        {SDLK_1, volumeDown}, {SDLK_2, volumeUp},   {SDLK_ESCAPE, volumeDown | volumeUp},
        {SDLK_SPACE, 0},
    };
    for (const auto& [key, buttons] : keys) {
        send(key, true);
        EXPECT_EQ(gp2x_joystick_read(), buttons) << key;
        // A second read without a new event shows that reading does not use up a key that is still
        // down.
        EXPECT_EQ(gp2x_joystick_read(), buttons) << key << " held";
        send(key, false);
        EXPECT_EQ(gp2x_joystick_read(), 0u) << key << " let go";
    }

    // Two keys overlap here: letting go of w must clear its own bit and leave volumeUp.
    send(SDLK_w, true);
    send(SDLK_2, true);
    EXPECT_EQ(gp2x_joystick_read(), shoulder2 | volumeUp);
    send(SDLK_w, false);
    EXPECT_EQ(gp2x_joystick_read(), volumeUp);
    send(SDLK_2, false);
}

// Only key events move the keys: an event of another kind, whatever its other bytes hold, and a
// key number beyond those that SDL names, leave them as they are.
TEST_F(Desktop, OtherEventsLeaveTheKeysAsTheyAre) {
    // Up stays held through the loop, so an event wrongly taken for a release would read as 0 and
    // one taken for a press could add a bit.
    send(SDLK_UP, true);
    // SDLK_LAST is one past the last named key, the first number that a table of SDLK_LAST entries
    // has no place for.
    const std::pair<SDL_EventType, SDLKey> events[] = {
        {SDL_VIDEOEXPOSE, SDLK_UP},
        {SDL_KEYUP, SDLK_LAST},
        {SDL_KEYDOWN, static_cast<SDLKey>(SDLK_LAST + 100)},
    };
    for (const auto& [type, key] : events) {
        SDL_Event event = {};
        event.key.keysym.sym = key;
        event.type = static_cast<Uint8>(type);
        ASSERT_EQ(SDL_PushEvent(&event), 0);
        gp2x_timer_delay(0);
        EXPECT_EQ(gp2x_joystick_read(), up) << int{type} << " " << key;
    }
    send(SDLK_UP, false);
    EXPECT_EQ(gp2x_joystick_read(), 0u);
}

TEST_F(Desktop, ATapBetweenTwoReadsIsReadOnce) {
    // Both events are handled before the first read, so the press must be remembered until a read
    // reports it, and then forgotten.
    send(SDLK_x, true);
    send(SDLK_x, false);
    EXPECT_EQ(gp2x_joystick_read(), b);
    EXPECT_EQ(gp2x_joystick_read(), 0u);
}

TEST_F(Desktop, TheWindowShowsEachPixelThreeTimesInBothWays) {
    gp2x_video_RGB_clearscreen16();
    // Pixel (1, 2) must fill window columns 3 to 5 and rows 6 to 8. The first loops below also
    // look one pixel beyond on each side, where the cleared screen must show 0.
    gp2x_sdlwrapper_screen_pixels[1 + screenWidth * 2] = 0xf81f;
    // The last pixel, (319, 239), must fill columns 957 to 959 and rows 717 to 719, the window's
    // very corner.
    gp2x_sdlwrapper_screen_pixels[screenWidth - 1 + screenWidth * (screenHeight - 1)] = 0x07e0;
    gp2x_timer_delay(0);

    const SDL_Surface* window = SDL_GetVideoSurface();
    ASSERT_EQ(std::pair(window->w, window->h), std::pair(960, 720));
    const auto shown = [window](int x, int y) {
        // SDL gives the pitch in bytes, and a pixel takes two of them.
        return static_cast<const u16*>(window->pixels)[x + y * (window->pitch / 2)];
    };
    for (int y = 5; y <= 9; ++y) {
        for (int x = 2; x <= 6; ++x)
            EXPECT_EQ(shown(x, y), x >= 3 && x <= 5 && y >= 6 && y <= 8 ? 0xf81f : 0)
                << x << "," << y;
    }
    for (int y = 717; y < 720; ++y) {
        for (int x = 956; x < 960; ++x)
            EXPECT_EQ(shown(x, y), x >= 957 ? 0x07e0 : 0) << x << "," << y;
    }
}

// The pad sets the menu's size and the game's around the menu; either side alone may change.
TEST_F(Desktop, EachNewSizeGetsAWindowOfItsOwn) {
    // Starting from the fixture's 320 by 240, each step changes one side: width, height, width,
    // height.
    const std::pair<int, int> sizes[] = {{368, 240}, {368, 480}, {320, 480}, {320, 240}};
    for (const auto& [width, height] : sizes) {
        gp2x_change_res(width, height);
        const SDL_Surface* window = SDL_GetVideoSurface();
        EXPECT_EQ(std::pair(window->w, window->h), std::pair(3 * width, 3 * height));
        EXPECT_EQ(std::pair(gp2x_sdlwrapper_screen->width, gp2x_sdlwrapper_screen->height),
                  std::pair(width, height));
    }
}

TEST_F(Desktop, ClosingTheWindowEndsTheProgram) {
    // The statement runs in a child process, so setting mayLeave there does not reach this one.
    // Without it the child's handler would replace the expected status 0.
    EXPECT_EXIT(
        {
            mayLeave = true;
            SDL_Event event = {};
            event.type = SDL_QUIT;
            SDL_PushEvent(&event);
            gp2x_timer_delay(0);
        },
        testing::ExitedWithCode(0), "");
}
