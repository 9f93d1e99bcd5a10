// What the software GPU's units share: VRAM, the status bits, the packet being collected, the
// drawing environment, the display area and the transfer under way.
#pragma once

#include "common/bits.h"
#include "gpu/gpu.h"

#include <algorithm>

namespace gpu {

constexpr u32 vramPixels = vramWidth * vramHeight;

// A pixel has red in bits 0-4, green in 5-9 and blue in 10-14.
constexpr u32 colourBits = 0x7fff;
constexpr u32 maskBit = 0x8000;

alignas(32) inline u16 GPU_FrameBuffer[vramPixels];

constexpr s32 vramIndex(s32 x, s32 y) {
    return y * vramWidth + x;
}

// Reads run on from one row into the next, and from the end of VRAM into its start.
inline u16 readVram(u32 index) {
    return GPU_FrameBuffer[index % vramPixels];
}

// The pixel for three colour bytes.
constexpr u32 pixelOf(u32 red, u32 green, u32 blue) {
    return bitField(red, 3, 5) | bitField(green, 3, 5) << 5 | bitField(blue, 3, 5) << 10;
}

// The pixel for a packet's colour word.
constexpr u32 pixelOf(u32 colourWord) {
    return pixelOf(colourWord, colourWord >> 8, colourWord >> 16);
}

// The bits of GPU_GP1.
namespace status {
constexpr u32 texturePage = 0x7ff;
constexpr u32 alwaysSet = 1u << 13;
constexpr u32 displayMode = 0x7fu << 16;
constexpr u32 pal = 1u << 20;
constexpr u32 rgb24 = 1u << 21;
constexpr u32 displayOff = 1u << 23;
constexpr u32 ready = 1u << 26 | 1u << 28; // For a command, and for a DMA block.
constexpr u32 transferring = 1u << 27;
constexpr u32 dmaDirection = 3u << 29;
constexpr u32 oddFrame = 1u << 31;
} // namespace status

inline void setStatusField(u32 field, u32 value) {
    GPU_GP1 = (GPU_GP1 & ~field) | (value & field);
}

// The GP0 command being collected, the slot for its next word, and the words still to come.
inline u32 PacketBuffer[16];
inline s32 PacketIndex = 0;
inline s32 PacketCount = 0;

// What a read of the data port gives outside a transfer.
inline u32 GP0 = 0;

struct Point {
    s32 x, y;
};

// x2 and y2 lie just outside.
struct Area {
    s32 x1, y1, x2, y2;
};

inline Area DrawingArea;
inline Point DrawingOffset;

// The part of the drawing area that exists: the guest can put its edge below VRAM.
inline Area clipArea() {
    return {DrawingArea.x1, DrawingArea.y1, DrawingArea.x2, std::min(DrawingArea.y2, vramHeight)};
}

// Polygons and lines with a coordinate outside -1024..1023 are dropped whole.
constexpr bool inDrawingRange(auto... coordinates) {
    return (static_cast<u32>(coordinates + 1024) | ...) < 2048;
}

// Texture coordinates wrap by the masks; the offsets have the masks' bits clear.
struct Window {
    u32 offsetX, offsetY, maskU, maskV;
};

inline Window TextureWindow;

// Parts of the span index, ready to be ORed together.
inline u32 TEXT_MODE = 0;
inline u32 BLEND_MODE = 0;
inline u32 Masking = 0;

struct Display {
    s32 x, y;          // The picture's first pixel in VRAM.
    s32 width, height; // Of the video mode.
    s32 hx1, vy1, hx2, vy2;
};

inline Display DisplayArea;
inline bool isPAL = false;

// Nothing is drawn while the frame is skipped, nor on rows with any bit of linesInterlace.
inline bool isSkip = false;

// About what the GPU fills in half a second, and some 30 times what a game draws in a frame. A
// guest that asks for more between two vertical blanks loses the rest of that frame's drawing, so
// that no command or transfer holds the host: one DMA chain of large rectangles could otherwise
// keep the handheld drawing for minutes.
constexpr u64 framePixelBudget = 16u << 20;
inline u64 framePixels = 0;

// Counts a primitive's pixels, or a bound on them, and tells whether the frame has run out.
inline bool overBudget(s32 width, s32 height) {
    framePixels += static_cast<u64>(width) * static_cast<u64>(height);
    return framePixels > framePixelBudget;
}

inline s32 linesInterlace = 0;

// Nonzero while a load into VRAM, or a store out of it, is under way. They share one position.
inline s32 FrameToWrite = 0;
inline s32 FrameToRead = 0;

struct TransferPosition {
    s32 px, py;
    s32 x_start, x_end, y_end; // x_end can lie far beyond the row's end.
};

inline TransferPosition transfer;

} // namespace gpu
