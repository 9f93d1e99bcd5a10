/*
 * Takes the program from its menus into a running game, or out through a failure, and checks the
 * messages, how long they stay and what is left in memory and in Config. The fixture supplies
 * memory cards, a tiny BIOS image and the steps that the failing starts share. MessageClock
 * listens to the program's pauses, so it must exist before the action that brings up its message.
 * Failures at a start end the program, whereas a state refused from the in-game menu must leave
 * the game as it was.
 */
#include "common/config.h"
#include "core/memory.h"
#include "machine/state_file.h"
#include "platform/gp2x.h"
#include "recompiler/recompiler.h"
#include "support/disc.h"
#include "support/mips.h"
#include "support/program_test.h"
#include "support/state_layout.h"

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <set>
#include <sys/resource.h>

using namespace player;

namespace {

// Times a message, from the first pause that begins with it on the screen to the end of the last
// one that does, for as long as it stays.
class MessageClock {
public:
    // Puts itself in front of the present pause handler and hands each pause on to it, so the
    // script still gets its turns. The handler holds this object's address, so the clock must stay
    // in scope while pauses can come.
    MessageClock(int x, int y, std::string text) : offerTurn_(scripted.onSleep) {
        scripted.onSleep = [=, this](u32 duration) {
            if (screenText(x, y).starts_with(text)) {
                if (!shown_)
                    shown_ = scripted.now;
                // The end is the start of the latest pause plus its length. A message first seen
                // at 1000 in a pause of 2000 ends at 3000 and was shown for 2000. Once it has
                // gone, a second showing no longer counts.
                if (!gone_)
                    until_ = scripted.now + duration;
            } else {
                gone_ = shown_.has_value();
            }
            offerTurn_(duration);
        };
    }
    // Puts back the handler found at construction, so clocks that overlap must end in the reverse
    // of the order in which they began.
    ~MessageClock() { scripted.onSleep = offerTurn_; }

    // Milliseconds, once the message has come and gone.
    u32 waitForItsEnd() {
        waitUntil([this] { return gone_; }, "the message to go");
        return shownFor();
    }

    // Also usable while the message is still up, as when the program leaves with it on the screen.
    // Gives 0 if it never appeared.
    u32 shownFor() const { return shown_ ? until_ - *shown_ : 0; }

private:
    std::function<void(u32)> offerTurn_;
    std::optional<u32> shown_;
    u32 until_ = 0;
    bool gone_ = false;
};

class GameStart : public ProgramTest {
protected:
    // Cards that load, so that no message of theirs covers the start's.
    GameStart() {
        for (const char* card : {"mcd001.mcr", "mcd002.mcr"})
            writeFile(folder / card, Bytes(128 * 1024));
    }

    // For a start that must show a message and leave with a status of failure, having closed
    // what it opened.
    void expectFailure(const std::string& file, int x, int y, const std::string& message,
                       bool fromGame = true) {
        const char* entry = file.ends_with(".svs") ? "LOAD GAME STATE" : "LOAD A GAME WITHOUT";
        playToStatus(1, [&] {
            // Starting from a running game means that there are already files open, which the
            // failing start has to close too.
            if (fromGame) {
                startDemo();
                openInGameMenu();
            }
            // The clock comes before the load, or the pause that first shows the message could be
            // missed.
            MessageClock clock(x, y, message);
            loadGame(file, entry);
            waitForText(x, y, message);
            // Runs as the program leaves. It refers to the clock and the message, which live until
            // awaitExit is done.
            scripted.onLeave = [&] {
                EXPECT_EQ(openFilesIn(folder.path()), std::vector<std::string>());
                // Two seconds to read it.
                EXPECT_GE(clock.shownFor(), 2000u) << message;
            };
            awaitExit();
        });
    }

    // A BIOS image that leaves a loop at the shell's address and jumps there.
    void writeShortBios() const {
        using namespace mips;
        // The stored word is a jump to its own address, so the processor stays at the shell's
        // entry once it gets there. The nop fills the delay slot of jr.
        const Code rom = {li(t0, biosShellEntry), li(t1, j(biosShellEntry)), sw(t1, 0, t0), jr(t0),
                          nop};
        writeFile(folder / "scph1001.bin",
                  {reinterpret_cast<const u8*>(rom.data()), 4 * rom.size()});
    }

