/*
 * Builds MIPS instruction words from a stream of numbers that comes from one 32-bit counter, so in
 * the same build a seed and a sequence of calls always give the same program. Each draw advances
 * the counter through word(), so an added or reordered draw changes all that follows it. General
 * registers come from a prefix of the table above, while the base of a memory access is the
 * caller's.
 */
#include "random_code.h"

using namespace mips;

namespace {

// All but RandomCode::keptRegisters. A program uses the first so many.
constexpr u32 freeRegisters[] = {zero, ra, v0, a0, t0, s0, at, v1, a1, a2, a3, t1, t2, t3,
                                 t4,   t5, t6, t7, s1, s2, s3, s4, s5, s6, s7, t8, t9, fp};

} // namespace

RandomCode::RandomCode(u32 seed) : state_(seed * 0x2c1b3c6d) {
    registersInPlay_ = oneOf({3u, 5u, 10u, u32{std::size(freeRegisters)}});
}

// A counter, with its bits stirred.
u32 RandomCode::word() {
    u32 bits = state_ += 0x9e3779b9;
    bits = (bits ^ bits >> 16) * 0x7feb352d;
    bits = (bits ^ bits >> 15) * 0x846ca68b;
    return bits ^ bits >> 16;
}

u32 RandomCode::value() {
    switch (below(4)) {
    case 0: return oneOf({0u, 1u, 32u, 33u, 0x7fffffffu, 0x80000000u, 0xffffffffu});
    // The sum wraps modulo 2^32, giving an immediate or a direct neighbour of one, where
    // comparisons tip over.
    case 1: return static_cast<u32>(signExtend(immediate(), 16)) + below(3) - 1;
    default: return word();
    }
}

u32 RandomCode::immediate() {
    switch (below(3)) {
    case 0: return oneOf({0u, 1u, 0x101u, 0x7fffu, 0x8000u, 0xedccu, 0xff80u, 0xffffu});
    case 1: return below(256) << below(9);
    default: return below(0x10000);
    }
}

u32 RandomCode::anyRegister() {
    return freeRegisters[below(registersInPlay_)];
}

u32 RandomCode::computation() {
    // Drawn in separate statements because the order in which function arguments are evaluated is
    // unspecified.
    const u32 rs = anyRegister();
    const u32 rt = anyRegister();
    const u32 rd = anyRegister();
    if (oneIn(3)) {
        using enum Op;
        const Op op = oneOf({addi, addiu, slti, sltiu, andi, ori, xori, lui});
        return iType(op, rs, rt, immediate());
    }
    using enum Funct;
    const Funct funct =
        oneOf({sll,  srl, sra,  sllv, srlv, srav, mfhi, mthi, mflo, mtlo, mult, multu, div,
               divu, add, addu, sub,  subu, and_, or_,  xor_, nor,  slt,  sltu, break_});
    return rType(funct, rs, rt, rd, oneIn(4) ? 0 : below(32));
}

u32 RandomCode::coprocessorWord() {
    const CopOp move = oneOf({CopOp::mfc, CopOp::cfc, CopOp::mtc, CopOp::ctc});
    const u32 rt = anyRegister();
    const u32 rd = below(32);
    switch (below(8)) {
    // A move that names Status or Cause, in either direction, becomes rfe.
    case 0: return rd == cop0::status || rd == cop0::cause ? rfe : copMove(Op::cop0, move, rt, rd);
    case 1:
    case 2:
    case 3: return copMove(Op::cop2, move, rt, rd);
    default: return gteCommand(below(1u << 25));
    }
}

u32 RandomCode::memoryAccess(u32 base, u32 offset) {
    using enum Op;
    const Op op = oneOf({lb, lh, lwl, lw, lbu, lhu, lwr, sb, sh, swl, sw, swr, lwc2, swc2});
    // In lwc2 and swc2 this field names a GTE register, so all 32 will do; elsewhere a load writes
    // it and must spare the kept registers.
    return iType(op, base, op == lwc2 || op == swc2 ? below(32) : anyRegister(), offset);
}

u32 RandomCode::conditionalBranch(u32 offset) {
    const u32 rs = anyRegister();
    const u32 rt = anyRegister();
    if (oneIn(2))
        return iType(oneOf({Op::beq, Op::bne, Op::blez, Op::bgtz}), rs, rt, offset);
    using enum RegImm;
    return regImm(oneOf({bltz, bgez, bltzal, bgezal}), rs, offset);
}
