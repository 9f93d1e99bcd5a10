#include "recompiler/block_exit.h"

#include "bus/scheduler.h"
#include "core/clocks.h"
#include "core/cpu_core.h"
#include "core/translation_slots.h"
#include "interpreter/interpreter.h"
#include "recompiler/block_compiler.h"
#include "recompiler/translation_cache.h"

namespace recompiler {
namespace {

// By word count. The handheld multiplies floats in software, at the cost of two whole exits.
std::array<u32, longestBlock + 1> cycleCharges;

u32 continuationAt(u32 address) {
    const u32* const slot = translationSlot(address);
    return slot && *slot ? *slot : returnToHost();
}

// Out of line, to keep the quiet exit a short leaf function.
[[gnu::noinline]] u32 exitEventfully(u32 cycles) {
    passEventfully(cycles);
    return cpuExitRequested ? returnToHost() : continuationAt(psxRegs->pc);
}

} // namespace

void prepareCycleCharges() {
    for (u32 count = 0; count < cycleCharges.size(); ++count)
        cycleCharges[count] = static_cast<u32>(static_cast<float>(count) * PsxCycleMult);
}

u32 psxBranchTest_rec(u32 count, u32 newpc) {
    const u32 cycles = cycleCharges[count];
    psxRegs->pc = newpc;
    psxRegs->cycle += cycles;
    return passQuietly(cycles) ? continuationAt(newpc) : exitEventfully(cycles);
}

u32 exitByInterpretedBranch(u32 count) {
    // The delay slot of a branch that is not taken begins the next block.
    const bool taken = intExecuteBranch();
    return psxBranchTest_rec(taken ? count + 1 : count, psxRegs->pc);
}

} // namespace recompiler
