// Constants in translated code. They are built from immediates: there is no literal pool.
#pragma once

#include "recompiler/arm/encoder.h"

namespace recompiler {

// The at most two pieces of a value of at most 16 bits in a row. 0 is one empty piece.
struct SplitImmediate {
    arm::Piece high;
    arm::Piece low; // Empty if `high` is the whole value.

    bool isSplit() const { return low.bits != 0; }
};

SplitImmediate splitImmediate(u32 value);

// Any value, in at most four instructions.
void emitLoadConstant(arm::Reg target, u32 value);

// Any value into a word of the register file, through r0.
void emitStoreConstant(u32 offset, u32 value);

// target = source (operation) value, a piece at a time; the second piece only on `goOn`.
void emitWithPieces(arm::Alu operation, arm::Reg target, arm::Reg source, u32 value,
                    arm::Cond goOn = arm::Cond::always);

// target = value, for what splitImmediate takes.
void emitLoadPieces(arm::Reg target, u32 value);

// The next two take a sign-extended 16-bit immediate. A negative one has too many pieces, so they
// work from its complement or its negation.
void emitLoadSigned(arm::Reg target, u32 value);
void emitAddSigned(arm::Reg target, arm::Reg source, u32 value);

constexpr bool isNegative(u32 value) {
    return value >> 31;
}

} // namespace recompiler
