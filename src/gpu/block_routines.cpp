/*
 * Works on blocks row by row, except for the conversion, which takes its pixels as one run. A
 * row's start is found from a pitch in pixels, the width plus half the byte stride: width 16 and
 * stride 2016 give 16 + 1008 = 1024.
 */
#include "gpu/block_routines.h"

#include "gpu/screen_colour.h"

#include <algorithm>
#include <cstring>

namespace gpu {

void ARM_MoveImage(const u16* source, u16* destination, s32 stride, s32 width, s32 height) {
    const s32 pitch = width + stride / 2;
    // True when a row's destination starts inside its own source. The forward loop then reads
    // pixels it has just written: one pixel ahead, A B C D is read and A A A A is written. memmove
    // would keep the source's pixels instead.
    const bool copiesOwnOutput = destination > source && destination - source < width;
    for (s32 row = 0; row < height; ++row) {
        const u16* from = source + row * pitch;
        u16* to = destination + row * pitch;
        if (copiesOwnOutput) {
            for (s32 i = 0; i < width; ++i)
                to[i] = from[i];
        } else {
            std::memmove(to, from, 2 * width);
        }
    }
}

void ARM_ClearImage_Fast(u16* destination, s32 stride, u32 pattern, s32 width, s32 height) {
    const s32 pitch = width + stride / 2;
    for (s32 row = 0; row < height; ++row) {
        u32* const first = wordOf(destination + row * pitch);
        fillWords(first, first + width / 2, pattern);
    }
}

void ARM_ClearImage(u16* destination, s32 stride, u16 value, s32 width, s32 height) {
    const s32 pitch = width + stride / 2;
    for (s32 row = 0; row < height; ++row)
        std::fill_n(destination + row * pitch, width, value);
}

void convert_frame_buffer_bgr555_to_rgb555(u16* buffer) {
    std::transform(buffer, buffer + 640 * 480, buffer, toScreen);
}

} // namespace gpu
