#include "bios/kernel_calls.h"
#include "bus/io_map.h"
#include "core/dma.h"
#include "support/gpu_packets.h"

#include <tuple>

using packet::xy;

namespace {

Bytes readVram(s32 x, s32 y, s32 width, s32 height) {
    packet::gp0({0xc0000000, xy(x, y), xy(width, height)});
    Bytes pixels(2 * width * height + 2);
    for (u32 i = 0; i + 2 < pixels.size(); i += 4)
        storeUnaligned(&pixels[i], GPU_readData());
    pixels.resize(pixels.size() - 2);
    return pixels;
}

} // namespace

using GpuCalls = KernelTest;
RUN_ON_EACH_CORE(GpuCalls);

TEST_P(GpuCalls, UploadEveryPixelAndLeaveTheGpuReadyForCommands) {
    gpr(sp) = otherBuffer;
    place(otherBuffer + 16, buffer);
    u32 y = 0;
    for (const u32 number : {0x46, 0x47}) {
        // Less than a DMA block, whole blocks, and blocks with an odd remainder.
        for (const auto& [width, height] : {std::pair{10u, 1u}, {16, 16}, {15, 7}}) {
            const Bytes pixels = patternBytes(2 * width * height, y += 20);
            putBytes(buffer, pixels);
            EXPECT_EQ(call({0xa0, number}, {0x11, y, width, height}), untouched);
            EXPECT_EQ(readVram(0x11, y, width, height), pixels) << number << " " << width;
        }
    }
}

TEST_P(GpuCalls, PixelsPastTheEndOfMemoryArriveAsZeros) {
    constexpr u32 endOfRam = 0x80200000;
    const Bytes red = {0x1f, 0, 0x1f, 0};
    gpr(sp) = otherBuffer;
    u32 y = 100;
    for (const u32 number : {0x46, 0x47}) {
        // Less than a DMA block held, less than the whole blocks, and some of the remainder.
        for (const auto& [width, height, held] :
             {std::tuple{16u, 4u, 8u}, {20, 4, 16}, {15, 7, 50}}) {
            y += 10;
            // A fill beforehand shows each zero pixel that arrives.
            packet::gp0({0x02ffffff, xy(0x100, y), xy(32, height)});
            const Bytes pixels = patternBytes(4 * held, y);
            place(otherBuffer + 16, {putBytes(endOfRam - 4 * held, pixels)});
            call({0xa0, number}, {0x100, y, width, height});

            packet::gp0({0x020000ff, xy(0, y), xy(16, 1)});
            EXPECT_EQ(readVram(0, y, 2, 1), red) << number << " " << width;
            Bytes expected(2 * width * height);
            std::ranges::copy(pixels, expected.begin());
            EXPECT_EQ(readVram(0x100, y, width, height), expected) << number << " " << width;
        }
    }
}

TEST_P(GpuCalls, SendWordsAndPacketLists) {
    const Bytes red = {0x1f, 0, 0x1f, 0};
    packet::setDrawingArea(0, 0, 256, 256);
    place(buffer, {0x020000ff, xy(0, 1)});
    call({0xa0, 0x4a}, {buffer, 2});
    call({0xa0, 0x49}, {xy(16, 1)});
    EXPECT_EQ(readVram(0, 1, 2, 1), red);

    DICR() = 0x00840000;
    place(buffer, {0x03ffffff, 0x020000ff, xy(0, 5), xy(16, 1)});
    call({0xa0, 0x4b}, {buffer});
    EXPECT_EQ(readVram(0, 5, 2, 1), red);
    EXPECT_EQ(DICR(), 0u);
    call({0xa0, 0x4c});
    EXPECT_EQ(CHCR(DmaChannel::gpu), 0x401u);
}

TEST_P(GpuCalls, DmaCallsSetTheChannelsRegisters) {
    gpr(sp) = otherBuffer;
    place(otherBuffer + 16, buffer);
    place(buffer, 0x00ffffff); // A list that ends at its first node.
    const struct {
        u32 number;
        std::vector<u32> arguments;
        u32 bcr;
    } cases[] = {
        {0x47, {0, 0, 16, 16}, 0x00080010},
        {0x47, {0, 0, 10, 1}, 0x00000010},
        {0x4b, {buffer}, 0},
    };
    for (const auto& c : cases) {
        DPCR() = 0x07654321;
        DICR() = 0x04ff803f; // Every interrupt enabled, and channel 2's flag pending.
        MADR(DmaChannel::gpu) = BCR(DmaChannel::gpu) = untouched;
        call({0xa0, c.number}, c.arguments);
        EXPECT_EQ((std::array{MADR(DmaChannel::gpu), BCR(DmaChannel::gpu), CHCR(DmaChannel::gpu)}),
                  (std::array{buffer, c.bcr, 0u}))
            << std::hex << c.number << " " << c.bcr;
        EXPECT_EQ(DPCR(), 0x07654b21u);
        EXPECT_EQ(DICR(), 0x04000000u);
    }

    // A guest that started the channel while it was disabled has left it busy: nothing moves, and
    // the DMA direction that the calls choose, 2, stays in the status word for the guest to read.
    for (const u32 number : {0x47, 0x4b}) {
        CHCR(DmaChannel::gpu) = 0x01000201;
        GPU_writeStatus(0x04000001);
        call({0xa0, number}, {buffer, 0, 16, 16});
        EXPECT_EQ(CHCR(DmaChannel::gpu), 0x01000201u) << std::hex << number;
        EXPECT_EQ(psxHwRead32(0x1f801814) >> 29 & 3, 2u) << std::hex << number;
    }
}

TEST_P(GpuCalls, GetTheWholeStatusWord) {
    const Code getStatus = {callCode({0xa0, 0x4d}), lui(t2, 0x1f80), lw(t3, 0x1814, t2), nop};
    call({0xa0, 0x49}, {0xe10003ff}); // Texture page: status bits 0-9.
    call({0xa0, 0x48}, {0x04000003}); // DMA from the GPU: bits 29 and 30.
    // Bit 31 changes with every frame.
    std::array<u32, 2> oddFrame = {};
    for (u32& odd : oddFrame) {
        runFrames(1);
        ASSERT_TRUE(run(getStatus));
        EXPECT_EQ(gpr(v0), gpr(t3));
        EXPECT_EQ(gpr(v0) & 0x600003ff, 0x600003ffu);
        odd = gpr(v0) >> 31;
    }
    EXPECT_NE(oddFrame[0], oddFrame[1]);
}
