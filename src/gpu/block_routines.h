// Copies and fills blocks of pixels. A stride is the number of bytes from the end of one row to the
// start of the next.
#pragma once

#include "common/types.h"

namespace gpu {

// The aligned word that holds a pixel.
inline u32* wordOf(u16* pixel) {
    return reinterpret_cast<u32*>(reinterpret_cast<std::uintptr_t>(pixel) & ~std::uintptr_t{3});
}

// Stores `pattern` into every word from `word` up to `end`.
inline void fillWords(u32* word, const u32* end, u32 pattern) {
    for (auto steps = (end - word) >> 2; steps > 0; --steps, word += 4)
        word[0] = word[1] = word[2] = word[3] = pattern;
    while (word < end)
        *word++ = pattern;
}

// Fills a run of at least one pixel, two pixels to a store.
inline void fillPixels(u16* pixel, u16* end, u16 value) {
    // Only the first and the last can be half of a word.
    pixel[0] = end[-1] = value;
    fillWords(wordOf(pixel + 1), wordOf(end), value * 0x10001u);
}

// From low addresses to high, so a destination that overlaps further on gets pixels over again.
void ARM_MoveImage(const u16* source, u16* destination, s32 stride, s32 width, s32 height);

// Fills with pairs of pixels: the width is even, and a row at an odd column starts one pixel early.
void ARM_ClearImage_Fast(u16* destination, s32 stride, u32 pattern, s32 width, s32 height);

void ARM_ClearImage(u16* destination, s32 stride, u16 value, s32 width, s32 height);

// Turns 640 x 480 VRAM pixels into screen pixels, in place.
void convert_frame_buffer_bgr555_to_rgb555(u16* buffer);

} // namespace gpu
