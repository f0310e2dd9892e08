#pragma once
// Where a picture shows: the smallest rectangle of a texture outside which drawing it with its own
// blend mode leaves the target as it was. Artwork often comes as window-sized pictures with one
// small lit part; drawing only that part writes the same pixels for a fraction of the cost under
// the software rasterizer.
//
// Threads: the renderer's own (the draw thread); the texture is drawn into a scratch target and
// read back once, so callers measure a picture when they first need it and keep the answer.
#include <SDL_rect.h>

#include <optional>

struct SDL_Renderer;
struct SDL_Texture;

namespace gcn {

// The rectangle (an empty one when nothing shows); nullopt when it cannot be told (no renderer,
// a blend mode whose clear pixels still change the target, the read-back failed): the caller
// then draws the whole picture.
std::optional<SDL_Rect> VisibleBounds(SDL_Renderer* renderer, SDL_Texture* texture);

} // namespace gcn
