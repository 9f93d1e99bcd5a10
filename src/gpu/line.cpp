// Steps along lines, one pixel for each unit of the longer axis. The end that lies further along
// that axis is not drawn, whichever vertex it is; a line without length is one pixel.
#include "gpu/primitives.h"
#include "gpu/spans.h"
#include "gpu/state.h"

#include <cstdlib>

namespace gpu {
namespace {

// A 16.16 value that runs from one whole number to another in `length` steps.
class Ramp {
public:
    // Starting stepsTaken steps in gives the same value as stepping there, since only the step
    // itself is rounded. From 10 to 13 in 4 steps, the step is 0xC000 and the whole parts are 10,
    // 10, 11 and 12. The length must not be 0.
    Ramp(s32 from, s32 to, s32 length, s32 stepsTaken)
        : step_((to - from) * 0x10000 / length), value_(from * 0x10000 + step_ * stepsTaken) {}

    s32 whole() const { return value_ >> 16; }
    void step() { value_ += step_; }

private:
    s32 step_;
    s32 value_;
};

struct End {
    Point at;
    u32 colour;
};

End endOf(u32 position, u32 colour) {
    return {{DrawingOffset.x + signExtend(position, 16),
             DrawingOffset.y + signExtend(position >> 16, 16)},
            colour};
}

template <bool gouraud, bool xMajor>
void stepAlong(End start, End end) {
    const auto major = [](Point point) { return xMajor ? point.x : point.y; };
    const auto minor = [](Point point) { return xMajor ? point.y : point.x; };
    // Whole ends are swapped, so each colour stays with its point and the loop below need only
    // count up.
    if (major(start.at) > major(end.at))
        std::swap(start, end);

    const Area area = clipArea();
    const Point low{area.x1, area.y1};
    const Point high{area.x2, area.y2};
    // At least 1, so that two equal ends still give one pixel and Ramp has a divisor.
    const s32 length = std::max(major(end.at) - major(start.at), 1);
    const s32 first = std::max(major(start.at), major(low));
    const s32 last = std::min(major(start.at) + length, major(high));
    if (first >= last || overBudget(last - first, 1))
        return;

    // The ramps keep the full length, so clipping does not bend the line: from x -10 to 30 with
    // the area starting at 0, they begin 10 of 40 steps in.
    const s32 clipped = first - major(start.at);
    const auto channel = [&](unsigned bit) {
        return Ramp(bitField(start.colour, bit, 8), bitField(end.colour, bit, 8), length, clipped);
    };
    Ramp across(minor(start.at), minor(end.at), length, clipped);
    Ramp red = channel(0), green = channel(8), blue = channel(16);

    const SpanFunction drawPixel = gpuPixelDriver;
    const s32 leftOut = linesInterlace;
    span.PixelData = pixelOf(start.colour);
    for (s32 along = first; along < last; ++along) {
        const Point at = xMajor ? Point{along, across.whole()} : Point{across.whole(), along};
        // Only the major axis was clipped beforehand, so across can lie outside the area; test it
        // before forming the address.
        if (minor(at) >= minor(low) && minor(at) < minor(high) && !(at.y & leftOut)) {
            if constexpr (gouraud)
                span.PixelData = pixelOf(red.whole(), green.whole(), blue.whole());
            span.Pixel = &GPU_FrameBuffer[vramIndex(at.x, at.y)];
            drawPixel();
        }
        // Pixels left out must step too, or the rest of the line would shift.
        across.step();
        if constexpr (gouraud) {
            red.step();
            green.step();
            blue.step();
        }
    }
}

template <bool gouraud>
[[gnu::flatten]] void drawLine() {
    const End a = endOf(PacketBuffer[1], PacketBuffer[0]);
    // A shaded line carries a second colour in word 2, which moves its second position to word 3.
    const End b =
        gouraud ? endOf(PacketBuffer[3], PacketBuffer[2]) : endOf(PacketBuffer[2], PacketBuffer[0]);
    if (isSkip || !inDrawingRange(a.at.x, a.at.y, b.at.x, b.at.y))
        return;
    // A tie, which includes a line without length, steps along y.
    if (std::abs(b.at.x - a.at.x) > std::abs(b.at.y - a.at.y))
        stepAlong<gouraud, true>(a, b);
    else
        stepAlong<gouraud, false>(a, b);
}

} // namespace

void gpuDrawLF() {
    drawLine<false>();
}

void gpuDrawLG() {
    drawLine<true>();
}

} // namespace gpu
