#pragma once
// A render-target texture filled with one colour, made on the thread that owns the renderer (the
// draw thread) through the station's canvas, as the station makes its textures. The renderer's
// target is put back and its draw colour left cleared, as the GUI module expects between components.
#include "fwk/platform/TCanvas.h"

#include <SDL.h>

namespace toolsupport {

inline SDL_Texture* CreateFilledTexture(SDL_Renderer* renderer, int w, int h, SDL_Color colour)
{
    using wsfwk_sdl2::TCanvas;
    SDL_Texture* texture = TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (texture == nullptr)
        return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    TCanvas::SetTarget(renderer, texture);
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
    TCanvas::Clear(renderer);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    TCanvas::SetTarget(renderer, previous);
    return texture;
}

} // namespace toolsupport
