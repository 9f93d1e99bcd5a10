/*
 * Turns one instruction word into a line of text in the caller's buffer. The two entry points at
 * the end switch on the class bits near the top of the word and hand it to the printer of that
 * class. The printer reads bit fields through ArmWord or ThumbWord, uses them as indexes into the
 * name tables, formats a complicated operand into a buffer of its own and then prints the whole
 * line. Nothing is remembered between calls, so the two halves of a Thumb call come out as
 * separate lines.
 */
#include "recompiler/arm/disassembler.h"

#include "common/bits.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <span>
#include <string>

namespace {

// clang-format off
constexpr const char* reg_names[16] = {
    "r0", "r1", "r2",  "r3",  "r4",  "r5", "r6", "r7",
    "r8", "r9", "r10", "r11", "r12", "sp", "lr", "pc",
};
// Index 14 is the condition "always", which assembler text leaves out. Thumb's conditional
// branches use the same numbers.
constexpr const char* condition_table[16] = {
    "eq", "ne", "cs", "cc", "mi", "pl", "vs", "vc",
    "hi", "ls", "ge", "lt", "gt", "le", "",   "nv",
};
// The order of this table and the ones below is that of the encoding, because bit fields index
// them directly.
constexpr const char* data_proc_opcode_table[16] = {
    "and", "eor", "sub", "rsb", "add", "adc", "sbc", "rsc",
    "tst", "teq", "cmp", "cmn", "orr", "mov", "bic", "mvn",
};
// Each bit of the index adds a letter, from c for bit 0 to f for bit 3: 9 is 0b1001 and gives
// "fc".
constexpr const char* psr_flags[16] = {
    "",  "c",  "x",  "xc",  "s",  "sc",  "sx",  "sxc",
    "f", "fc", "fx", "fxc", "fs", "fsc", "fsx", "fsxc",
};
constexpr const char* t_alu_op_table[16] = {
    "and", "eor", "lsl", "lsr", "asr", "adc", "sbc", "ror",
    "tst", "neg", "cmp", "cmn", "orr", "mul", "bic", "mvn",
};
// clang-format on

constexpr const char* shift_table[4] = {"lsl", "lsr", "asr", "ror"};
constexpr const char* memory_transfer_op_type[2] = {"str", "ldr"};
// The load bit selects the upper four entries, bits 5 and 6 the one among them: a load with 0b10
// is index 6, "sb".
constexpr const char* memory_transfer_op2_type[8] = {"", "h", "", "", "", "h", "sb", "sh"};
constexpr const char* block_memory_op_type[2] = {"stm", "ldm"};
// The low bit of the index means upwards, the high bit before: 1 is "ia" and 2 is "db".
constexpr const char* block_memory_table[4] = {"da", "ia", "db", "ib"};
// The low bit of the index accumulates, the high bit makes it signed.
constexpr const char* long_multiply_type[4] = {"umull", "umlal", "smull", "smlal"};
constexpr const char* psr_op_type[2] = {"cpsr", "spsr"};

constexpr const char* t_alu_op_hi_table[4] = {"add", "cmp", "mov", "bx"};
constexpr const char* t_alu_op_imm_table[4] = {"mov", "cmp", "add", "sub"};
constexpr const char* t_add_sub_table[2] = {"add", "sub"};
constexpr const char* t_mem_op_table[2] = {"str", "ldr"};
constexpr const char* t_mem_op_imm_table[4] = {"str", "ldr", "strb", "ldrb"};
// Here the load bit is the high bit of the index and the byte bit the low one. The table for
// immediate offsets has them the other way round, so the two cannot be merged.
constexpr const char* t_mem_op_reg_table[4] = {"str", "strb", "ldr", "ldrb"};
constexpr const char* t_mem_op2_reg_table[4] = {"strh", "ldsb", "ldrh", "ldsh"};
constexpr const char* t_mem_op2_table[2] = {"strh", "ldrh"};
constexpr const char* t_bmem_op_table[2] = {"stm", "ldm"};

// The values must match the order of shift_table, since the same field is compared with these and
// looked up there.
enum Shift : u32 { lsl, lsr, asr, ror };

constexpr u32 linkRegister = 14;
constexpr u32 programCounter = 15;

using Text = char[armDisassemblyBufferSize];

// Cuts the text to the buffer size and always ends it with a null. `out` must not be one of the
// arguments too, which is why operands are formatted in separate buffers.
[[gnu::format(printf, 2, 3)]] void print(char* out, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(out, armDisassemblyBufferSize, format, arguments);
    va_end(arguments);
}

struct Word {
    u32 word;

