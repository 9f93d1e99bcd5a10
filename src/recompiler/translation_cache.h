// The memory that holds translated code, and the way into that code and out of it.
#pragma once

#include "recompiler/conventions.h"

namespace recompiler {

constexpr u32 cacheSize = 0x800000;
constexpr u32 cacheFullMark = 0x780000; // No block is begun once this much is in use.
constexpr u32 blockAlignment = 64;

extern u32 recMemBase[cacheSize / 4];

// Makes the cache executable and writes the way in and out. False after a message.
bool openTranslationCache();

// Empties every slot and starts the cache over. The old code stays until a block is begun.
void forgetTranslations();

// Moves recMem to where a block of up to cacheSize - cacheFullMark - blockAlignment bytes fits.
// That may be over any earlier block, so none may be running.
void beginBlock();

// Makes what has been written to [start, end) visible to instruction fetch.
void clear_insn_cache(u32* start, u32* end);

// The same for the whole cache. Each block is made visible as it is finished, so nothing needs it.
void rec_flush_cache();

// Runs translated code from `translation` until it jumps to returnToHost().
void enterTranslatedCode(u32 translation);

inline u32 returnToHost() {
    return hostAddress(recMemBase);
}

} // namespace recompiler
