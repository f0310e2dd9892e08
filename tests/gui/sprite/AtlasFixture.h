// Sprite atlases written by the tests: an image whose frame rectangles are filled with one colour
// each (red = 10 + 20 x the frame's number, so a drawn pixel tells the frame), and its TextureAtlas
// description; strips of equal frames.
#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace spritetest {

struct FrameDef {
    int x, y, w, h;
    std::string extra;   // further attributes as written, e.g. "r=\"1\" oX=\"10\" oW=\"200\""
};

struct AtlasDef {
    int imageW = 0, imageH = 0;
    std::string imagePath;   // as named in the description; <name>.png when empty
    std::string rootAttributes;   // further attributes of the root
    std::vector<FrameDef> frames;
};

inline SDL_Color FrameColour(int n) { return SDL_Color{static_cast<Uint8>(10 + 20 * n), 200, 60, 255}; }
// The frame a drawn colour shows, -1 when it is no frame's colour.
inline int FrameOf(int red, int green)
{
    if (green < 190 || green > 210 || red < 10 || (red - 10) % 20 > 2)
        return -1;
    return (red - 10) / 20;
}

// n frames of w x h side by side.
inline AtlasDef Row(int n, int w, int h)
{
    AtlasDef a;
    a.imageW = n * w;
    a.imageH = h;
    for (int i = 0; i < n; ++i)
        a.frames.push_back({i * w, 0, w, h, ""});
    return a;
}

// An image of the frames' colours (the picture outside them clear); the filled rectangle of a
// frame may differ from its description through fill.
inline void WriteImage(const std::string& path, int w, int h, const std::vector<FrameDef>& frames)
{
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(image, nullptr, SDL_MapRGBA(image->format, 0, 0, 0, 0));
    for (size_t i = 0; i < frames.size(); ++i) {
        const SDL_Color c = FrameColour(static_cast<int>(i));
        SDL_Rect r{frames[i].x, frames[i].y, frames[i].w, frames[i].h};
        SDL_FillRect(image, &r, SDL_MapRGBA(image->format, c.r, c.g, c.b, c.a));
    }
    IMG_SavePNG(image, path.c_str());
    SDL_FreeSurface(image);
}

// Writes <dir>/<name>.xml and <dir>/<name>.png; the atlas name to construct with (<dir>/<name>).
inline std::string WriteAtlas(const std::string& dir, const std::string& name, const AtlasDef& def)
{
    WriteImage(dir + "/" + name + ".png", def.imageW, def.imageH, def.frames);
    std::ofstream out(dir + "/" + name + ".xml");
    out << "<?xml version=\"1.0\"?>\n<TextureAtlas imagePath=\""
        << (def.imagePath.empty() ? name + ".png" : def.imagePath) << "\" " << def.rootAttributes << ">\n";
    for (size_t i = 0; i < def.frames.size(); ++i) {
        const FrameDef& f = def.frames[i];
        out << "  <sprite n=\"f" << i << "\" x=\"" << f.x << "\" y=\"" << f.y << "\" w=\"" << f.w << "\" h=\"" << f.h
            << "\" " << f.extra << "/>\n";
    }
    out << "</TextureAtlas>\n";
    return dir + "/" + name;
}

} // namespace spritetest