    u32 bit(u32 number) const { return bitField(word, number, 1); }
    // Both ends are included: bits(28, 31) is the top four bits.
    u32 bits(u32 first, u32 last) const { return bitField(word, first, last - first + 1); }
    // Bits 0 to `last`, sign-extended but unsigned, so that sums with it wrap.
    u32 displacement(u32 last) const { return static_cast<u32>(signExtend(word, last + 1)); }
    const char* ifSet(u32 number, const char* text) const { return bit(number) ? text : ""; }
};

struct ArmWord : Word {
    const char* cond() const { return condition_table[bits(28, 31)]; }
    const char* rn() const { return reg_names[bits(16, 19)]; }
    const char* rd() const { return reg_names[bits(12, 15)]; }
    const char* rs() const { return reg_names[bits(8, 11)]; }
    const char* rm() const { return reg_names[bits(0, 3)]; }
    const char* s() const { return ifSet(20, "s"); }
    const char* psr() const { return psr_op_type[bit(22)]; }

    u32 operation() const { return bits(21, 24); }
    u32 load() const { return bit(20); }
    bool isComparison() const { return bits(23, 24) == 0b10; }
    // MOV and MVN, which have no first operand.
    bool isMove() const { return operation() == 13 || operation() == 15; }
    // A comparison that sets no flags would do nothing, so those words are MRS and MSR.
    bool isStatusTransfer() const { return isComparison() && !bit(20); }
};

struct ThumbWord : Word {
    // Three bits reach only r0 to r7; the instructions that reach higher registers put their
    // numbers together themselves.
    const char* lowRegister(u32 first) const { return reg_names[bits(first, first + 2)]; }
    const char* rd() const { return lowRegister(0); }
    const char* rs() const { return lowRegister(3); }
    const char* rn() const { return lowRegister(6); }
    // The one register of the forms that have an 8-bit immediate or a list.
    const char* rd8() const { return lowRegister(8); }
    u32 imm5() const { return bits(6, 10); }
    u32 imm8() const { return bits(0, 7); }
};

// ARM.

// `user` is the suffix that bit 21 adds when the transfer is post-indexed.
void printTransfer(ArmWord w, const char* size, const char* user, const char* offset, char* out) {
    const char* op = memory_transfer_op_type[w.load()];
    const char* sign = w.bit(23) ? "" : "-";
    // Bit 24 means that the offset is applied before the access, so it is shown inside the
    // brackets; otherwise it follows them.
    if (w.bit(24))
        return print(out, "%s%s%s %s%s, [%s, %s%s]", op, w.cond(), size, w.rd(), w.ifSet(21, "!"),
                     w.rn(), sign, offset);
    print(out, "%s%s%s%s %s, [%s], %s%s", op, w.cond(), size, w.ifSet(21, user), w.rd(), w.rn(),
          sign, offset);
}

void printHalfwordTransfer(ArmWord w, char* out) {
    Text offset;
    // The immediate offset is split around other fields: 1 in bits 8 to 11 and 4 in bits 0 to 3
    // make 0x14, which is 20.
    if (w.bit(22))
        print(offset, "#%u", w.bits(8, 11) << 4 | w.bits(0, 3));
    else
        disasm_arm_reg_operand(w.bits(0, 3), offset);
    disasm_arm_memory_transfer2(w.word, offset, out);
}

// A multiply has its destination where other instructions have Rn.
void printMultiplyOrSwap(ArmWord w, char* out) {
    switch (w.operation()) {
    case 0: return print(out, "mul%s%s %s, %s, %s", w.cond(), w.s(), w.rn(), w.rm(), w.rs());
    case 1:
        return print(out, "mla%s%s %s, %s, %s, %s", w.cond(), w.s(), w.rn(), w.rm(), w.rs(),
                     w.rd());
    case 4:
    case 5:
    case 6:
    case 7:
        return print(out, "%s%s%s %s, %s, %s, %s", long_multiply_type[w.bits(21, 22)], w.cond(),
                     w.s(), w.rd(), w.rn(), w.rm(), w.rs());
    // Operations 8 and 10 differ in bit 22, which selects a byte.
    case 8:
    case 10:
        return print(out, "swp%s%s %s, %s, [%s]", w.ifSet(22, "b"), w.cond(), w.rd(), w.rm(),
                     w.rn());
    default: return print(out, "undefined");
    }
}

void printDataProcessingOrMsr(ArmWord w, void printOperand(u32, char*), char* out) {
    Text operand;
    printOperand(w.word, operand);
    // This test has to come first, because the operation number of an MSR is also that of a
    // comparison.
    if (w.isStatusTransfer())
        return print(out, "msr%s %s_%s, %s", w.cond(), w.psr(), psr_flags[w.bits(16, 19)], operand);
    disasm_arm_data_proc(w.word, operand, out);
}

// Class 000: data processing on registers, and everything that was fitted into its gaps.
void printRegisterClass(ArmWord w, char* out) {
    // This must precede the status transfers, whose bit pattern it also fits: 0xe12fff1e is "bx
    // lr" but would otherwise print as an msr.
    if (w.bits(8, 24) == 0x12fff)
        return print(out, "bx%s %s", w.cond(), w.rm());
    // A shift by register has bit 7 clear when bit 4 is set, so both bits set marks the words that
    // are not data processing. Bits 5 and 6 are 0 for a multiply or swap and give the kind of
    // halfword transfer otherwise.
    if (w.bit(4) && w.bit(7))
        return w.bits(5, 6) ? printHalfwordTransfer(w, out) : printMultiplyOrSwap(w, out);
    if (w.isStatusTransfer() && !w.bit(21))
        return print(out, "mrs%s %s, %s", w.cond(), w.rd(), w.psr());
    printDataProcessingOrMsr(w, disasm_arm_reg_operand2, out);
}

void printSingleTransfer(ArmWord w, char* out) {
    Text offset;
    // Bit 25 has the opposite sense to data processing: clear means an immediate. An offset
    // register can be shifted only by a constant, so bit 4 must be clear.
    if (!w.bit(25))
        print(offset, "#%u", w.bits(0, 11));
    else if (!w.bit(4))
        disasm_arm_mem_reg_operand2(w.word, offset);
    else
        return print(out, "undefined");
    disasm_arm_memory_transfer(w.word, offset, out);
}

void printBlockTransfer(ArmWord w, char* out) {
    Text list;
    // The whole word can be passed, since get_rlist looks only at its low 16 bits.
    get_rlist(w.word, list);
    print(out, "%s%s%s %s%s, %s%s", block_memory_op_type[w.load()], w.cond(),
          block_memory_table[w.bits(23, 24)], w.rn(), w.ifSet(21, "!"), list, w.ifSet(22, "^"));
}

void printBranch(ArmWord w, u32 address, std::span<const disasm_label> labels, char* out) {
    // The program counter reads two instructions ahead, and the displacement counts words. For
    // 0xeafffffe at 0x1000 it is -2, so the target is 0x1000 + 8 - 8, the branch itself.
    const u32 target = address + 8 + 4 * w.displacement(23);
    const char* link = w.ifSet(24, "l");
    for (const disasm_label& label : labels) {
        if (label.address == target)
            return print(out, "b%s%s %s", link, w.cond(), label.name);
    }
    print(out, "b%s%s %x", link, w.cond(), target);
}

// Thumb.

void printShiftOrAdd(ThumbWord w, char* out) {
    if (w.bits(11, 12) != 3)
        return print(out, "%s %s, %s, #%u", shift_table[w.bits(11, 12)], w.rd(), w.rs(), w.imm5());
    const char* op = t_add_sub_table[w.bit(9)];
    if (!w.bit(10))
        return print(out, "%s %s, %s, %s", op, w.rd(), w.rs(), w.rn());
    // Adding 0 is the usual way to copy a low register, so it is shown as a move.
    if (w.bits(6, 8) == 0)
        return print(out, "mov %s, %s", w.rd(), w.rs());
    print(out, "%s %s, %s, #%u", op, w.rd(), w.rs(), w.bits(6, 8));
}

void printHighRegisterOperation(ThumbWord w, char* out) {
    const char* op = t_alu_op_hi_table[w.bits(8, 9)];
    const char* source = reg_names[w.bits(3, 6)];
    if (w.bits(8, 9) == 3)
        return print(out, "%s %s", op, source);
    // The top bit of the destination is kept apart in bit 7: 0x4686 has 1 there and 6 in bits 0 to
    // 2, which makes 14, so it prints "mov lr, r0".
    print(out, "%s %s, %s", op, reg_names[w.bit(7) << 3 | w.bits(0, 2)], source);
}

void printAluOrLiteralLoad(ThumbWord w, char* out) {
    if (w.bit(11))
        return print(out, "ldr %s, [pc, #%u]", w.rd8(), 4 * w.imm8());
    if (w.bit(10))
        return printHighRegisterOperation(w, out);
    print(out, "%s %s, %s", t_alu_op_table[w.bits(6, 9)], w.rd(), w.rs());
}

void printRegisterOffsetTransfer(ThumbWord w, char* out) {
    const char* op = (w.bit(9) ? t_mem_op2_reg_table : t_mem_op_reg_table)[w.bits(10, 11)];
    print(out, "%s %s, [%s, %s]", op, w.rd(), w.rs(), w.rn());
}

void printImmediateOffsetTransfer(ThumbWord w, const char* op, u32 size, char* out) {
    // The field counts units of the transfer size: 31 means byte 124 for words but byte 31 for
    // bytes.
    print(out, "%s %s, [%s, #%u]", op, w.rd(), w.rs(), size * w.imm5());
}

void printStackOperation(ThumbWord w, char* out) {
    // The stack adjustment counts words: 0xb082 has bit 7 set and 2 below it, giving "sub sp, #8".
    if (w.bits(8, 11) == 0)
        return print(out, "%s sp, #%u", t_add_sub_table[w.bit(7)], 4 * w.bits(0, 6));
    const bool pop = w.bit(11);
    Text list;
    // Bit 8 stands for the one high register allowed, lr when pushing and pc when popping. 0xb510
    // has it set beside r4 and prints "push {r4, lr}".
    get_rlist(w.imm8() | w.bit(8) << (pop ? programCounter : linkRegister), list);
    print(out, "%s %s", pop ? "pop" : "push", list);
}

void printMultipleTransfer(ThumbWord w, char* out) {
    Text list;
    get_rlist(w.imm8(), list);
    print(out, "%sia %s!, %s", t_bmem_op_table[w.bit(11)], w.rd8(), list);
}

void printConditionalBranchOrSwi(ThumbWord w, u32 address, char* out) {
    // Condition 15 is not a branch but the software interrupt.
    if (w.bits(8, 11) == 15)
        return print(out, "swi %u", w.imm8());
    // In Thumb the program counter is 4 bytes ahead and the displacement counts halfwords: 0xd0fe
    // at 0x100 is "beq 100", a branch to itself.
    print(out, "b%s %x", condition_table[w.bits(8, 11)], address + 4 + 2 * w.displacement(7));
}

} // namespace

