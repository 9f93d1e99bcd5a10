// The MDEC's arithmetic: from run-length codes, through the inverse DCT, to 16 x 16 pixels.
// Everything is 32-bit integers, and wraps where hostile data overflows them.
#pragma once

#include "common/types.h"

#include <array>
#include <span>

constexpr u32 blockSize = 64;
constexpr u32 macroblockPixels = 256;

// 8 x 8 values, row by row.
using Block = std::array<s32, blockSize>;

// Pictures decode to about -128 to 127. A macroblock holds its values with this added, so that one
// test of all their bits together shows that they are in range.
constexpr s32 levelBias = 256;

struct alignas(u64) Macroblock {
    Block colour[2];    // The colour differences, one for each 2 x 2 pixels.
    Block luminance[4]; // Top left, top right, bottom left, bottom right.
};

// In zig-zag order, with the inverse DCT's scale factors folded in.
using QuantTable = std::array<s32, blockSize>;

// For the luminance blocks and for the colour differences. A reset leaves them as they are.
inline QuantTable iq_y;
inline QuantTable iq_uv;

void iqtab_init(QuantTable& table, std::span<const u8, blockSize> steps);

// Decodes one macroblock and returns the codes after it. Blocks end where the codes do.
std::span<const u16> rl2blk(Macroblock& macroblock, std::span<const u16> codes);

// In place. No coefficient is set beyond the first `count` in zig-zag order.
void idct(Block& block, u32 count);

// These write macroblockPixels pixels, row by row.
void yuv2rgb15(const Macroblock& macroblock, u16* out);
void yuv2rgb24(const Macroblock& macroblock, u8* out);
