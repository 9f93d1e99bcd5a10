// GTE commands on the vertices and normals of a lit ball in fog, as translated code calls them.
#include "bench/workload.h"
#include "core/registers.h"
#include "gte/gte.h"
#include "gte/registers.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace gte;

namespace {

constexpr u32 halves(s32 low, s32 high) {
    return static_cast<u16>(low) | static_cast<u32>(high) << 16;
}

void setControls(u32 first, std::initializer_list<u32> values) {
    std::ranges::copy(values, psxRegs->cp2Control + first);
}

void setUpScene() {
    // Turned by 30 degrees about Y and by 20 about X, and a little off the centre of the view.
    setControls(R11R12, {halves(3547, 0), halves(2048, 700), halves(3849, -1213),
                         halves(-1925, 1401), 3333, 120, static_cast<u32>(-60), 1400});
    // A white light, a warm one and a cold one. Each misses half of the ball.
    setControls(L11L12, {halves(2365, -2365), halves(-2365, -2896), halves(0, -2896),
                         halves(0, 4096), 0, 600, 600, 700});
    setControls(LR1LR2, {halves(3000, 1600), halves(300, 3000), halves(1000, 500),
                         halves(3000, 400), 1400, 1600, 1700, 2000});
    setControls(OFX, {160 << 16, 120 << 16, 320, static_cast<u32>(-1200), 0x1400000});
    psxRegs->cp2Data[RGB] = 0x3060a0c0;
    psxRegs->cp2Data[IR0] = 0x600;
}

// Points spread evenly over a sphere, as pairs of VXY and VZ words.
std::vector<u32> sphere(u32 points, double radius) {
    constexpr double goldenAngle = 2.39996;
    std::vector<u32> words;
    for (u32 i = 0; i < points; ++i) {
        const double y = 1 - (2 * i + 1.0) / points;
        const double ring = radius * std::sqrt(1 - y * y);
        words.push_back(halves(ring * std::cos(goldenAngle * i), radius * y));
        words.push_back(halves(ring * std::sin(goldenAngle * i), 0));
    }
    return words;
}

// The stand-in for the overhead runs.
[[gnu::noinline]] void noCommand() {}

template <void command(), u32 vertices, u32 radius>
u64 overSphere(u32 repeats) {
    constexpr u32 calls = 200;
    setUpScene();
    const std::vector<u32> words = sphere(calls * vertices, radius);
    void (*volatile call)() = command;
    for (u32 i = 0; i < calls * repeats; ++i) {
        std::copy_n(&words[i % calls * 2 * vertices], 2 * vertices, psxRegs->cp2Data + VXY0);
        call();
    }
    return calls * repeats;
}

const AddWorkload rtpt({"gte-rtpt", "RTPT", 600, overSphere<gteRTPT, 3, 400>,
                        overSphere<noCommand, 3, 400>});
const AddWorkload ncds({"gte-ncds", "NCDS", 300, overSphere<gteNCDS, 1, 0x1000>,
                        overSphere<noCommand, 1, 0x1000>});

} // namespace