// Takes one run of neighbouring registers per round, lowest first. 0x400f has a run of four from
// bit 0 and a run of one at bit 14, so it gives "{r0 - r3, lr}"; a run of two is joined by a comma
// instead.
void get_rlist(u32 list, char* out) {
    std::string names;
    for (list &= 0xffff; list != 0;) {
        const int first = std::countr_zero(list);
        const int length = std::countr_one(list >> first);
        if (!names.empty())
            names += ", ";
        names += reg_names[first];
        if (length > 1)
            names.append(length == 2 ? ", " : " - ").append(reg_names[first + length - 1]);
        // Clears the run just named, so the loop ends. The mask to 16 bits above keeps this shift
        // at 16 or less, and the indexes inside reg_names.
        list &= ~0u << (first + length);
    }
    print(out, "{%s}", names.c_str());
}

void disasm_arm_reg_operand(u32 number, char* out) {
    print(out, "%s", reg_names[number % 16]);
}

void disasm_arm_reg_operand2(u32 opcode, char* out) {
    const ArmWord w{opcode};
    // Bit 4 set means that the amount is in a register, so the special meanings of a constant 0 do
    // not apply.
    if (w.bit(4))
        return print(out, "%s, %s %s", w.rm(), shift_table[w.bits(5, 6)], w.rs());
    disasm_arm_mem_reg_operand2(opcode, out);
}

