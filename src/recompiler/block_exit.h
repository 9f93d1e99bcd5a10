// What translated code calls to leave a block. Blocks are not chained: every exit charges its
// cycles, lets the hardware catch up, and is told where to go on.
#pragma once

#include "common/types.h"

namespace recompiler {

// Takes the present PsxCycleMult for all exits from now on.
void prepareCycleCharges();

// Leaves a block after `count` guest words, for guest address `newpc`. Returns the host address to
// go on at: the translation of the pc that an interrupt leaves, or returnToHost() if there is none
// or the core has been asked to exit.
u32 psxBranchTest_rec(u32 count, u32 newpc);

// The same for a block whose last word is the branch in psxRegs->code, left to the interpreter.
u32 exitByInterpretedBranch(u32 count);

} // namespace recompiler
