#include "gpu/commands.h"

#include "gpu/primitives.h"
#include "gpu/spans.h"
#include "gpu/state.h"
#include "gpu/table.h"

namespace gpu {
namespace {

namespace op {
constexpr u32 nothing = 0x00;
constexpr u32 fill = 0x02;
constexpr u32 move = 0x80;
constexpr u32 load = 0xa0;
constexpr u32 store = 0xc0;
constexpr u32 texturePage = 0xe1;
constexpr u32 textureWindow = 0xe2;
constexpr u32 areaTopLeft = 0xe3;
constexpr u32 areaBottomRight = 0xe4;
constexpr u32 drawingOffset = 0xe5;
constexpr u32 maskSettings = 0xe6;
} // namespace op

// A command byte. In the drawing commands, 20-7F, its low five bits are flags.
struct Command {
    u32 byte;

    constexpr bool isPolygon() const { return byte >> 5 == 1; }
    constexpr bool isLine() const { return byte >> 5 == 2 && (polyline() || !(byte & 0x04)); }
    constexpr bool isRectangle() const { return byte >> 5 == 3; }

    constexpr bool raw() const { return byte & 0x01; }
    constexpr bool semiTransparent() const { return byte & 0x02; }
    constexpr bool textured() const { return !isLine() && (byte & 0x04); }
    constexpr bool quad() const { return byte & 0x08; }
    constexpr bool polyline() const { return byte & 0x08; }
    constexpr bool gouraud() const { return !isRectangle() && (byte & 0x10); }

    // Of a rectangle; 0 where its packet gives the size.
    constexpr u32 fixedSize() const { return std::array{0, 1, 8, 16}[bitField(byte, 3, 2)]; }

    // A position, with a colour before it and texture coordinates after it where there are any.
    constexpr u32 vertexWords() const { return 1 + gouraud() + textured(); }

