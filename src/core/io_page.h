// The guest addresses of the I/O registers, and their storage in the hardware page.
#pragma once

#include "core/memory.h"

namespace io {
constexpr u32 sioData = 0x1f801040;
constexpr u32 sioStatus = 0x1f801044;
constexpr u32 sioMode = 0x1f801048;
constexpr u32 sioControl = 0x1f80104a;
constexpr u32 sioBaud = 0x1f80104e;
constexpr u32 interruptStatus = 0x1f801070;
constexpr u32 interruptMask = 0x1f801074;
constexpr u32 dmaChannels = 0x1f801080;
constexpr u32 dmaControl = 0x1f8010f0;
constexpr u32 dmaInterrupt = 0x1f8010f4;
constexpr u32 rootCounters = 0x1f801100;
constexpr u32 cdrom = 0x1f801800; // Four byte ports.
constexpr u32 gpuData = 0x1f801810;
constexpr u32 gpuStatus = 0x1f801814;
constexpr u32 mdecData = 0x1f801820;
constexpr u32 mdecStatus = 0x1f801824;
constexpr u32 spu = 0x1f801c00;
constexpr u32 spuSize = 0x200;
} // namespace io

// A register's bytes in the hardware page. No device sees an access through this.
template <typename T = u32>
T& ioRegister(u32 address) {
    return alignedAt<T>(psxH + pageOffset<T>(address));
}
