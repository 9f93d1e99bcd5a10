#include "platform/desktop/sound_queue.h"
#include "spu/leaving.h"

#include <algorithm>
#include <random>

namespace {

// The console, the playback thread and a sound card around a queue, in simulated time. The console
// plays a tone whose period is no divisor of a frame, so that a repeat or a gap makes a jump.
class Simulation {
public:
    Simulation(int framesPerSecond, int frameSamples, int cardRate, double cardSpeed)
        : framesPerSecond_(framesPerSecond), bufferTime_(1024 / (cardRate * cardSpeed)),
          queue_(cardRate, 1024), frame_(frameSamples) {}

    // Each frame comes up to 15 ms late.
    void run(double seconds, bool feeding) {
        for (const double end = now_ + seconds; now_ < end; now_ += 1.0 / framesPerSecond_) {
            for (const double due = now_ + random_() % 16 / 1000.0; nextBuffer_ < due;) {
                heard.resize(heard.size() + 1024);
                queue_.takeBuffer(std::span(heard).last(1024));
                nextBuffer_ += bufferTime_;
                serve();
            }
            if (feeding) {
                ++backlog;
                queue_.endFrame(framesPerSecond_);
                serve();
            }
        }
    }

    static constexpr int period = 331;
    std::vector<s16> heard;
    int backlog = 0;
    int repeats = 0;

private:
    void serve() {
        while (queue_.wantsFrame()) {
            if (backlog == 0) {
                ++repeats;
            } else {
                --backlog;
                for (s16& sample : frame_)
                    sample = static_cast<s16>(60 * std::abs(phase_++ % period - period / 2));
            }
            queue_.putFrame(frame_);
        }
    }

    int framesPerSecond_;
    double bufferTime_;
    SoundQueue queue_;
    std::vector<s16> frame_;
    std::minstd_rand random_;
    double now_ = 0;
    double nextBuffer_ = 0;
    int phase_ = period / 2;
};

} // namespace

TEST(DesktopSound, PlaysWithoutGapsOrRepeatsThoughTheCardsClockIsOff) {
    const struct {
        int framesPerSecond, frameSamples, cardRate;
        double cardSpeed;
    } cases[] = {{60, 720, 44100, 1.003}, {50, 900, 44100, 0.997}, {60, 720, 48000, 1}};
    for (const auto& c : cases) {
        Simulation simulation(c.framesPerSecond, c.frameSamples, c.cardRate, c.cardSpeed);
        // From the start, and again after a pause.
        for (int round = 0; round < 2; ++round) {
            simulation.run(0.5, false);
            simulation.run(0.01, true);
            simulation.repeats = 0;
            simulation.run(0.2, true);
            simulation.heard.clear();
            simulation.run(30, true);

            const auto jumps = [](int a, int b) { return std::abs(a - b) > 64; };
            EXPECT_EQ(std::ranges::adjacent_find(simulation.heard, jumps), simulation.heard.end());
            EXPECT_GT(std::ranges::max(simulation.heard), 9800);
            EXPECT_EQ(simulation.repeats, 0) << c.cardSpeed;
            EXPECT_EQ(simulation.backlog, 0) << c.cardSpeed;
        }
    }
}

TEST(DesktopSound, SaysSoWhenThereIsNoCard) {
    setenv("SDL_AUDIODRIVER", "none", 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(SPU_open(), 0);
    SPU_async(0);
    SPU_close();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sound device not available!\n");
}

TEST(DesktopSound, LetsTheProgramLeaveWhileItPlays) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(device::openSound());
    device::closeSound();
    expectCleanExitWhileSoundPlays();
}
