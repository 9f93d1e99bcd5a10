/*
 * Starts DMA transfers by writing the channel registers and checks what moves, what the registers
 * hold afterwards and whether an interrupt is raised. The fixture replaces the GPU's entry points
 * and the CPU core's Clear with recorders, which fill cleared, sentToGpu and chained for the tests
 * to compare. Transfers complete within the store that starts them, so results are read straight
 * after it. The later tests cover channels that are disabled, idle or given a control word they do
 * not know.
 */
#include "bus/accessors.h"
#include "core/cpu_core.h"
#include "core/dma.h"
#include "gpu/gpu.h"
#include "support/machine_test.h"

#include <algorithm>

using namespace mips;

namespace {

using Range = std::pair<u32, u32>;
std::vector<Range> cleared;
std::vector<u32> sentToGpu;
std::pair<const u32*, u32> chained;

class Dma : public MachineTest {
protected:
    Dma() {
        cleared.clear();
        sentToGpu.clear();
        // The spy is static because psxCpu still points at it after the constructor returns. It
        // copies the real core, so every entry but Clear works as before. The recorders capture
        // nothing and therefore write to the variables above.
        static CpuCoreInterface spy = *psxCpu;
        spy.Clear = [](u32 address, u32 words) { cleared.emplace_back(address, words); };
        psxCpu = &spy;
        GPU_writeDataMem = [](const u32* source, s32 words) {
            sentToGpu.assign(source, source + words);
        };
        GPU_readDataMem = [](u32* destination, s32 words) { std::fill_n(destination, words, 7); };
        GPU_dmaChain = [](const u32* ram, u32 address) { chained = {ram, address}; };
        psxMemWrite32(io::dmaControl, 0x08888888);
    }

    // The control word goes last: writing it starts the transfer, which needs the address and size
    // in place.
    static void start(DmaChannel channel, u32 madr, u32 bcr, u32 chcr) {
        psxMemWrite32(io::madr(channel), madr);
        psxMemWrite32(io::bcr(channel), bcr);
        psxMemWrite32(io::chcr(channel), chcr);
    }
};

} // namespace

TEST_F(Dma, AGuestClearsAnOrderingTableAndSeesTheInterrupt) {
    ASSERT_TRUE(run({lui(s0, 0x1f80), li(t0, 1 << 22), sw(t0, 0x10f4, s0), //
                     li(t0, 0x80100010), sw(t0, 0x10e0, s0), li(t0, 4), sw(t0, 0x10e4, s0),
                     li(t0, 0x11000002), sw(t0, 0x10e8, s0), //
                     lw(v0, 0x10e8, s0), lw(v1, 0x10f4, s0), lw(a0, 0x1070, s0)}));
    // Four entries are written from the top down. 0x80100010 links to 0x10000c, and the lowest,
    // 0x80100004, ends the list with 0xffffff. The words on either side stay 0.
    const auto table = guestReadable<u32>(0x80100000, 6);
    EXPECT_EQ(std::vector(table.begin(), table.end()),
              (std::vector<u32>{0, 0xffffff, 0x100004, 0x100008, 0x10000c, 0}));
    // The start bit, 0x01000000, is gone and the rest of the control word stays. In DICR, enable
    // bit 22 has led to flag bit 30. The status holds the DMA's bit 3 beside bit 9, which is up
    // from the reset.
    EXPECT_EQ(gpr(v0), 0x10000002u);
    EXPECT_EQ(gpr(v1), 0x40400000u);
    EXPECT_EQ(gpr(a0), 0x208u);
    EXPECT_TRUE(cleared.empty());
}

TEST_F(Dma, AnOrderingTableStopsAtTheStartOfItsRegion) {
    for (const u32 top : {0x80200008u, 0x1f00000cu}) {
        const u32 base = top & ~0xffffu;
        // The count asks for more entries than fit below top, so the list ends at base. Links keep
        // the low 24 bits of the address: the word at 0x80200004 holds 0x200000, and the one at
        // 0x1f000004 holds 0.
        start(DmaChannel::orderingTable, top, 0xffffffff, 0x11000002);
        EXPECT_EQ(psxMemRead32(base), 0xffffffu) << std::hex << top;
        EXPECT_EQ(psxMemRead32(base + 4), base & 0xffffff) << std::hex << top;
        EXPECT_EQ(psxMemRead32(top), (top - 4) & 0xffffff) << std::hex << top;
    }
    // No entries: not even the end of the list is written.
    start(DmaChannel::orderingTable, 0x80100000, 0, 0x11000002);
    EXPECT_EQ(psxMemRead32(0x80100000), 0u);
    EXPECT_EQ(psxMemRead32(0x80100004), 0u);
    // This is the word below 0x80200000, where the first list would have gone on had it not
    // stopped.
    EXPECT_EQ(psxMemRead32(0x801ffffc), 0u);
}

