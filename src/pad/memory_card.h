// The two memory cards: images in memory, each backed by a file that every change is written to.
#pragma once

#include "common/config.h"

#include <array>
#include <span>

constexpr u32 cardSectorSize = 128;
constexpr u32 cardSectorCount = 1024;
constexpr u32 cardSize = cardSectorCount * cardSectorSize;

using CardImage = std::array<u8, cardSize>;

// They outlast a game, and are no part of state files.
inline CardImage Mcd1Data;
inline CardImage Mcd2Data;

// Reads card 1 or 2. What the file does not hold stays as it was. An empty path is replaced by the
// handheld's usual one.
void LoadMcd(int card, char (&path)[pathSize]);
void LoadMcds(char (&path1)[pathSize], char (&path2)[pathSize]);

// Brings a range of the image onto the storage device; where there is no file yet, the whole image.
// False after a message.
bool SaveMcd(const char* path, const CardImage& image, u32 offset, u32 size);

// An image together with its file.
struct MemoryCard {
    CardImage& image;
    const char* path;

    // Empty for a number that the card does not have.
    std::span<u8> sector(u32 number) const;

    // The bytes must fit. The image takes them even if the file does not.
    bool write(u32 offset, std::span<const u8> bytes) const;
};

// By port.
constexpr MemoryCard memoryCards[] = {{Mcd1Data, Config.mcd1Path}, {Mcd2Data, Config.mcd2Path}};

// The check byte of transfers and of directory frames.
u8 cardChecksum(std::span<const u8> bytes);
