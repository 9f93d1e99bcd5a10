// Moves between the CPU and the GTE, and the GTE's loads and stores.
#include "bus/accessors.h"
#include "core/instruction.h"
#include "gte/gte.h"
#include "gte/stages.h"

#include <algorithm>
#include <bit>

using namespace gte;

namespace {

// IRGB and ORGB hold IR1 to IR3 as a 15-bit colour, with bits 7-11 of each.
constexpr u32 componentBits = 5;
constexpr u32 componentShift = 7;

// The first component is in the lowest bits: 0x7fff puts 31 << 7 = 0xf80 into each of IR1 to IR3.
void expandColour(u32 colour) {
    for (u32 i = 0; i < 3; ++i)
        data(IR1 + i) = bitField(colour, componentBits * i, componentBits) << componentShift;
}

u32 composeColour() {
    u32 colour = 0;
    // The clamp keeps a component within its five bits: a negative IR gives 0, and 0x1000 >> 7 =
    // 32 gives 31.
    for (u32 i = 0; i < 3; ++i)
        colour |= std::clamp(whole(data(IR1 + i)) >> componentShift, 0, 31) << componentBits * i;
    return colour;
}

void writeData(u32 number, u32 value) {
    switch (number) {
    case IR0:
    case IR1:
    case IR2:
    // Sign-extended, so that 0x8000 is kept as 0xffff8000 and dataVector can take the whole word.
    case IR3: value = lowHalf(value); break;
    case SZ0:
    case SZ1:
    case SZ2:
    case SZ3: value &= 0xffff; break;
    case SXYP: pushFifo(SXY0, value); break;
    case IRGB: expandColour(value); break;
    // Counts the leading bits equal to the sign bit: 0xffff0000 is inverted to 0x0000ffff and
    // gives 16, while 0 and 0xffffffff both give 32.
    case LZCS: data(LZCR) = std::countl_zero(whole(value) < 0 ? ~value : value); break;
    }
    data(number) = value;
}

// ORGB is composed only when read, because commands change IR1 to IR3 without updating it.
u32 readData(u32 number) {
    if (number == ORGB)
        data(ORGB) = composeColour();
    return data(number);
}

Instruction takeInHand(u32 word) {
    psxRegs->code = word;
    return {word};
}

u32 effectiveAddress(Instruction access) {
    return psxRegs->gpr[access.rs()] + access.signedImm();
}

} // namespace

void gteMFC2(u32 word) {
    const Instruction move = takeInHand(word);
    if (move.rt() != reg::zero)
        psxRegs->gpr[move.rt()] = readData(move.rd());
}

void gteCFC2(u32 word) {
    const Instruction move = takeInHand(word);
    if (move.rt() != reg::zero)
        psxRegs->gpr[move.rt()] = control(move.rd());
}

void gteMTC2(u32 word) {
    const Instruction move = takeInHand(word);
    writeData(move.rd(), psxRegs->gpr[move.rt()]);
}

void gteCTC2(u32 word) {
    const Instruction move = takeInHand(word);
    control(move.rd()) = psxRegs->gpr[move.rt()];
}

void gteLWC2(u32 word, u32 pc) {
    const Instruction load = takeInHand(word);
    // Set before the access, so that whatever the read reaches finds the address after this
    // instruction.
    psxRegs->pc = pc;
    writeData(load.rt(), psxMemRead32(effectiveAddress(load)));
}

void gteSWC2(u32 word, u32 pc) {
    const Instruction store = takeInHand(word);
    psxRegs->pc = pc;
    psxMemWrite32(effectiveAddress(store), readData(store.rt()));
}
