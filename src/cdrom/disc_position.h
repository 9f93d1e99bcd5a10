// Places on the disc, and the layout of the raw sector at each.
#pragma once

#include "core/clocks.h"

// Plain numbers, unless it is said to be BCD.
struct DiscPosition {
    u8 minute;
    u8 second;
    u8 frame;

    bool operator==(const DiscPosition&) const = default;
};

// The data track begins at 00:02:00.
constexpr u8 leadInSeconds = 2;

// Negative before the track.
constexpr s32 sectorAt(DiscPosition position) {
    const s32 seconds = position.minute * 60 + position.second - leadInSeconds;
    return seconds * s32{cdSectorRate} + position.frame;
}

constexpr DiscPosition positionOf(u32 sector) {
    const u32 seconds = sector / cdSectorRate + leadInSeconds;
    return {static_cast<u8>(seconds / 60), static_cast<u8>(seconds % 60),
            static_cast<u8>(sector % cdSectorRate)};
}

// The last one that positionOf can name.
constexpr u32 lastSector = sectorAt({255, 59, 74});

constexpr u8 fromBcd(u8 bcd) {
    return static_cast<u8>((bcd >> 4) * 10 + (bcd & 0x0f));
}

constexpr u8 toBcd(u8 value) {
    return static_cast<u8>(value / 10 * 16 + value % 10);
}

constexpr DiscPosition fromBcd(DiscPosition bcd) {
    return {fromBcd(bcd.minute), fromBcd(bcd.second), fromBcd(bcd.frame)};
}

constexpr DiscPosition toBcd(DiscPosition position) {
    return {toBcd(position.minute), toBcd(position.second), toBcd(position.frame)};
}

constexpr u32 rawSectorSize = 2352;
constexpr u32 sectorSyncSize = 12;
constexpr u32 sectorDataSize = 2048;

// Offsets from a sector's header, which follows the sync field.
constexpr u32 subheaderOffset = 4;
constexpr u32 sectorDataOffset = 12;
