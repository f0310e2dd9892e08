// Bitmap fonts of known metrics written by the tests: a page picture whose glyph rectangles are
// filled with one colour each, and its ".fnt" description.
#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace fonttest {

struct GlyphDef {
    int id, x, y, w, h, xoffset, yoffset, xadvance;
    SDL_Color colour;
};

struct KerningDef {
    int first, second, amount;
};

struct FontDef {
    int lineHeight = 30;
    int base = 24;
    std::string padding = "0,0,0,0";
    std::string background;   // no attribute when empty
    std::string pageFile;     // the page's name in the description; <name>.png when empty
    bool withChars = true;
    std::vector<GlyphDef> glyphs;
    std::vector<KerningDef> kernings;
};

constexpr SDL_Color kRed{255, 0, 0, 255};
constexpr SDL_Color kGreen{0, 255, 0, 255};
constexpr SDL_Color kBlue{0, 0, 255, 255};
constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr SDL_Color kYellow{255, 255, 0, 255};
constexpr SDL_Color kCyan{0, 255, 255, 255};
constexpr SDL_Color kMagenta{255, 0, 255, 255};

// The font most tests use: line height 30; A, B, C, a, c, W, D and the Romanian a-breve, a second B
// that must never be used, and a kerning of A before B.
inline FontDef KnownFont()
{
    FontDef f;
    f.glyphs = {
        {'A', 0, 0, 10, 20, 1, 2, 12, kRed},
        {'B', 10, 0, 8, 18, 0, 0, 9, kGreen},
        {'C', 20, 0, 10, 24, 0, 10, 11, kBlue},
        {'a', 30, 0, 95, 30, 0, 0, 95, kWhite},
        {'c', 130, 0, 35, 30, 0, 0, 35, kWhite},
        {'W', 170, 0, 50, 30, 0, 0, 50, kYellow},
        {'D', 0, 32, 60, 30, 0, 0, 60, kCyan},
        {0x103, 70, 32, 9, 20, 0, 0, 10, kMagenta},
        {'B', 80, 32, 30, 30, 0, 0, 30, kWhite},
    };
    f.kernings = {{'A', 'B', -1}, {'Z', 'A', 7}};
    return f;
}

// Writes <dir>/<name>.fnt and its page picture <dir>/<name>.png; the path of the description.
inline std::string WriteFont(const std::string& dir, const std::string& name, const FontDef& def)
{
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 256, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(page, nullptr, SDL_MapRGBA(page->format, 0, 0, 0, 0));
    for (const GlyphDef& g : def.glyphs) {
        SDL_Rect r{g.x, g.y, g.w, g.h};
        SDL_FillRect(page, &r, SDL_MapRGBA(page->format, g.colour.r, g.colour.g, g.colour.b, g.colour.a));
    }
    IMG_SavePNG(page, (dir + "/" + name + ".png").c_str());
    SDL_FreeSurface(page);

    std::ofstream out(dir + "/" + name + ".fnt");
    out << "<?xml version=\"1.0\"?>\n<font>\n  <info face=\"Test\" size=\"30\" padding=\"" << def.padding << "\"";
    if (!def.background.empty())
        out << " backgroundColor=\"" << def.background << "\"";
    out << "/>\n  <common lineHeight=\"" << def.lineHeight << "\" base=\"" << def.base << "\" pages=\"1\"/>\n"
        << "  <pages>\n    <page id=\"0\" file=\"" << (def.pageFile.empty() ? name + ".png" : def.pageFile)
        << "\"/>\n  </pages>\n";
    if (def.withChars) {
        out << "  <chars count=\"" << def.glyphs.size() << "\">\n";
        for (const GlyphDef& g : def.glyphs)
            out << "    <char id=\"" << g.id << "\" x=\"" << g.x << "\" y=\"" << g.y << "\" width=\"" << g.w
                << "\" height=\"" << g.h << "\" xoffset=\"" << g.xoffset << "\" yoffset=\"" << g.yoffset
                << "\" xadvance=\"" << g.xadvance << "\" page=\"0\" chnl=\"15\"/>\n";
        out << "  </chars>\n";
    }
    out << "  <kernings>\n";
    for (const KerningDef& k : def.kernings)
        out << "    <kerning first=\"" << k.first << "\" second=\"" << k.second << "\" amount=\"" << k.amount << "\"/>\n";
    out << "  </kernings>\n</font>\n";
    return dir + "/" + name + ".fnt";
}

} // namespace fonttest
