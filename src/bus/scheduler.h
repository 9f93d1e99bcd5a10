// The machine's only clock.
#pragma once

#include "core/quiet_stretch.h"

// The two halves of update_hw, for a caller that has less to do itself after the first.
// This one lets the cycles pass if nothing falls due in them, and says whether it did.
inline bool passQuietly(u32 cycles) {
    if (cycles >= quietStretch.left) [[unlikely]]
        return false;
    quietStretch.left -= cycles;
    quietStretch.eighths += cycles / 8;
    return true;
}

void passEventfully(u32 cycles);

// Lets `cycles` pass, which the caller has already added to the cycle counter: ends a frame,
// advances the root counters, fires the events that are due and delivers an interrupt, which
// changes pc. The CPU cores call it at the end of every block.
inline void update_hw(u32 cycles) {
    if (!passQuietly(cycles))
        passEventfully(cycles);
}
