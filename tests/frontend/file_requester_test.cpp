/*
 * Drives the file requester through the program's own menus and reads the results back from the
 * text on the screen. The fixture fills a temporary folder, opens the requester and turns the
 * visible rows into names, so the tests compare plain lists. A script runs inside play or
 * playToStatus, and files made before it are there for the first reading of the directory. Timing
 * is checked on the scripted clock and not in real time.
 */
#include "cdrom/disc_boot.h"
#include "support/program_test.h"

#include <sys/stat.h>

using namespace player;

namespace {

using Names = std::vector<std::string>;

class FileRequester : public ProgramTest {
protected:
    void create(const Names& files) {
        for (const std::string& name : files)
            writeFile(folder / name, {});
    }

    static void enter(const std::string& entry = "LOAD A GAME") {
        choose("FILE OPTIONS");
        choose(entry);
    }

    // Directories are given a slash.
    static Names listed() {
        // The rows are read only once the screen has settled, or they could still be those of the
        // previous list.
        settle();
        Names names;
        // Rows are ten pixels apart and the first blank one ends the list. The kind of an entry is
        // in the column at 80 and its name in the one at 140.
        for (int y = 100; y < 240 && !screenText(140, y).empty(); y += 10)
            names.push_back(screenText(140, y) + (screenText(80, y).starts_with("DIR") ? "/" : ""));
        return names;
    }

    // Gives an empty string when no row has the arrow. It does not settle first, so the caller
    // must know that the list is on the screen.
    static std::string underCursor() {
        for (int y = 100; y < 240; y += 10) {
            if (screenText(104, y).starts_with("-->"))
                return screenText(140, y);
        }
        return "";
    }
};

} // namespace

TEST_F(FileRequester, ListsWhatTheFilterAcceptsInByteOrder) {
    create({"game.ISO", "notes.txt", "image.Z", "a.qvk", "b.img", ".bin", "a.svs", ".svs", "100%s",
            "Zed.bin"});
    for (const char* directory : {"saves", "Tapes", "v1.0"})
        mkdir((folder / directory).c_str(), 0700);
    play([] {
        enter();
        // Directories come before files, and capitals before small letters within each. The
        // extension may be in either case, a name without one is listed, and the percent sign is
        // shown as it is. The directory v1.0 and the bare .bin are left out.
        EXPECT_EQ(listed(), (Names{"../", "Tapes/", "saves/", "100%s", "Zed.bin", "a.qvk", "b.img",
                                   "demo.bin", "game.ISO", "image.Z"}));
        EXPECT_TRUE(screenText(0, 10).starts_with("molvane"));
        EXPECT_EQ(screenText(0, 30), "CHOOSE A GAME OR PRESS SELECT TO EXIT");
        // Another kind of file has the directory read again, through the new filter.
        press(button::select);
        choose("LOAD GAME STATE");
        // The filter for states drops the directories and ".." as well, and .svs with nothing
        // before the dot.
        EXPECT_EQ(listed(), Names{"a.svs"});
    });
}

TEST_F(FileRequester, SelectKeepsTheListAndTheCursor) {
    create({"a.iso", "b.iso", "c.iso"});
    play([&] {
        enter();
        press(button::down);
        press(button::down);
        const Names shown = listed();
        EXPECT_EQ(underCursor(), "b.iso");
        press(button::select);
        // If the directory were read again, aa.iso would come between a.iso and b.iso and the list
        // would differ. Both ways to load a game look for the same kind of file, so the old list
        // stays.
        create({"aa.iso", "b.svs"});
        choose("LOAD A GAME WITHOUT BIOS");
        EXPECT_EQ(listed(), shown);
        EXPECT_EQ(underCursor(), "b.iso");
    });
}

TEST_F(FileRequester, ThePickNamesTheDiscAfterItsFileName) {
    // The label has ten characters: a name of eight is padded with two spaces in front, and a
    // longer one is cut.
    const std::pair<const char*, const char*> labels[] = {
        {"game.iso", "  game.iso"},
        {"a-long-name.iso", "a-long-nam"},
    };
    for (const auto& entry : labels) {
        create({entry.first});
        // An empty image keeps the label, as it has no volume of its own to name it.
        playToStatus(EXIT_FAILURE, [&] {
            loadGame(entry.first);
            waitForText(120, 120, "LOAD FAILED");
            EXPECT_STREQ(CdromLabel, entry.second);
            awaitExit();
        });
    }
}

TEST_F(FileRequester, PausesBetweenReadsAndLongerWhileAButtonRepeats) {
    play([] {
        choose("FILE OPTIONS");
        moveTo("LOAD A GAME");
        EXPECT_EQ(pausesAfter(button::b), 2000u); // Time to let go of B.
        // Up and X lengthen the usual pause of 75 by 50, while start does not.
        const std::pair<JoystickKeyBits, u32> passes[] = {
            {0, 75},
            {button::up, 125},
            {button::x, 125},
            {button::start, 75},
        };
        for (const auto& [keys, pauses] : passes)
            EXPECT_EQ(pausesAfter(keys), pauses) << keys;
        openEntry("demo.bin");
        EXPECT_EQ(pausesAfter(0), 100u);
    });
}

