#include "gpu/gpu.h"

int GPU_SelectPluggin(u32) {
    GPU_readData = [] { return 0u; };
    GPU_writeStatus = GPU_writeData = [](u32) {};
    GPU_readDataMem = [](u32*, s32) {};
    GPU_writeDataMem = [](const u32*, s32) {};
    GPU_dmaChain = [](const u32*, u32) {};
    GPU_vSinc = GPU_done = [] {};
    GPU_freeze = [](bool, GPUFreeze*) { return 0; };
    GPU_init = [] { return 0; };
    return 1;
}
