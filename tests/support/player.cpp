/*
 * Runs the program on the calling thread and the user's script on a second one, with a single turn
 * passing between them. A wait in the script stores a condition and gives the turn away; the
 * program tests that condition at each pause and frame end, and hands the turn back once it holds.
 * The two sides thus alternate, and the plain variables they share need no lock of their own. The
 * menu helpers are built from these waits and from text read off the screen.
 */
#include "support/player.h"

#include "frontend/program.h"
#include "platform/gp2x.h"
#include "support/screen.h"
#include "support/scripted_device.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace player {
namespace {

// Pauses and frames that one wait may take.
constexpr int patience = 3000;

// Never destroyed: the program may end the process while the script is waiting its turn.
struct Turns {
    std::mutex mutex;
    std::condition_variable changed;
    bool scriptRuns = false;
};
Turns& turns = *new Turns;

// True at first, so the script begins at the program's first pause or frame.
std::function<bool()> awaited = [] { return true; };
bool scriptEnded = false;
u32 reads = 0;

void handTo(bool script) {
    const std::lock_guard lock(turns.mutex);
    turns.scriptRuns = script;
    turns.changed.notify_one();
}

void awaitTurn(bool script) {
    std::unique_lock lock(turns.mutex);
    turns.changed.wait(lock, [=] { return turns.scriptRuns == script; });
}

void offerTurn() {
    if (!awaited())
        return;
    handTo(true);
    awaitTurn(false);
    if (scriptEnded)
        gp2x_leave(EXIT_SUCCESS);
}

// _Exit skips the atexit handlers, which could otherwise put a status of their own in place of
// this one.
[[noreturn]] void giveUp(const std::string& what) {
    std::fprintf(stderr, "gave up waiting for %s; the screen says:\n", what.c_str());
    for (int y = 0; y < screenHeight; y += 10)
        std::fprintf(stderr, "%s\n", screenText(y < 40 ? 0 : 80, y).c_str());
    std::_Exit(gaveUp);
}

// The text may begin in any of the first five columns; a failed find gives npos, far above 5.
int findRow(int x, int firstY, const std::string& text) {
    for (int y = firstY; y < screenHeight; y += 10) {
        if (screenText(x, y).find(text) < 5)
            return y;
    }
    return -1;
}

} // namespace

void play(const std::string& folder, const std::function<void()>& script) {
    scripted.onRead = [] { ++reads; };
    scripted.onSleep = [](u32) { offerTurn(); };
    scripted.onFrame = offerTurn;
    std::thread([&] {
        awaitTurn(true);
        script();
        scriptEnded = true;
        handTo(false);
    }).detach();
    runProgram((folder + "/molvane").c_str());
}

void waitUntil(const std::function<bool()>& condition, const std::string& what) {
    int turnsLeft = patience;
    // Refers to locals of this call, which stay alive because the script blocks below until the
    // condition has held.
    awaited = [&] {
        if (turnsLeft-- == 0)
            giveUp(what);
        return condition();
    };
    handTo(false);
    awaitTurn(true);
}

void waitForText(int x, int y, const std::string& text) {
    const auto shown = [&] { return screenText(x, y).starts_with(text); };
    if (!shown())
        waitUntil(shown, text);
}

void waitFrames(u32 count) {
    const u32 last = scripted.frames + count;
    waitUntil([=] { return scripted.frames == last; }, "frames");
}

void press(JoystickKeyBits keys) {
    scripted.held = keys;
    waitUntil([before = reads] { return reads != before; }, "a read of the buttons");
    scripted.held = 0;
}

void hold(JoystickKeyBits keys, u32 frames) {
    scripted.held = keys;
    waitFrames(frames);
    scripted.held = 0;
}

void settle() {
    press(0);
}

u32 pausesAfter(JoystickKeyBits keys) {
    press(keys);
    // The sleep hook runs before the clock moves: a pause of 150 right after the first read is
    // still ahead here and counts in full, while the pause after the next read does not.
    const u32 start = scripted.now;
    settle();
    return scripted.now - start;
}

void passStartScreen() {
    waitForText(20, 110, "PRESS START");
    press(button::start);
}

void openInGameMenu() {
    press(button::volumeDown | button::volumeUp);
    waitForText(80, 40, "GRAPHICS OPTIONS");
}

void moveTo(const std::string& text) {
    settle();
    const int wanted = findRow(80, 40, text);
    if (wanted < 0)
        giveUp(text);
    // The cursor's row is read once and then counted, ten pixels a press: from 60 to 80 takes two
    // presses down.
    for (int y = findRow(10, 40, "---->"); y != wanted; y += y < wanted ? 10 : -10)
        press(y < wanted ? button::down : button::up);
}

void choose(const std::string& text) {
    moveTo(text);
    press(button::b);
}

void openEntry(const std::string& name) {
    settle();
    // Only the first 29 characters are compared, so a longer name is matched by its beginning.
    for (int rows = 0; screenText(140, findRow(80, 100, "-->")) != name.substr(0, 29); ++rows) {
        if (rows == 100)
            giveUp(name);
        press(button::down);
    }
    press(button::b);
}

void pick(const std::string& name) {
    openEntry(name);
    waitForText(10, 140, "PRESS START FOR YES");
    press(button::start);
}

void loadGame(const std::string& name, const std::string& entry) {
    choose("FILE OPTIONS");
    choose(entry);
    pick(name);
}

void waitForDemo() {
    waitFrames(1);
    waitUntil([] { return screenPixel(0, screenHeight - 1) != 0; }, "the demo's picture");
}

} // namespace player
