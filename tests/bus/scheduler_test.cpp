/*
 * Moves the emulated clock forward by hand and compares the interrupts that update_hw leaves in
 * I_STAT with those that are due. Time advances through pass, and takeInterrupt then reads and
 * clears what came of it, so a check covers the stretch since the one before. The fixed tests pin
 * down single deadlines, and the last runs the scheduler beside PlainModel on random input and
 * stops at the first difference.
 */
#include "bus/accessors.h"
#include "bus/root_counters.h"
#include "bus/scheduler.h"
#include "common/config.h"
#include "core/clocks.h"
#include "core/dma.h"
#include "pad/serial_port.h"
#include "spu/spu.h"
#include "support/machine_test.h"

#include <algorithm>
#include <array>
#include <random>

namespace {

using Scheduler = MachineTest;

// As the program starts, before any test has set the clock.
const std::array clocksAtStart = {PsxClockMult, PsxClock, PsxPALClock, PsxNTSCClock, PsxCDClock};
const float cycleMultAtStart = PsxCycleMult;

void pass(u32 cycles) {
    psxRegs->cycle += cycles;
    update_hw(cycles);
}

// Clears the whole of I_STAT, not just the bit asked for, so any other interrupt raised by then is
// gone after the call.
bool takeInterrupt(u32 bit) {
    return std::exchange(I_STAT(), 0) & 1u << bit;
}

// The scheduler's rules with nothing put off: every call does every step.
struct PlainModel {
    u32 count[3] = {}, mode[3] = {}, target[3] = {}, wrapAt[3] = {0xffff, 0xffff, 0xffff};
    u32 frameCycles = 0;
    s32 lineCountdown = 33868800 / 15734;
    u32 clock = 33868800;
    s64 dmaCountdown = -1;

    // Bit 3 of the mode makes the counter wrap at its target. A target of 0 counts only after a
    // 32-bit write: mode 8 with target 0 wraps at 0 for a word and at 0xffff for a halfword.
    void deriveWrap(u32 n, bool word) {
        wrapAt[n] = (mode[n] & 8) && (word || target[n]) ? target[n] : 0xffff;
    }

    u32 wrap(u32 n) {
        count[n] = 0;
        return mode[n] & 0x50 ? 0x10 << n : 0;
    }

    u32 tick(u32 n, u32 ticks) {
        // The wrap is noticed on the way up, and the excess is lost: at 90 with a wrap at 100, 25
        // ticks give 0, not 15. A count already at 100 goes on to 125 and later rolls over past
        // 0xffff without an interrupt.
        if (count[n] < wrapAt[n] && count[n] + ticks >= wrapAt[n])
            return wrap(n);
        count[n] = (count[n] + ticks) & 0xffff;
        return 0;
    }

    // Returns the interrupts raised.
    u32 pass(u32 d) {
        u32 raised = 0;
        if ((frameCycles += d) >= clock / 60) {
            frameCycles = 0;
            raised |= 1;
        }
        // The remainder of the division is dropped at each call: 15 cycles make one tick and the
        // other 7 are never counted.
        raised |= tick(0, mode[0] & 0x100 ? d : d >> 3);
        if (!(mode[1] & 0x100)) {
            raised |= tick(1, d);
        } else if ((lineCountdown -= static_cast<s32>(d)) <= 0) {
            // At most one line per call, however long the stretch, and the countdown then restarts
            // whole. With a wrap at 0 the equality is met when 0xffff rolls over.
            count[1] = (count[1] + 1) & 0xffff;
            raised |= count[1] == wrapAt[1] ? wrap(1) : 0;
            lineCountdown = static_cast<s32>(clock / 15734);
        }
        if (!(mode[2] & 1))
            raised |= tick(2, mode[2] & 0x200 ? d >> 3 : d);
        // A countdown of 0 fires at the next call, even one of 0 cycles; -1 means that no transfer
        // is pending.
        if (dmaCountdown >= 0 && (dmaCountdown -= d) <= 0) {
            dmaCountdown = -1;
            raised |= 8;
        }
        return raised;
    }
};

} // namespace

TEST(Clocks, StartAtTheConsolesRate) {
    EXPECT_EQ(clocksAtStart, (std::array<u32, 5>{100, 33868800, 677376, 564480, 451584}));
    EXPECT_EQ(cycleMultAtStart, 2.0f);
}

