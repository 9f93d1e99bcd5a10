// One pixel pipeline, specialised by the span index. A store to VRAM could be a store to anything
// for all that the compiler knows, so each loop first copies its parameters into locals.
#include "gpu/spans.h"

#include "gpu/block_routines.h"
#include "gpu/state.h"
#include "gpu/table.h"

namespace gpu {
namespace {

enum class Blend { average, add, subtract, addQuarter };

// Adds all three channels at once, each stopping at 31.
constexpr u32 addColours(u32 a, u32 b) {
    const u32 sum = a + b;
    // With each channel's sum made even, the bit above it is its carry and nothing else.
    const u32 carries = (sum - ((a ^ b) & 0x0421)) & 0x8420;
    return (sum - carries) | (carries - (carries >> 5));
}

// `front` has no mask bit; that of `back` takes no part.
template <Blend mode>
constexpr u32 blend(u32 back, u32 front) {
    if constexpr (mode == Blend::average)
        return ((back & 0x7bde) + (front & 0x7bde)) >> 1;
    else if constexpr (mode == Blend::add)
        return addColours(back & colourBits, front);
    else if constexpr (mode == Blend::subtract)
        return addColours(~back & colourBits, front) ^ colourBits;
    else
        return addColours(back & colourBits, front >> 2 & 0x1ce7);
}

// The light along a span, as the packed light word. One addition steps all three channels; carries
// between them are let fall.
template <bool gouraud>
class Light {
public:
    void step() {
        if constexpr (gouraud)
            word_ += step_;
    }

    // One rotation puts both red and blue in place.
    u32 colour() const { return (std::rotl(word_, 5) & 0x7c1f) | (word_ >> 11 & 0x03e0); }

    // The table is symmetric, so either channel may choose the row: whichever saves a shift.
    u32 modulate(u32 texel) const {
        const u32 red = gpuLitT[(texel << 5 & 0x3e0) + (word_ >> 27)];
        const u32 green = gpuLitT[(texel & 0x3e0) + (word_ >> 16 & 31)];
        const u32 blue = gpuLitT[(word_ & 0x3e0) + (texel >> 10 & 31)];
        return red | green << 5 | blue << 10;
    }

private:
    static constexpr u32 pack(u32 red, u32 green, u32 blue) {
        return red >> 13 << 21 | (green >> 3 & 0x1ffc00) | blue << 8 >> 22;
    }

    u32 word_ = gouraud ? pack(span.r4, span.g4, span.b4)
                        : pack(span.r4 << 16, span.g4 << 16, span.b4 << 16);
    const u32 step_ = span.lInc;
};

constexpr u32 rowBytes = 2 * vramWidth;

// Texels, by coordinates that are already inside the window. The row is given as a byte offset from
// `firstRow`. Both the texel and its CLUT colour can lie past the end of VRAM, and then wrap.
template <u32 depth>
class Texture {
public:
    explicit Texture(u32 firstRow) : origin_(offsetOf(span.TBA) + firstRow * rowBytes) {}

    u32 texel(u32 row, u32 u) const {
        if constexpr (depth == SPAN_TEXTURE_8BIT)
            return read<u16>(clut_ + 2 * read<u8>(origin_ + row + u));
        else
            return read<u16>(origin_ + row + 2 * u);
    }

private:
    static u32 offsetOf(const u16* pixel) { return 2 * (pixel - GPU_FrameBuffer); }

    // No offset reaches twice the size of VRAM, so clearing one bit wraps it.
    template <typename T>
    static u32 read(u32 offset) {
        const auto* vram = reinterpret_cast<const u8*>(GPU_FrameBuffer);
        return alignedAt<T>(vram + (offset & ~u32{sizeof GPU_FrameBuffer}));
    }

    const u32 origin_;
    const u32 clut_ = offsetOf(span.CBA);
};

// Neither a 4-bit page nor a CLUT of 16 colours can pass the end of its VRAM row.
template <>
class Texture<SPAN_TEXTURE_4BIT> {
public:
    explicit Texture(u32 firstRow)
        : origin_(reinterpret_cast<const u8*>(span.TBA + firstRow * vramWidth)) {}

    u32 texel(u32 row, u32 u) const {
        const u32 pair = origin_[row + u / 2];
        return clut_[(u & 1 ? pair >> 4 : pair) & 15];
    }

private:
    const u8* const origin_;
    const u16* const clut_ = span.CBA;
};

// What happens to each pixel: colour, mask check, blend, write.
template <u32 index>
class Pipeline {
public:
    u32 plainColour() const { return modulates ? light_.colour() : colour_; }
    u16 opaque(u32 colour) const { return static_cast<u16>(colour | msb_); }

    void drawPlain(u16* pixel) {
        write(pixel, plainColour(), true);
        light_.step();
    }

