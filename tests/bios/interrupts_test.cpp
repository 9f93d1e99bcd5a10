#include "bios/kernel_calls.h"
#include "bus/exceptions.h"
#include "bus/io_map.h"
#include "bus/root_counters.h"
#include "core/interrupts.h"
#include "machine/machine.h"

namespace {

constexpr Call SetRCnt{0xb0, 0x02}, GetRCnt{0xb0, 0x03}, StartRCnt{0xb0, 0x04};
constexpr Call StopRCnt{0xb0, 0x05}, ResetRCnt{0xb0, 0x06};
constexpr u32 counter0 = 0xf2000000, verticalBlank = 0xf2000003;

// Words that handlers count in, and the kernel's records of them.
constexpr u32 count = buffer, otherCount = buffer + 4;
constexpr u32 queueRecord = otherBuffer, jumpBuffer = otherBuffer + 0x100;

const Code enterCritical = {ori(a0, zero, 1), syscall_};
const Code exitCritical = {ori(a0, zero, 2), syscall_};
const Code acknowledgeAll = {lui(t2, 0x1f80), sh(zero, 0x1070, t2)};
const Code spoilRegisters = {li(at, 0), li(s1, 0), li(sp, 0), mthi(zero), mtlo(zero)};

class Interrupts : public KernelTest {
protected:
    Interrupts() { Config.spuIrqAlways = 0; }

    static void onVerticalBlank(const Code& handler) {
        place(handlerCode, handler);
        enableEvent(verticalBlank, 2, modeHandler, handlerCode);
        call(sys::StartPAD);
    }

    static void hook(const Code& code) {
        place(otherCode, code);
        place(jumpBuffer, {otherCode, 0x801f0000, 0, 0x50});
        call(sys::HookEntryInt, {jumpBuffer});
    }

    // Runs a loop that must find its registers as it left them, until the count has got so far.
    static void runUntilCount(u32 wanted) {
        ASSERT_TRUE(run({li(at, 10), li(s1, 11), li(sp, 12), mthi(s1), mtlo(sp), li(s2, count),
                         lw(s3, 0, s2), nop, sltiu(s3, s3, wanted), bne(s3, zero, -4), nop}));
        EXPECT_EQ(word(count), wanted);
        EXPECT_EQ((std::array{gpr(at), gpr(s1), gpr(sp), psxRegs->hi, psxRegs->lo}),
                  (std::array{10u, 11u, 12u, 11u, 12u}));
        EXPECT_EQ(psxRegs->cp0[cop0::status] & 0x401, 0x401u);
    }
};

} // namespace

RUN_ON_EACH_CORE(Interrupts);

TEST_P(Interrupts, CriticalSectionsHoldThemOff) {
    onVerticalBlank(function(increment(count)));
    gpr(v0) = untouched;
    ASSERT_TRUE(run(enterCritical));
    runFrames(2);
    EXPECT_EQ(word(count), 0u);
    EXPECT_EQ(psxRegs->cp0[cop0::status] & 0x401, 0u);
    ASSERT_TRUE(run(exitCritical));
    EXPECT_EQ(gpr(v0), untouched);
    runUntilCount(1);
}

TEST_P(Interrupts, RunTheEventsHandlerAndThenTheQueueInOrder) {
    onVerticalBlank(function({li(t4, 1), spoilRegisters}));
    // Each appends its s0 as a digit.
    place(otherCode, function({sll(t4, t4, 4), or_(t4, t4, s0), li(t2, otherCount), sw(t4, 0, t2),
                               increment(count)}));
    place(queueRecord, {0u, otherCode, 2, 0u, otherCode, 3});
    EXPECT_EQ(call(sys::SysEnqIntRP, {7, queueRecord + 12}), 0u);
    call(sys::SysEnqIntRP, {0, queueRecord + 1});
    call(sys::SysEnqIntRP, {8, queueRecord});
    runUntilCount(4);
    EXPECT_EQ(word(otherCount), 0x123u);
    EXPECT_EQ(scripted.frames, 2u);
    EXPECT_EQ(I_STAT(), 0u);

    call({0xc0, 0x03}, {0});
    runUntilCount(5);
    EXPECT_EQ(word(otherCount), 0x13u);
}

TEST_P(Interrupts, ComeFromARootCounterAtItsPace) {
    place(handlerCode, function(increment(otherCount)));
    enableEvent(counter0 + 2, 2, modePolled, handlerCode);
    // A frame of 564480 cycles is 9.4 times this target.
    call(SetRCnt, {counter0 + 2, 60000, 0x1100});
    EXPECT_EQ(call(StartRCnt, {counter0 + 2}), 1u);
    ASSERT_TRUE(run(exitCritical));
    runFrames(1);
    EXPECT_EQ(word(otherCount), 9u);

    call(StopRCnt, {counter0 + 2});
    runFrames(1);
    EXPECT_EQ(word(otherCount), 9u);
}

