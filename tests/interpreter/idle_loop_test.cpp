// Execute lets the turns of an idle loop pass at once; ExecuteBlock runs every turn as it comes,
// and is the plain model here. Over random loops, each frame must end at the same cycle on both,
// with the same registers and memory.
#include "bus/accessors.h"
#include "bus/root_counters.h"
#include "core/cpu_core.h"
#include "gpu/gpu.h"
#include "support/machine_test.h"

#include <array>
#include <random>

using namespace mips;

namespace {

// Offsets from gp.
constexpr u32 flag = 0x0;   // The end of every other frame counts it up.
constexpr u32 data = 0x100; // Random words, which some loops also store to.
constexpr u32 dataWords = 16;
constexpr u32 exits =
    data + 4 * dataWords; // Where counter 1 stood as the loop saw the flag change.
constexpr u32 framesRun = 3;
constexpr u32 dataBase = 0x80100000;

struct FrameEnd {
    u32 cycle;
    u32 gpuStatus;
    std::array<u32, 34> registers;       // The general registers, lo and hi.
    std::array<u32, 2 * dataWords> data; // And the exits.

    bool operator==(const FrameEnd&) const = default;
};

FrameEnd frameEnd() {
    FrameEnd end{psxRegs->cycle, GPU_GP1, {}, {}};
    std::copy_n(psxRegs->gpr, 34, end.registers.begin());
    for (u32 i = 0; i < 2 * dataWords; ++i)
        end.data[i] = peekGuest<u32>(dataBase + data + 4 * i);
    return end;
}

// Waits until the flag has changed, with random words around the load of it, then notes the change
// and when it was seen, and waits again. The loop may read RAM or a device, compute, or store.
Code waitingLoop(std::minstd_rand& random) {
    const auto below = [&](u32 limit) { return static_cast<u32>(random() % limit); };
    constexpr u32 scratch[] = {t1, t2, t3};
    const auto any = [&] { return scratch[below(3)]; };
    const auto word = [&]() -> u32 {
        switch (below(11)) {
        case 0: return lhu(any(), 0x10 * below(3), s2); // A root counter; s2 holds their base.
        case 1: return lw(any(), data + 4 * below(dataWords), gp);
        case 2: return lbu(any(), data + below(4 * dataWords), gp);
        case 3: return addiu(any(), any(), below(3));
        case 4: return or_(any(), any(), t0);
        case 5: return sll(any(), any(), below(32));
        case 6: return mult(any(), any());
        case 7: return mflo(any());
        case 8: return below(4) == 0 ? sw(any(), data + 4 * below(dataWords), gp) : nop;
        case 9: return lw(any(), 0, s3); // The GPU's read port, which a copy of VRAM empties.
        default: return nop;
        }
    };
    Code body;
    for (u32 i = below(6); i > 0; --i)
        body += word();
    body.insert(body.begin() + below(static_cast<u32>(body.size()) + 1), lw(t0, flag, gp));
    const auto back = static_cast<u32>(-static_cast<s32>(body.size()) - 1);
    const Code noteExit = {lhu(t4, 0x10, s2), andi(t5, s1, dataWords - 1), sll(t5, t5, 2),
                           addu(t5, t5, gp),  sw(t4, exits, t5),           addiu(s1, s1, 1)};
    return {
        body, beq(t0, s0, back), word(), or_(s0, t0, zero), noteExit, j(TestMachine::programStart),
        nop};
}

std::vector<FrameEnd> run(const Code& loop, bool plain) {
    const TestMachine machine;
    std::minstd_rand random(7);
    for (u32 i = 0; i < dataWords; ++i)
        psxMemWrite32(dataBase + data + 4 * i, static_cast<u32>(random()));
    psxMemWrite16(io::counterMode(2), counter2CountsEighths);
    for (const u32 word : {0xc0000000u, 0u, 0x00400040u}) // A copy of 64 x 64 pixels.
        psxMemWrite32(io::gpuData, word);
    gpr(s3) = io::gpuData;
    TestMachine::place(TestMachine::programStart, loop);
    psxRegs->pc = TestMachine::programStart;
    gpr(s2) = io::counterCount(0);
    gpr(gp) = dataBase;

    std::vector<FrameEnd> ends;
    scripted.onFrame = [&] {
        ends.push_back(frameEnd());
        psxMemWrite32(dataBase + flag, scripted.frames / 2);
        if (ends.size() == framesRun)
            requestCpuExit();
    };
    if (plain) {
        while (ends.size() < framesRun)
            psxCpu->ExecuteBlock();
    } else {
        psxCpu->Execute();
    }
    scripted.onFrame = nullptr;
    ends.push_back(frameEnd());
    return ends;
}

TEST(IdleLoops, PassAsIfEveryTurnHadRun) {
    std::minstd_rand random(1);
    for (int i = 0; i < 24; ++i) {
        const Code loop = waitingLoop(random);
        EXPECT_EQ(run(loop, false), run(loop, true)) << "loop " << i;
    }
}

} // namespace
