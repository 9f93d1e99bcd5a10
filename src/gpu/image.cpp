// The commands that work on plain rectangles of VRAM: load, store, move and fill.
#include "gpu/block_routines.h"
#include "gpu/primitives.h"
#include "gpu/state.h"

namespace gpu {
namespace {

constexpr s32 fillStep = 16;

Point positionOf(u32 word) {
    return {static_cast<s32>(bitField(word, 0, 10)), static_cast<s32>(bitField(word, 16, 9))};
}

Point sizeOf(u32 word) {
    return {static_cast<u16>(word), static_cast<u16>(word >> 16)};
}

constexpr s32 strideFor(s32 width) {
    return 2 * (vramWidth - width);
}

void startTransfer(s32& flag) {
    const auto [x, y] = positionOf(PacketBuffer[1]);
    const auto [width, wantedHeight] = sizeOf(PacketBuffer[2]);
    const s32 height = std::min(wantedHeight, vramHeight - y);
    transfer = {.px = x, .py = y, .x_start = x, .x_end = x + width, .y_end = y + height};
    flag = width * height;

    // No frame is shown while the bit is set, so it must not stand without a transfer to end it.
    if (flag != 0)
        GPU_GP1 |= status::transferring;
    else if (FrameToWrite == 0 && FrameToRead == 0)
        GPU_GP1 &= ~status::transferring;
}

} // namespace

void gpuLoadImage() {
    startTransfer(FrameToWrite);
}

void gpuStoreImage() {
    startTransfer(FrameToRead);
}

void gpuMoveImage() {
    const Point source = positionOf(PacketBuffer[1]);
    const Point destination = positionOf(PacketBuffer[2]);
    const auto [wantedWidth, height] = sizeOf(PacketBuffer[3]);
    const s32 width = std::min(wantedWidth, vramWidth);
    const s32 from = vramIndex(source.x, source.y);
    const s32 to = vramIndex(destination.x, destination.y);
    if (from == to || height == 0 || std::max(source.y, destination.y) + height > vramHeight ||
        overBudget(width, height))
        return;

    // A row runs on into the next, so only the last one can pass the end of VRAM.
    const u32 lastRow = vramIndex(0, height - 1);
    const bool passesEnd = std::max(from, to) + lastRow + width > vramPixels;
    ARM_MoveImage(&GPU_FrameBuffer[from], &GPU_FrameBuffer[to], strideFor(width), width,
                  height - passesEnd);
    if (passesEnd) {
        for (u32 i = lastRow; i < lastRow + width && to + i < vramPixels; ++i)
            GPU_FrameBuffer[to + i] = readVram(from + i);
    }
}

void gpuClearImage() {
    const s32 x = signExtend(PacketBuffer[1], 16);
    const s32 y = signExtend(PacketBuffer[1] >> 16, 16);
    const s32 left = std::max(x, 0);
    const s32 top = std::max(y, 0);
    const s32 right = std::min(x + signExtend(PacketBuffer[2], 16), vramWidth);
    const s32 bottom = std::min(y + signExtend(PacketBuffer[2] >> 16, 16), vramHeight);
    if (isSkip || left >= right || top >= bottom || overBudget(right - left, bottom - top))
        return;

    // The fill starts at an even column and goes in whole steps, but stops at the end of its row.
    const s32 start = left & ~1;
    const s32 steps = (right - left + fillStep - 1) / fillStep;
    const s32 width = std::min(steps * fillStep, vramWidth - start);
    ARM_ClearImage_Fast(&GPU_FrameBuffer[vramIndex(start, top)], strideFor(width),
                        pixelOf(PacketBuffer[0]) * 0x10001, width, bottom - top);
}

} // namespace gpu