TEST_F(Dma, GpuBlocksMoveBothWaysAndEndWithRam) {
    place(0x801ffff4, {1, 2, 3});
    // The address is rounded down to 0x801ffff4, and 0x00020001 stands for two blocks of one word.
    start(DmaChannel::gpu, 0x801ffff6, 0x00020001, 0x01000201);
    EXPECT_EQ(sentToGpu, (std::vector<u32>{1, 2}));
    // Three words are left before the end of RAM, so the transfer is cut to three.
    start(DmaChannel::gpu, 0x801ffff4, 0xffffffff, 0x01000201);
    EXPECT_EQ(sentToGpu, (std::vector<u32>{1, 2, 3}));
    EXPECT_TRUE(cleared.empty());

    // The size is 16 blocks of 16 words, but two words fit. The core is told to clear those two,
    // while the transfers out of RAM above cleared nothing.
    start(DmaChannel::gpu, 0x801ffff8, 0x00100010, 0x01000200);
    EXPECT_EQ(psxMemRead32(0x801ffffc), 7u);
    EXPECT_EQ(cleared, (std::vector<Range>{{0x801ffff8, 2}}));
    EXPECT_EQ(CHCR(DmaChannel::gpu), 0u);

    // The GPU walks a list from RAM's first byte, whichever window the address is in.
    start(DmaChannel::gpu, 0xa0312344, 0, 0x01000401);
    // 0x312344 is in the second copy of RAM; less 0x200000 it is the offset 0x112344.
    EXPECT_EQ(chained, std::pair(reinterpret_cast<const u32*>(psxM), 0x112344u));
    EXPECT_EQ(CHCR(DmaChannel::gpu), 0u);
}

TEST_F(Dma, SoundRamTakesAndReturnsBlocks) {
    place(0x80100000, {0x11112222, 0x33334444, 0x55556666});
    psxMemWrite16(0x1f801da6, 0x200);
    start(DmaChannel::spu, 0x80100000, 0x00010003, 0x01000201);
    // The transfer moved the SPU's address on, so it is set back before the data is read.
    psxMemWrite16(0x1f801da6, 0x200);
    start(DmaChannel::spu, 0x80110000, 0x00020001, 0x01000200);
    EXPECT_EQ(psxMemRead32(0x80110004), 0x33334444u);
    EXPECT_EQ(psxMemRead32(0x80110008), 0u);
    // A block of 0x8000 words uses the size field's top bit.
    psxMemWrite16(0x1f801da6, 0x200);
    start(DmaChannel::spu, 0x80120000, 0x00018000, 0x01000200);
    EXPECT_EQ(psxMemRead32(0x80120008), 0x55556666u);
    EXPECT_EQ(cleared, (std::vector<Range>{{0x80110000, 2}, {0x80120000, 0x8000}}));
}

TEST_F(Dma, TheRomAndUnmappedPagesAreNeverWrittenButTheChannelCompletes) {
    for (const u32 address : {0xbfc70010u, 0x40000010u}) {
        for (const auto& [channel, chcr] : {std::pair{DmaChannel::gpu, 0x01000200u},
                                            {DmaChannel::spu, 0x01000200},
                                            {DmaChannel::orderingTable, 0x11000002}}) {
            start(channel, address, 0x00010004, chcr);
            EXPECT_EQ(psxMemRead32(address), 0u);
            EXPECT_FALSE(CHCR(channel) & chcrBusy);
        }
    }
}

