// The SPU's registers, and the transfers between guest memory and sound RAM.
#include "common/bits.h"
#include "spu/spu.h"
#include "spu/state.h"

#include <algorithm>

namespace {

// Offsets from 0x1f801c00. The voices come first, with sixteen bytes each.
constexpr u32 registerAreaSize = 0x200;
constexpr u32 voiceStride = 0x10;
constexpr u32 voiceAreaSize = voiceCount * voiceStride;

enum VoiceRegister : u32 {
    volumeLeft = 0x0,
    volumeRight = 0x2,
    pitch = 0x4,
    startAddress = 0x6,
    attackAndDecay = 0x8,
    sustainAndRelease = 0xa,
    currentEnvelope = 0xc,
    repeatAddress = 0xe,
};

// A low register has a bit for each of voices 0 to 15, a high one for voices 16 to 23.
enum GlobalRegister : u32 {
    keyOnLow = 0x188,
    keyOnHigh = 0x18a,
    keyOffLow = 0x18c,
    keyOffHigh = 0x18e,
    modulationLow = 0x190,
    modulationHigh = 0x192,
    noiseLow = 0x194,
    noiseHigh = 0x196,
    irqAddress = 0x1a4,
    transferAddress = 0x1a6,
    dataPort = 0x1a8,
    control = 0x1aa,
    status = 0x1ae,
    xaVolumeLeft = 0x1b0,
    xaVolumeRight = 0x1b2,
};

// Registers count sound RAM in units of so many bytes.
constexpr u32 addressUnit = 8;

// Every register as last written.
u16 regArea[registerAreaSize / 2];

u16 spuStat = 0;

int volumeOf(u16 value) {
    constexpr u32 maxVolume = 0x3fff;
    constexpr u32 sweep = 0x8000, inverted = 0x4000;
    constexpr u32 sweepFalls = 0x2000, sweepInverted = 0x1000;

    if (!(value & sweep))
        return (value & inverted ? ~value : value) & maxVolume;

    // A sweep is not played out: a fixed level, taken from its rate, stands in for it.
    const u32 level = (bitField(value & sweepInverted ? ~value : value, 0, 7) + 1) / 2;
    return (value & sweepFalls ? level - level / 2 : level + level / 2) * 128 & maxVolume;
}

// The registers count rates from the fastest, the rate table from the slowest.
void writeVoiceRegister(SPUCHAN& voice, u32 offset, u16 value) {
    switch (offset) {
    case volumeLeft: voice.iVolLeft = volumeOf(value); break;
    case volumeRight: voice.iVolRight = volumeOf(value); break;
    case pitch:
        voice.iPitch = std::min<int>(value, maxPitch);
        voice.iPitchHz = std::max(1, pitchToHz(voice.iPitch));
        break;
    case startAddress: voice.pStartBlock = value * addressUnit; break;
    case attackAndDecay:
        voice.iSustainLevel = bitField(value, 0, 4) << 27;
        voice.iDecayRate = (bitField(value, 4, 4) ^ 0x1f) * 4;
        voice.iAttackRate = bitField(value, 8, 7) ^ 0x7f;
        voice.bAttackExp = bitField(value, 15, 1);
        break;
    case sustainAndRelease:
        voice.iReleaseRate = (bitField(value, 0, 5) ^ 0x1f) * 4;
        voice.bReleaseExp = bitField(value, 5, 1);
        voice.iSustainRate = bitField(value, 6, 7) ^ 0x7f;
        voice.bSustainUp = !bitField(value, 14, 1);
        voice.bSustainExp = bitField(value, 15, 1);
        break;
    case repeatAddress:
        voice.pRepeatBlock = value * addressUnit;
        voice.bRepeatFixed = 1;
        break;
    }
}

// A voice that is about to sound reads as 1, so that the guest does not take it for a free one.
u16 envelopeReading(const SPUCHAN& voice) {
    if (voice.bStartPending || (voice.iEnvVolume != 0 && voice.iEnvelope == 0))
        return 1;
    return voice.iEnvelope >> 16;
}

void keyOn(int number, bool set) {
    if (set) {
        s_chan[number].bStartPending = 1;
        s_chan[number].bRepeatFixed = 0;
    }
}

void keyOff(int number, bool set) {
    if (set)
        s_chan[number].bKeyOff = 1;
}

void switchModulation(int number, bool on) {
    if (!on) {
        s_chan[number].iFMRole = FmRole::none;
    } else if (number > 0) {
        s_chan[number].iFMRole = FmRole::modulated;
        s_chan[number - 1].iFMRole = FmRole::modulator;
    }
}

void switchNoise(int number, bool on) {
    s_chan[number].bNoiseOn = on;
}

void forEachVoiceBit(int first, u16 bits, void (*apply)(int number, bool set)) {
    for (int number = first; number < std::min(first + 16, voiceCount); ++number)
        apply(number, bitField(bits, number - first, 1));
}

// Sound RAM from the transfer address on, up to its end at most; the address moves past it.
// An address that the guest has not set yet stands for the last halfword.
std::span<u16> nextTransferRun(int halfwords) {
    const u32 first = spuAddr % soundRamSize / 2;
    const u32 count = std::min<u32>(halfwords, std::size(spuMem) - first);
    spuAddr = 2 * (first + count) % soundRamSize;
    return {spuMem + first, count};
}

} // namespace

