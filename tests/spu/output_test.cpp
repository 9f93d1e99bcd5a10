/*
 * Checks the path from SoundFeedStreamData through the ring of slots to the scripted device. A fed
 * frame holds a single level, so the level heard tells which feed it came from. hear() plays one
 * slot and returns it, which lets a test set the pace of playing against that of feeding.
 */
#include "spu/output.h"
#include "spu/spu_test.h"

namespace {

class SoundOutput : public SpuTest {
protected:
    static Samples frame(int level) { return Samples(720, static_cast<s16>(level)); }
    static void feed(int level) { SoundFeedStreamData(frame(level)); }
};

} // namespace

TEST_F(SoundOutput, PlaysEveryFrameOnceFromOneGameToTheNext) {
    Samples expected;
    for (int level = 1; level <= 100; ++level) {
        const Samples samples(level % 2 ? 720 : 900, level);
        expected.insert(expected.end(), samples.begin(), samples.end());
        SoundFeedStreamData(samples);
        device::endFrame(60);
        if (level % 23 == 0) {
            SPU_close();
            SPU_open();
        } else if (level % 7 == 0) {
            SPU_silence();
        }
    }
    EXPECT_EQ(scripted.sound, expected);
}

TEST_F(SoundOutput, RepeatsALateFrameButNotInAPause) {
    feed(1);
    EXPECT_EQ(hear(), frame(1));
    EXPECT_EQ(hear(), frame(1));

    // Frame 2 was fed before the silence, so it is still played; zeros follow it instead of
    // repeats.
    feed(2);
    SPU_silence();
    for (const int level : {2, 0, 0})
        EXPECT_EQ(hear(), frame(level));

    feed(3);
    EXPECT_EQ(hear(), frame(3));
    EXPECT_EQ(hear(), frame(3));

    iSoundMuted = 1;
    EXPECT_EQ(mixFrame(), frame(0));
}

TEST_F(SoundOutput, ANewGameStartsFromACleanRing) {
    feed(5);
    EXPECT_EQ(hear(), frame(5));
    SPU_close();
    SPU_open();
    // Until the first feed, the thread plays the cleared slot again, at the first write's length.
    EXPECT_EQ(hear(), Samples(0x8000 / 2));
    feed(6);
    EXPECT_EQ(hear(), frame(6));
}

TEST_F(SoundOutput, DropsFramesRatherThanRefillTheSlotBeingPlayed) {
    feed(1);
    hear();
    for (int level = 2; level < 40; ++level)
        feed(level);
    // Frame 1 still occupies its slot, so 2 to 16 take the fifteen that are left and 17 to 39 are
    // dropped.
    for (int level = 2; level <= 16; ++level)
        EXPECT_EQ(hear(), frame(level));
    feed(40);
    EXPECT_EQ(hear(), frame(40));
}

TEST_F(SoundOutput, RunsOnWithoutADevice) {
    SPU_close();
    scripted.hasSoundDevice = false;
    EXPECT_EQ(SPU_open(), 0);
    set(reg::keyOn, 1);
    EXPECT_EQ(mixFrame(), Samples());
    // Key-on sets the envelope to 1, so another value shows that SPU_async moved it.
    EXPECT_NE(get(reg::envelope), 1) << "the voices go on";
}
