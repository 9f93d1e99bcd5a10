// Branches, jumps and traps: the ends of the interpreter's blocks, and its only contact with time.
#include "bus/scheduler.h"
#include "common/config.h"
#include "core/upcalls.h"
#include "interpreter/execution.h"
#include "interpreter/interpreter.h"

#include <utility>

namespace interpreter {
namespace {

// A branch runs inside another when it sits in that one's delay slot, or at its target while a load
// is under way. A guest can chain that for ever, so past this depth a branch in a delay slot has
// none of its own, and a load completes at once.
constexpr int deepestNesting = 8;
int nesting = 0;

bool loadsGeneralRegister(Instruction word) {
    const auto copOp = CopOp{word.rs()};
    const bool movesFromCoprocessor = copOp == CopOp::mfc || copOp == CopOp::cfc;
    switch (Op{word.op()}) {
    case Op::cop0: return movesFromCoprocessor;
    case Op::cop2: return movesFromCoprocessor && word.funct() == 0;
    default: return Op{word.op()} >= Op::lb && Op{word.op()} <= Op::lwr;
    }
}

// Runs the delay slot in hand, a load into register r. The value arrives one instruction late, so
// the instruction at the target still sees the old one.
void psxDelayTest(u32 r, u32 target) {
    const LoadDelayClass use = psxTestLoadDelay(r, peekGuest<u32>(target));
    if (use == registerReadAndWritten)
        return; // The target's result would replace the loaded value.

    const u32 old = psxRegs->gpr[r];
    execute();
    if (use != registerRead || nesting >= deepestNesting)
        return;

    const u32 loaded = std::exchange(psxRegs->gpr[r], old);
    psxRegs->pc = target;
    ranTarget = true;
    step();
    psxRegs->gpr[r] = loaded;
    branchPC = psxRegs->pc;
}

void runDelaySlot() {
    ++nesting;
    fetch();
    if (loadsGeneralRegister(current()))
        psxDelayTest(current().rt(), branchPC);
    else
        execute();
    ++psxRegs->cycle;
    --nesting;
}

// Time passes only once the outermost branch is complete, so that no interrupt finds half of one.
void endBlock() {
    branch2 = true;
    if (!branch)
        psxBranchTest();
}

void takeBranch(u32 target) {
    const bool insideBranch = std::exchange(branch, true);
    branchPC = target;
    if (!insideBranch || nesting < deepestNesting)
        runDelaySlot();
    psxRegs->pc = branchPC;
    branch = insideBranch;
    endBlock();
}

void link(u32 number) {
    setRegister(number, psxRegs->pc + 4);
}

void branchIf(bool taken) {
    if (taken)
        takeBranch(current().branchTarget(psxRegs->pc));
}

void linkAndBranchIf(bool taken) {
    if (taken)
        link(reg::ra);
    branchIf(taken);
}

s32 rsSigned() {
    return static_cast<s32>(rsValue());
}

} // namespace

void psxBranchTest() {
    // Before the call: it may run callbacks, which come here again.
    const u32 told = std::exchange(last_cycles, psxRegs->cycle);
    update_hw(psxRegs->cycle - told);
}

// clang-format off
void psxBEQ()    { branchIf(rsValue() == rtValue()); }
void psxBNE()    { branchIf(rsValue() != rtValue()); }
void psxBLEZ()   { branchIf(rsSigned() <= 0); }
void psxBGTZ()   { branchIf(rsSigned() > 0); }
void psxBLTZ()   { branchIf(rsSigned() < 0); }
void psxBGEZ()   { branchIf(rsSigned() >= 0); }
void psxBLTZAL() { linkAndBranchIf(rsSigned() < 0); }
void psxBGEZAL() { linkAndBranchIf(rsSigned() >= 0); }
// clang-format on

void psxJ() {
    takeBranch(current().jumpTarget(psxRegs->pc));
}

void psxJAL() {
    link(reg::ra);
    psxJ();
}

void psxJR() {
    takeBranch(rsValue());
}

void psxJALR() {
    const u32 target = rsValue();
    link(current().rd());
    takeBranch(target);
}

void psxHLE() {
    const HleHandler handler = hleHandlerOf(current());
    if (!Config.hleBios || !handler)
        return;
    handler();
    endBlock();
}

} // namespace interpreter
