/*
 * Runs the player under scripted buttons and judges it by the text on its screen, its global
 * settings, the sound it puts out and the files it leaves. A test passes its script to play, which
 * runs it against the live program, so a script's steps depend on the cursor position and settings
 * left by the steps before. On a menu page the arrow stands at x 10, the label at x 80 and a value
 * at x 230, with rows 10 apart from y 40. The page is drawn before the buttons act, so a script
 * settles after a press before it reads the screen.
 */
#include "common/config.h"
#include "gpu/gpu.h"
#include "spu/spu.h"
#include "support/program_test.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

using namespace player;

namespace {

using Menu = ProgramTest;

// What the end of a row shows after each of a run of presses.
std::string valuesAfter(JoystickKeyBits key, int presses, int y) {
    // Each value is followed by a space, the last one too, so the expected strings end in a space.
    std::string values;
    for (int i = 0; i < presses; ++i) {
        press(key);
        settle();
        values += screenText(230, y) + " ";
    }
    return values;
}

// "-YYMMDD-HHMMxM.svs" for the time: the hour on the 12-hour clock.
std::string stateEnding(std::time_t time) {
    // Midnight and noon have a remainder of 0 and are written as 12: 00:05 gives 1205AM, and 13:05
    // gives 0105PM. tm_year counts from 1900, hence the remainder by 100, and tm_mon counts from
    // 0.
    std::tm t = {};
    localtime_r(&time, &t);
    const int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char ending[32];
    std::snprintf(ending, sizeof ending, "-%02d%02d%02d-%02d%02d%s.svs", t.tm_year % 100,
                  t.tm_mon + 1, t.tm_mday, hour, t.tm_min, t.tm_hour < 12 ? "AM" : "PM");
    return ending;
}

std::vector<std::string> stateFilesIn(const std::string& directory) {
    std::vector<std::string> names;
    // Looks at this folder only, not at those below it, and gives the names in no particular
    // order.
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().extension() == ".svs")
            names.push_back(entry.path().filename());
    }
    return names;
}

} // namespace

TEST_F(Menu, SettingsStartFromTheProgramsFolder) {
    play([&] {
        EXPECT_EQ(gamepath, folder.path());
        EXPECT_EQ(Config.mcd1Path, folder / "mcd001.mcr");
        EXPECT_EQ(Config.mcd2Path, folder / "mcd002.mcr");
        // The two parts are joined with nothing between them, so biosDir has to bring its own
        // closing slash.
        EXPECT_EQ(std::string(Config.biosDir) + Config.biosName, folder / "scph1001.bin");
        // The name is relative, so the program's folder must also be the current directory.
        EXPECT_EQ(access("demo.bin", R_OK), 0);

        // Of the switches only the region check, CD audio off and the SPU's interrupt bit are on.
        const auto& c = Config;
        EXPECT_EQ(std::tuple(c.xaOff, c.sioIrqAlways, c.mdecGrey, c.regionAuto, c.pal, c.reserved0,
                             c.cddaOff, c.useInterpreter, c.echoMessages, c.spuIrqAlways,
                             c.reserved1[0], c.reserved1[1], c.hleBios),
                  std::tuple(0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0));
    });
}

TEST_F(Menu, AProgramInTheRootRunsThere) {
    // An empty folder name stands for the root, and gamepath is then the slash alone.
    EXPECT_EQ(0, inNewProcess([] {
                  player::play("", [] {
                      passStartScreen();
                      EXPECT_STREQ(gamepath, "/");
                  });
              }));
}

TEST_F(Menu, AFolderTooDeepForThePathsIsAnOrderlyStop) {
    // A name of 230 characters still fits the usual limit of 255 for one directory entry, so the
    // folder itself can be made.
    const std::string deep = folder / std::string(230, 'd');
    mkdir(deep.c_str(), 0700);
    const std::string leftMark = folder / "left";
    EXPECT_EQ(1, inNewProcess([&] {
                  // The hook runs in the other process, whose variables this one cannot see. A
                  // file carries the news across, and it lies outside the deep folder.
                  scripted.onLeave = [&] { writeFile(leftMark, {}); };
                  player::play(deep, [] {});
              }));
    // Even this early the device goes back to its launcher.
    EXPECT_EQ(access(leftMark.c_str(), F_OK), 0);
}

