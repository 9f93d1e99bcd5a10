#include "core/clocks.h"
#include "core/upcalls.h"
#include "support/machine_test.h"
#include "support/screen.h"

using namespace button;

namespace {

using HotKeys = MachineTest;

int poll(JoystickKeyBits keys, int times = 1) {
    scripted.held = keys;
    while (--times > 0)
        ReadVekKeys();
    return ReadVekKeys();
}

} // namespace

TEST_F(HotKeys, EachButtonClearsItsBitOfThePadWord) {
    const std::pair<JoystickKeyBits, int> cases[] = {
        {0, 0},           {0x1, 0x0010},    {0x40, 0x0020},     {0x10, 0x0040},
        {0x4, 0x0080},    {0x100, 0x0008},  {0x200, 0x0001},    {0x400, 0x0400},
        {0x800, 0x0800},  {0x1000, 0x8000}, {0x2000, 0x2000},   {0x4000, 0x4000},
        {0x8000, 0x1000}, {0xf800, 0xf800}, {0x400000, 0x0100}, {0x800000, 0x0200},
    };
    for (const auto& [keys, cleared] : cases)
        EXPECT_EQ(poll(keys), 0xffff & ~cleared) << std::hex << keys;
    EXPECT_FALSE(cpuExitRequested);
    EXPECT_EQ(scripted.now, 0u);
}

TEST_F(HotKeys, TheClockStepsWithinItsLimits) {
    poll(shoulder2 | volumeUp);
    EXPECT_EQ(screenText(0, 0), "PSX CLOCK 101 %");
    EXPECT_EQ(std::tuple(PsxClock, PsxPALClock, PsxNTSCClock, PsxCDClock),
              std::tuple(34207488u, 684149u, 570124u, 456099u));
    EXPECT_EQ(scripted.now, 250u);
    poll(shoulder2 | volumeUp, 120);
    EXPECT_EQ(PsxClockMult, 200u);
    poll(shoulder2 | volumeDown, 220);
    EXPECT_EQ(PsxClock, 677376u);
}

TEST_F(HotKeys, TheCycleMultiplierStepsWithinItsLimitsAndResetsTheCore) {
    static int resets;
    resets = 0;
    static CpuCoreInterface spy = *psxCpu;
    spy.Reset = [] { ++resets; };
    psxCpu = &spy;

    poll(shoulder1 | volumeDown);
    EXPECT_EQ(screenText(0, 0), "PSX CYCLE 1.900000");
    poll(shoulder1 | volumeDown, 29);
    EXPECT_EQ(PsxCycleMult, 0.19999969f);
    PsxCycleMult = 2.0f;
    poll(shoulder1 | volumeUp, 90);
    EXPECT_EQ(PsxCycleMult, 10.000002f);
    EXPECT_EQ(resets, 120);
}
