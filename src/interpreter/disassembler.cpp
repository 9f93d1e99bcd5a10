/*
 * Prints one MIPS word as a line of text, driven by tables indexed by the fields of the word. The
 * opcode gives a name and a form, and the form picks the format string; SPECIAL words go on to
 * printSpecial, which does the same by function field. Each line leaves through print, which
 * bounds it to the buffer and returns the length that the caller gets. The tables are constant and
 * nothing is kept between calls.
 */
#include "interpreter/disassembler.h"

#include "core/instruction.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

// How an instruction's operands are written, by opcode.
enum class OpForm : u8 {
    arith,   // rt, rs, signed immediate
    logic,   // rt, rs, unsigned immediate
    upper,   // rt, unsigned immediate
    regimm,  // rs, branch target; rt chooses the name
    jump,    // jump target
    branch1, // rs, branch target
    branch2, // rs, rt, branch target
    special, // the function field decides
    memory,  // rt, [rs + offset]
    // The enumerators of both enums are brought into one scope below, so a name used here must not
    // recur in SpecialForm.
    unknown,
};

// The same for SPECIAL words, by function.
enum class SpecialForm : u8 { rdRsRt, rsRt, call, rsOnly, rdOnly, shift, none };

using enum OpForm;
using enum SpecialForm;

constexpr u32 zeroRegister = 0;
constexpr u32 linkRegister = 31;

// clang-format off
constexpr const char* mips_reg_names[32] = {
    "zero", "at", "v0", "v1", "a0", "a1", "a2", "a3",
    "t0",   "t1", "t2", "t3", "t4", "t5", "t6", "t7",
    "s0",   "s1", "s2", "s3", "s4", "s5", "s6", "s7",
    "t8",   "t9", "k0", "k1", "gp", "sp", "s8", "ra",
};

// No opcode or function from 48 up has a form that prints a name.
constexpr const char* mips_opcode_names[48] = {
    "",     "",      "j",    "jal",   "beq",  "bne", "blez", "bgtz",
    "addi", "addiu", "slti", "sltiu", "andi", "ori", "xori", "lui",
    "",     "",      "",     "",      "",     "",    "",     "",
    "",     "",      "",     "",      "",     "",    "",     "",
    "lb",   "lh",    "lwl",  "lw",    "lbu",  "lhu", "lwr",  "",
    "sb",   "sh",    "swl",  "sw",    "",     "",    "swr",  "",
};

// The position is the opcode, so the order matters, and 64 entries cover each value of the six-bit
// field. Coprocessor words, such as those of opcode 18 or the load LWC2 at 50, have no form and
// print as "unknown".
constexpr OpForm mips_opcode_types[64] = {
    special, regimm,  jump,    jump,    branch2, branch2, branch1, branch1,
    arith,   arith,   arith,   arith,   logic,   logic,   logic,   upper,
    unknown, unknown, unknown, unknown, unknown, unknown, unknown, unknown,
    unknown, unknown, unknown, unknown, unknown, unknown, unknown, unknown,
    memory,  memory,  memory,  memory,  memory,  memory,  memory,  unknown,
    memory,  memory,  memory,  memory,  unknown, unknown, memory,  unknown,
    unknown, unknown, unknown, unknown, unknown, unknown, unknown, unknown,
    unknown, unknown, unknown, unknown, unknown, unknown, unknown, unknown,
};

// NOR is listed as "not". The R3000A itself lacks movz, movn, madd and maddu.
constexpr const char* mips_function_special_names[48] = {
    "sll",  "",      "srl",  "sra",  "sllv", "",      "srlv", "srav",
    "jr",   "jalr",  "movz", "movn", "",     "",      "",     "",
    "mfhi", "mthi",  "mflo", "mtlo", "",     "",      "",     "",
    "mult", "multu", "div",  "divu", "madd", "maddu", "",     "",
    "add",  "addu",  "sub",  "subu", "and",  "or",    "xor",  "not",
    "",     "",      "slt",  "sltu", "",     "",      "",     "",
};

// SYSCALL (12) and BREAK (13) have the form none, so they print as "unknown" too.
constexpr SpecialForm mips_function_special_types[64] = {
    shift,  none,   shift,  shift,  rdRsRt, none,   rdRsRt, rdRsRt,
    rsOnly, call,   rdRsRt, rdRsRt, none,   none,   none,   none,
    rdOnly, rsOnly, rdOnly, rsOnly, none,   none,   none,   none,
    rsRt,   rsRt,   rsRt,   rsRt,   rsRt,   rsRt,   none,   none,
    rdRsRt, rdRsRt, rdRsRt, rdRsRt, rdRsRt, rdRsRt, rdRsRt, rdRsRt,
    none,   none,   rdRsRt, rdRsRt, none,   none,   none,   none,
    none,   none,   none,   none,   none,   none,   none,   none,
    none,   none,   none,   none,   none,   none,   none,   none,
};

