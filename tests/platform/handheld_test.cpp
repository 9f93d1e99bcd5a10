// The handheld's device layer, with this file's stand-ins for the joystick and the launcher.
#include "platform/gp2x.h"

#include <SDL.h>
#include <bitset>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Tests set heldButtons; the layer sees reportedButtons, which change only on an update. A read
// that skips SDL_JoystickUpdate would therefore get stale buttons.
std::bitset<32> heldButtons, reportedButtons;
bool hasJoystick = true;
int closes = 0;
int priorityResult = 0;
std::string calls;

} // namespace

extern "C" {

// The linker's wrap option sends calls of SDL_JoystickOpen here, and likewise for the other
// functions with this prefix.
SDL_Joystick* __wrap_SDL_JoystickOpen(int index) {
    return hasJoystick && index == 0 ? reinterpret_cast<SDL_Joystick*>(&heldButtons) : nullptr;
}

void __wrap_SDL_JoystickUpdate() {
    reportedButtons = heldButtons;
}

Uint8 __wrap_SDL_JoystickGetButton(SDL_Joystick*, int number) {
    // The bitset does not check its index, so number must stay below 32.
    return reportedButtons[number];
}

void __wrap_SDL_JoystickClose(SDL_Joystick*) {
    ++closes;
}

int __wrap_chdir(const char* path) {
    calls += std::string("cd ") + path;
    return 0;
}

int __wrap_setpriority(int which, id_t who, int priority) {
    calls += "priority " + std::to_string(which) + " " + std::to_string(who) + " " +
             std::to_string(priority);
    return priorityResult;
}

int __wrap_execl(const char* path, const char* name, ...) {
    calls += std::string("; ") + path + " as " + name;
    // A real execl returns only when it fails. Returning here lets the caller go on and the test
    // look at what was recorded.
    return -1;
}

} // extern "C"

namespace {

// The stand-ins as a handheld starts: a joystick with nothing held, and nothing called yet.
class Handheld : public testing::Test {
protected:
    Handheld() {
        heldButtons.reset();
        reportedButtons.reset();
        hasJoystick = true;
        closes = 0;
        calls.clear();
        priorityResult = 0;
    }
};

} // namespace

TEST_F(Handheld, ButtonsAreJoystickZerosAndDiagonalsAreNot) {
    // The index is the joystick's button number and the value the bit it must give. Numbers 1, 3,
    // 5, 7 and 18 give nothing.
    const u32 bits[] = {0x1,    0,      0x4,      0,        0x10,  0,      0x40,
                        0,      0x100,  0x200,    0x800,    0x400, 0x1000, 0x2000,
                        0x8000, 0x4000, 0x800000, 0x400000, 0};
    device::openButtons();
    for (std::size_t number = 0; number < std::size(bits); ++number) {
        heldButtons = 1u << number;
        EXPECT_EQ(gp2x_joystick_read(), bits[number]) << number;
    }
    heldButtons.set();
    // All the table's bits together, with the numbers beyond the table adding nothing.
    EXPECT_EQ(gp2x_joystick_read(), 0xc0ff55u);

    // Every button is still held, so the 0 comes from the missing joystick alone.
    hasJoystick = false;
    device::openButtons();
    EXPECT_EQ(gp2x_joystick_read(), 0u);
}

TEST_F(Handheld, AsksForTheHighestPriority) {
    EXPECT_TRUE(device::raisePriority());
    // The 0 means the calling process, and -20 is the highest priority there is.
    EXPECT_EQ(calls, "priority " + std::to_string(PRIO_PROCESS) + " 0 -20");
    priorityResult = -1;
    EXPECT_FALSE(device::raisePriority());
}

TEST_F(Handheld, OpensItsScreenAndHandsOverToTheLauncher) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    gp2x_change_res(320, 240);
    // The pitch is in bytes: 320 pixels of two bytes, without padding.
    EXPECT_EQ(gp2x_sdlwrapper_screen->pitch, 640);
    EXPECT_EQ(gp2x_sdlwrapper_screen->width, 320);
    EXPECT_EQ(gp2x_sdlwrapper_screen->height, 240);
    gp2x_video_RGB_clearscreen16();
    device::openButtons();

    gp2x_deinit();
    EXPECT_EQ(calls, "cd /usr/gp2x; gp2xmenu as gp2xmenu");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    // A second call must not close the joystick again, so the count stays at 1.
    gp2x_deinit();
    EXPECT_EQ(closes, 1);
}
