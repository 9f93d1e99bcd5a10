/*
 * Runs short guest programs on the interpreter and checks what branches, jumps, traps and their
 * delay slots leave in the registers, in pc and in the cycle count. Several programs are laid out
 * so that a taken branch skips an addiu that sets v0, which makes v0 the witness of the path.
 * Branch offsets count words from the delay slot, and li() with an address takes two words; the
 * expected addresses rest on both. The last test stands apart, as it classifies single instruction
 * words without running them.
 */
#include "bus/accessors.h"
#include "bus/root_counters.h"
#include "common/config.h"
#include "core/translation_slots.h"
#include "interpreter/interpreter.h"
#include "support/machine_test.h"

using namespace mips;

namespace {

using Branches = MachineTest;

// Low enough to be a signed 16-bit offset from register zero, so a load needs no base register set
// up first.
constexpr u32 data = 0x100;

// Counter 1 counts the cycles that update_hw has been told of.
u32 cyclesTold() {
    // The read is 16 bits wide, so the result can be compared with a cycle count only while that
    // stays below 65536.
    return psxMemRead16(io::counterCount(1));
}

} // namespace

// The branch is the first word and its target is programStart + 12, just past the program, so v0
// becomes 1 only when the branch falls through. The delay slot copies ra + 1 into v1, which shows
// that the link is already in place when the delay slot runs: programStart + 9 after a taken
// linking branch, otherwise 1.
TEST_F(Branches, TestTheirConditionsAndLinkOnlyWhenTaken) {
    const struct {
        u32 word;
        bool taken[3]; // With a0 at -1, 0 and 1.
        bool links;
    } cases[] = {
        {beq(a0, zero, 2), {0, 1, 0}, false},     {bne(a0, zero, 2), {1, 0, 1}, false},
        {blez(a0, 2), {1, 1, 0}, false},          {bgtz(a0, 2), {0, 0, 1}, false},
        {bltz(a0, 2), {1, 0, 0}, false},          {bgez(a0, 2), {0, 1, 1}, false},
        {bltzal(a0, 2), {1, 0, 0}, true},         {bgezal(a0, 2), {0, 1, 1}, true},
        {j(programStart + 12), {1, 1, 1}, false}, {jal(programStart + 12), {1, 1, 1}, true},
    };
    for (const auto& c : cases) {
        for (u32 i = 0; i < 3; ++i) {
            // i is unsigned, so 0 - 1 gives 0xffffffff, which the guest compares as -1.
            gpr(a0) = i - 1;
            gpr(v0) = gpr(ra) = 0;
            ASSERT_TRUE(run({c.word, addiu(v1, ra, 1), addiu(v0, zero, 1)}));
            EXPECT_EQ(gpr(v0), !c.taken[i]) << std::hex << c.word << ' ' << i;
            EXPECT_EQ(gpr(v1), (c.links && c.taken[i] ? programStart + 8 : 0) + 1) << c.word;
        }
    }
}

TEST_F(Branches, JalrReadsItsTargetBeforeItLinks) {
    // The jalr stands at programStart + 8 and links programStart + 16, the address of the addiu.
    // Had it written a0 before reading it, it would jump there and set v0 to 1.
    ASSERT_TRUE(run({li(a0, programStart + 20), jalr(a0, a0), nop, addiu(v0, zero, 1)}));
    EXPECT_EQ(gpr(v0), 0u);
    EXPECT_EQ(gpr(a0), programStart + 16);
}

