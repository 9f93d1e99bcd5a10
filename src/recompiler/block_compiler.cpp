/*
 * Turns guest words into ARM code at recMem by looking up an emitter for each in nested tables.
 * recRecompile repeats this from psxRegs->pc until end_block is set, then enters the result in the
 * block's translation slot. The fetch position, the current word and the end flag are shared with
 * the emitters, so only one block can be in progress.
 */
#include "recompiler/block_compiler.h"

#include "core/translation_slots.h"
#include "recompiler/emitters.h"
#include "recompiler/register_cache.h"
#include "recompiler/translation_cache.h"

namespace recompiler {
namespace {

// With room to spare: a branch that spills twice and links comes to some 40 instructions.
constexpr u32 mostBytesForAWord = 64 * 4;
// The compile loop does not check for room, so the longest block must fit whole beyond the mark.
// The word added to longestBlock covers the closing exit.
static_assert(blockAlignment + (longestBlock + 1) * mostBytesForAWord <= cacheSize - cacheFullMark);

using Emitter = void (*)();

// Neither core raises a reserved-instruction, breakpoint or overflow exception.
void recNULL() {}
constexpr Emitter recBREAK = recNULL;
constexpr Emitter recADDU = recADD;
constexpr Emitter recSUBU = recSUB;
constexpr Emitter recADDIU = recADDI;
constexpr Emitter recCFC0 = recMFC0;
constexpr Emitter recCTC0 = recMTC0;

// clang-format off
constexpr Emitter recSPC[64] = {
    recSLL,  recNULL,  recSRL,  recSRA,  recSLLV,    recNULL,  recSRLV, recSRAV,
    recJR,   recJALR,  recNULL, recNULL, recSYSCALL, recBREAK, recNULL, recNULL,
    recMFHI, recMTHI,  recMFLO, recMTLO, recNULL,    recNULL,  recNULL, recNULL,
    recMULT, recMULTU, recDIV,  recDIVU, recNULL,    recNULL,  recNULL, recNULL,
    recADD,  recADDU,  recSUB,  recSUBU, recAND,     recOR,    recXOR,  recNOR,
    recNULL, recNULL,  recSLT,  recSLTU, recNULL,    recNULL,  recNULL, recNULL,
    recNULL, recNULL,  recNULL, recNULL, recNULL,    recNULL,  recNULL, recNULL,
    recNULL, recNULL,  recNULL, recNULL, recNULL,    recNULL,  recNULL, recNULL,
};

constexpr Emitter recREG[32] = {
    recBLTZ,   recBGEZ,   recNULL, recNULL, recNULL, recNULL, recNULL, recNULL,
    recNULL,   recNULL,   recNULL, recNULL, recNULL, recNULL, recNULL, recNULL,
    recBLTZAL, recBGEZAL, recNULL, recNULL, recNULL, recNULL, recNULL, recNULL,
    recNULL,   recNULL,   recNULL, recNULL, recNULL, recNULL, recNULL, recNULL,
};

constexpr Emitter recCP0[32] = {
    recMFC0, recNULL, recCFC0, recNULL, recMTC0, recNULL, recCTC0, recNULL,
    recNULL, recNULL, recNULL, recNULL, recNULL, recNULL, recNULL, recNULL,
    recRFE,  recNULL, recNULL, recNULL, recNULL, recNULL, recNULL, recNULL,
    recNULL, recNULL, recNULL, recNULL, recNULL, recNULL, recNULL, recNULL,
};

constexpr Emitter recCP2BSC[32] = {
    recMFC2, recNULL, recCFC2, recNULL, recMTC2, recNULL, recCTC2, recNULL,
    recNULL, recNULL, recNULL, recNULL, recNULL, recNULL, recNULL, recNULL,
    recNULL, recNULL, recNULL, recNULL, recNULL, recNULL, recNULL, recNULL,
    recNULL, recNULL, recNULL, recNULL, recNULL, recNULL, recNULL, recNULL,
};

// Moves to and from the GTE have 0 in the funct field, so they arrive through entry 0 of recCP2
// and are told apart by rs.
void recBASIC() { recCP2BSC[current().rs()](); }

constexpr Emitter recCP2[64] = {
    recBASIC, recRTPS,  recNULL,  recNULL, recNULL, recNULL,  recNCLIP, recNULL,
    recNULL,  recNULL,  recNULL,  recNULL, recOP,   recNULL,  recNULL,  recNULL,
    recDPCS,  recINTPL, recMVMVA, recNCDS, recCDP,  recNULL,  recNCDT,  recNULL,
    recNULL,  recNULL,  recNULL,  recNCCS, recCC,   recNULL,  recNCS,   recNULL,
    recNCT,   recNULL,  recNULL,  recNULL, recNULL, recNULL,  recNULL,  recNULL,
    recSQR,   recDCPL,  recDPCT,  recNULL, recNULL, recAVSZ3, recAVSZ4, recNULL,
    recRTPT,  recNULL,  recNULL,  recNULL, recNULL, recNULL,  recNULL,  recNULL,
    recNULL,  recNULL,  recNULL,  recNULL, recNULL, recGPF,   recGPL,   recNCCT,
};

void recSPECIAL() { recSPC[current().funct()](); }
void recREGIMM()  { recREG[current().rt()](); }
void recCOP0()    { recCP0[current().rs()](); }
void recCOP2()    { recCP2[current().funct()](); }

constexpr Emitter recBSC[64] = {
    recSPECIAL, recREGIMM, recJ,    recJAL,   recBEQ,  recBNE,  recBLEZ, recBGTZ,
    recADDI,    recADDIU,  recSLTI, recSLTIU, recANDI, recORI,  recXORI, recLUI,
    recCOP0,    recNULL,   recCOP2, recNULL,  recNULL, recNULL, recNULL, recNULL,
    recNULL,    recNULL,   recNULL, recNULL,  recNULL, recNULL, recNULL, recNULL,
    recLB,      recLH,     recLWL,  recLW,    recLBU,  recLHU,  recLWR,  recNULL,
    recSB,      recSH,     recSWL,  recSW,    recNULL, recNULL, recSWR,  recNULL,
    recNULL,    recNULL,   recLWC2, recNULL,  recNULL, recNULL, recNULL, recNULL,
    recNULL,    recNULL,   recSWC2, recHLE,   recNULL, recNULL, recNULL, recNULL,
};
// clang-format on

} // namespace

// Jump and branch emitters call this again for the delay slot, which replaces psxRegs->code and
// moves pc. They must read the fields of their own word before that.
void compileNextWord() {
    psxRegs->code = peekGuest<u32>(pc);
    pc += 4;
    recBSC[current().op()]();
}

u32 recRecompile() {
    beginBlock();
    u32* const recMemStart = recMem;
    // Exits write cached guest registers back to the register file, so a block starts with none in
    // host registers.
    regCacheReset();
    oldpc = pc = psxRegs->pc;

    // An emitter that writes a final exit sets end_block; after a side exit the loop goes on. With
    // 1022 words done, a branch and its slot still fit, making 1024. With 1023 the exit is written
    // instead, which keeps the count within the table of cycle charges.
    for (end_block = false; !end_block;) {
        compileNextWord();
        regUnlockAll();
        // The next word may be a branch, which takes its delay slot along.
        if (!end_block && wordsCompiled() + 2 > longestBlock)
            emitBlockExit(pc);
    }
    // The final exit call leaves the host address to go on at in r0. Side exits have their own
    // jump.
    arm::bx(arm::r0);

    // ARM does not keep its instruction cache in step with data writes, so this must happen before
    // the block first runs.
    clear_insn_cache(recMemStart, recMem);
    return *translationSlot(oldpc) = hostAddress(recMemStart);
}

} // namespace recompiler
