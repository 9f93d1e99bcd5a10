// The CD-ROM controller: four byte ports, two timed events and DMA channel 3.
#pragma once

#include "common/state_piece.h"

void cdrReset();

u8 cdrRead0();
u8 cdrRead1();
u8 cdrRead2();
u8 cdrRead3();
void cdrWrite0(u8 value);
void cdrWrite1(u8 value);
void cdrWrite2(u8 value);
void cdrWrite3(u8 value);

// The handlers of eventCdr and eventCdrRead.
void cdrInterrupt();
void cdrReadInterrupt();

void psxDma3(u32 madr, u32 bcr, u32 chcr);

int cdrFreeze(gzFile file, int mode);
