// The calls that drive the GPU, through its two ports and its DMA channel.
#include "bios/calls.h"
#include "bios/guest_access.h"
#include "bios/kernel.h"
#include "bus/io_map.h"
#include "core/dma.h"
#include "gpu/gpu.h"

namespace bios {
namespace {

constexpr u32 commandLoadImage = 0xa0000000;
constexpr u32 controlDmaToGpu = 0x04000002;
constexpr u32 wordsPerBlock = 16;

u32 fifthArgument() {
    return loadGuest<u32>(sp + 16);
}

void send(std::span<const u32> words) {
    for (const u32 word : words)
        GPU_writeData(word);
}

// Opens the load of the rectangle in a0-a3, and returns the words that hold its pixels.
std::span<const u32> beginUpload() {
    send(std::array{commandLoadImage, (a0 & 0xffff) | a1 << 16, (a2 & 0xffff) | a3 << 16});
    return guestReadable<u32>(fifthArgument(), (a2 * a3 + 1) / 2);
}

void runDma(u32 madr, u32 bcr, u32 chcr) {
    constexpr DmaChannel channel = DmaChannel::gpu;
    GPU_writeStatus(controlDmaToGpu);
    psxHwWrite32(io::dmaInterrupt, 0);
    psxHwWrite32(io::dmaControl, psxHwRead32(io::dmaControl) | dpcrEnable(channel));
    psxHwWrite32(io::madr(channel), madr);
    psxHwWrite32(io::bcr(channel), bcr);
    psxHwWrite32(io::chcr(channel), chcr);
}

} // namespace

void psxBios_GPU_dw() {
    send(beginUpload());
}

void psxBios_mem2vram() {
    const std::span<const u32> pixels = beginUpload();
    const auto blocks = static_cast<u32>(pixels.size() / wordsPerBlock);
    runDma(fifthArgument(), blocks << 16 | wordsPerBlock, chcrBlocksFromRam);
    // The channel moves whole blocks only, and the GPU waits for every pixel.
    send(pixels.subspan(blocks * wordsPerBlock));
}

void psxBios_SendGPU() {
    GPU_writeStatus(a0);
}

void psxBios_GPU_cw() {
    GPU_writeData(a0);
}

void psxBios_GPU_cwb() {
    send(guestReadable<u32>(a0, a1));
}

void psxBios_GPU_SendPackets() {
    runDma(a0, 0, chcrLinkedList);
}

// Stops the channel. To the data port the three words are commands that do nothing.
void psxBios_sys_a0_4c() {
    psxHwWrite32(io::chcr(DmaChannel::gpu), chcrLinkedList & ~chcrBusy);
    send(std::array<u32, 3>{0x00400000, 0x00200000, 0x00100000});
}

void psxBios_GPU_GetGPUStatus() {
    v0 = GPU_GP1;
}

} // namespace bios
