// The demo disc, as a user plays it.
#include "bench/workload.h"
#include "common/config.h"
#include "frontend/game_start.h"
#include "support/scripted_device.h"
#include "support/test_machine.h"

#include <cstdio>
#include <malloc.h>

namespace {

u64 playDemo(u32 repeats) {
    // Enough to read the texture, and to translate all of the main loop.
    constexpr u32 startingFrames = 30;
    // The difference between the two runs is one full turn of the ring.
    const u32 frames = 64 * repeats;

    const TemporaryFolder folder;
    openScriptedScreen();
    setDefaultConfig(folder.path());
    startGame(DEMO_DISC, true);
    scripted.onFrame = [] {
        scripted.held = scripted.frames % 32 == 0 ? button::x : 0;
        scripted.sound.clear();
    };
    TestMachine::runFrames(startingFrames + frames);

    const struct mallinfo2 heap = mallinfo2();
    std::printf("heap %zu\n", heap.arena + heap.hblkhd);
    stopGame();
    return frames;
}

const AddWorkload demo({"demo", "the demo, per frame, all included", 6'000'000, playDemo});

} // namespace