TEST_F(Scheduler, AFrameEndsOnTimeAndDropsTheExcess) {
    const struct {
        int pal;
        u32 length, rate, samples;
    } timings[] = {{0, 564480, 60, 720}, {1, 677376, 50, 900}};
    ASSERT_EQ(SPU_init() | SPU_open(), 0);
    for (const auto& [pal, length, rate, samples] : timings) {
        Config.pal = pal;
        pass(length - 1);
        EXPECT_FALSE(takeInterrupt(0));
        scripted.sound.clear();
        pass(1);
        EXPECT_TRUE(takeInterrupt(0));
        // The desktop holds the emulation to this pace, and the sound is mixed for it.
        EXPECT_EQ(scripted.frameRate, rate);
        EXPECT_EQ(scripted.sound.size(), samples);
        // Three frames' worth in one call ends one frame, which makes four over both rounds. The
        // next round's length - 1 cycles stay quiet because nothing is carried over.
        pass(3 * length);
        EXPECT_TRUE(takeInterrupt(0));
    }
    SPU_close();
    EXPECT_EQ(scripted.frames, 4u);
}

TEST_F(Scheduler, AnEventFiresOnTimeAcrossTheWrapOfTheCycleCounter) {
    // 16 cycles before the wrap, so the event falls due at 0x54, a count lower than its start.
    psxRegs->cycle = 0xfffffff0;
    scheduleEvent(eventSio, 100);
    pass(99);
    EXPECT_FALSE(takeInterrupt(7));
    pass(1);
    EXPECT_TRUE(takeInterrupt(7));
    EXPECT_FALSE(isScheduled(eventSio));

    Config.sioIrqAlways = 1;
    scheduleEvent(eventSio, 0);
    pass(100);
    EXPECT_TRUE(isScheduled(eventSio));
}

// Each event's flag bit and its (start, delay) pair, as a state file holds them.
TEST_F(Scheduler, EachEventIsTimedFromItsOwnSlots) {
    const struct {
        u32 flag, slot;
        int sioIrqAlways;
    } cases[] = {
        {1u << 2, 2, 0},
        {1u << 18, 18, 0},
        {1u << 7, 7, 0},
        {1u << 24, 27, 0},
        {1u << 25, 29, 0},
        // The serial port's interrupt held on stops its own event alone.
        {1u << 7, 7, 1},
        {1u << 24, 27, 1},
    };
    for (const auto& [flag, slot, sioIrqAlways] : cases) {
        Config.sioIrqAlways = sioIrqAlways;
        const bool fires = !(sioIrqAlways && flag == 1u << 7);
        // The other slots hold nothing that could pass for this event's pair.
        std::ranges::fill(psxRegs->eventTiming, 0u);
        psxRegs->cycle = 5000;
        psxRegs->eventFlags = flag;
        // 10 of the 100 cycles have gone by at 5000, so the event is still pending at 5089 and due
        // at 5090.
        psxRegs->eventTiming[slot] = 4990;
        psxRegs->eventTiming[slot + 1] = 100;
        // As the loading of a state file does.
        endQuietStretch();
        pass(89);
        EXPECT_EQ(psxRegs->eventFlags, flag) << slot;
        pass(1);
        EXPECT_EQ(psxRegs->eventFlags & ~eventIrqCheck, fires ? 0u : flag) << slot;
    }
}

TEST_F(Scheduler, ACardCommandInterruptsAtEveryCall) {
    mcdst = 1;
    scheduleEvent(eventSio, 1000);
    for (int call = 0; call < 3; ++call) {
        pass(1);
        EXPECT_TRUE(takeInterrupt(7));
    }
    EXPECT_FALSE(isScheduled(eventSio));
}

TEST_F(Scheduler, QuietStretchesChangeNothingThatTheGuestCanSee) {
    std::mt19937 random(1);
    const auto below = [&](u32 limit) { return static_cast<u32>(random() % limit); };
    PlainModel model;
    I_STAT() = 0;
    DICR() = dicrEnable(DmaChannel::gpu);

    for (int step = 0; step < 1'000'000; ++step) {
        const u32 n = below(3);
        const bool word = below(2);
        const auto write = word ? psxMemWrite32 : psxMemWrite16;
        // About one step in 600 changes anything; the others just let time pass, which gives quiet
        // stretches room to form.
        switch (below(3000)) {
        case 0:
            write(io::counterMode(n), model.mode[n] = random() & 0x359);
            model.deriveWrap(n, word);
            break;
        case 1:
            // The shift favours small values, and a shift of 16 or 17 always gives the target 0
            // that deriveWrap treats apart.
            write(io::counterTarget(n), model.target[n] = below(0x10000) >> below(18));
            model.deriveWrap(n, word);
            break;
        case 2:
            write(io::counterCount(n), model.count[n] = 0xffff - (below(0x10000) >> below(18)));
            break;
        case 3: scheduleEvent(eventGpuDma, model.dmaCountdown = below(20000) >> below(16)); break;
        case 4:
            setClockPercent(2 + below(199));
            model.clock = PsxClock;
            break;
        }

        const u32 cycles = below(500) ? below(40) : below(100000);
        pass(cycles);
        ASSERT_EQ(std::exchange(I_STAT(), 0), model.pass(cycles)) << "step " << step;
        if (below(50) == 0) {
            ASSERT_EQ(psxMemRead16(io::counterCount(n)), model.count[n]) << "step " << step;
        }
    }
}