    // What the rows of the start's messages show at any pause or frame until the game's picture.
    static std::set<std::string> textsUntilTheGame() {
        std::set<std::string> texts;
        // A picture counts only after a further frame, so one left over from an earlier game does
        // not end the wait.
        const u32 frames = scripted.frames;
        // From the pause or frame that the script is in.
        const auto gameShown = [&] {
            for (const int y : {100, 120})
                texts.insert(screenText(120, y));
            return scripted.frames > frames && screenPixel(0, screenHeight - 1) != 0;
        };
        if (!gameShown())
            waitUntil(gameShown, "the game's picture");
        return texts;
    }

    static std::vector<std::string> openFilesIn(const std::string& path) {
        std::vector<std::string> open;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            // A descriptor can be gone by the time its link is read. With the error code that
            // gives an empty path, which matches nothing, instead of an exception.
            std::error_code error;
            const std::string target = std::filesystem::read_symlink(entry, error);
            if (target.starts_with(path + "/"))
                open.push_back(target);
        }
        return open;
    }
};

} // namespace

TEST_F(GameStart, AMissingBiosImageFallsBackOnTheHighLevelBios) {
    play([&] {
        loadGame("demo.bin", "LOAD A GAME");
        waitForText(0, 100, "BIOS NOT FOUND: " + folder.path());
        waitForDemo();
        // This entry asks for a BIOS image and the folder has none, so the 1 comes from falling
        // back.
        EXPECT_EQ(Config.hleBios, 1);
    });
}

TEST_F(GameStart, TheHighLevelBiosSaysWhatItLoadsButNotThatItHasLoaded) {
    const std::string state = "demo.bin-240315-0342PM.svs";
    // A state boots as the last game did, though a BIOS image is at hand.
    writeShortBios();
    play([&] {
        loadGame("demo.bin");
        const auto disc = textsUntilTheGame();
        EXPECT_TRUE(disc.contains("LOADING BIOS"));
        EXPECT_FALSE(disc.contains("LOADED!"));

        ASSERT_EQ(SaveState((folder / state).c_str()), 0);
        openInGameMenu();
        loadGame(state, "LOAD GAME STATE");
        EXPECT_FALSE(textsUntilTheGame().contains("LOADED!"));
        // With scph1001.bin in the folder, a start that looked for an image would have left 0
        // here.
        EXPECT_EQ(Config.hleBios, 1);
    });
}

TEST_F(GameStart, AShortBiosImageIsRunToItsShell) {
    writeShortBios();
    play([&] {
        // The demo runs on the high-level BIOS first, so the image has to replace a kernel that is
        // already in memory.
        startDemo();
        openInGameMenu();
        loadGame("demo.bin", "LOAD A GAME");
        waitForText(120, 120, "LOADED!");
        EXPECT_EQ(screenText(120, 100), "LOADING BIOS");
        EXPECT_EQ(screenText(10, 130), "") << "the confirmation is cleared away";
        // The image has been run up to the shell by the time the message shows, before the first
        // frame of the game.
        EXPECT_EQ(psxRegs->pc, biosShellEntry);
        // The message stays two seconds before the game runs.
        const u32 shown = scripted.now;
        waitFrames(1);
        EXPECT_EQ(scripted.now - shown, 2000u);
        waitFrames(1);
        EXPECT_EQ(Config.hleBios, 0);
        // The high-level kernel keeps its signature at this offset. The image is far shorter than
        // 0x40000 bytes, so the rest must have been cleared for the word to be zero.
        EXPECT_EQ(peekGuest<u32>(resetVector + 0x40000), 0u);
    });
}

TEST_F(GameStart, ADiscFromEuropeRunsAtFiftyFramesASecond) {
    using namespace mips;
    writeFile(folder / "europe.bin",
              makeDisc({{"SYSTEM.CNF", bytesOf("BOOT = cdrom:\\SLES_012.34;1\r\n")},
                        {"SLES_012.34", makeExecutable({j(0x80010000), nop})}}));
    play([] {
        loadGame("europe.bin");
        waitFrames(2);
        // The default is 0, so the 1 comes from the disc, whose executable has the SLES prefix of
        // European releases. The frame rate follows from it.
        EXPECT_EQ(Config.pal, 1);
        EXPECT_EQ(scripted.frameRate, 50u);
    });
}

