// The DMA controller's registers, and how a channel completes.
#pragma once

#include "core/interrupts.h"

enum class DmaChannel : u32 { mdecIn, mdecOut, gpu, cdrom, spu, expansion, orderingTable };

namespace io {
constexpr u32 madr(DmaChannel channel) {
    return dmaChannels + 0x10 * static_cast<u32>(channel);
}
constexpr u32 bcr(DmaChannel channel) {
    return madr(channel) + 4;
}
constexpr u32 chcr(DmaChannel channel) {
    return madr(channel) + 8;
}
} // namespace io

// Channel control word: the start bit, and the whole words that start the common transfers.
constexpr u32 chcrBusy = 1u << 24;
constexpr u32 chcrBlocksToRam = 0x01000200;
constexpr u32 chcrBlocksFromRam = 0x01000201;
constexpr u32 chcrLinkedList = 0x01000401;

// Block control word: the block count above, the words in a block below.
constexpr u32 dmaBlockWords(u32 bcr) {
    return (bcr >> 16) * (bcr & 0xffff);
}

constexpr u32 dpcrEnable(DmaChannel channel) {
    return 8u << 4 * static_cast<u32>(channel);
}

constexpr u32 dicrEnable(DmaChannel channel) {
    return 1u << (16 + static_cast<u32>(channel));
}

constexpr u32 dicrFlag(DmaChannel channel) {
    return 1u << (24 + static_cast<u32>(channel));
}

constexpr u32 dicrFlags = 0xff000000;

inline u32& MADR(DmaChannel channel) {
    return ioRegister(io::madr(channel));
}

inline u32& BCR(DmaChannel channel) {
    return ioRegister(io::bcr(channel));
}

inline u32& CHCR(DmaChannel channel) {
    return ioRegister(io::chcr(channel));
}

inline u32& DPCR() {
    return ioRegister(io::dmaControl);
}

inline u32& DICR() {
    return ioRegister(io::dmaInterrupt);
}

inline void completeDma(DmaChannel channel) {
    CHCR(channel) &= ~chcrBusy;
    if (DICR() & dicrEnable(channel)) {
        DICR() |= dicrFlag(channel);
        raiseInterrupt(Irq::dma);
    }
}