    constexpr u32 spanFlags() const {
        const bool modulate = textured() ? !raw() : gouraud();
        return (modulate ? SPAN_MODULATE : 0) | (semiTransparent() ? SPAN_SEMITRANS : 0) |
               (gouraud() ? SPAN_GOURAUD : 0);
    }
};

constexpr u8 wordsAfter(Command command) {
    if (command.isPolygon())
        return (command.quad() ? 4 : 3) * command.vertexWords() - command.gouraud();
    if (command.isLine())
        return 2 + command.gouraud() + command.polyline();
    if (command.isRectangle())
        return 1 + command.textured() + (command.fixedSize() == 0);
    switch (command.byte) {
    case op::fill:
    case op::load:
    case op::store: return 2;
    case op::move: return 3;
    default: return 0;
    }
}

// The lowest command byte that does the same, so that the two share a handler.
constexpr u32 simplestForm(Command command) {
    if (command.isLine())
        return command.byte & ~0x05u;
    if (command.isPolygon() || command.isRectangle())
        return command.textured() ? command.byte : command.byte & ~0x01u;
    const bool isSetting = command.byte >= op::texturePage && command.byte <= op::maskSettings;
    return isSetting || wordsAfter(command) > 0 ? command.byte : op::nothing;
}

// A window repeats every 8 to 128 texels, by the lowest set bit of its mask field.
constexpr auto TextureMask =
    makeTable<32>([]<u32 field>() -> u8 { return 8 * (1u << std::countr_zero(field | 32)) - 1; });

void gpuSetTexture(u16 page) {
    setStatusField(status::texturePage, page);
    BLEND_MODE = bitField(page, 5, 2) * SPAN_BLEND_STEP;

    // 4, 8 or 15 bits a texel. The fourth mode is the third over again.
    const u32 depth = std::min(bitField(page, 7, 2), 2u);
    TEXT_MODE = (depth + 1) * SPAN_TEXTURE_4BIT;

    const u32 x = bitField(page, 0, 4) * 64 + (TextureWindow.offsetX >> (2 - depth));
    const u32 y = bitField(page, 4, 1) * 256 + TextureWindow.offsetY;
    span.TBA = &GPU_FrameBuffer[vramIndex(x, y)];
    span.MaskU = TextureWindow.maskU;
    span.MaskV = TextureWindow.maskV;
}

void gpuSetCLUT(u16 clut) {
    span.CBA = &GPU_FrameBuffer[bitField(clut, 0, 15) * 16];
}

void setTextureWindow(u32 word) {
    const u32 maskU = TextureMask[bitField(word, 0, 5)];
    const u32 maskV = TextureMask[bitField(word, 5, 5)];
    TextureWindow = {bitField(word, 10, 5) * 8 & ~maskU, bitField(word, 15, 5) * 8 & ~maskV, maskU,
                     maskV};
    gpuSetTexture(GPU_GP1);
}

template <Command command>
u32 spanIndex() {
    return Masking | BLEND_MODE | (command.textured() ? TEXT_MODE : 0) | command.spanFlags();
}

template <Command command>
void drawPolygon() {
    constexpr u32 vertexWords = command.vertexWords();
    if constexpr (command.textured()) {
        // They ride above the texture coordinates of the first two vertices.
        gpuSetCLUT(PacketBuffer[2] >> 16);
        gpuSetTexture(PacketBuffer[2 + vertexWords] >> 16);
    }
    gpuPolySpanDriver = gpuPolySpanDrivers[spanIndex<command>()];

    constexpr auto drawTriangle = command.gouraud() ? (command.textured() ? gpuDrawGT3 : gpuDrawG3)
                                                    : (command.textured() ? gpuDrawFT3 : gpuDrawF3);
    drawTriangle();
    if constexpr (command.quad()) {
        // The fourth vertex takes the place of the first.
        constexpr u32 first = command.gouraud() ? 0 : 1;
        std::memcpy(&PacketBuffer[first], &PacketBuffer[first + 3 * vertexWords], 4 * vertexWords);
        drawTriangle();
    }
}

// Any word of this form ends a polyline, whatever its other bits.
constexpr u32 polylineEndMask = 0xf000f000;
constexpr u32 polylineEnd = 0x50005000;

// Unless the word after the segment ends the polyline, the segment's end becomes the start of the
// next one, and the packet is collected again from its fourth word.
template <Command command>
void continuePolyline() {
    const u32 next = PacketBuffer[wordsAfter(command)];
    if ((next & polylineEndMask) == polylineEnd)
        return;
    if constexpr (command.gouraud()) {
        // The next segment starts in the second colour, under the command byte as it came.
        PacketBuffer[0] = (PacketBuffer[0] & 0xff000000) | bitField(PacketBuffer[2], 0, 24);
        PacketBuffer[1] = PacketBuffer[3];
    } else {
        PacketBuffer[1] = PacketBuffer[2];
    }
    PacketBuffer[2] = next;
    PacketIndex = 3;
    PacketCount = command.vertexWords();
}

template <Command command>
void drawLine() {
    gpuPixelDriver = gpuPixelDrivers[(spanIndex<command>() & ~SPAN_GOURAUD) >> 1];
    command.gouraud() ? gpuDrawLG() : gpuDrawLF();
    if constexpr (command.polyline())
        continuePolyline<command>();
}

template <Command command>
void drawRectangle() {
    if constexpr (command.textured()) {
        gpuSetCLUT(PacketBuffer[2] >> 16);
        gpuSetTexture(GPU_GP1);
    }
    if constexpr (constexpr u32 size = command.fixedSize(); size != 0)
        PacketBuffer[wordsAfter(command) + 1] = size << 16 | size;
    gpuSpriteSpanDriver = gpuSpriteSpanDrivers[spanIndex<command>()];
    command.textured() ? gpuDrawS() : gpuDrawT();
}

template <u32 byte>
void gpuSendPacketFunction() {
    constexpr Command command{byte};
    [[maybe_unused]] const u32 word = PacketBuffer[0];

    if constexpr (command.isPolygon()) {
        drawPolygon<command>();
    } else if constexpr (command.isLine()) {
        drawLine<command>();
    } else if constexpr (command.isRectangle()) {
        drawRectangle<command>();
    } else if constexpr (byte == op::fill) {
        gpuClearImage();
    } else if constexpr (byte == op::move) {
        gpuMoveImage();
    } else if constexpr (byte == op::load) {
        gpuLoadImage();
    } else if constexpr (byte == op::store) {
        gpuStoreImage();
    } else if constexpr (byte == op::texturePage) {
        gpuSetTexture(word);
    } else if constexpr (byte == op::textureWindow) {
        setTextureWindow(word);
    } else if constexpr (byte == op::areaTopLeft) {
        DrawingArea.x1 = bitField(word, 0, 10);
        DrawingArea.y1 = bitField(word, 10, 10);
    } else if constexpr (byte == op::areaBottomRight) {
        DrawingArea.x2 = bitField(word, 0, 10) + 1;
        DrawingArea.y2 = bitField(word, 10, 10) + 1;
    } else if constexpr (byte == op::drawingOffset) {
        DrawingOffset = {signExtend(word, 11), signExtend(word >> 11, 11)};
    } else if constexpr (byte == op::maskSettings) {
        span.PixelMSB = word & 1 ? maskBit : 0;
        Masking = word & 2 ? SPAN_MASKCHECK : 0;
    }

    // Once the game moves its window, area or offset, the rest of a skipped frame is drawn.
    if constexpr (byte >= op::textureWindow && byte <= op::drawingOffset)
        isSkip = false;
}

} // namespace

constexpr std::array<u8, 256> PacketSize =
    makeTable<256>([]<u32 byte>() { return wordsAfter({byte}); });

constexpr std::array<void (*)(), 256> gpuSendPackedDriver =
    makeTable<256>([]<u32 byte>() { return &gpuSendPacketFunction<simplestForm({byte})>; });

} // namespace gpu
