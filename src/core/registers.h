// The R3000A's register file, which also carries the cycle counter and the timed events.
#pragma once

#include "common/types.h"

// Translated code addresses this record by offset, and state files hold it byte for byte.
struct CpuRegisterFile {
    u32 gpr[32];
    u32 lo;
    u32 hi;
    u32 cp0[32];
    u32 reserved0[32];
    u32 cp2Data[32];
    u32 cp2Control[32];
    u32 pc;
    u32 code; // The instruction word in hand.
    u32 cycle;
    u32 eventFlags; // This and eventTiming: see events.h.
    u32 eventTiming[32];
    u32 reserved1[36];
};

static_assert(offsetof(CpuRegisterFile, cp0) == 0x88);
static_assert(offsetof(CpuRegisterFile, cp2Data) == 0x188);
static_assert(offsetof(CpuRegisterFile, pc) == 0x288);
static_assert(offsetof(CpuRegisterFile, eventTiming) == 0x298);
static_assert(sizeof(CpuRegisterFile) == 936);

// Both cores work on this one record. It never moves: translations have its address built in.
inline CpuRegisterFile recRegs;
inline constexpr CpuRegisterFile* psxRegs = &recRegs;

// Indexes of `gpr`.
namespace reg {
// clang-format off
enum : u32 {
    zero, at, v0, v1, a0, a1, a2, a3,
    t0,   t1, t2, t3, t4, t5, t6, t7,
    s0,   s1, s2, s3, s4, s5, s6, s7,
    t8,   t9, k0, k1, gp, sp, fp, ra,
};
// clang-format on
} // namespace reg

// Indexes of `cp0`.
namespace cop0 {
enum : u32 { status = 12, cause = 13, epc = 14, prid = 15 };
}

// Status register. Bits 0-5 are a stack of three (interrupt enable, user mode) pairs.
constexpr u32 statusInterruptEnable = 1u << 0;
constexpr u32 statusHardwareLine = 1u << 10;
constexpr u32 statusBootVectors = 1u << 22;

constexpr u32 pushModeStack(u32 status) {
    return (status & ~0x3fu) | (status & 0x0f) << 2;
}

constexpr u32 popModeStack(u32 status) {
    return (status & ~0x0fu) | (status & 0x3c) >> 2;
}

// Cause register.
constexpr u32 causeSyscall = 8u << 2;
constexpr u32 causeSoftwareInterrupts = 0x0300; // Status masks them with the same bits.
constexpr u32 causeHardwareLine = 1u << 10;
constexpr u32 causeHardwareInterrupts = 0xfc00;
constexpr u32 causeInDelaySlot = 1u << 31;

// Guest addresses that the machine itself knows.
constexpr u32 resetVector = 0xbfc00000;
constexpr u32 biosShellEntry = 0x80030000; // A BIOS image has finished its start-up here.
constexpr u32 callbackReturn = 0x80001000; // The high-level BIOS's callbacks return here.
