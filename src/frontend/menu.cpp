/*
 * Runs the menu as a loop that redraws the current page on each pass and lets the entry under the
 * cursor act on the buttons read for that pass. Drawing and input share one call: an entry takes
 * the next row, prints its text there and gets the buttons only if the cursor is on that row. A
 * link sets the page for the next pass. An entry that ends the menu stores a result, which the
 * loop returns once the page's entries have run.
 */
#include "frontend/menu.h"

#include "common/config.h"
#include "frontend/file_requester.h"
#include "frontend/game_start.h"
#include "frontend/pages.h"
#include "gpu/gpu.h"
#include "platform/gp2x.h"
#include "platform/text.h"
#include "spu/spu.h"

#include <algorithm>
#include <optional>

namespace {

// Read in pairs with the table below, by the same index. The steps are sorted by the quotient and
// not by the count: 3/5 comes before 2/3.
constexpr int skipCountTable[] = {0, 1, 3, 2, 4, 7, 10, 15, 17};
constexpr int skipRateTable[] = {1, 2, 5, 3, 5, 8, 11, 16, 18};
constexpr int lastSkipValue = std::ssize(skipCountTable) - 1;
// Kept outside Menu, which is made anew for each visit, so the chosen step is still there next
// time.
int skipValue = 0;

constexpr int widestInterlace = 7;

constexpr JoystickKeyBits anyToggleKey = button::b | button::left | button::right;

constexpr int rowY(int row) {
    return 40 + lineHeight * row;
}

const char* onOff(bool on) {
    return on ? "ON" : "OFF";
}

// Every pass draws a page anew, entry by entry, and each entry acts on the buttons as it is drawn.
class Menu {
public:
    int run();

private:
    // `rowCount` has to match the number of entries that the method draws. It bounds the cursor,
    // so a smaller one would put the last entries out of reach.
    struct Page {
        void (Menu::*entries)();
        int rowCount;
    };

    void mainEntries();
    void graphicsEntries();
    void soundEntries();
    void fileEntries();

    static constexpr Page mainPage = {&Menu::mainEntries, 4};
    static constexpr Page graphicsPage = {&Menu::graphicsEntries, 9};
    static constexpr Page soundPage = {&Menu::soundEntries, 2};
    static constexpr Page filePage = {&Menu::fileEntries, 5};

    // Draws the next entry. Returns the buttons if the cursor is on it, else none.
    JoystickKeyBits entry(const char* format, auto... values) {
        const int row = nextRow_++;
        gp2x_printf(nullptr, 80, rowY(row), format, values...);
        return row == row_ ? keys_ : 0;
    }

    bool command(const char* text) { return entry("%s", text) & button::b; }

    void link(const char* text, const Page& page) {
        if (command(text))
            nextPage_ = &page;
    }

    // The text is drawn before the flag flips, so the new value shows on the next pass. The flag
    // has to be 0 or 1 for the flip to turn it off again.
    void toggle(const char* format, u8& flag, JoystickKeyBits keys = button::b) {
        if (entry(format, onOff(flag)) & keys)
            flag ^= 1;
    }

    void pickGame(const char* suffix, bool hleBios);

    const Page* nextPage_ = &mainPage;
    int row_ = 0;
    int nextRow_ = 0;
    JoystickKeyBits keys_ = 0;
    // Empty while the menu goes on.
    std::optional<int> result_;
};

int Menu::run() {
    for (;;) {
        // Kept for the whole pass, because a link may change `nextPage_` while the entries are
        // drawn.
        const Page* page = nextPage_;
        beginPage();
        keys_ = gp2x_joystick_read();
        gp2x_printf(nullptr, 10, rowY(row_), "----> ");
        if ((keys_ & button::up) && row_ > 0)
            --row_;
        if ((keys_ & button::down) && row_ < page->rowCount - 1)
            ++row_;

        nextRow_ = 0;
        (this->*page->entries)();
        if (result_)
            return *result_;
        // The old row may lie beyond the end of the new page: row 8 of the graphics page has no
        // match among the 4 rows of the main one.
        if (nextPage_ != page)
            row_ = 0;
        pauseAfterPass(keys_, 100, 250);
    }
}

void Menu::mainEntries() {
    link("GRAPHICS OPTIONS", graphicsPage);
    link("SOUND OPTIONS", soundPage);
    link("FILE OPTIONS", filePage);
    if (command("EXIT MENU")) {
        gp2x_video_RGB_clearscreen16();
        result_ = 0;
    }
}

void Menu::graphicsEntries() {
    toggle("Show FPS                 %s", displayFrameInfo, anyToggleKey);
    toggle("Show GPU Stats           %s", displayGpuStats, anyToggleKey);
    toggle("Display Video Memory     %s", displayVideoMemory);
    toggle("Set NULL GPU             %s", activeNullGPU);

    // A mask of rows: 0, 1, 3, 7 and round again.
    int& mask = linesInterlace_user;
    const JoystickKeyBits interlaceKeys = entry("Interlace Count          %d", mask);
    if (interlaceKeys & button::left)
        mask = mask == 0 ? widestInterlace : mask / 2;
    // Shifts in one more set bit, so 3 becomes 7, and halving takes it out again.
    if (interlaceKeys & button::right)
        mask = mask == widestInterlace ? 0 : mask * 2 + 1;

    toggle("Frame Limit              %s", enableFrameLimit);

    const JoystickKeyBits skipKeys = entry("Frame Skip               %d/%d", skipCount, skipRate);
    if (skipKeys & button::left)
        skipValue = std::max(skipValue - 1, 0);
    if (skipKeys & button::right)
        skipValue = std::min(skipValue + 1, lastSkipValue);
    // Stored on every pass over this page, pressed or not, so the tables replace whatever the two
    // held before.
    skipCount = skipCountTable[skipValue];
    skipRate = skipRateTable[skipValue];

    toggle("Abe's Oddysee Fix        %s", enableAbbeyHack);
    link("<-Back", mainPage);
}

void Menu::soundEntries() {
    if (entry("SOUND IS %s", onOff(!iSoundMuted)) & anyToggleKey)
        iSoundMuted = !iSoundMuted;
    link("BACK", mainPage);
}

void Menu::fileEntries() {
    // These take time, so the whole page is drawn first.
    const bool save = command("SAVE GAME STATE");
    const bool loadState = command("LOAD GAME STATE");
    const bool loadWithBios = command("LOAD A GAME");
    const bool loadWithoutBios = command("LOAD A GAME WITHOUT BIOS");
    link("BACK", mainPage);

    // The cursor is on one row, so at most one of the four is true. Saving does nothing while no
    // game runs.
    if (save && molvane_emulating) {
        gp2x_printf(nullptr, 0, 0, "%s", saveGame() ? "Saved!" : "Error Saving!");
        gp2x_timer_delay(1000);
    } else if (loadState) {
        // A state keeps the BIOS choice in force, since startGame overwrites the setting with what
        // it is given.
        pickGame(stateFileSuffix, Config.hleBios);
    } else if (loadWithBios || loadWithoutBios) {
        pickGame(nullptr, loadWithoutBios);
    }
}

void Menu::pickGame(const char* suffix, bool hleBios) {
    // Time to let go of B, which would pick the requester's first entry.
    gp2x_timer_delay(2000);
    const auto path = FileReq(nullptr, suffix);
    // After a cancelled pick or a refused path the result stays empty, and the file page is drawn
    // again.
    if (path && startGame(*path, hleBios))
        result_ = 1;
}

} // namespace

int SelectGame() {
    return Menu().run();
}