TEST_F(Branches, ALoadInTheDelaySlotArrivesOneInstructionLate) {
    // v0 holds 5 before the load. A target that only reads v0 still sees the 5, so v1 becomes 6
    // and the loaded value arrives afterwards. A target that writes v0 wins over the load:
    // addiu(v0, v0, 1) leaves 6, lui leaves its own constant. The LWR and LWL pair is the
    // exception, since the two merge: LWR brings 0x112233 into the low three bytes and LWL puts
    // 0x88 above them.
    const struct {
        u32 load, target, v0, v1;
    } cases[] = {
        {lw(v0, data, zero), addiu(v1, v0, 1), 0x11223344, 6},
        {lw(v0, data, zero), addiu(v0, v0, 1), 6, 0},
        {lw(v0, data, zero), lui(v0, 0x1234), 0x12340000, 0},
        {lw(v0, data, zero), mfc2(v0, 0), 0, 0},
        {lwr(v0, data + 1, zero), lwl(v0, data + 4, zero), 0x88112233, 0},
        // Every load into a general register, the coprocessor moves among them.
        {lb(v0, data, zero), addiu(v1, v0, 1), 0x44, 6},
        {lh(v0, data + 2, zero), addiu(v1, v0, 1), 0x1122, 6},
        {lwl(v0, data + 1, zero), addiu(v1, v0, 1), 0x33440005, 6},
        {lbu(v0, data + 3, zero), addiu(v1, v0, 1), 0x11, 6},
        {lhu(v0, data, zero), addiu(v1, v0, 1), 0x3344, 6},
        {lwr(v0, data + 2, zero), addiu(v1, v0, 1), 0x1122, 6},
        {mfc0(v0, cop0::prid), addiu(v1, v0, 1), 2, 6},
        {copMove(Op::cop0, CopOp::cfc, v0, cop0::prid), addiu(v1, v0, 1), 2, 6},
        {mfc2(v0, 9), addiu(v1, v0, 1), 0x77, 6},
        {cfc2(v0, 26), addiu(v1, v0, 1), 0x88, 6},
    };
    place(data, {0x11223344, 0x55667788});
    for (const auto& c : cases) {
        psxRegs->cp2Data[9] = 0x77;
        psxRegs->cp2Control[26] = 0x88;
        gpr(v0) = 5;
        gpr(v1) = psxRegs->cycle = 0;
        // The branch goes to the word right after its delay slot, so the same words run in the
        // same order as without it, and only the delay is tested.
        ASSERT_TRUE(run({beq(zero, zero, 1), c.load, c.target, nop}));
        EXPECT_EQ(gpr(v0), c.v0) << std::hex << c.target;
        EXPECT_EQ(gpr(v1), c.v1) << std::hex << c.target;
        // The count is the same whether the loaded value is kept or lost.
        EXPECT_EQ(psxRegs->cycle, 6u);
    }

    // A branch at the target runs its own delay slot before the loaded value arrives.
    gpr(v0) = 5;
    gpr(v1) = 0;
    // bgez is the word at the target and the addiu is its delay slot, which still reads 5 and
    // gives 6.
    ASSERT_TRUE(run({beq(zero, zero, 1), lw(v0, data, zero), bgez(v0, 1), addiu(v1, v0, 1)}));
    EXPECT_EQ(gpr(v0), 0x11223344u);
    EXPECT_EQ(gpr(v1), 6u);
}

TEST_F(Branches, AGteLoadOrCommandInTheDelaySlotIsNeverDropped) {
    place(data, 0x11223344);
    // The GTE register has the number 2, the same as v0, and the target both reads and writes v0.
    // Taking the rt field for a general register would drop this load as overwritten.
    ASSERT_TRUE(run({beq(zero, zero, 1), lwc2(2, data, zero), addiu(v0, v0, 1)}));
    EXPECT_EQ(psxRegs->cp2Data[2], 0x11223344u);

    // NCLIP with the rs and rt fields of an MFC2 into v0 is a command all the same: it clears FLAG.
    psxRegs->cp2Control[31] = 0xffffffff;
    ASSERT_TRUE(run({beq(zero, zero, 1), 0x48020006, addiu(v0, v0, 1)}));
    EXPECT_EQ(psxRegs->cp2Control[31], 0u);
}

TEST_F(Branches, ALoopThatPollsInItsDelaySlotEnds) {
    place(data, 1);
    // The branch targets itself and tests the register that its own delay slot loads. If each pass
    // put the load off again, v0 would never become 1 and the loop would not end.
    EXPECT_TRUE(run({beq(v0, zero, -1), lw(v0, data, zero)}));
}

TEST_F(Branches, AnEndlessChainOfBranchesInDelaySlotsKeepsTheStackSmall) {
    // With a jump in each word of RAM, each delay slot holds another jump. Handling each of them
    // in a nested host call would use up the host's stack within the frame.
    for (u32 address = 0; address < ramSize; address += 4)
        place(address, j(programStart));
    psxRegs->pc = programStart;
    runFrames(1);
    EXPECT_EQ(psxRegs->pc, programStart);
}

