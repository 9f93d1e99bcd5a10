// Views of the whole of VRAM, for a developer to call.
#include "gpu/display.h"
#include "gpu/screen_colour.h"

namespace gpu {
namespace {

// The edges of VRAM itself fall just outside the screen.
void drawRun(u16 colour, s32 y, s32 first, s32 last) {
    // Both ends are drawn, so a last below first draws nothing. The tests drop column screenWidth
    // and row screenHeight, where an edge at the end of VRAM lands.
    for (s32 x = first; x <= last && x < screenWidth && y < screenHeight; ++x)
        screenRow(y)[x] = colour;
}

void outline(u16 colour, const Area& area) {
    gpuDebugRect(colour, area.x1, area.y1, area.x2, area.y2);
}

} // namespace

void gpuDebugRect(u16 colour, unsigned long x1, unsigned long y1, unsigned long x2,
                  unsigned long y2) {
    // A negative coordinate arrives as a huge unsigned value and fails here too, so nothing below
    // zero reaches drawRun.
    if (y2 < y1 || x2 < x1 || y2 > vramHeight || x2 > vramWidth)
        return;
    const auto left = static_cast<s32>(x1 * screenWidth / vramWidth);
    const auto end = static_cast<s32>(x2 * screenWidth / vramWidth);
    const auto top = static_cast<s32>(y1 * screenHeight / vramHeight);
    const auto bottom = static_cast<s32>(y2 * screenHeight / vramHeight);
    // A rectangle squeezed to no width at column 0 has an end of 0; the clamp keeps its sides off
    // column -1.
    const s32 right = std::max(end - 1, 0);

    // When both edges scale to the same row, the bottom run alone draws it.
    if (top != bottom)
        drawRun(colour, top, left, end - 1);
    for (s32 y = top + 1; y < bottom; ++y) {
        drawRun(colour, y, left, left);
        drawRun(colour, y, right, right);
    }
    drawRun(colour, bottom, left, right);
}

void gpuDisplayVideoMem() {
    for (s32 y = 0; y < screenHeight; ++y) {
        const u16* source = &GPU_FrameBuffer[vramIndex(0, y * vramHeight / screenHeight)];
        u16* row = screenRow(y);
        for (s32 x = 0; x < screenWidth; ++x)
            row[x] = toScreen(source[x * vramWidth / screenWidth]);
    }

    const Display& shown = DisplayArea;
    outline(0x00ff, DrawingArea);
    // A display area that runs past the end of VRAM fails the bounds test and gets no outline.
    outline(0xff00, {shown.x, shown.y, shown.x + shown.width, shown.y + shown.height});
    outline(0x0ff0, DirtyArea);
    outline(0xffff, LastDirtyArea);
}

void clutInit() {}

} // namespace gpu
