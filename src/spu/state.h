// What the SPU's registers set and its mixer plays: sound RAM, the voices and the global settings.
#pragma once

#include "common/types.h"

#include <array>

constexpr int spuSampleRate = 44100;
constexpr int voiceCount = 24;

// The mixer takes up the voices' settings once for each block of so many output samples.
constexpr int mixBlockSamples = 45;

constexpr u32 soundRamSize = 0x80000;
constexpr u32 noAddress = 0xffffffff;

constexpr int adpcmBlockSamples = 28;

// A pitch of `unitPitch` plays one source sample for each output sample.
constexpr int unitPitch = 0x1000;
constexpr int maxPitch = 0x3fff;

constexpr int pitchToHz(int pitch) {
    return pitch * spuSampleRate / unitPitch;
}

enum class FmRole { none, modulated, modulator };

// Release is no phase of its own: key off overrides whichever holds.
enum class EnvelopePhase { attack, decay, sustain };

// One voice. Its three block addresses are byte offsets into sound RAM.
struct SPUCHAN {
    int bStartPending;
    int iBlockSample; // How many of `iDecoded` have been taken.
    int iPos;         // 16.16; each whole unit is a source sample still to be taken.
    int iStep;
    int iDecoded[adpcmBlockSamples];
    int iCurSample;
    int iEnvSample; // The last one heard, after the envelope and before the volume.
    u32 pStartBlock;
    u32 pNextBlock; // `noAddress` after the sample's last block.
    u32 pRepeatBlock;
    int bActive;
    int bKeyOff;
    int iPitchHz;
    int iStepHz; // What `iPitchHz` was when `iStep` was computed.
    int iVolLeft;
    int bRepeatFixed; // The guest chose the repeat address, so block flags leave it alone.
    int iVolRight;
    int iPitch;
    int iHist1; // The last decoded sample,
    int iHist2; // and the one before.
    int bNoiseOn;
    FmRole iFMRole;
    int iNoisePrev;
    EnvelopePhase iEnvPhase;
    int bAttackExp;
    int iAttackRate;
    int iDecayRate;
    int iSustainLevel;
    int bSustainExp;
    int bSustainUp;
    int iSustainRate;
    int bReleaseExp;
    int iReleaseRate;
    int iEnvelope;  // 0 to 0x7fffffff.
    int iEnvVolume; // Its top ten bits.
};

inline std::array<SPUCHAN, voiceCount> s_chan;

alignas(u32) inline u16 spuMem[soundRamSize / 2];
inline const u8* const spuMemC = reinterpret_cast<const u8*>(spuMem);

inline u16 spuCtrl = 0;
inline u16 spuIrq = 0;
inline u32 spuAddr = noAddress; // Of the next transfer, in bytes.
inline int iLeftXAVol = 0x7fff;
inline int iRightXAVol = 0x7fff;

inline int bSPUIsOpen = 0;
inline int iUseXA = 1;
