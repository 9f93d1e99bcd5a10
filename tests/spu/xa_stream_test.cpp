#include "spu/spu_test.h"

#include <climits>
#include <numeric>

namespace {

class XaStream : public SpuTest {
protected:
    // At a half on each side, so that a mono sample is heard as half its value.
    XaStream() {
        set(reg::xaLeft, 0x4000);
        set(reg::xaRight, 0x4000);
        std::iota(std::begin(sector.samples), std::end(sector.samples), -2000);
    }

    void feed(int rate, bool stereo, int count) {
        sector.sampleRate = rate;
        sector.stereo = stereo;
        sector.sampleCount = count;
        SPU_playADPCMchannel(&sector);
    }

    static Samples mixFrames(int frames) {
        scripted.sound.clear();
        while (frames-- > 0) {
            SPU_async(1);
            playScriptedSlot();
        }
        return scripted.sound;
    }

    xa_decode_t sector = {};
};

} // namespace

TEST_F(XaStream, IsResampledAndThenHoldsItsLastSampleForAHundredBlocks) {
    const struct {
        int rate, channels, frames, entries, step;
    } cases[] =
        {
            {37800, 2, 2016, 2352, 56173}, {18900, 2, 2016, 4704, 28086},
            {37800, 1, 4032, 4704, 56173}, {18900, 1, 4032, 9408, 28086},
            {44100, 1, 90, 90, 65536}, // Runs dry at the very end of a block, which counts as held.
            {44101, 1, 90, 89, 66272},
        };
    // Bit 15 is part of neither volume: these are 0x1000 and 0x7fff.
    set(reg::xaLeft, 0x9000);
    set(reg::xaRight, 0xffff);
    // Every second sample is turned over, so that a pair's two sides lie far apart.
    const auto sampleAt = [](int n) { return n % 2 ? 2000 - n : n - 2000; };
    for (int n = 1; n < static_cast<int>(std::size(sector.samples)); n += 2)
        sector.samples[n] = static_cast<s16>(sampleAt(n));
    for (const auto& c : cases) {
        Samples expected;
        for (int i = 0; i < c.entries; ++i) {
            const int frame = i * c.step / 65536 * c.channels;
            const int left = sampleAt(frame), right = sampleAt(frame + c.channels - 1);
            expected.push_back(((left >> 3) + (right * 0x7fff >> 15)) >> 1);
        }
        expected.resize(((c.entries - 1) / 45 + 100) * 45, expected.back());
        expected.resize(17 * 900);

        feed(c.rate, c.channels == 2, c.frames);
        EXPECT_EQ(mixFrames(17), expected) << c.rate << ' ' << c.channels;
    }
}

TEST_F(XaStream, DropsWhatAFullRingHasNoRoomFor) {
    // The second time round, playing does not begin at the ring's start.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 4; ++i)
            feed(44100, false, 16000);
        Samples expected;
        for (int i = 0; i < 44099; ++i)
            expected.push_back((-2000 + i % 16000) >> 1);
        expected.resize((44099 / 45 + 100) * 45, expected.back());
        expected.resize(55 * 900);
        EXPECT_EQ(mixFrames(55), expected);
    }
}

TEST_F(XaStream, IgnoresWhatItCannotPlay) {
    SPU_playADPCMchannel(nullptr);
    feed(0, true, 2016);
    feed(-1, true, 2016);
    feed(37800, true, INT_MIN);
    feed(INT_MAX, true, 2016);
    EXPECT_EQ(mixFrame(), Samples(720));

    feed(37800, true, 2016);
    EXPECT_NE(mixFrame(), Samples(720));
    SPU_close();
    feed(37800, true, 2016);
    SPU_open();
    EXPECT_EQ(mixFrame(), Samples(720)) << "the last sample of the stream before is held";
}

TEST_F(XaStream, ReadsNoFurtherThanTheSectorsSamples) {
    // One frame more than the sector holds, and a count whose entries overflow.
    for (const int count : {8193, INT_MAX}) {
        feed(44100, true, count);
        const Samples sound = mixFrames(10);
        ASSERT_GT(sound.size(), 8192u);
        EXPECT_EQ(sound[8191], (16383 - 2000) / 2) << count;
        EXPECT_EQ(sound[8192], sound[8191]) << count;
    }

    feed(1, false, INT_MAX);
    EXPECT_EQ(mixFrame(), Samples(720, -1000));
}