void SPU_writeRegister(u32 address, u16 value) {
    const u32 offset = address % registerAreaSize;
    regArea[offset / 2] = value;
    if (offset < voiceAreaSize) {
        writeVoiceRegister(s_chan[offset / voiceStride], offset % voiceStride, value);
        return;
    }
    switch (offset) {
    case keyOnLow: forEachVoiceBit(0, value, keyOn); break;
    case keyOnHigh: forEachVoiceBit(16, value, keyOn); break;
    case keyOffLow: forEachVoiceBit(0, value, keyOff); break;
    case keyOffHigh: forEachVoiceBit(16, value, keyOff); break;
    case modulationLow: forEachVoiceBit(0, value, switchModulation); break;
    case modulationHigh: forEachVoiceBit(16, value, switchModulation); break;
    case noiseLow: forEachVoiceBit(0, value, switchNoise); break;
    case noiseHigh: forEachVoiceBit(16, value, switchNoise); break;
    case irqAddress: spuIrq = value; break;
    case transferAddress: spuAddr = value * addressUnit; break;
    case dataPort: nextTransferRun(1).front() = value; break;
    case control: spuCtrl = value; break;
    case status: spuStat = value & 0xf800; break;
    case xaVolumeLeft: iLeftXAVol = value & 0x7fff; break;
    case xaVolumeRight: iRightXAVol = value & 0x7fff; break;
    }
}

u16 SPU_readRegister(u32 address) {
    const u32 offset = address % registerAreaSize;
    if (offset < voiceAreaSize) {
        const SPUCHAN& voice = s_chan[offset / voiceStride];
        switch (offset % voiceStride) {
        case currentEnvelope: return envelopeReading(voice);
        case repeatAddress: return voice.pRepeatBlock / addressUnit;
        }
    }
    switch (offset) {
    case irqAddress: return spuIrq;
    case transferAddress: return static_cast<u16>(spuAddr / addressUnit);
    case dataPort: return nextTransferRun(1).front();
    case control: return spuCtrl;
    case status: return spuStat;
    default: return regArea[offset / 2];
    }
}

void SPU_writeDMAMem(const u16* source, int halfwords) {
    for (int done = 0; done < halfwords;) {
        const std::span<u16> run = nextTransferRun(halfwords - done);
        std::copy_n(source + done, run.size(), run.begin());
        done += static_cast<int>(run.size());
    }
}

void SPU_readDMAMem(u16* destination, int halfwords) {
    for (int done = 0; done < halfwords;) {
        const std::span<u16> run = nextTransferRun(halfwords - done);
        std::ranges::copy(run, destination + done);
        done += static_cast<int>(run.size());
    }
}
