/*
 * Routes loads and stores in the hardware page by address and width. Registers with side effects
 * are picked out in a switch per width, and what remains is read from or written to the page
 * itself. The root counters' registers are plain memory too, but they lag during a quiet stretch,
 * so they are settled before an access. Stores that change interrupt or counter settings then
 * update the state derived from them.
 */
#include "bus/io_map.h"

#include "bus/dma_channels.h"
#include "bus/root_counters.h"
#include "cdrom/controller.h"
#include "cdrom/mdec.h"
#include "common/config.h"
#include "gpu/gpu.h"
#include "pad/serial_port.h"
#include "spu/spu.h"

#include <algorithm>

namespace {

// An address below io::spu wraps to a huge unsigned value, so one comparison checks both ends of
// the range.
bool isSpuRegister(u32 address) {
    return address - io::spu < io::spuSize;
}

// Spans 3 * 0x10 = 0x30 bytes from counter 0's count register, so it takes in the mode and target
// registers as well.
bool isCounterRegister(u32 address) {
    return address >= io::counterCount(0) && address < io::counterCount(rootCounterCount);
}

template <typename T>
T readPlainRegister(u32 address) {
    if (isCounterRegister(address))
        catchUpCounters();
    return ioRegister<T>(address);
}

template <typename T>
void writePlainRegister(u32 address, T value) {
    // Must come before the store: cycles still owed belong to the old count and mode, and the
    // length of the stretch was worked out from them.
    if (isCounterRegister(address))
        releaseCounters();
    ioRegister<T>(address) = value;
}

// A byte may start a memory-card command, which update_hw has to keep going.
void writeSerialByte(u32 value) {
    sioWrite8(static_cast<u8>(value));
    endQuietStretch();
}

template <typename T>
T readSerialBytes() {
    // The first byte read lands lowest: 0x41 and then 0x5a give 0x5a41. A load calls sioRead8 once
    // for each byte of its width.
    u32 value = 0;
    for (u32 byte = 0; byte < sizeof(T); ++byte)
        value |= u32{sioRead8()} << 8 * byte;
    return static_cast<T>(value);
}

// Sets the flags of the interrupts that the configuration holds on. An acknowledge calls this
// before it masks, so such a flag survives only where both the stored value and the mask have its
// bit set.
void forceHeldInterrupts() {
    if (Config.sioIrqAlways)
        I_STAT() |= irqBit(Irq::serial);
    if (Config.spuIrqAlways)
        I_STAT() |= irqBit(Irq::spu);
}

// The registers that halfword and word stores treat alike, and plain memory for all others.
template <typename T>
void writeCommonRegister(u32 address, T value) {
    // Here a 0 bit acknowledges and a 1 bit keeps. With status 0x05, mask 0x0d and a stored
    // 0xfffe, the value and mask give 0x0c, which leaves 0x04.
    if (address == io::interruptStatus) {
        // An acknowledge also clears every bit that the mask disables.
        forceHeldInterrupts();
        ioRegister<T>(address) &= value & ioRegister<T>(io::interruptMask);
        return;
    }

    // Stored first, because updateWrapValue reads the mode and target back from the page.
    writePlainRegister(address, value);
    // A newly enabled bit may let through an interrupt whose flag is already set.
    if (address == io::interruptMask)
        requestInterruptTest();
    for (u32 counter = 0; counter < rootCounterCount; ++counter) {
        if (address == io::counterMode(counter) || address == io::counterTarget(counter))
            updateWrapValue(counter, sizeof(T) == 4 ? ZeroTarget::kept : ZeroTarget::ignored);
    }
}

} // namespace

u8 psxHwRead8(u32 address) {
    switch (address) {
    case io::sioData: return sioRead8();
    case io::cdrom + 0: return cdrRead0();
    case io::cdrom + 1: return cdrRead1();
    case io::cdrom + 2: return cdrRead2();
    case io::cdrom + 3: return cdrRead3();
    default: return readPlainRegister<u8>(address);
    }
}

