/*
 * Computes the sound of 24 voices from register writes and a copy of sound RAM. Writes change
 * fields at once, but a key-on waits in `pending` until mix() starts the next block of 45 samples.
 * There each voice decodes, steps its envelope and adds to the shared sums. Voices must run in
 * ascending order: a modulator leaves its output in modulation_ for the voice after it, and noisy
 * voices advance one shared generator.
 */
#include "spu/mixer_model.h"

#include <algorithm>

namespace {

int times(s64 a, s64 b) {
    return static_cast<int>(a * b);
}

int volume(int value) {
    if (value < 0x8000)
        return value & 0x4000 ? 0x3fff - (value & 0x3fff) : value;
    // With bit 15 set, a fixed volume is derived: 0x807f gives h = 64 and (64 + 32) * 128 =
    // 0x3000, while bit 13, as in 0xa07f, gives (64 - 32) * 128 = 0x1000.
    const int h = (((value & 0x1000 ? value ^ 0xffff : value) & 0x7f) + 1) / 2;
    return (value & 0x2000 ? h - h / 2 : h + h / 2) * 128 & 0x3fff;
}

} // namespace

MixerModel::MixerModel(std::vector<u16> soundRam) : ram_(std::move(soundRam)), rates_(32) {
    // The 32 zeros in front let the slowest settings index below the table proper and leave the
    // level still. Then come 4, 5, 6, 7, 8, 10, 12, 14, 16, 20 and so on, the step doubling every
    // four entries.
    for (s64 rate = 3, step = 1, additions = 1; rates_.size() < 160; ++additions) {
        rate = std::min<s64>(rate + step, 0x3fffffff);
        if (additions >= 5 && additions % 4 == 1)
            step *= 2;
        rates_.push_back(rate);
    }
}

void MixerModel::write(u32 offset, u16 value) {
    if (offset < 0x180) {
        Voice& voice = voices_[offset / 16];
        voice.registers[offset % 16 / 2] = value;
        if (offset % 16 == 4) {
            voice.pitch = std::min<int>(value, 0x3fff);
            voice.pitchHz = std::max(1, voice.pitch * 44100 / 4096);
        } else if (offset % 16 == 14) {
            voice.repeat = value * 8;
            voice.repeatFixed = true;
        }
        return;
    }
    if (offset == 0x1aa)
        control_ = value;

    const u32 pair = offset & ~2u;
    for (int n = offset & 2 ? 16 : 0; n < (offset & 2 ? 24 : 16); ++n) {
        Voice& voice = voices_[n];
        const bool bit = value >> n % 16 & 1;
        if (pair == 0x188 && bit)
            voice.pending = true, voice.repeatFixed = false;
        if (pair == 0x18c && bit)
            voice.released = true;
        if (pair == 0x190 && !bit)
            voice.role = 0;
        // This overrides the role that the previous pass gave voice n - 1: with bits 1 and 2 set,
        // voice 1 ends as the modulator of voice 2 and is not modulated itself.
        if (pair == 0x190 && bit && n > 0)
            voice.role = 1, voices_[n - 1].role = 2;
        if (pair == 0x194)
            voice.noisy = bit;
    }
}

u16 MixerModel::envelopeRegister(int voice) const {
    return voices_[voice].pending ? 1 : static_cast<u16>(voices_[voice].envelope >> 16);
}

bool MixerModel::decode(Voice& voice) const {
    if (voice.next < 0)
        return false;
    const auto byte = [&](int i) {
        return ram_[(voice.next + i) / 2 % 0x40000] >> i % 2 * 8 & 255;
    };
    const int f0[] = {0, 60, 115, 98, 122}, f1[] = {0, 0, -52, -55, -60};
    const int filter = byte(0) / 16 < 5 ? byte(0) / 16 : 0, flags = byte(1);
    for (int i = 0; i < 28; ++i) {
        const int nibble = i % 2 ? byte(2 + i / 2) / 16 : byte(2 + i / 2) % 16;
        voice.decoded[i] = (static_cast<s16>(nibble << 12) >> byte(0) % 16) +
                           (times(voice.history[0], f0[filter]) >> 6) +
                           (times(voice.history[1], f1[filter]) >> 6);
        voice.history[1] = voice.history[0];
        voice.history[0] = voice.decoded[i];
    }
    if (flags & 4 && !voice.repeatFixed)
        voice.repeat = voice.next;
    // Only flags of exactly 3 jump to the repeat address. Other odd values end the voice, but at
    // the next decode, so the 28 samples just decoded are still played.
    voice.next = flags == 3 ? voice.repeat : flags & 1 ? -1 : (voice.next + 16) % 0x80000;
    voice.taken = 0;
    return true;
}

