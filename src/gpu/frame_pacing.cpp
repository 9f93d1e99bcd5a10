// The end of each frame: frame skip, output, the frame-rate overlay and the frame limiter.
#include "core/clocks.h"
#include "gpu/display.h"
#include "gpu/ports.h"
#include "platform/text.h"

#include <climits>
#include <cstdio>
#include <utility>

namespace gpu {
namespace {

// Rates are in hundredths of a frame a second, and are measured over windows of time.
constexpr u32 windowLength = 1000; // Milliseconds, at least.

u32 systime = 0; // The start of the window.
u32 vsincRateCounter = 0;
u32 frameRateCounter = 0;
u32 frameRealCounter = 0;
int vsincRate = 60;
int frameRate = 60;
int realRate = 60;

// The three rates as the overlay shows them, or empty. Formatting floating point is dear without an
// FPU, so it is done once for each window.
char ratesText[64];

int skCount = 0; // Frames still to skip in this cycle.
int skRate = 0;  // Frames left in this cycle.
u32 s_LastFrame = 0;

int curDelay = 0; // Milliseconds slept after each frame, if above 0.
int curDelay_inc = 1;

void drawOverlay(u32 emulationTime, u32 outputTime) {
    if (ratesText[0] == '\0') {
        std::snprintf(ratesText, sizeof ratesText, "VS:%04.4g fps:%04.4g real:%04.4g",
                      vsincRate * 0.01f, frameRate * 0.01f, realRate * 0.01f);
    }
    gp2x_printf(nullptr, 0, 0, "%s fs(%d/%d) (%3d,%2d,%2d)ms", ratesText, skipCount, skipRate,
                static_cast<int>(emulationTime), static_cast<int>(outputTime), curDelay);
}

void updateRowMask() {
    if (DisplayArea.height == 480) {
        linesInterlace = 1; // The screen shows only every second row.
    } else if (linesInterlace != linesInterlace_user) {
        linesInterlace = linesInterlace_user;
        gp2x_video_RGB_clearscreen16();
    }
}

// Decides about the next frame. A cycle skips its first frames, and draws at least one.
void stepFrameSkip() {
    isSkip = skCount-- > 0;
    if (--skRate <= 0) {
        skCount = std::min(skipCount, std::max(skipRate - 1, 0));
        skRate = skipRate;
    }
}

void gpuSkipUpdate() {
    ++frameRateCounter;
    if (!isSkip) {
        ++frameRealCounter;
        const u32 start = gp2x_timer_raw();
        gpuVideoOutput();
        updateRowMask();
        if (displayFrameInfo)
            drawOverlay(start - s_LastFrame, gp2x_timer_raw() - start);
    }
    s_LastFrame = gp2x_timer_raw();
    stepFrameSkip();
}

// The step grows while the error stays on one side, and turns round when it changes sides.
void adjustDelay() {
    const int target = 100 * (isPAL ? palFrameRate : ntscFrameRate);
    const int tolerance = target / 20;
    if (vsincRate > target + tolerance)
        curDelay_inc = curDelay_inc > 0 ? curDelay_inc + 1 : -curDelay_inc;
    else if (vsincRate < target - tolerance)
        curDelay_inc = curDelay_inc < 0 ? curDelay_inc - 1 : -curDelay_inc;
    else
        return;
    // A game that never reaches its rate drives the delay down without end.
    curDelay = std::max(curDelay + curDelay_inc, INT_MIN / 2);
}

void closeWindow(u32 elapsed) {
    const auto rateOf = [elapsed](u32& counter) {
        return static_cast<int>(u64{std::exchange(counter, 0)} * 100 * 1000 / elapsed);
    };
    vsincRate = rateOf(vsincRateCounter);
    frameRate = rateOf(frameRateCounter);
    realRate = rateOf(frameRealCounter);
    ratesText[0] = '\0';
    if (enableFrameLimit && frameRate != 0)
        adjustDelay();
    systime = gp2x_timer_raw();
}

} // namespace

void NEWGPU_vSinc() {
    framePixels = 0;
    GPU_GP1 ^= status::oddFrame;
    if (GPU_GP1 & (status::transferring | status::displayOff))
        return;

    ++vsincRateCounter;
    gpuSkipUpdate();
    if (enableFrameLimit && curDelay > 0)
        gp2x_timer_delay(curDelay);
    if (const u32 elapsed = gp2x_timer_raw() - systime; elapsed >= windowLength)
        closeWindow(elapsed);
}

} // namespace gpu
