// The SDL set-up that the handheld and the desktop share.
#pragma once

#include <SDL.h>

// Starts SDL's video and the other subsystems named, and opens a 16-bit surface that reports no
// mouse or window events. Null, with SDL's reason on standard error, when there is none.
SDL_Surface* openSdlSurface(Uint32 otherSubsystems, int width, int height, Uint32 surfaceFlags);