TEST_F(Branches, AGuestLostInEmptyMemoryStillEndsFrames) {
    psxRegs->pc = 0x40000000;
    runFrames(1);
    // The bound leaves room for 0x1000000 bytes, about four million words, from the starting
    // address.
    EXPECT_LT(psxRegs->pc, 0x41000000u);
}

TEST_F(Branches, AnExceptionInADelaySlotGoesOnAtTheTarget) {
    Config.hleBios = 0;
    constexpr u32 branchAt = programStart + 16;
    // In Cause, bit 31 marks a delay slot, 0x20 is exception code 8 (syscall) shifted left by two,
    // and 0x100 is the pending software interrupt.
    const struct {
        u32 delaySlot, cause, epc;
    } cases[] = {
        {syscall_, 0x80000020, branchAt},
        // Status lets the software interrupt that Cause holds in.
        {mtc0(a0, cop0::status), 0x80000100, branchAt + 4},
    };
    for (const auto& c : cases) {
        gpr(v0) = 0;
        // li takes two words, so the beq is the fifth word, at branchAt. Its target lies past the
        // addiu, and v0 stays 0 only if execution resumes at that target after the exception. The
        // ori makes a0 0x101: the interrupt's mask bit together with the global enable bit.
        ASSERT_TRUE(run({li(a0, 0x100), mtc0(a0, cop0::cause), ori(a0, a0, 1), beq(zero, zero, 2),
                         c.delaySlot, addiu(v0, zero, 1)}));
        EXPECT_EQ(gpr(v0), 0u) << std::hex << c.delaySlot;
        EXPECT_EQ(psxRegs->cp0[cop0::cause], c.cause);
        EXPECT_EQ(psxRegs->cp0[cop0::epc], c.epc);
    }
}

TEST_F(Branches, CyclesCountedElsewhereAreNotToldAgain) {
    ASSERT_TRUE(run({nop, nop, nop}));
    psxRegs->cycle += 1000;
    ASSERT_TRUE(run({nop, nop, nop}));
    // The two runs make 10 cycles between them. The 1000 added in between belong to neither, so
    // the interpreter must take its starting point afresh on each entry.
    EXPECT_EQ(cyclesTold(), 10u);
}

TEST_F(Branches, ACallbackCallsTheKernelAndEveryCycleIsToldOnce) {
    // The kernel takes the function number in t1, which is set in the delay slot of the call.
    const auto callB0 = [](u32 number) { return Code{jal(0xb0), addiu(t1, zero, number)}; };
    // The handler makes a call of its own, which overwrites ra, so it keeps its return address in
    // s1 and goes back through that.
    constexpr u32 handler = 0x80020000;
    // The handler asks for abs(-7).
    place(handler, {addu(s1, ra, zero), addiu(a0, zero, -7), jal(0xa0), addiu(t1, zero, 0x0e),
                    jr(s1), addu(s2, v0, zero)});
    const Code event = {li(a0, 0xf3000001), li(a1, 1)};
    // The first call gets the handler's address in a3, and its result is passed on as the argument
    // of the second. The third call names the same event again, and that is when the handler runs.
    ASSERT_TRUE(run({event, li(a2, 0x1000), li(a3, handler), callB0(0x08), addu(a0, v0, zero),
                     callB0(0x0c), event, callB0(0x07)}));
    EXPECT_EQ(gpr(s2), 7u);
    // The handler's cycles are run inside a kernel call made by the outer program. Telling them
    // both there and in the outer run would make this count larger than cycle.
    EXPECT_EQ(cyclesTold(), psxRegs->cycle);
}

TEST_F(Branches, ATrapCallsTheKernelOnlyUnderTheHighLevelBios) {
    // The kernel's abs(), which returns to ra: past the word after the trap.
    const Code program = {addiu(a0, zero, -5u), addiu(t1, zero, 0x0e), li(ra, programStart + 24),
                          trap(1), addiu(v1, zero, 1)};
    // With the setting at 1 the trap runs the kernel function and returns to ra, so the last addiu
    // is skipped. At 0 it does nothing and execution falls through to that addiu.
    for (const int hleBios : {1, 0}) {
        Config.hleBios = hleBios;
        gpr(v0) = gpr(v1) = 0;
        ASSERT_TRUE(run(program));
        EXPECT_EQ(gpr(v0), hleBios ? 5u : 0u);
        EXPECT_EQ(gpr(v1), hleBios ? 0u : 1u);
    }
}

