#pragma once
// Paints a full-screen skin of the betting board (see SkinPainter.cpp).
#include <SDL_rect.h>
#include <SDL_surface.h>

#include <cstdint>
#include <functional>
#include <string>

namespace assetgen {

// The pens a skin is painted with: a filled, bordered cell with its text centred (a clear fill draws
// the text alone), and a filled disc in its rectangle.
struct SkinPens {
    std::function<void(SDL_Surface*, const SDL_Rect&, uint32_t, const std::string&)> cell;
    std::function<void(SDL_Surface*, const SDL_Rect&, uint32_t)> disc;
    // A caption printed on the felt beside a meter: its text as tall as the rectangle holds.
    std::function<void(SDL_Surface*, const SDL_Rect&, uint32_t, const std::string&)> caption;
    // The text alone, turned a quarter (read from the bottom up), as large as the rectangle holds.
    std::function<void(SDL_Surface*, const SDL_Rect&, uint32_t, const std::string&)> turned;
};

// state: 0 normal, 1 hover, 2 win (also the panels' disabled look), 3 disabled.
// layoutVariant: the layout whose own board tables are painted; the stand-in board's table for a
// layout without them (and for 0). The parts of the layout's panel cut from the skins are painted
// over the board (PanelParts.h).
bool PaintSkin(SDL_Surface* target, int layoutVariant, int screenW, int screenH, bool doubleZero, bool track, int state,
               const SkinPens& pens);

} // namespace assetgen
