// A fixture that runs the whole program, each time in a new process, beside a copy of the demo
// disc.
#pragma once

#include "support/files.h"
#include "support/player.h"
#include "support/screen.h"
#include "support/scripted_device.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

class ProgramTest : public testing::Test {
protected:
    ProgramTest() { writeFile(folder / "demo.bin", readFile(DEMO_DISC)); }

    // The process's exit status. A failed expectation in it fails the test.
    static int inNewProcess(const std::function<void()>& work) {
        constexpr int expectationFailed = 98;
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            std::atexit([] {
                std::fflush(nullptr);
                if (HasFailure())
                    _exit(expectationFailed);
            });
            work();
            std::exit(EXIT_SUCCESS);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The script begins at the menu's main page.
    void play(const std::function<void()>& script) { playToStatus(EXIT_SUCCESS, script); }

    void playToStatus(int expected, const std::function<void()>& script) {
        const int status = inNewProcess([&] {
            std::atexit(
                [] { EXPECT_TRUE(mayLeave_) << "the program left before the script's end"; });
            player::play(folder.path(), [&] {
                player::passStartScreen();
                script();
                mayLeave_ = true;
            });
        });
        EXPECT_EQ(status, expected);
    }

    // Ends a script: the program is to leave, with these buttons held.
    static void awaitExit(JoystickKeyBits keys = 0) {
        scripted.held = keys;
        mayLeave_ = true;
        player::waitUntil([] { return false; }, "the program to leave");
    }

    // From the menu's main page to the demo's first picture.
    static void startDemo() {
        player::loadGame("demo.bin");
        player::waitForDemo();
    }

    TemporaryFolder folder;

private:
    static inline bool mayLeave_ = false;
};
