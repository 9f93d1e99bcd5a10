#include "recompiler/translation_cache.h"

#include "core/translation_slots.h"
#include "platform/messages.h"
#include "recompiler/constants.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>

// The linker's name for the lowest address of the program.
extern "C" const char __executable_start[];

namespace recompiler {
namespace {

constexpr u32 hostPageSize = 4096;

// r4-r11 and lr, and ip to keep the stack aligned to eight bytes.
constexpr u16 savedRegisters = 0x5ff0;

void (*wayIn)(u32 translation) = nullptr;

// A block begins at the boundary above recMem, so the first line of the cache is never a block's.
void writeWayInAndOut() {
    recMem = recMemBase;
    arm::pop(savedRegisters);
    arm::bx(arm::lr);

    wayIn = reinterpret_cast<decltype(wayIn)>(recMem);
    arm::push(savedRegisters);
    emitLoadConstant(regsBase, hostAddress(psxRegs));
    arm::bx(arm::r0);
    clear_insn_cache(recMemBase, recMem);
}

u32 bytesInUse() {
    return hostAddress(recMem) - hostAddress(recMemBase);
}

} // namespace

// Static, to lie within a BL's reach of the routines that translated code calls.
alignas(hostPageSize) u32 recMemBase[cacheSize / 4];

bool openTranslationCache() {
    if (hostAddress(std::end(recMemBase)) - hostAddress(__executable_start) >= arm::branchReach) {
        SysPrintf("The translation cache is too far from the program");
        return false;
    }
    if (mprotect(recMemBase, cacheSize, PROT_READ | PROT_WRITE | PROT_EXEC) != 0) {
        SysPrintf("Cannot make the translation cache executable: %s", std::strerror(errno));
        return false;
    }
    writeWayInAndOut();
    return true;
}

void forgetTranslations() {
    recRAM.fill(0);
    recROM.fill(0);
    recMem = recMemBase;
}

void beginBlock() {
    if (bytesInUse() >= cacheFullMark)
        forgetTranslations();
    recMem += (blockAlignment - bytesInUse() % blockAlignment) / 4;
}

void clear_insn_cache(u32* start, u32* end) {
    // g++ declares the builtin with void pointers and clang++ with char pointers; both take these.
    __builtin___clear_cache(reinterpret_cast<char*>(start), reinterpret_cast<char*>(end));
}

void rec_flush_cache() {
    clear_insn_cache(recMemBase, std::end(recMemBase));
}

void enterTranslatedCode(u32 translation) {
    wayIn(translation);
}

} // namespace recompiler
