/*
 * Holds scripted buttons down, polls the pad through ReadVekKeys, and checks both the pad word
 * that comes back and what button combinations do to the emulated clocks. The fixture points
 * psxCpu at a copy of the core's function table, so that a Reset is counted instead of carried
 * out. A step of a clock setting shows a message and takes 250 units of scripted time, from which
 * the tests tell how many steps a poll made.
 */
#include "core/clocks.h"
#include "core/upcalls.h"
#include "support/machine_test.h"
#include "support/screen.h"

#include <algorithm>

using namespace button;

namespace {

// Counts the resets of the CPU core.
class HotKeys : public MachineTest {
protected:
    HotKeys() {
        resets = 0;
        spy = *psxCpu;
        spy.Reset = [] { ++resets; };
        psxCpu = &spy;
        // A quit would end the process as if every test had passed.
        scripted.onLeave = [] {
            std::fputs("the game was quit\n", stderr);
            std::_Exit(EXIT_FAILURE);
        };
    }

    // Static because the Reset hook is a lambda without captures and cannot reach a fixture
    // object. The count outlives a test, so the constructor zeroes it.
    static inline int resets;
    static inline CpuCoreInterface spy;
};

int poll(JoystickKeyBits keys, int times = 1) {
    scripted.held = keys;
    // Makes all reads but the last: with times at 3, two here and one in the return.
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
    // A held button reads as 0, so 0x1 turns 0xffff into 0xffef. The 0xf800 case holds five
    // buttons, whose bits combine.
    for (const auto& [keys, cleared] : cases)
        EXPECT_EQ(poll(keys), 0xffff & ~cleared) << std::hex << keys;
    EXPECT_FALSE(cpuExitRequested);
    EXPECT_EQ(scripted.now, 0u);
}

TEST_F(HotKeys, FiveOfTheSixQuitButtonsDoNotQuit) {
    // Each button, and the bit of the pad word that it alone leaves set.
    const std::pair<JoystickKeyBits, int> six[] = {
        {a, 0x8000}, {b, 0x2000},         {x, 0x4000},
        {y, 0x1000}, {shoulder1, 0x0400}, {shoulder2, 0x0800},
    };
    const JoystickKeyBits all = a | b | x | y | shoulder1 | shoulder2;
    // All six together would leave 0x03ff. Without a, its bit stays set and the word is 0x83ff.
    for (const auto& [missing, setBit] : six)
        EXPECT_EQ(poll(all & ~missing), 0x03ff | setBit) << std::hex << missing;
}

TEST_F(HotKeys, TheClockStepsWithinItsLimits) {
    poll(shoulder2 | volumeUp);
    EXPECT_EQ(screenText(0, 0), "PSX CLOCK 101 %");
    // The first is 101 percent of 33868800. The others divide it by 50, 60 and 75 and drop the
    // fraction: 34207488 / 50 = 684149.76.
    EXPECT_EQ(std::tuple(PsxClock, PsxPALClock, PsxNTSCClock, PsxCDClock),
              std::tuple(34207488u, 684149u, 570124u, 456099u));
    EXPECT_EQ(scripted.now, 250u);
    // From 101, 99 polls reach 200 and the other 21 push against the limit.
    poll(shoulder2 | volumeUp, 120);
    EXPECT_EQ(PsxClockMult, 200u);
    poll(shoulder2 | volumeDown, 220);
    EXPECT_EQ(PsxClockMult, 2u);

    // At the limit the clocks follow the percentage all the same.
    PsxClock = PsxPALClock = PsxNTSCClock = PsxCDClock = 0;
    const u32 before = scripted.now;
    poll(shoulder2 | volumeDown);
    EXPECT_EQ(screenText(0, 0), "PSX CLOCK 2 %");
    EXPECT_EQ(std::tuple(PsxClockMult, PsxClock, PsxPALClock, PsxNTSCClock, PsxCDClock),
              std::tuple(2u, 677376u, 13547u, 11289u, 9031u));
    EXPECT_EQ(scripted.now - before, 250u);
}

TEST_F(HotKeys, TheCycleMultiplierStepsWithinItsLimitsAndResetsTheCore) {
    poll(shoulder1 | volumeDown);
    EXPECT_EQ(screenText(0, 0), "PSX CYCLE 1.900000");
    poll(shoulder1 | volumeDown, 29);
    // Stops near 0.2, and the odd digits are float rounding gathered over repeated subtraction.
    EXPECT_EQ(PsxCycleMult, 0.19999969f);
    PsxCycleMult = 2.0f;
    poll(shoulder1 | volumeUp, 90);
    EXPECT_EQ(PsxCycleMult, 10.000002f);
    // 1 + 29 + 90 polls: those at a limit reset the core too.
    EXPECT_EQ(resets, 120);
}

TEST_F(HotKeys, StepDownBeforeUpAndTheClockBeforeTheCycleMultiplier) {
    std::vector<std::string> messages;
    // A step sleeps while its message is up, so the hook catches the first message before the
    // second replaces it.
    scripted.onSleep = [&](u32) { messages.push_back(screenText(0, 0)); };
    // They open the menu as well, once the poll is over.
    const JoystickKeyBits bothVolumes = volumeDown | volumeUp;
    const struct {
        JoystickKeyBits keys;
        u32 clock;
        float cycles;
        std::vector<std::string> messages;
    } cases[] = {
        {shoulder1 | shoulder2 | volumeDown, 99, 1.9f, {"PSX CLOCK 99 %", "PSX CYCLE 1.900000"}},
        {shoulder1 | shoulder2 | volumeUp, 100, 2.0f, {"PSX CLOCK 100 %", "PSX CYCLE 2.000000"}},
        {shoulder2 | bothVolumes, 100, 2.0f, {"PSX CLOCK 99 %", "PSX CLOCK 100 %"}},
        {shoulder1 | bothVolumes, 100, 2.0f, {"PSX CYCLE 1.900000", "PSX CYCLE 2.000000"}},
    };
    // The cases run in order on one machine: the first leaves 99 and 1.9, from which the second
    // steps back to 100 and 2.0.
    for (const auto& [keys, clock, cycles, shown] : cases) {
        messages.clear();
        resets = 0;
        const u32 before = scripted.now;
        poll(keys);
        EXPECT_EQ(std::tuple(PsxClockMult, PsxCycleMult), std::tuple(clock, cycles));
        EXPECT_EQ(messages, shown);
        // Each step of the cycle multiplier, and only that, resets the core.
        EXPECT_EQ(resets, std::ranges::count_if(shown, [](const std::string& message) {
                      return message.starts_with("PSX CYCLE");
                  }));
        EXPECT_EQ(scripted.now - before, 500u);
    }
}
