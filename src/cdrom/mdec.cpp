#include "cdrom/mdec.h"

#include "cdrom/macroblock.h"
#include "core/clocks.h"
#include "core/dma.h"

#include <algorithm>

namespace {

constexpr u32 commandLoadTables = 0x40000001;
constexpr u32 command15Bit = 1u << 27;
constexpr u32 controlReset = 1u << 31;
constexpr u32 statusBusy = 1u << 29;

constexpr u32 resetRunPos = 0x100000;

// What starting an output transfer costs the CPU.
constexpr u32 outputCycles = 235;

struct MdecState {
    u32 commandWord;
    u32 statusWord;
    u32 runPos; // The guest address of the next code; in a state file, its offset in RAM.
    u32 decodeSize;
};

// A state file holds the record and then the two tables, as they lie in memory.
static_assert(offsetof(MdecState, statusWord) == 4 && offsetof(MdecState, runPos) == 8);
static_assert(offsetof(MdecState, decodeSize) == 12 && sizeof(MdecState) == 16);
static_assert(sizeof(QuantTable) == 256);

MdecState mdec;

constexpr bool isDecodeCommand(u32 word) {
    return (word & 0xf5ff0000) == 0x30000000;
}

void loadTables(u32 address) {
    std::array<u8, 2 * blockSize> steps{};
    std::ranges::copy(guestReadable<u8>(address, steps.size()), steps.begin());
    iqtab_init(iq_y, std::span(steps).first<blockSize>());
    iqtab_init(iq_uv, std::span(steps).last<blockSize>());
}

// Decodes as many whole macroblocks as the transfer asks for and its region has room for.
void decodeTo(u32 address, u32 words) {
    const bool is15Bit = mdec.commandWord & command15Bit;
    const u32 size = macroblockPixels * (is15Bit ? 2 : 3);
    std::span<u8> out = guestWritable(address & ~1u);
    std::span<const u16> codes = alignedSpan<const u16>(guestReadable(mdec.runPos));
    const std::size_t codesAtStart = codes.size();

    for (u32 left = words / (size / 4); left > 0 && out.size() >= size; --left) {
        Macroblock macroblock;
        codes = rl2blk(macroblock, codes);
        if (is15Bit)
            yuv2rgb15(macroblock, alignedSpan<u16>(out).data());
        else
            yuv2rgb24(macroblock, out.data());
        out = out.subspan(size);
    }
    mdec.runPos += static_cast<u32>(2 * (codesAtStart - codes.size()));
}

} // namespace

void mdecInit() {
    mdec.commandWord = 0;
    mdec.statusWord = 0;
    mdec.runPos = resetRunPos;
}

u32 mdecRead0() {
    return mdec.commandWord;
}

u32 mdecRead1() {
    return mdec.statusWord;
}

void mdecWrite0(u32 value) {
    mdec.commandWord = value;
    if (isDecodeCommand(value))
        mdec.decodeSize = value & 0xffff;
}

void mdecWrite1(u32 value) {
    if (value & controlReset) {
        mdec.commandWord = 0;
        mdec.statusWord = 0;
    }
}

void psxDma0(u32 madr, u32, u32 chcr) {
    if (chcr != chcrBlocksFromRam)
        return;
    // The codes stay where they are until channel 1 asks for their pixels.
    if (mdec.commandWord == commandLoadTables)
        loadTables(madr);
    else if (isDecodeCommand(mdec.commandWord))
        mdec.runPos = madr & ~1u;
    completeDma(DmaChannel::mdecIn);
}

void psxDma1(u32 madr, u32 bcr, u32 chcr) {
    if (chcr != chcrBlocksToRam)
        return;
    const u32 words = dmaBlockWords(bcr);
    scheduleEvent(eventMdecOut, words / 4);
    decodeTo(madr, words);
    psxRegs->cycle += outputCycles;
    mdec.statusWord |= statusBusy;
}

// Comes twice: to complete the transfer, and a sector's time later to end the busy state.
void mdec1DMAInterrupt() {
    if (CHCR(DmaChannel::mdecOut) & chcrBusy) {
        scheduleEvent(eventMdecOut, PsxClock / cdSectorRate);
        completeDma(DmaChannel::mdecOut);
    } else {
        mdec.statusWord &= ~statusBusy;
    }
}

int mdecFreeze(gzFile file, int mode) {
    const StatePiece piece(file, mode);
    MdecState stored = mdec;
    stored.runPos = isRamAddress(mdec.runPos) ? mdec.runPos % ramSize : resetRunPos;
    piece.value(stored);
    piece.value(iq_y);
    piece.value(iq_uv);
    piece.filler(4096);
    if (piece.loading()) {
        mdec = stored;
        mdec.runPos = stored.runPos < ramSize ? stored.runPos & ~1u : resetRunPos;
    }
    return 0;
}
