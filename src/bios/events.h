// Private to the high-level BIOS: the kernel's events, whose tables lie in the ROM buffer.
#pragma once

#include "common/types.h"

namespace bios {

// A class says where an event comes from...
constexpr u32 classCardHardware = 0xf0000011;
constexpr u32 classRootCounter = 0xf2000000; // Plus the counter's number.
constexpr u32 classVerticalBlank = 0xf2000003;
constexpr u32 classCardSoftware = 0xf4000001;

// ...and a spec what has happened there.
constexpr u32 specInterrupt = 0x0002;
constexpr u32 specDone = 0x0004;
constexpr u32 specError = 0x8000;

void closeAllEvents();

// Runs the handler of an enabled event, keeping ra and pc, or marks it as delivered.
void deliverEvent(u32 eventClass, u32 spec);

// Runs the handler of the class's interrupt event if that is enabled, whatever its mode.
void runInterruptHandler(u32 eventClass);

} // namespace bios
