// The software GPU's entry points, which register_NEWGPU puts into the table of gpu.h.
#pragma once

#include "gpu/gpu.h"

namespace gpu {

int NEWGPU_init();
void NEWGPU_done();
// 1, or 0 when there is no record of this version.
int NEWGPU_freeze(bool save, GPUFreeze* record);
void NEWGPU_writeStatus(u32 word);

u32 NEWGPU_readData();
void NEWGPU_writeData(u32 word);
void NEWGPU_readDataMem(u32* destination, s32 words);
void NEWGPU_writeDataMem(const u32* source, s32 words);
// `ramBase` is the start of the whole of guest RAM.
void NEWGPU_dmaChain(const u32* ramBase, u32 address);

void NEWGPU_vSinc();

// Keeps up to 32 chains, to be walked again in the same order.
void gpuRecordDmaChain(const u32* ramBase, u32 address);
void gpuRecordReset();
void gpuRecordReplay();

} // namespace gpu