TEST_F(Dma, AnUnknownControlWordMovesNothingButCompletes) {
    // Each channel's own enable bit of DICR, and no other, gives its flag and interrupt 3.
    const struct {
        DmaChannel channel;
        // The GPU's control word is left as 0, while the other two lose just the start bit.
        u32 chcr, left, enable, flag;
    } cases[] = {
        {DmaChannel::gpu, 0x01000001, 0, 0x00040000, 0x04000000},
        {DmaChannel::spu, 0x01000001, 0x00000001, 0x00100000, 0x10000000},
        {DmaChannel::orderingTable, 0x11000000, 0x10000000, 0x00400000, 0x40000000},
    };
    place(0x80100000, {1, 2, 3, 4});
    for (const auto& [channel, chcr, left, enable, flag] : cases) {
        // One round enables the channel's own bit, the other the remaining seven. A flag is eight
        // bits above its enable bit: 0x00040000 gives 0x04000000.
        for (const u32 enabled : {enable, 0x00ff0000 & ~enable}) {
            I_STAT() = 0;
            DICR() = enabled;
            start(channel, 0x80100010, 0x00010004, chcr);
            EXPECT_EQ(CHCR(channel), left) << std::hex << chcr;
            EXPECT_EQ(DICR(), enabled == enable ? enable | flag : enabled) << std::hex << chcr;
            EXPECT_EQ(I_STAT(), enabled == enable ? 8u : 0u) << std::hex << chcr;
        }
    }
    EXPECT_TRUE(sentToGpu.empty());
    EXPECT_TRUE(cleared.empty());
    const auto table = guestReadable<u32>(0x80100000, 5);
    EXPECT_EQ(std::vector(table.begin(), table.end()), (std::vector<u32>{1, 2, 3, 4, 0}));
}

TEST_F(Dma, AChannelThatIsNotEnabledStaysBusyAndIgnoresWordStores) {
    // Each channel's own enable bit of DPCR, and no other, lets it start.
    const struct {
        DmaChannel channel;
        // Each value lacks one bit, the channel's own. With four bits to a channel these are bit
        // 11 for the GPU, 19 for the SPU and 27 for the ordering table.
        u32 othersEnabled, chcr;
    } cases[] = {
        {DmaChannel::gpu, 0xfffff7ff, 0x01000200},
        {DmaChannel::spu, 0xfff7ffff, 0x01000200},
        {DmaChannel::orderingTable, 0xf7ffffff, 0x11000002},
    };
    DICR() = 0x00ff0000;
    for (const auto& [channel, othersEnabled, chcr] : cases) {
        I_STAT() = 0;
        psxMemWrite32(io::dmaControl, othersEnabled);
        start(channel, 0x80100000, 1, chcr);
        // The channel's own bit is now the one that is set, yet the new control word is ignored,
        // because the first one left the channel busy.
        psxMemWrite32(io::dmaControl, ~othersEnabled);
        start(channel, 0x80100000, 1, 0x11000002);
        EXPECT_EQ(CHCR(channel), chcr) << std::hex << chcr;
        EXPECT_EQ(psxMemRead32(0x80100000), 0u);
        EXPECT_EQ(I_STAT(), 0u);
        EXPECT_EQ(DICR(), 0x00ff0000u);
    }
    EXPECT_TRUE(cleared.empty());

    // The start bit is the lowest bit of the top byte, and a byte store gets through, so this
    // frees the channel. Its enable bit is still set from the last round.
    psxMemWrite8(io::chcr(DmaChannel::orderingTable) + 3, 0);
    start(DmaChannel::orderingTable, 0x80100000, 1, 0x11000002);
    EXPECT_EQ(psxMemRead32(0x80100000), 0xffffffu);
    EXPECT_EQ(I_STAT(), 8u);

    // Enabled, a channel still waits for its start bit.
    psxMemWrite32(io::dmaControl, 0xffffffff);
    for (const auto& [channel, othersEnabled, chcr] : cases) {
        I_STAT() = 0;
        // The GPU and SPU channels are still busy from the first loop and would ignore the word
        // store.
        psxMemWrite8(io::chcr(channel) + 3, 0);
        start(channel, 0x80100010, 1, chcr & ~0x01000000);
        EXPECT_EQ(CHCR(channel), chcr & ~0x01000000) << std::hex << chcr;
        EXPECT_EQ(I_STAT(), 0u) << std::hex << chcr;
    }
    EXPECT_EQ(psxMemRead32(0x80100010), 0u);
    EXPECT_TRUE(cleared.empty());
}

TEST_F(Dma, WritingAFlagAcknowledgesIt) {
    DICR() = 0xc5000000;
    // A flag written as 1 is cleared and the low 24 bits are replaced: 0xc5 without 0x04 is 0xc1,
    // followed by 0x840000.
    psxMemWrite32(io::dmaInterrupt, 0x04840000);
    EXPECT_EQ(DICR(), 0xc1840000u);
    // Narrower stores are plain memory.
    psxMemWrite16(io::dmaInterrupt + 2, 0x4000);
    EXPECT_EQ(DICR(), 0x40000000u);
}
