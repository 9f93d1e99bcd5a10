// Sound that waits for a PC's sound card. The console's frames and the card's buffers follow two
// clocks, so each frame's samples are stretched to last one frame at the card's rate, and a trace
// more or less when the queue strays from its level. It does no locking of its own.
#pragma once

#include "common/types.h"

#include <span>
#include <vector>

class SoundQueue {
public:
    // The card plays `rate` samples a second and takes `bufferSamples` of them at a time.
    SoundQueue(int rate, int bufferSamples);

    // The console has finished a frame, and the sound of it can be had.
    void endFrame(u32 framesPerSecond);

    // When there is room and a new frame's sound, or when anything is better than running dry.
    bool wantsFrame() const;

    void putFrame(std::span<const s16> frame);
    void takeBuffer(std::span<s16> buffer);

private:
    int size() const { return static_cast<int>(samples_.size()); }

    int bufferSamples_;
    int rate_;
    int frameSamples_;
    int level_; // What the queue should hold, on average, when a frame comes.
    int averageSize_;
    int framesWaiting_ = 0;
    bool late_ = true; // The last frame put was a stopgap.
    s16 lastSample_ = 0;
    std::vector<s16> samples_;
};
