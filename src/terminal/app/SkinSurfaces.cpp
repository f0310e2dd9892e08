#include "app/SkinSurfaces.h"

#include <SDL_surface.h>

SDL_Surface* gScreenNormalSurface = nullptr;
SDL_Surface* gScreenHoverSurface = nullptr;
SDL_Surface* gScreenWinSurface = nullptr;
SDL_Surface* gScreenDisableSurface = nullptr;
SDL_Surface* gTrackNormalSurface = nullptr;
SDL_Surface* gTrackHoverSurface = nullptr;
SDL_Surface* gTrackWinSurface = nullptr;
SDL_Surface* gTrackDisableSurface = nullptr;

namespace station {

void FreeSkinSurfaces()
{
    for (SDL_Surface** s : {&gScreenNormalSurface, &gScreenHoverSurface, &gScreenWinSurface, &gScreenDisableSurface,
                            &gTrackNormalSurface, &gTrackHoverSurface, &gTrackWinSurface, &gTrackDisableSurface}) {
        if (*s != nullptr)
            SDL_FreeSurface(*s);
        *s = nullptr;
    }
}

} // namespace station
