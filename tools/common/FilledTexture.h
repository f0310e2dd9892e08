#pragma once
// A render-target texture filled with one colour, made on the thread that owns the renderer (the
// draw thread). The renderer's target is put back and its draw colour left cleared, as the GUI
// module expects between components.
#include <SDL.h>

namespace toolsupport {

inline SDL_Texture* CreateFilledTexture(SDL_Renderer* renderer, int w, int h, SDL_Color colour)
{
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (texture == nullptr)
        return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, texture);
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_SetRenderTarget(renderer, previous);
    return texture;
}

} // namespace toolsupport
