// The playback thread fills a queue that SDL's audio thread empties. It never calls SDL itself, so
// SDL may be shut down under it.
#include "platform/desktop/sound.h"

#include "common/bits.h"
#include "platform/desktop/sound_queue.h"
#include "platform/device.h"

#include <SDL.h>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>

namespace {

std::mutex mutex;
std::condition_variable changed;
std::optional<SoundQueue> queue;
bool interrupted = false;

// Makes a change that the playback thread may be waiting for.
void announce(auto change) {
    const std::lock_guard lock(mutex);
    change();
    changed.notify_one();
}

void fillBuffer(void*, Uint8* bytes, int size) {
    announce([&] { queue->takeBuffer(alignedSpan<s16>(std::span(bytes, size))); });
}

// SDL converts format and channels well, but not the rate: the queue adapts to the card's own.
bool openCard(SDL_AudioSpec& spec) {
    spec.freq = 44100;
    spec.format = AUDIO_S16SYS;
    spec.channels = 1;
    spec.samples = 1024;
    spec.callback = fillBuffer;

    SDL_AudioSpec card;
    if (SDL_OpenAudio(&spec, &card) != 0)
        return false;
    spec.freq = card.freq;
    spec.samples = card.samples;
    if (card.format == spec.format && card.channels == spec.channels)
        return true;
    SDL_CloseAudio();
    return SDL_OpenAudio(&spec, nullptr) == 0;
}

} // namespace

bool device::openSound() {
    SDL_AudioSpec spec = {};
    if (!openCard(spec)) {
        std::printf("Sound device not available!\n");
        return false;
    }
    announce([&] {
        queue.emplace(spec.freq, spec.samples);
        interrupted = false;
    });
    SDL_PauseAudio(0);
    return true;
}

void device::playSound(std::span<const s16> samples) {
    std::unique_lock lock(mutex);
    queue->putFrame(samples);
    changed.wait(lock, [] { return interrupted || queue->wantsFrame(); });
}

void device::interruptSound() {
    announce([] { interrupted = true; });
}

void device::closeSound() {
    SDL_CloseAudio();
    queue.reset();
}

void endSoundFrame(u32 framesPerSecond) {
    if (queue)
        announce([&] { queue->endFrame(framesPerSecond); });
}
