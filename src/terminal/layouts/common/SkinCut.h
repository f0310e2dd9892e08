#pragma once
// Pictures cut out of the system GUI's generated skins, for the layouts' bottom panels: a button, a
// time bar or a row painted on the board's skin becomes a texture of its own.
//
// Threads: the draw thread (textures are made with the image loader's renderer).
#include "gui/comp/ISkinSource.h"

#include <SDL.h>

namespace gcn {
class SDLTexture;
}

namespace layoutskin {

// The renderer the image loader makes its textures with, else the GUI's; null without either.
SDL_Renderer* ImageRenderer();

// A texture of that rectangle of the view's skin in the look, with the blend code; null without the
// skin or a renderer (the caller then draws its widget without it), logged when the texture fails.
// The caller owns it.
gcn::SDLTexture* CutSkin(ISkinSource::View view, ISkinSource::Look look, const SDL_Rect& area, int blendCode);

} // namespace layoutskin