TEST_F(Branches, ExecuteHleStopsBeforeTheReturnAddressEvenWithoutAJump) {
    // The second word lies at callbackReturn itself. The address has to be compared before each
    // instruction, not just after jumps, or v0 would end as 2.
    place(callbackReturn - 4, {addiu(v0, zero, 1), addiu(v0, zero, 2)});
    psxRegs->pc = callbackReturn - 4;
    intExecuteHLE();
    EXPECT_EQ(gpr(v0), 1u);
}

TEST_F(Branches, ExecuteBlockReturnsAfterItsFirstTakenBranch) {
    // A callback that returns at once leaves pc at the return address, the word there not run.
    place(callbackReturn, addiu(v0, zero, 1));
    place(programStart, {jr(ra), nop});
    gpr(ra) = callbackReturn;
    psxRegs->pc = programStart;
    psxInt.ExecuteBlock();
    EXPECT_EQ(psxRegs->pc, callbackReturn);
    EXPECT_EQ(gpr(v0), 0u);
}

// The address passed is that of the jump, yet the addiu before it must run too. The result is the
// content of the translation slot for the address where execution stopped.
TEST_F(Branches, ABlockForTheRecompilerRunsFromTheWordBeforeItsAddress) {
    constexpr u32 target = programStart + 0x40;
    place(programStart, {addiu(v0, zero, 1), j(target), addiu(v1, zero, 2)});
    const auto pages = psxRecLUT;
    mapTranslationSlots();
    ramTranslationSlot(target) = 0x1234;
    EXPECT_EQ(recIntExecuteBlock(programStart + 4), 0x1234u);
    // The slot and the table outlive this test, so both are put back before the remaining checks.
    ramTranslationSlot(target) = 0;
    psxRecLUT = pages;
    EXPECT_EQ(psxRegs->pc, target);
    EXPECT_EQ(gpr(v0), 1u);
    EXPECT_EQ(gpr(v1), 2u);
}

