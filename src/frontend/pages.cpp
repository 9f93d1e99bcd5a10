/*
 * Draws the heading that the screens share and paces the loops that read the buttons.
 */
#include "frontend/pages.h"

#include "platform/gp2x.h"
#include "platform/text.h"

void beginPage() {
    gp2x_video_RGB_clearscreen16();
    gp2x_printf(nullptr, 0, 10, "molvane - a PlayStation emulator");
    gp2x_printf(nullptr, 0, 20, "by the molvane developers");
}

void pauseAfterPass(JoystickKeyBits keys, u32 pause, u32 repeatDelay) {
    using namespace button;
    gp2x_timer_delay(pause);
    // Select, start and the volume buttons are not in this list, so holding them adds no delay.
    if (keys & (up | down | left | right | a | b | x | y | shoulder1 | shoulder2))
        gp2x_timer_delay(repeatDelay);
}
