/*
 * Sets up, resets and shuts down the emulated machine around one CPU core. psxInit must come
 * first, because it sets psxCpu, through which the reset, the BIOS run and the shutdown call the
 * core. The Sys functions wrap these steps, adding the memory cards at the start and closing the
 * log at the end.
 */
#include "machine/machine.h"

#include "bios/bios.h"
#include "bus/io_map.h"
#include "common/config.h"
#include "core/memory.h"
#include "core/registers.h"
#include "interpreter/interpreter.h"
#include "pad/memory_card.h"
#include "platform/messages.h"
#include "recompiler/recompiler.h"

#include <utility>

namespace {

constexpr u32 resetStatus = 0x10900000;
constexpr u32 r3000aRevision = 2;

const CpuCoreInterface& chosenCore() {
    if constexpr (hostHasRecompiler) {
        if (!Config.useInterpreter)
            return psxRec;
    }
    return psxInt;
}

} // namespace

int psxInit() {
    psxCpu = &chosenCore();
    cpuExitRequested = false;
    if (psxMemInit() != 0)
        return -1;
    return psxCpu->Init();
}

void psxReset() {
    psxCpu->Reset();
    psxMemReset();

    *psxRegs = {};
    psxRegs->pc = resetVector;
    psxRegs->cp0[cop0::prid] = r3000aRevision;
    psxRegs->cp0[cop0::status] = resetStatus;

    psxHwReset();
    psxBiosInit();
    if (!Config.hleBios)
        psxExecuteBios();
}

void psxShutdown() {
    psxMemShutdown();
    psxBiosShutdown();
    psxCpu->Shutdown();
}

void psxExecuteBios() {
    // pc is compared only between blocks, so the loop ends when a block stops exactly at the
    // entry.
    while (psxRegs->pc != biosShellEntry)
        psxCpu->ExecuteBlock();
}

int SysInit() {
    if (psxInit() != 0)
        return -1;
    LoadMcds(Config.mcd1Path, Config.mcd2Path);
    return 0;
}

void SysReset() {
    psxReset();
}

void SysClose() {
    psxShutdown();
    if (emuLog)
        std::fclose(std::exchange(emuLog, nullptr));
}

void SysRunGui() {}
