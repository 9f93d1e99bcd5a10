// The programs leave out only what the cores do differently: they read no clock, write neither
// Status nor Cause, and use no register at a branch target that the delay slot is loading. Time
// stands still for them: interrupts come only from the guest's own stores, and Execute returns only
// where the guest reads the GPU's data port. Each of those is followed at once by a jump, so that
// both cores reach it at the end of the same block.
#include "bus/accessors.h"
#include "bus/exceptions.h"
#include "bus/root_counters.h"
#include "common/config.h"
#include "core/interrupts.h"
#include "gpu/gpu.h"
#include "gte/gte.h"
#include "interpreter/disassembler.h"
#include "interpreter/interpreter.h"
#include "random_code.h"
#include "random_guests.h"
#include "recompiler/arm/disassembler.h"
#include "recompiler/block_compiler.h"
#include "recompiler/block_exit.h"
#include "recompiler/conventions.h"
#include "recompiler/recompiler.h"
#include "recompiler/translation_cache.h"
#include "support/scripted_device.h"
#include "support/test_machine.h"

#include <algorithm>
#include <cstdio>
#include <utility>

using namespace mips;

namespace {

constexpr u32 programStart = TestMachine::programStart;
constexpr u32 statementCount = 32;
constexpr u32 mostExecutes = 1000;

// The memory that programs use: RAM, the scratchpad, and what base register 0 reaches.
constexpr u32 windowWords = 8;
constexpr u32 windows[] = {0x80100000, 0x1f800100, 0x00007fe0};
constexpr u32 windowBases[] = {gp, sp, zero};

// The handler of exceptions counts the interrupts in the last word of the low window.
constexpr u32 exceptionVector = 0x80000080;
constexpr u32 handlerAddress = 0x80000e00;
constexpr u32 interruptCount = windows[2] + 4 * (windowWords - 1);

// The SPU's line, which the machine holds raised: enabling it in the mask is an interrupt.
constexpr u32 spuLine = irqBit(Irq::spu);
constexpr u32 ioBase = 0x1f800000;

// Kernel calls that only compute from registers: (trap number, call number).
constexpr std::pair<u32, u32> computingCalls[] = {
    {0, 0},    {1, 0x0e}, {1, 0x0f}, {1, 0x25}, {1, 0x26}, {1, 0x05},
    {2, 0x56}, {2, 0x57}, {2, 0x5b}, {2, 0x00}, {3, 0x00},
};

struct GuestState {
    CpuRegisterFile regs;
    u32 memory[std::size(windows)][windowWords];
};

u32 addressOf(std::size_t index) {
    return static_cast<u32>(programStart + 4 * index);
}

// Jumps go to the start of a later statement, and loops count k1 down, so every program ends.
class Program {
public:
    explicit Program(u32 seed) : random_(seed) {
        highLevelBios = random_.oneIn(3);
        exitEveryBlock = random_.oneIn(3);
        chooseStart();
        for (u32 i = 0; i < statementCount; ++i) {
            statements_.push_back(code.size());
            addStatement();
        }
        // Last, so that no block that it cuts reaches a statement that must end its block.
        if (random_.oneIn(8)) {
            for (u32 i = 0; i < recompiler::longestBlock + random_.below(64); ++i)
                code += plainWord();
        }
        // The end is reached only through this, so both cores have run it.
        statements_.push_back(code.size());
        code += returnToHost();
        end = addressOf(code.size());
        code += {j(end), nop};
        for (const Jump& jump : jumps_)
            aim(jump);
    }

    Code code;
    u32 end;
    GuestState start = {};
    bool highLevelBios = false;
    bool exitEveryBlock = false; // Else Execute runs on until the guest has it return.

private:
    enum class Kind { branch, jump, address };

    struct Jump {
        Kind kind;
        std::size_t index; // Of the word that holds the target.
        std::size_t slot;
        std::size_t statement;
    };

