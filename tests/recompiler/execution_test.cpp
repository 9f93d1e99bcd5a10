// The recompiler as a CPU core: time, the life of translations, and the ways in and out.
#include "bus/accessors.h"
#include "common/config.h"
#include "core/clocks.h"
#include "core/interrupts.h"
#include "core/translation_slots.h"
#include "machine/machine.h"
#include "recompiler/block_compiler.h"
#include "recompiler/translation_cache.h"
#include "support/machine_test.h"
#include "support/screen.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <sys/mman.h>

using namespace mips;
using namespace recompiler;

namespace {

bool executableMemoryRefused = false;

} // namespace

// The linker sends the emulator's calls of mprotect here.
extern "C" int __real_mprotect(void* address, std::size_t length, int protection);

extern "C" int __wrap_mprotect(void* address, std::size_t length, int protection) {
    if (executableMemoryRefused && (protection & PROT_EXEC)) {
        errno = EACCES;
        return -1;
    }
    return __real_mprotect(address, length, protection);
}

namespace {

constexpr u32 elsewhere = 0x80020000;

class Recompiler : public testing::Test, protected TestMachine {
protected:
    Recompiler() : TestMachine(Core::recompiler) {}

    // Returns the cycles charged.
    static u32 runBlock(u32 address) {
        const u32 before = psxRegs->cycle;
        psxRegs->pc = address;
        requestCpuExit();
        psxCpu->Execute();
        return psxRegs->cycle - before;
    }

    static u32 runBlock(const Code& code) {
        place(programStart, code);
        return runBlock(programStart);
    }

    static u32 cacheOffsetOf(u32 address) {
        return *translationSlot(address) - hostAddress(recMemBase);
    }
};

Code repeated(u32 count, const Code& code) {
    Code all;
    for (u32 i = 0; i < count; ++i)
        all += code;
    return all;
}

} // namespace

TEST_F(Recompiler, ACacheThatCannotBeMadeExecutableFailsTheMachinesStart) {
    psxShutdown();
    executableMemoryRefused = true;
    EXPECT_EQ(psxInit(), -1);
    executableMemoryRefused = false;
    EXPECT_EQ(psxInit(), 0);
}

TEST_F(Recompiler, ChargesTheTruncatedProductOfWordsAndMultiplier) {
    const struct {
        float multiplier;
        u32 words, cycles;
    } cases[] = {{2.0f, 5, 10}, {0.5f, 3, 1}, {0.7f, 10, 7}, {10.1f, longestBlock, 10342}};
    const float usual = PsxCycleMult;
    for (const auto [multiplier, words, cycles] : cases) {
        PsxCycleMult = multiplier;
        psxCpu->Reset();
        EXPECT_EQ(runBlock({repeated(words - 2, nop), j(elsewhere), nop}), cycles);
        EXPECT_EQ(psxRegs->pc, elsewhere);
    }
    PsxCycleMult = usual; // For the tests that run after this one in the same process.
    psxCpu->Reset();
}

TEST_F(Recompiler, AFrameEndsOnTimeAndItsInterruptRedirectsTheExit) {
    Config.hleBios = 0;
    place(0x80000080, {addu(v1, v0, zero), j(0x80000084), nop});
    place(programStart, {addiu(v0, v0, 1), nop, j(programStart), nop});
    psxRegs->cp0[cop0::status] = statusInterruptEnable | statusHardwareLine;
    I_MASK() = irqBit(Irq::verticalBlank);
    psxRegs->pc = programStart;
    runFrames(2);
    EXPECT_EQ(gpr(v1), PsxNTSCClock / 8);
    EXPECT_EQ(psxRegs->cp0[cop0::epc], programStart);
}

