/*
 * Cuts values into immediates that ARM instructions can hold, and writes the instructions that put
 * them together again. Apart from one that wraps round the top, pieces are taken from the low end
 * up: find the lowest, clear its bits, repeat on the rest.
 */
#include "recompiler/constants.h"

#include "recompiler/conventions.h"

namespace recompiler {
namespace {

using arm::Alu;
using arm::Piece;

// The even position at which the lowest piece of a value begins; 32 for 0.
u32 lowestPosition(u32 value) {
    // Rotations are even, so an odd position is rounded down: 0x120 has its lowest bit at 5, and
    // its piece begins at 4.
    return static_cast<u32>(std::countr_zero(value)) & ~1u;
}

Piece pieceAt(u32 value, u32 position) {
    return Piece::at(bitField(value, position, 8), position);
}

u32 without(u32 value, Piece piece) {
    return value & ~std::rotr(piece.bits, static_cast<int>(piece.rotation));
}

Piece lowestPiece(u32 value) {
    return value == 0 ? arm::imm(0) : pieceAt(value, lowestPosition(value));
}

} // namespace

// 0x1234 gives 0x1000 and 0x234. Bits beyond the second piece would be dropped without notice,
// hence the limit on the value.
SplitImmediate splitImmediate(u32 value) {
    const Piece lowest = lowestPiece(value);
    if (const u32 rest = without(value, lowest))
        return {lowestPiece(rest), lowest};
    return {lowest, arm::imm(0)};
}

void emitLoadConstant(arm::Reg target, u32 value) {
    // One piece can wrap round from the top four bits to the bottom four.
    const Piece first = value >> 28 ? Piece{std::rotl(value, 4) & 0xff, 4} : lowestPiece(value);
    arm::mov(target, first);
    for (u32 rest = without(value, first); rest != 0;) {
        // Cut from the whole value, this may repeat bits that are already loaded, which orr leaves
        // as they are.
        const Piece next = pieceAt(value, lowestPosition(rest));
        arm::orr(target, target, next);
        rest = without(rest, next);
    }
}

void emitStoreConstant(u32 offset, u32 value) {
    emitLoadConstant(arm::r0, value);
    arm::str(arm::r0, regsBase, offset);
}

void emitWithPieces(Alu operation, arm::Reg target, arm::Reg source, u32 value, arm::Cond goOn) {
    const SplitImmediate pieces = splitImmediate(value);
    arm::alu(operation, target, source, pieces.high);
    if (pieces.isSplit())
        arm::alu(operation, target, target, pieces.low, goOn);
}

void emitLoadPieces(arm::Reg target, u32 value) {
    const SplitImmediate pieces = splitImmediate(value);
    arm::mov(target, pieces.high);
    if (pieces.isSplit())
        arm::orr(target, target, pieces.low);
}

void emitLoadSigned(arm::Reg target, u32 value) {
    if (!isNegative(value))
        return emitLoadPieces(target, value);
    // For 0xffffedcc the complement is 0x1233: mvn of 0x1200 gives 0xffffedff, and eor with 0x33
    // clears the remaining bits.
    const SplitImmediate pieces = splitImmediate(~value);
    arm::mvn(target, pieces.high);
    if (pieces.isSplit())
        arm::alu(Alu::eor, target, target, pieces.low);
}

void emitAddSigned(arm::Reg target, arm::Reg source, u32 value) {
    if (value == 0)
        arm::mov(target, source);
    else if (isNegative(value))
        emitWithPieces(Alu::sub, target, source, 0 - value);
    else
        emitWithPieces(Alu::add, target, source, value);
}

} // namespace recompiler
