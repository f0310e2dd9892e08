// Digit strips whose rows are flat colours, one per digit (the second 0 as the first), and
// separators of their own colours, so that what a digit display composes reads back from pixels.
#pragma once
#include "support/gui/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace digittest {

constexpr int kDigitW = 10;
constexpr int kRowH = 20;

inline SDL_Color DigitColour(int d) { return SDL_Color{static_cast<Uint8>(40 + 20 * d), static_cast<Uint8>(200 - 15 * d), static_cast<Uint8>(d % 2 == 0 ? 60 : 160), 255}; }
constexpr SDL_Color kGroupColour{255, 255, 255, 255};
constexpr SDL_Color kDecimalColour{255, 0, 255, 255};

// A border column (dark, read as no character) at the left of every row when bordered, so that
// equal neighbouring digits read as two.
inline void SavePicture(const std::string& path, int w, int h, const std::function<SDL_Color(int row)>& colourOfRow,
                        int rowHeight, bool bordered = false)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; y += rowHeight) {
        const SDL_Color c = colourOfRow(y / rowHeight);
        SDL_Rect r{0, y, w, rowHeight};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        if (bordered) {
            SDL_Rect edge{0, y, 1, rowHeight};
            SDL_FillRect(s, &edge, SDL_MapRGBA(s->format, 10, 10, 10, 255));
        }
    }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// <dir>/digits.png (11 rows), <dir>/group.png and <dir>/decimal.png (10 x 20 each).
inline void WriteStrips(const std::string& dir)
{
    SavePicture(dir + "/digits.png", kDigitW, kRowH * 11, [](int row) { return DigitColour(row % 10); }, kRowH, true);
    SavePicture(dir + "/group.png", 10, 20, [](int) { return kGroupColour; }, 20);
    SavePicture(dir + "/decimal.png", 10, 20, [](int) { return kDecimalColour; }, 20);
}

inline bool Same(const guitest::Colour& c, const SDL_Color& s)
{
    return std::abs(c.r - s.r) <= 2 && std::abs(c.g - s.g) <= 2 && std::abs(c.b - s.b) <= 2 && c.a > 200;
}

// The characters along row y of the shot from x0 to x1: digits by colour, ',' for the group
// separator, '.' for the decimal one, runs collapsed; other colours are skipped.
inline std::string ReadRow(const guitest::Shot& shot, int y, int x0, int x1)
{
    std::string out;
    char last = 0;
    for (int x = x0; x < x1; ++x) {
        const guitest::Colour c = shot.At(x, y);
        char ch = 0;
        for (int d = 0; d < 10 && ch == 0; ++d) {
            if (Same(c, DigitColour(d)))
                ch = static_cast<char>('0' + d);
        }
        if (ch == 0 && Same(c, kGroupColour))
            ch = ',';
        if (ch == 0 && Same(c, kDecimalColour))
            ch = '.';
        if (ch != last && ch != 0)
            out += ch;
        last = ch;
    }
    return out;
}

} // namespace digittest