TEST_F(Recompiler, ADeviceEventFallsDueAtTheExitThatReachesItsDelay) {
    // The guest starts a pad exchange and polls for the serial interrupt, counting the turns. The
    // event is timed from the cycle counter as the block that wrote the byte found it, and each
    // exit charges its words before the devices look at the time. So the interrupt is there for
    // the first poll after the exit that brings the charges to the delay: 200 times the
    // multiplier 2.0, two cycles a word.
    psxRegs->cp0[cop0::status] = 0;
    const Code start = {lui(s0, 0x1f80),  ori(t0, zero, 2),   sh(t0, 0x104a, s0),
                        ori(t0, zero, 1), sb(t0, 0x1040, s0), addu(v0, zero, zero)};
    const Code poll = {addiu(v0, v0, 1),   lhu(t1, 0x1070, s0), nop,
                       andi(t1, t1, 0x80), beq(t1, zero, -5u),  nop};
    place(programStart, {start, poll, beq(zero, zero, -1u), nop});
    psxRegs->pc = programStart;
    runFrames(1);

    u32 charged = 2 * static_cast<u32>(start.size() + poll.size());
    u32 turns = 1;
    for (; charged < 400; ++turns)
        charged += 2 * static_cast<u32>(poll.size());
    EXPECT_EQ(turns, 33u);
    EXPECT_EQ(gpr(v0), turns + 1);
}

TEST_F(Recompiler, EveryInterruptRedirectsTheExitWhenBothWaysAreTranslated) {
    // The handler counts, acknowledges and returns. From the second frame on it is translated, and
    // so is the loop that the exit would otherwise go on with.
    Config.hleBios = 0;
    place(0x80000080, {addiu(v1, v1, 1), lui(k0, 0x1f80), sw(zero, 0x1070, k0), mfc0(k0, cop0::epc),
                       nop, jr(k0), rfe});
    place(programStart, {addiu(v0, v0, 1), nop, j(programStart), nop});
    psxRegs->cp0[cop0::status] = statusInterruptEnable | statusHardwareLine;
    I_MASK() = irqBit(Irq::verticalBlank);
    psxRegs->pc = programStart;
    runFrames(4);
    // The fourth is taken as Execute returns, and its handler has not run yet.
    EXPECT_EQ(gpr(v1), 3u);
    EXPECT_EQ(psxRegs->pc, 0x80000080);
    EXPECT_EQ(psxRegs->cp0[cop0::epc], programStart);
}

TEST_F(Recompiler, ABlockIsDroppedWithItsFirstWordOnly) {
    runBlock({addiu(v0, zero, 1), addiu(v1, zero, 1), j(elsewhere), nop});
    place(programStart + 4, addiu(v1, zero, 2));
    runBlock(0xa0210000);
    EXPECT_EQ(gpr(v1), 1u);

    // The guest stores through a mirror.
    place(elsewhere, {li(t0, addiu(v0, zero, 2)), lui(t1, 1), j(programStart), sw(t0, 0, t1)});
    runBlock(elsewhere);
    runBlock(programStart);
    EXPECT_EQ(gpr(v0), 2u);
    EXPECT_EQ(gpr(v1), 2u);
}

TEST_F(Recompiler, ClearKeepsToItsRangeAndItsArray) {
    const auto cleared = [](u32 address, u32 words) {
        recRAM.fill(1);
        recROM.fill(1);
        psxCpu->Clear(address, words);
        return std::pair<int, int>(std::ranges::count(recRAM, 0u), std::ranges::count(recROM, 0u));
    };
    EXPECT_EQ(cleared(0x1f800000, 100), std::pair(0, 0));
    EXPECT_EQ(cleared(0xa07ffff8, 0xffffffff), std::pair(2, 0));
    EXPECT_EQ(cleared(0xbfc7fff4, 0x40000000), std::pair(0, 3));
    EXPECT_EQ(cleared(0xbfc00000, 0x40000000), std::pair(0, 0x20000));
    EXPECT_EQ(cleared(0x0003d000, 0x4000), std::pair(0x4000, 0));
    EXPECT_EQ(cleared(0x8003d000, 3), std::pair(5, 0));
    EXPECT_EQ(recRAM[0x3d000 / 4] + recRAM[0x4d88 / 4] + recRAM[0x4d8c / 4], 0u);
}

