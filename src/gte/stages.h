// What the GTE's commands share: their arithmetic, the limiters and the handling of FLAG.
// Private to this folder.
#pragma once

#include "common/bits.h"
#include "core/registers.h"
#include "gte/registers.h"

#include <array>
#include <type_traits>

namespace gte {

// Registers.

inline u32& data(u32 number) {
    return psxRegs->cp2Data[number];
}

inline u32& control(u32 number) {
    return psxRegs->cp2Control[number];
}

constexpr s32 whole(u32 word) {
    return static_cast<s32>(word);
}

constexpr s32 lowHalf(u32 word) {
    return static_cast<s16>(word);
}

constexpr s32 highHalf(u32 word) {
    return whole(word) >> 16;
}

// Arithmetic that wraps at 32 bits.

template <typename... Terms>
constexpr s32 wrappingSum(Terms... terms) {
    return whole((static_cast<u32>(terms) + ...));
}

constexpr s32 wrappingDifference(s32 a, s32 b) {
    return whole(static_cast<u32>(a) - static_cast<u32>(b));
}

constexpr s32 wrappingProduct(s32 a, s32 b) {
    return whole(static_cast<u32>(a) * static_cast<u32>(b));
}

// Vectors and matrices.

constexpr u32 fractionBits = 12; // 0x1000 stands for 1.0.

using Vector = std::array<s32, 3>;

// The vector of `element(0)`, `element(1)` and `element(2)`.
template <typename Element>
Vector perChannel(Element element) {
    return {element(0u), element(1u), element(2u)};
}

// Three whole registers, such as IR1 to IR3 or TRX to TRZ.
inline Vector dataVector(u32 first) {
    return perChannel([=](u32 i) { return whole(data(first + i)); });
}

inline Vector controlVector(u32 first) {
    return perChannel([=](u32 i) { return whole(control(first + i)); });
}

// V0, V1 or V2.
inline Vector vertex(u32 number) {
    const u32* words = &data(VXY0) + 2 * number;
    return {lowHalf(words[0]), highHalf(words[0]), lowHalf(words[1])};
}

// A matrix is nine halves, row by row, in the five control registers from `matrix` on.
inline s32 matrixElement(u32 matrix, u32 row, u32 column) {
    const u32 index = 3 * row + column;
    const u32 word = (&control(matrix))[index / 2];
    return index % 2 ? highHalf(word) : lowHalf(word);
}

// Matrix times vector, not yet shifted.
inline Vector multiply(u32 matrix, const Vector& v) {
    return perChannel([&](u32 row) {
        return wrappingSum(wrappingProduct(matrixElement(matrix, row, 0), v[0]),
                           wrappingProduct(matrixElement(matrix, row, 1), v[1]),
                           wrappingProduct(matrixElement(matrix, row, 2), v[2]));
    });
}

// Matrix times vector in fixed point, plus the three control registers from `offset` on.
inline Vector transform(u32 matrix, const Vector& v, u32 offset) {
    const Vector product = multiply(matrix, v);
    return perChannel(
        [&](u32 i) { return wrappingSum(control(offset + i), product[i] >> fractionBits); });
}

// Limiters.

// `value` (32 or 64 bits) brought into lower..upper, which sets `flag` if it was outside.
template <typename Integer>
s32 limit(Integer value, s32 lower, s32 upper, u32 flag) {
    using Unsigned = std::make_unsigned_t<Integer>;
    if (Unsigned(value) - Unsigned(lower) <= Unsigned(upper) - Unsigned(lower)) [[likely]]
        return static_cast<s32>(value);
    control(FLAG) |= flag;
    return value < 0 ? lower : upper;
}

// The lower limit of IR1 to IR3 is one of these two, by command.
constexpr s32 irSigned = -0x8000;
constexpr s32 irPositive = 0;

inline s32 limitToIr(s32 value, u32 channel, s32 lower) {
    return limit(value, lower, 0x7fff, flagChannelLimited(channel));
}

// Results.

// Leaves a command's result in MAC1 to MAC3 and, limited, in IR1 to IR3.
inline void storeResult(const Vector& mac, s32 irLower) {
    const auto store = [&](u32 i) {
        data(MAC1 + i) = mac[i];
        data(IR1 + i) = limitToIr(mac[i], i, irLower);
    };
    store(0);
    store(1);
    store(2);
}

// A result is sixteen times its colour.
constexpr u32 colourFractionBits = 4;

// The entry of the colour FIFO for a result. The CODE byte of RGB is passed through.
inline u32 colourEntry(const Vector& mac) {
    const auto [red, green, blue] = perChannel(
        [&](u32 i) { return limit(mac[i] >> colourFractionBits, 0, 255, flagColourLimited(i)); });
    return (data(RGB) & 0xff000000) | red | green << 8 | blue << 16;
}

// Moves the FIFO of three registers from `first` on by one entry.
inline void pushFifo(u32 first, u32 entry) {
    data(first) = data(first + 1);
    data(first + 1) = data(first + 2);
    data(first + 2) = entry;
}

inline void pushColour(const Vector& mac) {
    pushFifo(RGB0, colourEntry(mac));
}

inline void storeColourResult(const Vector& mac, s32 irLower) {
    storeResult(mac, irLower);
    pushColour(mac);
}

// Runs the steps of one command between the clearing of FLAG and its summary. Flattened, so that
// channel numbers become constants and vectors stay in host registers.
template <typename Steps>
[[gnu::flatten]] void runCommand(Steps steps) {
    control(FLAG) = 0;
    steps();
    if (control(FLAG) & flagsSummarised)
        control(FLAG) |= flagSummary;
}

} // namespace gte
