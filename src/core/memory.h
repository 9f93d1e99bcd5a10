// Guest memory, the page tables that map it, and the one door to it for bulk access.
#pragma once

#include "common/bits.h"

#include <algorithm>
#include <array>
#include <span>

constexpr u32 pageSize = 0x10000;
constexpr u32 pageCount = 0x10000;

constexpr u32 pageOf(u32 address) {
    return address >> 16;
}

// Misaligned accesses are aligned down, on every host alike.
template <typename T = u8>
constexpr u32 pageOffset(u32 address) {
    return address & (pageSize - sizeof(T));
}

constexpr u32 ramSize = 0x200000;
constexpr u32 romSize = 0x80000;

// RAM appears four times over in each of three windows.
constexpr std::array<u32, 3> ramWindowPages = {0x0000, 0x8000, 0xa000};
constexpr u32 ramWindowSize = 4 * ramSize;
constexpr u32 expansionPage = 0x1f00;
constexpr u32 hardwarePage = 0x1f80; // The scratchpad, then the I/O registers.
constexpr u32 romPage = 0xbfc0;

constexpr u32 scratchpadSize = 0x1000;

constexpr bool isRamAddress(u32 address) {
    return std::ranges::any_of(
        ramWindowPages, [=](u32 window) { return address - window * pageSize < ramWindowSize; });
}

// These live from psxMemInit to psxMemShutdown, so no pointer into them outlasts a game.
inline u8* psxM = nullptr;        // RAM.
inline u8* psxP = nullptr;        // The expansion page.
inline u8* psxH = nullptr;        // The hardware page.
inline u8* psxR = nullptr;        // The BIOS ROM.
inline u8* psxNULLread = nullptr; // The page of zeros that stands for all unmapped ones.

// The host address of each guest page. Every page can be read; null marks one that drops stores.
inline std::array<u8*, pageCount> psxMemRLUT;
inline std::array<u8*, pageCount> psxMemWLUT;

// False while the cache-control register keeps stores away from RAM.
inline bool mem_writeok = true;

// 0, or -1 after a message.
int psxMemInit();
// Clears RAM and reads the BIOS image. Without one it switches the high-level BIOS on.
void psxMemReset();
void psxMemShutdown();

void setRamWritable(bool writable);

// Calls `map(page, offset into RAM)` for every page at which RAM appears.
void forEachRamPage(auto map) {
    for (const u32 window : ramWindowPages) {
        for (u32 page = 0; page < ramWindowSize / pageSize; ++page)
            map(window + page, page * pageSize % ramSize);
    }
}

// What memory holds at an address, without asking any device.
template <typename T>
T peekGuest(u32 address) {
    return alignedAt<T>(psxMemRLUT[pageOf(address)] + pageOffset<T>(address));
}

// Guest memory from an address to the end of its region. Unmapped pages read as zeros.
std::span<const u8> guestReadable(u32 address);

// The same for writing: empty for the ROM and for unmapped pages. Writes through it reach no
// device and drop no translation.
std::span<u8> guestWritable(u32 address);

// The same for the emulator's own patches, which may also change the ROM.
std::span<u8> guestPatchable(u32 address);

// At most `count` Ts of guest memory, from the address aligned down to a T.
template <typename T>
std::span<const T> guestReadable(u32 address, std::size_t count) {
    const auto all = alignedSpan<const T>(guestReadable(address & ~u32{sizeof(T) - 1}));
    return all.first(count < all.size() ? count : all.size());
}

template <typename T>
std::span<T> guestWritable(u32 address, std::size_t count) {
    const auto all = alignedSpan<T>(guestWritable(address & ~u32{sizeof(T) - 1}));
    return all.first(count < all.size() ? count : all.size());
}
