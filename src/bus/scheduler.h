// The machine's only clock.
#pragma once

#include "common/types.h"

// Lets `cycles` pass, which the caller has already added to the cycle counter: ends a frame,
// advances the root counters, fires the events that are due and delivers an interrupt, which
// changes pc. The CPU cores call it at the end of every block.
void update_hw(u32 cycles);
