// What the kernel does in place of the code at the exception vector, and the calls that shape it.
#include "bios/callbacks.h"
#include "bios/calls.h"
#include "bios/events.h"
#include "bios/guest_access.h"
#include "bios/kernel.h"
#include "bus/io_map.h"
#include "bus/root_counters.h"
#include "core/interrupts.h"
#include "core/upcalls.h"

#include <utility>

namespace bios {
namespace {

constexpr u32 causeCodeMask = 0x3c;
constexpr u32 causeInterrupt = 0;

// The a0 of a system call, and the Status bits that it changes: the enable bit is the pushed one.
constexpr u32 enterCriticalSection = 1;
constexpr u32 exitCriticalSection = 2;
constexpr u32 statusInterruptsAfterReturn = statusHardwareLine | statusInterruptEnable << 2;

constexpr u32 counterClearFlags = 0x8600;

struct SysIntRPRecord {
    u32 unused;
    u32 handler;
    u32 s0;
};

u32& Status = recRegs.cp0[cop0::status];
u32& Cause = recRegs.cp0[cop0::cause];
u32& EPC = recRegs.cp0[cop0::epc];

// The innermost interrupt whose callbacks are running, as it was taken.
const InterruptedCode* beingServed = nullptr;

u32 returnAddress() {
    return Cause & causeInDelaySlot ? EPC + 4 : EPC;
}

void reinstate(const InterruptedCode& code) {
    interrupted = code;
    EPC = code.epc;
    Cause = code.cause;
}

// An exception inside an interrupt's handlers has overwritten that interrupt's way back.
void leaveException(u32 address) {
    pc = address;
    Status = popModeStack(Status);
    if (interrupted.hooked)
        reinstate(interrupted);
    else if (beingServed)
        reinstate(*beingServed);
}

void returnFromInterrupt() {
    setGeneralRegisters(interrupted.regs.gpr);
    psxRegs->lo = interrupted.regs.lo;
    psxRegs->hi = interrupted.regs.hi;
    interrupted.hooked = false;
    leaveException(returnAddress());
}

void biosInterrupt() {
    fillPadBuffers();
    if (I_STAT() & irqBit(Irq::verticalBlank))
        runInterruptHandler(classVerticalBlank);

    for (u32 counter = 0; counter < rootCounterCount; ++counter) {
        const u32 bit = irqBit(counterIrq(counter));
        if (!(I_STAT() & bit))
            continue;
        runInterruptHandler(classRootCounter + counter);
        if (callbacksAbandoned)
            return;
        psxHwWrite32(io::interruptStatus, ~bit);
    }
}

void runQueuedHandlers() {
    for (const u32& address : kernel.SysIntRP) {
        if (address == 0)
            continue;
        const auto record = loadGuest<SysIntRPRecord>(address & ~3u);
        s0 = record.s0;
        psxBiosRunCallback(record.handler);
    }
}

void serveInterrupt() {
    const InterruptedCode code = {
        {generalRegisters(), psxRegs->lo, psxRegs->hi, pc}, EPC, Cause, false};
    interrupted = code;

    const InterruptedCode* const outer = std::exchange(beingServed, &code);
    biosInterrupt();
    runQueuedHandlers();
    beingServed = outer;
    if (interrupted.hooked)
        reinstate(code); // A later interrupt's hook has left without ReturnFromException.

    if (std::exchange(callbacksAbandoned, false)) {
        returnFromInterrupt();
    } else if (kernel.jmp_int != noAddress) {
        // What the mask enables stays pending, for the hook to look at.
        psxHwWrite32(io::interruptStatus, ~0u);
        interrupted.hooked = true;
        jumpThrough(kernel.jmp_int, 1);
    } else {
        psxHwWrite16(io::interruptStatus, 0);
        returnFromInterrupt();
    }
}

void serveSystemCall() {
    if (a0 == enterCriticalSection)
        Status &= ~statusInterruptsAfterReturn;
    else if (a0 == exitCriticalSection)
        Status |= statusInterruptsAfterReturn;
    leaveException(EPC + 4);
}

void setQueuedHandler(u32 slot, u32 record) {
    if (slot < kernel.SysIntRP.size())
        kernel.SysIntRP[slot] = record;
    v0 = 0;
}

} // namespace

void psxBios_ReturnFromException() {
    if (!beingServed || interrupted.hooked) {
        returnFromInterrupt();
        return;
    }
    // Inside a callback the host has to get back to serveInterrupt first, and no other interrupt
    // may come between. The return pops this bit anyway.
    callbacksAbandoned = true;
    Status &= ~statusInterruptEnable;
}

void psxBios_ResetEntryInt() {
    kernel.jmp_int = noAddress;
}

void psxBios_HookEntryInt() {
    kernel.jmp_int = a0;
}

void psxBios_SysEnqIntRP() {
    setQueuedHandler(a0, a1);
}

void psxBios_SysDeqIntRP() {
    setQueuedHandler(a0, 0);
}

// Only the guest reads these flags back.
void psxBios_ChangeClearRCnt() {
    const u32 address = counterClearFlags + 4 * a0;
    v0 = loadGuest<u32>(address);
    storeGuest(address, a1);
}

void psxBios_ChangeClearPad() {}

void psxBios_GetC0Table() {
    v0 = guestC0Table;
}

void psxBios_GetB0Table() {
    v0 = guestB0Table;
}

} // namespace bios

void psxBiosException() {
    using namespace bios;
    switch (Cause & causeCodeMask) {
    case causeInterrupt: serveInterrupt(); break;
    case causeSyscall: serveSystemCall(); break;
    default: leaveException(returnAddress());
    }
}