    // Only texels with the mask bit are blended.
    void drawTexel(u16* pixel, u32 texel, u32 transparent) {
        if (texel != transparent)
            write(pixel, modulates ? light_.modulate(texel) : texel & colourBits, texel & maskBit);
        light_.step();
    }

private:
    static constexpr bool modulates = index & SPAN_MODULATE;
    static constexpr auto blendMode = static_cast<Blend>((index & SPAN_BLEND) / SPAN_BLEND_STEP);

    void write(u16* pixel, u32 colour, bool translucent) const {
        if ((index & SPAN_MASKCHECK) && (*pixel & maskBit))
            return;
        if ((index & SPAN_SEMITRANS) && translucent)
            colour = blend<blendMode>(*pixel, colour);
        *pixel = opaque(colour);
    }

    Light<(index & SPAN_GOURAUD) != 0> light_;
    const u32 colour_ = span.PixelData;
    const u32 msb_ = span.PixelMSB;
};

template <u32 index>
[[gnu::flatten]] void gpuPolySpanFn_Ex() {
    u16* pixel = span.Pixel;
    u16* const end = span.PixelEnd;
    if (pixel >= end)
        return;

    Pipeline<index> pipeline;
    if constexpr (index & SPAN_TEXTURE) {
        const Texture<index & SPAN_TEXTURE> texture(0);
        const u32 step = span.tInc;
        const u32 window = span.tMsk;
        u32 uv = packUV(span.u4, span.v4) & window;
        do {
            pipeline.drawTexel(pixel, texture.texel(uv << 4 & 255 * rowBytes, uv >> 23), 0);
            uv = (uv + step) & window;
        } while (++pixel != end);
    } else if constexpr (index & (SPAN_SEMITRANS | SPAN_MASKCHECK | SPAN_GOURAUD)) {
        do {
            pipeline.drawPlain(pixel);
        } while (++pixel != end);
    } else {
        fillPixels(pixel, end, pipeline.opaque(pipeline.plainColour()));
    }
}

template <u32 index>
[[gnu::flatten]] void gpuSpriteSpanFn_Ex() {
    u16* pixel = span.Pixel;
    u16* const end = span.PixelEnd;
    if (pixel >= end)
        return;

    Pipeline<index> pipeline;
    const Texture<index & SPAN_TEXTURE> texture(span.v4);
    const u32 window = span.MaskU;
    // With the hack on, the transparent colour is one that no texel has.
    const u32 transparent = u32{enableAbbeyHack} << 16;
    const auto draw = [&](u16* at, u32 column) {
        pipeline.drawTexel(at, texture.texel(0, column), transparent);
    };

    u32 u = span.u4;
    const u32 lastColumn = (u + (end - pixel) - 1) & window;
    span.u4 = lastColumn + 1;
    if constexpr ((index & SPAN_TEXTURE) == SPAN_TEXTURE_4BIT) {
        // By pairs, so that it is known at compile time which half of a byte a texel is.
        if (u & 1)
            draw(pixel++, (u++ & window) | 1);
        for (; pixel < end - 1; pixel += 2, u += 2) {
            draw(pixel, u & window & ~1u);
            draw(pixel + 1, (u & window) | 1);
        }
        if (!(lastColumn & 1))
            draw(end - 1, lastColumn);
    } else {
        do {
            draw(pixel, u++ & window);
        } while (++pixel != end);
    }
}

template <u32 index>
void gpuPixelFn() {
    Pipeline<index>().drawPlain(span.Pixel);
}

// The index without the bits that have no effect in it, so that equal members share one body.
constexpr u32 simplestForm(u32 index) {
    if (!(index & SPAN_SEMITRANS))
        index &= ~SPAN_BLEND;
    if (!(index & SPAN_MODULATE))
        index &= ~SPAN_GOURAUD;
    return index;
}

} // namespace

constexpr std::array<SpanFunction, 256> gpuPolySpanDrivers =
    makeTable<256>([]<u32 index>() { return &gpuPolySpanFn_Ex<simplestForm(index)>; });

constexpr std::array<SpanFunction, 128> gpuSpriteSpanDrivers = makeTable<128>([]<u32 index>() {
    if constexpr (index & SPAN_TEXTURE)
        return &gpuSpriteSpanFn_Ex<simplestForm(index)>;
    else
        return gpuPolySpanDrivers[index];
});

constexpr std::array<SpanFunction, 16> gpuPixelDrivers =
    makeTable<16>([]<u32 slot>() { return &gpuPixelFn<simplestForm(2 * slot)>; });

int gpuInnerInit() {
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            gpuLitT[a * 32 + b] = std::min(a * b / 16, 31);
            gpuAddT[a * 32 + b] = std::min(a + b, 31);
            gpuSubT[a * 32 + b] = std::max(a - b, 0);
        }
    }
    return 1;
}

} // namespace gpu
