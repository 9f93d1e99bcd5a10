/*
 * Drives the GPU through its ports and checks what comes of it in VRAM, in the status word and in
 * the words read back. Commands arrive by GP0 words, DMA blocks or chains of nodes in guest RAM,
 * and GP1 words control the state around them. A dot often serves as the probe: it is drawn only
 * if the port was ready for a command, because an unfinished command or load swallows its two
 * words. Within a test, steps mostly build on the state left by those before.
 */
#include "core/memory.h"
#include "gpu/commands.h"
#include "gpu/gpu_test.h"
#include "gpu/ports.h"

#include <memory>
#include <tuple>

namespace {

using Registry = MachineTest;
using ControlPort = GpuTest;
using Transfers = GpuTest;
using Images = GpuTest;
using SavedState = GpuTest;

// A load brings pixels from the port into VRAM, a store hands them out, and a move copies within
// VRAM.
constexpr u32 load = 0xa0000000, store = 0xc0000000, move = 0x80000000, fillRed = 0x020000ff;
constexpr u32 whiteDot = 0x68ffffff;

u32 query(u32 selector) {
    // The answer waits in a latch behind the read port, so no store may be under way when it is
    // fetched.
    gp1({0x10000000 | selector});
    return GPU_readData();
}

TEST_F(Registry, OnlyTheSoftwareGpuFillsTheTable) {
    const auto table = [] {
        return std::tuple(GPU_readData, GPU_writeStatus, GPU_writeData, GPU_readDataMem,
                          GPU_writeDataMem, GPU_dmaChain, GPU_vSinc, GPU_freeze, GPU_done,
                          GPU_init);
    };
    using namespace gpu;
    const auto software = std::tuple(&NEWGPU_readData, &NEWGPU_writeStatus, &NEWGPU_writeData,
                                     &NEWGPU_readDataMem, &NEWGPU_writeDataMem, &NEWGPU_dmaChain,
                                     &NEWGPU_vSinc, &NEWGPU_freeze, &NEWGPU_done, &NEWGPU_init);
    const decltype(software) empty{};

    // The other four accept the selection and leave the table as they find it, full or empty.
    for (u32 index = 1; index <= 4; ++index) {
        EXPECT_EQ(GPU_SelectPluggin(index), 1) << index;
        EXPECT_TRUE(table() == software) << index;
        // With the table emptied, a selection that filled it would show. Selecting 0 then restores
        // it for the next round.
        register_NOGPU();
        EXPECT_EQ(GPU_SelectPluggin(index), 1) << index;
        EXPECT_TRUE(table() == empty) << index;
        EXPECT_EQ(GPU_SelectPluggin(0), 1);
    }
    // An index past the last is refused and also empties the table, which was full until now, so 0
    // has to be selected again.
    EXPECT_EQ(GPU_SelectPluggin(5), 0);
    EXPECT_TRUE(table() == empty);
    EXPECT_EQ(GPU_SelectPluggin(0), 1);
    EXPECT_TRUE(table() == software);

    // With GPU_IsInit set the selection answers 0, yet it still brings the status word from 0 to
    // its start value.
    GPU_IsInit = 1;
    GPU_GP1 = 0;
    EXPECT_EQ(GPU_SelectPluggin(0), 0);
    EXPECT_EQ(GPU_GP1, 0x14802000u);

    EXPECT_STREQ(GPU_GetPluginName(GPU_GetNumPluggin() - 1), "dummyGpu");
    EXPECT_STREQ(GPU_GetPluginName(5), "unknownGPU");
}

TEST_F(ControlPort, AGameStartsWithNoCommandOrTransferOfTheLastOne) {
    // The load still waits for its pixels and the polygon has one of its five words after the
    // command. Either would take the dot below for its own data if it outlived GPU_init.
    for (const Words& begun : {Words{load, xy(0, 0), xy(4, 4)}, Words{0x28000000, xy(0, 0)}}) {
        gp0(begun);
        GPU_init();
        EXPECT_EQ(GPU_GP1, 0x14802000u);
        gp0({whiteDot, xy(0, 0)});
        EXPECT_EQ(gpu::GPU_FrameBuffer[0], 0x7fff);
        gpu::GPU_FrameBuffer[0] = 0;
    }

    // The start-up's trial of a span function finds no span of the last game to draw again.
    gp0({0x20ffffff, xy(0, 0), xy(40, 0), xy(0, 40)});
    const Pixels drawn = allOfVram();
    GPU_init();
    EXPECT_TRUE(allOfVram() == drawn);
}

TEST_F(ControlPort, SetsTheStatusWord) {
    const std::pair<u32, u32> steps[] = {
        {0x03000000, 0x14002000}, {0x04000001, 0x34002000}, {0x04000003, 0x74002000},
        {0x04000002, 0x54002000}, {0x08ffffbf, 0x547e2000}, {0x08000040, 0x54012000},
        {0x11000000, 0x54012000}, {0x18000003, 0x54012000}, {0xff000000, 0x54012000},
        {0x03000001, 0x54812000}, {0x00000000, 0x14802000}};
    // Each status builds on the one before. Direction 1 sets bit 29, turning 0x14002000 into
    // 0x34002000, and mode 0x3f lands in bits 17-22 as 0x7e0000. Commands 0x11, 0x18 and 0xff
    // change nothing.
    for (const auto& [word, status] : steps) {
        gp1({word});
        EXPECT_EQ(GPU_GP1, status) << std::hex << word;
    }
    // A texture page takes bits 0-10, of which 9 and 10 mean nothing to the GPU.
    gp0({0xe1ffffff});
    EXPECT_EQ(GPU_GP1, 0x148027ffu);
}

TEST_F(ControlPort, TheDisplayModeGivesThePictureSizeAndVideoSystem) {
    for (u32 mode = 0; mode < 128; ++mode) {
        // Bits 7-23 of the command take no part.
        gp1({0x08ffff80 | mode});
        const u32 hr1 = mode & 3;
        const s32 width =
            mode & 0x40 ? std::array{368, 384, 512, 640}[hr1] : std::array{256, 320, 512, 640}[hr1];
        // Bit 2 wins over bit 3, so mode 0x0c is 480 lines high and still PAL.
        const s32 height = mode & 4 ? 480 : mode & 8 ? 256 : 240;
        EXPECT_EQ(gpu::DisplayArea.width, width) << std::hex << mode;
        EXPECT_EQ(gpu::DisplayArea.height, height) << std::hex << mode;
        EXPECT_EQ(gpu::isPAL, (mode & 8) != 0) << std::hex << mode;
        // Mode bits 0-5 go to status bits 17-22, but bit 6 goes below them, to bit 16.
        EXPECT_EQ(GPU_GP1 & 0x7f0000, ((mode & 0x3f) << 17 | (mode & 0x40) << 10))
            << std::hex << mode;
    }
    // A reset brings back 256 x 240, from 640 x 480 here.
    gp1({0});
    EXPECT_EQ(gpu::DisplayArea.width, 256);
    EXPECT_EQ(gpu::DisplayArea.height, 240);
}

TEST_F(ControlPort, AnswersQueries) {
    setDrawingArea(1001, 1022, 1024, 1024);
    setDrawingOffset(5, 6);
    constexpr u32 topLeft = 1001 | 1022 << 10;
    // Indexed by selector. 4 gives the area's last pixel, not its end: 1023 | 1023 << 10 is
    // 0xfffff. 5 and 6 both give the offset, 5 | 6 << 11 = 0x3005.
    const u32 answers[] = {topLeft, topLeft, 0, topLeft, 0xfffff, 0x3005, 0x3005, 2, 0};
    for (u32 selector = 0; selector < std::size(answers); ++selector)
        EXPECT_EQ(query(selector), answers[selector]) << selector;
    // The selector is the command's low 16 bits.
    EXPECT_EQ(query(0x107), 0u);
    EXPECT_EQ(query(0x10007), 2u);
    setDrawingOffset(-1, 0);
    EXPECT_EQ(query(5), 0xffffffff);
    setDrawingOffset(1023, -1024);
    EXPECT_EQ(query(6), 0xffe003ffu);

    gp1({0});
    // The last pixel is now 255, 239, and 255 | 239 << 10 is 0x3bcff. The top left stays, although
    // it lies beyond that.
    EXPECT_EQ(query(4), 0x3bcffu);
    EXPECT_EQ(query(3), topLeft);
}

TEST_F(ControlPort, AResetKeepsMostOfTheDrawingEnvironment) {
    gp0({0xe6000003, 0xe1000000 | page(320, 256, 2), 0xe2000000 | 1 | 3 << 10});
    setDrawingArea(1, 1, 1024, 512);
    setDrawingOffset(2, 1);
    // Bit 15 protects this pixel from drawing while the mask check is on. The offset of 2, 1
    // brings the dot at x = 1 here.
    vram(3, 1) = 0x8001;
    gp1({0});
    EXPECT_EQ(GPU_GP1, 0x14802000u);

    // The offset, the top left of the area and the mask settings stay; the area ends at 256, 240.
    for (const s32 x : {-2, 0, 1, 253, 254})
        gp0({whiteDot, xy(x, 0)});
    EXPECT_EQ(vram(0, 0), 0);
    EXPECT_EQ(row(2, 1, 2), (Pixels{0xffff, 0x8001}));
    EXPECT_EQ(row(255, 1, 2), (Pixels{0xffff, 0}));

    // A sprite takes page 0 from the status word, 4 bits a texel, with no window.
    vram(0, 0) = 0x0032;
    // Palette 0x7fc0 lies at column 0 of row 511. The texel word 0x0032 holds index 2 first, which
    // picks 0x1234 here; the mask setting adds bit 15, giving 0x9234.
    vram(2, 511) = 0x1234;
    vram(3, 511) = 0x4321;
    gp0({0x6d000000, xy(10, 10), uv(0, 0, 0x7fc0)});
    vram(4, 1) = 0x0003;
    gp0({0x6d000000, xy(11, 10), uv(16, 1, 0x7fc0)});
    EXPECT_EQ(row(12, 11, 2), (Pixels{0x9234, 0xc321}));

    // The latch keeps its blend mode through a reset, until a texture window takes the page from
    // the status word, as a sprite does: the first dot adds, the second averages.
    gp0({0xe1000000 | page(0, 0, 0, 1)});
    gp1({0});
    // Each channel is 3 here and 3 in the dots. Adding gives 6, so 0x18c6; averaging gives 3 / 2 +
    // 3 / 2 = 2, so 0x0842. Bit 15 is set on both.
    vram(22, 1) = vram(23, 1) = 0x0c63;
    gp0({0x6a181818, xy(20, 0), 0xe2000000, 0x6a181818, xy(21, 0)});
    EXPECT_EQ(row(22, 1, 2), (Pixels{0x98c6, 0x8842}));
}

TEST_F(ControlPort, AbandonsCommandsAndTransfers) {
    const struct {
        Words begun;
        u32 control;
        bool abandons;
    } cases[] = {{{0x20000000}, 0x01000000, true},
                 {{0x20000000}, 0x04000000, true},
                 {{0x20000000}, 0x04000002, false},
                 {{load, xy(0, 20), xy(4, 4)}, 0x02000000, true},
                 {{load, xy(0, 20), xy(4, 4)}, 0x00000000, false}};
    for (const auto& [begun, control, abandons] : cases) {
        vram(0, 0) = 0;
        gp0(begun);
        gp1({control});
        EXPECT_FALSE(transferring());
        gp0({whiteDot, xy(0, 0)});
        // The dot appears only if the port was free for it. The reset in the last case clears the
        // transfer bit, yet the load goes on and takes the dot's words as pixels.
        EXPECT_EQ(vram(0, 0) != 0, abandons) << std::hex << control;
        gp1({0x01000000});
    }

    // An abandoned store leaves the port to the latch.
    vram(0, 20) = 0x1234;
    gp0({store, xy(0, 20), xy(4, 4)});
    gp1({0x10000007, 0x01000000});
    EXPECT_FALSE(transferring());
    EXPECT_EQ(GPU_readData(), 2u);
}

TEST(Packets, HaveTheirSizes) {
    // For each four command bytes from 20 to 7F.
    const u8 drawing[] = {3, 6, 4, 8, 5, 8, 7, 11, 2, 0, 3, 3, 3, 0, 4, 4, 2, 3, 1, 2, 1, 2, 1, 2};
    std::array<u8, 256> sizes{};
    // Sizes count the words after the command word. 0x68 is entry (0x68 - 0x20) / 4 = 18, which is
    // 1: a dot needs only its position. Bytes not set here must be 0.
    for (int byte = 0x20; byte < 0x80; ++byte)
        sizes[byte] = drawing[(byte - 0x20) / 4];
    sizes[0x02] = sizes[0xa0] = sizes[0xc0] = 2;
    sizes[0x80] = 3;
    EXPECT_EQ(gpu::PacketSize, sizes);
}

TEST_F(Transfers, ALoadGoesOnAcrossBlocksAndPortWords) {
    // A direction is set first to show that the DMA block clears it again: bits 29 and 30 are 0 in
    // the status below.
    gp1({0x04000002});
    // Of the position, x has 10 bits and y 9.
    dmaBlock({load, xy(0xfc01, 0xfe00), xy(3, 3), 0x00020001, 0x00040003});
    EXPECT_EQ(GPU_GP1 >> 26, 0b00111u);
    gp0({0x00060005});
    // Nine pixels end in the middle of a word, and its upper half, 0xeeee, is dropped. The next
    // word is already a command, whose position may follow through the other port.
    dmaBlock({0x00088007, 0xeeee0009, whiteDot});
    EXPECT_FALSE(transferring());
    gp0({xy(0, 3)});
    EXPECT_EQ(shape(), ".###/.###/.###/#");
    EXPECT_EQ(row(1, 1, 3), (Pixels{4, 5, 6}));
    EXPECT_EQ(row(1, 2, 3), (Pixels{0x8007, 8, 9}));
}

TEST_F(Transfers, ColumnsPastTheEdgeRunOnFromThePortAndAreDroppedFromDma) {
    // Only two of the nine rows lie inside VRAM, so these eight pixels are all that the load takes
    // from DMA. Through the port, 3 and 4 land at the start of row 511; 7 and 8 fall past the end
    // and do not come round to the top.
    const Words words = {load, xy(1022, 510), xy(4, 9), 0x20001, 0x40003, 0x60005, 0x80007};
    dmaBlock(words);
    EXPECT_EQ(row(1022, 510, 4), (Pixels{1, 2, 0, 0}));
    EXPECT_FALSE(transferring());
    gp0(words);
    EXPECT_EQ(row(1022, 510, 4), (Pixels{1, 2, 3, 4}));
    EXPECT_EQ(row(1022, 511, 2), (Pixels{5, 6}));
    EXPECT_EQ(shape(), "");
}

TEST_F(Transfers, AStoreIsReadByPortAndDma) {
    // The fourth row lies outside the 3 x 3 store, but its first pixel, 10, fills the upper half
    // of the last word, as nine pixels are odd.
    for (u16 i = 0; i < 12; ++i)
        vram(i % 3, i / 3) = i + 1;
    gp0({store, xy(0xfc00, 0xfe00), xy(3, 3)});
    EXPECT_EQ(GPU_readData(), 0x00020001u);

    Words words(5, 0xdead);
    // A read of no words must not end the store.
    GPU_readDataMem(words.data(), 0);
    EXPECT_TRUE(transferring());
    gp1({0x04000003});
    GPU_readDataMem(words.data(), 5);
    EXPECT_EQ(words, (Words{0x00040003, 0x00060005, 0x00080007, 0x000a0009, 0xdead}));
    EXPECT_FALSE(transferring());
    EXPECT_EQ(GPU_GP1 >> 29, 0u);

    // With no store under way, a DMA read changes nothing, not even the direction.
    gp1({0x04000003});
    GPU_readDataMem(&words[4], 1);
    EXPECT_EQ(words[4], 0xdeadu);
    EXPECT_EQ(GPU_GP1 >> 29, 3u);
    // With the store over, the port goes on giving its last word.
    EXPECT_EQ(GPU_readData(), 0x000a0009u);

    gp0({store, xy(1023, 511), xy(2, 1)});
    // The second pixel lies past the end of VRAM and comes from its start, where 1 was written.
    EXPECT_EQ(GPU_readData(), 0x00010000u);
}

TEST_F(Transfers, AnEmptyOneLeavesTheGpuIdle) {
    for (const u32 command : {load, store}) {
        for (const u32 size : {xy(0, 4), xy(4, 0)}) {
            gp0({command, xy(0, 0), size});
            EXPECT_FALSE(transferring());
        }
    }
    // An empty store also ends a store that is under way.
    gp0({store, xy(0, 0), xy(4, 4), store, xy(0, 0), xy(0, 0)});
    EXPECT_FALSE(transferring());

    // But it leaves the bit to a transfer of the other kind, which goes on. A load takes the
    // port's words, so the empty store after it comes by a chain.
    gp0({store, xy(0, 0), xy(4, 4), load, xy(0, 0), xy(0, 0)});
    EXPECT_TRUE(transferring());
    gp1({0x01000000});
    gp0({load, xy(0, 0), xy(4, 4)});
    place(0x100, {0x03ffffff, store, xy(0, 0), xy(0, 0)});
    GPU_dmaChain(guestReadable<u32>(0, ramSize / 4).data(), 0x100);
    EXPECT_TRUE(transferring());
}

class Chains : public GpuTest {
protected:
    // Each dot adds 1 to a pixel, which so counts how often its node was walked.
    static constexpr u32 countingDot = 0x6a000008;

