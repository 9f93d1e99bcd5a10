// Bit fields of hardware words, and words inside byte buffers.
#pragma once

#include "common/types.h"

#include <cstring>
#include <span>

// The `width` bits (1 to 31) of `word` that begin at bit `first`.
constexpr u32 bitField(u32 word, unsigned first, unsigned width) {
    return (word >> first) & ((1u << width) - 1);
}

// The low `width` bits (1 to 32) of `word` as a two's-complement number.
constexpr s32 signExtend(u32 word, unsigned width) {
    return static_cast<s32>(word << (32 - width)) >> (32 - width);
}

// The T at `bytes`, which must be aligned for it: an ARM926 rotates a misaligned word.
template <typename T>
T& alignedAt(u8* bytes) {
    return *reinterpret_cast<T*>(bytes);
}

template <typename T>
T alignedAt(const u8* bytes) {
    return *reinterpret_cast<const T*>(bytes);
}

// As many whole Ts as `bytes` holds; it must begin aligned for T.
template <typename T, typename Byte>
std::span<T> alignedSpan(std::span<Byte> bytes) {
    return {reinterpret_cast<T*>(bytes.data()), bytes.size() / sizeof(T)};
}

template <typename T>
T loadUnaligned(const u8* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

template <typename T>
void storeUnaligned(u8* bytes, const T& value) {
    std::memcpy(bytes, &value, sizeof value);
}