TEST_F(Recompiler, AFullCacheStartsOver) {
    place(elsewhere, {j(elsewhere), nop});
    recMem = recMemBase + cacheFullMark / 4 - 1;
    runBlock({j(elsewhere), nop});
    EXPECT_EQ(cacheOffsetOf(programStart), cacheFullMark);

    runBlock(elsewhere);
    EXPECT_EQ(cacheOffsetOf(elsewhere), 64u);
    EXPECT_EQ(*translationSlot(programStart), 0u);
}

TEST_F(Recompiler, EmptyingTheCacheForgetsTheTranslationsOfRomAndRam) {
    // After each way of emptying it, the next block to be compiled takes the place of the first.
    std::ranges::copy(Code{addiu(v0, zero, 2), j(elsewhere), nop},
                      alignedSpan<u32>(guestPatchable(resetVector)).begin());
    place(programStart, {addiu(v0, zero, 1), j(elsewhere), nop});
    const std::function<void()> emptyings[] = {
        [] { psxCpu->Reset(); },
        [] { recMem = recMemBase + cacheFullMark / 4; },
    };
    for (const auto& empty : emptyings) {
        for (const auto& [first, second] :
             {std::pair(resetVector, programStart), std::pair(programStart, resetVector)}) {
            psxCpu->Reset();
            runBlock(first);
            empty();
            runBlock(second);
            EXPECT_EQ(cacheOffsetOf(second), 64u);
            runBlock(first);
            EXPECT_EQ(gpr(v0), first == resetVector ? 2u : 1u) << std::hex << first;
        }
    }
}

TEST_F(Recompiler, AGuestRunsOnThroughACacheThatFillsUp) {
    // Each pass rewrites its own first word, and so is compiled anew. The jump is cheap to run.
    constexpr u32 passes = 400;
    gpr(s0) = programStart;
    place(programStart,
          {addiu(v0, v0, 1), lw(t0, 0, s0), sw(t0, 0, s0), slti(t1, v0, passes), bne(t1, zero, -5u),
           nop, beq(t1, zero, -1u), nop, repeated(900, swr(t0, 0x1234, t0)), j(elsewhere), nop});
    psxRegs->pc = programStart;
    runFrames(1);
    EXPECT_EQ(gpr(v0), passes);

    const u32 used = hostAddress(recMem) - hostAddress(recMemBase);
    static_assert(passes * 900 * 8 * 4 > cacheFullMark + cacheSize / 4);
    EXPECT_LT(used, cacheFullMark);
}

TEST_F(Recompiler, TheCycleHotKeyWorksFromInsideAStoreOfTranslatedCode) {
    // It steps the multiplier, shows it and resets the core while the block that polls the pad
    // runs. The next block to be compiled is longer than that one, the first of the cache.
    u32 reads = 0;
    scripted.onRead = [&] { ++reads; };
    scripted.held = button::shoulder1 | button::volumeDown;
    place(programStart,
          {lui(s0, 0x1f80), addiu(t0, zero, 0x1003), sh(t0, 0x104a, s0), addiu(v0, zero, 7),
           addiu(t0, zero, 1), sb(t0, 0x1040, s0), addiu(t0, zero, 0x42), sb(t0, 0x1040, s0),
           j(elsewhere), addiu(v0, v0, 1)});
    place(elsewhere, {repeated(200, addiu(v1, v1, 1)), beq(zero, zero, -1u), nop});
    psxRegs->pc = programStart;
    runFrames(1);
    ASSERT_EQ(reads, 1u);
    EXPECT_EQ(gpr(v0), 8u);
    EXPECT_EQ(gpr(v1), 200u);
    // Formatting a double needs the stack aligned as the platform's calls leave it.
    EXPECT_EQ(screenText(0, 0), "PSX CYCLE 1.900000");
    EXPECT_EQ(PsxCycleMult, 1.9f);
}

