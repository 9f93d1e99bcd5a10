// A GPU that may draw anywhere, and ways to look at its VRAM.
#pragma once

#include "gpu/state.h"
#include "support/gpu_packets.h"
#include "support/machine_test.h"

#include <random>
#include <string>

using namespace packet;

using Pixels = std::vector<u16>;

class GpuTest : public MachineTest {
protected:
    // A reset leaves the drawing environment, the display's start and the menu's options as they
    // were, so that the tests of one process would otherwise inherit them from each other.
    GpuTest() {
        gp0({0xe1000000, 0xe2000000, 0xe5000000, 0xe6000000});
        gp1({0x05000000});
        setDrawingArea(0, 0, vramWidth, vramHeight);
        gpu::linesInterlace = linesInterlace_user = 0;
        enableAbbeyHack = enableFrameLimit = 0;
        skipCount = 0;
        skipRate = 1;
        clearVram();
    }

    static u16& vram(s32 x, s32 y) { return gpu::GPU_FrameBuffer[y * vramWidth + x]; }

    static Pixels row(s32 x, s32 y, s32 count) { return {&vram(x, y), &vram(x, y) + count}; }

    static Pixels allOfVram() { return row(0, 0, gpu::vramPixels); }

    static void clearVram() { std::memset(gpu::GPU_FrameBuffer, 0, sizeof gpu::GPU_FrameBuffer); }

    // The pixels set in the top left 16 x 16, as "##/.#": rows, without their blank ends.
    static std::string shape() {
        std::string text;
        for (s32 y = 0; y < 16; ++y) {
            for (const u16 pixel : row(0, y, 16))
                text += pixel ? '#' : '.';
            text.erase(text.find_last_not_of('.') + 1);
            text += '/';
        }
        return text.erase(text.find_last_not_of('/') + 1);
    }

    static bool transferring() { return GPU_GP1 & 1 << 27; }

    u32 random() { return generator_(); }
    u32 below(u32 limit) { return random() % limit; }
    s32 between(s32 low, s32 high) { return low + static_cast<s32>(below(high - low + 1)); }

    void fillVramWithNoise() {
        for (u16& pixel : gpu::GPU_FrameBuffer)
            pixel = below(8) == 0 ? 0 : static_cast<u16>(random());
    }

private:
    std::mt19937 generator_;
};
