#pragma once
// One frame of a sprite animation: its rectangle in the atlas image, where that rectangle sits in
// the frame's full (untrimmed) rectangle, and its pictures. The loader thread cuts the surface;
// the draw thread turns it into the texture. Frames are shared between animations (CopyFrom) and
// live as long as any frame list holds them.
#include <cstdint>

struct SDL_Surface;
struct SDL_Texture;

struct TSprite {
    TSprite() = default;
    ~TSprite();
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    int32_t index = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;   // rectangle in the atlas image
    int32_t oX = 0, oY = 0;               // its place inside the untrimmed frame
    double pX = 0.0, pY = 0.0;            // pivot as fractions of the frame (kept, not drawn with)
    int32_t oW = 0, oH = 0;               // the untrimmed frame size
    bool rotated = false;                 // stored turned by 90 degrees in the atlas
    SDL_Texture* texture = nullptr;       // owned; made on the draw thread at the first drawing
    SDL_Surface* surface = nullptr;       // owned; cut by the loader thread
};
