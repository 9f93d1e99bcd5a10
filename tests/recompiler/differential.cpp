// The programs leave out only what the cores do differently: they read no clock, write neither
// Status nor Cause, and use no register at a branch target that the delay slot is loading.
#include "bus/accessors.h"
#include "bus/exceptions.h"
#include "common/config.h"
#include "core/interrupts.h"
#include "gte/gte.h"
#include "interpreter/disassembler.h"
#include "interpreter/interpreter.h"
#include "random_code.h"
#include "random_guests.h"
#include "recompiler/arm/disassembler.h"
#include "recompiler/block_exit.h"
#include "recompiler/conventions.h"
#include "recompiler/recompiler.h"
#include "recompiler/translation_cache.h"
#include "support/test_machine.h"

#include <algorithm>
#include <cstdio>

using namespace mips;

namespace {

constexpr u32 programStart = TestMachine::programStart;
constexpr u32 statementCount = 32;
constexpr u32 mostBlocks = 1000;

// The memory that programs use: RAM, the scratchpad, and what base register 0 reaches.
constexpr u32 windowWords = 8;
constexpr u32 windows[] = {0x80100000, 0x1f800100, 0x00007fe0};
constexpr u32 windowBases[] = {gp, sp, zero};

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
        chooseStart();
        for (u32 i = 0; i < statementCount; ++i) {
            statements_.push_back(code.size());
            addStatement();
        }
        statements_.push_back(code.size());
        end = addressOf(code.size());
        code += {j(end), nop};
        for (const Jump& jump : jumps_)
            aim(jump);
    }

    Code code;
    u32 end;
    GuestState start = {};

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
        regs.cp0[cop0::status] = random_.below(64);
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

    u32 plainWord() {
        const u32 window = random_.below(std::size(windows));
        switch (random_.below(16)) {
        case 0: return random_.memoryAccess(zero, 0x8000 | random_.immediate()); // Unmapped.
        case 1:
        case 2:
        case 3: return access(window, windowBases[window]);
        case 4:
        case 5: return random_.coprocessorWord();
        case 6:
            return random_.oneOf(
                {nop, trap(random_.below(8)), trap(0x100), 0x44000000u, 0xfc000000u});
        default: return random_.computation();
        }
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
        } else {
            code += choice == 15 ? syscall_ : plainWord();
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

GuestState run(const Program& program, const CpuCoreInterface& core,
               std::vector<Translation>& translations) {
    GuestState state = program.start;
    *psxRegs = state.regs;
    for (std::size_t i = 0; i < std::size(windows); ++i)
        std::ranges::copy(state.memory[i], guestWritable<u32>(windows[i], windowWords).begin());

    for (u32 block = 0; block < mostBlocks && psxRegs->pc != program.end; ++block) {
        const u32 pc = psxRegs->pc;
        const u32* const before = recMem;
        requestCpuExit();
        core.Execute();
        if (recMem != before)
            translations.push_back({pc, compiledSince(before)});
    }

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
        text += formatted("The block at %08x:\n", translation.pc);
        for (const u32& word : translation.code) {
            const u32 address = recompiler::hostAddress(&word);
            disasm_arm_instruction(word, line, address, routines, std::size(routines));
            text += formatted("  %08x  %08x  %s\n", address, word, line);
        }
    }
    return text;
}

} // namespace

std::string compareCores(u32 seed) {
    // A system call goes to a handler that only returns behind it.
    Config.hleBios = 0;
    I_MASK() = 0;
    const Code handler = {mfc0(k0, cop0::epc), nop, addiu(k0, k0, 4), jr(k0), rfe};
    if (peekGuest<u32>(0x80000080) != handler[0])
        TestMachine::place(0x80000080, handler);

    const Program program(seed);
    TestMachine::place(programStart, program.code);
    std::vector<Translation> translations;
    const GuestState expected = run(program, psxInt, translations);
    const GuestState actual = run(program, psxRec, translations);

    std::string report = differences(expected, actual);
    if (expected.regs.pc != program.end)
        report += "The program does not end\n";
    if (report.empty())
        return report;
    return formatted("Seed %u\n", seed) + report + listings(program, translations);
}
