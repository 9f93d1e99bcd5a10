// Loads and stores, and the instructions that are left to the interpreter. Every access is a call
// of an accessor, across which the cached registers stay where they are.
#include "bus/accessors.h"
#include "interpreter/interpreter.h"
#include "recompiler/block_compiler.h"
#include "recompiler/constants.h"
#include "recompiler/conventions.h"
#include "recompiler/emitters.h"
#include "recompiler/register_cache.h"

namespace recompiler {
namespace {

using arm::r0;
using arm::r1;

void emitAddress() {
    if (current().rs() == reg::zero)
        emitLoadSigned(r0, current().signedImm());
    else
        emitAddSigned(r0, regMapRead(current().rs()), current().signedImm());
}

// A load into register 0 still reads: an I/O register may care.
void load(u32 (*accessor)(u32 address)) {
    emitAddress();
    emitCall(accessor);
    if (const u32 rt = current().rt(); rt != reg::zero) {
        arm::mov(regMapWrite(rt), r0);
        regSetDirty(rt);
    }
}

void store(void (*accessor)(u32 address, u32 value)) {
    emitAddress();
    if (current().rt() == reg::zero)
        arm::mov(r1, arm::imm(0));
    else
        arm::mov(r1, regMapRead(current().rt()));
    emitCall(accessor);
}

void fallBack(void (*instruction)()) {
    emitInterpreterState();
    emitCall(instruction);
}

} // namespace

void emitInterpreterState() {
    regFlushAll();
    emitStoreConstant(field::pc, pc);
    emitStoreConstant(field::code, current().word);
}

// clang-format off
void recLB()   { load(psxMemReadS8); }
void recLBU()  { load(psxMemRead8); }
void recLH()   { load(psxMemReadS16); }
void recLHU()  { load(psxMemRead16); }
void recLW()   { load(psxMemRead32); }
void recSB()   { store(psxMemWrite8); }
void recSH()   { store(psxMemWrite16); }
void recSW()   { store(psxMemWrite32); }

void recLWL()  { fallBack(psxLWL); }
void recLWR()  { fallBack(psxLWR); }
void recSWL()  { fallBack(psxSWL); }
void recSWR()  { fallBack(psxSWR); }
void recDIV()  { fallBack(psxDIV); }
void recDIVU() { fallBack(psxDIVU); }
// clang-format on

} // namespace recompiler