// An amount of 0 means no shift only with lsl; with the other types it encodes something else.
void disasm_arm_mem_reg_operand2(u32 opcode, char* out) {
    const ArmWord w{opcode};
    const u32 type = w.bits(5, 6);
    const u32 amount = w.bits(7, 11);
    if (amount == 0 && type == lsl)
        return print(out, "%s", w.rm());
    // A rotation by a constant 0 encodes the one-bit rotation through the carry.
    if (amount == 0 && type == ror)
        return print(out, "%s, rrx #1", w.rm());
    // For lsr and asr, a stored 0 stands for 32.
    print(out, "%s, %s #%u", w.rm(), shift_table[type], amount ? amount : 32);
}

void disasm_arm_imm_operand2(u32 opcode, char* out) {
    const ArmWord w{opcode};
    // Eight bits are rotated right by twice the 4-bit field: 0x4ff turns 0xff by 8 places and
    // prints "#0xff000000".
    print(out, "#0x%x", std::rotr(w.bits(0, 7), 2 * w.bits(8, 11)));
}

void disasm_arm_data_proc(u32 opcode, const char* operand, char* out) {
    const ArmWord w{opcode};
    const char* op = data_proc_opcode_table[w.operation()];
    // A comparison has no destination and sets the flags anyway, so neither Rd nor "s" is shown.
    if (w.isComparison())
        return print(out, "%s%s %s, %s", op, w.cond(), w.rn(), operand);
    if (w.isMove())
        return print(out, "%s%s%s %s, %s", op, w.cond(), w.s(), w.rd(), operand);
    print(out, "%s%s%s %s, %s, %s", op, w.cond(), w.s(), w.rd(), w.rn(), operand);
}

