// The C library's string and memory calls. None takes longer than a pass or two over its operands.
#include "bios/calls.h"
#include "bios/guest_access.h"
#include "bios/kernel.h"

#include <algorithm>
#include <bitset>

namespace bios {
namespace {

constexpr std::size_t notFound = std::string_view::npos;

// A position comes back in the address window that the operand came in.
void returnPosition(std::size_t index) {
    v0 = index == notFound ? 0 : a0 + static_cast<u32>(index);
}

std::string_view blockAt(u32 address, u32 size) {
    const std::span<const u8> bytes = bytesAt(address, size);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Of the first bytes that differ. The end of an operand counts as a zero byte.
u32 difference(std::string_view first, std::string_view second) {
    const auto [left, right] = std::ranges::mismatch(first, second);
    const u32 leftByte = left == first.end() ? 0 : static_cast<u8>(*left);
    const u32 rightByte = right == second.end() ? 0 : static_cast<u8>(*right);
    return leftByte - rightByte;
}

enum class Members { inside, outside };

// The length of the leading run of characters that are inside, or outside, a set.
u32 leadingRun(std::string_view text, Members members, std::string_view set) {
    std::bitset<256> inSet;
    for (const u8 character : set)
        inSet[character] = true;
    const auto belongs = [&](u8 character) {
        return inSet[character] == (members == Members::inside);
    };
    return static_cast<u32>(std::ranges::find_if_not(text, belongs) - text.begin());
}

void append(std::size_t limit) {
    const std::span<u8> room = roomAt(a0);
    copyStringInto(room.subspan(stringIn(room).size()), stringAt(a1, limit));
    v0 = a0;
}

} // namespace

void psxBios_strcat() {
    append(noLimit);
}

void psxBios_strncat() {
    append(a2);
}

void psxBios_strcmp() {
    v0 = difference(stringAt(a0), stringAt(a1));
}

void psxBios_strncmp() {
    v0 = difference(stringAt(a0, a2), stringAt(a1, a2));
}

void psxBios_strcpy() {
    copyStringInto(roomAt(a0), stringAt(a1));
    v0 = a0;
}

void psxBios_strncpy() {
    std::ranges::fill(copyInto(roomAt(a0, a2), stringAt(a1, a2)), 0);
    v0 = a0;
}

void psxBios_strlen() {
    v0 = static_cast<u32>(stringAt(a0).size());
}

void psxBios_strchr() {
    const std::string_view text = stringAt(a0);
    const auto character = static_cast<char>(a1);
    returnPosition(character ? text.find(character) : text.size());
}

void psxBios_strrchr() {
    const std::string_view text = stringAt(a0);
    const auto character = static_cast<char>(a1);
    returnPosition(character ? text.rfind(character) : text.size());
}

void psxBios_strpbrk() {
    const std::string_view text = stringAt(a0);
    const u32 index = leadingRun(text, Members::outside, stringAt(a1));
    returnPosition(index < text.size() ? index : notFound);
}

void psxBios_strspn() {
    v0 = leadingRun(stringAt(a0), Members::inside, stringAt(a1));
}

void psxBios_strcspn() {
    v0 = leadingRun(stringAt(a0), Members::outside, stringAt(a1));
}

void psxBios_strtok() {
    const u32 start = a0 != 0 ? a0 : kernel.tokenPosition;
    const std::string_view text = stringAt(start);
    const std::string_view delimiters = stringAt(a1);
    const u32 first = leadingRun(text, Members::inside, delimiters);
    const u32 end = first + leadingRun(text.substr(first), Members::outside, delimiters);

    kernel.tokenPosition = noAddress;
    if (end < text.size()) {
        storeGuest<u8>(start + end, 0);
        kernel.tokenPosition = start + end + 1;
    }
    v0 = first < end ? start + first : 0;
    // The window of a0, as ever, which for a further token is the one at 0.
    if (a0 == 0 && isRamAddress(v0))
        v0 %= ramSize;
}

// memmem takes linear time; find can take hours over a megabyte of one letter.
void psxBios_strstr() {
    const std::string_view text = stringAt(a0);
    const std::string_view part = stringAt(a1);
    const void* const hit = memmem(text.data(), text.size(), part.data(), part.size());
    returnPosition(hit ? static_cast<const char*>(hit) - text.data() : notFound);
}

void psxBios_bcopy() {
    copyInto(roomAt(a1), bytesAt(a0, a2));
}

void psxBios_bzero() {
    std::ranges::fill(roomAt(a0, a1), 0);
}

void psxBios_memmove() {
    copyInto(roomAt(a0), bytesAt(a1, a2));
    v0 = a0;
}

void psxBios_memset() {
    std::ranges::fill(roomAt(a0, a2), static_cast<u8>(a1));
    v0 = a0;
}

void psxBios_memcmp() {
    v0 = difference(blockAt(a0, a2), blockAt(a1, a2));
}

void psxBios_memchr() {
    returnPosition(blockAt(a0, a2).find(static_cast<char>(a1)));
}

// clang-format off
void psxBios_index()  { psxBios_strchr(); }
void psxBios_rindex() { psxBios_strrchr(); }
void psxBios_bcmp()   { psxBios_memcmp(); }
void psxBios_memcpy() { psxBios_memmove(); }
// clang-format on

} // namespace bios
