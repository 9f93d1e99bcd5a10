// Timed events: how a device asks to be called back after some guest cycles. They live in the
// register file, and update_hw fires them.
#pragma once

#include "core/quiet_stretch.h"
#include "core/registers.h"

struct TimedEvent {
    u32 flag;   // In eventFlags.
    u32 timing; // Where its (start cycle, delay) pair begins in eventTiming.
};

constexpr TimedEvent eventCdr = {1u << 2, 2};
constexpr TimedEvent eventCdrRead = {1u << 18, 18};
constexpr TimedEvent eventSio = {1u << 7, 7};
constexpr TimedEvent eventGpuDma = {1u << 24, 27};
constexpr TimedEvent eventMdecOut = {1u << 25, 29};

// A flag without timing: update_hw is to look for a pending interrupt.
constexpr u32 eventIrqCheck = 1u << 31;

// Replaces an earlier scheduling of the same event.
inline void scheduleEvent(TimedEvent event, u32 delay) {
    psxRegs->eventTiming[event.timing] = psxRegs->cycle;
    psxRegs->eventTiming[event.timing + 1] = delay;
    psxRegs->eventFlags |= event.flag;
    endQuietStretch();
}

inline void cancelEvent(TimedEvent event) {
    psxRegs->eventFlags &= ~event.flag;
}

inline bool isScheduled(TimedEvent event) {
    return psxRegs->eventFlags & event.flag;
}

// 0 once the delay has passed. The unsigned difference survives the wrap of the cycle counter.
inline u32 cyclesUntil(TimedEvent event) {
    const u32 waited = psxRegs->cycle - psxRegs->eventTiming[event.timing];
    const u32 delay = psxRegs->eventTiming[event.timing + 1];
    return waited < delay ? delay - waited : 0;
}

inline void requestInterruptTest() {
    psxRegs->eventFlags |= eventIrqCheck;
    endQuietStretch();
}