constexpr const char* mips_function_regimm_names[32] = {
    "bltz",   "bgez",   "bltzl",   "bgezl",   "???", "???", "???", "???",
    "???",    "???",    "???",     "???",     "???", "???", "???", "???",
    "bltzal", "bgezal", "bltzall", "bgezall", "???", "???", "???", "???",
    "???",    "???",    "???",     "???",     "???", "???", "???", "???",
};
// clang-format on

[[gnu::format(printf, 2, 3)]] int print(char* buffer, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    // Cuts an overlong line and still ends it with NUL. The result is the length before any cut,
    // so it matches the text in the buffer only while lines stay within 24 characters.
    const int length = std::vsnprintf(buffer, mipsDisassemblyBufferSize, format, arguments);
    va_end(arguments);
    return length;
}

int printSpecial(char* buffer, Instruction instruction) {
    const u32 funct = instruction.funct();
    // The field reaches 63 but the names stop at 47, hence the test; the table of forms has all 64
    // entries and needs none.
    const char* name =
        funct < std::size(mips_function_special_names) ? mips_function_special_names[funct] : "";
    const char* rs = mips_reg_names[instruction.rs()];
    const char* rt = mips_reg_names[instruction.rt()];
    const char* rd = mips_reg_names[instruction.rd()];

    switch (mips_function_special_types[funct]) {
    case rdRsRt: return print(buffer, "%s %s, %s, %s", name, rd, rs, rt);
    case rsRt: return print(buffer, "%s %s, %s", name, rs, rt);
    case call:
        // The usual link register is left out: "jalr v0" links to ra, while "jalr t0, v0" names
        // t0.
        if (instruction.rd() == linkRegister)
            return print(buffer, "%s %s", name, rs);
        return print(buffer, "%s %s, %s", name, rd, rs);
    case rsOnly: return print(buffer, "%s %s", name, rs);
    case rdOnly: return print(buffer, "%s %s", name, rd);
    case shift: return print(buffer, "%s %s, %s, %u", name, rd, rt, instruction.sa());
    case none: break;
    }
    return print(buffer, "unknown");
}

} // namespace

int disasm_mips_instruction(u32 word, char* buffer, u32 pc) {
    // The zero word would otherwise decode as "sll zero, zero, 0". Other shifts into register zero
    // are still printed in full.
    if (word == 0)
        return print(buffer, "nop");

    const Instruction instruction{word};
    const u32 op = instruction.op();
    const char* name = op < std::size(mips_opcode_names) ? mips_opcode_names[op] : "";
    const char* rs = mips_reg_names[instruction.rs()];
    const char* rt = mips_reg_names[instruction.rt()];
    // Signed, so that %d shows 0xffe0 as -32 and the memory form can test the sign.
    const s32 immediate = static_cast<s32>(instruction.signedImm());
    // Branch and jump targets are relative to the delay slot, not to the branch. At 80010000,
    // 0x1000ffff has the offset -1 word, so it goes to 80010004 - 4 and prints "beq zero, zero,
    // 80010000".
    const u32 delaySlot = pc + 4;
    const u32 target = instruction.branchTarget(delaySlot);

    switch (mips_opcode_types[op]) {
    case arith:
        // Adding to register zero just loads the constant: 0x2402ffff prints "li v0, -1". An ori
        // from zero keeps its own name.
        if (Op{op} == Op::addiu && instruction.rs() == zeroRegister)
            return print(buffer, "li %s, %d", rt, immediate);
        return print(buffer, "%s %s, %s, %d", name, rt, rs, immediate);
    case logic: return print(buffer, "%s %s, %s, 0x%x", name, rt, rs, instruction.imm());
    case upper: return print(buffer, "%s %s, 0x%x", name, rt, instruction.imm());
    case regimm:
        return print(buffer, "%s %s, %08x", mips_function_regimm_names[instruction.rt()], rs,
                     target);
    // The word holds 26 bits of the target, and the delay slot's address gives the top four:
    // 0x0c004000 at 80010000 prints "jal 80010000".
    case jump: return print(buffer, "%s %08x", name, instruction.jumpTarget(delaySlot));
    case branch1: return print(buffer, "%s %s, %08x", name, rs, target);
    case branch2: return print(buffer, "%s %s, %s, %08x", name, rs, rt, target);
    case special: return printSpecial(buffer, instruction);
    case memory:
        // The sign is printed apart from the magnitude, so -8 from sp reads "[sp - 8]". The
        // immediate is already widened to 32 bits, so abs holds even for -32768.
        return print(buffer, "%s %s, [%s %c %d]", name, rt, rs, immediate < 0 ? '-' : '+',
                     std::abs(immediate));
    case unknown: break;
    }
    return print(buffer, "unknown");
}
