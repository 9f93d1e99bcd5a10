// The settings of a run. They start from fixed defaults every time and are never stored.
#pragma once

#include "common/types.h"

#include <string_view>

// Room for a path, with its terminator.
constexpr std::size_t pathSize = 256;

struct EmuConfig {
    char mcd1Path[pathSize];
    char mcd2Path[pathSize];
    char biosName[pathSize]; // Appended to biosDir as it stands.
    char biosDir[pathSize];
    s32 xaOff;        // XA audio sectors are not decoded.
    s32 sioIrqAlways; // The serial port's interrupt bit is held set.
    s32 mdecGrey;     // Movies are decoded without colour.
    s32 regionAuto;   // The boot file's name decides `pal`.
    s32 pal;          // 50 frames a second instead of 60.
    s32 reserved0;
    s32 cddaOff; // CD audio commands do not reach the disc image.
    s32 useInterpreter;
    s32 echoMessages; // SysPrintf also prints on standard output.
    s32 spuIrqAlways; // The SPU's interrupt bit is held set.
    s32 reserved1[2];
    s32 hleBios; // The high-level BIOS stands in for a BIOS image.
};

inline EmuConfig Config;

// The program's directory, as an absolute path.
inline char gamepath[pathSize] = "./";

// The path of the disc image of the game that is being started or played.
inline const char* packfile = nullptr;

// 1 from the start of a game on, also while the in-game menu is open.
inline s32 molvane_emulating = 0;

// Sets `gamepath` and all of `Config`. Fails when the directory leaves no room for the file names.
bool setDefaultConfig(std::string_view programDirectory);
