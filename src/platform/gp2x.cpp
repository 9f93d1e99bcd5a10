/*
 * Gives the emulator its screen, buttons and timers by passing calls on to the device namespace.
 * gp2x_init has to come first: it opens the screen through gp2x_change_res, sets up the font and,
 * on its first call, registers the clean-up, opens the buttons and waits for START. The calls
 * share one static screen, which gp2x_change_res replaces and publishes through two globals.
 */
#include "platform/gp2x.h"

#include "platform/glyphs.h"
#include "platform/text.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr u32 cpuMegahertz = 533;
constexpr int white = 0xffff;
constexpr int black = 0;

HostScreen screen;

void showStartScreen() {
    gp2x_printf(nullptr, 20, 110, "PRESS START TO SET OPTIONS AND CONTINUE");
    for (;;) {
        const JoystickKeyBits keys = gp2x_joystick_read();
        gp2x_printf(nullptr, 50, 130, "CPU WILL BE SET TO: %3u", cpuMegahertz);
        if (keys & button::start)
            break;
        gp2x_timer_delay(150);
    }
    gp2x_video_RGB_clearscreen16();
}

} // namespace

void gp2x_init(bool solidFont) {
    static bool first = true;

    gp2x_change_res(screenWidth, screenHeight);
    gp2x_printf_init(&gp2x_default_font, glyphWidth, glyphHeight, gp2x_fontf.data(), white, black,
                     solidFont);
    if (!std::exchange(first, false))
        return;

    std::atexit(gp2x_deinit);
    if (!device::raisePriority()) {
        gp2x_printf(nullptr, 20, 0, "ERROR: MUST BE A SUPER USER TO SET PRIORITY");
        gp2x_timer_delay(100000);
    }
    device::openButtons();
    showStartScreen();
}

void gp2x_deinit() {
    device::leave();
}

void gp2x_leave(int status) {
    // Once gp2x_init has registered it, gp2x_deinit runs again inside exit, so device::leave has
    // to bear a second call.
    gp2x_deinit();
    std::exit(status);
}

void gp2x_change_res(int width, int height) {
    screen = device::openScreen(width, height);
    if (!screen.pixels)
        std::exit(EXIT_FAILURE);
    // The address stays the same through later changes, as screen is overwritten in place, but the
    // pixel pointer has to be copied anew.
    gp2x_sdlwrapper_screen = &screen;
    gp2x_sdlwrapper_screen_pixels = screen.pixels;
}

void gp2x_video_RGB_clearscreen16() {
    std::memset(screen.pixels, 0, static_cast<std::size_t>(screen.height) * screen.pitch);
}

void gp2x_frame_done(u32 framesPerSecond) {
    device::endFrame(framesPerSecond);
}

JoystickKeyBits gp2x_joystick_read() {
    return device::readButtons();
}

void gp2x_timer_delay(u32 duration) {
    device::sleep(duration);
}

void gp2x_timer_delay_raw(u32 duration) {
    gp2x_timer_delay(duration);
}

u32 gp2x_timer_raw() {
    return device::milliseconds();
}

u32 gp2x_timer_read() {
    return gp2x_timer_raw();
}

void gp2x_sound_frame(void*, void*, int) {}