TEST_F(GameStart, CancellingTheRequesterKeepsTheRunningKernel) {
    play([] {
        startDemo();
        openInGameMenu();
        choose("FILE OPTIONS");
        choose("LOAD A GAME");
        press(button::select);
        // Choosing the entry for a BIOS image must not change the setting until a file has been
        // picked, since the game in memory still needs the high-level one.
        EXPECT_EQ(Config.hleBios, 1);
    });
}

TEST_F(GameStart, ADiscThatDoesNotBootLeavesTheProgram) {
    // Twenty raw sectors of zeros: the image opens, but there is nothing on it to boot.
    writeFile(folder / "empty.bin", Bytes(2352 * 20));
    expectFailure("empty.bin", 120, 120, "LOAD FAILED");
}

TEST_F(GameStart, AnImageThatDoesNotOpenLeavesTheProgram) {
    writeFile(folder / "unindexed.z", Bytes(100));
    expectFailure("unindexed.z", 0, 100, "Error Opening CDR Component");
}

TEST_F(GameStart, GuestMemoryThatCannotBeHadLeavesTheProgram) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer reserves the address space at start";
#endif
    if (hostHasRecompiler)
        GTEST_SKIP() << "qemu does not pass a limit of the address space on";
    playToStatus(1, [] {
        choose("FILE OPTIONS");
        choose("LOAD A GAME WITHOUT BIOS");
        openEntry("demo.bin");
        waitForText(10, 140, "PRESS START FOR YES");
        // Room for less than the 2 MiB of guest RAM. Memory that an earlier machine of this process
        // gave back would otherwise be handed out again within the limit.
        malloc_trim(0);
        // The first number in statm is the size of the address space in pages. The limit is set 1
        // MiB above it.
        unsigned long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = pages * sysconf(_SC_PAGESIZE) + (1 << 20);
        const rlimit addressSpace = {limit, limit};
        // Set only when the confirmation is on the screen, so that the menus have what they need
        // and the start is the first to ask for a large block.
        ASSERT_EQ(setrlimit(RLIMIT_AS, &addressSpace), 0);
        press(button::start);
        waitForText(0, 100, "Error allocating memory");
        awaitExit();
    });
}

TEST_F(GameStart, AStateThatDoesNotLoadAtStartLeavesTheProgram) {
    // The part before the date names an image that exists, so it is the content that gets refused
    // and not the name.
    writeFile(folder / "demo.bin-240315-0342PM.svs", Bytes(100));
    expectFailure("demo.bin-240315-0342PM.svs", 120, 120, "LOAD SAVE FAILED", false);
}

TEST_F(GameStart, ABiosImageSaysThatItLoadsAStateBeforeTheStateLoads) {
    writeShortBios();
    writeFile(folder / "demo.bin-240315-0342PM.svs", Bytes(100));
    playToStatus(1, [] {
        loadGame("demo.bin-240315-0342PM.svs", "LOAD GAME STATE");
        // Both messages appear in the same place, so waiting for them in turn also proves their
        // order.
        waitForText(120, 120, "LOADED!");
        EXPECT_EQ(screenText(120, 100), "LOADING SAVE STATE");
        waitForText(120, 120, "LOAD SAVE FAILED");
        awaitExit();
    });
}