    void chooseStart() {
        CpuRegisterFile& regs = start.regs;
        std::generate(regs.gpr + 1, std::end(regs.gpr), [&] { return random_.value(); });
        std::ranges::generate(regs.cp2Data, [&] { return random_.value(); });
        std::ranges::generate(regs.cp2Control, [&] { return random_.value(); });
        regs.lo = random_.value();
        regs.hi = random_.value();
        regs.cp0[cop0::status] = random_.below(64) | (random_.oneIn(2) ? statusHardwareLine : 0);
        regs.pc = programStart;
        regs.gpr[k1] = 4;
        for (auto& window : start.memory)
            std::ranges::generate(window, [&] { return random_.value(); });

        // Bases far from their windows make for offsets of every shape.
        for (const u32 i : {0, 1}) {
            const s32 offset = std::min<s32>(signExtend(random_.immediate(), 16), 0x7fe0);
            regs.gpr[windowBases[i]] = windows[i] - static_cast<u32>(offset);
        }
    }

    // Through `base`, which holds what the window's own base register does.
    u32 access(u32 window, u32 base) {
        const u32 offset = windows[window] - start.regs.gpr[windowBases[window]];
        return random_.memoryAccess(base, offset + random_.below(4 * windowWords));
    }

    // One that does nothing on either core.
    u32 idleTrap() {
        return trap(highLevelBios ? random_.oneOf({6u, 7u, 0xffu, 0x100u}) : random_.below(8));
    }

    u32 plainWord() {
        const u32 window = random_.below(std::size(windows));
        switch (random_.below(16)) {
        case 0: return random_.memoryAccess(zero, 0x8000 | random_.immediate()); // Unmapped.
        case 1:
        case 2:
        case 3: return access(window, windowBases[window]);
        case 4:
        case 5: return random_.coprocessorWord();
        case 6: return random_.oneOf({nop, idleTrap(), 0x44000000u, 0xfc000000u});
        default: return random_.computation();
        }
    }

    // Every program has at least two registers besides zero.
    u32 nonZeroRegister(u32 other = zero) {
        u32 r = zero;
        while (r == zero || r == other)
            r = random_.anyRegister();
        return r;
    }

    // This one's, or one of the next two.
    std::size_t forwardStatement() {
        return std::min<std::size_t>(statements_.size() + random_.below(3), statementCount);
    }

    // A jump or branch, without its delay slot.
    void addTransfer(bool oneWord) {
        const std::size_t statement = forwardStatement();
        const std::size_t index = code.size();
        Kind kind = Kind::branch;
        if (random_.oneIn(6)) {
            kind = Kind::jump;
            code += random_.oneOf({j(0), jal(0)});
        } else if (const u32 target = random_.anyRegister();
                   !oneWord && target != zero && random_.oneIn(4)) {
            kind = Kind::address;
            code +=
                {li(target, 0), random_.oneOf({jr(target), jalr(random_.anyRegister(), target)})};
        } else {
            code += random_.conditionalBranch(0);
        }
        jumps_.push_back({kind, index, code.size(), statement});
    }

    void addDelaySlot() {
        if (random_.oneIn(16)) {
            addTransfer(true);
            code += random_.computation();
        } else {
            code += random_.oneIn(64) ? syscall_ : plainWord();
        }
    }

    // A jump through a register in the delay slot of another transfer. Its target is loaded first.
    void addRegisterJumpInDelaySlot() {
        const u32 target = random_.oneOf({a3, t9, ra});
        const std::size_t load = code.size();
        code += li(target, 0);
        addTransfer(true);
        code += random_.oneOf({jr(target), jalr(random_.anyRegister(), target)});
        jumps_.push_back({Kind::address, load, code.size(), forwardStatement()});
        code += random_.computation();
    }

