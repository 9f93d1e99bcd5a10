// Random guest programs for the recompiler. Both need a TestMachine on that core, for themselves.
#pragma once

#include "common/types.h"

#include <string>

// Runs the program of this seed on both cores. Empty if they end alike; otherwise the seed, the
// differences and both listings.
std::string compareCores(u32 seed);

// Runs code without any manners under the high-level BIOS for a while: every opcode, wild
// jumps, traps, stores over itself, and resets of the core. All that it has to do is return.
void runHostileGuest(u32 seed);