void MixerModel::stepEnvelope(Voice& voice) const {
    const int curve[] = {8, 12, 14, 16, 17, 18, 19, 20}, sustain[] = {5, 9, 11, 13, 14, 15, 16, 17};
    const int low = voice.registers[4], high = voice.registers[5];
    s64& level = voice.envelope;
    const s64 eighth = level >> 28;
    const int sustainRate = 127 - (high >> 6 & 127);

    if (voice.released) {
        level -= rates_[(31 - (high & 31)) * 4 + (high & 0x20 ? curve[eighth] : 20)];
        if (level < 0)
            voice.active = false;
    } else if (voice.phase == 0) {
        level += rates_[127 - (low >> 8 & 127) + (low & 0x8000 && level > 0x5fffffff ? 8 : 16)];
        voice.phase = level > 0x7fffffff;
    } else if (voice.phase == 1) {
        level -= rates_[(31 - (low >> 4 & 15)) * 4 + curve[eighth]];
        if (level <= (low & 15) << 27)
            voice.phase = 2;
    } else if (high & 0x4000) {
        level -= rates_[sustainRate + (high & 0x8000 ? sustain[eighth] : 17)];
    } else {
        level += rates_[sustainRate + (high & 0x8000 && level > 0x5fffffff ? 8 : 16)];
    }
    // Clamped last, because the attack ends by passing 0x7fffffff and the release by falling below
    // 0. The clamp also keeps level >> 28 within 0 to 7, the range of the curve tables.
    level = std::clamp<s64>(level, 0, 0x7fffffff);
}

void MixerModel::mixVoice(Voice& v) {
    if (v.pending) {
        // All 28 samples count as taken and the position is a whole sample on, so the first pass
        // below decodes the first block.
        v.taken = 28, v.next = v.registers[3] * 8, v.position = 0x10000;
        v.envelope = v.phase = v.history[0] = v.history[1] = v.sample = 0;
        v.pending = v.released = false, v.active = true;
    }
    if (!v.active)
        return;
    // Modulation sets both rates alike, so its step lasts until a pitch write yields a different
    // Hz.
    if (v.pitchHz != v.stepHz)
        v.stepHz = v.pitchHz, v.step = std::max(1, v.pitch << 4);

    for (int ns = 0; ns < 45; ++ns, v.position += v.step) {
        if (v.role == 1 && modulation_[ns] != 0) {
            const int pitch = times(32768 + modulation_[ns], v.pitch) / 32768;
            v.pitchHz = v.stepHz = std::clamp(pitch, 1, 0x3fff) * 44100 / 4096;
            v.step = std::max(1, (v.pitchHz / 10 << 16) / 4410);
            // Used up here, or a modulator that has stopped would go on bending the pitch in later
            // blocks.
            modulation_[ns] = 0;
        }
        for (; v.position >= 0x10000; v.position -= 0x10000) {
            if (v.taken == 28 && !decode(v)) {
                v.envelope = 0, v.active = false;
                return;
            }
            v.sample = v.decoded[v.taken++];
            if (v.role != 2)
                v.sample = control_ & 0x4000 ? std::clamp(v.sample, -32767, 32767) : 0;
        }
        if (v.noisy) {
            noise_ = noise_ << 1 ^ (noise_ & 0x40000000 ? 0x40001 : 0);
            const int n = static_cast<int>(noise_ >> 2 & 0x7fff) * (noise_ >> 31 ? -1 : 1);
            // The divisor runs from 32 down to 1, so it is never zero.
            const int x = v.lastNoise + (n - v.lastNoise) / (32 - (control_ >> 9 & 31));
            v.sample = v.lastNoise = std::clamp(x, -32767, 32767);
        }
        stepEnvelope(v);
        // The envelope counts as 0 to 1023 of 1024: at its top, a sample of 28672 becomes 28644.
        const int out = times(v.sample, v.envelope >> 21) >> 10;
        if (v.role == 2)
            modulation_[ns] = out;
        else
            sums_[ns] += (times(out, volume(v.registers[0])) >> 14) +
                         (times(out, volume(v.registers[1])) >> 14);
    }
}

std::vector<s16> MixerModel::mix(int blocks) {
    std::vector<s16> samples;
    while (blocks-- > 0) {
        sums_ = {};
        for (Voice& voice : voices_)
            mixVoice(voice);
        // Each sum holds left and right products, so halving gives their mean; clipping waits
        // until all voices are in.
        for (const int sum : sums_)
            samples.push_back(static_cast<s16>(std::clamp(sum >> 1, -32768, 32767)));
    }
    return samples;
}
