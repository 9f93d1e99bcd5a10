/*
 * Fills the table of GPU entry points from the implementation chosen by index. A selection first
 * stops a running GPU through the old pointers, then lets the chosen registrar run, and finally
 * starts the GPU again through whatever the table holds. Registrars and names are parallel arrays
 * that share the index. An index past their end, or a registrar that returns 0, empties the table
 * instead.
 */
#include "gpu/gpu.h"
#include "gpu/ports.h"
#include "gpu/spans.h"

#include <iterator>

namespace {

int register_NEWGPU() {
    GPU_init = gpu::NEWGPU_init;
    GPU_done = gpu::NEWGPU_done;
    GPU_freeze = gpu::NEWGPU_freeze;
    GPU_vSinc = gpu::NEWGPU_vSinc;
    GPU_dmaChain = gpu::NEWGPU_dmaChain;
    GPU_writeDataMem = gpu::NEWGPU_writeDataMem;
    GPU_readDataMem = gpu::NEWGPU_readDataMem;
    GPU_writeData = gpu::NEWGPU_writeData;
    GPU_writeStatus = gpu::NEWGPU_writeStatus;
    GPU_readData = gpu::NEWGPU_readData;
    // The lookup tables for light and blending are built here, before GPU_init can run; the 1 that
    // this returns marks the registration as successful.
    return gpu::gpuInnerInit();
}

// The other implementations accept the selection and fill nothing.
int registerNothing() {
    return 1;
}

constexpr auto register_GLGPU = registerNothing;
constexpr auto register_PSPGPU = registerNothing;
constexpr auto register_TARVOSGPU = registerNothing;
constexpr auto register_DUMMYGPU = registerNothing;

constexpr int (*s_gpuRegisters[])() = {register_NEWGPU, register_GLGPU, register_PSPGPU,
                                       register_TARVOSGPU, register_DUMMYGPU};
constexpr const char* s_gpuNames[] = {"newGpu", "glGpu", "pspGpu", "tarvosGpu", "dummyGpu"};

static_assert(std::size(s_gpuRegisters) == std::size(s_gpuNames));

} // namespace

int register_NOGPU() {
    GPU_init = nullptr;
    GPU_done = GPU_vSinc = nullptr;
    GPU_freeze = nullptr;
    GPU_dmaChain = nullptr;
    GPU_writeDataMem = nullptr;
    GPU_readDataMem = nullptr;
    GPU_writeData = GPU_writeStatus = nullptr;
    GPU_readData = nullptr;
    return 1;
}

int GPU_SelectPluggin(u32 index) {
    // Taken before GPU_done, because the restart at the end depends on the state at entry.
    const bool wasStarted = GPU_IsInit;
    if (wasStarted)
        GPU_done();

    // The index is unsigned, so one test covers both ends: 5, or a converted -1, gives 0 without
    // touching the array.
    const int result = index < std::size(s_gpuRegisters) ? s_gpuRegisters[index]() : 0;
    if (result == 0) {
        register_NOGPU();
        return 0;
    }
    return wasStarted ? GPU_init() : result;
}

int GPU_GetNumPluggin() {
    return std::ssize(s_gpuRegisters);
}

const char* GPU_GetPluginName(u32 index) {
    return index < std::size(s_gpuNames) ? s_gpuNames[index] : "unknownGPU";
}
