// Just enough of an assembler to write guest programs in tests. Operands come in the usual order;
// a branch offset counts words from the delay slot.
#pragma once

#include "core/instruction.h"
#include "core/registers.h"

#include <initializer_list>
#include <vector>

namespace mips {

// The registers by their conventional names, numbered here rather than by the emulator's own table,
// so that a slip in that table shows.
// clang-format off
enum : u32 {
    // The position in the list is the register's number, so the order must not change: zero is 0
    // and a0 is 4.
    zero, at, v0, v1, a0, a1, a2, a3,
    t0,   t1, t2, t3, t4, t5, t6, t7,
    s0,   s1, s2, s3, s4, s5, s6, s7,
    // These follow s7, which is 23, so t8 is 24 and ra is 31.
    t8,   t9, k0, k1, gp, sp, fp, ra,
};
// clang-format on

// Words, and sequences of words such as li(), in one list.
struct Code : std::vector<u32> {
    Code() = default;
    // Implicit, so that a plain word can stand in a list beside a sequence.
    Code(u32 word) : vector(1, word) {}
    // Joins the parts in order: {li(t0, 1), nop} becomes three words.
    Code(std::initializer_list<Code> parts) {
        for (const Code& part : parts)
            *this += part;
    }
    // The argument must be another object than this one, since push_back may move the words that
    // the loop is reading.
    Code& operator+=(const Code& more) {
        for (const u32 word : more)
            push_back(word);
        return *this;
    }
};

// The immediate is cut to 16 bits, so a negative one may be passed: addiu(sp, sp, -24) gives
// 0x27bdffe8. The register numbers are not cut and must be below 32, or they spill into the next
// field.
constexpr u32 iType(Op op, u32 rs, u32 rt, u32 imm) {
    return static_cast<u32>(op) << 26 | rs << 21 | rt << 16 | (imm & 0xffff);
}

// The top six bits stay 0, the opcode that these instructions share; the function code in the low
// bits tells them apart. addu(v0, a0, a1) gives 0x00851021.
constexpr u32 rType(Funct funct, u32 rs, u32 rt, u32 rd, u32 sa = 0) {
    return rs << 21 | rt << 16 | rd << 11 | sa << 6 | static_cast<u32>(funct);
}

// Takes a byte address and keeps bits 2 to 27, so 0x80010000 is stored as 0x4000. The processor
// takes the top four bits from the address of the delay slot, so a jump stays within its 256 MB
// region.
constexpr u32 jType(Op op, u32 target) {
    return static_cast<u32>(op) << 26 | bitField(target, 2, 26);
}

// These branches share one opcode, and the field of rt holds the condition instead of a register.
constexpr u32 regImm(RegImm kind, u32 rs, u32 offset) {
    return iType(Op::regimm, rs, static_cast<u32>(kind), offset);
}

// The field of rs selects the kind of move. The coprocessor's register goes in bits 11 to 15, the
// top of the immediate, where even 31 fits.
constexpr u32 copMove(Op cop, CopOp move, u32 rt, u32 rd) {
    return iType(cop, static_cast<u32>(move), rt, rd << 11);
}

// clang-format off
constexpr u32 nop = 0;
constexpr u32 syscall_ = rType(Funct::syscall, 0, 0, 0);
// The 16 in the field of rs sets bit 25, which marks a coprocessor operation rather than a move;
// the word is 0x42000010.
constexpr u32 rfe = iType(Op::cop0, 16, 0, 0x10);
constexpr u32 addu(u32 rd, u32 rs, u32 rt) { return rType(Funct::addu, rs, rt, rd); }
constexpr u32 subu(u32 rd, u32 rs, u32 rt) { return rType(Funct::subu, rs, rt, rd); }
// The underscore is needed because and, or and xor are operators in C++.
constexpr u32 and_(u32 rd, u32 rs, u32 rt) { return rType(Funct::and_, rs, rt, rd); }
constexpr u32 or_(u32 rd, u32 rs, u32 rt) { return rType(Funct::or_, rs, rt, rd); }
constexpr u32 xor_(u32 rd, u32 rs, u32 rt) { return rType(Funct::xor_, rs, rt, rd); }
constexpr u32 nor(u32 rd, u32 rs, u32 rt) { return rType(Funct::nor, rs, rt, rd); }
constexpr u32 slt(u32 rd, u32 rs, u32 rt) { return rType(Funct::slt, rs, rt, rd); }
constexpr u32 sltu(u32 rd, u32 rs, u32 rt) { return rType(Funct::sltu, rs, rt, rd); }
// The amount goes in its own field and rs is 0. With all operands 0 this is the word of nop.
constexpr u32 sll(u32 rd, u32 rt, u32 sa) { return rType(Funct::sll, 0, rt, rd, sa); }
constexpr u32 srl(u32 rd, u32 rt, u32 sa) { return rType(Funct::srl, 0, rt, rd, sa); }
constexpr u32 sra(u32 rd, u32 rt, u32 sa) { return rType(Funct::sra, 0, rt, rd, sa); }
// The amount comes last, from the low five bits of rs, so the operands are the other way round
// than in addu.
constexpr u32 sllv(u32 rd, u32 rt, u32 rs) { return rType(Funct::sllv, rs, rt, rd); }
constexpr u32 srlv(u32 rd, u32 rt, u32 rs) { return rType(Funct::srlv, rs, rt, rd); }
constexpr u32 srav(u32 rd, u32 rt, u32 rs) { return rType(Funct::srav, rs, rt, rd); }
// There is no destination: the product goes to hi and lo, to be fetched with mfhi and mflo.
constexpr u32 mult(u32 rs, u32 rt) { return rType(Funct::mult, rs, rt, 0); }
constexpr u32 multu(u32 rs, u32 rt) { return rType(Funct::multu, rs, rt, 0); }
// The quotient goes to lo and the remainder to hi.
constexpr u32 div_(u32 rs, u32 rt) { return rType(Funct::div, rs, rt, 0); }
constexpr u32 divu(u32 rs, u32 rt) { return rType(Funct::divu, rs, rt, 0); }
constexpr u32 mfhi(u32 rd) { return rType(Funct::mfhi, 0, 0, rd); }
constexpr u32 mflo(u32 rd) { return rType(Funct::mflo, 0, 0, rd); }
constexpr u32 mthi(u32 rs) { return rType(Funct::mthi, rs, 0, 0); }
constexpr u32 mtlo(u32 rs) { return rType(Funct::mtlo, rs, 0, 0); }
// The word after a jump or branch is its delay slot and runs before the target does.
constexpr u32 jr(u32 rs) { return rType(Funct::jr, rs, 0, 0); }
constexpr u32 jalr(u32 rd, u32 rs) { return rType(Funct::jalr, rs, 0, rd); }
// The destination is rt, given first. The processor extends the sign of the immediate, so 0xffff
// adds -1.
constexpr u32 addiu(u32 rt, u32 rs, u32 imm) { return iType(Op::addiu, rs, rt, imm); }
constexpr u32 slti(u32 rt, u32 rs, u32 imm) { return iType(Op::slti, rs, rt, imm); }
// The immediate is sign-extended here too, and only then compared as unsigned: 0xffff stands for
// 0xffffffff.
constexpr u32 sltiu(u32 rt, u32 rs, u32 imm) { return iType(Op::sltiu, rs, rt, imm); }
// The logical instructions extend the immediate with zeros, unlike addiu.
constexpr u32 andi(u32 rt, u32 rs, u32 imm) { return iType(Op::andi, rs, rt, imm); }
constexpr u32 ori(u32 rt, u32 rs, u32 imm) { return iType(Op::ori, rs, rt, imm); }
constexpr u32 xori(u32 rt, u32 rs, u32 imm) { return iType(Op::xori, rs, rt, imm); }
constexpr u32 lui(u32 rt, u32 imm) { return iType(Op::lui, 0, rt, imm); }
// The operands follow the written form, lb rt, offset(base), and the offset is signed.
constexpr u32 lb(u32 rt, u32 offset, u32 base) { return iType(Op::lb, base, rt, offset); }
constexpr u32 lbu(u32 rt, u32 offset, u32 base) { return iType(Op::lbu, base, rt, offset); }
constexpr u32 lh(u32 rt, u32 offset, u32 base) { return iType(Op::lh, base, rt, offset); }
constexpr u32 lhu(u32 rt, u32 offset, u32 base) { return iType(Op::lhu, base, rt, offset); }
constexpr u32 lw(u32 rt, u32 offset, u32 base) { return iType(Op::lw, base, rt, offset); }
// A pair loads an unaligned word. In little-endian order lwr takes the offset of its first byte
// and lwl that of its last, 3 higher.
constexpr u32 lwl(u32 rt, u32 offset, u32 base) { return iType(Op::lwl, base, rt, offset); }
constexpr u32 lwr(u32 rt, u32 offset, u32 base) { return iType(Op::lwr, base, rt, offset); }
constexpr u32 sb(u32 rt, u32 offset, u32 base) { return iType(Op::sb, base, rt, offset); }
constexpr u32 sh(u32 rt, u32 offset, u32 base) { return iType(Op::sh, base, rt, offset); }
constexpr u32 sw(u32 rt, u32 offset, u32 base) { return iType(Op::sw, base, rt, offset); }
constexpr u32 swl(u32 rt, u32 offset, u32 base) { return iType(Op::swl, base, rt, offset); }
constexpr u32 swr(u32 rt, u32 offset, u32 base) { return iType(Op::swr, base, rt, offset); }
// Here rt is a data register of the GTE, not a general one.
constexpr u32 lwc2(u32 rt, u32 offset, u32 base) { return iType(Op::lwc2, base, rt, offset); }
constexpr u32 swc2(u32 rt, u32 offset, u32 base) { return iType(Op::swc2, base, rt, offset); }
constexpr u32 j(u32 target) { return jType(Op::j, target); }
constexpr u32 jal(u32 target) { return jType(Op::jal, target); }
// An offset of 0 leads to the delay slot and -1 to the branch itself. At 0x1000, an offset of 3
// leads to 0x1004 + 12 = 0x1010.
constexpr u32 beq(u32 rs, u32 rt, u32 offset) { return iType(Op::beq, rs, rt, offset); }
constexpr u32 bne(u32 rs, u32 rt, u32 offset) { return iType(Op::bne, rs, rt, offset); }
constexpr u32 blez(u32 rs, u32 offset) { return iType(Op::blez, rs, 0, offset); }
constexpr u32 bgtz(u32 rs, u32 offset) { return iType(Op::bgtz, rs, 0, offset); }
constexpr u32 bltz(u32 rs, u32 offset) { return regImm(RegImm::bltz, rs, offset); }
constexpr u32 bgez(u32 rs, u32 offset) { return regImm(RegImm::bgez, rs, offset); }
// The linking branches set ra even when they are not taken.
constexpr u32 bltzal(u32 rs, u32 offset) { return regImm(RegImm::bltzal, rs, offset); }
constexpr u32 bgezal(u32 rs, u32 offset) { return regImm(RegImm::bgezal, rs, offset); }
// The general register comes first in both directions, so mtc0 writes to its second operand.
constexpr u32 mfc0(u32 rt, u32 rd) { return copMove(Op::cop0, CopOp::mfc, rt, rd); }
constexpr u32 mtc0(u32 rt, u32 rd) { return copMove(Op::cop0, CopOp::mtc, rt, rd); }
constexpr u32 mfc2(u32 rt, u32 rd) { return copMove(Op::cop2, CopOp::mfc, rt, rd); }
constexpr u32 mtc2(u32 rt, u32 rd) { return copMove(Op::cop2, CopOp::mtc, rt, rd); }
// Reaches the control registers of the GTE, which are numbered apart from the data registers of
// mfc2.
constexpr u32 cfc2(u32 rt, u32 rd) { return copMove(Op::cop2, CopOp::cfc, rt, rd); }
constexpr u32 ctc2(u32 rt, u32 rd) { return copMove(Op::cop2, CopOp::ctc, rt, rd); }
// Bit 25 marks a command, so the word starts from 0x4a000000; the bits given must lie below it.
constexpr u32 gteCommand(u32 bits) { return iType(Op::cop2, 16, 0, 0) | bits; }
constexpr u32 trap(u32 number) { return iType(Op::hle, 0, 0, number); }
// clang-format on

// Always two words.
inline Code li(u32 rt, u32 value) {
    // ori extends with zeros, so the upper half needs no correction when bit 15 is set: 0x8001fffc
    // is lui 0x8001, then ori 0xfffc. iType cuts the value down to its lower half.
    return {lui(rt, value >> 16), ori(rt, rt, value)};
}

} // namespace mips
