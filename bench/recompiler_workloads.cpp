// Translated code: a block exit alone, and a C program with all that it costs.
#include "bench/workload.h"
#include "core/clocks.h"
#include "core/cpu_core.h"
#include "core/memory.h"
#include "recompiler/block_exit.h"
#include "recompiler/recompiler.h"
#include "support/test_machine.h"

#include <algorithm>
#include <cstdlib>

namespace native {
// The guest's program, built for the host too.
#include "bench/ordinary_code.c" // NOLINT(bugprone-suspicious-include)
} // namespace native

namespace {

[[gnu::noinline]] u32 noExit(u32 count, u32) {
    return count;
}

// Far fewer than make a frame, to a block that is translated.
template <bool real>
u64 exitBlocks(u32 repeats) {
    const TestMachine machine(Core::recompiler);
    TestMachine::run(mips::nop);
    u32 (*volatile call)(u32, u32) = noExit;
    if constexpr (real && hostHasRecompiler)
        call = recompiler::psxBranchTest_rec;
    const u32 count = 1000 * repeats;
    for (u32 i = 0; i < count; ++i)
        call(8, TestMachine::programStart);
    return count;
}

// Returns the guest instructions run. Translated code is charged two cycles for each.
u64 runOnGuest(u32 rounds) {
    constexpr u32 headerSize = 2048;
    constexpr u32 entryField = 16;
    const TestMachine machine(Core::recompiler);
    const Bytes file = readFile(ORDINARY_CODE_EXE);
    if (file.size() <= headerSize)
        std::abort();
    std::copy(file.begin() + headerSize, file.end(), guestWritable(0x80010000).begin());

    psxRegs->pc = loadUnaligned<u32>(&file[entryField]);
    psxRegs->gpr[reg::a0] = rounds;
    psxRegs->gpr[reg::sp] = 0x801fff00;
    psxRegs->gpr[reg::ra] = biosShellEntry;
    while (psxRegs->pc != biosShellEntry)
        psxCpu->ExecuteBlock();
    return psxRegs->cycle / 2;
}

// Enough for several frames between the two sizes.
constexpr u32 roundsInARepeat = 5;

u64 compiledC(u32 repeats) {
    const u64 instructions = runOnGuest(roundsInARepeat * repeats);
    if (psxRegs->gpr[reg::v0] != repeats * native::start(roundsInARepeat))
        std::abort();
    return instructions;
}

// In the same unit: the guest instructions that the same work takes.
u64 nativeC(u32 repeats) {
    const u64 once = runOnGuest(1);
    const u64 round = runOnGuest(2) - once;
    const volatile u32 result = native::start(roundsInARepeat * repeats);
    static_cast<void>(result);
    return round * roundsInARepeat * repeats;
}

const AddWorkload blockExit({"exit", "a block exit with nothing due", 50, exitBlocks<true>,
                             exitBlocks<false>});
const AddWorkload translated({"c", "compiled C, per guest instruction", 14, compiledC});
const AddWorkload limit({"c-native", "the same C compiled for ARM, per guest instruction", 0,
                         nativeC});

} // namespace