// The classes match the outcomes in the delay slot test above: addiu(v0, v0, 1) is class 1 for v0,
// addiu(v1, v0, 1) is class 2 and lui(v0, 0x1234) is class 3.
TEST(LoadDelay, ClassifiesTheUseOfARegister) {
    const auto word = [](Op op, u32 rs, u32 rt, u32 low = 0) { return iType(op, rs, rt, low); };
    // Fills register fields that the ordinary encoders leave at zero. SLL with a1 in its rs field,
    // for example, must still count as not using a1.
    const auto special = [](Funct funct, u32 rs, u32 rt, u32 rd) {
        return rType(funct, rs, rt, rd);
    };
    // 0 neither read nor written, 1 read and written, 2 only read, 3 only written.
    const struct {
        u32 r, word;
        int use;
    } cases[] = {
        // clang-format off
        {0, nop, 0},
        // SPECIAL words: shifts by an amount read rt alone, the others rs and rt; rd is written.
        {a1, sll(a1, a1, 1), 1}, {a1, sra(a1, v0, 1), 3}, {a1, srl(v0, a1, 1), 2},
        {a1, special(Funct::sll, a1, v0, v0), 0},
        {a1, sllv(a1, v0, a1), 1}, {a1, srav(a1, a1, v0), 1}, {a1, addu(a1, v0, v1), 3},
        {a1, subu(v0, v1, a1), 2}, {a1, slt(v0, a1, v1), 2}, {a1, srlv(v0, a1, v1), 2},
        {a1, nor(v0, v1, v0), 0},
        {a1, jr(a1), 2}, {a1, mthi(a1), 2}, {a1, mtlo(a1), 2}, {a1, special(Funct::jr, v0, a1, a1), 0},
        {a1, jalr(a1, v0), 3}, {a1, jalr(a1, a1), 1}, {a1, jalr(ra, a1), 2}, {a1, jalr(ra, v0), 0},
        {a1, mflo(a1), 3}, {a1, mfhi(a1), 3}, {a1, special(Funct::mfhi, a1, a1, v0), 0},
        {a1, divu(v0, a1), 2}, {a1, mult(a1, v0), 2}, {a1, multu(v0, a1), 2}, {a1, div_(a1, v0), 2},
        {a1, special(Funct::mult, v0, v1, a1), 0},
        {a1, special(Funct::syscall, a1, a1, a1), 0}, {a1, special(Funct{0x28}, a1, a1, a1), 0},
        // Branches read their operands; the link of BLTZAL and BGEZAL is left out, that of JAL not.
        {a1, bltz(a1, 0), 2}, {a1, bgez(a1, 0), 2}, {a1, bltzal(a1, 0), 2}, {a1, bgezal(a1, 0), 2},
        {ra, bgezal(a1, 0), 0}, {a1, word(Op::regimm, a1, 2), 0},
        {ra, jal(0), 3}, {a1, jal(0), 0}, {ra, j(0x0fffffff), 0},
        {a1, beq(v0, a1, 0), 2}, {a1, bne(a1, v0, 0), 2}, {a1, beq(v0, v1, 0), 0},
        {a1, blez(a1, 0), 2}, {a1, bgtz(a1, 0), 2}, {a1, word(Op::blez, v0, a1), 0},
        // Immediate arithmetic and plain loads read rs and write rt.
        {a1, lw(a1, 0, a1), 1}, {a1, addiu(a1, v0, 1), 3}, {a1, xori(v0, a1, 1), 2},
        {a1, lhu(a1, 0, v0), 3}, {a1, lb(v0, 0, a1), 2}, {a1, slti(a1, a1, 1), 1},
        {a1, sltiu(v0, a1, 1), 2}, {a1, andi(a1, v0, 1), 3}, {a1, ori(v0, a1, 1), 2},
        {a1, word(Op::addi, a1, v0), 2}, {a1, lh(a1, 0, v0), 3}, {a1, lbu(v0, 0, a1), 2},
        {a1, lui(a1, 1), 3}, {a1, word(Op::lui, a1, v0, 1), 0},
        // Coprocessor moves to and from rt.
        {a1, mfc0(a1, 12), 3}, {a1, copMove(Op::cop0, CopOp::cfc, a1, 12), 3},
        {a1, mtc0(a1, 12), 2}, {a1, copMove(Op::cop0, CopOp::ctc, a1, 12), 2},
        {a1, mfc0(v0, 5), 0}, {a1, word(Op::cop0, 16, a1, 0x10), 0},
        {a1, mfc2(a1, 0), 3}, {a1, cfc2(a1, 0), 3}, {a1, mtc2(a1, 0), 2}, {a1, ctc2(a1, 0), 2},
        {a1, mfc2(a1, 0) | 1, 0}, {a1, word(Op::cop2, 8, a1), 0},
        // LWL and LWR merge into rt, but need not wait for it.
        {a1, lwl(a1, 0, a1), 3}, {a1, lwr(a1, 0, v0), 3}, {a1, lwr(v0, 0, a1), 2},
        {a1, lwl(v0, 0, v1), 0},
        // Stores read rs and rt, the GTE's loads and stores rs alone.
        {a1, sb(a1, 0, v0), 2}, {a1, sh(v0, 0, a1), 2}, {a1, swl(a1, 0, v0), 2},
        {a1, sw(a1, 0, a2), 2}, {a1, swr(v0, 0, a1), 2}, {a1, sw(v0, 0, v1), 0},
        {a1, lwc2(a1, 0, v0), 0}, {a1, lwc2(0, 0, a1), 2}, {a1, swc2(0, 0, a1), 2},
        {a1, swc2(a1, 0, v0), 0},
        // Register 0 is no field of these words.
        {0, mult(a1, v0), 0}, {0, jr(a1), 0}, {0, mfhi(a1), 0}, {0, bgez(a1, 0), 0}, {0, beq(a1, v0, 0), 0},
        {0, blez(a1, 0), 0}, {0, mtc0(a1, 12), 0}, {0, mtc2(a1, 0), 0}, {0, sw(a1, 0, v0), 0},
        // Words that do nothing here.
        {a1, word(Op::cop1, 0, a1), 0}, {a1, word(Op{0x27}, a1, a1), 0}, {a1, word(Op::hle, a1, a1), 0},
        // clang-format on
    };
    for (const auto& c : cases)
        EXPECT_EQ(psxTestLoadDelay(c.r, c.word), c.use) << std::hex << c.word;
}
