#pragma once
// The end of a benchmark frame as the GUI module ends its frames: drawn straight into the window,
// one pixel read back (so the renderer has finished the frame), presented, and the window cleared
// for the next frame.
#include <SDL.h>

namespace toolsupport {

// The pixel read, for the caller to keep from being optimised away.
inline Uint32 PresentFrame(SDL_Renderer* renderer)
{
    Uint32 pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    SDL_RenderPresent(renderer);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    return pixel;
}

} // namespace toolsupport