u16 psxHwRead16(u32 address) {
    switch (address) {
    case io::sioData: return readSerialBytes<u16>();
    case io::sioStatus: return StatReg;
    case io::sioMode: return ModeReg;
    case io::sioControl: return CtrlReg;
    case io::sioBaud: return BaudReg;
    default:
        // Only halfword accesses reach the SPU; bytes and words at its addresses use the page.
        return isSpuRegister(address) ? SPU_readRegister(address) : readPlainRegister<u16>(address);
    }
}

u32 psxHwRead32(u32 address) {
    switch (address) {
    case io::sioData: return readSerialBytes<u32>();
    case io::gpuData: return GPU_readData();
    case io::gpuStatus: return GPU_GP1;
    case io::mdecData: return mdecRead0();
    case io::mdecStatus: return mdecRead1();
    default: return readPlainRegister<u32>(address);
    }
}

void psxHwWrite8(u32 address, u8 value) {
    switch (address) {
    case io::sioData: writeSerialByte(value); break;
    case io::cdrom + 0: cdrWrite0(value); break;
    case io::cdrom + 1: cdrWrite1(value); break;
    case io::cdrom + 2: cdrWrite2(value); break;
    case io::cdrom + 3: cdrWrite3(value); break;
    }
    // Reached after the device cases too, so a byte sent to the serial port or the CD-ROM
    // controller is also kept in the page.
    writePlainRegister(address, value);
}

void psxHwWrite16(u32 address, u16 value) {
    switch (address) {
    case io::sioData:
        writeSerialByte(value);
        writeSerialByte(value >> 8);
        break;
    case io::sioStatus: break;
    case io::sioMode: ModeReg = value; break;
    case io::sioControl: sioWriteCtrl16(value); break;
    case io::sioBaud: BaudReg = value; break;
    default:
        if (isSpuRegister(address))
            SPU_writeRegister(address, value);
        else
            writeCommonRegister(address, value);
    }
}

void psxHwWrite32(u32 address, u32 value) {
    switch (address) {
    case io::sioData:
        for (const u32 byte : {value, 0u, 0u, 0u})
            writeSerialByte(byte);
        break;
    // writeChcr stores the control word itself, and refuses it while the channel is busy, so these
    // cases must not write the page on their own.
    case io::chcr(DmaChannel::mdecIn): writeChcr(DmaChannel::mdecIn, value, psxDma0); break;
    case io::chcr(DmaChannel::mdecOut): writeChcr(DmaChannel::mdecOut, value, psxDma1); break;
    case io::chcr(DmaChannel::gpu): writeChcr(DmaChannel::gpu, value, psxDma2); break;
    case io::chcr(DmaChannel::cdrom): writeChcr(DmaChannel::cdrom, value, psxDma3); break;
    case io::chcr(DmaChannel::spu): writeChcr(DmaChannel::spu, value, psxDma4); break;
    case io::chcr(DmaChannel::orderingTable):
        writeChcr(DmaChannel::orderingTable, value, psxDma6);
        break;
    // A store can clear flags but not set them: with two flags set as 11 and 01 written, 10
    // remains. The other bits are simply replaced.
    case io::dmaInterrupt:
        // Writing 1 to a flag acknowledges it.
        DICR() = (value & ~dicrFlags) | (DICR() & ~value & dicrFlags);
        break;
    case io::gpuData: GPU_writeData(value); break;
    case io::gpuStatus: GPU_writeStatus(value); break;
    case io::mdecData:
        mdecWrite0(value);
        ioRegister(address) = value;
        break;
    case io::mdecStatus:
        mdecWrite1(value);
        ioRegister(address) = value;
        break;
    default: writeCommonRegister(address, value);
    }
}

// The page is cleared first, since the forced interrupt flags live in it and would be wiped
// otherwise.
void psxHwReset() {
    std::fill_n(psxH, pageSize, u8{0});
    forceHeldInterrupts();
    mdecInit();
    cdrReset();
    psxRcntInit();
}

int psxHwFreeze(gzFile file, int mode) {
    StatePiece(file, mode).filler(4096);
    return 0;
}
