/*
 * Plays the demo disc through the real menus, each run in a process of its own, and judges it by
 * screen, sound and files. What must pass from one run to another goes through files in the test's
 * folder or an exchange folder: the memory card, saved states and recorded checksums. Runs are
 * compared by steering them alike from the same frame and checking that the checksums agree.
 */
#include "common/bits.h"
#include "common/config.h"
#include "gpu/gpu.h"
#include "interpreter/interpreter.h"
#include "recompiler/recompiler.h"
#include "support/program_test.h"

#include <algorithm>
#include <filesystem>
#include <glob.h>
#include <malloc.h>
#include <zlib.h>

using namespace player;

namespace {

struct Ring {
    int pixels = 0, x = 0, y = 0, colours = 0;
};

// The ring is what is redder than it is blue; the sky and the counters are not.
Ring findRing() {
    Ring ring;
    std::vector<bool> seen(0x10000);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const u16 pixel = screenPixel(x, y);
            if (pixel >> 11 > (pixel & 31)) {
                // A colour counts only when first met, so its mark is set after the sum is made.
                ring = {ring.pixels + 1, ring.x + x, ring.y + y, ring.colours + !seen[pixel]};
                seen[pixel] = true;
            }
        }
    }
    // With no ring in sight the divisor is 1, which leaves the centre at 0, 0.
    ring.x /= std::max(ring.pixels, 1);
    ring.y /= std::max(ring.pixels, 1);
    return ring;
}

// The lowest decimal digit of the score, if it is 0, 1 or 2, by the dots of its middle row.
int shownScore() {
    // The dots are two pixels wide, so columns 0 and 1 are sampled at x = 90 and 92. A dark column
    // 1 means 0; a lit one means 1 or 2, which column 0 tells apart.
    const auto lit = [](int column) { return screenPixel(90 + 2 * column, 226) == 0xffdf; };
    return !lit(1) ? 0 : !lit(0) ? 1 : 2;
}

int loudest() {
    // Takes all the sound since the last call and leaves one silent sample, so that the next
    // maximum is never sought in an empty range.
    return std::ranges::max(std::exchange(scripted.sound, {0}));
}

// A checksum of each of the next frames, while the pad steers.
Bytes recordFrames() {
    Bytes sums;
    for (int frame = 0; frame < 24; ++frame) {
        // Four frames without buttons, then four up and left, three times over. Each frame adds
        // four bytes, 96 in all.
        hold(frame % 8 < 4 ? 0 : button::up | button::left, 1);
        const Picture picture = screenPicture();
        sums.resize(sums.size() + 4);
        storeUnaligned<u32>(&sums[sums.size() - 4],
                            crc32(0, reinterpret_cast<const u8*>(picture.data()), 2 * 320 * 240));
    }
    return sums;
}

std::string onlyMatch(const std::string& pattern) {
    glob_t found = {};
    glob(pattern.c_str(), 0, nullptr, &found);
    // Two matches count as none, so a stray second state is not taken for the right one.
    const std::string path = found.gl_pathc == 1 ? found.gl_pathv[0] : "";
    globfree(&found);
    return path;
}

class Demo : public ProgramTest {
protected:
    // Set in the test's process and inherited by each one forked from it. The overlay would
    // otherwise be part of the compared pictures.
    Demo() { displayFrameInfo = 0; }

    static void playUpToTheSave() {
        startDemo();
        hold(button::right, 10);
        hold(button::x, 2);
        waitFrames(5);
    }

    // Leaves in `exchange` a state, and the frames that follow it in a run that is never stopped.
    void save(const std::string& exchange) {
        play([&] {
            playUpToTheSave();
            // One frame more, so that this recording is to start at the same frame as the one made
            // after the menu.
            waitFrames(1);
            writeFile(exchange + "/frames", recordFrames());
        });
        // The first run scored and left its card behind; with it the second run would show a
        // higher score and its checksums would differ.
        unlink((folder / "mcd001.mcr").c_str());
        play([&] {
            playUpToTheSave();
            openInGameMenu();
            choose("FILE OPTIONS");
            choose("SAVE GAME STATE");
            EXPECT_EQ(screenText(0, 0), "Saved!");
            choose("BACK");
            choose("EXIT MENU");
            EXPECT_EQ(recordFrames(), readFile(exchange + "/frames")) << "after the menu";
        });
        const std::string state = onlyMatch(folder / "demo.bin-?????[0-9]-[01]?[0-5]?[AP]M.svs");
        ASSERT_NE(state, "");
        writeFile(exchange + "/state", readFile(state));
    }

    void resume(const std::string& exchange) {
        writeFile(folder / "demo.bin-240315-0342PM.SVS", readFile(exchange + "/state"));
        play([&] {
            loadGame("demo.bin-240315-0342PM.SVS", "LOAD GAME STATE");
            // Frames are counted from 0 in the new process, so this is the first one to end after
            // the state is loaded.
            waitUntil([] { return scripted.frames == 1; }, "the first frame");
            EXPECT_EQ(recordFrames(), readFile(exchange + "/frames"));
        });
    }
};

} // namespace

