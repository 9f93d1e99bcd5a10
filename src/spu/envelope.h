// A voice's volume envelope: attack, decay, sustain and release, one step for each output sample.
#pragma once

#include "spu/state.h"

#include <optional>

constexpr int envelopeVolume(int envelope) {
    return envelope >> 21;
}

// Builds the table of step sizes.
void InitADSR();

void stepEnvelope(SPUCHAN& voice);

// What each of the next `steps` (a block's at most) adds to the envelope, if they all add the same
// and none of them ends a phase.
std::optional<int> steadySlope(const SPUCHAN& voice, int steps);
