// Private to the high-level BIOS: what a guest's pointer points at. Everything ends where its
// region of guest memory ends, needs no alignment, and reaches no device.
#pragma once

#include "core/memory.h"

#include <string_view>

namespace bios {

constexpr std::size_t noLimit = ramSize;

std::span<const u8> bytesAt(u32 address, std::size_t limit = noLimit);
// Empty where the guest cannot write.
std::span<u8> roomAt(u32 address, std::size_t limit = noLimit);

// Without its terminator, which it may lack.
std::string_view stringIn(std::span<const u8> bytes);
std::string_view stringAt(u32 address, std::size_t limit = noLimit);

// Copies as much as fits, also between ranges that overlap. Returns the room that is left.
std::span<u8> copyInto(std::span<u8> room, std::span<const u8> bytes);
std::span<u8> copyInto(std::span<u8> room, std::string_view text);
// The same with a terminator after the text.
void copyStringInto(std::span<u8> room, std::string_view text);

// What lies past the end of the region reads as zeros.
template <typename T>
T loadGuest(u32 address) {
    T value{};
    copyInto({reinterpret_cast<u8*>(&value), sizeof value}, bytesAt(address));
    return value;
}

template <typename T>
void storeGuest(u32 address, const T& value) {
    copyInto(roomAt(address), {reinterpret_cast<const u8*>(&value), sizeof value});
}

} // namespace bios
