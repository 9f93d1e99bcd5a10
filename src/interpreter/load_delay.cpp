// Which general registers an instruction reads and writes, as far as a delayed load cares.
#include "core/instruction.h"
#include "core/registers.h"
#include "interpreter/interpreter.h"

namespace {

// One bit for each register.
struct RegisterUse {
    // Bit n stands for register n. Only general registers are recorded; hi, lo and coprocessor
    // registers are left out.
    u32 read = 0;
    u32 written = 0;
};

// rs, rt and rd are masks here, not register numbers, so they can be joined with |.
RegisterUse specialUse(Funct funct, u32 rs, u32 rt, u32 rd) {
    using enum Funct;
    switch (funct) {
    // clang-format off
    case sll: case srl: case sra:
        return {rt, rd};
    case sllv: case srlv: case srav: case add: case addu: case sub: case subu:
    case and_: case or_: case xor_: case nor: case slt: case sltu:
        return {rs | rt, rd};
    case jr: case mthi: case mtlo:
        return {rs, 0};
    case jalr:
        return {rs, rd};
    case mfhi: case mflo:
        return {0, rd};
    case mult: case multu: case div: case divu:
        return {rs | rt, 0};
    default:
        return {};
        // clang-format on
    }
}

RegisterUse coprocessorMoveUse(CopOp move, u32 rt) {
    if (move == CopOp::mfc || move == CopOp::cfc)
        return {0, rt};
    if (move == CopOp::mtc || move == CopOp::ctc)
        return {rt, 0};
    return {};
}

RegisterUse useOf(Instruction word) {
    const u32 rs = 1u << word.rs();
    const u32 rt = 1u << word.rt();

    using enum Op;
    switch (Op{word.op()}) {
    // clang-format off
    case special:
        return specialUse(Funct{word.funct()}, rs, rt, 1u << word.rd());
    case regimm:
        return {isBranch(RegImm{word.rt()}) ? rs : 0, 0};
    case jal:
        return {0, 1u << reg::ra};
    case beq: case bne: case sb: case sh: case swl: case sw: case swr:
        return {rs | rt, 0};
    // For lwc2 and swc2 the rt field names a GTE register, so only the base address in rs counts.
    case blez: case bgtz: case lwc2: case swc2:
        return {rs, 0};
    case addi: case addiu: case slti: case sltiu: case andi: case ori: case xori:
    case lb: case lh: case lw: case lbu: case lhu:
        return {rs, rt};
    case lui:
        return {0, rt};
    case lwl: case lwr: // They merge into a load that is under way, so they do not wait for rt.
        return {rs & ~rt, rt};
    case Op::cop0:
        return coprocessorMoveUse(CopOp{word.rs()}, rt);
    case cop2:
        // With funct 0 this is a move to or from a general register; the other functions are GTE
        // commands, which use none.
        return word.funct() == 0 ? coprocessorMoveUse(CopOp{word.rs()}, rt) : RegisterUse{};
    default:
        return {};
        // clang-format on
    }
}

} // namespace

LoadDelayClass psxTestLoadDelay(u32 r, u32 word) {
    // The all-zero word is the usual no-op. Decoded as the SLL it is, it would count as reading
    // and writing register 0.
    if (word == 0)
        return registerUnused;
    // r must be below 32. For ADDU with rd 8, rs 8 and rt 9, read is 0x300 and written 0x100:
    // register 8 gives registerReadAndWritten and register 9 registerRead.
    const RegisterUse use = useOf({word});
    const bool read = use.read >> r & 1;
    if (use.written >> r & 1)
        return read ? registerReadAndWritten : registerWritten;
    return read ? registerRead : registerUnused;
}
