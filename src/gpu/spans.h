// The functions that write pixels. A command folds its mode into a span index, which picks one
// specialised function; the primitive's set-up then calls it for each row, or each pixel of a line.
#pragma once

#include "common/bits.h"

#include <array>

namespace gpu {

// The span index.
constexpr u32 SPAN_MODULATE = 0x01; // Lights a texture; without one, the light is the colour.
constexpr u32 SPAN_SEMITRANS = 0x02;
constexpr u32 SPAN_MASKCHECK = 0x04; // Leaves pixels with the mask bit alone.
constexpr u32 SPAN_BLEND = 0x18;
constexpr u32 SPAN_BLEND_STEP = 0x08;
constexpr u32 SPAN_TEXTURE = 0x60;
constexpr u32 SPAN_TEXTURE_4BIT = 0x20;
constexpr u32 SPAN_TEXTURE_8BIT = 0x40;
constexpr u32 SPAN_TEXTURE_15BIT = 0x60;
constexpr u32 SPAN_GOURAUD = 0x80; // The light changes along the span.

// All that a span function reads, in one record so that one base register reaches it.
struct SpanParameters {
    u16* Pixel;
    u16* PixelEnd;
    u32 PixelData; // The colour of a span with neither texture nor light.
    u32 PixelMSB;  // ORed into every pixel written.

    // At the first pixel. The light is 16.16 in a Gouraud span and bytes otherwise; the texture
    // coordinates are 16.16 in a polygon and whole texels in a rectangle.
    u32 r4, g4, b4;
    u32 u4, v4;

    u32 lInc; // The step of the packed light word: red 8.3, green 8.3 and blue 8.2, from the top.
    u32 tInc; // The step of the packed UV word, and what is kept of it after each step.
    u32 tMsk;

    const u16* TBA; // The texture window's first texel, in VRAM.
    const u16* CBA; // The CLUT's first colour, in VRAM.
    u32 MaskU, MaskV;
};

inline SpanParameters span;

inline void setFlatLight(u32 colourWord) {
    span.r4 = bitField(colourWord, 0, 8);
    span.g4 = bitField(colourWord, 8, 8);
    span.b4 = bitField(colourWord, 16, 8);
}

// Two 16.16 texture coordinates as 8.7, u in bits 16-30 and v in bits 0-14. The bit above each
// takes its carry, so one addition steps both.
constexpr u32 packUV(u32 u, u32 v) {
    return (u << 7 & 0x7fff0000) | v << 8 >> 17;
}

using SpanFunction = void (*)();

extern const std::array<SpanFunction, 256> gpuPolySpanDrivers;
extern const std::array<SpanFunction, 128> gpuSpriteSpanDrivers;
extern const std::array<SpanFunction, 16> gpuPixelDrivers; // By half the span index.

inline SpanFunction gpuPolySpanDriver = nullptr;
inline SpanFunction gpuSpriteSpanDriver = nullptr;
inline SpanFunction gpuPixelDriver = nullptr;

// For two 5-bit channels, at [a * 32 + b] and held to 0..31: a * b / 16, a + b and a - b.
inline u8 gpuLitT[1024];
inline u8 gpuAddT[1024];
inline u8 gpuSubT[1024];

// Builds those three, and returns 1.
int gpuInnerInit();

} // namespace gpu
