// What the screens of the menu and of the file requester have in common.
#pragma once

#include "platform/device.h"

constexpr int lineHeight = 10;

// How long a message of failure stays on the screen.
constexpr u32 failurePause = 2000;

// Clears the screen and draws the title and the credits.
void beginPage();

// Pauses between two reads of the buttons, and longer while one that repeats is held.
void pauseAfterPass(JoystickKeyBits keys, u32 pause, u32 repeatDelay);