TEST_F(Recompiler, ALongBlockIsCutButNeverBeforeADelaySlot) {
    for (const u32 before : {longestBlock - 3, longestBlock - 2, longestBlock - 1, longestBlock}) {
        gpr(v0) = 0;
        const u32 start = psxRegs->cycle;
        ASSERT_TRUE(run({repeated(before, addiu(v0, v0, 1)), bgtz(v0, 2), addiu(v0, v0, 1),
                         addiu(v0, v0, 100)}));
        EXPECT_EQ(gpr(v0), before + 1);
        // Each word is charged once, however the words are cut into blocks.
        EXPECT_EQ(psxRegs->cycle - start, 2 * (before + 2)) << before;
        psxCpu->Reset();
    }
    // Empty memory. The cut leaves room for a branch and its delay slot.
    EXPECT_EQ(runBlock(0x80100000), 2 * (longestBlock - 1));
}

TEST_F(Recompiler, ABlockGoesOnPastMoreBranchesThanTheHostHasRegisters) {
    // Each branch compares two registers that hold the same value, and its delay slot adds one of
    // them up. None is taken, and all of them and their operands fit in one block.
    constexpr u32 branches = 10;
    const u32 left[] = {t0, t1, t2, t3, t4, t5, t6, t7, t8, t9};
    const u32 right[] = {s0, s1, s2, s3, s4, s5, s6, s7, a0, a1};
    Code code;
    for (u32 i = 0; i < branches; ++i) {
        gpr(left[i]) = gpr(right[i]) = i + 1;
        code += {bne(left[i], right[i], 2 * (branches - i) - 1), addu(v0, v0, left[i])};
    }
    gpr(v0) = 0;
    ASSERT_TRUE(run(code));
    EXPECT_EQ(gpr(v0), branches * (branches + 1) / 2);
}

TEST_F(Recompiler, CodeWithoutSlotsIsInterpretedUntilItReturns) {
    place(0x1f800000, {addiu(v0, v0, 1), slti(t0, v0, 5), bne(t0, zero, -3u), nop, jr(ra), nop});
    place(programStart,
          {lui(t0, 0x1f80), jalr(ra, t0), nop, beq(zero, zero, -1u), addu(v1, v0, v0)});
    psxRegs->pc = programStart;
    runFrames(1);
    EXPECT_EQ(gpr(v1), 10u);
    EXPECT_NE(*translationSlot(programStart + 12), 0u);
}

TEST_F(Recompiler, ABranchToTheWordAfterItsSlotLeavesTheBlockOnlyIfThatWordUsesItsOperand) {
    // Taken, it leaves by its exit, which charges the three words up to its delay slot.
    const struct {
        u32 next;
        u32 cycles, pc;
    } cases[] = {{addiu(a0, a0, 1), 6, programStart + 12}, {addiu(a1, zero, 1), 12, elsewhere}};
    for (const auto& c : cases) {
        EXPECT_EQ(runBlock({addiu(a0, zero, 1), bgtz(a0, 1), nop, c.next, j(elsewhere), nop}),
                  c.cycles);
        EXPECT_EQ(psxRegs->pc, c.pc);
    }
}

TEST_F(Recompiler, ADelaySlotSeesTheLinkAndMayReplaceIt) {
    gpr(a0) = -1u;
    for (const u32 call : {jal(programStart + 0x40), bgezal(zero, 15), bltzal(a0, 15)}) {
        gpr(ra) = 0;
        EXPECT_EQ(runBlock({call, addiu(ra, ra, 4)}), 4u);
        EXPECT_EQ(gpr(ra), programStart + 12);
        EXPECT_EQ(psxRegs->pc, programStart + 0x40);
    }
}

