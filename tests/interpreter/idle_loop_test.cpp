// Execute lets the turns of an idle loop pass at once; ExecuteBlock runs every turn as it comes,
// and is the plain model here. Over random loops, each frame must end at the same cycle on both,
// with the same registers and memory.
#include "bus/accessors.h"
#include "bus/root_counters.h"
#include "core/cpu_core.h"
#include "gpu/state.h"
#include "support/gpu_packets.h"
#include "support/machine_test.h"

#include <array>
#include <random>
#include <string_view>

using namespace mips;

namespace {

// Offsets from gp.
constexpr u32 flag = 0x0;   // The end of every other frame counts it up.
constexpr u32 count = 0x4;  // Some loops count their turns here.
constexpr u32 data = 0x100; // Random words, which some loops also store to.
constexpr u32 dataWords = 16;
constexpr u32 exits =
    data + 4 * dataWords; // Where counter 1 stood as the loop saw the flag change.
constexpr u32 framesRun = 3;
constexpr u32 dataBase = 0x80100000;

struct FrameEnd {
    u32 cycle;
    u32 gpuStatus;
    std::size_t vram;                    // A hash of it.
    std::array<u32, 34> registers;       // The general registers, lo and hi.
    std::array<u32, 2 * dataWords> data; // And the exits.
    u32 count;

    bool operator==(const FrameEnd&) const = default;
};

FrameEnd frameEnd() {
    const std::string_view vram(reinterpret_cast<const char*>(gpu::GPU_FrameBuffer),
                                sizeof gpu::GPU_FrameBuffer);
    FrameEnd end{psxRegs->cycle,
                 GPU_GP1,
                 std::hash<std::string_view>{}(vram),
                 {},
                 {},
                 peekGuest<u32>(dataBase + count)};
    std::copy_n(psxRegs->gpr, 34, end.registers.begin());
    for (u32 i = 0; i < 2 * dataWords; ++i)
        end.data[i] = peekGuest<u32>(dataBase + data + 4 * i);
    return end;
}

struct WaitingLoop {
    Code code;
    bool loadsVram; // Its stores to the GPU's port land in VRAM, one after another.
};

// Notes where counter 1 stood as the loop saw the flag change.
const Code noteExit = {lhu(t4, 0x10, s2), andi(t5, s1, dataWords - 1), sll(t5, t5, 2),
                       addu(t5, t5, gp),  sw(t4, exits, t5),           addiu(s1, s1, 1)};

// Waits until the flag has changed, with random words around the load of it, then notes the change
// and when it was seen, and waits again. The loop may read RAM or a device, compute, or store.
//
// Or its branch back has a load into t7 in its delay slot, and the word at the target reads t7, so
// that it runs inside the turn, before the loop's start. That word, or the delay slot of a branch
// there, stores: to the GPU's port, or the count that the loop has loaded and counted up.
WaitingLoop waitingLoop(std::minstd_rand& random) {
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
    Code target; // Before the loop's start.
    u32 delaySlot = word();
    bool storesToGpu = false;
    if (below(3) != 0) {
        storesToGpu = below(2) == 0;
        const u32 store = storesToGpu ? sw(t7, 0, s3) : sw(t7, count, gp);
        // At the target, or in the delay slot of a branch there to the loop's start.
        target = below(2) == 0 ? Code{store} : Code{beq(t7, t7, 1), store};
        body.insert(body.begin(), {lw(t7, count, gp), addiu(t7, t7, 1)});
        delaySlot = lw(t7, data + 4 * below(dataWords), gp);
    }
    const auto back = static_cast<u32>(-static_cast<s32>(target.size() + body.size()) - 1);
    return {{target, body, beq(t0, s0, back), delaySlot, or_(s0, t0, zero), noteExit,
             j(TestMachine::programStart), nop},
            storesToGpu};
}

std::vector<FrameEnd> run(const WaitingLoop& loop, bool plain) {
    const TestMachine machine;
    std::minstd_rand random(7);
    for (u32 i = 0; i < dataWords; ++i)
        psxMemWrite32(dataBase + data + 4 * i, static_cast<u32>(random()));
    psxMemWrite16(io::counterMode(2), counter2CountsEighths);
    std::ranges::fill(gpu::GPU_FrameBuffer, u16{0}); // VRAM outlasts a machine.
    if (loop.loadsVram)
        packet::gp0({0xa0000000, 0, packet::xy(vramWidth, vramHeight)}); // A load of all VRAM.
    else
        packet::gp0({0xc0000000, 0, packet::xy(64, 64)}); // A copy, which reads empty.
    gpr(s3) = io::gpuData;
    TestMachine::place(TestMachine::programStart, loop.code);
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
    for (int i = 0; i < 32; ++i) {
        const WaitingLoop loop = waitingLoop(random);
        EXPECT_EQ(run(loop, false), run(loop, true)) << "loop " << i;
    }
    // A loop whose turn is two blocks, each of which ends away from its start, is run turn by turn.
    const WaitingLoop twoBlocks = {{lw(t0, flag, gp), j(TestMachine::programStart + 12), nop,
                                    beq(t0, s0, -4), nop, or_(s0, t0, zero), noteExit,
                                    j(TestMachine::programStart), nop},
                                   false};
    EXPECT_EQ(run(twoBlocks, false), run(twoBlocks, true)) << "two blocks";
    // A loop that counts its turns in a register, the first or the last, is never idle.
    for (const u32 counter : {at, ra}) {
        const WaitingLoop loop = {{lw(t0, flag, gp), addiu(counter, counter, 1), beq(t0, s0, -3),
                                   nop, or_(s0, t0, zero), j(TestMachine::programStart), nop},
                                  false};
        EXPECT_EQ(run(loop, false), run(loop, true)) << "counting in " << counter;
    }
    // A turn that leaves every register 0, as a new machine has them, is not taken for an idle one
    // on its first sight: the next turn leaves the loop, and the counter shows when.
    const Code clearing = {addiu(v0, v0, 1),     addu(s2, zero, zero), addu(s3, zero, zero),
                           addu(gp, zero, zero), blez(v0, -5u),        nop};
    const WaitingLoop firstSight = {{addiu(v0, zero, -1), j(TestMachine::programStart + 12), nop,
                                     clearing, li(s2, io::counterCount(0)), li(gp, dataBase),
                                     lhu(t4, 0x10, s2), sw(t4, exits, gp),
                                     j(TestMachine::programStart), addu(t4, zero, zero)},
                                    false};
    EXPECT_EQ(run(firstSight, false), run(firstSight, true)) << "first sight";
}

} // namespace
