// The CPU's exception entry, for system calls, software interrupts and the hardware line.
#pragma once

#include "common/types.h"

// Enters the exception at pc with `cause` as the whole Cause register, and returns the new pc.
// Under the high-level BIOS the exception has been served by then.
u32 psxException(u32 cause, u32 inDelaySlot);

// Takes a pending hardware interrupt, if a test was requested and Status allows it. A request that
// Status refuses is used up all the same.
void deliverInterrupt();
