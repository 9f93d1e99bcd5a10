// The SPU's life cycle. Sound RAM, the register shadow, the control word and the XA volumes are
// kept from one game to the next.
#include "spu/spu.h"

#include "core/interrupts.h"
#include "spu/envelope.h"
#include "spu/mixer.h"
#include "spu/output.h"
#include "spu/xa_stream.h"

int SPU_init() {
    s_chan = {};
    InitADSR();
    return 0;
}

int SPU_open() {
    if (bSPUIsOpen)
        return 0;
    iUseXA = 1;
    spuAddr = noAddress;
    spuIrq = 0;
    s_chan = {};
    for (SPUCHAN& voice : s_chan)
        voice.iSustainLevel = 0x78000000;
    emptyXaRing();
    resetMixer();
    SetupSound();
    bSPUIsOpen = 1;
    return 0;
}

int SPU_close() {
    if (bSPUIsOpen) {
        bSPUIsOpen = 0;
        RemoveSound();
    }
    return 0;
}

int SPU_shutdown() {
    return 0;
}

int SPU_freeze(u32 mode, SPUFreeze_t* record) {
    if (mode == spuFreezeAskSize)
        record->size = 0;
    return 1;
}

void SPUirq() {
    raiseInterrupt(Irq::spu);
}
