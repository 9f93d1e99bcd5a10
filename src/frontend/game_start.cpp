#include "frontend/game_start.h"

#include "cdrom/disc_boot.h"
#include "common/config.h"
#include "common/file_name.h"
#include "frontend/pages.h"
#include "machine/components.h"
#include "machine/machine.h"
#include "machine/state_file.h"
#include "platform/gp2x.h"
#include "platform/messages.h"
#include "platform/text.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a state file's name adds to the path of its disc image.
constexpr std::size_t stateEndingLength = std::string_view("-240315-0342PM.svs").size();

char svsfilename[260];
std::string imagePath; // What `packfile` points into.

bool isReadableFile(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(path.c_str(), R_OK) == 0;
}

bool refuse(const char* reason) {
    SysPrintf("%s", reason);
    gp2x_timer_delay(failurePause);
    return false;
}

[[noreturn]] void leaveAfterMessage() {
    gp2x_timer_delay(failurePause);
    gp2x_video_RGB_clearscreen16();
    gp2x_leave(EXIT_FAILURE);
}

// A start that fails once its components are up stops them and the core before it leaves: on the
// handheld the launcher takes the process over, and would inherit the open disc image and sound
// device.
[[noreturn]] void abandonStart() {
    stopGame();
    leaveAfterMessage();
}

[[noreturn]] void fail(const char* message) {
    gp2x_printf(nullptr, 120, 120, "%s", message);
    abandonStart();
}

void bootDisc() {
    if (SysInit() != 0)
        leaveAfterMessage();
    if (InitComponents() != 0)
        abandonStart();
    psxReset();
    CheckCdrom();

    if (!Config.hleBios) {
        // A BIOS image boots the disc itself, once the core runs.
        gp2x_printf(nullptr, 120, 120, "LOADED!");
        gp2x_timer_delay(2000);
    } else if (LoadCdrom() != 0) {
        fail("LOAD FAILED");
    }
}

} // namespace

bool startGame(std::string_view path, bool hleBios) {
    gp2x_video_RGB_clearscreen16();
    const bool isState = hasSuffix(path, stateFileSuffix);
    if (isState) {
        // The running game is shut down before the state's own starts, and nothing brings it back:
        // a state whose disc image cannot be found is refused while it still runs.
        if (baseName(path).size() <= stateEndingLength ||
            !isReadableFile(std::string(path.substr(0, path.size() - stateEndingLength))))
            return refuse("STATE FILE NAME DOES NOT NAME A GAME");
        if (path.size() >= sizeof svsfilename)
            return refuse("STATE FILE PATH IS TOO LONG");
        svsfilename[path.copy(svsfilename, path.size())] = '\0';
        // Nor is a damaged or cut-short file let end the game that runs.
        if (molvane_emulating && VerifyState(svsfilename) != 0)
            return refuse("LOAD SAVE FAILED");
        path.remove_suffix(stateEndingLength);
    }
    gp2x_printf(nullptr, 120, 100, "%s", isState ? "LOADING SAVE STATE" : "LOADING BIOS");

    if (molvane_emulating)
        stopGame();
    imagePath = path;
    packfile = imagePath.c_str();
    Config.hleBios = hleBios;

    bootDisc();
    if (isState && LoadState(svsfilename) != 0)
        fail("LOAD SAVE FAILED");
    return true;
}

void stopGame() {
    psxShutdown();
    CloseComponents();
}

bool saveGame() {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char stamp[stateEndingLength];
    std::strftime(stamp, sizeof stamp, "%y%m%d-%I%M%p", &local);

    // A file whose path is too long could not be loaded again.
    char path[sizeof svsfilename];
    const int length = std::snprintf(path, sizeof path, "%s-%s.svs", packfile, stamp);
    return length < std::ssize(path) && SaveState(path) == 0;
}
