// Writes ARM instructions, one function for each mnemonic, with the operands in assembler order.
#pragma once

#include "common/bits.h"

// Where the next instruction goes.
inline u32* recMem = nullptr;

namespace arm {

enum Reg : u32 { r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, ip, sp, lr };
constexpr u32 registerCount = 16;

enum class Cond : u32 { eq, ne, hs, lo, mi, pl, vs, vc, hi, ls, ge, lt, gt, le, always };

constexpr Cond opposite(Cond cond) {
    return Cond{static_cast<u32>(cond) ^ 1};
}

enum class Shift : u32 { lsl, lsr, asr };

// An immediate as an instruction can hold it: eight bits, rotated right by an even amount.
struct Piece {
    u32 bits;
    u32 rotation = 0;

    static constexpr Piece at(u32 bits, u32 position) { return {bits, (32 - position) % 32}; }
};

// The second operand of a data-processing instruction.
struct Operand {
    constexpr Operand(Reg rm) : field(rm) {}
    constexpr Operand(Piece piece) : field(1u << 25 | piece.rotation / 2 << 8 | piece.bits) {}
    // An amount of 0 would mean 32 to the right shifts.
    constexpr Operand(Reg rm, Shift shift, u32 amount)
        : field(amount << 7 | static_cast<u32>(shift) << 5 | rm) {}
    constexpr Operand(Reg rm, Shift shift, Reg amount)
        : field(amount << 8 | static_cast<u32>(shift) << 5 | 1u << 4 | rm) {}

    u32 field;
};

constexpr Piece imm(u8 value) {
    return {value};
}

// The data-processing operations. Those that end in s set the flags, as cmp does.
enum class Alu : u32 {
    // clang-format off
    and_ = 0x00, ands = 0x01, eor = 0x02, sub = 0x04, subs = 0x05, rsb = 0x06,
    add  = 0x08, adds = 0x09, cmp = 0x15, orr = 0x18, mov  = 0x1a, mvn = 0x1e,
    // clang-format on
};

inline void emit(u32 bits, Cond cond = Cond::always) {
    *recMem++ = static_cast<u32>(cond) << 28 | bits;
}

inline void alu(Alu operation, Reg rd, Reg rn, Operand operand, Cond cond = Cond::always) {
    emit(static_cast<u32>(operation) << 20 | rn << 16 | rd << 12 | operand.field, cond);
}

inline void mov(Reg rd, Operand operand, Cond cond = Cond::always) {
    alu(Alu::mov, rd, r0, operand, cond);
}

// clang-format off
inline void mvn(Reg rd, Operand operand)          { alu(Alu::mvn, rd, r0, operand); }
inline void cmp(Reg rn, Operand operand)          { alu(Alu::cmp, r0, rn, operand); }
inline void and_(Reg rd, Reg rn, Operand operand) { alu(Alu::and_, rd, rn, operand); }
inline void ands(Reg rd, Reg rn, Operand operand) { alu(Alu::ands, rd, rn, operand); }
inline void orr(Reg rd, Reg rn, Operand operand)  { alu(Alu::orr, rd, rn, operand); }
inline void rsb(Reg rd, Reg rn, Operand operand)  { alu(Alu::rsb, rd, rn, operand); }

// Before ARMv6, rm must be neither of the results.
inline void umull(Reg low, Reg high, Reg rm, Reg rs) { emit(0x00800090 | high << 16 | low << 12 | rs << 8 | rm); }
inline void smull(Reg low, Reg high, Reg rm, Reg rs) { emit(0x00c00090 | high << 16 | low << 12 | rs << 8 | rm); }

// The offset is less than 4096.
inline void ldr(Reg rd, Reg base, u32 offset) { emit(0x05900000 | base << 16 | rd << 12 | offset); }
inline void str(Reg rd, Reg base, u32 offset) { emit(0x05800000 | base << 16 | rd << 12 | offset); }

inline void push(u16 registers) { emit(0x092d0000 | registers); }
inline void pop(u16 registers)  { emit(0x08bd0000 | registers); }
inline void bx(Reg rm)          { emit(0x012fff10 | rm); }
// clang-format on

// How far a branch gets, in bytes either way.
constexpr u32 branchReach = 1u << 25;

// The offset field of the branch at `from`. It counts words from two instructions further on.
inline u32 branchOffset(const u32* from, std::uintptr_t target) {
    return bitField(static_cast<u32>(target - reinterpret_cast<std::uintptr_t>(from + 2)), 2, 24);
}

inline void bl(std::uintptr_t target) {
    emit(0x0b000000 | branchOffset(recMem, target));
}

// A branch over the instructions that `emitSkipped` writes.
void skipIf(Cond cond, auto emitSkipped) {
    u32* const skip = recMem;
    emit(0x0a000000, cond);
    emitSkipped();
    *skip |= branchOffset(skip, reinterpret_cast<std::uintptr_t>(recMem));
}

} // namespace arm
