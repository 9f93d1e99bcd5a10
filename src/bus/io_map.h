// The I/O register map: sends each device's registers to it, and keeps the rest as plain memory.
#pragma once

#include "common/state_piece.h"

u8 psxHwRead8(u32 address);
u16 psxHwRead16(u32 address);
u32 psxHwRead32(u32 address);
void psxHwWrite8(u32 address, u8 value);
void psxHwWrite16(u32 address, u16 value);
void psxHwWrite32(u32 address, u32 value);

// Power-on state of the hardware page, the MDEC, the CD-ROM controller and the root counters.
void psxHwReset();

// The piece is all filler: the registers travel in the hardware page.
int psxHwFreeze(gzFile file, int mode);