TEST_P(Interrupts, CounterCallsSetTheRegisters) {
    const struct {
        u32 counter, target, flags, mode, wrap;
    } cases[] = {
        {1, 0x1234, 0x1100, 0x58, 0x1234},
        {2, 100, 0x0001, 0x200, 0xffff},
        {0, 0x10000, 0x0111, 0x109, 0xffff},
        // Bit 0 picks the other clock: 0x100 for counters 0 and 1, 0x200 for counter 2.
        {1, 0x10005, 0x0001, 0x100, 0xffff},
        {2, 0x20, 0x0110, 0x09, 0x20},
        {1, 0x30, 0xeeee, 0x00, 0xffff},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(SetRCnt, {c.counter, c.target, c.flags}), untouched);
        EXPECT_EQ(psxHwRead32(io::counterMode(c.counter)), c.mode);
        EXPECT_EQ(psxHwRead32(io::counterTarget(c.counter)), c.target);
        EXPECT_EQ(psxCounters.target[c.counter], c.wrap);
    }

    call(SetRCnt, {2, 5000, 0x110}); // Stopped.
    psxHwWrite32(io::counterCount(2), 4000);
    EXPECT_EQ(call(GetRCnt, {6}), 4000u);
    // Where a fourth counter's count would lie is a plain word that the guest may fill.
    psxHwWrite32(0x1f801130, 3000);
    EXPECT_EQ(call(GetRCnt, {7}), 0u);
    call(ResetRCnt, {2});
    EXPECT_LT(call(GetRCnt, {2}), 100u);
    EXPECT_EQ(psxCounters.target[2], 0xffffu);

    // Counter 3 is the vertical blank, which has no registers.
    EXPECT_EQ(call(SetRCnt, {7, 0x4321, 0x1100}), untouched);
    EXPECT_EQ(gpr(a0), 3u);

    for (const auto& [counter, bit] : {std::pair{3u, 0x01u}, {1, 0x20}, {2, 0x40}}) {
        I_MASK() = 0;
        EXPECT_EQ(call(StartRCnt, {counter}), 1u);
        EXPECT_EQ(I_MASK(), bit) << counter;
    }
}

TEST_P(Interrupts, RunTheHandlersOfThePendingSourcesInOrder) {
    // Each handler appends its digit: 1-3 for counters 0-2, 4 for the vertical blank. Whether a
    // handler runs does not depend on its event's mode, only on its status.
    for (u32 source = 0; source < 4; ++source) {
        const u32 code = handlerCode + 0x40 * source;
        place(code, function({li(t2, count), lw(t3, 0, t2), nop, sll(t3, t3, 4),
                              ori(t3, t3, source + 1), sw(t3, 0, t2)}));
        const u32 handle =
            enableEvent(counter0 + source, 2, source % 2 ? modePolled : modeHandler, code);
        if (source == 1)
            call({0xb0, 0x0d}, {handle}); // Disabled: its interrupt is acknowledged all the same.
    }
    call(sys::PAD_init, {0, otherCount});
    // With a hook the kernel leaves pending what it has not acknowledged itself.
    hook(callCode(sys::ReturnFromException));

    const struct {
        u32 pending, digits, after;
    } cases[] = {
        {0x01, 0x4, 0x01},   {0x10, 0x1, 0x00}, {0x20, 0x0, 0x00},  {0x40, 0x3, 0x00},
        {0x71, 0x413, 0x01}, {0x04, 0x0, 0x04}, {0x54, 0x13, 0x04}, {0x0c, 0x0, 0x04},
    };
    for (const auto& c : cases) {
        psxRegs->cp0[cop0::status] = 0x10900401;
        I_MASK() = 0x75;
        I_STAT() = c.pending;
        place(count, 0u);
        place(otherCount, 0u);
        psxException(causeHardwareLine, 0);
        EXPECT_EQ(word(count), c.digits) << std::hex << c.pending;
        EXPECT_EQ(I_STAT(), c.after) << std::hex << c.pending;
        // The word of PAD_init is filled at every interrupt, whatever its source.
        EXPECT_EQ(word(otherCount), 0xffffffff) << std::hex << c.pending;
        EXPECT_EQ(psxRegs->pc, otherCode);
    }
}

