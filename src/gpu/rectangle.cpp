// Cuts rectangles into rows. A sprite maps one texel to one pixel, and is never flipped.
#include "gpu/primitives.h"
#include "gpu/spans.h"
#include "gpu/state.h"

namespace gpu {
namespace {

template <bool textured>
void drawRectangle() {
    const u32 size = PacketBuffer[textured ? 3 : 2];
    const s32 x = DrawingOffset.x + signExtend(PacketBuffer[1], 11);
    const s32 y = DrawingOffset.y + signExtend(PacketBuffer[1] >> 16, 11);
    const Area area = clipArea();
    const s32 left = std::max(x, area.x1);
    const s32 top = std::max(y, area.y1);
    const s32 width = std::min(x + signExtend(size, 16), area.x2) - left;
    const s32 bottom = std::min(y + signExtend(size >> 16, 16), area.y2);
    if (isSkip || width <= 0 || top >= bottom || overBudget(width, bottom - top))
        return;

    if constexpr (textured)
        setFlatLight(PacketBuffer[0]);
    else
        span.PixelData = pixelOf(PacketBuffer[0]);

    const u32 u = bitField(PacketBuffer[2], 0, 8) + (left - x);
    const u32 vOfRow0 = bitField(PacketBuffer[2], 8, 8) - y;
    const SpanFunction drawSpan = gpuSpriteSpanDriver;

    // The rows that linesInterlace leaves are the multiples of a power of two.
    const s32 rowStep = linesInterlace + 1;
    for (s32 row = (top + linesInterlace) & ~linesInterlace; row < bottom; row += rowStep) {
        span.Pixel = &GPU_FrameBuffer[vramIndex(left, row)];
        span.PixelEnd = span.Pixel + width;
        if constexpr (textured) {
            span.u4 = u;
            span.v4 = (vOfRow0 + row) & span.MaskV;
        }
        drawSpan();
    }
}

} // namespace

void gpuDrawT() {
    drawRectangle<false>();
}

void gpuDrawS() {
    drawRectangle<true>();
}

} // namespace gpu
