// A PC in the handheld's place: an enlarged window, the keyboard, and the console's pace.
#include "platform/device.h"

#include "platform/desktop/sound.h"
#include "platform/gp2x.h"
#include "platform/sdl_video.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int zoom = 3;

// How long a pause may leave the window unattended.
constexpr auto pauseSlice = 20ms;

// Lost time is made up for within this much; after a longer stall the pace starts afresh.
constexpr auto catchUpLimit = 50ms;

struct KeyBinding {
    SDLKey key;
    JoystickKeyBits buttons;
};

// A key may set several bits: Escape gives 0x400000 | 0x800000 = 0xc00000, as if both volume
// buttons were held.
constexpr KeyBinding keyBindings[] = {
    {SDLK_UP, button::up},
    {SDLK_DOWN, button::down},
    {SDLK_LEFT, button::left},
    {SDLK_RIGHT, button::right},
    {SDLK_RETURN, button::start},
    {SDLK_BACKSPACE, button::select},
    {SDLK_x, button::b},
    {SDLK_z, button::x},
    {SDLK_a, button::a},
    {SDLK_s, button::y},
    {SDLK_q, button::shoulder1},
    {SDLK_w, button::shoulder2},
    {SDLK_1, button::volumeDown},
    {SDLK_2, button::volumeUp},
    {SDLK_ESCAPE, button::volumeDown | button::volumeUp},
};

SDL_Surface* window = nullptr;
std::vector<u16> pixels;
HostScreen screen;

std::bitset<SDLK_LAST> heldKeys;
// Catches a key that goes down and up again between two calls of readButtons, which heldKeys alone
// would miss.
std::bitset<SDLK_LAST> keysPressedSinceRead;

Clock::time_point frameDeadline;

// Each source pixel becomes a block of 3 by 3: the one at column 2 of row 1 fills columns 6 to 8
// of rows 3 to 5. The stride comes from the pitch, in 16-bit pixels, since SDL may pad its rows;
// the source has no padding, so its pointer just runs on.
void refreshWindow() {
    if (SDL_LockSurface(window) != 0)
        return;
    const u16* source = screen.pixels;
    const int stride = window->pitch / 2;
    for (int y = 0; y < screen.height; ++y) {
        u16* row = static_cast<u16*>(window->pixels) + y * zoom * stride;
        for (int x = 0; x < screen.width; ++x)
            std::fill_n(row + x * zoom, zoom, *source++);
        for (int copy = 1; copy < zoom; ++copy)
            std::copy_n(row, window->w, row + copy * stride);
    }
    SDL_UnlockSurface(window);
    SDL_UpdateRect(window, 0, 0, 0, 0);
}

void readEvents() {
    for (SDL_Event event; SDL_PollEvent(&event);) {
        if (event.type == SDL_QUIT)
            gp2x_leave(EXIT_SUCCESS);
        const bool pressed = event.type == SDL_KEYDOWN;
        // The key code is an index into the bitsets, so anything from SDLK_LAST up is dropped.
        if ((!pressed && event.type != SDL_KEYUP) || event.key.keysym.sym >= SDLK_LAST)
            continue;
        heldKeys[event.key.keysym.sym] = pressed;
        if (pressed)
            keysPressedSinceRead.set(event.key.keysym.sym);
    }
}

} // namespace

HostScreen device::openScreen(int width, int height) {
    // An unchanged size keeps the present pixels and their address. After leave, window is null
    // and the screen is opened anew.
    if (window && width == screen.width && height == screen.height)
        return screen;
    window = openSdlSurface(0, width * zoom, height * zoom, SDL_SWSURFACE);
    if (!window)
        return {};
    SDL_WM_SetCaption("molvane", "molvane");
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    screen = {pixels.data(), width, height, width * 2};
    return screen;
}

bool device::raisePriority() {
    return true;
}

void device::openButtons() {}

JoystickKeyBits device::readButtons() {
    const auto keys = heldKeys | std::exchange(keysPressedSinceRead, {});
    JoystickKeyBits held = 0;
    for (const auto [key, buttons] : keyBindings) {
        if (keys[key])
            held |= buttons;
    }
    return held;
}

u32 device::milliseconds() {
    return SDL_GetTicks();
}

void device::sleep(u32 duration) {
    // A duration of 0 still refreshes the window and reads the events once; 50 ms is slept as 20,
    // 20 and about 10.
    const auto end = Clock::now() + std::chrono::milliseconds(duration);
    do {
        refreshWindow();
        std::this_thread::sleep_until(std::min(end, Clock::now() + pauseSlice));
        readEvents();
    } while (Clock::now() < end);
}

void device::endFrame(u32 framesPerSecond) {
    endSoundFrame(framesPerSecond);
    refreshWindow();
    readEvents();
    // The deadline moves on by one frame, 16.67 ms at 60 a second, and not from the present, so a
    // frame that is 10 ms late is followed by shorter waits. The rate must not be 0.
    frameDeadline += std::chrono::nanoseconds(1s) / framesPerSecond;
    if (const auto now = Clock::now(); now > frameDeadline + catchUpLimit)
        frameDeadline = now;
    std::this_thread::sleep_until(frameDeadline);
}

void device::leave() {
    // SDL_Quit frees the surface, and openScreen goes by this pointer.
    window = nullptr;
    SDL_Quit();
}
