// The CPU core that translates guest code into ARM code, block by block.
#pragma once

#include "core/cpu_core.h"

#ifdef __arm__
constexpr bool hostHasRecompiler = true;
#else
constexpr bool hostHasRecompiler = false;
#endif

// Defined only where hostHasRecompiler. Its ExecuteBlock runs until pc is biosShellEntry. Reset and
// Clear may be called from inside the running guest, but Execute and ExecuteBlock may not.
extern const CpuCoreInterface psxRec;