    // Blend mode 1 adds, and the dot's red of 8 is 1 in five bits. A count stops at 31, the most a
    // channel holds.
    Chains() { gp0({0xe1000000 | page(0, 0, 0, 1)}); }

    static const u32* ram() { return guestReadable<u32>(0, ramSize / 4).data(); }
};

TEST_F(Chains, CommandsRunOnFromNodeToNodeAndRoundTheEndOfRam) {
    // A node's first word has its number of words in the top byte and the next node's address in
    // the low 24 bits. This node ends after the dot's colour; the position comes two nodes later.
    place(0x100, {0x01000200, countingDot});
    place(0x200, {0x007ffffa});
    // The link 0x7ffffa leads here, cut to the size of RAM and to a whole word. Only one of the
    // three words fits before the end of RAM; the other two are read from address 0.
    place(0x1ffff8, {0x03000300, xy(0, 0)});
    place(0x000, {countingDot, xy(1, 0)});
    place(0x300, {0x02ffffff, countingDot, xy(2, 0)});
    gp1({0x04000002});
    GPU_dmaChain(ram(), 0x80000100);
    EXPECT_EQ(row(0, 0, 4), (Pixels{1, 1, 1, 0}));
    EXPECT_EQ(GPU_GP1 >> 26, 0b00101u);
}

TEST_F(Chains, AreCommandsEvenWhileALoadIsUnderWay) {
    gp0({load, xy(10, 0), xy(2, 1)});
    place(0x100, {0x02ffffff, countingDot, xy(0, 0)});
    GPU_dmaChain(ram(), 0x100);
    EXPECT_EQ(vram(0, 0), 1);
    EXPECT_TRUE(transferring());
    gp0({0x00020001});
    EXPECT_EQ(row(10, 0, 2), (Pixels{1, 2}));

    // Not even a load that the chain begins takes its words.
    place(0x100, {0x05ffffff, load, xy(20, 0), xy(2, 1), countingDot, xy(1, 0)});
    GPU_dmaChain(ram(), 0x100);
    EXPECT_EQ(vram(1, 0), 1);
    EXPECT_TRUE(transferring());
    gp0({0x00040003});
    EXPECT_EQ(row(20, 0, 2), (Pixels{3, 4}));
    EXPECT_FALSE(transferring());
}

TEST_F(Chains, LoopsEnd) {
    place(0x100, {0x02000100, countingDot, xy(0, 0)});
    GPU_dmaChain(ram(), 0x100);
    EXPECT_EQ(vram(0, 0), 1);

    place(0x100, {0x00000200});
    place(0x200, {0x02000300, countingDot, xy(1, 0)});
    place(0x300, {0x02000200, countingDot, xy(2, 0)});
    GPU_dmaChain(ram(), 0x100);
    // A loop of several nodes may go round a few times before it is noticed, so one to three walks
    // are accepted.
    for (const u16 walks : row(1, 0, 2))
        EXPECT_TRUE(walks >= 1 && walks <= 3) << walks;

    // So does a loop of nodes without words.
    place(0x100, {0x00000200});
    place(0x200, {0x00000100});
    GPU_dmaChain(ram(), 0x100);
}

TEST_F(Chains, AnOrderingTableThatFillsRamIsWalkedToItsEnd) {
    // Each word from the fourth up is an empty node that links to the word below it, and word 3
    // links to address 0. The walk passes over half a million nodes before the dot, so the guard
    // against loops must not stop it early.
    const std::span<u32> words = guestWritable<u32>(0, ramSize / 4);
    for (u32 i = 4; i < words.size(); ++i)
        words[i] = 4 * (i - 1);
    place(0, {0x02ffffff, countingDot, xy(0, 0), 0});
    GPU_dmaChain(ram(), ramSize - 4);
    EXPECT_EQ(vram(0, 0), 1);
}

TEST_F(Chains, OverlappingNodesWithMoreWordsThanRamAreCutShort) {
    // As a command, each of these headers does nothing.
    for (u32 address = 0; address < 0x8000; address += 4)
        place(address, {0xff000000 | (address + 4)});
    place(0x8000, {0x00010000});
    place(0x10000, {0x02ffffff, countingDot, xy(0, 0)});
    // 0x8000 / 4 = 8192 nodes of 255 words make 2,088,960, far more than the 524,288 words of RAM,
    // so the walk stops before the dot. From 0x7000 there are 1024 nodes and 261,120 words, which
    // fit.
    GPU_dmaChain(ram(), 0);
    EXPECT_EQ(vram(0, 0), 0);
    GPU_dmaChain(ram(), 0x7000);
    EXPECT_EQ(vram(0, 0), 1);
}

TEST_F(Chains, TheRecorderReplaysItsFirst32) {
    place(0x100, {0x02ffffff, countingDot, xy(0, 0)});
    place(0x200, {0x02ffffff, countingDot, xy(1, 0)});
    for (int i = 0; i < 40; ++i)
        gpu::gpuRecordDmaChain(ram(), i < 20 ? 0x100 : 0x200);
    gpu::gpuRecordReplay();
    gpu::gpuRecordReset();
    gpu::gpuRecordReplay();
    // Of the 40 chains recorded, the first 32 are 20 at 0x100 and 12 at 0x200. The second replay,
    // after the reset, adds nothing.
    EXPECT_EQ(row(0, 0, 2), (Pixels{20, 12}));
}

TEST_F(Images, AFillIsClippedAndRoundedToItsSteps) {
    // Red 3, green 10 and blue 25 from the top five bits of each byte.
    constexpr u32 fill = 0x02cc571f;
    constexpr u16 colour = 0x6543;
    const struct {
        // The fill covers columns first to end - 1. x is clipped at 0 and rounded down to an even
        // column, and the clipped width is rounded up to 16: from -4, 40 columns leave 36, which
        // become 48.
        s32 x, width, first, end;
    } cases[] = {{0, 32, 0, 32}, {-16, 32, 0, 16},       {1, 16, 0, 16}, {-4, 40, 0, 48},
                 {6, 1, 6, 22},  {1001, 99, 1000, 1024}, {8, -4, 0, 0},  {1024, 16, 0, 0}};
    // A fill knows nothing of the drawing area, the offset or the mask settings.
    setDrawingArea(0, 0, 1, 1);
    setDrawingOffset(5, 5);
    gp0({0xe6000003});
    for (const auto& [x, width, first, end] : cases) {
        // Bit 15 is set everywhere, so a fill that obeyed the mask check would change nothing. Row
        // 509 must stay as it is, and of the five rows asked for only 510 and 511 exist.
        std::fill_n(&vram(0, 509), 3 * vramWidth, 0x8000);
        gp0({fill, xy(x, 510), xy(width, 5)});
        Pixels expected(3 * vramWidth, 0x8000);
        for (const s32 y : {1, 2})
            std::fill_n(&expected[y * vramWidth + first], end - first, colour);
        EXPECT_TRUE(row(0, 509, 3 * vramWidth) == expected) << x << " + " << width;
    }

    // Rows are clipped in the same way; a negative height fills none.
    clearVram();
    gp0({fill, xy(0, -3), xy(16, 5), fill, xy(0, 8), xy(16, -5)});
    EXPECT_EQ(shape(), "################/################");
    EXPECT_EQ(vram(0, 0), colour);

    // In a skipped frame a fill leaves VRAM alone.
    gpu::isSkip = true;
    clearVram();
    gp0({fillRed, xy(0, 0), xy(16, 1)});
    EXPECT_EQ(shape(), "");
}

TEST_F(Images, AMoveCopiesPixelByPixelFromTheTopLeft) {
    const struct {
        s32 sx, sy, dx, dy, width, height;
    } cases[] = {{0, 0, 0, 1, 16, 4},      {0, 0, 3, 0, 16, 2},       {3, 9, 0, 9, 16, 2},
                 {5, 5, 700, 300, 33, 7},  {1020, 0, 1, 1, 16, 2},    {1020, 510, 40, 0, 9, 2},
                 {40, 0, 1020, 510, 9, 2}, {0, 0, 0, 256, 1024, 256}, {0, 0, 9, 9, 0, 4},
                 {0, 0, 9, 9, 4, 0},       {0, 500, 9, 9, 4, 20},     {9, 9, 0, 500, 4, 20}};
    fillVramWithNoise();
    Pixels expected = allOfVram();
    for (const auto& [sx, sy, dx, dy, width, height] : cases) {
        for (s32 i = 0; std::max(sy, dy) + height <= 512 && i < width * height; ++i) {
            const u32 offset = i / width * 1024 + i % width;
            // Columns past the right edge run on into the next row. Past the end of VRAM, targets
            // are dropped but sources start again at the top.
            if (const u32 to = dy * 1024 + dx + offset; to < expected.size())
                expected[to] = expected[(sy * 1024 + sx + offset) % expected.size()];
        }
        gp0({move, xy(sx, sy), xy(dx, dy), xy(width, height)});
        ASSERT_TRUE(allOfVram() == expected) << sx << "," << sy << " to " << dx << "," << dy;
    }
}

TEST_F(SavedState, CarriesVramAndStatusAndLeavesTheGpuReady) {
    const auto record = std::make_unique<GPUFreeze>();
    EXPECT_EQ(GPU_freeze(true, nullptr), 0);
    // The record's version is still 0, so it is refused and the status stays as it was.
    EXPECT_EQ(GPU_freeze(false, record.get()), 0);
    EXPECT_EQ(GPU_GP1, 0x14802000u);

    record->version = 1;
    vram(1023, 511) = 0x1234;
    gp1({0x0800000b, 0x03000000});
    gp0({load, xy(0, 20), xy(4, 4)});
    EXPECT_EQ(GPU_freeze(true, record.get()), 1);
    EXPECT_EQ(record->status, 0x1c162000u);

    clearVram();
    // Changes mode and VRAM, so that what is found after the restore must come from the record.
    GPU_init();
    gp1({0x08000000});
    // Takes bits 26 and 28 out of the record, while bit 27 still tells of the load. Restoring sets
    // the first two and clears the third, and the dot below is drawn at once.
    record->status &= ~0x14000000;
    EXPECT_EQ(GPU_freeze(false, record.get()), 1);
    EXPECT_EQ(GPU_GP1, 0x14162000u);
    EXPECT_EQ(vram(1023, 511), 0x1234);
    EXPECT_EQ(gpu::DisplayArea.width, 640);
    EXPECT_EQ(gpu::DisplayArea.height, 256);
    EXPECT_TRUE(gpu::isPAL);
    gp0({whiteDot, xy(0, 0)});
    EXPECT_EQ(shape(), "#");
}

} // namespace
