// The scripted device's sound. The playback thread waits in each write until the script lets it go
// on, so the two threads take turns and every run hears the same.
#include "support/scripted_device.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

std::mutex mutex;
std::condition_variable changed;
std::optional<std::span<const s16>> playing; // What the thread waits with.
bool running = false;

} // namespace

void playScriptedSlot() {
    std::unique_lock lock(mutex);
    if (!running)
        return;
    const auto threadWaits = [] { return playing.has_value(); };
    changed.wait(lock, threadWaits);
    playing.reset();
    changed.notify_all();
    changed.wait(lock, threadWaits);
    scripted.sound.insert(scripted.sound.end(), playing->begin(), playing->end());
}

bool device::openSound() {
    running = scripted.hasSoundDevice;
    return running;
}

void device::playSound(std::span<const s16> samples) {
    std::unique_lock lock(mutex);
    playing = samples;
    changed.notify_all();
    changed.wait(lock, [] { return !playing || !running; });
}

void device::interruptSound() {
    const std::lock_guard lock(mutex);
    running = false;
    changed.notify_all();
}

void device::closeSound() {
    running = false;
    playing.reset();
}
