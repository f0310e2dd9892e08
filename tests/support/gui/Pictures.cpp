/*
 * Reads picture files into surfaces of one fixed pixel layout, so that a pixel can be handled as a
 * single 32-bit value.
 */
#include "support/gui/Pictures.h"

#include <SDL_image.h>

#include <algorithm>

namespace guitest {

Picture LoadRgba(const std::filesystem::path& file)
{
    Picture loaded(IMG_Load(file.c_str()), SDL_FreeSurface);
    if (!loaded)
        return loaded;
    // The decoded surface is freed on return, since the conversion makes its own copy; a failed
    // conversion gives null too.
    return Picture(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
}

std::set<Uint32> ColoursIn(const SDL_Surface& s, const SDL_Rect& area)
{
    std::set<Uint32> colours;
    // Clamping both ends keeps the reads inside the picture: x = -2 with w = 5 reads columns 0 to
    // 2.
    for (int y = std::max(area.y, 0); y < area.y + area.h && y < s.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        for (int x = std::max(area.x, 0); x < area.x + area.w && x < s.w; ++x)
            colours.insert(row[x]);
    }
    return colours;
}

} // namespace guitest
