// The sound processor as the rest of the machine sees it.
#pragma once

#include "common/xa_sector.h"

// The head of the SPU's piece of a state file. This SPU fills none of it.
struct SPUFreeze_t {
    u32 reserved[3];
    u32 size; // Of the whole record, in bytes.
};

static_assert(offsetof(SPUFreeze_t, size) == 12 && sizeof(SPUFreeze_t) == 16);

// Besides freezeLoad and freezeSave: asks for the record's size.
constexpr u32 spuFreezeAskSize = 2;

// The menu's sound switch: 0 is on.
inline int iSoundMuted = 0;

// Life cycle; negative is failure.
int SPU_init();
int SPU_open();
int SPU_close();
int SPU_shutdown();

u16 SPU_readRegister(u32 address);
void SPU_writeRegister(u32 address, u16 value);
void SPU_readDMAMem(u16* destination, int halfwords);
void SPU_writeDMAMem(const u16* source, int halfwords);

// Mixes one frame's sound and hands it to the output.
void SPU_async(u32 pal);

// No frame will be mixed for a while. What has been mixed plays out, and silence follows it until
// the next SPU_async; otherwise the output takes the next frame to be late and repeats the last.
void SPU_silence();

// Queues a sector of the CD-ROM's XA audio for the mixer.
void SPU_playADPCMchannel(const xa_decode_t* sector);

int SPU_freeze(u32 mode, SPUFreeze_t* record);

// Raises the SPU's interrupt. The mixer renders no interrupt condition, so nothing calls it yet;
// with `spuIrqAlways` the I/O map holds the bit set instead.
void SPUirq();
