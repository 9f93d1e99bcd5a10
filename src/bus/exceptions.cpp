#include "bus/exceptions.h"

#include "common/config.h"
#include "core/interrupts.h"
#include "core/upcalls.h"
#include "platform/messages.h"

namespace {

constexpr u32 ramExceptionVector = 0x80000080;
constexpr u32 romExceptionVector = 0xbfc00180;

constexpr u32 gteCommandBit = 1u << 25;

// The console has already run a GTE command that an interrupt lands on, so a BIOS steps over one
// at EPC. Here it has not run: without its command bit the BIOS returns to it, and both cores,
// which decode funct alone, still carry it out.
void disguiseGteCommand(u32 address) {
    const std::span<u32> words = alignedSpan<u32>(guestPatchable(address & ~3u));
    if (!words.empty() && Op{Instruction{words[0]}.op()} == Op::cop2)
        words[0] &= ~gteCommandBit;
}

} // namespace

u32 psxException(u32 cause, u32 inDelaySlot) {
    u32* const cp0 = psxRegs->cp0;
    cp0[cop0::cause] = cause;
    cp0[cop0::epc] = psxRegs->pc;
    if (inDelaySlot) {
        SysPrintf("bd set!!!\n");
        cp0[cop0::cause] |= causeInDelaySlot;
        cp0[cop0::epc] -= 4;
    }

    psxRegs->pc = cp0[cop0::status] & statusBootVectors ? romExceptionVector : ramExceptionVector;
    cp0[cop0::status] = pushModeStack(cp0[cop0::status]);

    if (Config.hleBios)
        psxBiosException();
    else
        disguiseGteCommand(cp0[cop0::epc]);
    return psxRegs->pc;
}

void deliverInterrupt() {
    if (!(psxRegs->eventFlags & eventIrqCheck))
        return;
    psxRegs->eventFlags &= ~eventIrqCheck;

    constexpr u32 enabled = statusInterruptEnable | statusHardwareLine;
    if ((I_STAT() & I_MASK()) && (psxRegs->cp0[cop0::status] & enabled) == enabled)
        psxException(causeHardwareLine, false);
}
