/*
 * Gives all mirrors of a RAM page the same slots, one per four bytes.
 */
#include "core/translation_slots.h"

void mapTranslationSlots() {
    forEachRamPage([](u32 page, u32 offset) { psxRecLUT[page] = &recRAM[offset / 4]; });
    for (u32 offset = 0; offset < romSize; offset += pageSize)
        psxRecLUT[romPage + pageOf(offset)] = &recROM[offset / 4];
}
