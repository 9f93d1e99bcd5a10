// These tests need a process of their own, as ctest gives each test: the frame-skip cycle, the
// measuring windows and the limiter's delay live as long as the program by design, and nothing in
// it resets them. Run in one process with others, they fail, and a test of the display run after
// them may find its first frame skipped.
#include "gpu/gpu_test.h"
#include "platform/gp2x.h"
#include "support/screen.h"

#include <tuple>

namespace {

// The menu's frame settings as the program starts with them, before any fixture sets them.
const auto settingsAtStart = std::tuple(skipCount, skipRate, displayFrameInfo);

// Each test starts from the program's start.
class FramePacing : public GpuTest {
protected:
    FramePacing() {
        std::tie(skipCount, skipRate, displayFrameInfo) = settingsAtStart;
        gp1({0x08000001, 0x03000000});
    }

    // For each frame: '#' if it was drawn and shown, '.' if neither, '?' if only one of the two.
    static std::string frames(int count, const Words& firstInFrame = {}) {
        std::string result;
        for (int i = 0; i < count; ++i) {
            gp2x_video_RGB_clearscreen16();
            vram(0, 100) = 0;
            vram(1, 100) = 1;
            gp0(firstInFrame);
            gp0({0x68ffffff, xy(0, 100)});
            GPU_vSinc();
            result += ".?#"[(vram(0, 100) != 0) + (screenPixel(1, 100) != 0)];
        }
        return result;
    }

    // Runs a measuring window of so many frames and milliseconds. Returns the delay in force in it.
    static u32 window(int count, u32 length = 2000) {
        u32 delay = 0;
        scripted.onSleep = [&](u32 duration) {
            delay = duration;
            scripted.now -= duration;
        };
        for (int i = 1; i <= count; ++i) {
            scripted.now += i == count ? length : 0;
            GPU_vSinc();
        }
        scripted.onSleep = nullptr;
        return delay;
    }
};

TEST_F(FramePacing, ACycleSkipsItsFirstFrames) {
    EXPECT_EQ(frames(3), "###");
    skipCount = 1;
    EXPECT_EQ(frames(3), "###");
    skipCount = 3;
    skipRate = 5;
    EXPECT_EQ(frames(12), "##...##...##");
    skipCount = 9;
    skipRate = 2;
    EXPECT_EQ(frames(10), "...##.#.#.");

    for (const u32 setting : {0xe2000000, 0xe3000000, 0xe40fffff, 0xe5000000})
        EXPECT_EQ(frames(2, {setting}), "##");
    EXPECT_EQ(frames(2, {0xe1000000, 0xe6000000}), "#.");
}

TEST_F(FramePacing, NothingIsShownWhileTheDisplayIsOffOrATransferRuns) {
    gp1({0x03000001});
    EXPECT_EQ(frames(1), "?");
    EXPECT_EQ(GPU_GP1 >> 31, 1u);
    gp1({0x03000000});
    EXPECT_EQ(frames(1, {0xc0000000, xy(0, 0), xy(2, 1)}), "?");
    EXPECT_EQ(GPU_GP1 >> 31, 0u);
    GPU_readData();
    EXPECT_EQ(frames(1), "#");
}

TEST_F(FramePacing, TheOverlayShowsTheLastWindowsRates) {
    scripted.now = 17;
    GPU_vSinc();
    EXPECT_EQ(screenText(0, 0), "VS:00.6 fps:00.6 real:00.6 fs(0/1) ( 17, 0, 0)ms");

    skipCount = 1;
    skipRate = 2;
    scripted.now = 0;
    window(118);
    scripted.now += 5;
    GPU_vSinc();
    GPU_vSinc();
    EXPECT_EQ(screenText(0, 0), "VS:59.5 fps:59.5 real:30.5 fs(1/2) (  0, 0, 0)ms");
}

TEST_F(FramePacing, TheLimiterStepsItsDelayTowardsTheFrameRate) {
    enableFrameLimit = 1;
    // The frames in a window, and the delay that the windows before it have led to. Too slow a
    // start drives the delay below 0, where nothing is slept; it comes back through 1 ms.
    const std::pair<int, u32> ntsc[] = {{112, 0},  {112, 0},  {112, 0},  {128, 0},
                                        {128, 0},  {120, 1},  {128, 1},  {127, 6},
                                        {126, 12}, {114, 12}, {112, 12}, {120, 6}};
    for (const auto& [count, delay] : ntsc)
        EXPECT_EQ(window(count), delay) << count;

    gp1({0x08000009});
    window(106);
    EXPECT_EQ(window(105), 12u);
    EXPECT_EQ(window(100), 12u);

    enableFrameLimit = 0;
    EXPECT_EQ(window(200), 0u);
    enableFrameLimit = 1;
    EXPECT_EQ(window(100), 12u);

    // A window closes at one second. One of more than 100 seconds with a single frame measures
    // no rate, and the limiter leaves the delay as it is.
    EXPECT_EQ(window(60, 1000), 12u);
    EXPECT_EQ(window(1, 200000), 19u);
    EXPECT_EQ(window(100), 19u);
}

} // namespace
