// The end of the program in the middle of a game, on a real device.
#pragma once

#include "platform/gp2x.h"
#include "spu/spu.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

inline void expectCleanExitWhileSoundPlays() {
    const auto playAndThen = [](void (*leave)(int)) {
        alarm(60);
        std::atexit(gp2x_deinit);
        SPU_init();
        SPU_open();
        for (int frame = 0; frame < 3; ++frame) {
            SPU_async(0);
            usleep(10'000);
        }
        leave(7);
    };
    EXPECT_EXIT(playAndThen(gp2x_leave), testing::ExitedWithCode(7), "");
    EXPECT_EXIT(playAndThen(std::exit), testing::ExitedWithCode(7), "");
}
