// The interrupt controller's registers, and how a device raises an interrupt.
#pragma once

#include "core/events.h"
#include "core/io_page.h"

enum class Irq : u32 {
    verticalBlank = 0,
    cdrom = 2,
    dma = 3,
    counter0 = 4,
    counter1 = 5,
    counter2 = 6,
    serial = 7,
    spu = 9,
};

constexpr u32 irqBit(Irq irq) {
    return 1u << static_cast<u32>(irq);
}

constexpr Irq counterIrq(u32 counter) {
    return static_cast<Irq>(static_cast<u32>(Irq::counter0) + counter);
}

inline u32& I_STAT() {
    return ioRegister(io::interruptStatus);
}

inline u32& I_MASK() {
    return ioRegister(io::interruptMask);
}

// The CPU takes it at the end of the next update_hw, if the mask and Status allow.
inline void raiseInterrupt(Irq irq) {
    I_STAT() |= irqBit(irq);
    requestInterruptTest();
}
