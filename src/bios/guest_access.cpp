/*
 * Turns guest addresses into spans of host memory that end with their region or at the caller's
 * limit. Reads and writes share one path, and the string functions cut its result at the first
 * zero byte. Copies stop at the shorter side, so a small room truncates them.
 */
#include "bios/guest_access.h"

#include "bus/root_counters.h"

#include <algorithm>

namespace bios {
namespace {

template <typename Byte>
std::span<Byte> reach(std::span<Byte> (*region)(u32), u32 address, std::size_t limit) {
    // The root counters' registers are among these bytes.
    if (pageOf(address) == hardwarePage)
        releaseCounters();
    const std::span<Byte> bytes = region(address);
    return bytes.first(std::min(bytes.size(), limit));
}

} // namespace

std::span<const u8> bytesAt(u32 address, std::size_t limit) {
    return reach<const u8>(guestReadable, address, limit);
}

std::span<u8> roomAt(u32 address, std::size_t limit) {
    return reach<u8>(guestWritable, address, limit);
}

std::string_view stringIn(std::span<const u8> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return text.substr(0, text.find('\0'));
}

std::string_view stringAt(u32 address, std::size_t limit) {
    return stringIn(bytesAt(address, limit));
}

std::span<u8> copyInto(std::span<u8> room, std::span<const u8> bytes) {
    const std::size_t size = std::min(room.size(), bytes.size());
    // Empty spans may hold null pointers, which memmove must not get even for a size of 0.
    if (size > 0)
        std::memmove(room.data(), bytes.data(), size);
    return room.subspan(size);
}

std::span<u8> copyInto(std::span<u8> room, std::string_view text) {
    return copyInto(room, {reinterpret_cast<const u8*>(text.data()), text.size()});
}

void copyStringInto(std::span<u8> room, std::string_view text) {
    // A text that fills the room exactly, or is cut by it, gets no terminator.
    if (const std::span<u8> rest = copyInto(room, text); !rest.empty())
        rest[0] = 0;
}

} // namespace bios
