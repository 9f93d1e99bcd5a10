#include "platform/desktop/sound_queue.h"
#include "spu/leaving.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <optional>
#include <random>
#include <thread>

namespace {

// The console, the playback thread and a sound card around a queue, in simulated time. The console
// plays a tone whose period is no divisor of a frame, so that a repeat or a gap makes a jump.
class Simulation {
public:
    Simulation(int framesPerSecond, int frameSamples, int cardRate, double cardSpeed)
        : framesPerSecond_(framesPerSecond), bufferTime_(1024 / (cardRate * cardSpeed)),
          queue_(cardRate, 1024), frame_(frameSamples) {}

    // Each frame comes up to 25 ms late, which the queue's slack must cover.
    void run(double seconds, bool feeding) {
        for (const double end = now_ + seconds; now_ < end; now_ += 1.0 / framesPerSecond_) {
            for (const double due = now_ + random_() % 26 / 1000.0; nextBuffer_ < due;) {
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

// What the program asks SDL for, with the linker putting this in front of SDL_OpenAudio. A card
// that differs can be pretended: SDL then tells the program so, and converts no more for it.
struct Request {
    int freq, format, channels, samples;
    bool operator==(const Request&) const = default;
};
std::vector<Request> requests;
std::optional<Request> pretendedCard;

// When set, no card opens: the test takes the card's place, and calls for its buffers itself.
bool scriptedCard = false;
SDL_AudioSpec scriptedSpec;

} // namespace

extern "C" {

int __real_SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained);

int __wrap_SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained) {
    requests.push_back({desired->freq, desired->format, desired->channels, desired->samples});
    if (scriptedCard) {
        scriptedSpec = *obtained = *desired;
        return 0;
    }
    const int result = __real_SDL_OpenAudio(desired, obtained);
    if (result == 0 && obtained && pretendedCard) {
        obtained->freq = pretendedCard->freq;
        obtained->format = static_cast<Uint16>(pretendedCard->format);
        obtained->channels = static_cast<Uint8>(pretendedCard->channels);
        obtained->samples = static_cast<Uint16>(pretendedCard->samples);
    }
    return result;
}

} // extern "C"

TEST(DesktopSound, AsksForTheConsolesMonoSixteenBitSoundAndTakesTheCardsRate) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    constexpr Request console = {44100, AUDIO_S16SYS, 1, 1024};
    const struct {
        std::optional<Request> card;
        std::vector<Request> requests;
    } cases[] = {
        {std::nullopt, {console}},
        // SDL converts the format and channels, the program its rate and buffer.
        {Request{48000, AUDIO_U16SYS, 2, 512}, {console, {48000, AUDIO_S16SYS, 1, 512}}},
        {Request{22050, AUDIO_S16SYS, 2, 2048}, {console, {22050, AUDIO_S16SYS, 1, 2048}}},
        {Request{48000, AUDIO_S8, 1, 512}, {console, {48000, AUDIO_S16SYS, 1, 512}}},
    };
    for (const auto& c : cases) {
        requests.clear();
        pretendedCard = c.card;
        ASSERT_TRUE(device::openSound());
        device::closeSound();
        EXPECT_EQ(requests, c.requests) << requests.size();
    }
    pretendedCard.reset();
}

// The playback thread waits while the card has enough queued, and is let go by an interruption.
TEST(DesktopSound, HoldsThePlaybackThreadToTheCardsPace) {
    scriptedCard = true;
    ASSERT_TRUE(device::openSound());
    constexpr int frameSamples = 735, frames = 200;
    std::atomic<int> played = 0;
    std::thread playback([&] {
        const std::vector<s16> frame(frameSamples, 1000);
        for (; played < frames; ++played)
            device::playSound(frame);
    });
    // The thread is let run until it has a buffer in hand, and may then hold at most what fills the
    // queue: three buffers and a frame. A card that finds it empty would hear silence.
    const int bufferSamples = scriptedSpec.samples;
    std::vector<s16> buffer(bufferSamples);
    const auto playedAhead = [&](int samples) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (played * frameSamples < samples) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    };
    for (int taken = 0; taken < 40 * bufferSamples; taken += bufferSamples) {
        if (!playedAhead(taken + bufferSamples)) {
            ADD_FAILURE() << "the thread is not let go after " << taken;
            break;
        }
        EXPECT_LE(played * frameSamples, taken + 4 * bufferSamples) << taken;
        scriptedSpec.callback(nullptr, reinterpret_cast<Uint8*>(buffer.data()), 2 * bufferSamples);
        EXPECT_EQ(std::ranges::count(buffer, 1000), bufferSamples) << taken;
    }
    EXPECT_LT(played, frames);
    device::interruptSound();
    playback.join();
    EXPECT_EQ(played, frames);
    device::closeSound();
    scriptedCard = false;
}

TEST(DesktopSound, PlaysWithoutGapsOrRepeatsThoughTheCardsClockIsOff) {
    const struct {
        int framesPerSecond, frameSamples, cardRate;
        double cardSpeed;
    } cases[] = {{60, 720, 44100, 1.003}, {50, 900, 44100, 0.997}, {60, 720, 48000, 1}};
    for (const auto& c : cases) {
        Simulation simulation(c.framesPerSecond, c.frameSamples, c.cardRate, c.cardSpeed);
        const auto jumps = [](int a, int b) { return std::abs(a - b) > 64; };
        // From the start, and again after a pause.
        for (int round = 0; round < 2; ++round) {
            simulation.run(0.5, false);
            simulation.run(0.01, true);
            simulation.repeats = 0;
            simulation.run(0.2, true);
            simulation.heard.clear();
            simulation.run(30, true);

            EXPECT_EQ(std::ranges::adjacent_find(simulation.heard, jumps), simulation.heard.end());
            EXPECT_GT(std::ranges::max(simulation.heard), 9800);
            EXPECT_EQ(simulation.repeats, 0) << c.cardSpeed;
            EXPECT_EQ(simulation.backlog, 0) << c.cardSpeed;
        }

        // A player pauses often, for the menu. Each stall is bridged with the last frame again, so
        // that the card never runs short, which would be heard as silence in the tone. And each
        // leaves the sound as close behind its frames as before: when they stop, the tone that
        // they made ends within 130 ms, and the repeats begin.
        for (int pause = 0; pause < 20; ++pause) {
            simulation.run(2, true);
            simulation.heard.clear();
            simulation.run(0.3, false);
            const auto& heard = simulation.heard;
            const auto silence = std::search_n(heard.begin(), heard.end(), 8, s16{0});
            EXPECT_TRUE(silence == heard.end())
                << c.cardSpeed << ", pause " << pause << ": " << silence - heard.begin();
            // A frame may end on the value that it starts with; then its repeats show no jump.
            const auto repeats = std::ranges::adjacent_find(heard, jumps);
            EXPECT_TRUE(repeats == heard.end() || repeats - heard.begin() < c.cardRate * 130 / 1000)
                << c.cardSpeed << ", pause " << pause << ": " << repeats - heard.begin();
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
