// Mixer.AgreesWithAPlainModel needs a process of its own, as ctest gives each test: its model
// starts the noise generator from the program's start, and the generator runs on for the whole run
// by design, as the console's does, and nothing resets it.
#include "spu/mixer_model.h"
#include "spu/spu_test.h"

#include <numeric>
#include <random>

namespace {

class Mixer : public SpuTest {
protected:
    Mixer() { set(reg::control, 0xc000); }

    // One block without prediction whose every sample is the nibble times 4096, looping.
    static void uploadLevel(u16 nibble) {
        std::vector<u16> block(8, nibble * 0x1111);
        block[0] = 0x0300;
        upload(0, block);
    }

    // The envelope is at its top, 1023/1024, within a few samples, and stays there.
    static void play(u32 voice, u32 volume = 0x3fff, u32 pitch = 0x1000, u32 start = 0) {
        set(16 * voice + reg::left, volume);
        set(16 * voice + reg::right, volume);
        set(16 * voice + reg::pitch, pitch);
        set(16 * voice + reg::start, start / 8);
        set(16 * voice + reg::adsr1, 0x000f);
        set(16 * voice + reg::adsr2, 0x0000);
        set(reg::keyOn + voice / 16 * 2, 1 << voice % 16);
    }

    static int heard(int sample, int volume = 0x3fff) {
        return (sample * 1023 >> 10) * volume >> 14;
    }

    static Samples settledFrame() {
        mixFrame();
        return mixFrame();
    }
};

} // namespace

TEST_F(Mixer, ScalesAVoiceByItsVolume) {
    const struct {
        u32 written;
        int volume;
    } cases[] = {
        {0x1234, 0x1234}, {0x5234, 0x2dcb}, {0x807f, 0x3000}, {0xa07f, 0x1000}, {0x9000, 0x3000},
    };
    uploadLevel(7);
    for (const auto& c : cases) {
        play(23, c.written);
        EXPECT_EQ(settledFrame(), Samples(720, heard(7 * 4096, c.volume))) << std::hex << c.written;
    }
}

TEST_F(Mixer, StepsThroughTheSampleAtItsPitch) {
    // Sample n of the loop is (n % 8) * 256.
    upload(0, {0x0304, 0x3210, 0x7654, 0x3210, 0x7654, 0x3210, 0x7654, 0x3210});

    // Pitch 0 is taken as the slowest step of all: the second sample comes 65536 samples after
    // the first, within the 92nd frame.
    play(0, 0x3fff, 0);
    for (int frame = 0; frame < 91; ++frame)
        mixFrame();
    Samples slowest(720, heard(256));
    std::fill_n(slowest.begin(), 65536 - 91 * 720, 0);
    EXPECT_EQ(mixFrame(), slowest);
    for (const u32 pitch : {0x1000, 0x2000, 0x800, 0x123, 0x5000}) {
        play(0, 0x3fff, pitch);
        const Samples frame = settledFrame();
        for (u32 i = 0; i < 720; ++i) {
            const u32 n = (720 + i) * std::min(pitch, 0x3fffu) / 0x1000;
            ASSERT_EQ(frame[i], heard(n % 28 % 8 * 256)) << std::hex << pitch << ' ' << i;
        }
    }
}

TEST_F(Mixer, EndsAVoiceUnlessItsLastBlockHasJustTheRepeatFlags) {
    for (const u16 flags : {1, 3, 5, 7}) {
        std::vector<u16> block(8, 0x1111);
        block[0] = flags << 8;
        upload(0x7fff8, block); // Half of it lies at the start of sound RAM.
        play(0, 0x3fff, 0x1000, 0x7fff8);
        set(reg::repeat, 0xffff);
        EXPECT_EQ(get(reg::envelope), 1);

        const Samples frame = mixFrame();
        EXPECT_EQ(frame[27], heard(4096)) << flags;
        EXPECT_EQ(frame[28] != 0, flags == 3) << flags;
        EXPECT_EQ(get(reg::envelope) != 0, flags == 3) << flags;
    }
}

TEST_F(Mixer, ANewGameStartsWithoutTheModulationOfTheLast) {
    uploadLevel(7);
    set(reg::modulation, 0b10);
    play(0);
    mixFrame();

    // The modulator has left its last block for voice 1, which did not play.
    SPU_close();
    SPU_open();
    set(reg::control, 0xc000);
    set(reg::modulation, 0b10);
    upload(0, {0x0304, 0x3210, 0x7654, 0x3210, 0x7654, 0x3210, 0x7654, 0x3210});
    play(1);
    const Samples frame = settledFrame();
    for (u32 i = 0; i < 720; ++i)
        ASSERT_EQ(frame[i], heard((720 + i) % 28 % 8 * 256)) << i;
}

