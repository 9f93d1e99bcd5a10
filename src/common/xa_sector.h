// One decoded XA audio sector, as the CD-ROM controller hands it to the SPU.
#pragma once

#include "common/types.h"

// Stored in state files as part of the CD-ROM controller's record.
struct xa_decode_t {
    s32 sampleRate; // 37800 or 18900.
    s32 bitsPerSample;
    s32 stereo;
    s32 sampleCount;    // For each channel.
    s32 leftHistory[2]; // The predictor's last value, and the one before.
    s32 rightHistory[2];
    s16 samples[16384]; // Stereo is interleaved, left first.
};

static_assert(offsetof(xa_decode_t, bitsPerSample) == 4 && offsetof(xa_decode_t, stereo) == 8);
static_assert(offsetof(xa_decode_t, sampleCount) == 12 && offsetof(xa_decode_t, leftHistory) == 16);
static_assert(offsetof(xa_decode_t, rightHistory) == 24 && offsetof(xa_decode_t, samples) == 32);
static_assert(sizeof(xa_decode_t) == 32800);
