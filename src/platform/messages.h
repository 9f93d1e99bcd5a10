// How the machine and its devices report to the user.
#pragma once

#include <cstdio>

// The last message of SysPrintf.
inline char __sysmsg[1024];

// The log of __Log; null unless a developer opens one.
inline std::FILE* emuLog = nullptr;

// Draws a message over the previous one. A caller that wants it read pauses afterwards.
[[gnu::format(printf, 1, 2)]] void SysPrintf(const char* format, ...);

// Takes a message that is not worth the screen, and shows it nowhere.
[[gnu::format(printf, 1, 2)]] void SysMessage(const char* format, ...);

[[gnu::format(printf, 1, 2)]] void __Log(const char* format, ...);
