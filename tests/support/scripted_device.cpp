#include "support/scripted_device.h"

#include "platform/glyphs.h"
#include "platform/gp2x.h"
#include "platform/text.h"

#include <vector>

ScriptedDevice scripted;

// Opens the screen as every call of gp2x_init but the first does. The first shows the start screen,
// once for the whole run, and that is left for a test of the whole program to meet.
void openScriptedScreen() {
    scripted = {};
    gp2x_change_res(screenWidth, screenHeight);
    gp2x_printf_init(&gp2x_default_font, glyphWidth, glyphHeight, gp2x_fontf.data(), 0xffff, 0, 1);
}

HostScreen device::openScreen(int width, int height) {
    // Of the exact size, so that the sanitizer sees a stray pixel.
    static std::vector<u16> pixels;
    const int stride = width + scripted.rowPadding;
    pixels = std::vector<u16>(static_cast<std::size_t>(stride) * height);
    return {pixels.data(), width, height, stride * 2};
}

bool device::raisePriority() {
    return scripted.priorityGranted;
}

void device::openButtons() {}

JoystickKeyBits device::readButtons() {
    if (scripted.onRead)
        scripted.onRead();
    return scripted.held;
}

u32 device::milliseconds() {
    return scripted.now;
}

void device::sleep(u32 duration) {
    if (scripted.onSleep)
        scripted.onSleep(duration);
    scripted.now += duration;
}

void device::endFrame(u32 framesPerSecond) {
    playScriptedSlot();
    ++scripted.frames;
    scripted.frameRate = framesPerSecond;
    if (scripted.onFrame)
        scripted.onFrame();
}

void device::leave() {
    if (scripted.onLeave)
        scripted.onLeave();
}
