// One slot for each word of RAM and ROM: the host address of the translation that starts at that
// word, or 0. The recompiler fills the slots, and every store of the CPU empties one.
#pragma once

#include "core/memory.h"

inline std::array<u32, ramSize / 4> recRAM;
inline std::array<u32, romSize / 4> recROM;

// The slots of each guest page. Null for pages without any, and until a recompiler has started.
inline std::array<u32*, pageCount> psxRecLUT;

void mapTranslationSlots();

// Null in a page without slots.
inline u32* translationSlot(u32 address) {
    u32* const slots = psxRecLUT[pageOf(address)];
    return slots ? slots + pageOffset(address) / 4 : nullptr;
}

// The same without the page table, for an address in any mirror of RAM.
inline u32& ramTranslationSlot(u32 address) {
    return recRAM[address % ramSize / 4];
}

inline void dropTranslation(u32 address) {
    if (u32* const slots = psxRecLUT[pageOf(address)])
        slots[pageOffset(address) / 4] = 0;
}
