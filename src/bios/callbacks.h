// Private to the high-level BIOS: how the kernel runs the guest's handlers.
#pragma once

#include "common/types.h"

namespace bios {

// Runs guest code on the interpreter, whichever core is active, until it returns. The registers
// stay as it has left them, with ra and pc at callbackReturn.
void psxBiosRunCallback(u32 address);

// While this is set no callback starts, and each one under way ends with its current block.
inline bool callbacksAbandoned = false;

} // namespace bios
