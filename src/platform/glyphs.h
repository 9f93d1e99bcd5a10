// The shapes of the built-in 6x10 font.
#pragma once

#include "common/types.h"

#include <array>

constexpr int glyphWidth = 6;
constexpr int glyphHeight = 10;
constexpr int glyphCount = 256;

// One byte for each row of each glyph, top row first; bit 5 is the leftmost pixel.
extern const std::array<u8, glyphCount * glyphHeight> gp2x_fontf;
