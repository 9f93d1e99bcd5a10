// The calls that drive the root counters, and the buffers that every interrupt fills from the pads.
#include "bios/calls.h"
#include "bios/guest_access.h"
#include "bios/kernel.h"
#include "bus/io_map.h"
#include "bus/root_counters.h"
#include "core/interrupts.h"
#include "pad/pads.h"

namespace bios {
namespace {

// The flags of SetRCnt.
constexpr u32 flagOtherClock = 1u << 0;
constexpr u32 flagGated = 1u << 4;
constexpr u32 flagWrapsAtTarget = 1u << 8;
constexpr u32 flagInterrupts = 1u << 12;

constexpr u8 padReadCommand = 0x42;

// Counter 3 is the vertical blank, which has an interrupt but no registers.
u32 takeCounterNumber() {
    // The reduced number also goes back into a0, so the guest sees it there after the call:
    // 0xf2000002 becomes 2.
    return a0 &= 3;
}

u32 interruptBitOf(u32 counter) {
    return irqBit(counter < rootCounterCount ? counterIrq(counter) : Irq::verticalBlank);
}

// Translates the guest's flags into the register's own bits. The clock bit depends on the counter:
// flags 0x1001 give counterInterrupts with counter2CountsEighths for counter 2, but with
// counter0CountsCycles for counters 0 and 1.
u32 modeFor(u32 counter, u32 flags) {
    u32 mode = 0;
    if (flags & flagInterrupts)
        mode |= counterInterrupts;
    if (flags & flagWrapsAtTarget)
        mode |= counterWrapsAtTarget;
    if (flags & flagGated)
        mode |= counter2Stopped;
    if (flags & flagOtherClock)
        mode |= counter == 2 ? counter2CountsEighths : counter0CountsCycles;
    return mode;
}

void setCounter(u32 counter, u32 target, u32 mode) {
    psxHwWrite32(io::counterTarget(counter), target);
    psxHwWrite32(io::counterMode(counter), mode);
    // This call gets neither value, so target and mode have to be written before it.
    updateWrapValue(counter, ZeroTarget::ignored);
}

// A status byte of 0, the id, and the data.
struct PadReply {
    // The loop in readPad checks only the count that the id gives, so this array must hold the
    // largest one.
    std::array<u8, 2 + padDataBytes(0)> bytes = {};
    u32 size = 2;
};

PadReply readPad(u32 port) {
    PadReply reply;
    startPadPoll(port);
    const u8 id = reply.bytes[1] = pollPad(port, padReadCommand);
    // The answer to this second byte is dropped; the data starts with the next poll.
    pollPad(port, 0);
    while (reply.size < 2 + padDataBytes(id))
        reply.bytes[reply.size++] = pollPad(port, 0);
    return reply;
}

// A port's half of the word of PAD_init.
u32 readButtons(u32 port) {
    const auto bytes = readPad(port).bytes;
    // A clear bit is a pressed button. Bytes 0xff and 0xbf make 0xffbf, in which only bit 6 is
    // pressed.
    u32 buttons = u32{bytes[2]} << 8 | bytes[3];
    if (bytes[1] == padIdTwist) {
        // Its two analog buttons stand in for cross and square.
        constexpr u8 pressedAbove = 0x20;
        if (bytes[5] > pressedAbove)
            buttons &= ~(1u << 6);
        if (bytes[6] > pressedAbove)
            buttons &= ~(1u << 7);
    }
    return buttons;
}

void fillPadBuffer(u32 port, u32 address, u32 length) {
    if (address == noAddress)
        return;
    const PadReply reply = readPad(port);
    // The guest's length cuts the reply: with a length of 2 it gets the status and the id alone.
    copyInto(roomAt(address, length), {reply.bytes.data(), reply.size});
}

} // namespace

void psxBios_SetRCnt() {
    if (const u32 counter = takeCounterNumber(); counter < rootCounterCount)
        setCounter(counter, a1, modeFor(counter, a2));
}

void psxBios_GetRCnt() {
    const u32 counter = takeCounterNumber();
    v0 = counter < rootCounterCount ? psxHwRead32(io::counterCount(counter)) : 0;
}

void psxBios_StartRCnt() {
    I_MASK() |= interruptBitOf(takeCounterNumber());
    v0 = 1;
}

void psxBios_StopRCnt() {
    I_MASK() &= ~interruptBitOf(takeCounterNumber());
}

void psxBios_ResetRCnt() {
    if (const u32 counter = takeCounterNumber(); counter < rootCounterCount) {
        // This clears the counter's mode but leaves its bit in I_MASK, which only StopRCnt takes
        // away.
        setCounter(counter, 0, 0);
        psxHwWrite32(io::counterCount(counter), 0);
    }
}

void psxBios_InitPAD() {
    // Nothing is polled yet. The interrupt path reads these fields through fillPadBuffers.
    kernel.pad_buf1 = a0;
    kernel.pad_buf1len = a1;
    kernel.pad_buf2 = a2;
    kernel.pad_buf2len = a3;
    v0 = 1;
}

void psxBios_StartPAD() {
    psxHwWrite16(io::interruptMask, psxHwRead16(io::interruptMask) | irqBit(Irq::verticalBlank));
    psxRegs->cp0[cop0::status] |= statusHardwareLine | statusInterruptEnable;
}

void psxBios_StopPAD() {
    // The lengths stay, as does the word of PAD_init, which goes on being filled.
    kernel.pad_buf1 = kernel.pad_buf2 = noAddress;
}

void psxBios_PAD_init() {
    psxBios_StartPAD();
    kernel.pad_buf = a1;
    // All ones mean that no button is pressed, which holds until the first interrupt fills the
    // word.
    storeGuest(a1, ~0u);
}

void psxBios_PAD_dr() {
    v0 = ~0u;
}

void fillPadBuffers() {
    if (kernel.pad_buf != noAddress) {
        // A statement of its own keeps port 0 first, since the operands of | may be evaluated in
        // either order.
        const u32 first = readButtons(0);
        storeGuest(kernel.pad_buf, first | readButtons(1) << 16);
    }
    fillPadBuffer(0, kernel.pad_buf1, kernel.pad_buf1len);
    fillPadBuffer(1, kernel.pad_buf2, kernel.pad_buf2len);
}

} // namespace bios
