// Starting a DMA transfer, and the channels of the GPU, the SPU and the ordering-table clear.
// These three move everything at once and charge no guest time.
#pragma once

#include "core/dma.h"

using DmaTransfer = void (*)(u32 madr, u32 bcr, u32 chcr);

// The guest's store to a channel control word, which runs `transfer` if it starts the channel.
void writeChcr(DmaChannel channel, u32 value, DmaTransfer transfer);

void psxDma2(u32 madr, u32 bcr, u32 chcr);
void psxDma4(u32 madr, u32 bcr, u32 chcr);
void psxDma6(u32 madr, u32 bcr, u32 chcr);

// The handler of eventGpuDma.
void gpuDMAInterrupt();
