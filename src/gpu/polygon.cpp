// Cuts triangles into spans. Positions, attributes and their steps are 16.16 and wrap at 32 bits;
// the ARM926 has no divider, so every quotient is a product with a reciprocal from a table.
#include "gpu/primitives.h"
#include "gpu/spans.h"
#include "gpu/state.h"

#include <cstdlib>

namespace gpu {
namespace {

constexpr u32 half = 0x8000;

// Entry k is 2^31 / (k + 1).
constexpr int invTableBits = 16;
s32 s_invTable[1 << invTableBits];

class Divisor {
public:
    explicit Divisor(s32 value) {
        const s32 magnitude = std::abs(value);
        const int excess = magnitude < 1 << invTableBits ? 0 : Log2(magnitude) - 15;
        // The table cannot hold the reciprocal of 1: such a quotient is left unscaled.
        const s32 reciprocal =
            magnitude <= 1 ? magnitude << 15 : s_invTable[(magnitude >> excess) - 1];
        reciprocal_ = value < 0 ? -reciprocal : reciprocal;
        excess_ = excess;
    }

    // About n * 65536 / value.
    u32 divide(u32 n) const {
        return static_cast<u32>(s64{static_cast<s32>(n)} * reciprocal_ >> excess_ >> 15);
    }

private:
    s32 reciprocal_;
    int excess_;
};

// What changes across a triangle. Those that its kind lacks are 0, and compile to nothing.
struct Attributes {
    u32 u, v, r, g, b;
};

// Applies an operation to each attribute in turn.
Attributes each(auto operation, const auto&... of) {
    return {operation(of.u...), operation(of.v...), operation(of.r...), operation(of.g...),
            operation(of.b...)};
}

Attributes advanced(const Attributes& from, const Attributes& step, u32 count) {
    return each([count](u32 value, u32 by) { return value + by * count; }, from, step);
}

struct Vertex {
    s32 x, y;
    const u32* position; // Its word in the packet, between its colour and its texture coordinates.
};

Vertex vertexAt(const u32* position) {
    return {signExtend(*position, 12), signExtend(*position >> 16, 12), position};
}

void order(Vertex& upper, Vertex& lower) {
    if (upper.y > lower.y || (upper.y == lower.y && upper.x > lower.x))
        std::swap(upper, lower);
}

// A value along an edge. It carries half a unit, so that its whole part is rounded to nearest.
u32 valueOnEdge(u32 atTop, u32 step, u32 rowsDown) {
    return (atTop << 16) + half + step * rowsDown;
}

// The packed light word's step. A falling channel is rounded up, so that it cannot pass below 0.
u32 packLightStep(s32 dr4, s32 dg4, s32 db4) {
    const auto field = [](s32 step, int dropped) {
        return static_cast<u32>((step >> dropped) + (step < 0));
    };
    return (field(dr4, 13) << 21) + (field(dg4, 13) << 10) + field(db4, 14);
}

template <bool gouraud, bool textured>
class Triangle {
public:
    [[gnu::flatten]] static void draw() {
        constexpr int vertexWords = 1 + gouraud + textured;
        Vertex a = vertexAt(&PacketBuffer[1]);
        Vertex b = vertexAt(&PacketBuffer[1 + vertexWords]);
        Vertex c = vertexAt(&PacketBuffer[1 + 2 * vertexWords]);
        if (isSkip || !inDrawingRange(a.x, a.y, b.x, b.y, c.x, c.y))
            return;

        const auto offset = [by = DrawingOffset](auto&... vertex) {
            ((vertex.x += by.x, vertex.y += by.y), ...);
        };
        offset(a, b, c);
        order(a, b);
        order(b, c);
        order(a, b);

        const Area area = clipArea();
        const s32 left = std::max(std::min(a.x, std::min(b.x, c.x)), area.x1);
        const s32 right = std::min(std::max(a.x, std::max(b.x, c.x)), area.x2);
        const s32 height = std::min(c.y, area.y2) - std::max(a.y, area.y1);
        if (left >= right || height <= 0 || overBudget(right - left, height))
            return;

        // Twice the area for the x values; for an attribute, that times its gradient along a row.
        const auto cross = [&](u32 atA, u32 atB, u32 atC) {
            return (atC - atB) * (c.y - a.y) - (atC - atA) * (c.y - b.y);
        };
        const auto determinant = static_cast<s32>(cross(a.x, b.x, c.x));
        const Divisor divisor(determinant);
        const Attributes gradient =
            each([&](auto... values) { return divisor.divide(cross(values...)); }, attributesOf(a),
                 attributesOf(b), attributesOf(c));
        setConstantParameters(gradient);

        // The rows above the middle vertex, then those from it down. The long edge bounds both.
        const Vertex sorted[] = {a, b, c};
        const Edge longEdge{&sorted[0], &sorted[2]};
        for (const Vertex* top = sorted; top != &sorted[2]; ++top) {
            const Edge shortEdge{top, top + 1};
            const s32 first = std::max(top[0].y, area.y1);
            const s32 last = std::min(top[1].y, area.y2);
            if (first < last) {
                drawRows(determinant < 0 ? longEdge : shortEdge,
                         determinant < 0 ? shortEdge : longEdge, gradient,
                         {area.x1, first, area.x2, last});
            }
        }
    }

private:
    struct Edge {
        const Vertex* top;
        const Vertex* bottom;
    };

