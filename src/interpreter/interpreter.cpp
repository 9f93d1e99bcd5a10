#include "interpreter/interpreter.h"

#include "core/translation_slots.h"
#include "interpreter/execution.h"

#include <utility>

using namespace interpreter;

namespace {

// No program runs this far without a branch, but a guest lost in empty memory does. Its block is
// ended all the same, so that time passes and the user keeps control.
constexpr u32 longestBlock = pageSize / 4;

// One stay in the interpreter. A callback starts another in the middle of an instruction, whose
// branch must go on undisturbed afterwards.
class Run {
public:
    Run() {
        // Whatever moved the cycle counter since the last stay has accounted for that itself.
        if (depth_++ == 0)
            last_cycles = psxRegs->cycle;
    }

    ~Run() {
        --depth_;
        branch = outerBranch_;
        branch2 = outerBranch2_;
        branchPC = outerBranchPC_;
    }

    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

private:
    static inline int depth_ = 0;
    bool outerBranch_ = std::exchange(branch, false);
    bool outerBranch2_ = branch2;
    u32 outerBranchPC_ = branchPC;
};

void runBlock(auto stopsEarly) {
    branch2 = false;
    for (u32 length = 0; length < longestBlock && !stopsEarly(); ++length) {
        step();
        if (branch2)
            return;
    }
    psxBranchTest();
}

void runBlock() {
    runBlock([] { return false; });
}

int intInit() {
    return 0;
}

void intReset() {}

void intExecute() {
    const Run run;
    do {
        runBlock();
    } while (!cpuExitRequested);
    cpuExitRequested = false;
}

void intExecuteBlock() {
    const Run run;
    runBlock();
}

void intClear(u32, u32) {}

void intShutdown() {}

} // namespace

const CpuCoreInterface psxInt = {intInit,         intReset, intExecute,
                                 intExecuteBlock, intClear, intShutdown};

void intExecuteHLE() {
    const Run run;
    const auto returned = [] { return psxRegs->pc == callbackReturn; };
    while (!returned())
        runBlock(returned);
}

bool intExecuteBranch() {
    const Run run;
    branch = true; // No time passes inside a branch.
    branch2 = false;
    execute();
    psxRegs->cycle = last_cycles;
    return branch2;
}

u32 recIntExecuteBlock(u32 address) {
    psxRegs->pc = address - 4;
    intExecuteBlock();
    const u32* slot = translationSlot(psxRegs->pc);
    return slot ? *slot : 0;
}
