// Whatever the guest sends, the GPU stays inside its buffers. The sanitizers are the judges here.
#include "core/memory.h"
#include "gpu/gpu_test.h"

#include <memory>

namespace {

// Feeds the GPU random words that lean towards awkward values, through the ports, through DMA
// chains and as display settings with a loaded status. Most checking happens inside the calls, so
// few results are compared. The port and chain tests finish with expectRecovery, which shows that
// commands and transfers still work after the noise.
class RandomInput : public GpuTest {
protected:
    // Mostly near the edges of VRAM and of the coordinate range, where the faults would be.
    s32 coordinate() {
        constexpr s32 edges[] = {0, 0, 0, 256, 511, 511, 1023, 1023, -1024, 0x7fff};
        // Repeated entries weight the choice, so 0 comes up three times in ten. One time in four
        // the distance is multiplied by 9: 1023 + 2 * 9 gives 1041.
        return edges[below(std::size(edges))] + between(-3, 3) * (below(4) == 0 ? 9 : 1);
    }

    u32 word() {
        constexpr u32 others[] = {0x02, 0x80, 0xa0, 0xc0, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6};
        switch (below(16)) {
        case 0: return random();
        // Ends a polyline, which would otherwise go on taking the words after it as vertices.
        case 1: return 0x55555555;
        case 2: return others[below(std::size(others))] << 24 | below(1 << 24);
        // Only the first four entries can come up here, so their order in the table matters.
        case 3: return others[below(4)] << 24;
        case 4:
        case 5: return between(0x20, 0x7f) << 24 | below(1 << 24);
        case 6: return uv(below(256), 255, below(2) ? 0x7fff : page(960, 256, below(4)));
        default: return xy(coordinate(), coordinate());
        }
    }

    // Keeps the drawing small, and at the end of VRAM or at its start.
    void chooseCorner() {
        // Drops a command left unfinished by the round before, which would otherwise take the next
        // words as its operands.
        gp1({0x01000000});
        setDrawingOffset(0, 0);
        if (below(2))
            setDrawingArea(990, 490, 1024, 1024);
        else
            setDrawingArea(0, 0, 30, 30);
    }

    void expectRecovery() {
        gp1({0x01000000});
        // Two pixels fill one word, so the word written must come back whole.
        gp0({0xa0000000, xy(0, 0), xy(2, 1), 0x12345678, 0xc0000000, xy(0, 0), xy(2, 1)});
        EXPECT_EQ(GPU_readData(), 0x12345678u);
    }
};

TEST_F(RandomInput, OnThePorts) {
    for (int round = 0; round < 3000; ++round) {
        chooseCorner();
        for (int access = 0; access < 10; ++access) {
            Words words(below(12));
            std::ranges::generate(words, [&] { return word(); });
            switch (below(8)) {
            case 0: gp1({below(18) << 24 | below(1 << 24)}); break;
            case 1: GPU_readData(); break;
            case 2: GPU_readDataMem(words.data(), static_cast<s32>(words.size())); break;
            case 3:
            case 4: dmaBlock(words); break;
            default: gp0(words);
            }
        }
    }
    expectRecovery();
}

TEST_F(RandomInput, InChains) {
    const std::span<u32> ram = guestWritable<u32>(0, ramSize / 4);
    // The nodes lie on both sides of the end of RAM, overlap, and mostly form loops.
    const auto link = [&] { return (below(8) * ramSize + between(-400, 400)) & 0xffffff; };
    for (int round = 0; round < 200; ++round) {
        // The mask wraps negative indices, so -1 is the last word of RAM.
        for (s32 i = -100; i < 400; ++i)
            ram[i & (ram.size() - 1)] = word();
        u32 address = link();
        const u32 start = address;
        for (int node = 0; node < 12; ++node) {
            // The last node points back to the first.
            const u32 next = node < 11 ? link() : start;
            ram[address / 4 % ram.size()] = (below(20) == 0 ? 255 : below(16)) << 24 | next;
            address = next;
        }
        chooseCorner();
        GPU_dmaChain(ram.data(), start);
        Words words(below(40));
        GPU_readDataMem(words.data(), static_cast<s32>(words.size()));
        dmaBlock(words);
    }
    expectRecovery();
}

TEST_F(RandomInput, AsDisplaySettingsAndLoadedStatus) {
    const auto record = std::make_unique<GPUFreeze>();
    record->version = 1;
    displayFrameInfo = 1;
    for (int round = 0; round < 200; ++round) {
        record->status = random() & ~(1u << 23);
        GPU_freeze(false, record.get());
        EXPECT_FALSE(transferring());
        // Gives 0, 1, 3 or 7.
        linesInterlace_user = (1 << below(4)) - 1;
        gp1({0x05000000 | below(1 << 24), 0x07000000 | below(1 << 24)});
        GPU_vSinc();
    }
}

} // namespace
