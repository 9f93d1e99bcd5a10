// The handheld's sound: an OSS device.
#include "platform/device.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/soundcard.h>
#include <tuple>
#include <unistd.h>

namespace {

constexpr int sampleRate = 44100;
constexpr int mono = 0;
constexpr int pcmLevel = 80 << 8 | 80; // Per cent, for each side.

int oss_audio_fd = -1;

bool request(unsigned long name, int value) {
    return ioctl(oss_audio_fd, name, &value) != -1;
}

// The device answers with the nearest setting that it has.
bool requestExactly(unsigned long name, int wanted) {
    int granted = wanted;
    return ioctl(oss_audio_fd, name, &granted) != -1 && granted == wanted;
}

// Null, or what went wrong.
const char* setUpDevice() {
    // The launcher replaces this program, and would find the device busy.
    oss_audio_fd = open("/dev/dsp", O_WRONLY | O_CLOEXEC);
    if (oss_audio_fd == -1)
        return "Sound device not available!";
    if (ioctl(oss_audio_fd, SNDCTL_DSP_RESET, nullptr) == -1)
        return "Sound reset failed";
    if (!requestExactly(SNDCTL_DSP_SETFMT, AFMT_S16_LE))
        return "Sound format not supported!";
    if (!request(SNDCTL_DSP_STEREO, mono))
        return "Stereo mode not supported!";
    if (!requestExactly(SNDCTL_DSP_SPEED, sampleRate))
        return "Sound frequency not supported";
    request(SOUND_MIXER_WRITE_PCM, pcmLevel);
    return nullptr;
}

} // namespace

bool device::openSound() {
    const char* failure = setUpDevice();
    if (failure)
        std::printf("%s\n", failure);
    return !failure;
}

void device::playSound(std::span<const s16> samples) {
    std::ignore = write(oss_audio_fd, samples.data(), samples.size_bytes());
    ioctl(oss_audio_fd, SNDCTL_DSP_SYNC, nullptr);
}

void device::interruptSound() {}

void device::closeSound() {
    if (oss_audio_fd != -1)
        close(oss_audio_fd);
    oss_audio_fd = -1;
}
