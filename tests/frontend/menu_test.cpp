#include "common/config.h"
#include "gpu/gpu.h"
#include "spu/spu.h"
#include "support/program_test.h"

#include <sys/stat.h>

using namespace player;

namespace {

using Menu = ProgramTest;

// What the end of a row shows after each of a run of presses.
std::string valuesAfter(JoystickKeyBits key, int presses, int y) {
    std::string values;
    for (int i = 0; i < presses; ++i) {
        press(key);
        settle();
        values += screenText(230, y) + " ";
    }
    return values;
}

} // namespace

TEST_F(Menu, SettingsStartFromTheProgramsFolder) {
    play([&] {
        EXPECT_EQ(gamepath, folder.path());
        EXPECT_EQ(Config.mcd2Path, folder / "mcd002.mcr");
        EXPECT_EQ(std::string(Config.biosDir) + Config.biosName, folder / "scph1001.bin");
        EXPECT_EQ(access("demo.bin", R_OK), 0);

        // Of the switches only the region check, CD audio off and the SPU's interrupt bit are on.
        const auto& c = Config;
        EXPECT_EQ(std::tuple(c.xaOff, c.sioIrqAlways, c.mdecGrey, c.regionAuto, c.pal, c.reserved0,
                             c.cddaOff, c.useInterpreter, c.echoMessages, c.spuIrqAlways,
                             c.reserved1[0], c.reserved1[1], c.hleBios),
                  std::tuple(0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0));
    });
}

TEST_F(Menu, AFolderTooDeepForThePathsIsAnOrderlyStop) {
    const std::string deep = folder / std::string(230, 'd');
    mkdir(deep.c_str(), 0700);
    EXPECT_EQ(1, inNewProcess([&] { player::play(deep, [] {}); }));
}

TEST_F(Menu, TheCursorStaysOnThePageAndExitLeaves) {
    play([] {
        press(button::up);
        EXPECT_EQ(screenText(10, 40).substr(0, 5), "---->");
        for (int i = 0; i < 5; ++i)
            press(button::down);
        EXPECT_EQ(screenText(10, 70).substr(0, 5), "---->");
        awaitExit(button::b);
    });
}

TEST_F(Menu, PausesBetweenReadsAndLongerWhileAButtonRepeats) {
    play([] {
        using namespace button;
        const std::pair<JoystickKeyBits, u32> passes[] = {
            {0, 100},         {up, 350},    {left, 350},           {a, 350},
            {shoulder1, 350}, {start, 100}, {button::select, 100}, {volumeUp, 100},
        };
        for (const auto& [keys, pauses] : passes)
            EXPECT_EQ(pausesAfter(keys), pauses) << keys;
    });
}

TEST_F(Menu, GraphicsValuesStepThroughTheirPresets) {
    play([] {
        choose("GRAPHICS OPTIONS");
        moveTo("Interlace Count");
        EXPECT_EQ(valuesAfter(button::right, 4, 80), "1 3 7 0 ");
        EXPECT_EQ(valuesAfter(button::left, 3, 80), "7 3 1 ");
        moveTo("Frame Skip");
        EXPECT_EQ(valuesAfter(button::left, 1, 100), "0/1 ");
        EXPECT_EQ(valuesAfter(button::right, 9, 100),
                  "1/2 3/5 2/3 4/5 7/8 10/11 15/16 17/18 17/18 ");
        EXPECT_EQ(std::tuple(linesInterlace_user, skipCount, skipRate), std::tuple(1, 17, 18));
    });
}

TEST_F(Menu, SwitchesAnswerTheirOwnButtons) {
    play([] {
        const struct {
            const char* text;
            u8& flag;
            bool arrowsToo;
        } switches[] = {
            {"Show FPS", displayFrameInfo, true},         {"Show GPU Stats", displayGpuStats, true},
            {"Display Video", displayVideoMemory, false}, {"Set NULL GPU", activeNullGPU, false},
            {"Frame Limit", enableFrameLimit, false},     {"Abe's Oddysee", enableAbbeyHack, false},
        };
        choose("GRAPHICS OPTIONS");
        for (const auto& [text, flag, arrowsToo] : switches) {
            const bool before = flag;
            choose(text);
            EXPECT_EQ(flag, !before) << text;
            press(button::left);
            EXPECT_EQ(flag, arrowsToo ? before : !before) << text;
        }
        choose("<-Back");
        choose("SOUND OPTIONS");
        choose("SOUND IS ON");
        EXPECT_EQ(iSoundMuted, 1);
        choose("SOUND IS OFF");
        EXPECT_EQ(iSoundMuted, 0);
    });
}

TEST_F(Menu, ThereIsNothingToSaveBeforeAGame) {
    play([] {
        choose("FILE OPTIONS");
        choose("SAVE GAME STATE");
        EXPECT_EQ(screenText(0, 0), "");
    });
}
