#pragma once
// Paints a full-screen skin of the betting board (see SkinPainter.cpp).
#include <SDL_rect.h>
#include <SDL_surface.h>

#include <cstdint>
#include <functional>
#include <string>

namespace assetgen {

// state: 0 normal, 1 hover, 2 win, 3 disabled. cell draws a filled, bordered cell with its text.
// layoutVariant: the layout whose own board tables are painted; the stand-in board's table for a
// layout without them (and for 0).
bool PaintSkin(SDL_Surface* target, int layoutVariant, int screenW, int screenH, bool doubleZero, bool track, int state,
               const std::function<void(SDL_Surface*, const SDL_Rect&, uint32_t, const std::string&)>& cell);

} // namespace assetgen
