// The three root counters. Their count, mode and target registers live in the hardware page.
#pragma once

#include "common/state_piece.h"
#include "core/io_page.h"

constexpr u32 rootCounterCount = 3;

namespace io {
constexpr u32 counterCount(u32 counter) {
    return rootCounters + 0x10 * counter;
}
constexpr u32 counterMode(u32 counter) {
    return counterCount(counter) + 4;
}
constexpr u32 counterTarget(u32 counter) {
    return counterCount(counter) + 8;
}
} // namespace io

// Mode register.
constexpr u32 counter2Stopped = 1u << 0;
constexpr u32 counterWrapsAtTarget = 1u << 3;
constexpr u32 counterInterrupts = 1u << 4 | 1u << 6; // Either bit is enough.
constexpr u32 counter0CountsCycles = 1u << 8;        // Else every eighth cycle.
constexpr u32 counter1CountsLines = 1u << 8;         // Else cycles.
constexpr u32 counter2CountsEighths = 1u << 9;       // Else cycles.

struct RootCounterState {
    u32 target[rootCounterCount]; // The value at which each counter wraps.
    u32 vsyncAccumulator;         // Cycles since the last frame ended.
    s32 hsyncCountdown;           // Cycles until the next horizontal blank.
};

inline RootCounterState psxCounters;

void psxRcntInit();

// A word store takes a target of 0 at its word; everything else reads it as "no target".
enum class ZeroTarget { ignored, kept };

// Derives a counter's wrap value from its mode and target registers.
void updateWrapValue(u32 counter, ZeroTarget zeroTarget);

void advanceRootCounters(u32 cycles);

// For so many cycles no counter wraps and no horizontal blank is counted.
u32 cyclesUntilCountersAct();

// During a quiet stretch the count registers and psxCounters fall behind. This brings them up to
// date, for whoever is about to read them.
void catchUpCounters();

// The same for whoever may also change them, or a mode or target.
void releaseCounters();

// Loading expects the hardware page to be in place already.
int psxRcntFreeze(gzFile file, int mode);
