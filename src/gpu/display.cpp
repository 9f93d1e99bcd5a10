#include "gpu/display.h"

#include "gpu/screen_colour.h"

#include <array>
#include <tuple>

namespace gpu {
namespace {

// The column of a picture this wide that a column of the screen shows.
constexpr int sourceColumn(int width, int column) {
    switch (width) {
    case 256: return column - (column + 3) / 5; // The second of every four is doubled.
    case 368: return 4 + column + column / 8;   // Every ninth is dropped, and a margin.
    case 384: return column + column / 5;       // Every sixth is dropped.
    default: return column * width / screenWidth;
    }
}

// Works in steps after which the pattern of columns repeats. Each step is unrolled, so that its
// columns are constants, and writes two screen pixels to a store.
template <int width, bool rgb24>
void copyRow(const u8* source, u16* screen) {
    constexpr int step = width == 368 ? 16 : 20;
    constexpr int sourceStep = sourceColumn(width, step) - sourceColumn(width, 0);
    auto* pair = reinterpret_cast<u32*>(screen);
    for (int i = 0; i < screenWidth / step; ++i, source += sourceStep * pixelBytes(rgb24)) {
#pragma GCC unroll 10
        for (int column = 0; column < step; column += 2) {
            const int left = sourceColumn(width, column);
            const int right = sourceColumn(width, column + 1);
            if constexpr (rgb24) {
                *pair++ = screenPixelAt<true>(source, left) | screenPixelAt<true>(source, right)
                                                                  << 16;
            } else {
                const auto* pixels = reinterpret_cast<const u16*>(source);
                *pair++ = toScreen(pixels[left] | u32{pixels[right]} << 16);
            }
        }
    }
}

using RowCopy = void (*)(const u8* source, u16* screen);

template <bool rgb24>
RowCopy rowCopyFor(s32 width) {
    switch (width) {
    case 256: return copyRow<256, rgb24>;
    case 320: return copyRow<320, rgb24>;
    case 368: return copyRow<368, rgb24>;
    case 384: return copyRow<384, rgb24>;
    case 512: return copyRow<512, rgb24>;
    case 640: return copyRow<640, rgb24>;
    default: return nullptr;
    }
}

// Room for the longest row of a picture, and for the step that a row copy takes past its end.
using RowBuffer = std::array<u16, vramWidth>;

// A row of the picture in VRAM; or, where it may pass the end of VRAM, a copy that wraps.
const u8* pictureRow(s32 x, s32 y, RowBuffer& buffer) {
    const u32 first = vramIndex(x, y % vramHeight);
    const u16* row = &GPU_FrameBuffer[first];
    if (first + buffer.size() > vramPixels) {
        for (u32 i = 0; i < buffer.size(); ++i)
            buffer[i] = readVram(first + i);
        row = buffer.data();
    }
    return reinterpret_cast<const u8*>(row);
}

// Rows that the new format does not write would otherwise keep the old picture.
void clearScreenOnChange(s32 width, s32 lines, bool rgb24) {
    static s32 old_res_horz = 0;
    static s32 old_res_vert = 0;
    static bool old_rgb24 = false;

    auto old = std::tie(old_res_horz, old_res_vert, old_rgb24);
    if (const std::tuple format(width, lines, rgb24); old != format) {
        old = format;
        gp2x_video_RGB_clearscreen16();
    }
}

} // namespace

void gpuVideoOutput() {
    const Display display = DisplayArea;
    const bool rgb24 = GPU_GP1 & status::rgb24;

    // Of an interlaced picture every second row is shown.
    const bool interlaced = display.height == 480;
    const s32 rowStep = interlaced ? 2 : 1;
    const s32 range = display.vy2 - display.vy1;
    const s32 lines = interlaced ? std::min(2 * range, 480) : range;
    clearScreenOnChange(display.width, lines, rgb24);

    const RowCopy copy = rgb24 ? rowCopyFor<true>(display.width) : rowCopyFor<false>(display.width);
    if (!copy)
        return;

    // A picture that is too tall is cropped to its middle, and a shorter one is centred.
    const s32 rows = lines / rowStep;
    const s32 cropped = std::max(rows - screenHeight, 0) / 2;
    const s32 margin = std::max(screenHeight - rows, 0) / 2;
    RowBuffer buffer;
    for (s32 row = 0; row < std::min(rows, screenHeight); ++row) {
        const s32 y = display.y + row * rowStep;
        if (!(y & linesInterlace))
            copy(pictureRow(display.x, y + cropped, buffer), screenRow(margin + row));
    }
}

} // namespace gpu
