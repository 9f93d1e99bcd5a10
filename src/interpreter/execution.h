// Private to the interpreter: what its instruction handlers and its branches share.
#pragma once

#include "core/instruction.h"
#include "core/memory.h"
#include "core/registers.h"

namespace interpreter {

inline bool branch = false;  // A delay slot is running.
inline bool branch2 = false; // The block has ended.
inline u32 branchPC = 0;     // The target of the branch in progress.
inline u32 last_cycles = 0;  // The cycle up to which update_hw has been told.
// Set by a load from an I/O register: the value may change with time, or the load change the
// device.
inline bool readDevice = false;
// Set when a load in a delay slot has run the branch's target: the block has then run a word away
// from the straight line between its start and its branch.
inline bool ranTarget = false;

using Handler = void (*)();
extern const Handler psxBSC[64];

inline Instruction current() {
    return {psxRegs->code};
}

inline u32 rsValue() {
    return psxRegs->gpr[current().rs()];
}

inline u32 rtValue() {
    return psxRegs->gpr[current().rt()];
}

inline void setRegister(u32 number, u32 value) {
    if (number != reg::zero)
        psxRegs->gpr[number] = value;
}

inline void fetch() {
    psxRegs->code = peekGuest<u32>(psxRegs->pc);
    psxRegs->pc += 4;
}

inline void execute() {
    psxBSC[current().op()]();
}

inline void step() {
    fetch();
    ++psxRegs->cycle;
    execute();
}

// Tells update_hw of the cycles that it has not heard of yet.
void psxBranchTest();

void psxJ();
void psxJAL();
void psxJR();
void psxJALR();
void psxBEQ();
void psxBNE();
void psxBLEZ();
void psxBGTZ();
void psxBLTZ();
void psxBGEZ();
void psxBLTZAL();
void psxBGEZAL();
void psxHLE();

} // namespace interpreter
