// Jumps, branches, system calls and traps: every way out of a block. A conditional branch leaves
// by a side exit, and the block goes on with the path not taken.
#include "bus/exceptions.h"
#include "common/config.h"
#include "core/memory.h"
#include "core/upcalls.h"
#include "interpreter/interpreter.h"
#include "recompiler/block_compiler.h"
#include "recompiler/block_exit.h"
#include "recompiler/constants.h"
#include "recompiler/conventions.h"
#include "recompiler/emitters.h"
#include "recompiler/register_cache.h"

namespace recompiler {
namespace {

using arm::Cond;
using arm::r0;
using arm::r1;

enum class Link { none, ra };

// As on the interpreter, a trap word runs its handler only under the high-level BIOS. With a BIOS
// image the kernel's tables are not set up, and the word does nothing.
HleHandler trapHandler(Instruction word) {
    return Config.hleBios ? hleHandlerOf(word) : nullptr;
}

Instruction delaySlot() {
    return {peekGuest<u32>(pc)};
}

bool slotUsesRa() {
    return psxTestLoadDelay(reg::ra, delaySlot().word) != registerUnused;
}

bool changesFlow(Instruction word) {
    using enum Op;
    switch (Op{word.op()}) {
    // clang-format off
    case j: case jal: case beq: case bne: case blez: case bgtz:
        return true;
    // clang-format on
    case special: {
        const Funct funct{word.funct()};
        return funct == Funct::jr || funct == Funct::jalr || funct == Funct::syscall;
    }
    case regimm: return isBranch(RegImm{word.rt()});
    case hle: return trapHandler(word) != nullptr;
    default: return false;
    }
}

// With the next guest pc in r1. The host address to go on at comes back in r0.
void emitExitCall() {
    emitLoadConstant(r0, wordsCompiled());
    emitCall(psxBranchTest_rec);
}

void emitFinalExitCall() {
    emitExitCall();
    end_block = true;
}

// Once the delay slot is compiled, pc is the return address.
void emitLinkAndTarget(Link link, u32 target) {
    if (link == Link::ra)
        emitStoreConstant(field::gpr(reg::ra), pc);
    emitLoadConstant(r1, target);
}

void emitFinalExit(u32 target, Link link) {
    regFlushAll();
    emitLinkAndTarget(link, target);
    emitFinalExitCall();
}

void emitSideExit(u32 target, Link link) {
    regWriteBackAll();
    emitLinkAndTarget(link, target);
    emitExitCall();
    arm::bx(r0);
}

// A link that the delay slot can read and overwrite.
void emitLinkBeforeSlot(u32 mipsReg) {
    emitLoadConstant(regMapWrite(mipsReg), pc + 4);
    regSetDirty(mipsReg);
}

// For the pairs of branch and delay slot that no compiler produces.
void leaveBranchToInterpreter() {
    emitInterpreterState();
    emitLoadConstant(r0, wordsCompiled());
    emitCall(exitByInterpretedBranch);
    end_block = true;
}

void compileJump(u32 target, Link link) {
    if (changesFlow(delaySlot()))
        return leaveBranchToInterpreter();
    if (link == Link::ra && slotUsesRa()) {
        emitLinkBeforeSlot(reg::ra);
        link = Link::none;
    }
    compileNextWord();
    emitFinalExit(target, link);
}

void compileRegisterJump(u32 linkRegister) {
    if (changesFlow(delaySlot()))
        return leaveBranchToInterpreter();
    const arm::Reg target = regBranchOperand(current().rs());
    if (linkRegister != reg::zero)
        emitLinkBeforeSlot(linkRegister);
    compileNextWord();
    arm::mov(r1, target);
    regReleaseOperand(target);
    regFlushAll();
    emitFinalExitCall();
}

// Both outcomes go on at the same word, and that word has nothing to do with the branch's operand.
bool goesNowhere(Instruction branch) {
    const u32 target = branch.branchTarget(pc);
    return target == pc + 4 &&
           psxTestLoadDelay(branch.rs(), peekGuest<u32>(target)) == registerUnused;
}

// Taken if rs compares so with rt (for equality), or with zero (for order).
void compileBranch(Cond taken, Link link = Link::none) {
    const Instruction branch = current();
    const u32 target = branch.branchTarget(pc);
    if (changesFlow(delaySlot()))
        return leaveBranchToInterpreter();
    if (link == Link::none && goesNowhere(branch))
        return compileNextWord();

    const bool hasRt = taken == Cond::eq || taken == Cond::ne;
    const bool bothZero = branch.rs() == reg::zero && (!hasRt || branch.rt() == reg::zero);
    if (bothZero || (taken == Cond::eq && branch.rs() == branch.rt())) {
        const bool takenIfEqual = taken == Cond::eq || taken == Cond::le || taken == Cond::ge;
        return takenIfEqual ? compileJump(target, link) : compileNextWord();
    }

    // Whether such a slot sees the link depends on the outcome.
    if (link == Link::ra && slotUsesRa())
        return leaveBranchToInterpreter();

    const arm::Reg rs = regBranchOperand(branch.rs());
    const arm::Reg rt = hasRt ? regBranchOperand(branch.rt()) : rs;
    compileNextWord();
    arm::cmp(rs, hasRt ? arm::Operand(rt) : arm::imm(0));
    arm::skipIf(opposite(taken), [&] { emitSideExit(target, link); });
    regReleaseOperand(rs);
    regReleaseOperand(rt);
}

} // namespace

void emitBlockExit(u32 next) {
    emitFinalExit(next, Link::none);
}

// clang-format off
void recJ()      { compileJump(current().jumpTarget(pc), Link::none); }
void recJAL()    { compileJump(current().jumpTarget(pc), Link::ra); }
void recJR()     { compileRegisterJump(reg::zero); }
void recJALR()   { compileRegisterJump(current().rd()); }

void recBEQ()    { compileBranch(Cond::eq); }
void recBNE()    { compileBranch(Cond::ne); }
void recBLEZ()   { compileBranch(Cond::le); }
void recBGTZ()   { compileBranch(Cond::gt); }
void recBLTZ()   { compileBranch(Cond::lt); }
void recBGEZ()   { compileBranch(Cond::ge); }
void recBLTZAL() { compileBranch(Cond::lt, Link::ra); }
void recBGEZAL() { compileBranch(Cond::ge, Link::ra); }
// clang-format on

void recSYSCALL() {
    regFlushAll();
    emitStoreConstant(field::pc, pc - 4);
    arm::mov(r1, arm::imm(0)); // One in a delay slot is the interpreter's.
    arm::mov(r0, arm::imm(causeSyscall));
    emitCall(psxException);
    arm::mov(r1, r0);
    emitFinalExitCall();
}

void recHLE() {
    const HleHandler handler = trapHandler(current());
    if (!handler)
        return;
    regFlushAll();
    emitStoreConstant(field::pc, pc);
    emitCall(handler);
    arm::ldr(r1, regsBase, field::pc);
    emitFinalExitCall();
}

} // namespace recompiler
