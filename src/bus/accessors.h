// The CPU's loads and stores. Translated code calls these directly.
#pragma once

#include "core/memory.h"

// Past the scratchpad, the hardware page holds the devices' registers.
constexpr bool isIoRegister(u32 address) {
    return pageOf(address) == hardwarePage && pageOffset(address) >= scratchpadSize;
}

// Each returns the value as a register takes it: zero-extended, or with S sign-extended.
u32 psxMemRead8(u32 address);
u32 psxMemReadS8(u32 address);
u32 psxMemRead16(u32 address);
u32 psxMemReadS16(u32 address);
u32 psxMemRead32(u32 address);

// Each stores the low bits of `value`, and drops the translation that starts at the word.
void psxMemWrite8(u32 address, u32 value);
void psxMemWrite16(u32 address, u32 value);
void psxMemWrite32(u32 address, u32 value);

// A word store to a page that is not writable: the cache-control register, or isolated RAM.
void psxMemWrite32_error(u32 address, u32 value);
