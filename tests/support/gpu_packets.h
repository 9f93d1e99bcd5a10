// The words of GPU commands.
#pragma once

#include "gpu/gpu.h"

#include <vector>

namespace packet {

using Words = std::vector<u32>;

// A position or a size.
constexpr u32 xy(s32 x, s32 y) {
    return static_cast<u16>(x) | static_cast<u32>(y) << 16;
}

// Texture coordinates, under a CLUT or a texture page.
constexpr u32 uv(u32 u, u32 v, u32 above = 0) {
    return u | v << 8 | above << 16;
}

constexpr u32 clut(u32 x, u32 y) {
    return x / 16 | y << 6;
}

// `depth` is 0, 1 or 2 for 4, 8 or 15 bits a texel.
constexpr u32 page(u32 x, u32 y, u32 depth, u32 blendMode = 0) {
    return x / 64 | y / 256 << 4 | blendMode << 5 | depth << 7;
}

inline void gp0(const Words& words) {
    for (const u32 word : words)
        GPU_writeData(word);
}

inline void gp1(const Words& words) {
    for (const u32 word : words)
        GPU_writeStatus(word);
}

inline void dmaBlock(const Words& words) {
    GPU_writeDataMem(words.data(), static_cast<s32>(words.size()));
}

// x2 and y2 lie just outside.
inline void setDrawingArea(u32 x1, u32 y1, u32 x2, u32 y2) {
    gp0({0xe3000000 | x1 | y1 << 10, 0xe4000000 | (x2 - 1) | (y2 - 1) << 10});
}

inline void setDrawingOffset(s32 x, s32 y) {
    gp0({0xe5000000 | (x & 0x7ffu) | (y & 0x7ffu) << 11});
}

} // namespace packet
