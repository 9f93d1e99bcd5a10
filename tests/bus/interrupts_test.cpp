/*
 * Follows an interrupt from the device that raises it to the guest's handler. A raised interrupt
 * sets a bit in I_STAT, and a request in bit 31 of eventFlags makes update_hw test it against
 * I_MASK and the cop0 status. If it passes, psxException records the cause and the return address
 * and pc moves to the vector. The first tests drive these steps by hand, and the last two let
 * guest code with its own handler at 0x80 go through all of them.
 */
#include "bus/accessors.h"
#include "bus/exceptions.h"
#include "bus/scheduler.h"
#include "common/config.h"
#include "core/events.h"
#include "core/interrupts.h"
#include "platform/messages.h"
#include "spu/spu.h"
#include "support/machine_test.h"

using namespace mips;

namespace {

u32& cp0(u32 number) {
    return psxRegs->cp0[number];
}

// Exceptions go to the guest's vector, as under a BIOS image.
class Interrupts : public EachCoreTest {
protected:
    Interrupts() { Config.hleBios = 0; }
};

} // namespace

RUN_ON_EACH_CORE(Interrupts);

TEST_P(Interrupts, TheSpuRaisesNumberNine) {
    I_STAT() = 0;
    psxRegs->eventFlags = 0;
    SPUirq();
    EXPECT_EQ(I_STAT(), 1u << 9);
    EXPECT_EQ(psxRegs->eventFlags, 1u << 31);
}

TEST_P(Interrupts, AnAcknowledgeKeepsWhatIsWrittenAndUnmasked) {
    EXPECT_EQ(psxMemRead32(io::interruptStatus), 0x200u);
    // 0x0f & 0xfffffffe & 0x205 is 4. Bit 9 is held on here and comes back where the mask passes
    // it, which makes 0x204; with a mask of 5 it stays out.
    for (const auto& [mask, left] : {std::pair{0x205u, 0x204u}, {0x005u, 0x004u}}) {
        I_STAT() = 0x0f;
        I_MASK() = mask;
        psxMemWrite32(io::interruptStatus, 0xfffffffe);
        EXPECT_EQ(I_STAT(), left);
    }
    I_STAT() = 0x10001;
    // A halfword store acts on the low half alone, so bit 16 stays.
    psxMemWrite16(io::interruptStatus, 0);
    EXPECT_EQ(I_STAT(), 0x10000u);
    // A byte store to either register is plain memory.
    I_MASK() = 0;
    psxMemWrite8(io::interruptStatus, 0x05);
    psxMemWrite8(io::interruptMask, 0x02);
    EXPECT_EQ(I_STAT(), 0x10005u);
    EXPECT_EQ(I_MASK(), 0x02u);
    EXPECT_EQ(psxMemRead8(io::interruptStatus), 0x05u);
    EXPECT_EQ(psxRegs->eventFlags, 0u);
}

TEST_P(Interrupts, AnExceptionRecordsWhereAndWhy) {
    const struct {
        u32 status, inDelaySlot, cause, epc, vector, newStatus;
    } cases[] = {
        {0x10900001, 0, 0x20, 0x80010010, 0x80000080, 0x10900004},
        {0x0040003f, 0, 0x20, 0x80010010, 0xbfc00180, 0x0040003c},
        {0x00000003, 1, 0x80000020, 0x8001000c, 0x80000080, 0x0000000c},
    };
    // The low six status bits move up by two and the highest pair falls out, so 0x3f becomes 0x3c.
    // Status bit 22 selects the vector in the ROM. In a delay slot, epc is the branch one word
    // before pc, and bit 31 of cause is set.
    for (const auto& c : cases) {
        psxRegs->pc = 0x80010010;
        cp0(cop0::status) = c.status;
        EXPECT_EQ(psxException(0x20, c.inDelaySlot), c.vector);
        EXPECT_EQ(cp0(cop0::cause), c.cause);
        EXPECT_EQ(cp0(cop0::epc), c.epc);
        EXPECT_EQ(cp0(cop0::status), c.newStatus);
    }
    EXPECT_STREQ(__sysmsg, "bd set!!!\n");
}

TEST_P(Interrupts, ARefusedInterruptWaitsForTheNextRequest) {
    psxRegs->pc = programStart;
    // Status needs both bits, and the mask the pending one.
    for (const auto& [status, mask] :
         {std::pair{0x001u, 1u}, {0x400u, 1u}, {0x401u, 0xfffffdfeu}}) {
        I_MASK() = mask;
        cp0(cop0::status) = status;
        I_STAT() = 0x201;
        requestInterruptTest();
        update_hw(1);
        EXPECT_EQ(psxRegs->pc, programStart) << status;
        EXPECT_EQ(I_STAT(), 0x201u) << status;
        // The request is used up even though the interrupt was refused.
        EXPECT_EQ(psxRegs->eventFlags & (1u << 31), 0u) << status;
    }
    // Everything now allows the interrupt, but setting the registers directly makes no request, so
    // update_hw leaves pc alone. The halfword store to the mask below makes one.
    I_MASK() = 1;
    cp0(cop0::status) = 0x401;
    update_hw(1);
    EXPECT_EQ(psxRegs->pc, programStart);

    psxMemWrite16(io::interruptMask, 1);
    update_hw(1);
    EXPECT_EQ(psxRegs->pc, 0x80000080u);
    EXPECT_EQ(cp0(cop0::cause), 0x400u);
    EXPECT_EQ(cp0(cop0::epc), programStart);
}

