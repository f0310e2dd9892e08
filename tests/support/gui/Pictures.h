#pragma once
// Picture files read back for checks of their pixels (the generated artwork, written shots).
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <set>

namespace guitest {

// A picture as 32-bit RGBA pixels; null when it cannot be read.
using Picture = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
Picture LoadRgba(const std::filesystem::path& file);

// The colours of a rectangle of a picture (the part of it inside the picture).
std::set<Uint32> ColoursIn(const SDL_Surface& s, const SDL_Rect& area);

} // namespace guitest
