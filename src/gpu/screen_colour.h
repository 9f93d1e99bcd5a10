// From the console's pixels to the screen's RGB565.
#pragma once

#include "common/bits.h"

namespace gpu {

// Converts a 15-bit pixel in each half of the word. The lowest green bit stays clear.
constexpr u32 toScreen(u32 pixels) {
    return (pixels << 11 & 0xf800f800) | (pixels << 1 & 0x07c007c0) | (pixels >> 10 & 0x001f001f);
}

// A 24-bit picture packs the bytes red, green and blue along each VRAM row.
constexpr int pixelBytes(bool rgb24) {
    return rgb24 ? 3 : 2;
}

template <bool rgb24>
u32 screenPixelAt(const u8* row, int column) {
    const u8* pixel = row + column * pixelBytes(rgb24);
    if constexpr (rgb24)
        return (pixel[0] & 0xf8) << 8 | (pixel[1] & 0xfc) << 3 | pixel[2] >> 3;
    else
        return toScreen(alignedAt<u16>(pixel));
}

} // namespace gpu
