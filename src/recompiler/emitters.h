// One emitter for each instruction. It finds its word in current() and pc at the word after it,
// and writes ARM code at recMem.
#pragma once

#include "common/types.h"

namespace recompiler {

// clang-format off
// branch_emitters.cpp. Jumps and branches compile their own delay slots.
void recJ(), recJAL(), recJR(), recJALR(), recSYSCALL(), recHLE();
void recBEQ(), recBNE(), recBLEZ(), recBGTZ(), recBLTZ(), recBGEZ(), recBLTZAL(), recBGEZAL();

// alu_emitters.cpp
void recADD(), recSUB(), recAND(), recOR(), recXOR(), recNOR(), recSLT(), recSLTU();
void recADDI(), recSLTI(), recSLTIU(), recANDI(), recORI(), recXORI(), recLUI();
void recSLL(), recSRL(), recSRA(), recSLLV(), recSRLV(), recSRAV();
void recMFHI(), recMFLO(), recMTHI(), recMTLO(), recMULT(), recMULTU();

// memory_emitters.cpp
void recLB(), recLBU(), recLH(), recLHU(), recLW(), recSB(), recSH(), recSW();
void recLWL(), recLWR(), recSWL(), recSWR(), recDIV(), recDIVU();

// coprocessor_emitters.cpp
void recMFC0(), recMTC0(), recRFE();
void recMFC2(), recMTC2(), recCFC2(), recCTC2(), recLWC2(), recSWC2();
void recRTPS(), recRTPT(), recNCLIP(), recAVSZ3(), recAVSZ4();
void recNCS(), recNCT(), recNCCS(), recNCCT(), recNCDS(), recNCDT(), recCC(), recCDP();
void recDCPL(), recDPCS(), recDPCT(), recINTPL();
void recOP(), recMVMVA(), recSQR(), recGPF(), recGPL();
// clang-format on

// Ends the block, which goes on at guest address `next`.
void emitBlockExit(u32 next);

// Makes the register file what the interpreter expects as it executes the current word.
void emitInterpreterState();

// Moves between a guest register and another word of the register file.
void emitMoveFromField(u32 mipsReg, u32 offset);
void emitMoveToField(u32 mipsReg, u32 offset);

} // namespace recompiler
