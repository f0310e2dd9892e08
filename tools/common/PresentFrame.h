#pragma once
// The end of a benchmark frame as the GUI module ends its frames: one pixel of the target read back
// (so the renderer has finished the frame), the target copied to the window and presented, the
// target made current again and cleared.
#include <SDL.h>

namespace toolsupport {

// The pixel read, for the caller to keep from being optimised away.
inline Uint32 PresentFrame(SDL_Renderer* renderer, SDL_Texture* target)
{
    Uint32 pixel = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, target, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    SDL_SetRenderTarget(renderer, target);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_RenderClear(renderer);
    return pixel;
}

} // namespace toolsupport
