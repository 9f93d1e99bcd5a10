// The GP2X itself: SDL's surface is the visible frame buffer, and the buttons are joystick 0.
#include "platform/device.h"

#include "platform/sdl_video.h"

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct JoystickButton {
    int number;
    JoystickKeyBits bit;
};

// Buttons 1, 3, 5 and 7, the diagonals, are not read.
constexpr JoystickButton joystickButtons[] = {
    {0, button::up},         {2, button::left},        {4, button::down},
    {6, button::right},      {8, button::start},       {9, button::select},
    {10, button::shoulder2}, {11, button::shoulder1},  {12, button::a},
    {13, button::b},         {14, button::y},          {15, button::x},
    {16, button::volumeUp},  {17, button::volumeDown},
};

SDL_Joystick* joystick = nullptr;

// Counts out a short pause before the device is let go, the first time only.
volatile u32 gp2x_exit = 0;

} // namespace

HostScreen device::openScreen(int width, int height) {
    SDL_Surface* surface = openSdlSurface(SDL_INIT_JOYSTICK, width, height, SDL_HWSURFACE);
    if (!surface)
        return {};
    return {static_cast<u16*>(surface->pixels), surface->w, surface->h, surface->pitch};
}

bool device::raisePriority() {
    return setpriority(PRIO_PROCESS, 0, -20) == 0;
}

void device::openButtons() {
    joystick = SDL_JoystickOpen(0);
}

JoystickKeyBits device::readButtons() {
    if (!joystick)
        return 0;
    SDL_JoystickUpdate();
    JoystickKeyBits held = 0;
    for (const auto [number, bit] : joystickButtons) {
        if (SDL_JoystickGetButton(joystick, number))
            held |= bit;
    }
    return held;
}

u32 device::milliseconds() {
    return SDL_GetTicks();
}

void device::sleep(u32 duration) {
    SDL_Delay(duration);
}

void device::endFrame(u32) {}

void device::leave() {
    while (gp2x_exit <= 999999)
        gp2x_exit = gp2x_exit + 1;

    if (joystick)
        SDL_JoystickClose(joystick);
    joystick = nullptr;
    fcloseall();
    SDL_Quit();

    // The launcher is named relative to its folder: never run a namesake from anywhere else.
    if (chdir("/usr/gp2x") == 0)
        execl("gp2xmenu", "gp2xmenu", nullptr);
}
