// The mixer, playing music on all its voices.
#include "bench/workload.h"
#include "spu/spu.h"
#include "support/scripted_device.h"

#include <random>
#include <vector>

namespace {

constexpr u32 spu = 0x1f801c00;
constexpr u32 voices = 24;
constexpr u32 sampleBlocks = 200;

// Random data with every predictor, in a loop, so that no voice ends.
void loadSample() {
    std::minstd_rand random;
    std::vector<u16> sample;
    for (u32 block = 0; block < sampleBlocks; ++block) {
        const u32 flags = block == 0 ? 4 : block == sampleBlocks - 1 ? 3 : 0;
        sample.push_back(static_cast<u16>(flags << 8 | block % 5 << 4 | (4 + block % 6)));
        for (int i = 0; i < 7; ++i)
            sample.push_back(static_cast<u16>(random() >> 8));
    }
    SPU_writeRegister(spu + 0x1a6, 0);
    SPU_writeDMAMem(sample.data(), static_cast<int>(sample.size()));
}

// Sets or clears the key of one voice.
void key(u32 firstRegister, u32 voice) {
    SPU_writeRegister(spu + firstRegister + voice / 16 * 2, 1 << voice % 16);
}

// The pitches run from half the recorded rate to one and a half times it. In each frame one voice
// begins a note, with a quick attack and an exponential decay and sustain, and one is released.
u64 mix(u32 repeats) {
    SPU_init();
    SPU_open();
    loadSample();
    SPU_writeRegister(spu + 0x1aa, 0xc000);
    for (u32 voice = 0; voice < voices; ++voice) {
        const auto set = [&](u32 offset, u32 value) {
            SPU_writeRegister(spu + 16 * voice + offset, static_cast<u16>(value));
        };
        set(0x0, 0x400 + 0x80 * voice);
        set(0x2, 0x1000 - 0x80 * voice);
        set(0x4, 0x800 + 0x1000 * voice / (voices - 1));
        set(0x8, 0xa0aa);
        set(0xa, 0xcfed);
        key(0x188, voice);
    }

    const u32 frames = voices * repeats;
    for (u32 frame = 0; frame < frames; ++frame) {
        key(0x188, frame % voices);
        key(0x18c, (frame + 4) % voices);
        SPU_async(0);
        playScriptedSlot();
        scripted.sound.clear();
    }
    return frames;
}

const AddWorkload mixer({"mixer", "the mixer with 24 voices, per NTSC frame", 900'000, mix});

} // namespace
