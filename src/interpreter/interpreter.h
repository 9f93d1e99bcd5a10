// The R3000A interpreter: the CPU core of hosts without a recompiler, and on every host the one
// that runs the high-level BIOS's callbacks.
#pragma once

#include "core/cpu_core.h"

// Its ExecuteBlock returns after one taken branch, jump or trap, and may be entered nested.
extern const CpuCoreInterface psxInt;

// Runs until pc is callbackReturn, looking before every instruction.
void intExecuteHLE();

// Runs a block from the word before `address`; returns the translation slot of the new pc, or 0.
u32 recIntExecuteBlock(u32 address);

// Instructions that translated code leaves to the interpreter. Each decodes psxRegs->code.
void psxLWL();
void psxLWR();
void psxSWL();
void psxSWR();
void psxDIV();
void psxDIVU();

// Runs the jump or branch in psxRegs->code, with pc at its delay slot, and says whether it was
// taken. The caller charges the cycles.
bool intExecuteBranch();

// Takes a software interrupt that Cause holds and Status allows.
void psxTestSWInts();

// What an instruction does with a general register whose load is still under way.
enum LoadDelayClass : int {
    registerUnused = 0,
    registerReadAndWritten = 1,
    registerRead = 2,
    registerWritten = 3,
};

LoadDelayClass psxTestLoadDelay(u32 r, u32 word);
