#include "frontend/program.h"

#include "common/config.h"
#include "core/cpu_core.h"
#include "frontend/menu.h"
#include "platform/gp2x.h"
#include "spu/spu.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <unistd.h>

namespace {

// Enters the program's directory and bases the settings on it.
bool settleIn(std::string_view programPath) {
    if (const auto slash = programPath.rfind('/'); slash != std::string_view::npos) {
        // Where it cannot be entered, the current directory serves.
        std::ignore = chdir(std::string(programPath.substr(0, slash + 1)).c_str());
    }
    char directory[pathSize];
    return getcwd(directory, sizeof directory) && setDefaultConfig(directory);
}

void showInGameMenu() {
    SPU_silence();
    const HostScreen game = *gp2x_sdlwrapper_screen;
    gp2x_change_res(screenWidth, screenHeight);
    SelectGame();
    gp2x_change_res(game.width, game.height);
}

} // namespace

void runProgram(const char* programPath) {
    if (!settleIn(programPath)) {
        std::fputs("molvane: the path of the program's directory is too long\n", stderr);
        gp2x_leave(EXIT_FAILURE);
    }
    gp2x_init(true);
    if (!SelectGame())
        gp2x_leave(EXIT_SUCCESS);

    // Execute returns for the menu's hot key alone. The same game goes on afterwards, or another.
    molvane_emulating = 1;
    for (;;) {
        psxCpu->Execute();
        showInGameMenu();
    }
}