    static Attributes attributesOf(const Vertex& vertex) {
        const u32 colour = gouraud ? vertex.position[-1] : 0;
        const u32 texture = textured ? vertex.position[1] : 0;
        return {bitField(texture, 0, 8), bitField(texture, 8, 8), bitField(colour, 0, 8),
                bitField(colour, 8, 8), bitField(colour, 16, 8)};
    }

    static void setConstantParameters(const Attributes& gradient) {
        if constexpr (textured) {
            span.tInc = packUV(gradient.u, gradient.v);
            span.tMsk = span.MaskU << 23 | span.MaskV << 7 | 0x00ff00ff;
        }
        if constexpr (gouraud)
            span.lInc = packLightStep(gradient.r, gradient.g, gradient.b);
        else if constexpr (textured)
            setFlatLight(PacketBuffer[0]);
        else
            span.PixelData = pixelOf(PacketBuffer[0]);
    }

    static void setSpanStart(const Attributes& start) {
        if constexpr (textured) {
            span.u4 = start.u;
            span.v4 = start.v;
        }
        if constexpr (gouraud) {
            span.r4 = start.r;
            span.g4 = start.g;
            span.b4 = start.b;
        }
    }

    // A span runs from the left edge up to, and not including, the right one.
    static void drawRows(Edge left, Edge right, const Attributes& gradient, Area rows) {
        // A height is known to be in the table's range, which spares its quotients a shift.
        const Divisor leftHeight(static_cast<u16>(left.bottom->y - left.top->y));
        const Divisor rightHeight(static_cast<u16>(right.bottom->y - right.top->y));
        const u32 leftStep = leftHeight.divide(left.bottom->x - left.top->x);
        const u32 rightStep = rightHeight.divide(right.bottom->x - right.top->x);
        const u32 leftRowsDown = rows.y1 - left.top->y;
        u32 leftX = valueOnEdge(left.top->x, leftStep, leftRowsDown);
        u32 rightX = valueOnEdge(right.top->x, rightStep, rows.y1 - right.top->y);

        const Attributes atTop = attributesOf(*left.top);
        const Attributes step = each([&](u32 from, u32 to) { return leftHeight.divide(to - from); },
                                     atTop, attributesOf(*left.bottom));
        Attributes onEdge = each(
            [&](u32 value, u32 by) { return valueOnEdge(value, by, leftRowsDown); }, atTop, step);

        const SpanFunction drawSpan = gpuPolySpanDriver;
        const s32 leftOut = linesInterlace;
        for (s32 y = rows.y1; y < rows.y2; ++y) {
            const s32 edge = static_cast<s32>(leftX) >> 16;
            const s32 start = std::max(edge, rows.x1);
            const s32 end = std::min(static_cast<s32>(rightX) >> 16, rows.x2);
            if (start < end && !(y & leftOut)) {
                u16* const row = &GPU_FrameBuffer[vramIndex(0, y)];
                span.Pixel = row + start;
                span.PixelEnd = row + end;
                setSpanStart(onEdge);
                if (edge < start) [[unlikely]]
                    setSpanStart(advanced(onEdge, gradient, start - edge));
                drawSpan();
            }
            leftX += leftStep;
            rightX += rightStep;
            onEdge = advanced(onEdge, step, 1);
        }
    }
};

} // namespace

int Log2(int x) {
    return 31 - std::countl_zero(static_cast<u32>(x) | 1);
}

void xInit() {
    for (u32 k = 1; k < std::size(s_invTable); ++k)
        s_invTable[k] = static_cast<s32>(0x80000000 / (k + 1));
    codeGenTest();
}

void codeGenTest() {
    // On an empty span: whatever the last primitive left behind need not point anywhere now.
    span.Pixel = span.PixelEnd = nullptr;
    gpuPolySpanDrivers[SPAN_GOURAUD | SPAN_TEXTURE_4BIT | SPAN_BLEND_STEP | SPAN_SEMITRANS |
                       SPAN_MODULATE]();
}

void gpuDrawF3() {
    Triangle<false, false>::draw();
}

void gpuDrawFT3() {
    Triangle<false, true>::draw();
}

void gpuDrawG3() {
    Triangle<true, false>::draw();
}

void gpuDrawGT3() {
    Triangle<true, true>::draw();
}

} // namespace gpu
