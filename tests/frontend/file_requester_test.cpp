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
        settle();
        Names names;
        for (int y = 100; y < 240 && !screenText(140, y).empty(); y += 10)
            names.push_back(screenText(140, y) + (screenText(80, y).starts_with("DIR") ? "/" : ""));
        return names;
    }

    static std::string underCursor() {
        for (int y = 100; y < 240; y += 10) {
            if (screenText(104, y).starts_with("-->"))
                return screenText(140, y);
        }
        return "";
    }
};

} // namespace

TEST_F(FileRequester, ListsWhatTheFilterOfEachCallAccepts) {
    create(
        {"game.ISO", "notes.txt", "image.Z", "a.qvk", "b.img", ".bin", "a.svs", ".svs", "100%s"});
    mkdir((folder / "saves").c_str(), 0700);
    mkdir((folder / "v1.0").c_str(), 0700);
    play([] {
        enter();
        EXPECT_EQ(listed(), (Names{"../", "saves/", "100%s", "a.qvk", "b.img", "demo.bin",
                                   "game.ISO", "image.Z"}));
        press(button::select);
        choose("LOAD GAME STATE");
        EXPECT_EQ(listed(), Names{"a.svs"});
    });
}

TEST_F(FileRequester, MovesByOneAndByTenAndScrolls) {
    for (int i = 1; i <= 28; ++i)
        create({std::to_string(100 + i) + ".iso"});
    play([] {
        enter();
        using namespace button;
        const std::pair<JoystickKeyBits, const char*> moves[] = {
            {up, ".."},         {right, "110.iso"}, {right, "120.iso"}, {right, "demo.bin"},
            {down, "demo.bin"}, {left, "119.iso"},  {left, "109.iso"},  {left, ".."},
            {right, "110.iso"}, {down, "111.iso"},  {down, "112.iso"},
        };
        for (const auto& [key, name] : moves) {
            press(key);
            EXPECT_EQ(underCursor(), name);
        }
        EXPECT_EQ(listed().size(), 12u);
        EXPECT_EQ(listed().front(), "101.iso");
    });
}

TEST_F(FileRequester, WalksDownAndUpToTheRoot) {
    mkdir((folder / "games").c_str(), 0700);
    play([&] {
        enter();
        openEntry("games");
        EXPECT_EQ(listed(), Names{"../"});
        EXPECT_EQ(screenText(80, 90), folder / "/games");
        for (const std::string& parent : Names{folder / "/", "/tmp/", "/", "/"}) {
            openEntry("..");
            settle();
            EXPECT_EQ(screenText(80, 90), parent);
        }
    });
}

TEST_F(FileRequester, ADirectoryThatCannotBeOpenedLeavesItInTheLastGoodOne) {
    ASSERT_EQ(symlink("nowhere", (folder / "broken").c_str()), 0);
    play([] {
        enter();
        openEntry("broken");
        waitForText(0, 20, "error opening directory");
        EXPECT_EQ(listed(), (Names{"../", "broken/", "demo.bin"}));
    });
}

TEST_F(FileRequester, SelectWinsAtTheConfirmation) {
    play([&] {
        enter();
        openEntry("demo.bin");
        EXPECT_EQ(screenText(10, 130), folder / "/demo.bin");
        press(button::start | button::select);
        waitForText(80, 40, "SAVE GAME STATE");
    });
}

TEST_F(FileRequester, AHugeDirectoryIsCutShort) {
    for (int i = 0; i < 1100; ++i)
        create({std::to_string(i) + ".z"});
    play([] {
        enter();
        int pages = 0;
        for (std::string before = "?"; underCursor() != before; ++pages) {
            before = underCursor();
            press(button::right);
        }
        EXPECT_EQ(pages, 104); // 1023 steps by tens, and one press that does not move.
    });
}
