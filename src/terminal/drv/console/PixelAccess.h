#pragma once
// Raw pixel access for surfaces of 1 to 4 bytes per pixel. The coordinates are not checked: callers
// pass a point inside the surface and lock the surface when it needs locking.
#include <cstdint>

struct SDL_Surface;

// The raw pixel value at (x, y); 0 for any other pixel size.
uint32_t ReadPixel(SDL_Surface* surface, int x, int y);
// Stores the raw pixel value at (x, y); writes nothing for any other pixel size.
void WritePixel(SDL_Surface* surface, int x, int y, uint32_t pixel);
