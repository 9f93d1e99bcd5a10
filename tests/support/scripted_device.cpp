#include "support/scripted_device.h"

#include "platform/gp2x.h"

#include <vector>

ScriptedDevice scripted;

void openScriptedScreen() {
    scripted = {};
    scripted.held = button::start;
    gp2x_init(true);
    scripted = {};
}

HostScreen device::openScreen(int width, int height) {
    // Of the exact size, so that the sanitizer sees a stray pixel.
    static std::vector<u16> pixels;
    pixels = std::vector<u16>(static_cast<std::size_t>(width) * height);
    return {pixels.data(), width, height, width * 2};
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