    // A kernel call, which goes on at ra; perhaps in the delay slot of a transfer.
    void addKernelCall() {
        const auto [number, call] = random_.oneOf(computingCalls);
        const std::size_t load = code.size();
        code += {li(ra, 0), li(t1, random_.below(4) << 8 | call)};
        if (random_.oneIn(4))
            addTransfer(true);
        jumps_.push_back({Kind::address, load, code.size(), forwardStatement()});
        code += trap(number);
    }

    // The dividends and divisors that a division must take care of.
    void addDivision() {
        const u32 dividend = nonZeroRegister();
        const u32 divisor = nonZeroRegister(dividend);
        code += {li(dividend, random_.oneOf({0x80000000u, 0x80000000u, 0u, random_.value()})),
                 li(divisor, random_.oneOf({0xffffffffu, 0xffffffffu, 0u, random_.value()})),
                 random_.oneOf({div_(dividend, divisor), divu(dividend, divisor)}),
                 random_.oneOf({mflo(random_.anyRegister()), mfhi(random_.anyRegister())})};
    }

    u32 computationWithout(u32 first, u32 second) {
        u32 word = 0;
        do {
            word = random_.computation();
        } while (psxTestLoadDelay(first, word) != registerUnused ||
                 psxTestLoadDelay(second, word) != registerUnused);
        return word;
    }

    // Runs a word, then stores another over it: the next time round the loop it is the new one.
    // Nothing runs on into the word, so every block that holds it starts there.
    void addStoreOverCode() {
        const u32 address = nonZeroRegister();
        const u32 value = nonZeroRegister(address);
        const std::size_t word = code.size() + 6;
        code += {li(address, addressOf(word)),
                 li(value, computationWithout(address, value)),
                 j(addressOf(word)),
                 nop,
                 computationWithout(address, value),
                 sw(value, 0, address)};
    }

    // Enables the SPU's interrupt. Status decides whether it is taken.
    Code interruptRequest() {
        const u32 mask = nonZeroRegister();
        return {lui(k0, ioBase >> 16), ori(mask, zero, spuLine),
                sw(mask, io::interruptMask - ioBase, k0)};
    }

    static Code returnToHost() {
        return {lui(k0, ioBase >> 16), lw(zero, io::gpuData - ioBase, k0)};
    }

    // Ends the block at once, where the request is answered.
    void addThenJumpOn(const Code& request) {
        code += request;
        jumps_.push_back({Kind::jump, code.size(), code.size() + 1, forwardStatement()});
        code += {j(0), nop};
    }

    void addStatement() {
        const u32 choice = random_.below(64);
        if (choice < 10) {
            if (random_.oneIn(16))
                return addRegisterJumpInDelaySlot();
            addTransfer(false);
            addDelaySlot();
        } else if (choice < 12) {
            const std::size_t back = random_.below(statements_.size());
            jumps_.push_back({Kind::branch, code.size() + 1, code.size() + 2, back});
            code += {addiu(k1, k1, -1u), bgtz(k1, 0), plainWord()};
        } else if (const u32 base = random_.anyRegister(); choice < 15 && base != zero) {
            code += {addu(base, gp, zero), access(0, base)};
        } else if (choice == 15) {
            code += syscall_;
        } else if (choice < 18) {
            addThenJumpOn(interruptRequest());
        } else if (choice == 18) {
            addThenJumpOn(returnToHost());
        } else if (choice < 21) {
            addKernelCall();
        } else if (choice == 21) {
            addDivision();
        } else if (choice == 22) {
            addStoreOverCode();
        } else {
            code += plainWord();
        }
    }

    void aim(const Jump& jump) {
        const std::size_t target = statements_[jump.statement];
        if (jump.kind == Kind::branch) {
            code[jump.index] |= (target - jump.slot) & 0xffff;
        } else if (jump.kind == Kind::jump) {
            code[jump.index] |= bitField(addressOf(target), 2, 26);
        } else {
            code[jump.index] |= addressOf(target) >> 16;
            code[jump.index + 1] |= addressOf(target) & 0xffff;
        }

        const Instruction slot{code[jump.slot]};
        const Instruction next{code[target]};
        const Op op{slot.op()};
        const bool mayLoad = (op >= Op::lb && op <= Op::lwr) || op == Op::cop0 || op == Op::cop2;
        if (mayLoad && (slot.rt() == next.rs() || slot.rt() == next.rt()))
            code[jump.slot] = nop;
    }

