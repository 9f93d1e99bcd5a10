// The R3000A's instruction word: its fields and its opcode numbers.
#pragma once

#include "common/bits.h"

// Bits 26-31.
enum class Op : u32 {
    // clang-format off
    special = 0x00, regimm, j,    jal,   beq,  bne, blez, bgtz,
    addi    = 0x08, addiu,  slti, sltiu, andi, ori, xori, lui,
    cop0    = 0x10, cop1,   cop2, cop3,
    lb      = 0x20, lh,     lwl,  lw,    lbu,  lhu, lwr,
    sb      = 0x28, sh,     swl,  sw,    swr = 0x2e,
    lwc2    = 0x32,
    swc2    = 0x3a,
    hle     = 0x3b, // Undefined on the console: the trap into the high-level BIOS.
    // clang-format on
};

// Bits 0-5 of a SPECIAL word.
enum class Funct : u32 {
    // clang-format off
    sll  = 0x00, srl = 0x02, sra, sllv, srlv = 0x06, srav,
    jr   = 0x08, jalr,  syscall = 0x0c, break_,
    mfhi = 0x10, mthi,  mflo, mtlo,
    mult = 0x18, multu, div,  divu,
    add  = 0x20, addu,  sub,  subu, and_, or_, xor_, nor,
    slt  = 0x2a, sltu,
    // clang-format on
};

// The rt field of a REGIMM word.
enum class RegImm : u32 { bltz = 0, bgez = 1, bltzal = 16, bgezal = 17 };

constexpr bool isBranch(RegImm kind) {
    using enum RegImm;
    return kind == bltz || kind == bgez || kind == bltzal || kind == bgezal;
}

// The rs field of a coprocessor word.
enum class CopOp : u32 { mfc = 0, cfc = 2, mtc = 4, ctc = 6, rfe = 16 };

struct Instruction {
    u32 word;

    constexpr u32 op() const { return word >> 26; }
    constexpr u32 rs() const { return bitField(word, 21, 5); }
    constexpr u32 rt() const { return bitField(word, 16, 5); }
    constexpr u32 rd() const { return bitField(word, 11, 5); }
    constexpr u32 sa() const { return bitField(word, 6, 5); }
    constexpr u32 funct() const { return bitField(word, 0, 6); }
    constexpr u32 imm() const { return bitField(word, 0, 16); }
    // Sign-extended but unsigned, so that sums with it wrap.
    constexpr u32 signedImm() const { return static_cast<u32>(signExtend(word, 16)); }

    // Both targets count from the address of the delay slot.
    constexpr u32 branchTarget(u32 delaySlot) const { return delaySlot + (signedImm() << 2); }
    constexpr u32 jumpTarget(u32 delaySlot) const {
        return (delaySlot & 0xf0000000) | bitField(word, 0, 26) << 2;
    }
};
