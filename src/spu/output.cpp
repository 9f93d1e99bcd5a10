#include "spu/output.h"

#include "platform/device.h"
#include "spu/spu.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <pthread.h>
#include <utility>

namespace {

using std::memory_order_acquire;
using std::memory_order_release;

constexpr u32 slotCount = 16;
constexpr u32 slotSize = 65536;
constexpr u32 firstWriteSize = 0x8000;

// About a frame of it, so that the next feed has not long to wait.
constexpr s16 silence[720] = {};

// The slots after `playingSlot`, up to and including `gp2x_sound_buffer`, wait for the thread;
// those after that are the feeder's. Each word has one writer while the thread runs, so there is no
// lock.
struct SoundRing {
    s16 gp2x_sound_buffers[slotCount][slotSize / sizeof(s16)];
    std::atomic<u32> gp2x_sound_buffer; // The newest slot.
    std::atomic<u32> sndlen;            // Its length in bytes, which is taken for every slot.
    std::atomic<u32> playingSlot;
    std::atomic<u32> feedsPaused; // No feed is on its way, so none can be late.
    std::atomic<u32> gp2x_sound_thread_exit;
};

SoundRing ring;

pthread_t gp2x_sound_thread;
bool threadRuns = false;

u32 slotAfter(u32 slot) {
    return (slot + 1) % slotCount;
}

std::span<const s16> samplesIn(u32 slot) {
    return {ring.gp2x_sound_buffers[slot], ring.sndlen.load(memory_order_acquire) / sizeof(s16)};
}

// Not while the thread runs.
void gp2x_sound_thread_mute() {
    std::memset(ring.gp2x_sound_buffers, 0, sizeof ring.gp2x_sound_buffers);
    ring.sndlen = firstWriteSize;
}

// Plays the slots in order. When the next one is late, it plays the same one again.
void* gp2x_sound_thread_play(void*) {
    u32 current = ring.playingSlot;
    bool silent = false;
    do {
        device::playSound(silent ? silence : samplesIn(current));

        // Read before the index, as a feed clears it after: what ends a pause is then seen too.
        silent = ring.feedsPaused.load(memory_order_acquire);
        if (ring.gp2x_sound_buffer.load(memory_order_acquire) != current) {
            current = slotAfter(current);
            ring.playingSlot.store(current, memory_order_release);
            silent = false;
        }
    } while (!ring.gp2x_sound_thread_exit.load(memory_order_acquire));
    return nullptr;
}

// The program may exit in the middle of a game. This is made on first use, and so it is destroyed
// before the globals that the thread and the device work with.
struct RemoveSoundAtExit {
    ~RemoveSoundAtExit() { RemoveSound(); }
};

} // namespace

void SetupSound() {
    static const RemoveSoundAtExit atExit;
    if (!device::openSound())
        return;
    gp2x_sound_thread_mute();
    ring.playingSlot = ring.gp2x_sound_buffer.load();
    ring.gp2x_sound_thread_exit = 0;
    threadRuns = pthread_create(&gp2x_sound_thread, nullptr, gp2x_sound_thread_play, nullptr) == 0;
}

void RemoveSound() {
    if (std::exchange(threadRuns, false)) {
        ring.gp2x_sound_thread_exit.store(1, memory_order_release);
        device::interruptSound();
        pthread_join(gp2x_sound_thread, nullptr);
    }
    device::closeSound();
}

void SoundFeedStreamData(std::span<const s16> samples) {
    if (!threadRuns)
        return;
    const u32 slot = slotAfter(ring.gp2x_sound_buffer.load(std::memory_order_relaxed));
    if (slot != ring.playingSlot.load(memory_order_acquire)) {
        const u32 bytes = std::min<std::size_t>(samples.size_bytes(), slotSize);
        std::memcpy(ring.gp2x_sound_buffers[slot], samples.data(), bytes);
        ring.sndlen.store(bytes, memory_order_release);
        ring.gp2x_sound_buffer.store(slot, memory_order_release);
    }
    ring.feedsPaused.store(0, memory_order_release);
}

void SPU_silence() {
    ring.feedsPaused.store(1, memory_order_release);
}
