// The menu: display and sound options, saving a state, and choosing a game.
#pragma once

// Returns 1 when a game has been started, and 0 when the user has left the menu.
int SelectGame();