TEST_P(Interrupts, AnInterruptRaisedWhileTimePassesIsDeliveredAtOnce) {
    const struct {
        u32 mask, cycles;
    } cases[] = {
        {0x001, 564480}, // by the frame's end
        {0x080, 400},    // by the handler of the serial port's event
    };
    for (const auto& [mask, cycles] : cases) {
        psxRegs->pc = programStart;
        cp0(cop0::status) = 0x401;
        // The exception of the round before changed pc, status and the pending bits, so each round
        // sets them again.
        I_STAT() = psxRegs->eventFlags = 0;
        I_MASK() = mask;
        scheduleEvent(eventSio, 400);
        // No guest code runs here, so the test moves the cycle count itself before update_hw looks
        // for events that are due.
        psxRegs->cycle += cycles;
        update_hw(cycles);
        EXPECT_EQ(psxRegs->pc, 0x80000080u) << cycles;
        EXPECT_EQ(cp0(cop0::epc), programStart) << cycles;
    }
}

TEST_P(Interrupts, OnlyAGteCommandAtEpcLosesItsCommandBitAndOnlyUnderABiosImage) {
    const struct {
        int hleBios;
        u32 before, after;
    } cases[] = {
        {0, 0x4a180001, 0x48180001}, {0, 0x4b000000, 0x49000000}, {0, 0x4e000000, 0x4e000000},
        {1, 0x4a180001, 0x4a180001}, {1, 0x4b000000, 0x4b000000},
    };
    // The bit that is lost is 0x02000000. 0x4e000000 has it as well, but its opcode is not the
    // GTE's, so it stays whole.
    for (const auto& [hleBios, before, after] : cases) {
        Config.hleBios = hleBios;
        place(programStart, before);
        psxRegs->pc = programStart;
        psxException(0x400, 0);
        EXPECT_EQ(psxMemRead32(programStart), after) << hleBios;
    }
}

TEST_P(Interrupts, AGuestCountsTimerInterruptsForOneFrame) {
    // The handler counts counter 2's interrupts in s1 and frames in s2.
    place(0x80, {lw(k0, 0x1070, s0), sw(zero, 0x1070, s0), andi(k1, k0, 1), addu(s2, s2, k1),
                 srl(k0, k0, 6), andi(k0, k0, 1), addu(s1, s1, k0), mfc0(k0, cop0::epc), nop,
                 jr(k0), rfe});
    // The mask 0x41 lets through the frame's bit 0 and counter 2's bit 6. The loop then spins
    // until the handler has counted a frame in s2.
    ASSERT_TRUE(run({lui(s0, 0x1f80), li(t0, 50000), sh(t0, 0x1128, s0), li(t0, 0x58),
                     sh(t0, 0x1124, s0), li(t0, 0x41), sw(t0, 0x1074, s0), li(t0, 0x401),
                     mtc0(t0, cop0::status), beq(s2, zero, -1), nop}));
    // The counter starts over every 50000 cycles, so 11 whole rounds fit into a frame of 564480.
    EXPECT_EQ(gpr(s1), 564480u / 50000);
    EXPECT_EQ(gpr(s2), 1u);
}

TEST_P(Interrupts, ADmaCompletionIsTakenAtTheNextBranch) {
    // The handler counts the interrupts in s1.
    place(0x80, {sw(zero, 0x1070, s0), addiu(s1, s1, 1), mfc0(k0, cop0::epc), nop, jr(k0), rfe});
    // Mask, status and channel are ready before the transfer starts, so its completion makes the
    // one request that the second branch finds. s2 copies the count right after that branch, so an
    // interrupt taken any later would leave it at 0.
    ASSERT_TRUE(run({lui(s0, 0x1f80), li(t0, 1 << 3), sw(t0, 0x1074, s0), li(t0, 0x401),
                     mtc0(t0, cop0::status), li(t0, 0x08000000), sw(t0, 0x10f0, s0),
                     li(t0, 1 << 22), sw(t0, 0x10f4, s0),
                     // The mask's own request is used up here.
                     beq(zero, zero, 0), nop, //
                     li(t0, 0x80100010), sw(t0, 0x10e0, s0), li(t0, 4), sw(t0, 0x10e4, s0),
                     li(t0, 0x11000002), sw(t0, 0x10e8, s0), //
                     beq(zero, zero, 0), nop, addu(s2, s1, zero)}));
    EXPECT_EQ(gpr(s2), 1u);
    // No frame has ended, so the interrupt did not have to wait for one.
    EXPECT_EQ(scripted.frames, 0u);
}