TEST_F(Menu, TheCursorStaysOnThePageAndExitLeaves) {
    play([] {
        EXPECT_TRUE(screenText(0, 10).starts_with("molvane"));
        press(button::up);
        EXPECT_EQ(screenText(10, 40).substr(0, 5), "---->");
        // The arrow is drawn before the buttons act, so it follows a move one pass later.
        press(button::down);
        EXPECT_EQ(screenText(10, 40).substr(0, 5), "---->");
        settle();
        EXPECT_EQ(screenText(10, 50).substr(0, 5), "---->");
        // From y 50 two presses reach the last row at 70. The other three must leave the arrow
        // there, and they also give the screen time to catch up.
        for (int i = 0; i < 5; ++i)
            press(button::down);
        EXPECT_EQ(screenText(10, 70).substr(0, 5), "---->");
        awaitExit(button::b);
    });
}

TEST_F(Menu, EveryPageOpensOnItsFirstRowAndEndsAtItsWayBack) {
    play([] {
        const auto arrowAt = [](int y) { return screenText(10, y).substr(0, 5) == "---->"; };
        const struct {
            const char* link;
            int lastY;
            const char* back;
        } pages[] = {
            {"GRAPHICS OPTIONS", 120, "<-Back"},
            {"SOUND OPTIONS", 50, "BACK"},
            {"FILE OPTIONS", 80, "BACK"},
        };
        for (const auto& [link, lastY, back] : pages) {
            choose(link);
            settle();
            EXPECT_TRUE(arrowAt(40)) << link;
            // More presses than any of these pages needs: the longest goes from y 40 to 120, which
            // is 8 moves.
            for (int i = 0; i < 10; ++i)
                press(button::down);
            settle();
            EXPECT_TRUE(arrowAt(lastY)) << link;
            EXPECT_EQ(screenText(80, lastY), back) << link;
            press(button::b);
            settle();
            // The main page does not remember the row of the link that was followed, but opens on
            // its first row again.
            EXPECT_TRUE(arrowAt(40)) << back << " from " << link;
            EXPECT_EQ(screenText(80, 40), "GRAPHICS OPTIONS") << back << " from " << link;
        }
    });
}

TEST_F(Menu, PausesBetweenReadsAndLongerWhileAButtonRepeats) {
    play([] {
        using namespace button;
        // A pass pauses for 100, and a button that repeats adds 250. Start, select and the volume
        // button do not repeat here.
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
        // This value goes round: right from 7 gives 0, and left from 0 gives 7.
        EXPECT_EQ(valuesAfter(button::right, 4, 80), "1 3 7 0 ");
        EXPECT_EQ(valuesAfter(button::left, 3, 80), "7 3 1 ");
        moveTo("Frame Skip");
        // This one stops at its ends. Eight presses lead from 0/1 to 17/18, and the ninth changes
        // nothing, in either direction.
        EXPECT_EQ(valuesAfter(button::right, 9, 100),
                  "1/2 3/5 2/3 4/5 7/8 10/11 15/16 17/18 17/18 ");
        EXPECT_EQ(valuesAfter(button::left, 9, 100), "15/16 10/11 7/8 4/5 2/3 3/5 1/2 0/1 0/1 ");
        EXPECT_EQ(std::tuple(linesInterlace_user, skipCount, skipRate), std::tuple(1, 0, 1));
    });
}

TEST_F(Menu, SwitchesAnswerTheirOwnButtons) {
    play([] {
        const struct {
            const char* text;
            // A reference to the program's own variable, so that each check reads the value after
            // the press and not a copy from when the table was built.
            u8& flag;
            bool arrowsToo;
        } switches[] = {
            {"Show FPS", displayFrameInfo, true},         {"Show GPU Stats", displayGpuStats, true},
            {"Display Video", displayVideoMemory, false}, {"Set NULL GPU", activeNullGPU, false},
            {"Frame Limit", enableFrameLimit, false},     {"Abe's Oddysee", enableAbbeyHack, false},
        };
        choose("GRAPHICS OPTIONS");
        for (const auto& [text, flag, arrowsToo] : switches) {
            // Works from whatever the switch holds at first, so the table needs no default values.
            // On a row without arrows, left and right must leave the new value alone.
            const bool before = flag;
            choose(text);
            EXPECT_EQ(flag, !before) << text;
            press(button::left);
            EXPECT_EQ(flag, arrowsToo ? before : !before) << text;
            press(button::right);
            EXPECT_EQ(flag, !before) << text;
        }
        choose("<-Back");
        choose("SOUND OPTIONS");
        // Here all three buttons flip the setting, so it runs 1, 0, 1, 0 and ends with the sound
        // on.
        const std::pair<JoystickKeyBits, int> soundPresses[] = {
            {button::b, 1}, {button::left, 0}, {button::right, 1}, {button::b, 0}};
        for (const auto& [key, muted] : soundPresses) {
            press(key);
            settle();
            EXPECT_EQ(iSoundMuted, muted) << key;
            EXPECT_EQ(screenText(80, 40), muted ? "SOUND IS OFF" : "SOUND IS ON") << key;
        }
    });
}

