// The rules for one pixel, written plainly, channel by channel.
#pragma once

#include "common/types.h"

#include <algorithm>
#include <array>

namespace model {

using Channels = std::array<int, 3>; // Red, green and blue, of five bits each.

inline Channels channelsOf(u32 pixel) {
    return {int(pixel & 31), int(pixel >> 5 & 31), int(pixel >> 10 & 31)};
}

inline u16 pixelOf(Channels colour) {
    return static_cast<u16>(colour[0] | colour[1] << 5 | colour[2] << 10);
}

// Each component keeps its bits from 23 down: 11 for red and green, 10 for blue. lightOf reads the
// top five, so 0x800000 gives 16.
inline u32 lightWord(u32 r, u32 g, u32 b) {
    return (r >> 13 & 0x7ff) << 21 | (g >> 13 & 0x7ff) << 10 | (b >> 14 & 0x3ff);
}

inline Channels lightOf(u32 word) {
    return {int(word >> 27), int(word >> 16 & 31), int(word >> 5 & 31)};
}

inline Channels modulate(Channels colour, Channels light) {
    // A light of 16 is neutral; a higher one brightens, up to 31.
    for (int i = 0; i < 3; ++i)
        colour[i] = std::min(31, colour[i] * light[i] / 16);
    return colour;
}

inline Channels blend(u32 mode, Channels back, Channels front) {
    for (int i = 0; i < 3; ++i) {
        const int d = back[i], f = front[i];
        // The halves are rounded down before they are added, so 31 over 31 averages to 30. mode
        // must be 0 to 3.
        const int results[] = {d / 2 + f / 2, d + f, d - f, d + f / 4};
        front[i] = std::clamp(results[mode], 0, 31);
    }
    return front;
}

} // namespace model
