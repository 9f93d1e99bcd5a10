#include "bus/root_counters.h"

#include "core/clocks.h"
#include "core/interrupts.h"

namespace {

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

void advance(u32 counter, u32 ticks) {
    const u32 count = countOf(counter);
    const u32 target = psxCounters.target[counter];
    if (count < target && count + ticks >= target)
        wrap(counter);
    else
        countOf(counter) = static_cast<u16>(count + ticks);
}

void advanceByLines(u32 counter, u32 cycles) {
    s32& countdown = psxCounters.hsyncCountdown;
    countdown = static_cast<s32>(static_cast<u32>(countdown) - cycles);
    if (countdown > 0)
        return;
    if (++countOf(counter) == psxCounters.target[counter])
        wrap(counter);
    countdown = cyclesPerLine();
}

} // namespace

void psxRcntInit() {
    psxCounters = {{noTarget, noTarget, noTarget}, 0, cyclesPerLine()};
}

void updateWrapValue(u32 counter, ZeroTarget zeroTarget) {
    const u32 target = ioRegister<u16>(io::counterTarget(counter));
    const bool usable = target != 0 || zeroTarget == ZeroTarget::kept;
    psxCounters.target[counter] =
        (modeOf(counter) & counterWrapsAtTarget) && usable ? target : noTarget;
}

void advanceRootCounters(u32 cycles) {
    advance(0, modeOf(0) & counter0CountsCycles ? cycles : cycles / 8);

    if (modeOf(1) & counter1CountsLines)
        advanceByLines(1, cycles);
    else
        advance(1, cycles);

    if (!(modeOf(2) & counter2Stopped))
        advance(2, modeOf(2) & counter2CountsEighths ? cycles / 8 : cycles);
}

int psxRcntFreeze(gzFile file, int mode) {
    const StatePiece piece(file, mode);
    piece.value(psxCounters.target[0]);
    piece.filler(4076);
    if (piece.loading()) {
        // Only counter 0's wrap value is stored.
        updateWrapValue(1, ZeroTarget::ignored);
        updateWrapValue(2, ZeroTarget::ignored);
    }
    return 0;
}
