// Each voice's share of a block is made in passes (samples, noise, envelope and volume), because an
// ARM has too few registers for the state of all of them at once.
#include "spu/mixer.h"

#include "common/bits.h"
#include "spu/envelope.h"
#include "spu/output.h"
#include "spu/spu.h"
#include "spu/xa_stream.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int ntscFrameBlocks = 16;
constexpr int palFrameBlocks = 20;

constexpr u16 ctrlVoicesOn = 1u << 14;

constexpr int maxVoiceSample = 32767;

// One source sample in `iPos` and `iStep`.
constexpr int wholeSample = 0x10000;

// An ADPCM block: filter and shift, flags, and 28 nibbles.
constexpr u32 adpcmBlockSize = 16;
constexpr u8 flagLast = 1;
constexpr u8 flagRepeat = 2;
constexpr u8 flagRepeatFromHere = 4;

// The ADPCM predictors: the weights, in 64ths, of the last sample and of the one before. The
// numbers beyond these five predict nothing, like the first.
constexpr int f[16][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};

using Block = std::array<int, mixBlockSamples>;

Block SSumL;
Block SSumR;

// A modulator's output, until the voice after it takes it.
Block iFMod;

u32 dwNoiseVal = 1;

s16 pSpuBuffer[palFrameBlocks * mixBlockSamples];

// Decoded samples are not limited, and a modulator passes them on as they are.
constexpr int wrappingProduct(int a, int b) {
    return static_cast<int>(static_cast<u32>(a) * static_cast<u32>(b));
}

void startVoice(SPUCHAN& voice) {
    voice.bStartPending = 0;
    voice.bActive = 1;
    voice.bKeyOff = 0;
    voice.pNextBlock = voice.pStartBlock;
    voice.iBlockSample = adpcmBlockSamples;
    voice.iHist1 = voice.iHist2 = 0;
    voice.iCurSample = 0;
    voice.iPos = wholeSample;
    voice.iEnvPhase = EnvelopePhase::attack;
    voice.iEnvelope = 0;
    voice.iEnvVolume = 1;
}

void endVoice(SPUCHAN& voice) {
    voice.bActive = 0;
    voice.iEnvelope = 0;
    voice.iEnvVolume = 0;
}

// Out of line, so that the loop that calls it keeps its registers.
[[gnu::noinline]] void decodeNextBlock(SPUCHAN& voice) {
    // Blocks begin at multiples of eight bytes, so the second half may lie at the start of RAM.
    const u32 address = voice.pNextBlock;
    const u8* const halves[] = {spuMemC + address, spuMemC + (address + 8) % soundRamSize};
    const u8 header = halves[0][0], flags = halves[0][1];

    const u32 shift = bitField(header, 0, 4);
    const auto [weight1, weight2] = f[header >> 4];
    int last = voice.iHist1, beforeLast = voice.iHist2;
#pragma GCC unroll 28
    for (int i = 0; i < adpcmBlockSamples; ++i) {
        const int nibble = 4 + i;
        const u32 word = alignedAt<u32>(halves[nibble / 16] + nibble / 8 % 2 * 4);
        const int difference = static_cast<s32>(word >> (nibble % 8 * 4) << 28) >> (16 + shift);
        const int sample = difference + (wrappingProduct(last, weight1) >> 6) +
                           (wrappingProduct(beforeLast, weight2) >> 6);
        beforeLast = last;
        voice.iDecoded[i] = last = sample;
    }
    voice.iHist1 = last;
    voice.iHist2 = beforeLast;

    if ((flags & flagRepeatFromHere) && !voice.bRepeatFixed)
        voice.pRepeatBlock = address;
    if (flags & flagLast)
        voice.pNextBlock = flags == (flagLast | flagRepeat) ? voice.pRepeatBlock : noAddress;
    else
        voice.pNextBlock = (address + adpcmBlockSize) % soundRamSize;
}

// The step holds until the next sample that is modulated, or until the guest sets the pitch.
void modulatePitch(SPUCHAN& voice, int modulation) {
    const int pitch = wrappingProduct(32768 + modulation, voice.iPitch) / 32768;
    voice.iPitchHz = voice.iStepHz = pitchToHz(std::clamp(pitch, 1, maxPitch));
    voice.iStep = std::max(1, voice.iPitchHz / 10 * wholeSample / (spuSampleRate / 10));
}

int sampleLimit(const SPUCHAN& voice) {
    if (voice.iFMRole == FmRole::modulator)
        return std::numeric_limits<int>::max();
    return spuCtrl & ctrlVoicesOn ? maxVoiceSample : 0;
}

