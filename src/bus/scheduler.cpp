#include "bus/scheduler.h"

#include "bus/dma_channels.h"
#include "bus/exceptions.h"
#include "bus/root_counters.h"
#include "cdrom/controller.h"
#include "cdrom/mdec.h"
#include "common/config.h"
#include "core/clocks.h"
#include "gpu/gpu.h"
#include "pad/serial_port.h"
#include "platform/gp2x.h"
#include "spu/spu.h"

namespace {

void advanceFrame(u32 cycles) {
    psxCounters.vsyncAccumulator += cycles;
    if (psxCounters.vsyncAccumulator < (Config.pal ? PsxPALClock : PsxNTSCClock))
        return;
    psxCounters.vsyncAccumulator = 0;
    GPU_vSinc();
    SPU_async(Config.pal);
    raiseInterrupt(Irq::verticalBlank);
    gp2x_frame_done(Config.pal ? palFrameRate : ntscFrameRate);
}

void fireIfDue(TimedEvent event, void (*handler)()) {
    if (isScheduled(event) && cyclesUntil(event) == 0) {
        cancelEvent(event);
        handler();
    }
}

} // namespace

void update_hw(u32 cycles) {
    advanceFrame(cycles);
    advanceRootCounters(cycles);

    // A memory card acknowledges each byte without delay.
    if (mcdst != 0) {
        cancelEvent(eventSio);
        sioInterrupt();
    }

    fireIfDue(eventCdr, cdrInterrupt);
    fireIfDue(eventCdrRead, cdrReadInterrupt);
    if (!Config.sioIrqAlways)
        fireIfDue(eventSio, sioInterrupt);
    fireIfDue(eventGpuDma, gpuDMAInterrupt);
    fireIfDue(eventMdecOut, mdec1DMAInterrupt);

    // Last, because the high-level BIOS runs guest handlers from here, and they call this again.
    deliverInterrupt();
}
