#include "recompiler/recompiler.h"

#include "core/translation_slots.h"
#include "interpreter/interpreter.h"
#include "recompiler/block_compiler.h"
#include "recompiler/block_exit.h"
#include "recompiler/translation_cache.h"

#include <algorithm>

using namespace recompiler;

namespace {

// A load to the first of these addresses also drops the translations of two words at the second.
constexpr u32 overlayAddress = 0x8003d000;
constexpr u32 overlayDependent = 0x80004d88;

// 0 in a page without slots. Blocks are compiled only here, while none is running: so whatever
// empties the cache, no instruction that is still to run is ever overwritten.
u32 translationOfPc() {
    const u32* const slot = translationSlot(psxRegs->pc);
    if (!slot)
        return 0;
    return *slot ? *slot : recRecompile();
}

// Until the guest needs a translation that is missing, or is asked to exit.
void runFrom(u32 translation) {
    if (translation)
        enterTranslatedCode(translation);
    else
        psxInt.ExecuteBlock();
}

void recReset() {
    forgetTranslations();
    prepareCycleCharges();
}

int recInit() {
    if (!openTranslationCache())
        return -1;
    mapTranslationSlots();
    recReset();
    return 0;
}

void recExecute() {
    do {
        runFrom(translationOfPc());
    } while (!cpuExitRequested);
    cpuExitRequested = false;
}

// The BIOS run. An empty slot brings the guest back here at the shell entry; it is emptied every
// time, because the BIOS may run that word through a mirror first.
void recExecuteBlock() {
    do {
        const u32 translation = translationOfPc();
        dropTranslation(biosShellEntry);
        runFrom(translation);
    } while (psxRegs->pc != biosShellEntry);
}

void recClear(u32 address, u32 words) {
    u32* const first = translationSlot(address);
    if (!first)
        return;
    const u32* const end = pageOf(address) >= romPage ? recROM.end() : recRAM.end();
    std::fill_n(first, std::min(words, static_cast<u32>(end - first)), 0);

    if (address == overlayAddress)
        recClear(overlayDependent, 2);
}

void recShutdown() {}

} // namespace

const CpuCoreInterface psxRec = {recInit,         recReset, recExecute,
                                 recExecuteBlock, recClear, recShutdown};