TEST_F(Mixer, KeepsTheModulatedStepUntilThePitchIsWritten) {
    // Voice 0's samples are 7: too little to move voice 1's pitch of 0x100, so the modulation
    // leaves 2756 Hz and their step, 4086, in place of the step of 4096 that the pitch gives.
    upload(0, {0x030c, 0x7777, 0x7777, 0x7777, 0x7777, 0x7777, 0x7777, 0x7777});
    upload(16, {0x0304, 0x3210, 0x7654, 0x3210, 0x7654, 0x3210, 0x7654, 0x3210});
    set(reg::modulation, 0b10);
    play(0, 0);
    play(1, 0x3fff, 0x100, 16);
    set(16 + reg::repeat, 16 / 8);

    // Each sample of the ramp differs from the one before it, and the first of the frame is not
    // counted.
    const auto samplesTaken = [] {
        const Samples frame = mixFrame();
        return std::inner_product(frame.begin() + 1, frame.end(), frame.begin(), 0, std::plus(),
                                  std::not_equal_to());
    };
    mixFrame();
    EXPECT_NEAR(samplesTaken(), 720 * 4086 / 65536.0, 2);
    set(reg::modulation, 0);
    EXPECT_NEAR(samplesTaken(), 720 * 4086 / 65536.0, 2);
    // The pitch written has the value of the Hz that the modulation left, and is not taken for
    // them.
    set(16 + reg::pitch, 2756);
    mixFrame();
    EXPECT_NEAR(samplesTaken(), 720 * 2756 * 16 / 65536.0, 2);
}

TEST_F(Mixer, SaturatesLoudPassages) {
    for (u32 voice = 0; voice < 24; ++voice)
        play(voice);
    uploadLevel(7);
    EXPECT_EQ(settledFrame(), Samples(720, 32767));
    uploadLevel(8);
    EXPECT_EQ(settledFrame(), Samples(720, -32768));
}

TEST_F(Mixer, HoldsTheVoicesWhileSoundIsSwitchedOff) {
    uploadLevel(1);
    iSoundMuted = 1;
    // The switch is the menu's, and a game start leaves it as it is.
    SPU_close();
    SPU_open();
    play(0);
    mixFrame();
    EXPECT_EQ(get(reg::envelope), 1);
    iSoundMuted = 0;
    EXPECT_EQ(settledFrame(), Samples(720, heard(4096)));
}

// Sound RAM and every setting are random, with odds that keep the voices playing and audible.
TEST_F(Mixer, AgreesWithAPlainModel) {
    std::mt19937 generator(1);
    const auto below = [&](u32 limit) { return static_cast<u32>(generator() % limit); };

    std::vector<u16> ram(0x40000);
    for (std::size_t i = 0; i < ram.size(); ++i) {
        ram[i] = below(0x10000);
        if (i % 4 == 0) {
            const u32 flags = below(400) == 0 ? below(256) : below(30) == 0 ? 2 + below(3) : 0;
            ram[i] = flags << 8 | (below(10) == 0 ? below(16) : below(5)) << 4 | below(16);
        }
    }
    upload(0, ram);
    MixerModel model(ram);
    const auto write = [&](u32 offset, u32 value) {
        set(offset, value);
        model.write(offset, static_cast<u16>(value));
    };
    // Each bit is set once in eight.
    const auto sparseBits = [&] {
        u32 bits = 0xffff;
        for (int draw = 0; draw < 3; ++draw)
            bits &= below(0x10000);
        return bits;
    };
    const auto randomiseVoice = [&](u32 voice) {
        for (const u32 volume : {reg::left, reg::right})
            write(16 * voice + volume, below(below(8) == 0 ? 0x10000 : 0x800));
        write(16 * voice + reg::pitch, below(20) == 0 ? 0 : below(0x4800));
        write(16 * voice + reg::start, below(10) == 0 ? 0xffff - below(8) : below(0x10000));
        write(16 * voice + reg::adsr1, below(0x10000) & (below(8) == 0 ? 0xffff : 0xbfff));
        write(16 * voice + reg::adsr2, below(0x10000) & (below(2) == 0 ? 0xffff : 0xefef));
    };

    write(reg::control, 0xc000);
    for (u32 voice = 0; voice < 24; ++voice)
        randomiseVoice(voice);
    int unclipped = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        randomiseVoice(below(24));
        const u32 half = 2 * below(2);
        switch (below(12)) {
        case 0: write(reg::keyOff + half, sparseBits()); break;
        case 1: write(reg::modulation + half, sparseBits()); break;
        case 2: write(reg::noise + half, sparseBits()); break;
        case 3: write(reg::control, below(0x10000) | (below(4) == 0 ? 0 : 0x4000)); break;
        case 4: write(16 * below(24) + reg::repeat, below(0x10000)); break;
        case 5:
        case 6:
        case 7: write(reg::keyOn + half, sparseBits()); break;
        }

        const bool pal = below(2);
        const Samples expected = model.mix(pal ? 20 : 16);
        ASSERT_EQ(mixFrame(pal), expected) << "frame " << frame;
        for (int voice = 0; voice < 24; ++voice) {
            ASSERT_EQ(get(16 * voice + reg::envelope), model.envelopeRegister(voice)) << frame;
            ASSERT_EQ(get(16 * voice + reg::repeat), model.repeatRegister(voice)) << frame;
        }
        unclipped += expected[0] != 0 && std::abs(expected[0]) < 32767;
    }
    EXPECT_GT(unclipped, 800) << "silence or saturation would hide a difference";
}