void disasm_arm_memory_transfer(u32 opcode, const char* offset, char* out) {
    const ArmWord w{opcode};
    printTransfer(w, w.ifSet(22, "b"), "t", offset, out);
}

void disasm_arm_memory_transfer2(u32 opcode, const char* offset, char* out) {
    const ArmWord w{opcode};
    // These transfers have no user form, so the suffix is empty.
    printTransfer(w, memory_transfer_op2_type[4 * w.load() + w.bits(5, 6)], "", offset, out);
}

void disasm_arm_instruction(u32 opcode, char* out, u32 address, const disasm_label* labels,
                            u32 count) {
    const ArmWord w{opcode};
    switch (w.bits(25, 27)) {
    case 0b000: return printRegisterClass(w, out);
    case 0b001: return printDataProcessingOrMsr(w, disasm_arm_imm_operand2, out);
    case 0b010:
    case 0b011: return printSingleTransfer(w, out);
    case 0b100: return printBlockTransfer(w, out);
    case 0b101: return printBranch(w, address, {labels, count}, out);
    }
    // Classes 0b110 and 0b111 get this far, and bit 24 separates the software interrupt from the
    // rest of 0b111.
    if (w.bits(24, 27) == 0b1111)
        return print(out, "swi%s 0x%x", w.cond(), w.bits(0, 23));
    print(out, "[implement me]"); // Coprocessor instructions, which translated code never holds.
}

void disasm_thumb_instruction(u32 opcode, char* out, u32 address, const disasm_label*, u32) {
    const ThumbWord w{opcode};
    switch (w.bits(12, 15)) {
    case 0b0000:
    case 0b0001: return printShiftOrAdd(w, out);
    case 0b0010:
    case 0b0011:
        // The lower bit of the class is also the upper bit of the table index, so both cases share
        // this line.
        return print(out, "%s %s, #%u", t_alu_op_imm_table[w.bits(11, 12)], w.rd8(), w.imm8());
    case 0b0100: return printAluOrLiteralLoad(w, out);
    case 0b0101: return printRegisterOffsetTransfer(w, out);
    case 0b0110: return printImmediateOffsetTransfer(w, t_mem_op_imm_table[w.bits(11, 12)], 4, out);
    case 0b0111: return printImmediateOffsetTransfer(w, t_mem_op_imm_table[w.bits(11, 12)], 1, out);
    case 0b1000: return printImmediateOffsetTransfer(w, t_mem_op2_table[w.bit(11)], 2, out);
    case 0b1001:
        return print(out, "%s %s, [sp, #%u]", t_mem_op_table[w.bit(11)], w.rd8(), 4 * w.imm8());
    case 0b1010:
        return print(out, "add %s, %s, #%u", w.rd8(), w.bit(11) ? "sp" : "pc", 4 * w.imm8());
    case 0b1011: return printStackOperation(w, out);
    case 0b1100: return printMultipleTransfer(w, out);
    case 0b1101: return printConditionalBranchOrSwi(w, address, out);
    case 0b1110:
        if (!w.bit(11))
            print(out, "b %x", address + 4 + 2 * w.displacement(10));
        return;
    case 0b1111: // A call is two instructions, each with half of the displacement.
        // The target needs both halves, so each line shows just its own 11 bits as they are
        // stored.
        return print(out, "%s %x", w.bit(11) ? "blh" : "bll", w.bits(0, 10));
    }
}
