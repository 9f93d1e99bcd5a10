#include "spu/envelope.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr u32 maxEnvelope = 0x7fffffff;

// An exponential curve is made of straight pieces, one for each eighth of the envelope's range.
constexpr int pieceShift = 28;

// Step sizes. They double with every four entries.
u32 RateTable[160];

// How far up the rate table each piece of a falling curve lies: for decay and release, and then
// for sustain.
constexpr int TableDisp[16] = {8, 12, 14, 16, 17, 18, 19, 20, 5, 9, 11, 13, 14, 15, 16, 17};

// What the next step adds, before it is limited.
int slopeOf(const SPUCHAN& voice) {
    const int piece = voice.iEnvelope >> pieceShift;
    const auto fall = [](int rate) { return -static_cast<int>(RateTable[rate]); };
    // An exponential rise merely slows to a quarter for the top quarter of the range.
    const auto rise = [piece](int rate, bool exponential) {
        return static_cast<int>(RateTable[rate + (exponential && piece >= 6 ? 8 : 16)]);
    };

    if (voice.bKeyOff)
        return fall(voice.iReleaseRate + (voice.bReleaseExp ? TableDisp[piece] : 20));
    if (voice.iEnvPhase == EnvelopePhase::attack)
        return rise(voice.iAttackRate, voice.bAttackExp);
    if (voice.iEnvPhase == EnvelopePhase::decay)
        return fall(voice.iDecayRate + TableDisp[piece]);
    if (voice.bSustainUp)
        return rise(voice.iSustainRate, voice.bSustainExp);
    return fall(voice.iSustainRate + (voice.bSustainExp ? TableDisp[8 + piece] : 17));
}

int limitTowards(int slope) {
    return slope > 0 ? maxEnvelope : 0;
}

bool isIn(const SPUCHAN& voice, EnvelopePhase phase) {
    return !voice.bKeyOff && voice.iEnvPhase == phase;
}

} // namespace

void InitADSR() {
    constexpr u32 firstRate = 32, maxRate = 0x3fffffff;
    for (u32 i = 0; i < std::size(RateTable) - firstRate; ++i) {
        const u64 rate = u64{4 + i % 4} << (i / 4);
        RateTable[firstRate + i] = static_cast<u32>(std::min<u64>(rate, maxRate));
    }
}

void stepEnvelope(SPUCHAN& voice) {
    const int slope = slopeOf(voice);
    const u32 sum = static_cast<u32>(voice.iEnvelope) + slope;
    const bool overshot = sum > maxEnvelope;
    voice.iEnvelope = overshot ? limitTowards(slope) : static_cast<int>(sum);
    voice.iEnvVolume = envelopeVolume(voice.iEnvelope);

    if (voice.bKeyOff && overshot)
        voice.bActive = 0;
    else if (isIn(voice, EnvelopePhase::attack) && overshot)
        voice.iEnvPhase = EnvelopePhase::decay;
    else if (isIn(voice, EnvelopePhase::decay) && voice.iEnvelope <= voice.iSustainLevel)
        voice.iEnvPhase = EnvelopePhase::sustain;
}

std::optional<int> steadySlope(const SPUCHAN& voice, int steps) {
    const int slope = slopeOf(voice);
    if (isIn(voice, EnvelopePhase::sustain) && voice.iEnvelope == limitTowards(slope))
        return 0;
    if (std::abs(slope) > (1 << pieceShift) / mixBlockSamples)
        return std::nullopt;

    const u32 start = voice.iEnvelope;
    const u32 end = start + slope * steps;
    if (start >> pieceShift != end >> pieceShift)
        return std::nullopt;
    if (isIn(voice, EnvelopePhase::decay) && static_cast<int>(end) <= voice.iSustainLevel)
        return std::nullopt;
    return slope;
}
