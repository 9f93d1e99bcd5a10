/*
 * Lets guest time pass and runs what falls due in it. When a block no longer fits in the quiet
 * stretch, passEventfully settles the counters, ends a frame if one is complete, advances the
 * counters, fires device events and delivers an interrupt. It then measures the next quiet
 * stretch, which update_hw can use up without coming here.
 */
#include "bus/scheduler.h"

#include "bus/dma_channels.h"
#include "bus/exceptions.h"
#include "bus/root_counters.h"
#include "cdrom/controller.h"
#include "cdrom/mdec.h"
#include "common/config.h"
#include "core/clocks.h"
#include "core/cpu_core.h"
#include "gpu/gpu.h"
#include "pad/serial_port.h"
#include "platform/gp2x.h"
#include "spu/spu.h"

#include <algorithm>

namespace {

struct EventHandler {
    TimedEvent event;
    void (*run)();
};

// In the order in which events that are due together fire.
constexpr EventHandler eventHandlers[] = {
    {eventCdr, cdrInterrupt},       {eventCdrRead, cdrReadInterrupt},  {eventSio, sioInterrupt},
    {eventGpuDma, gpuDMAInterrupt}, {eventMdecOut, mdec1DMAInterrupt},
};

// An event that is skipped when firing must be skipped when measuring as well, or once overdue it
// would hold the quiet stretch at 0.
bool isAwaited(TimedEvent event) {
    return isScheduled(event) && !(event.flag == eventSio.flag && Config.sioIrqAlways);
}

u32 frameLength() {
    return Config.pal ? PsxPALClock : PsxNTSCClock;
}

// Ends one frame at most and drops the excess: with a length of 1000, 990 + 30 cycles leave 0, not
// 20.
void advanceFrame(u32 cycles) {
    psxCounters.vsyncAccumulator += cycles;
    if (psxCounters.vsyncAccumulator < frameLength())
        return;
    psxCounters.vsyncAccumulator = 0;
    GPU_vSinc();
    SPU_async(Config.pal);
    raiseInterrupt(Irq::verticalBlank);
    gp2x_frame_done(Config.pal ? palFrameRate : ntscFrameRate);
}

void fireDueEvents() {
    // A memory card acknowledges each byte without delay.
    if (mcdst != 0) {
        cancelEvent(eventSio);
        sioInterrupt();
    }
    for (const auto& [event, run] : eventHandlers) {
        if (isAwaited(event) && cyclesUntil(event) == 0) {
            // Cancelled before the handler runs, because the handler may schedule the same event
            // again, as cdrInterrupt does.
            cancelEvent(event);
            run();
        }
    }
}

u32 cyclesUntilAnythingIsDue() {
    // A result of 0 sends the next update_hw straight to passEventfully.
    if (mcdst != 0 || (psxRegs->eventFlags & eventIrqCheck) || cpuExitRequested)
        return 0;
    const u32 frameLeft = frameLength() - std::min(psxCounters.vsyncAccumulator, frameLength());
    // The nearest deadline wins: 900 cycles of frame, 300 to a counter and 120 to an event give
    // 120. A block of 119 then passes quietly and one of 120 does not.
    u32 cycles = std::min(frameLeft, cyclesUntilCountersAct());
    for (const auto& [event, run] : eventHandlers) {
        if (isAwaited(event))
            cycles = std::min(cycles, cyclesUntil(event));
    }
    return cycles;
}

} // namespace

void passEventfully(u32 cycles) {
    releaseCounters();
    advanceFrame(cycles);
    advanceRootCounters(cycles);
    fireDueEvents();
    // Last, because the high-level BIOS runs guest handlers from here, and they let time pass too.
    deliverInterrupt();

    // Guest handlers may have left a stretch partly used; its cycles must be applied before it is
    // overwritten.
    catchUpCounters();
    quietStretch.length = quietStretch.left = cyclesUntilAnythingIsDue();
}
