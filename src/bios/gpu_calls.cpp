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

// The pixel words of an upload: those that guest memory holds, and a count of zeros that stand for
// those past the end of its region, so that the GPU gets every pixel that it waits for.
struct Upload {
    u32 words;
    std::span<const u32> held;
    u32 missing;
};

// Opens the load of the rectangle in a0-a3.
Upload beginUpload() {
    send(std::array{commandLoadImage, (a0 & 0xffff) | a1 << 16, (a2 & 0xffff) | a3 << 16});
    const u32 words = (a2 * a3 + 1) / 2;
    const std::span<const u32> held = guestReadable<u32>(fifthArgument(), words);
    // The GPU cuts the load at the bottom of VRAM, and takes zeros past its end as empty commands.
    const u32 height = std::min<u32>(a3 & 0xffff, vramHeight);
    const u32 wanted = std::min(words, ((a2 & 0xffff) * height + 1) / 2);
    const auto count = static_cast<u32>(held.size());
    return {words, held, wanted - std::min(count, wanted)};
}

void sendZeros(u32 count) {
    for (u32 i = 0; i < count; ++i)
        GPU_writeData(0);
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
    const Upload upload = beginUpload();
    send(upload.held);
    sendZeros(upload.missing);
}

void psxBios_mem2vram() {
    const Upload upload = beginUpload();
    const u32 bcr = upload.words / wordsPerBlock << 16 | wordsPerBlock;
    runDma(fifthArgument(), bcr, chcrBlocksFromRam);
    // The channel moves whole blocks, as far as guest memory goes.
    const std::size_t moved = std::min<std::size_t>(dmaBlockWords(bcr), upload.held.size());
    send(upload.held.subspan(moved));
    sendZeros(upload.missing);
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
