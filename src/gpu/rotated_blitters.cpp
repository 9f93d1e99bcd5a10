// Output for a 480 x 640 screen that is held on its side.
#include "gpu/display.h"
#include "gpu/screen_colour.h"

#include <array>
#include <numeric>

namespace gpu {
namespace {

constexpr int imageWidth = 480;
constexpr int imageHeight = 640;

// How many rows of the image each pixel of a picture's row fills; the pattern then starts again.
template <int width>
constexpr auto repeatsFor() {
    // Each pattern's length divides its width, and its sum sets the scale: 384 pixels are 128
    // passes of 2 + 2 + 1 rows, which makes 640.
    if constexpr (width == 640)
        return std::array{1};
    else if constexpr (width == 512)
        return std::array{1, 1, 2, 1};
    else if constexpr (width == 384)
        return std::array{2, 2, 1};
    else if constexpr (width == 368)
        return std::array{2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 1, 2, 2, 2, 2, 2, 1, 1, 2, 2, 2, 2};
    else if constexpr (width == 320)
        return std::array{2};
    else
        return std::array{2, 2, 4, 2, 2, 4, 2, 2};
}

// Turns one row of the picture into `thickness` columns of the image, from `column` on.
template <int width, int thickness, bool rgb24>
void blitRow(const u8* row, u16* image, int column) {
    static constexpr auto repeats = repeatsFor<width>();
    // Proves that the picture fills the image's height exactly. For 368, the 23 counts add up to
    // 40, and 16 passes of 40 are 640 rows.
    static_assert(std::accumulate(repeats.begin(), repeats.end(), 0) * width ==
                  imageHeight * std::ssize(repeats));

    int at = column;
    // Only the inner loop advances x, so a row is always read in whole patterns.
    for (int x = 0; x < width;) {
#pragma GCC unroll 23
        for (const int count : repeats) {
            const u16 colour = screenPixelAt<rgb24>(row, x++);
            // The picture's x runs down the image: each step adds a full image row to the index
            // and stays in the same column.
            for (int i = 0; i < count; ++i, at += imageWidth)
                std::fill_n(image + at, thickness, colour);
        }
    }
}

template <int width, int height>
void blit(const void* src, u16* dst, unsigned long lines) {
    // 240 lines become two columns each, 480 lines one.
    constexpr int thickness = imageWidth / height;
    // The pixel format is tested once per picture rather than once per pixel.
    const auto rotate = GPU_GP1 & status::rgb24 ? blitRow<width, thickness, true>
                                                : blitRow<width, thickness, false>;
    // The limit is applied before narrowing to int. More rows than `height` would make the column
    // below negative.
    const auto rows = static_cast<int>(std::min<unsigned long>(lines, height));
    // The top row lands at the right edge: with 240 lines, row 0 fills columns 478 and 479, and
    // row 239 fills 0 and 1. With fewer lines, the columns on the left keep their old content.
    for (int y = 0; y < rows; ++y)
        rotate(static_cast<const u8*>(src) + 2 * vramIndex(0, y), dst,
               imageWidth - thickness * (y + 1));
}

} // namespace

const Blitter GPU_Blit_640_480_ROT90CW = blit<640, 480>;
const Blitter GPU_Blit_512_480_ROT90CW_2X = blit<512, 480>;
const Blitter GPU_Blit_384_480_ROT90CW_2X = blit<384, 480>;
const Blitter GPU_Blit_368_480_ROT90CW_2X = blit<368, 480>;
const Blitter GPU_Blit_320_480_ROT90CW_2X = blit<320, 480>;
const Blitter GPU_Blit_256_480_ROT90CW_2X = blit<256, 480>;
const Blitter GPU_Blit_512_240_ROT90CW_2X = blit<512, 240>;
const Blitter GPU_Blit_384_240_ROT90CW_2X = blit<384, 240>;
const Blitter GPU_Blit_368_240_ROT90CW_2X = blit<368, 240>;
const Blitter GPU_Blit_320_240_ROT90CW_2X = blit<320, 240>;
const Blitter GPU_Blit_256_240_ROT90CW_2X = blit<256, 240>;

} // namespace gpu