TEST_F(Menu, SettingsOutlastAGameStartAndARestart) {
    play([] {
        choose("SOUND OPTIONS");
        choose("SOUND IS");
        choose("BACK");
        choose("GRAPHICS OPTIONS");
        choose("Show FPS");
        choose("Frame Limit");
        moveTo("Frame Skip");
        // Two presses go from 0/1 through 1/2 to 3/5, which is the skipCount of 3 and skipRate of
        // 5 expected below.
        press(button::right);
        press(button::right);
        choose("<-Back");
        const auto expectSettingsKept = [](const char* when) {
            EXPECT_EQ(
                std::tuple(iSoundMuted, displayFrameInfo, enableFrameLimit, skipCount, skipRate),
                std::tuple(1, 0, 1, 3, 5))
                << when;
            // Drops what was recorded earlier, so that only sound from this start of the game is
            // judged. The check for emptiness matters because all_of holds for an empty list.
            scripted.sound.clear();
            hold(button::x, 5);
            EXPECT_FALSE(scripted.sound.empty()) << when;
            EXPECT_TRUE(std::ranges::all_of(scripted.sound, [](s16 sample) { return sample == 0; }))
                << when;
        };
        // The skipped frames may leave the demo's first picture unseen: a second is time enough.
        loadGame("demo.bin");
        waitFrames(60);
        expectSettingsKept("after the first start");
        openInGameMenu();
        // Chosen from the menu of the running game, which makes this load a restart.
        loadGame("demo.bin");
        waitFrames(60);
        expectSettingsKept("after a restart");
        openInGameMenu();
        choose("SOUND OPTIONS");
        settle();
        EXPECT_EQ(screenText(80, 40), "SOUND IS OFF");
    });
}

TEST_F(Menu, AStateIsSavedBesideTheImageNamedForTheLocalTime) {
    play([&] {
        startDemo();
        EXPECT_EQ(molvane_emulating, 1);
        openInGameMenu();
        choose("FILE OPTIONS");
        moveTo("SAVE GAME STATE");
        // The clock may pass into the next minute during the press. The time is read on both sides
        // of it, and a name made from either one is accepted.
        const std::time_t before = std::time(nullptr);
        press(button::b);
        const std::time_t after = std::time(nullptr);
        EXPECT_EQ(screenText(0, 0), "Saved!");
        // The message stays for a second, and the held B adds its repeat delay.
        const u32 shown = scripted.now;
        settle();
        EXPECT_EQ(scripted.now - shown, 1000u + 100 + 250);
        const auto saved = stateFilesIn(folder.path());
        // Ends the script here if the count is wrong, since saved[0] needs an element.
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_TRUE(saved[0] == "demo.bin" + stateEnding(before) ||
                    saved[0] == "demo.bin" + stateEnding(after))
            << saved[0];
    });
}

TEST_F(Menu, AGameIsSilentWhileItsMenuIsOpen) {
    play([] {
        startDemo();
        hold(button::x, 5);
        // Shows that the held button does make a sound. Without this the silence below would prove
        // nothing.
        EXPECT_TRUE(std::ranges::any_of(scripted.sound, [](s16 sample) { return sample != 0; }));
        openInGameMenu();
        // What was mixed before plays out, and then nothing.
        for (int slot = 0; slot < 3; ++slot)
            playScriptedSlot();
        // Three slots have drained what was mixed before. From here the record holds the fourth
        // slot alone, which must exist and be all zeros.
        scripted.sound.clear();
        playScriptedSlot();
        EXPECT_FALSE(scripted.sound.empty());
        EXPECT_TRUE(std::ranges::all_of(scripted.sound, [](s16 sample) { return sample == 0; }));
    });
}

TEST_F(Menu, ThereIsNothingToSaveBeforeAGame) {
    play([] {
        choose("FILE OPTIONS");
        choose("SAVE GAME STATE");
        // With a game running, "Saved!" would stand in this corner.
        EXPECT_EQ(screenText(0, 0), "");
    });
}
