// The device of the tests: buttons from a script, a virtual clock, and screen and sound in memory.
#pragma once

#include "platform/device.h"

#include <functional>
#include <vector>

struct ScriptedDevice {
    JoystickKeyBits held = 0;
    u32 now = 0; // Milliseconds. Only a sleep, or the test, moves it.
    u32 frames = 0;
    u32 frameRate = 0;  // Of the frame that ended last, in frames a second.
    int rowPadding = 0; // Pixels past the width of each row of the screen that opens next.
    bool priorityGranted = true;
    bool hasSoundDevice = true;

    // All that has been played: while the SPU is open, each frame's samples by the frame's end.
    std::vector<s16> sound;

    // Each may be empty. They run before a button read, before a sleep, after a frame, and as the
    // program leaves.
    std::function<void()> onRead;
    std::function<void(u32 duration)> onSleep;
    std::function<void()> onFrame;
    std::function<void()> onLeave;
};

extern ScriptedDevice scripted;

// Opens the screen, with the script back at its beginning; the start screen is not shown.
void openScriptedScreen();

// Lets the playback thread play one more slot into `scripted.sound`, as the end of a frame does.
void playScriptedSlot();
