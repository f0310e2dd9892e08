#pragma once
// Draws onto a target texture and puts the renderer's previous target back (the board's chips and
// buttons paint their pictures this way).
#include "fwk/platform/TCanvas.h"

#include <SDL.h>

class TargetScope {
public:
    TargetScope(SDL_Renderer* renderer, SDL_Texture* target) : mRenderer(renderer), mPrevious(SDL_GetRenderTarget(renderer))
    {
        wsfwk_sdl2::TCanvas::SetTarget(renderer, target);
    }
    ~TargetScope() { wsfwk_sdl2::TCanvas::SetTarget(mRenderer, mPrevious); }
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;

private:
    SDL_Renderer* mRenderer;
    SDL_Texture* mPrevious;
};
