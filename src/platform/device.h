// The few things that differ between the handheld and its stand-ins. One implementation is chosen
// at link time: handheld/, desktop/, or the tests' scripted device.
#pragma once

#include "common/types.h"

#include <span>

// An RGB565 surface. What is drawn on it is seen without a flip.
struct HostScreen {
    u16* pixels;
    int width;
    int height;
    int pitch; // Bytes from one row to the next.
};

// One bit for each button that is held.
using JoystickKeyBits = u32;

namespace button {
constexpr JoystickKeyBits up = 0x1;
constexpr JoystickKeyBits left = 0x4;
constexpr JoystickKeyBits down = 0x10;
constexpr JoystickKeyBits right = 0x40;
constexpr JoystickKeyBits start = 0x100;
constexpr JoystickKeyBits select = 0x200;
constexpr JoystickKeyBits shoulder1 = 0x400;
constexpr JoystickKeyBits shoulder2 = 0x800;
constexpr JoystickKeyBits a = 0x1000;
constexpr JoystickKeyBits b = 0x2000;
constexpr JoystickKeyBits x = 0x4000;
constexpr JoystickKeyBits y = 0x8000;
constexpr JoystickKeyBits volumeDown = 0x400000;
constexpr JoystickKeyBits volumeUp = 0x800000;
} // namespace button

namespace device {

// Without a screen, `pixels` is null and the reason has been printed on standard error.
HostScreen openScreen(int width, int height);

bool raisePriority();

void openButtons();
JoystickKeyBits readButtons();

u32 milliseconds();
void sleep(u32 duration);

// The emulated console, running at this rate, has finished a frame.
void endFrame(u32 framesPerSecond);

// Without a sound device that will do, false, and the reason has been printed.
bool openSound();

// For the playback thread, and the only call that is not the main thread's. Plays a frame's mono
// samples, and returns when the device is ready for the next.
void playSound(std::span<const s16> samples);

// Sees to it that playSound returns soon, whatever it is waiting for.
void interruptSound();

// Only when nothing is being played; openSound need not have succeeded.
void closeSound();

// Lets go of the device, even while sound is being played. Returns unless a launcher takes over,
// and may be called again.
void leave();

} // namespace device