TEST_F(Recompiler, ASystemCallInADelaySlotIsChargedOnce) {
    Config.hleBios = 0;
    psxRegs->cp0[cop0::status] = 0;
    EXPECT_EQ(runBlock({nop, j(elsewhere), syscall_}), 6u);
    EXPECT_EQ(psxRegs->pc, elsewhere);
    EXPECT_EQ(psxRegs->cp0[cop0::epc], programStart + 4);
    EXPECT_EQ(psxRegs->cp0[cop0::cause], causeInDelaySlot | causeSyscall);

    // Behind a branch that is not taken it is an ordinary one.
    const u32 upToTheBranch = runBlock({nop, bltz(zero, 9), syscall_});
    EXPECT_EQ(upToTheBranch + runBlock(psxRegs->pc), 6u);
    EXPECT_EQ(psxRegs->pc, 0x80000080);
    EXPECT_EQ(psxRegs->cp0[cop0::epc], programStart + 8);
    EXPECT_EQ(psxRegs->cp0[cop0::cause], causeSyscall);
}

TEST_F(Recompiler, ATrapRunsItsHandlerAndEndsTheBlock) {
    // The kernel's abs(), which returns to ra.
    const Code arguments = {addiu(a0, zero, -5u), addiu(t1, zero, 0x0e), li(ra, elsewhere)};
    EXPECT_EQ(runBlock({arguments, trap(1)}), 10u);
    EXPECT_EQ(gpr(v0), 5u);
    EXPECT_EQ(psxRegs->pc, elsewhere);

    gpr(v0) = 0;
    EXPECT_EQ(runBlock({arguments, j(elsewhere + 8), trap(1)}), 12u);
    EXPECT_EQ(gpr(v0), 5u);
    EXPECT_EQ(psxRegs->pc, elsewhere + 8);

    // The start-up trap with no disc to boot leaves pc as the trap set it: past the trap's word.
    EXPECT_EQ(runBlock({nop, trap(4)}), 4u);
    EXPECT_EQ(psxRegs->pc, programStart + 8);

    // With a BIOS image there is no kernel to call, in a delay slot or out of one.
    Config.hleBios = 0;
    psxCpu->Reset();
    gpr(v0) = 0;
    EXPECT_EQ(runBlock({arguments, trap(1), j(elsewhere + 8), trap(1)}), 14u);
    EXPECT_EQ(gpr(v0), 0u);
    EXPECT_EQ(psxRegs->pc, elsewhere + 8);
}

TEST_F(Recompiler, ABiosRunsToItsShellAndCanBeRunAgain) {
    // The ROM installs a shell and calls it through a mirror, which is not the end of the run.
    // Entered again from the shell, its first block loops for ever.
    const Code shell = {addiu(v0, v0, 1), jr(ra), nop};
    Code rom = {bne(s1, zero, -1u), addiu(s2, s2, 1), li(s0, biosShellEntry)};
    for (u32 i = 0; i < shell.size(); ++i)
        rom += {li(t0, shell[i]), sw(t0, 4 * i, s0)};
    rom += {lui(t0, 0xa003), jalr(ra, t0), addiu(s1, zero, 1), jr(s0), lui(ra, 0xbfc0)};
    writeFile(std::string(Config.biosDir) + Config.biosName,
              {reinterpret_cast<const u8*>(rom.data()), 4 * rom.size()});
    Config.hleBios = 0;

    psxReset();
    EXPECT_EQ(psxRegs->pc, biosShellEntry);
    EXPECT_EQ(gpr(v0), 1u);
    // Translated, at two cycles a word: 16 words of the ROM, the shell's three and two more.
    EXPECT_EQ(psxRegs->cycle, 2u * 21);

    runFrames(2);
    EXPECT_EQ(gpr(v0), 2u);
    EXPECT_GT(gpr(s2), 250000u);

    // Now with every block of the run translated already, the shell's too.
    ASSERT_NE(*translationSlot(biosShellEntry), 0u);
    psxRegs->pc = resetVector + 4 * static_cast<u32>(rom.size() - 2);
    psxExecuteBios();
    EXPECT_EQ(gpr(v0), 2u);
}
