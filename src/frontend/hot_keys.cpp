// Where the handheld's buttons reach a running game: the first pad, and the hot keys.
#include "core/clocks.h"
#include "core/cpu_core.h"
#include "core/upcalls.h"
#include "frontend/game_start.h"
#include "platform/gp2x.h"
#include "platform/text.h"

#include <cstdlib>

namespace {

constexpr JoystickKeyBits quitKeys =
    button::a | button::b | button::x | button::y | button::shoulder1 | button::shoulder2;
constexpr JoystickKeyBits menuKeys = button::volumeDown | button::volumeUp;

constexpr u32 slowestClock = 2;
constexpr u32 fastestClock = 200;
constexpr u32 messagePause = 250;

struct PadButton {
    JoystickKeyBits key;
    u16 bit;
};

constexpr PadButton padButtons[] = {
    {button::select, 0x0001},     {button::start, 0x0008}, {button::up, 0x0010},
    {button::right, 0x0020},      {button::down, 0x0040},  {button::left, 0x0080},
    {button::volumeDown, 0x0100}, // L2
    {button::volumeUp, 0x0200},   // R2
    {button::shoulder1, 0x0400},  // L1
    {button::shoulder2, 0x0800},  // R1
    {button::y, 0x1000},          // Triangle
    {button::b, 0x2000},          // Circle
    {button::x, 0x4000},          // Cross
    {button::a, 0x8000},          // Square
};

// At a limit the percentage stays, and the clocks are worked out from it all the same.
void stepClock(bool up) {
    u32 percent = PsxClockMult;
    if (up ? percent < fastestClock : percent > slowestClock)
        percent = up ? percent + 1 : percent - 1;
    setClockPercent(percent);
    gp2x_printf(nullptr, 0, 0, "PSX CLOCK %d %%            ", static_cast<int>(PsxClockMult));
    gp2x_timer_delay(messagePause);
}

void stepCycleMultiplier(bool up) {
    const double multiplier = PsxCycleMult;
    if (up ? multiplier < 10.0 : multiplier > 0.2)
        PsxCycleMult = static_cast<float>(up ? multiplier + 0.1 : multiplier - 0.1);
    gp2x_printf(nullptr, 0, 0, "PSX CYCLE %f               ", double{PsxCycleMult});
    psxCpu->Reset();
    gp2x_timer_delay(messagePause);
}

void actOnHotKeys(JoystickKeyBits keys) {
    const auto held = [keys](JoystickKeyBits all) { return (keys & all) == all; };

    if (held(quitKeys)) {
        stopGame();
        gp2x_leave(EXIT_SUCCESS);
    }

    // The guest is in the middle of a poll. The menu opens once Execute has returned.
    if (held(menuKeys))
        requestCpuExit();

    if (held(button::shoulder2 | button::volumeDown))
        stepClock(false);
    if (held(button::shoulder2 | button::volumeUp))
        stepClock(true);
    if (held(button::shoulder1 | button::volumeDown))
        stepCycleMultiplier(false);
    if (held(button::shoulder1 | button::volumeUp))
        stepCycleMultiplier(true);
}

} // namespace

int ReadVekKeys() {
    const JoystickKeyBits keys = gp2x_joystick_read();
    actOnHotKeys(keys);

    int word = 0xffff;
    for (const auto [key, bit] : padButtons) {
        if (keys & key)
            word &= ~bit;
    }
    return word;
}
