/*
 * Opens the 16-bit screen, starting SDL only when video is not yet up, then mutes a set of events
 * and hides the cursor.
 */
#include "platform/sdl_video.h"

#include <cstdio>
#include <initializer_list>

SDL_Surface* openSdlSurface(Uint32 otherSubsystems, int width, int height, Uint32 surfaceFlags) {
    const bool started = SDL_WasInit(SDL_INIT_VIDEO) ||
                         SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE | otherSubsystems) == 0;
    // SDL owns this surface: callers must not free it, and a later mode change may replace it.
    SDL_Surface* surface = started ? SDL_SetVideoMode(width, height, 16, surfaceFlags) : nullptr;
    if (!surface) {
        std::fprintf(stderr, "molvane: cannot open the screen: %s\n", SDL_GetError());
        return nullptr;
    }

    for (const Uint8 type : {SDL_ACTIVEEVENT, SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN,
                             SDL_MOUSEBUTTONUP, SDL_SYSWMEVENT, SDL_VIDEORESIZE, SDL_USEREVENT})
        SDL_EventState(type, SDL_IGNORE);
    SDL_ShowCursor(SDL_DISABLE);
    return surface;
}