TEST_F(GameStart, ADamagedStateIsRefusedAndTheGameGoesOn) {
    play([&] {
        startDemo();
        ASSERT_EQ(SaveState((folder / "whole.svs").c_str()), 0);
        const Bytes whole = readFile(folder / "whole.svs");
        Bytes flipped = whole;
        flipped[flipped.size() / 2] ^= 0x10;
        const Bytes stream = gunzipped(whole);
        Bytes otherKernel = stream;
        otherKernel[stateLayout::rom + 0x40003] = '2'; // Its record's signature is "HLE1".
        // The damage goes from crude to subtle: no gzip data at all; the eight-byte trailer and
        // one more byte cut off; one bit changed in the middle; a sound gzip file whose content
        // stops where the mdec part begins; and a complete state with the signature "HLE2".
        const std::pair<std::string, Bytes> damaged[] = {
            {"demo.bin-240315-0342PM.svs", Bytes(100)},
            {"demo.bin-240315-0343PM.svs", Bytes(whole.begin(), whole.end() - 9)},
            {"demo.bin-240315-0344PM.svs", flipped},
            {"demo.bin-240315-0345PM.svs", gzipped(std::span(stream).first(stateLayout::mdec))},
            {"demo.bin-240315-0346PM.svs", gzipped(otherKernel)},
        };
        for (const auto& [name, bytes] : damaged)
            writeFile(folder / name, bytes);

        openInGameMenu();
        // Copied while the menu holds the game still, so any difference after the refusals comes
        // from a load that wrote before it had checked the file.
        const Bytes ram(psxM, psxM + ramSize);
        choose("FILE OPTIONS");
        for (const auto& [name, bytes] : damaged) {
            choose("LOAD GAME STATE");
            MessageClock clock(0, 100, "LOAD SAVE FAILED");
            pick(name);
            // Waits until the message has gone, because the next choice needs the menu back on the
            // screen.
            EXPECT_GE(clock.waitForItsEnd(), 2000u) << name;
        }
        EXPECT_TRUE(Bytes(psxM, psxM + ramSize) == ram);
        choose("BACK");
        choose("EXIT MENU");
        const u32 frames = scripted.frames;
        waitFrames(2);
        EXPECT_EQ(packfile, folder / "/demo.bin");
        EXPECT_GT(scripted.frames, frames);
    });
}

TEST_F(GameStart, AStateWhoseNameDoesNotFitIsRefusedAndTheGameGoesOn) {
    // Picked in the start directory, the path is the folder, "//" and the name: here 260
    // characters, one more than fits beside a terminator.
    const std::string ending = "-240315-0342PM.svs";
    // The ending has 18 characters. With a folder path of 16, the image gets 260 - 16 - 2 - 18 =
    // 224, and the shorter one makes a path of 259.
    const std::string image(260 - folder.path().size() - 2 - ending.size(), 'x');
    const std::string shorterImage(image.size() - 1, 'w');
    // The first three name no game: nothing before the date, a file that is not there, and a
    // directory. Both long names have an image, so only their length sets them apart.
    const std::pair<std::string, std::string> refusals[] = {
        {"-240315-0342PM.svs", "STATE FILE NAME DOES NOT NAME A GAME"},
        {"gone.bin-240315-0342PM.svs", "STATE FILE NAME DOES NOT NAME A GAME"},
        {"saves-240315-0342PM.svs", "STATE FILE NAME DOES NOT NAME A GAME"},
        {image + ending, "STATE FILE PATH IS TOO LONG"},
        // One character shorter fits, and the empty file is refused as a state.
        {shorterImage + ending, "LOAD SAVE FAILED"},
    };
    mkdir((folder / "saves").c_str(), 0700);
    writeFile(folder / image, {});
    writeFile(folder / shorterImage, {});
    for (const auto& [name, message] : refusals)
        writeFile(folder / name, {});
    play([&] {
        startDemo();
        openInGameMenu();
        choose("FILE OPTIONS");
        for (const auto& [name, message] : refusals) {
            choose("LOAD GAME STATE");
            MessageClock clock(0, 100, message);
            pick(name);
            EXPECT_GE(clock.waitForItsEnd(), 2000u) << name;
        }
        choose("BACK");
        choose("EXIT MENU");
        waitFrames(2);
        // The path of the running game must survive the refusals, though each state named another
        // image.
        EXPECT_EQ(packfile, folder / "/demo.bin");
    });
}

TEST_F(GameStart, SixButtonsQuit) {
    play([] {
        startDemo();
        // 0xfc00 sets the six bits from 10 to 15, and the two volume buttons are given along with
        // them.
        awaitExit(0xfc00 | button::volumeDown | button::volumeUp);
    });
}
