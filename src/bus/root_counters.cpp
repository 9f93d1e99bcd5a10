/*
 * Keeps the three root counters in step with guest time. Elapsed cycles are turned into ticks by
 * each counter's source, and reaching the wrap value resets the count and may raise an interrupt.
 * The scheduler asks how long nothing will happen and lets that stretch pass without touching the
 * counters; catchUpCounters later applies what has passed. Code that reads or changes the
 * registers must therefore settle them first.
 */
#include "bus/root_counters.h"

#include "core/clocks.h"
#include "core/interrupts.h"

#include <algorithm>

namespace {

// Treated like a real target, so a counter without one still wraps, and may interrupt, on reaching
// 0xffff.
constexpr u32 noTarget = 0xffff;
constexpr u32 linesPerSecond = 15734;

s32 cyclesPerLine() {
    return static_cast<s32>(PsxClock / linesPerSecond);
}

u16& countOf(u32 counter) {
    return ioRegister<u16>(io::counterCount(counter));
}

u32 modeOf(u32 counter) {
    return ioRegister(io::counterMode(counter));
}

// What the counter has overshot is dropped.
void wrap(u32 counter) {
    countOf(counter) = 0;
    if (modeOf(counter) & counterInterrupts)
        raiseInterrupt(counterIrq(counter));
}

// From 90 with a target of 100, 15 ticks give 0, not 5. A count already at or past its target runs
// on through 16 bits: 0xfff8 plus 0x10 gives 8, with no interrupt.
void advance(u32 counter, u32 ticks) {
    const u32 count = countOf(counter);
    const u32 target = psxCounters.target[counter];
    if (count < target && count + ticks >= target)
        wrap(counter);
    else
        countOf(counter) = static_cast<u16>(count + ticks);
}

// Counts at most one line in a call, and the cycles that ran over are dropped. The subtraction is
// unsigned because a large `cycles` could overflow a signed one.
void advanceByLines(u32 counter, u32 cycles) {
    s32& countdown = psxCounters.hsyncCountdown;
    countdown = static_cast<s32>(static_cast<u32>(countdown) - cycles);
    if (countdown > 0)
        return;
    if (++countOf(counter) == psxCounters.target[counter])
        wrap(counter);
    countdown = cyclesPerLine();
}

enum class Source { stopped, cycles, eighths, lines };

Source sourceOf(u32 counter) {
    const u32 mode = modeOf(counter);
    if (counter == 0)
        return mode & counter0CountsCycles ? Source::cycles : Source::eighths;
    if (counter == 1)
        return mode & counter1CountsLines ? Source::lines : Source::cycles;
    if (mode & counter2Stopped)
        return Source::stopped;
    return mode & counter2CountsEighths ? Source::eighths : Source::cycles;
}

void advanceAll(u32 cycles, u32 eighths) {
    for (u32 counter = 0; counter < rootCounterCount; ++counter) {
        switch (sourceOf(counter)) {
        case Source::stopped: break;
        case Source::cycles: advance(counter, cycles); break;
        case Source::eighths: advance(counter, eighths); break;
        case Source::lines: advanceByLines(counter, cycles); break;
        }
    }
}

// Until the counter reaches its wrap value, or runs over without one.
u32 ticksLeft(u32 counter) {
    // A count past its target is measured to the 16-bit overflow: 0xfff0 leaves 0x10 ticks. The
    // cap on the target matters for a loaded state, which supplies counter 0's as a full word.
    constexpr u32 overflow = 0x10000;
    const u32 count = countOf(counter);
    const u32 target = psxCounters.target[counter];
    return (count < target ? std::min(target, overflow) : overflow) - count;
}

// A lower bound on when the counter acts. Counting lines, it must stop at the next line and not
// just at the wrap, and a stopped counter sets no limit.
u32 cyclesLeft(u32 counter) {
    switch (sourceOf(counter)) {
    case Source::cycles: return ticksLeft(counter);
    case Source::eighths: return 8 * ticksLeft(counter);
    case Source::lines: return static_cast<u32>(std::max(psxCounters.hsyncCountdown, 0));
    default: return ~0u;
    }
}

} // namespace

void psxRcntInit() {
    psxCounters = {{noTarget, noTarget, noTarget}, 0, cyclesPerLine()};
    quietStretch = {};
}

// Reads both registers from the page, so a store must have landed there before the call.
void updateWrapValue(u32 counter, ZeroTarget zeroTarget) {
    const u32 target = ioRegister<u16>(io::counterTarget(counter));
    const bool usable = target != 0 || zeroTarget == ZeroTarget::kept;
    psxCounters.target[counter] =
        (modeOf(counter) & counterWrapsAtTarget) && usable ? target : noTarget;
}

void advanceRootCounters(u32 cycles) {
    advanceAll(cycles, cycles / 8);
}

u32 cyclesUntilCountersAct() {
    return std::min({cyclesLeft(0), cyclesLeft(1), cyclesLeft(2)});
}

// With a length of 500 and 380 left, 120 cycles are applied and the stretch goes on as 380 of 380.
// Eighths are summed per block, not taken from the total: three blocks of 12 cycles make 3, where
// 36 / 8 would make 4.
void catchUpCounters() {
    const auto [left, eighths, length] = quietStretch;
    if (length == left)
        return;
    quietStretch = {left, 0, left};
    psxCounters.vsyncAccumulator += length - left;
    advanceAll(length - left, eighths);
}

void releaseCounters() {
    catchUpCounters();
    endQuietStretch();
}

int psxRcntFreeze(gzFile file, int mode) {
    const StatePiece piece(file, mode);
    piece.value(psxCounters.target[0]);
    piece.filler(4076);
    // The state does not tell whether a target of 0 came from a word store, so it is taken as no
    // target.
    if (piece.loading()) {
        // Only counter 0's wrap value is stored.
        updateWrapValue(1, ZeroTarget::ignored);
        updateWrapValue(2, ZeroTarget::ignored);
    }
    return 0;
}