TEST_F(FileRequester, MovesByOneAndByTenAndScrolls) {
    for (int i = 1; i <= 28; ++i)
        create({std::to_string(100 + i) + ".iso"});
    play([] {
        enter();
        using namespace button;
        // There are 30 entries: ".." is 0, 101.iso to 128.iso are 1 to 28 and demo.bin is 29. A
        // step of ten past either end stops at that end, so right from 20 gives 29 and left from 9
        // gives 0.
        const std::pair<JoystickKeyBits, const char*> moves[] = {
            {up, ".."},         {right, "110.iso"}, {right, "120.iso"}, {right, "demo.bin"},
            {down, "demo.bin"}, {left, "119.iso"},  {left, "109.iso"},  {left, ".."},
            {right, "110.iso"}, {down, "111.iso"},  {down, "112.iso"},  {up, "111.iso"},
            {down, "112.iso"},
        };
        for (const auto& [key, name] : moves) {
            press(key);
            EXPECT_EQ(underCursor(), name);
        }
        // Twelve rows fit. The cursor is on entry 12 in the last of them, so the first row shows
        // entry 1.
        EXPECT_EQ(listed().size(), 12u);
        EXPECT_EQ(listed().front(), "101.iso");
        // Up past the first row shown scrolls back.
        for (int i = 0; i < 11; ++i)
            press(up);
        EXPECT_EQ(underCursor(), "101.iso");
        EXPECT_EQ(listed().front(), "101.iso");
        press(up);
        EXPECT_EQ(underCursor(), "..");
        EXPECT_EQ(listed().front(), "../");
    });
}

TEST_F(FileRequester, WalksDownAndUpToTheRoot) {
    mkdir((folder / "games").c_str(), 0700);
    play([&] {
        enter();
        openEntry("games");
        EXPECT_EQ(listed(), Names{"../"});
        EXPECT_EQ(screenText(80, 90), folder / "/games");
        // A parent is written with a slash at its end. The root comes twice because ".." there
        // leads back to the root. The temporary folder has to lie directly in /tmp for this list
        // to hold.
        for (const std::string& parent : Names{folder / "/", "/tmp/", "/", "/"}) {
            openEntry("..");
            settle();
            EXPECT_EQ(screenText(80, 90), parent);
        }
        // A directory of the root, the first after "..", is written with one slash.
        press(button::down);
        // The name is taken from the screen, since what the root holds depends on the machine.
        const std::string below = underCursor();
        press(button::b);
        settle();
        EXPECT_EQ(screenText(80, 90), "/" + below);
    });
}

TEST_F(FileRequester, ADirectoryThatCannotBeOpenedLeavesItInTheLastGoodOne) {
    // A link to nothing is listed as a directory but cannot be opened.
    ASSERT_EQ(symlink("nowhere", (folder / "broken").c_str()), 0);
    mkdir((folder / "games").c_str(), 0700);
    ASSERT_EQ(symlink("nowhere", (folder / "games/broken").c_str()), 0);
    play([&] {
        enter();
        openEntry("broken");
        waitForText(0, 20, "error opening directory");
        // The message stays two seconds, then the pass goes on in the directory that was read.
        const u32 shown = scripted.now;
        settle();
        EXPECT_EQ(scripted.now - shown, 2000u + 75);
        EXPECT_EQ(listed(), (Names{"../", "broken/", "games/", "demo.bin"}));

        // The second failure happens below the start directory, which shows that the requester
        // returns to the directory it read last and not to the first one.
        openEntry("games");
        openEntry("broken");
        waitForText(0, 20, "error opening directory");
        EXPECT_EQ(listed(), (Names{"../", "broken/"}));
        EXPECT_EQ(screenText(80, 90), folder / "/games");
    });
}

TEST_F(FileRequester, SelectWinsAtTheConfirmation) {
    play([&] {
        enter();
        openEntry("demo.bin");
        EXPECT_EQ(screenText(10, 120), "ARE YOU SURE YOU WANT TO SELECT...");
        EXPECT_EQ(screenText(10, 130), folder / "/demo.bin");
        EXPECT_EQ(screenText(10, 140), "PRESS START FOR YES OR SELECT FOR NO");
        // With both buttons in one pass the answer is no, and the menu comes back instead of the
        // game.
        press(button::start | button::select);
        waitForText(80, 40, "SAVE GAME STATE");
    });
}

TEST_F(FileRequester, AHugeDirectoryIsCutShort) {
    for (int i = 0; i < 1100; ++i)
        create({std::to_string(i) + ".z"});
    play([] {
        enter();
        const auto pressesToStop = [](JoystickKeyBits key) {
            int presses = 0;
            // No entry is called "?", so the loop runs at least once. The count includes the last
            // press, the one that leaves the cursor where it was.
            for (std::string before = "?"; underCursor() != before; ++presses) {
                before = underCursor();
                press(key);
            }
            return presses;
        };
        // 1023 steps by tens, and one press that does not move; back the same way.
        EXPECT_EQ(pressesToStop(button::right), 104);
        // From entry 1023, 102 presses reach entry 3, the next stops at 0 and the last does not
        // move.
        EXPECT_EQ(pressesToStop(button::left), 104);
        // From entry 1020 the last is three entries away.
        for (int page = 0; page < 102; ++page)
            press(button::right);
        EXPECT_EQ(pressesToStop(button::down), 4);
    });
}
