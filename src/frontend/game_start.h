// From the user's pick to a machine that is ready to run, and back to a state file.
#pragma once

#include <string_view>

constexpr char stateFileSuffix[] = ".svs";

// Starts the game of a disc image, or of a state file, in place of a running one. Returns false
// when the path is refused, which changes nothing. Any later failure leaves the program, because
// the game that ran before is gone by then.
bool startGame(std::string_view path, bool hleBios);

void stopGame();

// Writes a state file beside the running game's image, named for the local time.
bool saveGame();
