/*
 * Creates SDL surfaces in memory for tests and reads them back pixel by pixel, so a test can draw
 * off screen and judge the result by a colour or by the number of lit pixels. Colours are mapped
 * in and out through the surface's own pixel format, so the helpers share no state and need only a
 * valid surface.
 */
#pragma once
// Surfaces and reads shared by the console library's tests.
#include "drv/console/PixelAccess.h"
#include "support/gui/Resources.h"

#include <SDL.h>

#include <memory>
#include <string>

namespace contest {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

inline Surface NewSurface(int w, int h, uint32_t format = SDL_PIXELFORMAT_ARGB8888)
{
    return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format));
}

inline void Fill(SDL_Surface* s, uint8_t r, uint8_t g, uint8_t b)
{
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
}

inline SDL_Color At(SDL_Surface* s, int x, int y)
{
    SDL_Color c{0, 0, 0, 0};
    SDL_GetRGBA(ReadPixel(s, x, y), s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// Pixels in the rectangle that are not black.
inline int Ink(SDL_Surface* s, int x, int y, int w, int h)
{
    int count = 0;
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) {
            const SDL_Color c = At(s, xx, yy);
            // The OR of the three channels is zero only for pure black, and alpha plays no part:
            // (0, 0, 1) counts as 1, opaque black as 0.
            count += (c.r | c.g | c.b) != 0 ? 1 : 0;
        }
    return count;
}

inline std::string ConsoleFontFile() { return guitest::GeneratedResourceDir() + "/ConsoleFont.png"; }

} // namespace contest
