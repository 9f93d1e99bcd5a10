// The voices in their plainest form, one sample at a time, to hold the mixer's passes to.
#pragma once

#include "common/types.h"

#include <array>
#include <vector>

class MixerModel {
public:
    explicit MixerModel(std::vector<u16> soundRam);

    // Offsets are from 0x1f801c00. Every voice's ADSR registers must be written before it plays.
    void write(u32 offset, u16 value);
    u16 envelopeRegister(int voice) const;
    u16 repeatRegister(int voice) const { return static_cast<u16>(voices_[voice].repeat / 8); }

    std::vector<s16> mix(int blocks);

private:
    struct Voice {
        u16 registers[8];
        bool pending, active, released, repeatFixed, noisy;
        int role, phase, taken, position, step, pitch, pitchHz, stepHz;
        int sample, lastNoise, history[2], decoded[28];
        int next, repeat; // `next` is -1 at the end.
        s64 envelope;
    };

    bool decode(Voice& voice) const;
    void stepEnvelope(Voice& voice) const;
    void mixVoice(Voice& voice);

    std::vector<u16> ram_;
    std::vector<s64> rates_;
    std::array<Voice, 24> voices_ = {};
    std::array<int, 45> sums_ = {};
    std::array<int, 45> modulation_ = {};
    u16 control_ = 0;
    u32 noise_ = 1;
};
