#include "interpreter/interpreter.h"

#include "bus/scheduler.h"
#include "core/translation_slots.h"
#include "interpreter/execution.h"

#include <algorithm>
#include <array>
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

template <typename Field>
constexpr u64 setOf(std::initializer_list<Field> members) {
    u64 set = 0;
    for (const Field member : members)
        set |= u64{1} << static_cast<u32>(member);
    return set;
}

// Whether an instruction changes nothing but pc, the general registers, hi and lo, as long as no
// load of it reaches a device.
bool changesOnlyRegisters(Instruction word) {
    using enum Op;
    using enum Funct;
    constexpr u64 ops = setOf<Op>({j, beq, bne, blez, bgtz, addi, addiu, slti, sltiu, andi, ori,
                                   xori, lui, lb, lh, lw, lbu, lhu});
    constexpr u64 functs =
        setOf<Funct>({sll, srl,  sra, sllv, srlv, srav, jr,   mfhi, mthi, mflo, mtlo, mult, multu,
                      div, divu, add, addu, sub,  subu, and_, or_,  xor_, nor,  slt,  sltu});
    switch (Op{word.op()}) {
    case special: return functs >> word.funct() & 1;
    case regimm: return RegImm{word.rt()} == RegImm::bltz || RegImm{word.rt()} == RegImm::bgez;
    default: return ops >> word.op() & 1;
    }
}

// A guest that waits for an interrupt spins in a loop that reads RAM and changes nothing else. Once
// a turn of it has found the registers as the turn before left them, and left them so again, every
// later turn does just the same until something falls due. IdleLoop lets those turns pass at once,
// each with its own update_hw, so that nothing comes out otherwise than by running them. The demo
// spends most of each frame so: running those turns took nearly nine tenths of its time on a PC.
class IdleLoop {
public:
    // Before a block.
    void begin() {
        start_ = psxRegs->pc;
        startCycle_ = psxRegs->cycle;
        toldCycles_ = last_cycles;
        quietCycles_ = quietStretch.left;
        readDevice = false;
        ranTarget = false;
    }

    // After it.
    void end() {
        const u32 cycles = psxRegs->cycle - startCycle_;
        if (psxRegs->pc != start_ || readDevice || ranTarget ||
            !runsOnlyRegisterInstructions(cycles)) {
            known_ = false;
            return;
        }
        // The turn told update_hw of nothing but itself, which let its cycles pass quietly.
        const bool quiet = toldCycles_ == startCycle_ && cycles < quietCycles_;
        const Registers now = Registers::inHand();
        if (known_ && quiet && now == registers_) {
            while (passQuietly(cycles))
                last_cycles = psxRegs->cycle += cycles;
        }
        registers_ = now;
        known_ = true;
    }

private:
    // Waiting takes a handful of words; a longer loop is not worth decoding after every turn.
    static constexpr u32 longestLoop = 16;

    struct Registers {
        std::array<u32, 32> gpr;
        u32 lo, hi;

        static Registers inHand() {
            Registers r{};
            std::ranges::copy(psxRegs->gpr, r.gpr.begin());
            r.lo = psxRegs->lo;
            r.hi = psxRegs->hi;
            return r;
        }
        bool operator==(const Registers&) const = default;
    };

    // A block that keeps to its straight line runs one cycle for each word from its start to the
    // delay slot of its taken branch.
    bool runsOnlyRegisterInstructions(u32 cycles) const {
        if (cycles > longestLoop)
            return false;
        for (u32 i = 0; i < cycles; ++i) {
            if (!changesOnlyRegisters({peekGuest<u32>(start_ + 4 * i)}))
                return false;
        }
        return true;
    }

    u32 start_ = 0;
    u32 startCycle_ = 0;
    u32 toldCycles_ = 0;
    u32 quietCycles_ = 0;
    bool known_ = false; // The last block was a turn of this loop, and left these registers.
    Registers registers_{};
};

int intInit() {
    return 0;
}

void intReset() {}

void intExecute() {
    const Run run;
    IdleLoop idle;
    do {
        idle.begin();
        runBlock();
        idle.end();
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
