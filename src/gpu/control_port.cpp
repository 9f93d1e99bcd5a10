// The GP1 port, and what else sets the status word whole: start-up and the loading of a state.
#include "gpu/ports.h"
#include "gpu/primitives.h"
#include "gpu/state.h"

namespace gpu {
namespace {

enum class Control : u8 {
    reset = 0x00,
    clearCommand = 0x01,
    acknowledge = 0x02,
    displayEnable = 0x03,
    dmaDirection = 0x04,
    displayStart = 0x05,
    horizontalRange = 0x06,
    verticalRange = 0x07,
    displayMode = 0x08,
    query = 0x10,
};

// By status bits 16-18, and by bits 19-20.
constexpr s32 HorizontalResolution[] = {256, 368, 320, 384, 512, 512, 640, 640};
constexpr s32 VerticalResolution[] = {240, 480, 256, 480};

constexpr u32 gpuVersion = 2;

// Whatever is not named here survives a reset, even a transfer.
void gpuReset() {
    GPU_GP1 = status::alwaysSet | status::displayOff | status::ready;
    TextureWindow = {0, 0, 255, 255};
    DisplayArea.width = DisplayArea.hx2 = DrawingArea.x2 = 256;
    DisplayArea.height = DisplayArea.vy2 = DrawingArea.y2 = 240;
}

void abandonCommand() {
    GPU_GP1 &= ~status::transferring;
    PacketCount = FrameToWrite = FrameToRead = 0;
}

void takeDisplayModeFromStatus() {
    DisplayArea.width = HorizontalResolution[bitField(GPU_GP1, 16, 3)];
    DisplayArea.height = VerticalResolution[bitField(GPU_GP1, 19, 2)];
    isPAL = GPU_GP1 & status::pal;
}

u32 answerQuery(u32 selector) {
    switch (selector) {
    case 0:
    case 1:
    case 3: return DrawingArea.x1 | DrawingArea.y1 << 10;
    case 4: return (DrawingArea.x2 - 1) | (DrawingArea.y2 - 1) << 10;
    case 5:
    case 6: return static_cast<u32>(DrawingOffset.x) | static_cast<u32>(DrawingOffset.y) << 11;
    case 7: return gpuVersion;
    default: return 0;
    }
}

} // namespace

void NEWGPU_writeStatus(u32 word) {
    const auto control = static_cast<Control>(word >> 24);
    const u32 argument = bitField(word, 0, 24);
    switch (control) {
    case Control::reset: gpuReset(); break;
    case Control::clearCommand:
    case Control::acknowledge: abandonCommand(); break;
    case Control::displayEnable: setStatusField(status::displayOff, argument << 23); break;
    case Control::dmaDirection:
        setStatusField(status::dmaDirection, argument << 29);
        if (argument == 0)
            PacketCount = 0;
        break;
    case Control::displayStart:
        DisplayArea.x = bitField(argument, 0, 10);
        DisplayArea.y = bitField(argument, 10, 9);
        break;
    case Control::horizontalRange:
        DisplayArea.hx1 = bitField(argument, 0, 12);
        DisplayArea.hx2 = bitField(argument, 12, 12);
        break;
    case Control::verticalRange:
        DisplayArea.vy1 = bitField(argument, 0, 10);
        DisplayArea.vy2 = bitField(argument, 10, 10);
        break;
    case Control::displayMode:
        setStatusField(status::displayMode, argument << 17 | bitField(argument, 6, 1) << 16);
        takeDisplayModeFromStatus();
        break;
    case Control::query: GP0 = answerQuery(bitField(argument, 0, 16)); break;
    }
}

int NEWGPU_init() {
    // The game before may have been left in the middle of a command or a transfer.
    abandonCommand();
    gpuReset();
    framePixels = 0;
    xInit();
    return 0;
}

void NEWGPU_done() {}

int NEWGPU_freeze(bool save, GPUFreeze* record) {
    if (!record || record->version != gpuFreezeVersion)
        return 0;
    if (save) {
        record->status = GPU_GP1;
        std::ranges::copy(GPU_FrameBuffer, record->vram);
        return 1;
    }
    std::ranges::copy(record->vram, GPU_FrameBuffer);
    // The record holds no command or transfer, so nothing would ever end a busy status.
    GPU_GP1 = record->status | status::ready;
    abandonCommand();
    takeDisplayModeFromStatus();
    return 1;
}

} // namespace gpu