// Takes the voice's samples as they fall, without interpolation. Returns how many it has for this
// block: fewer than all when its data ends.
template <bool modulated>
[[gnu::noinline]] int fetchSamples(SPUCHAN& voice, Block& samples) {
    const int limit = sampleLimit(voice);
    int step = voice.iStep, position = voice.iPos, taken = voice.iBlockSample;
    int sample = voice.iCurSample;
    for (int ns = 0; ns < mixBlockSamples; ++ns) {
        if (modulated && iFMod[ns] != 0) {
            modulatePitch(voice, iFMod[ns]);
            iFMod[ns] = 0;
            step = voice.iStep;
        }
        if (position >= wholeSample) {
            taken += position >> 16;
            position &= wholeSample - 1;
            // No step is longer than four samples, so one block is enough.
            if (taken > adpcmBlockSamples) [[unlikely]] {
                if (voice.pNextBlock == noAddress)
                    return ns;
                decodeNextBlock(voice);
                taken -= adpcmBlockSamples;
            }
            sample = std::clamp(voice.iDecoded[taken - 1], -limit, limit);
        }
        samples[ns] = sample;
        position += step;
    }
    voice.iPos = position;
    voice.iBlockSample = taken;
    voice.iCurSample = sample;
    return mixBlockSamples;
}

// One generator serves all voices.
int nextNoise() {
    dwNoiseVal <<= 1;
    const bool negative = dwNoiseVal >> 31;
    if (negative)
        dwNoiseVal ^= 0x40001;
    const auto magnitude = static_cast<int>(bitField(dwNoiseVal, 2, 15));
    return negative ? -magnitude : magnitude;
}

// Each sample moves only part of the way to the generator's value: a low-pass filter.
void replaceWithNoise(SPUCHAN& voice, std::span<int> samples) {
    const int smoothing = 32 - static_cast<int>(bitField(spuCtrl, 9, 5));
    for (int& sample : samples) {
        voice.iNoisePrev += (nextNoise() - voice.iNoisePrev) / smoothing;
        sample = voice.iCurSample = voice.iNoisePrev;
    }
}

// Hands each sample, scaled by the envelope, to output(position, sample).
void applyEnvelope(SPUCHAN& voice, std::span<const int> samples, auto output) {
    const auto count = static_cast<int>(samples.size());
    const auto play = [&](int ns, int envelope) {
        output(ns, wrappingProduct(samples[ns], envelopeVolume(envelope)) >> 10);
    };

    // Nearly every block lies on one straight piece of the envelope.
    if (const std::optional<int> slope = steadySlope(voice, count)) {
        int envelope = voice.iEnvelope;
        for (int ns = 0; ns < count; ++ns)
            play(ns, envelope += *slope);
        voice.iEnvelope = envelope;
        voice.iEnvVolume = envelopeVolume(envelope);
        return;
    }
    for (int ns = 0; ns < count; ++ns) {
        stepEnvelope(voice);
        play(ns, voice.iEnvelope);
    }
}

[[gnu::noinline]] void mixVoice(SPUCHAN& voice) {
    if (voice.iPitchHz != voice.iStepHz) {
        voice.iStepHz = voice.iPitchHz;
        voice.iStep = std::max(1, voice.iPitch * (wholeSample / unitPitch));
    }

    // A noise voice walks through its sample all the same, and ends with it.
    Block block;
    const int count = voice.iFMRole == FmRole::modulated ? fetchSamples<true>(voice, block)
                                                         : fetchSamples<false>(voice, block);
    const std::span<int> samples = std::span(block).first(count);
    if (voice.bNoiseOn)
        replaceWithNoise(voice, samples);

    if (voice.iFMRole == FmRole::modulator) {
        applyEnvelope(voice, samples, [](int ns, int iEnvSample) { iFMod[ns] = iEnvSample; });
    } else {
        const int left = voice.iVolLeft, right = voice.iVolRight;
        applyEnvelope(voice, samples, [left, right](int ns, int iEnvSample) {
            SSumL[ns] += wrappingProduct(iEnvSample, left) >> 14;
            SSumR[ns] += wrappingProduct(iEnvSample, right) >> 14;
        });
    }
    if (count > 0)
        voice.iEnvSample = wrappingProduct(samples.back(), voice.iEnvVolume) >> 10;
    if (count < mixBlockSamples)
        endVoice(voice);
}

void mixBlock() {
    SSumL = SSumR = {};
    for (SPUCHAN& voice : s_chan) {
        if (voice.bStartPending)
            startVoice(voice);
        if (voice.bActive)
            mixVoice(voice);
    }
    mixXaStream(SSumL, SSumR);
}

} // namespace

void resetMixer() {
    iFMod = {};
}

void SPU_async(u32 pal) {
    if (!bSPUIsOpen)
        return;
    if (iSoundMuted > 0) {
        SPU_silence();
        return;
    }

    s16* pS = pSpuBuffer;
    for (int blocks = pal ? palFrameBlocks : ntscFrameBlocks; blocks > 0; --blocks) {
        mixBlock();
        for (int ns = 0; ns < mixBlockSamples; ++ns)
            *pS++ = static_cast<s16>(std::clamp((SSumL[ns] + SSumR[ns]) >> 1, -32768, 32767));
    }
    SoundFeedStreamData({pSpuBuffer, pS});
}
