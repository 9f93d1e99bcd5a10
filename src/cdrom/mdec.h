// The movie decoder: two word ports, and DMA channels 0 (in) and 1 (out).
#pragma once

#include "common/state_piece.h"

void mdecInit();

u32 mdecRead0();
u32 mdecRead1();
void mdecWrite0(u32 value);
void mdecWrite1(u32 value);

void psxDma0(u32 madr, u32 bcr, u32 chcr);
void psxDma1(u32 madr, u32 bcr, u32 chcr);

// The handler of eventMdecOut.
void mdec1DMAInterrupt();

int mdecFreeze(gzFile file, int mode);
