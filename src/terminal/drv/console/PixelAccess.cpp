/*
 * Reads and writes single raw pixels of an SDL surface by computing the byte address from pitch
 * and pixel size, then handling each size from 1 to 4 bytes.
 */
#include "drv/console/PixelAccess.h"

#include <SDL_surface.h>

#include <cstring>

uint32_t ReadPixel(SDL_Surface* surface, int x, int y)
{
    const int bpp = surface->format->BytesPerPixel;
    const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * bpp;
    switch (bpp) {
    case 1: return *p;
    // memcpy because the address may not be aligned for a 16-bit access.
    case 2: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    // The lowest byte comes first on every machine: bytes 0x11, 0x22, 0x33 give 0x332211.
    case 3: return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
    case 4: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    default: return 0;
    }
}

void WritePixel(SDL_Surface* surface, int x, int y, uint32_t pixel)
{
    const int bpp = surface->format->BytesPerPixel;
    uint8_t* p = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * bpp;
    switch (bpp) {
    case 1: *p = static_cast<uint8_t>(pixel); break;
    // Keeps the low 16 bits: 0x12345678 is stored as 0x5678.
    case 2: { const uint16_t v = static_cast<uint16_t>(pixel); std::memcpy(p, &v, 2); break; }
    case 3:
        p[0] = static_cast<uint8_t>(pixel);
        p[1] = static_cast<uint8_t>(pixel >> 8);
        p[2] = static_cast<uint8_t>(pixel >> 16);
        break;
    case 4: std::memcpy(p, &pixel, 4); break;
    default: break;
    }
}