TEST_F(Demo, IsSeenSteeredHeardAndKeepsItsScore) {
    play([] {
        startDemo();
        const Ring first = findRing();
        EXPECT_GT(first.pixels, 8000);
        EXPECT_GT(first.colours, 100) << "it is lit and textured";
        EXPECT_NEAR(first.x, 160, 12);
        EXPECT_NEAR(first.y, 112, 12);

        // Two pixels a frame.
        hold(button::right | button::up, 10);
        hold(button::right, 20);
        waitFrames(3);
        // Thirty frames to the right make 60 pixels, from 160 to 220; ten of them also go up, from
        // 112 to 92.
        EXPECT_NEAR(findRing().x, 220, 12);
        EXPECT_NEAR(findRing().y, 92, 12);

        // Also empties the sound gathered so far, so the next call hears only the hit.
        EXPECT_EQ(loudest(), 0);
        EXPECT_EQ(shownScore(), 0);
        hold(button::x, 5);
        EXPECT_GT(loudest(), 2000);
        EXPECT_EQ(shownScore(), 1);
    });

    // The process has ended by now, so this is what it really left on disk: a directory entry at
    // byte 128 with the name 10 bytes in, and the score at the start of the second 8192-byte
    // block.
    const Bytes card = readFile(folder / "mcd001.mcr");
    ASSERT_EQ(card.size(), 131072u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&card[128 + 10]), "MOLVANE-DEMO");
    EXPECT_EQ(loadUnaligned<u32>(&card[8192]), 1u);

    // A new process can know the first score only from the card: 1 and one more hit make 2.
    play([] {
        startDemo();
        hold(button::x, 5);
        EXPECT_EQ(shownScore(), 2);
    });
}

TEST_F(Demo, BothCoresDrawTheSameFrames) {
    if (!hostHasRecompiler)
        GTEST_SKIP() << "this host has one core";
    for (const int interpreted : {0, 1}) {
        play([&] {
            // Set while the menu is still up, before the game is loaded; the check below proves
            // which core was taken.
            Config.useInterpreter = interpreted;
            startDemo();
            EXPECT_EQ(psxCpu == &psxInt, interpreted == 1);
            writeFile(folder / std::to_string(interpreted), recordFrames());
        });
    }
    EXPECT_EQ(readFile(folder / "0"), readFile(folder / "1"));
}

TEST_F(Demo, AStateGoesOnInANewProcessAsIfNeverStopped) {
    save(folder.path());
    resume(folder.path());
}

// scripts/test runs these two, the first in the ARM build and the second in the host's.
TEST_F(Demo, DISABLED_SaveForAnotherBuild) {
    // The variable names the folder through which the two builds share the state and the recorded
    // checksums.
    save(std::getenv("STATE_EXCHANGE"));
}

TEST_F(Demo, DISABLED_ResumeFromAnotherBuild) {
    resume(std::getenv("STATE_EXCHANGE"));
}

TEST_F(Demo, AStateThatCannotBeWrittenIsShownAsAFailure) {
    play([&] {
        startDemo();
        openInGameMenu();
        choose("FILE OPTIONS");
        // The demo is already running, so the missing folder affects only the save.
        std::filesystem::remove_all(folder.path());
        choose("SAVE GAME STATE");
        EXPECT_EQ(screenText(0, 0), "Error Saving!");
    });
}

TEST_F(Demo, AHundredGameChangesLeaveNothingBehind) {
    play([] {
        const auto entries = [](const char* directory) {
            return std::distance(std::filesystem::directory_iterator(directory), {});
        };
        static const void* stack;
        const auto usage = [&] {
            // A condition is tested on the program's own thread, here at the end of a
            // frame.
            waitUntil([] { return stack = __builtin_frame_address(0); }, "a frame");
            // The stack address would differ if each change of game were nested in the one before;
            // the other two count threads and open files.
            return std::tuple(stack, entries("/proc/self/task"), entries("/proc/self/fd"));
        };
        // Blocks in use on the heap plus those mapped separately, which the first figure leaves
        // out.
        const auto heap = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };

        startDemo();
        const auto usageAtFirst = usage();
        const std::size_t heapAtFirst = heap();
        for (int change = 0; change < 100; ++change) {
            openInGameMenu();
            loadGame("demo.bin");
        }
        waitForDemo();
        EXPECT_EQ(usage(), usageAtFirst);
        // The recorded sound grows with each frame and would drown the comparison. Assigning a new
        // vector gives its memory back, where clear() would keep the capacity.
        scripted.sound = std::vector<s16>();
        EXPECT_LT(heap(), heapAtFirst + 10000);
    });
}
