// As much of the ISO 9660 file system as it takes to find where a file begins.
#pragma once

#include "cdrom/disc_position.h"

#include <span>
#include <string_view>

constexpr u32 volumeDescriptorSector = 16;
constexpr u32 volumeIdentifierOffset = 40;

// The user data of a sector, until the next is read. Empty when it cannot be read.
std::span<const u8> readSectorData(u32 sector);

struct FileSearch {
    enum { found, missing, unreadable } outcome;
    u32 sector = 0; // The first of the file that was found.
};

// Follows a path such as DATA\MAIN.EXE;1 from the root, ignoring case. Its last part need only
// begin a file's name, so the version may be left out.
FileSearch GetCdromFile(std::string_view name);