    RandomCode random_;
    std::vector<std::size_t> statements_;
    std::vector<Jump> jumps_;
};

struct Translation {
    u32 pc;
    std::span<const u32> code;
};

// The code compiled since `before`. Blocks start on the first boundary above the last one, or
// above the start of the cache if that was emptied. The block's slot cannot say where: the guest
// may have dropped the translation again as it ran.
std::span<const u32> compiledSince(const u32* before) {
    using namespace recompiler;
    if (recMem < before)
        before = recMemBase;
    const u32 used = static_cast<u32>(hostAddress(before) - hostAddress(recMemBase));
    return {before + (blockAlignment - used % blockAlignment) / 4, recMem};
}

// Execute returns at the end of the block in which the guest reads the GPU's data port.
u32 returnToHarness() {
    requestCpuExit();
    return 0;
}

GuestState run(const Program& program, const CpuCoreInterface& core,
               std::vector<Translation>& translations) {
    // The last run may have stored over the code.
    TestMachine::place(programStart, program.code);
    core.Clear(programStart, static_cast<u32>(program.code.size()));
    GuestState state = program.start;
    *psxRegs = state.regs;
    for (std::size_t i = 0; i < std::size(windows); ++i)
        std::ranges::copy(state.memory[i], guestWritable<u32>(windows[i], windowWords).begin());
    // A program is over long before a frame ends, so its only interrupts are its own.
    psxRcntInit();
    I_STAT() = spuLine;
    I_MASK() = 0;

    bool lost = false;
    const auto onFrame = std::exchange(scripted.onFrame, [&] {
        lost = true;
        requestCpuExit();
    });
    for (u32 i = 0; i < mostExecutes && !lost && psxRegs->pc != program.end; ++i) {
        const u32 pc = psxRegs->pc;
        const u32* const before = recMem;
        if (program.exitEveryBlock)
            requestCpuExit();
        core.Execute();
        if (recMem != before)
            translations.push_back({pc, compiledSince(before)});
    }
    scripted.onFrame = onFrame;

    state.regs = *psxRegs;
    for (std::size_t i = 0; i < std::size(windows); ++i)
        std::ranges::copy(guestReadable<u32>(windows[i], windowWords), state.memory[i]);
    return state;
}

template <typename... Arguments>
std::string formatted(const char* format, Arguments... arguments) {
    char line[200];
    std::snprintf(line, sizeof line, format, arguments...);
    return line;
}

std::string differences(const GuestState& expected, const GuestState& actual) {
    std::string text;
    const auto compare = [&](const char* name, std::span<const u32> a, const u32* b) {
        for (u32 i = 0; i < a.size(); ++i) {
            if (a[i] != b[i])
                text +=
                    formatted("%s[%u]: interpreted %08x, translated %08x\n", name, i, a[i], b[i]);
        }
    };
    compare("gpr", expected.regs.gpr, actual.regs.gpr);
    compare("lo", {&expected.regs.lo, 1}, &actual.regs.lo);
    compare("hi", {&expected.regs.hi, 1}, &actual.regs.hi);
    compare("pc", {&expected.regs.pc, 1}, &actual.regs.pc);
    compare("cp0", expected.regs.cp0, actual.regs.cp0);
    compare("cp2Data", expected.regs.cp2Data, actual.regs.cp2Data);
    compare("cp2Control", expected.regs.cp2Control, actual.regs.cp2Control);
    compare("RAM", expected.memory[0], actual.memory[0]);
    compare("scratchpad", expected.memory[1], actual.memory[1]);
    compare("low RAM", expected.memory[2], actual.memory[2]);
    return text;
}

disasm_label routine(auto* function, const char* name) {
    return {static_cast<u32>(reinterpret_cast<std::uintptr_t>(function)), name};
}

// What translated code calls, by name.
const disasm_label routines[] = {
    routine(recompiler::psxBranchTest_rec, "psxBranchTest_rec"),
    routine(recompiler::exitByInterpretedBranch, "exitByInterpretedBranch"),
    routine(psxException, "psxException"),
    routine(psxMemReadS8, "psxMemReadS8"),
    routine(psxMemRead8, "psxMemRead8"),
    routine(psxMemReadS16, "psxMemReadS16"),
    routine(psxMemRead16, "psxMemRead16"),
    routine(psxMemRead32, "psxMemRead32"),
    routine(psxMemWrite8, "psxMemWrite8"),
    routine(psxMemWrite16, "psxMemWrite16"),
    routine(psxMemWrite32, "psxMemWrite32"),
    routine(psxLWL, "psxLWL"),
    routine(psxLWR, "psxLWR"),
    routine(psxSWL, "psxSWL"),
    routine(psxSWR, "psxSWR"),
    routine(psxDIV, "psxDIV"),
    routine(psxDIVU, "psxDIVU"),
    routine(gteMFC2, "gteMFC2"),
    routine(gteMTC2, "gteMTC2"),
    routine(gteLWC2, "gteLWC2"),
    routine(gteSWC2, "gteSWC2"),
};

std::string listings(const Program& program, const std::vector<Translation>& translations) {
    std::string text = "The program:\n";
    char line[std::max(mipsDisassemblyBufferSize, armDisassemblyBufferSize)];
    for (std::size_t i = 0; i < program.code.size(); ++i) {
        disasm_mips_instruction(program.code[i], line, addressOf(i));
        text += formatted("  %08x  %08x  %s\n", addressOf(i), program.code[i], line);
    }
    for (const Translation& translation : translations) {
        text += formatted("Translated while running from %08x:\n", translation.pc);
        for (const u32& word : translation.code) {
            const u32 address = recompiler::hostAddress(&word);
            disasm_arm_instruction(word, line, address, routines, std::size(routines));
            text += formatted("  %08x  %08x  %s\n", address, word, line);
        }
    }
    return text;
}

// Under a BIOS image a system call returns behind itself, and an interrupt is counted, masked off
// and returned to.
Code exceptionHandler() {
    const Code returnAddress = {mfc0(k0, cop0::epc), nop};
    const Code interrupt = {lw(k0, interruptCount, zero),
                            nop,
                            addiu(k0, k0, 1),
                            sw(k0, interruptCount, zero),
                            lui(k0, ioBase >> 16),
                            sw(zero, io::interruptMask - ioBase, k0),
                            returnAddress,
                            jr(k0),
                            rfe};
    const auto toSystemCall = static_cast<u32>(interrupt.size() + 1);
    return {mfc0(k0, cop0::cause),
            nop,
            andi(k0, k0, 0x3c),
            bne(k0, zero, toSystemCall),
            nop,
            interrupt,
            returnAddress,
            addiu(k0, k0, 4),
            jr(k0),
            rfe};
}

} // namespace

std::string compareCores(u32 seed) {
    const Program program(seed);
    Config.hleBios = program.highLevelBios;
    Config.spuIrqAlways = 1;

    TestMachine::place(exceptionVector, {j(handlerAddress), nop});
    TestMachine::place(handlerAddress, exceptionHandler());

    const auto gpuRead = std::exchange(GPU_readData, returnToHarness);
    std::vector<Translation> translations;
    const GuestState expected = run(program, psxInt, translations);
    const GuestState actual = run(program, psxRec, translations);
    GPU_readData = gpuRead;

    std::string report = differences(expected, actual);
    if (expected.regs.pc != program.end)
        report += "The program does not end\n";
    if (report.empty())
        return report;
    return formatted("Seed %u\n", seed) + report + listings(program, translations);
}
