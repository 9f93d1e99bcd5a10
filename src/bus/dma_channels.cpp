/*
 * Starts DMA transfers and carries out those of the GPU, the SPU and the ordering-table clear. A
 * store to a control word goes through writeChcr, which hands the channel's registers to a
 * transfer function. That function compares the whole control word with the forms it knows, moves
 * the data in one call, and reports completion even if no form matches.
 */
#include "bus/dma_channels.h"

#include "bus/root_counters.h"
#include "core/cpu_core.h"
#include "gpu/gpu.h"
#include "spu/spu.h"

#include <algorithm>

namespace {

constexpr u32 chcrClearTable = 0x11000002;

// A link is a 24-bit address, and the highest one ends the list.
constexpr u32 linkMask = 0x00ffffff;
constexpr u32 endOfList = 0x00ffffff;

// Links each entry to the one below it, from `top` down.
void clearOrderingTable(u32 top, u32 entries) {
    // Regions are aligned to their size, so the table may reach down to that boundary.
    const auto above = static_cast<u32>(guestWritable(top & ~3u).size());
    if (above == 0 || entries == 0)
        return;
    const bool inRam = pageOf(top) != expansionPage && pageOf(top) != hardwarePage;
    // With `top` at offset 8 of its region, the size less `above` is 8, so at most 8 / 4 + 1 = 3
    // entries fit: offsets 8, 4 and 0.
    entries = std::min(entries, ((inRam ? ramSize : pageSize) - above) / 4 + 1);

    const u32 bottom = top - 4 * (entries - 1);
    const std::span<u32> table = guestWritable<u32>(bottom, entries);
    u32 below = bottom - 4;
    for (u32& entry : table) {
        entry = below & linkMask;
        below += 4;
    }
    // The loop linked the lowest entry to the word below the table; the end marker replaces that
    // link.
    table.front() = endOfList;
}

} // namespace

void writeChcr(DmaChannel channel, u32 value, DmaTransfer transfer) {
    if (CHCR(channel) & chcrBusy)
        return;
    // Stored before the transfer, because psxDma2 ends by zeroing it. In the other order the busy
    // bit would stay set and later stores would be refused.
    CHCR(channel) = value;
    if (!(value & chcrBusy) || !(DPCR() & dpcrEnable(channel)))
        return;
    // The transfer may touch the counters' registers, which lag behind during a quiet stretch.
    if (pageOf(MADR(channel)) == hardwarePage)
        releaseCounters();
    transfer(MADR(channel), BCR(channel), value);
}

void psxDma2(u32 madr, u32 bcr, u32 chcr) {
    if (chcr == chcrBlocksFromRam) {
        const auto words = guestReadable<u32>(madr, dmaBlockWords(bcr));
        GPU_writeDataMem(words.data(), static_cast<s32>(words.size()));
    } else if (chcr == chcrLinkedList) {
        GPU_dmaChain(guestReadable<u32>(0, ramSize / 4).data(), madr % ramSize);
    } else if (chcr == chcrBlocksToRam) {
        const auto words = guestWritable<u32>(madr, dmaBlockWords(bcr));
        GPU_readDataMem(words.data(), static_cast<s32>(words.size()));
        psxCpu->Clear(madr, static_cast<u32>(words.size()));
    }
    completeDma(DmaChannel::gpu);
    CHCR(DmaChannel::gpu) = 0;
}

void psxDma4(u32 madr, u32 bcr, u32 chcr) {
    // No region is larger than RAM; the limit keeps the doubling from wrapping.
    const u32 halfwords = 2 * std::min(dmaBlockWords(bcr), ramSize / 4);
    if (chcr == chcrBlocksFromRam) {
        const auto source = guestReadable<u16>(madr, halfwords);
        SPU_writeDMAMem(source.data(), static_cast<int>(source.size()));
    } else if (chcr == chcrBlocksToRam) {
        const auto destination = guestWritable<u16>(madr, halfwords);
        SPU_readDMAMem(destination.data(), static_cast<int>(destination.size()));
        // Clear counts words, so an odd halfword rounds up: 3 halfwords touch (3 + 1) / 2 = 2
        // words.
        psxCpu->Clear(madr, static_cast<u32>(destination.size() + 1) / 2);
    }
    completeDma(DmaChannel::spu);
}

void psxDma6(u32 madr, u32 bcr, u32 chcr) {
    if (chcr == chcrClearTable)
        clearOrderingTable(madr, bcr);
    completeDma(DmaChannel::orderingTable);
}

void gpuDMAInterrupt() {
    completeDma(DmaChannel::gpu);
}
