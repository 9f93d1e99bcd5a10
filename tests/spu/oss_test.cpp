// The handheld's sound, with the linker putting a fake OSS device behind open, ioctl and write.
#include "spu/leaving.h"
#include "spu/output.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/soundcard.h>
#include <thread>

namespace {

// Its name, and its argument or -1.
using Request = std::pair<unsigned long, int>;

constexpr unsigned long openRequest = 1;

const std::vector<Request> setUpRequests = {
    {SNDCTL_DSP_RESET, -1},    {SNDCTL_DSP_SETFMT, 16},         {SNDCTL_DSP_STEREO, 0},
    {SNDCTL_DSP_SPEED, 44100}, {SOUND_MIXER_WRITE_PCM, 0x5050},
};

struct FakeDevice {
    unsigned long refused = 0;
    unsigned long altered = 0; // Succeeds, with another setting than the one asked for.
    int descriptor = -1;
    std::vector<Request> requests;

    // The playback thread's until it is joined.
    std::vector<s16> levels; // The first sample of each write.
    std::size_t firstWriteSize = 0;
    int faults = 0;
    bool drained = true;
    bool refusesWrites = false;
};

FakeDevice fake;
std::atomic<int> writes = 0;

bool isOpen() {
    return fcntl(fake.descriptor, F_GETFD) != -1;
}

void awaitWrites(int count) {
    while (writes < count)
        std::this_thread::yield();
}

} // namespace

extern "C" {

int __real_open64(const char* path, int flags, mode_t mode);
int __real_ioctl(int descriptor, unsigned long name, int* argument);
ssize_t __real_write(int descriptor, const void* data, size_t size);

int __wrap_open64(const char* path, int flags, mode_t mode) {
    if (std::string_view(path) != "/dev/dsp")
        return __real_open64(path, flags, mode);
    return fake.descriptor =
               fake.refused == openRequest ? -1 : __real_open64("/dev/null", flags, 0);
}

int __wrap_ioctl(int descriptor, unsigned long name, int* argument) {
    if (descriptor != fake.descriptor)
        return __real_ioctl(descriptor, name, argument);
    if (name == SNDCTL_DSP_SYNC) {
        fake.drained = true;
        return name == fake.refused ? -1 : 0;
    }
    fake.requests.emplace_back(name, argument ? *argument : -1);
    if (name == fake.altered && argument)
        *argument /= 2;
    return name == fake.refused ? -1 : 0;
}

// Takes its time, and then checks that the slot is still of one level and the device still open.
ssize_t __wrap_write(int descriptor, const void* data, size_t size) {
    if (descriptor != fake.descriptor)
        return __real_write(descriptor, data, size);
    const std::span samples(static_cast<const s16*>(data), size / 2);
    const s16 level = samples.front();
    if (fake.levels.empty())
        fake.firstWriteSize = size;
    fake.levels.push_back(level);
    ++writes;
    usleep(200);
    const bool intact = std::ranges::count(samples, level) == std::ssize(samples);
    fake.faults += !intact || !isOpen() || !fake.drained;
    fake.drained = false;
    return fake.refusesWrites ? -1 : static_cast<ssize_t>(size);
}

} // extern "C"

namespace {

// A device that takes every request, and has not been written to.
class Oss : public testing::Test {
protected:
    Oss() {
        fake = {};
        writes = 0;
    }
};

} // namespace

TEST_F(Oss, IsSetUpForMonoAt44100HzAndKeptFromTheLauncher) {
    fake.refused = SOUND_MIXER_WRITE_PCM; // Which is no reason not to play.
    SetupSound();
    EXPECT_EQ(fcntl(fake.descriptor, F_GETFD), FD_CLOEXEC);
    EXPECT_EQ(fcntl(fake.descriptor, F_GETFL) & O_ACCMODE, O_WRONLY);
    awaitWrites(1);
    RemoveSound();

    EXPECT_EQ(fake.requests, setUpRequests);
    EXPECT_EQ(fake.firstWriteSize, 0x8000u);
    EXPECT_EQ(fake.faults, 0);
    EXPECT_FALSE(isOpen());

    // The program closes the sound again at its exit, which must close nothing else.
    if (fcntl(0, F_GETFD) == -1) {
        ASSERT_EQ(open("/dev/null", O_RDONLY), 0);
    }
    RemoveSound();
    EXPECT_NE(fcntl(0, F_GETFD), -1);
}

TEST_F(Oss, StopsAtTheFirstRefusal) {
    const struct {
        unsigned long refused, altered;
        int requests;
        const char* message;
    } cases[] = {
        {openRequest, 0, 0, "Sound device not available!\n"},
        {SNDCTL_DSP_RESET, 0, 1, "Sound reset failed\n"},
        {SNDCTL_DSP_SETFMT, 0, 2, "Sound format not supported!\n"},
        {0, SNDCTL_DSP_SETFMT, 2, "Sound format not supported!\n"},
        {SNDCTL_DSP_STEREO, 0, 3, "Stereo mode not supported!\n"},
        {SNDCTL_DSP_SPEED, 0, 4, "Sound frequency not supported\n"},
        {0, SNDCTL_DSP_SPEED, 4, "Sound frequency not supported\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        fake = {};
        fake.refused = c.refused;
        fake.altered = c.altered;
        testing::internal::CaptureStdout();
        EXPECT_EQ(SPU_open(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        SPU_async(0);
        EXPECT_EQ(isOpen(), c.refused != openRequest);
        SPU_close();

        EXPECT_FALSE(isOpen());
        EXPECT_EQ(writes, 0);
        EXPECT_EQ(fake.requests,
                  std::vector(setUpRequests.begin(), setUpRequests.begin() + c.requests));
    }
}

// The two threads run freely, the feeder by turns far ahead and far behind.
TEST_F(Oss, GetsWholeSlotsInOrderWhateverThePace) {
    SetupSound();
    s16 level = 0;
    for (int round = 0; round < 40; ++round) {
        for (int burst = 0; burst < 50; ++burst) {
            SoundFeedStreamData(std::vector<s16>(720, ++level));
            if (burst % 10 == 0)
                awaitWrites(writes + 1);
        }
        awaitWrites(writes + round % 20);
    }
    RemoveSound();

    EXPECT_EQ(fake.faults, 0);
    EXPECT_TRUE(std::ranges::is_sorted(fake.levels));
    EXPECT_GT(fake.levels.back(), level - 200);
}

// Every write and every drain fails, and still each slot is played in its turn.
TEST_F(Oss, PlaysOnThoughWritesAndDrainsFail) {
    fake.refused = SNDCTL_DSP_SYNC;
    fake.refusesWrites = true;
    SetupSound();
    for (s16 level = 1; level <= 3; ++level)
        SoundFeedStreamData(std::vector<s16>(720, level));
    awaitWrites(writes + 4);
    RemoveSound();

    EXPECT_TRUE(std::ranges::is_sorted(fake.levels));
    for (const s16 level : {0, 1, 2, 3})
        EXPECT_NE(std::ranges::find(fake.levels, level), fake.levels.end()) << level;
    EXPECT_FALSE(isOpen());
}

TEST_F(Oss, LetsTheProgramLeaveWhileItPlays) {
    expectCleanExitWhileSoundPlays();
}
