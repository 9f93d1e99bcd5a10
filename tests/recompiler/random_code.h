// Seeded random numbers and instructions, drawn so that the awkward cases come up often.
#pragma once

#include "support/mips.h"

class RandomCode {
public:
    // No instruction from here writes these: programs keep addresses and counts in them.
    static constexpr u32 keptRegisters[] = {reg::k0, reg::k1, reg::gp, reg::sp};

    explicit RandomCode(u32 seed);

    u32 word();
    u32 below(u32 limit) { return static_cast<u32>(u64{word()} * limit >> 32); }
    bool oneIn(u32 count) { return below(count) == 0; }

    template <typename T, std::size_t count>
    T oneOf(const T (&choices)[count]) {
        return choices[below(count)];
    }

    u32 value();
    u32 immediate();
    u32 anyRegister();

    // Arithmetic, logic, a shift, a multiplication or division, or a move of hi or lo.
    u32 computation();
    // A move or command of the GTE, or an operation of COP0 that leaves Status and Cause harmless.
    u32 coprocessorWord();
    u32 memoryAccess(u32 base, u32 offset);
    u32 conditionalBranch(u32 offset);

private:
    u32 state_;
    // Few registers make operands coincide, and many make the register cache spill.
    u32 registersInPlay_;
};