// An interrupt with nothing registered, a system call that asks for nothing, and any other
// exception each go back with every register as it was.
TEST_P(Interrupts, ExceptionsWithNothingToDoResumeWithEveryRegister) {
    constexpr u32 status = 0x10900401, resume = programStart + 8;
    constexpr u32 addressError = 4 << 2, breakpoint = 9 << 2;
    const struct {
        u32 cause, inDelaySlot, pc, pending;
    } cases[] = {
        {causeHardwareLine, 0, resume, 0},   {causeHardwareLine, 1, resume, 0},
        {causeSyscall, 0, resume + 4, 0x71}, {causeSyscall, 1, resume, 0x71},
        {addressError, 0, resume, 0x71},     {addressError, 1, resume, 0x71},
        {breakpoint, 0, resume, 0x71},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.cause << " " << c.inDelaySlot);
        for (u32 r = 1; r < 32; ++r)
            gpr(r) = 0x01010101 * r;
        psxRegs->lo = 0x10;
        psxRegs->hi = 0x20;
        psxRegs->pc = resume;
        psxRegs->cp0[cop0::status] = status;
        I_MASK() = I_STAT() = 0x71;
        const auto before = std::to_array(psxRegs->gpr);

        psxException(c.cause, c.inDelaySlot);
        EXPECT_EQ(std::to_array(psxRegs->gpr), before);
        EXPECT_EQ((std::array{psxRegs->lo, psxRegs->hi, psxRegs->pc}),
                  (std::array{0x10u, 0x20u, c.pc}));
        EXPECT_EQ(psxRegs->cp0[cop0::status], status);
        EXPECT_EQ(I_STAT(), c.pending);
    }
}

TEST_P(Interrupts, LeaveThroughTheHookWhichReturnsFromThem) {
    // It reports v0, s0, I_STAT and Status.
    hook({li(t2, otherCount), sw(v0, 0, t2), sw(s0, 4, t2), lui(t3, 0x1f80), lw(t3, 0x1070, t3),
          nop, sw(t3, 8, t2), mfc0(t3, cop0::status), nop, sw(t3, 12, t2), acknowledgeAll,
          ori(a0, zero, 0), syscall_, increment(count), spoilRegisters,
          callCode(sys::ReturnFromException)});
    call(sys::StartPAD);
    runUntilCount(3);
    EXPECT_EQ(scripted.frames, 3u);
    // The hook runs with the interrupt's mode still pushed: enabled before, disabled now.
    EXPECT_EQ((std::array{word(otherCount), word(otherCount + 4), word(otherCount + 8),
                          word(otherCount + 12) & 0x0f}),
              (std::array{1u, 0x50u, 1u, 0x04u}));

    call({0xb0, 0x18});
    runFrames(2);
    EXPECT_EQ(word(count), 3u);
}

TEST_P(Interrupts, AHookThatHasNotReturnedEndsWithTheGame) {
    hook({j(otherCode), nop});
    psxRegs->pc = programStart + 0x40;
    psxRegs->cp0[cop0::status] = 0x10900401;
    I_MASK() = I_STAT() = 1;
    psxException(causeHardwareLine, 0);
    ASSERT_EQ(psxRegs->pc, otherCode);

    // The next game's system call leaves EPC and Cause as its own exception set them.
    psxReset();
    ASSERT_TRUE(run({ori(a0, zero, 0), syscall_, mfc0(s1, cop0::epc), mfc0(s2, cop0::cause), nop}));
    EXPECT_EQ(gpr(s1), programStart + 4);
    EXPECT_EQ(gpr(s2) & 0x8000007c, causeSyscall);
}

TEST_P(Interrupts, SurviveASystemCallInAHandler) {
    onVerticalBlank(function({ori(a0, zero, 0), syscall_, increment(count), spoilRegisters}));
    runUntilCount(2);
}

TEST_P(Interrupts, SurviveAnotherInterruptInAHandler) {
    // The queued handler lets counter 0 interrupt it, and waits for that.
    place(handlerCode, function(increment(otherCount)));
    enableEvent(counter0, 2, modeHandler, handlerCode);
    constexpr u32 waiter = handlerCode + 0x400;
    place(waiter, function({lui(t2, 0x1f80),
                            lw(t3, 0x1070, t2),
                            nop,
                            andi(t3, t3, 1),
                            bne(t3, zero, 3),
                            nop,
                            jr(ra),
                            nop,
                            acknowledgeAll,
                            spoilRegisters,
                            li(s4, otherCount),
                            sw(zero, 0, s4),
                            callCode(SetRCnt, {0, 5000, 0x1101}),
                            lui(t2, 0x1f80),
                            sw(zero, 0x1100, t2),
                            exitCritical,
                            lw(t3, 0, s4),
                            nop,
                            beq(t3, zero, -3),
                            nop,
                            callCode(ResetRCnt, {0}),
                            increment(count)}));
    place(queueRecord, {0u, waiter});
    call(sys::SysEnqIntRP, {0, queueRecord});
    call(StartRCnt, {0});
    call(sys::StartPAD);
    runUntilCount(2);

    // The inner interrupt's ReturnFromException is not the outer one's.
    hook(callCode(sys::ReturnFromException));
    runUntilCount(4);
}

