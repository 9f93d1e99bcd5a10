#include "platform/desktop/sound_queue.h"

#include <algorithm>

namespace {

// How late a frame may come without being missed.
constexpr int slackMilliseconds = 30;

// The playback thread's ring keeps no more than this.
constexpr int maxFramesWaiting = 15;

// The queue's size is averaged over so many frames, and its error made up over so many.
constexpr int averagingFrames = 16;
constexpr int correctionFrames = 128;

} // namespace

SoundQueue::SoundQueue(int rate, int bufferSamples)
    : bufferSamples_(bufferSamples), rate_(rate), frameSamples_(rate / 60),
      level_(bufferSamples * 3 / 2 + rate * slackMilliseconds / 1000), averageSize_(level_) {
    samples_.reserve(3 * static_cast<std::size_t>(level_));
}

void SoundQueue::endFrame(u32 framesPerSecond) {
    frameSamples_ = rate_ / static_cast<int>(framesPerSecond);
    framesWaiting_ = std::min(framesWaiting_ + 1, maxFramesWaiting);
}

bool SoundQueue::wantsFrame() const {
    if (framesWaiting_ > 0)
        return size() < 2 * level_;
    // Once the frames have failed to come, the slack is built up again for when they do.
    return size() < (late_ ? level_ - frameSamples_ / 2 : bufferSamples_);
}

void SoundQueue::putFrame(std::span<const s16> frame) {
    late_ = framesWaiting_ == 0;
    if (late_) {
        averageSize_ = level_;
    } else {
        --framesWaiting_;
        averageSize_ += (size() - averageSize_) / averagingFrames;
    }
    if (frame.empty())
        return;

    // One per cent is a sixth of a semitone.
    const int limit = frameSamples_ / 100;
    const int length =
        frameSamples_ + std::clamp((level_ - averageSize_) / correctionFrames, -limit, limit);

    // Linear interpolation, from the previous frame's last sample to this frame's.
    const auto sampleAt = [&](s64 count) { return count == 0 ? lastSample_ : frame[count - 1]; };
    for (s64 i = 1; i <= length; ++i) {
        const s64 whole = i * std::ssize(frame) / length, part = i * std::ssize(frame) % length;
        const s64 rise = part == 0 ? 0 : sampleAt(whole + 1) - sampleAt(whole);
        samples_.push_back(static_cast<s16>(sampleAt(whole) + rise * part / length));
    }
    lastSample_ = frame.back();
}

void SoundQueue::takeBuffer(std::span<s16> buffer) {
    const auto end = samples_.begin() + std::min(std::ssize(buffer), std::ssize(samples_));
    std::fill(std::copy(samples_.begin(), end, buffer.begin()), buffer.end(), 0);
    samples_.erase(samples_.begin(), end);
}
