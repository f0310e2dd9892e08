/*
 * Keeps the skin pictures in global pointers and hands them out through a skin source with no
 * state of its own. GetSkin reads the pointers at each call, so a load or a free shows at the next
 * request.
 */
#include "app/SkinSurfaces.h"

#include "gui/comp/ISkinSource.h"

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

namespace {

class SurfaceSkins : public ISkinSource {
public:
    SDL_Surface* GetSkin(View view, Look look) const override
    {
        // Any view other than Track gets the board's pictures.
        const bool track = view == View::Track;
        switch (look) {
        case Look::Normal: return track ? gTrackNormalSurface : gScreenNormalSurface;
        case Look::Hover: return track ? gTrackHoverSurface : gScreenHoverSurface;
        case Look::Disabled: return track ? gTrackDisableSurface : gScreenDisableSurface;
        }
        // The win pictures are not served here; a look without a case answers null.
        return nullptr;
    }
};

} // namespace

const ISkinSource& SkinSource()
{
    static const SurfaceSkins skins;
    return skins;
}

void FreeSkinSurfaces()
{
    // Each pointer needs its own reference: one surface held in two of them would be freed twice.
    // Nulling makes a repeated call harmless.
    for (SDL_Surface** s : {&gScreenNormalSurface, &gScreenHoverSurface, &gScreenWinSurface, &gScreenDisableSurface,
                            &gTrackNormalSurface, &gTrackHoverSurface, &gTrackWinSurface, &gTrackDisableSurface}) {
        if (*s != nullptr)
            SDL_FreeSurface(*s);
        *s = nullptr;
    }
}

} // namespace station