TEST_P(Interrupts, TakenAsAHandlerReturnsLeaveItReturned) {
    // The event's handler asks for the SPU's interrupt, which the setting holds set, as it returns.
    // The queued handler is lost in empty memory below RAM and runs on, without a jump, into the
    // handlers' return address. The event's handler has returned all the same: the word there does
    // not run.
    Config.spuIrqAlways = 1;
    place(handlerCode, {lui(t2, 0x1f80), ori(t3, zero, 0x200), sh(t3, 0x1074, t2),
                        sh(t3, 0x1070, t2), jr(ra), nop});
    enableEvent(0xf3000000, 1, modeHandler, handlerCode);
    place(queueRecord, {0u, 0x7fff1000});
    call(sys::SysEnqIntRP, {0, queueRecord});
    ASSERT_TRUE(run(exitCritical));
    Code straight = {lui(t2, 0x1f80), sh(zero, 0x1074, t2)};
    straight.resize(0x1000 / 4, nop);
    place(0x80000000, straight);
    place(0x80001000, {addiu(v1, v1, 1), j(0x80001000), nop});

    // DeliverEvent through its trap word, since the table that leads there is gone.
    ASSERT_TRUE(run({li(a0, 0xf3000000), li(a1, 1), li(ra, programStart + 36), ori(t1, zero, 7),
                     trap(2), nop}));
    EXPECT_EQ(I_MASK(), 0u);
    EXPECT_EQ(gpr(v1), 0u);
}

TEST_P(Interrupts, EndWhenAHandlerReturnsFromTheException) {
    // From inside a further callback, and far more often than callbacks may nest.
    place(otherCode, {increment(count), spoilRegisters, acknowledgeAll,
                      callCode(sys::ReturnFromException), increment(otherCount)});
    enableEvent(0xf3000000, 1, modeHandler, otherCode);
    place(handlerCode,
          function({callCode(sys::DeliverEvent, {0xf3000000, 1}), increment(otherCount)}));
    enableEvent(counter0 + 1, 2, modeHandler, handlerCode);
    place(queueRecord, {0u, handlerCode});
    call(sys::SysEnqIntRP, {0, queueRecord});
    call(SetRCnt, {1, 3000, 0x1100});
    call(StartRCnt, {1});
    ASSERT_TRUE(run(exitCritical));
    runUntilCount(100);
    EXPECT_EQ(word(otherCount), 0u);
}

TEST_P(Interrupts, ThatNestWithoutEndAreCutOff) {
    // The handler asks for its own interrupt again before it has acknowledged it.
    onVerticalBlank({increment(count), exitCritical, lui(t2, 0x1f80), ori(t3, zero, 1),
                     sh(t3, 0x1074, t2), jr(ra), nop});
    runFrames(2);
    EXPECT_GT(word(count), 4u);
    EXPECT_EQ(psxRegs->pc & ~0xffu, programStart);
}

TEST_P(Interrupts, FillThePadBuffersAsFarAsTheyGo) {
    constexpr u32 first = otherBuffer + 1, second = otherBuffer + 0x41, padWord = buffer;
    scripted.held = button::up | button::a;
    putBytes(otherBuffer, Bytes(0x80, 0xee));
    EXPECT_EQ(call(sys::InitPAD, {first, 34, second, 3}), 1u);
    call(sys::PAD_init, {0, padWord});
    EXPECT_EQ(word(padWord), 0xffffffff);
    runFrames(1);
    EXPECT_EQ(guestBytes(first, 5), (Bytes{0, 0x41, 0xef, 0x7f, 0xee}));
    EXPECT_EQ(guestBytes(second, 4), (Bytes{0, 0xff, 0xff, 0xee}));
    EXPECT_EQ(word(padWord), 0xffffef7f);

    call(sys::InitPAD, {first, 34, second, 34});
    runFrames(1);
    EXPECT_EQ(guestBytes(second + 31, 2), (Bytes{0xff, 0xee}));

    // StopPAD forgets both buffers, but not the word of PAD_init.
    call({0xb0, 0x14});
    scripted.held = 0;
    putBytes(otherBuffer, Bytes(0x80, 0xee));
    runFrames(1);
    EXPECT_EQ(guestBytes(otherBuffer, 0x80), Bytes(0x80, 0xee));
    EXPECT_EQ(word(padWord), 0xffffffff);
}
