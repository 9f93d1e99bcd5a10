// What all translated code agrees on. r0-r3 are scratch and carry arguments, r4-r10 belong to the
// register cache, and r11 points at the register file. Every callee preserves r4-r11.
#pragma once

#include "core/registers.h"
#include "recompiler/arm/encoder.h"

namespace recompiler {

constexpr arm::Reg regsBase = arm::r11;

// Offsets from regsBase.
namespace field {
constexpr u32 lo = offsetof(CpuRegisterFile, lo);
constexpr u32 hi = offsetof(CpuRegisterFile, hi);
constexpr u32 pc = offsetof(CpuRegisterFile, pc);
constexpr u32 code = offsetof(CpuRegisterFile, code);

constexpr u32 gpr(u32 number) {
    return offsetof(CpuRegisterFile, gpr) + 4 * number;
}

constexpr u32 cp0(u32 number) {
    return offsetof(CpuRegisterFile, cp0) + 4 * number;
}

constexpr u32 cp2Control(u32 number) {
    return offsetof(CpuRegisterFile, cp2Control) + 4 * number;
}
} // namespace field

// A host address, as the translation slots and translated code hold it.
inline u32 hostAddress(const void* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

template <typename Result, typename... Arguments>
void emitCall(Result (*routine)(Arguments...)) {
    arm::bl(reinterpret_cast<std::uintptr_t>(routine));
}

} // namespace recompiler
