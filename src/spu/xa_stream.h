// The CD-ROM's XA audio on its way to the mixer: a ring that holds a second of it at 44100 Hz.
#pragma once

#include "spu/state.h"

#include <span>

void emptyXaRing();

// Adds the stream's next block to the two sums.
void mixXaStream(std::span<int, mixBlockSamples> left, std::span<int, mixBlockSamples> right);
