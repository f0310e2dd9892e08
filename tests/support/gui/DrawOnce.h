#pragma once
// One frame of a widget tree drawn by a GUI object of its own onto the renderer's target (cleared
// to black first, size width x height) and read back; the tree is left as it was found.
//
//   const guitest::Shot shot = guitest::DrawOnce(canvas->Renderer(), top, 1024, 768);
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"
#include "support/gui/Screenshot.h"

#include <guichan/widget.hpp>

namespace guitest {

inline Shot DrawOnce(SDL_Renderer* renderer, gcn::Widget& top, int width, int height)
{
    gcn::SDLTextureGraphics graphics;
    graphics.setTarget(renderer, width, height);
    gcn::TGui screen;
    screen.setGraphics(&graphics);
    screen.setTop(&top);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    screen.draw();
    Shot shot = Capture(renderer);
    screen.setTop(nullptr);
    return shot;
}

} // namespace guitest
