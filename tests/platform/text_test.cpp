// StartScreen.WarnsWithoutPriorityAndWaitsForStartAlone needs the program's first call of
// gp2x_init, which shows the start screen once for the whole run by design: it passes once in a
// process, as ctest gives it, but not when repeated in one. The other fixtures open the screen
// without it.
#include "common/config.h"
#include "platform/glyphs.h"
#include "platform/gp2x.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "support/screen.h"
#include "support/scripted_device.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <span>

namespace {

class Text : public testing::Test {
protected:
    Text() { openScriptedScreen(); }
};

// A glyph is glyphHeight bytes, one for each row from the top. With ten rows, 'A' (65) takes bytes
// 650 to 659. The character must be below glyphCount, or the range leaves the font.
std::vector<u8> glyph(int c) {
    return {gp2x_fontf.begin() + c * glyphHeight, gp2x_fontf.begin() + (c + 1) * glyphHeight};
}

} // namespace

TEST(Font, EveryPrintableCharacterHasAShapeOfItsOwn) {
    EXPECT_EQ(glyph('A'), (std::vector<u8>{0, 0x08, 0x14, 0x22, 0x22, 0x3e, 0x22, 0x22, 0, 0}));
    std::set<std::vector<u8>> ascii;
    for (int c = 0; c < glyphCount; ++c) {
        const bool blank = c == ' ' || (c >= 127 && c <= 160);
        EXPECT_EQ(glyph(c) == std::vector<u8>(glyphHeight), blank) << c;
        // Inserting fails on a shape already in the set. The tests before it keep characters
        // outside space to tilde from being inserted, so those may share shapes.
        EXPECT_TRUE(c < ' ' || c > '~' || ascii.insert(glyph(c)).second) << c;
        // Six pixels wide: bits 5 to 0 of each row.
        EXPECT_TRUE(std::ranges::all_of(glyph(c), [](u8 row) { return row < 0x40; })) << c;
    }
}

TEST_F(Text, ThePenFollowsControlCharactersAndIsKept) {
    // The newline goes to (10, 30) for "cd7", and the return puts X over c. The \b then takes the
    // pen from (16, 30) to (10, 20), where Y replaces a.
    gp2x_printf(nullptr, 10, 20, "ab\ncd%d\rX\bY", 7);
    // A coordinate of -1 keeps the pen's: Y left x at 16, so Z lands at (16, 40), and the next
    // call keeps y at 40. The "!" at 100 is 84 pixels, or 14 characters, from Z.
    gp2x_printf(nullptr, -1, 40, "Z");
    gp2x_printf(nullptr, 100, -1, "!");
    EXPECT_EQ(screenText(10, 20), "Yb");
    EXPECT_EQ(screenText(10, 30), "Xd7");
    EXPECT_EQ(screenText(16, 40), "Z             !");
    // Zero is a place like any other, not the pen's.
    gp2x_printf(nullptr, 0, 0, "Q");
    EXPECT_EQ(screenText(0, 0), "Q");
}

TEST_F(Text, AFontThatIsNotSolidLeavesTheBackground) {
    gp2x_font font;
    gp2x_printf_init(&font, 6, 10, gp2x_fontf.data(), 0xf800, 0x001f, 1);
    // The space, drawn while the font is solid, paints its cell in 0x001f for the next character
    // to leave alone.
    gp2x_printf(&font, 0, 0, " ");
    font.solid = 0;
    // With another background colour, a wrongly painted background would show as 0 at (1, 1).
    font.bg = 0;
    gp2x_printf(&font, 0, 0, "A");
    // Row 1 of 'A' is 0x08. Bit 5 is the leftmost column, so bit 3 is column 2.
    EXPECT_EQ(screenPixel(2, 1), 0xf800);
    EXPECT_EQ(screenPixel(1, 1), 0x001f);
}

TEST_F(Text, RunsOnPastTheRightEdgeAndStopsAtTheBottom) {
    gp2x_printf(nullptr, 314, 0, "AB");
    // A fills columns 314 to 319. B starts at column 320, which in memory is column 0 of the next
    // row.
    EXPECT_EQ(screenText(0, 1)[0], 'B');
    gp2x_printf(nullptr, 300, 235, "%5000d\n\nA", 1);
    // The text is cut to 4095 characters, so the newlines and the A are never reached. The pen
    // still moves on for each character, to 24870, though drawing ran out of screen long before.
    EXPECT_EQ(gp2x_default_font.x, 300 + 6 * 4095);
}

TEST_F(Text, TheClearAndTheTextKeepToTheRowsOfAPaddedSurface) {
    scripted.rowPadding = 8;
    gp2x_change_res(320, 240);
    const HostScreen& screen = *gp2x_sdlwrapper_screen;
    // 320 pixels and 8 of padding make 328, or 656 bytes.
    ASSERT_EQ(screen.pitch, 656);
    const std::span<u16> memory(screen.pixels, 328 * 240);
    std::ranges::fill(memory, 0xffff);
    gp2x_video_RGB_clearscreen16();
    // The clear covers the padding too: all 78720 pixels, not just the 76800 in view.
    EXPECT_EQ(std::ranges::count(memory, 0), std::ssize(memory));

    gp2x_printf(nullptr, 0, 230, "AB");
    EXPECT_EQ(screenText(0, 230), "AB");
}

TEST_F(Text, AMessageIsFormattedOnceCutAndEchoed) {
    Config.echoMessages = 1;
    testing::internal::CaptureStdout();
    // The argument holds a %s of its own, which a second pass of formatting would try to expand.
    SysPrintf("Error loading %s", "100%s.bin");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error loading 100%s.bin");
    EXPECT_EQ(screenText(0, 100), "Error loading 100%s.bin");

    // Unechoed, it is still shown.
    Config.echoMessages = 0;
    testing::internal::CaptureStdout();
    SysPrintf("Not echoed, but shown all the same");
    EXPECT_EQ(screenText(0, 100), "Not echoed, but shown all the same");
    SysPrintf("%2000d", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(std::string(__sysmsg).size(), 1023u);
}

TEST(StartScreen, WarnsWithoutPriorityAndWaitsForStartAlone) {
    scripted.priorityGranted = false;
    // Every button but start is held, so a wait that any button could end would stop too soon.
    scripted.held = ~button::start;
    std::vector<u32> pauses;
    scripted.onSleep = [&](u32 duration) {
        EXPECT_EQ(screenText(20, 0), "ERROR: MUST BE A SUPER USER TO SET PRIORITY");
        pauses.push_back(duration);
        if (pauses.size() == 3) {
            EXPECT_EQ(screenText(20, 110), "PRESS START TO SET OPTIONS AND CONTINUE");
            EXPECT_EQ(screenText(50, 130), "CPU WILL BE SET TO: 533");
            scripted.held = button::start;
        }
    };
    gp2x_init(true);
    // The warning stays up for 100000, then the options screen polls every 150. Start is held only
    // from the third pause, so the read after it ends the wait.
    EXPECT_EQ(pauses, (std::vector<u32>{100000, 150, 150}));
    EXPECT_EQ(screenPicture(), Picture(320 * 240));
}
