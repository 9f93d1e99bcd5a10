// A user at the scripted device. The program and the user's script take turns: the script runs only
// while the program waits in a pause or at the end of a frame, so it may look at anything.
#pragma once

#include "platform/device.h"

#include <functional>
#include <string>

namespace player {

// Runs the whole program as if it lay in `folder`. When the script ends, so does the process, as
// by a closed window.
[[noreturn]] void play(const std::string& folder, const std::function<void()>& script);

// Each of the following lets the program run on. One that waits in vain ends the process with
// this status.
constexpr int gaveUp = 97;

void waitUntil(const std::function<bool()>& condition, const std::string& what);
void waitForText(int x, int y, const std::string& text);
void waitFrames(u32 count);

// Holds the buttons for one read, and returns at the first pause or frame after it.
void press(JoystickKeyBits keys);
void hold(JoystickKeyBits keys, u32 frames);

// Returns once the menu or requester has been drawn with no button held.
void settle();

// The milliseconds that the program pauses from a read with these buttons held to the next read.
u32 pausesAfter(JoystickKeyBits keys);

void passStartScreen();
void openInGameMenu();
// Moves the cursor to the entry that begins with `text`.
void moveTo(const std::string& text);
void choose(const std::string& text);
// In the requester: moves to a name and presses B.
void openEntry(const std::string& name);
// The same for a file, and confirms it.
void pick(const std::string& name);

// From the main page of the menu.
void loadGame(const std::string& name, const std::string& entry = "LOAD A GAME WITHOUT BIOS");

// Until the demo has read its texture and shows its sky.
void waitForDemo();

} // namespace player
