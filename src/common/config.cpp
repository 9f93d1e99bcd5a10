/*
 * Resets the global settings to fixed defaults and builds the file paths from the program's
 * directory.
 */
#include "common/config.h"

#include <string>

namespace {

bool setPath(char (&path)[pathSize], std::string_view text) {
    // The terminator needs a place too, so 255 characters is the longest path.
    if (text.size() >= pathSize)
        return false;
    path[text.copy(path, text.size())] = '\0';
    return true;
}

} // namespace

bool setDefaultConfig(std::string_view programDirectory) {
    Config = {};
    Config.regionAuto = 1;
    Config.cddaOff = 1;
    Config.spuIrqAlways = 1;

    const std::string directory(programDirectory);
    // The first path that does not fit ends the chain, and the later ones stay empty.
    return setPath(gamepath, directory) && setPath(Config.biosDir, directory) &&
           setPath(Config.biosName, "/scph1001.bin") &&
           setPath(Config.mcd1Path, directory + "/mcd001.mcr") &&
           setPath(Config.mcd2Path, directory + "/mcd002.mcr");
}
