// The GPU as the rest of the machine sees it: a table of entry points that the selected
// implementation fills, its status word, and the display options.
#pragma once

#include "common/types.h"

constexpr int vramWidth = 1024;
constexpr int vramHeight = 512;

// The GPU's piece of a state file.
struct GPUFreeze {
    u32 version;
    u32 status;
    u32 control[256]; // Neither filled nor read.
    u16 vram[vramWidth * vramHeight];
};

static_assert(offsetof(GPUFreeze, vram) == 1032 && sizeof(GPUFreeze) == 1049608);

constexpr u32 gpuFreezeVersion = 1;

inline u32 (*GPU_readData)() = nullptr;
inline void (*GPU_writeStatus)(u32 word) = nullptr;
inline void (*GPU_writeData)(u32 word) = nullptr;
inline void (*GPU_readDataMem)(u32* destination, s32 words) = nullptr;
inline void (*GPU_writeDataMem)(const u32* source, s32 words) = nullptr;
inline void (*GPU_dmaChain)(const u32* ramBase, u32 address) = nullptr;
inline void (*GPU_vSinc)() = nullptr;
inline int (*GPU_freeze)(bool save, GPUFreeze* record) = nullptr;
inline void (*GPU_done)() = nullptr;
inline int (*GPU_init)() = nullptr;

// Fills the entry points; 0 is the software rasteriser. Returns 0 on failure.
int GPU_SelectPluggin(u32 index);
int GPU_GetNumPluggin();
const char* GPU_GetPluginName(u32 index);

// Empties the entry points.
int register_NOGPU();

// Whether a selection is to shut the present implementation down and start the new one.
inline u8 GPU_IsInit = 0;

// The status word.
inline u32 GPU_GP1 = 0;

// The menu's display options.
inline u8 displayFrameInfo = 1;
inline u8 displayGpuStats = 0;
inline u8 displayVideoMemory = 0;
inline u8 activeNullGPU = 0;
inline u8 enableFrameLimit = 0;
inline u8 enableAbbeyHack = 0;
inline int linesInterlace_user = 0; // Rows with any of these bits set are left out.
inline int skipCount = 0;           // Frames skipped...
inline int skipRate = 1;            // ...in each cycle of this many.
