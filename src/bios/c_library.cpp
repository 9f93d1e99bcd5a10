// The C library's calls for numbers, characters, non-local jumps and the console.
#include "bios/calls.h"
#include "bios/guest_access.h"
#include "bios/kernel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bios {
namespace {

// The registers that a function keeps, in the order in which a JumpBuffer holds them.
constexpr u32 keptRegisters[] = {reg::ra, reg::sp, reg::fp, reg::s0, reg::s1, reg::s2,
                                 reg::s3, reg::s4, reg::s5, reg::s6, reg::s7, reg::gp};

using JumpBuffer = std::array<u32, std::size(keptRegisters)>;

constexpr u32 caseDistance = 'a' - 'A';

} // namespace

void psxBios_abs() {
    v0 = static_cast<s32>(a0) < 0 ? 0 - a0 : a0;
}

// As strtol reads it, which itself cannot be trusted with text that may have no end.
void psxBios_atoi() {
    std::string_view text = stringAt(a0);
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);

    const u64 largest = negative ? 0x80000000 : 0x7fffffff;
    u64 value = 0;
    for (const char digit : text.substr(0, text.find_first_not_of("0123456789")))
        value = std::min(10 * value + (digit - '0'), largest);
    v0 = static_cast<u32>(negative ? 0 - value : value);
}

void psxBios_labs() {
    psxBios_abs();
}

void psxBios_atol() {
    psxBios_atoi();
}

void psxBios_toupper() {
    v0 = a0 >= 'a' && a0 <= 'z' ? a0 - caseDistance : a0;
}

void psxBios_tolower() {
    v0 = a0 >= 'A' && a0 <= 'Z' ? a0 + caseDistance : a0;
}

void psxBios_rand() {
    static_assert(RAND_MAX == 0x7fffffff);
    v0 = 1 + static_cast<u32>(static_cast<u64>(std::rand()) * 32767 >> 31);
}

void psxBios_srand() {
    std::srand(a0);
}

void psxBios_setjmp() {
    JumpBuffer saved;
    for (u32 i = 0; i < saved.size(); ++i)
        saved[i] = psxRegs->gpr[keptRegisters[i]];
    storeGuest(a0, saved);
    v0 = 0;
}

void jumpThrough(u32 buffer, u32 result) {
    const auto saved = loadGuest<JumpBuffer>(buffer);
    for (u32 i = 0; i < saved.size(); ++i)
        psxRegs->gpr[keptRegisters[i]] = saved[i];
    v0 = result;
    pc = ra;
}

void psxBios_longjmp() {
    jumpThrough(a0, a1);
}

void psxBios_getchar() {
    const int character = std::getchar();
    v0 = character == EOF ? callFailed : static_cast<u32>(character);
}

// The guest's console text goes nowhere.
void psxBios_putchar() {}
void psxBios_puts() {}
void psxBios_printf() {}

} // namespace bios
