// Arithmetic, logic, shifts and multiplication, all inline. Register 0 as an operand is folded into
// the choice of instructions.
#include "recompiler/block_compiler.h"
#include "recompiler/constants.h"
#include "recompiler/conventions.h"
#include "recompiler/emitters.h"
#include "recompiler/register_cache.h"

#include <optional>

namespace recompiler {
namespace {

using arm::Alu;
using arm::Cond;
using arm::imm;
using arm::Reg;
using arm::Shift;

// The host register of a source operand; none for register 0.
using Source = std::optional<Reg>;

// None tells an emitter that the operand is the constant 0, so no host register is spent on it.
Source mapSource(u32 mipsReg) {
    return mipsReg == reg::zero ? Source() : regMapRead(mipsReg);
}

// The frame of every instruction that computes a general register from at most two others.
void compute(u32 destination, u32 first, u32 second, auto emit) {
    // Register 0 stays 0 whatever is written to it, so no code is emitted.
    if (destination == reg::zero)
        return;
    // An operand's old value is still needed, so it is mapped for reading. The result may then
    // share a host register with a source, and an emitter must finish reading its sources before
    // it writes the result.
    const bool isOperand = destination == first || destination == second;
    const Reg result = isOperand ? regMapRead(destination) : regMapWrite(destination);
    const Source a = mapSource(first);
    const Source b = mapSource(second);
    emit(result, a, b);
    regSetDirty(destination);
}

void computeFromRegisters(auto emit) {
    compute(current().rd(), current().rs(), current().rt(), emit);
}

// Register 0 fills the second place without effect: compute has already ruled out destination 0,
// so it cannot pass for an operand.
void computeFromOne(u32 destination, u32 source, auto emit) {
    compute(destination, source, reg::zero, [&](Reg result, Source a, Source) { emit(result, a); });
}

void computeWithImmediate(auto emit) {
    computeFromOne(current().rt(), current().rs(), emit);
}

arm::Operand valueOf(Source source) {
    return source ? arm::Operand(*source) : imm(0);
}

// After a comparison: 1 if it came out so, else 0.
void emitTruth(Reg result, Cond cond) {
    // The conditions are opposite, so exactly one move takes effect, and the first must leave the
    // flags alone for the second. The result may be one of the compared registers, because the
    // comparison is over.
    arm::mov(result, imm(0), opposite(cond));
    arm::mov(result, imm(1), cond);
}

// A logical shift by 31 leaves just the top bit: 0x80000000 becomes 1 and 0x7fffffff becomes 0.
arm::Operand signOf(Reg value) {
    return {value, Shift::lsr, 31u};
}

// An operation that 0 leaves the other operand unchanged by.
void combine(Alu operation) {
    computeFromRegisters([=](Reg rd, Source rs, Source rt) {
        if (rs && rt)
            arm::alu(operation, rd, *rs, *rt);
        else
            arm::mov(rd, valueOf(rs ? rs : rt));
    });
}

void combineWithImmediate(Alu operation) {
    computeWithImmediate([=](Reg rt, Source rs) {
        if (rs)
            emitWithPieces(operation, rt, *rs, current().imm());
        else
            emitLoadPieces(rt, current().imm());
    });
}

void shiftByConstant(Shift shift) {
    const u32 amount = current().sa();
    if (amount == 0 && current().rd() == current().rt())
        return;
    computeFromOne(current().rd(), current().rt(), [=](Reg rd, Source rt) {
        // An amount of 0 has to become a plain move, because ARM encodes lsr and asr by 0 as
        // shifts by 32.
        arm::mov(rd, rt && amount != 0 ? arm::Operand(*rt, shift, amount) : valueOf(rt));
    });
}

// The value is passed first and the amount second, so rt comes before rs here. If the amount is
// register 0 the value is copied; if the value is register 0 the result is 0.
void shiftByRegister(Shift shift) {
    compute(current().rd(), current().rt(), current().rs(), [=](Reg rd, Source rt, Source rs) {
        if (!rs || !rt)
            return arm::mov(rd, valueOf(rt));
        // An ARM takes eight bits of the amount, the R3000A five.
        arm::and_(arm::r1, *rs, imm(31));
        // With 33 in rs, r1 holds 1 and lsl moves the value one place; the unmasked 33 would have
        // left 0.
        arm::mov(rd, {*rt, shift, arm::r1});
    });
}

void multiply(void (*emitProduct)(Reg low, Reg high, Reg a, Reg b)) {
    Reg low = arm::r0;
    Reg high = arm::r1;
    if (current().rs() == reg::zero || current().rt() == reg::zero) {
        // A product with register 0 is 0, so the host register that holds 0 is stored into both
        // halves.
        low = high = regMapRead(reg::zero);
    } else {
        // A statement of its own fixes which register is mapped first; C++ leaves the order open
        // between arguments.
        const Reg rs = regMapRead(current().rs());
        emitProduct(low, high, rs, regMapRead(current().rt()));
    }
    arm::str(low, regsBase, field::lo);
    arm::str(high, regsBase, field::hi);
}

} // namespace

// Going through compute drops a load into register 0 and marks the result dirty like that of a
// calculation.
void emitMoveFromField(u32 mipsReg, u32 offset) {
    computeFromOne(mipsReg, reg::zero,
                   [=](Reg result, Source) { arm::ldr(result, regsBase, offset); });
}

void emitMoveToField(u32 mipsReg, u32 offset) {
    arm::str(regMapRead(mipsReg), regsBase, offset);
}

// clang-format off
void recADD()   { combine(Alu::add); }
void recOR()    { combine(Alu::orr); }
void recXOR()   { combine(Alu::eor); }
void recORI()   { combineWithImmediate(Alu::orr); }
void recXORI()  { combineWithImmediate(Alu::eor); }

void recSLL()   { shiftByConstant(Shift::lsl); }
void recSRL()   { shiftByConstant(Shift::lsr); }
void recSRA()   { shiftByConstant(Shift::asr); }
void recSLLV()  { shiftByRegister(Shift::lsl); }
void recSRLV()  { shiftByRegister(Shift::lsr); }
void recSRAV()  { shiftByRegister(Shift::asr); }

// The signed and unsigned forms differ only in the high word: 0xffffffff times itself has 0 there
// when signed and 0xfffffffe when unsigned, while the low word is 1 in both.
void recMULT()  { multiply(arm::smull); }
void recMULTU() { multiply(arm::umull); }
void recMFHI()  { emitMoveFromField(current().rd(), field::hi); }
void recMFLO()  { emitMoveFromField(current().rd(), field::lo); }
void recMTHI()  { emitMoveToField(current().rs(), field::hi); }
void recMTLO()  { emitMoveToField(current().rs(), field::lo); }
// clang-format on

void recSUB() {
    // With register 0 on the left, 0 - rt needs the reversed subtraction, since ARM's sub cannot
    // take an immediate as its first operand.
    computeFromRegisters([](Reg rd, Source rs, Source rt) {
        if (rs && rt)
            arm::alu(Alu::sub, rd, *rs, *rt);
        else if (rt)
            arm::rsb(rd, *rt, imm(0));
        else
            arm::mov(rd, valueOf(rs));
    });
}

void recAND() {
    computeFromRegisters([](Reg rd, Source rs, Source rt) {
        if (rs && rt)
            arm::and_(rd, *rs, *rt);
        else
            arm::mov(rd, imm(0));
    });
}

void recNOR() {
    computeFromRegisters([](Reg rd, Source rs, Source rt) {
        // One mvn is enough if a source is register 0 or both share a host register, as x | x is
        // x. Two zeros give 0xffffffff.
        if (rs && rt && rs != rt) {
            arm::orr(rd, *rs, *rt);
            arm::mvn(rd, rd);
        } else {
            arm::mvn(rd, valueOf(rs ? rs : rt));
        }
    });
}

void recSLT() {
    computeFromRegisters([](Reg rd, Source rs, Source rt) {
        if (rs && rt) {
            arm::cmp(*rs, *rt);
            emitTruth(rd, Cond::lt);
        } else if (rt) {
            // 0 < rt is tested as rt > 0, hence gt where the general case has lt.
            arm::cmp(*rt, imm(0));
            emitTruth(rd, Cond::gt);
        } else {
            arm::mov(rd, rs ? signOf(*rs) : imm(0));
        }
    });
}

void recSLTU() {
    computeFromRegisters([](Reg rd, Source rs, Source rt) {
        if (rs && rt) {
            arm::cmp(*rs, *rt);
            emitTruth(rd, Cond::lo);
        } else if (rt) {
            // Unsigned, 0 is below everything but 0. The ands copies rt and sets the flags, so a
            // zero rt has already left the right answer in rd, and one conditional move does the
            // rest.
            arm::ands(rd, *rt, *rt);
            arm::mov(rd, imm(1), Cond::ne);
        } else {
            arm::mov(rd, imm(0));
        }
    });
}

void recADDI() {
    computeWithImmediate([](Reg rt, Source rs) {
        if (rs)
            emitAddSigned(rt, *rs, current().signedImm());
        else
            emitLoadSigned(rt, current().signedImm());
    });
}

void recSLTI() {
    computeWithImmediate([limit = current().signedImm()](Reg rt, Source rs) {
        if (!rs) {
            // 0 < limit is known during translation, so the answer is a constant.
            arm::mov(rt, imm(static_cast<s32>(limit) > 0));
        } else if (limit == 0) {
            arm::mov(rt, *rs);
            arm::mov(rt, signOf(rt));
        } else {
            emitLoadSigned(arm::r1, limit);
            arm::cmp(*rs, arm::r1);
            emitTruth(rt, Cond::lt);
        }
    });
}

// The immediate is sign-extended but compared unsigned: 0xffff becomes 0xffffffff, and only
// 0xffffffff itself is not below that.
void recSLTIU() {
    computeWithImmediate([limit = current().signedImm()](Reg rt, Source rs) {
        if (!rs || limit == 0)
            return arm::mov(rt, imm(limit != 0));
        // The carry says "not below". The second piece counts only if the first has not decided.
        if (isNegative(limit))
            emitWithPieces(Alu::adds, rt, *rs, 0 - limit, Cond::lo);
        else
            emitWithPieces(Alu::subs, rt, *rs, limit, Cond::hs);
        // Carry clear means below on both paths. With limit 300, an rs of 299 borrows and gives 1.
        // With limit 0xffffffff, 1 is added instead: 5 becomes 6 without a carry and gives 1,
        // while 0xffffffff carries and gives 0. The number left in rt served only to set the
        // flags.
        emitTruth(rt, Cond::lo);
    });
}

void recANDI() {
    computeWithImmediate([mask = current().imm()](Reg rt, Source rs) {
        const SplitImmediate pieces = splitImmediate(mask);
        if (!rs) {
            arm::mov(rt, imm(0));
        } else if (pieces.isSplit()) {
            // Two ands in a row would keep only the bits that both pieces share, so a split mask
            // is first put together in r1.
            emitLoadPieces(arm::r1, mask);
            arm::and_(rt, *rs, arm::r1);
        } else {
            arm::and_(rt, *rs, pieces.high);
        }
    });
}

void recLUI() {
    // The low half becomes 0: an immediate of 0x1f80 loads 0x1f800000.
    computeFromOne(current().rt(), reg::zero,
                   [](Reg rt, Source) { emitLoadPieces(rt, current().imm() << 16); });
}

} // namespace recompiler
