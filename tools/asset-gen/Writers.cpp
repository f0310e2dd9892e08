#include "Writers.h"

#include "SkinPainter.h"

#include "HelpPages.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace assetgen {

namespace fs = std::filesystem;

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

SDL_Color ToColour(uint32_t rgba)
{
    return SDL_Color{static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16), static_cast<Uint8>(rgba >> 8),
                     static_cast<Uint8>(rgba)};
}

// A readable ink colour on the fill: white on dark and clear fills, black on light ones.
SDL_Color InkOn(uint32_t rgba)
{
    const SDL_Color c = ToColour(rgba);
    const int luminance = (c.r * 3 + c.g * 6 + c.b) / 10;
    return c.a < 128 || luminance < 140 ? SDL_Color{255, 255, 255, 255} : SDL_Color{0, 0, 0, 255};
}

Surface NewSurface(int w, int h)
{
    return Surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
}

// Fonts by file and point size, opened once for the whole run.
TTF_Font* Font(const std::string& file, int size)
{
    static std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    auto key = std::make_pair(file, size);
    auto it = fonts.find(key);
    if (it != fonts.end())
        return it->second;
    TTF_Font* font = TTF_OpenFont((DejaVuDir() + "/" + file).c_str(), size);
    fonts[key] = font;
    return font;
}

// The least point size of a word a person reads on a cabinet's screen (a line of about 14 pixels).
constexpr int kReadablePoints = 12;

// The text in two lines centred in the rectangle (split at the blank nearest its middle, else in
// the middle of the word), as large as fits; false when even then it reads smaller than
// kReadablePoints.
bool DrawTwoLines(SDL_Surface* target, const std::string& text, const SDL_Rect& area, SDL_Color ink)
{
    size_t cut = text.size() / 2;
    size_t best = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ' && (best == std::string::npos || (i > cut ? i - cut : cut - i) < (best > cut ? best - cut : cut - best)))
            best = i;
    const std::string first = best != std::string::npos ? text.substr(0, best) : text.substr(0, cut);
    const std::string second = best != std::string::npos ? text.substr(best + 1) : text.substr(cut);
    for (int size = area.h; size >= kReadablePoints; --size) {
        TTF_Font* font = Font("DejaVuSans-Bold.ttf", size);
        if (font == nullptr)
            return false;
        int w1 = 0, w2 = 0, h = 0;
        TTF_SizeUTF8(font, first.c_str(), &w1, &h);
        TTF_SizeUTF8(font, second.c_str(), &w2, &h);
        const int skip = TTF_FontLineSkip(font);
        if (std::max(w1, w2) > area.w * 9 / 10 || skip + h > area.h)
            continue;
        const int top = area.y + (area.h - skip - h) / 2;
        for (const auto& [line, y] : {std::pair{first, top}, std::pair{second, top + skip}}) {
            Surface rendered(TTF_RenderUTF8_Blended(font, line.c_str(), ink));
            if (!rendered)
                return false;
            SDL_Rect to{area.x + (area.w - rendered->w) / 2, y, rendered->w, rendered->h};
            SDL_SetSurfaceBlendMode(rendered.get(), SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(rendered.get(), nullptr, target, &to);
        }
        return true;
    }
    return false;
}

// The text centred in the rectangle, as large as fits; sizePercent (when above 0) the point size
// as a share of the rectangle's height instead of the usual one. A word that would shrink below
// what a person reads goes on two lines where the rectangle holds them ("LOCK" on a narrow button).
void DrawText(SDL_Surface* target, const std::string& text, const SDL_Rect& area, SDL_Color ink, int sizePercent = 0)
{
    if (text.empty() || area.w < 4 || area.h < 4)
        return;
    if (text.size() > 2) {
        TTF_Font* font = Font("DejaVuSans-Bold.ttf", kReadablePoints);
        int tw = 0, th = 0;
        if (font != nullptr && TTF_SizeUTF8(font, text.c_str(), &tw, &th) == 0 && tw > area.w * 9 / 10 &&
            DrawTwoLines(target, text, area, ink))
            return;
    }
    // One figure (a digit of a counter's strip) fills most of its cell's height; a word six tenths.
    const bool figure = text.size() == 1;
    int size = std::max(6, area.h * (sizePercent > 0 ? sizePercent : figure ? 80 : 60) / 100);
    Surface rendered;
    for (; size >= 6; size = size * 9 / 10 - (size < 12 ? 1 : 0)) {
        TTF_Font* font = Font("DejaVuSans-Bold.ttf", size);
        if (font == nullptr)
            return;
        int tw = 0;
        int th = 0;
        TTF_SizeUTF8(font, text.c_str(), &tw, &th);
        if (tw <= area.w * 9 / 10 || size <= 6) {
            rendered.reset(TTF_RenderUTF8_Blended(font, text.c_str(), ink));
            break;
        }
    }
    if (!rendered)
        return;
    SDL_Rect to{area.x + (area.w - rendered->w) / 2, area.y + (area.h - rendered->h) / 2, rendered->w, rendered->h};
    SDL_SetSurfaceBlendMode(rendered.get(), SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(rendered.get(), nullptr, target, &to);
}

// A mark (a separator: "," or ".") as large as the cell holds (eight tenths of its height, four of
// its width: a figure's neighbour, not a figure; a narrow cell's width less a pixel each side), its
// ink, not its line, centred:
// a comma lies low in its line and a centred line left it small or cut at the cell's foot.
void DrawMark(SDL_Surface* target, const std::string& text, const SDL_Rect& area, SDL_Color ink)
{
    if (text.empty() || area.w < 4 || area.h < 4)
        return;
    for (int size = area.h * 3; size >= 6; size = size * 9 / 10) {
        TTF_Font* font = Font("DejaVuSans-Bold.ttf", size);
        if (font == nullptr)
            return;
        Surface rendered(TTF_RenderUTF8_Blended(font, text.c_str(), ink));
        if (!rendered)
            return;
        // The ink's box: the rows and columns with a pixel that is not clear.
        SDL_Surface* r = SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_RGBA32, 0);
        if (r == nullptr)
            return;
        int left = r->w, right = -1, top = r->h, bottom = -1;
        SDL_LockSurface(r);
        for (int y = 0; y < r->h; ++y) {
            const auto* row = static_cast<const Uint8*>(r->pixels) + y * r->pitch;
            for (int x = 0; x < r->w; ++x)
                if (row[x * 4 + 3] > 40) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        }
        SDL_UnlockSurface(r);
        const int inkW = right - left + 1, inkH = bottom - top + 1;
        // A narrow place (a layout's own separator) is itself the limit.
        const int widest = area.w < 16 ? area.w - 2 : area.w * 4 / 10;
        if (right >= 0 && inkW <= widest && inkH <= area.h * 8 / 10) {
            SDL_Rect from{left, top, inkW, inkH};
            SDL_Rect to{area.x + (area.w - inkW) / 2, area.y + (area.h - inkH) / 2, inkW, inkH};
            SDL_SetSurfaceBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(r, &from, target, &to);
            SDL_FreeSurface(r);
            return;
        }
        SDL_FreeSurface(r);
    }
}

// A filled cell with a darker two-pixel border (none for a clear fill) and its text (sizePercent as
// DrawText's).
void DrawSizedCell(SDL_Surface* target, const SDL_Rect& cell, uint32_t rgba, const std::string& text, int sizePercent)
{
    const SDL_Color c = ToColour(rgba);
    if (c.a > 0) {
        SDL_FillRect(target, &cell, SDL_MapRGBA(target->format, c.r / 2, c.g / 2, c.b / 2, c.a));
        const int border = cell.w > 8 && cell.h > 8 ? 2 : 0;
        SDL_Rect inner{cell.x + border, cell.y + border, cell.w - 2 * border, cell.h - 2 * border};
        SDL_FillRect(target, &inner, SDL_MapRGBA(target->format, c.r, c.g, c.b, c.a));
    }
    DrawText(target, text, cell, InkOn(rgba), sizePercent);
}

void DrawCell(SDL_Surface* target, const SDL_Rect& cell, uint32_t rgba, const std::string& text)
{
    DrawSizedCell(target, cell, rgba, text, 0);
}

// A filled disc in the rectangle, darker along its rim (a chip).
void DrawDisc(SDL_Surface* target, const SDL_Rect& box, uint32_t rgba)
{
    const SDL_Color c = ToColour(rgba);
    const double cx = box.x + box.w / 2.0, cy = box.y + box.h / 2.0;
    const double r = std::min(box.w, box.h) / 2.0 - 1.0;
    const Uint32 fill = SDL_MapRGBA(target->format, c.r, c.g, c.b, c.a);
    const Uint32 rim = SDL_MapRGBA(target->format, c.r / 2, c.g / 2, c.b / 2, c.a);
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d > r)
                continue;
            SDL_Rect dot{x, y, 1, 1};
            SDL_FillRect(target, &dot, d > r - 3 ? rim : fill);
        }
}

// A frame's highlight mark (a row with an outline): a ring (disc rows) or a rectangular frame of the
// row's thickness, the cell's size at the cell's place (centred when the place is 0, 0; the whole
// frame without a cell), the rest clear. The marks pulse: every second frame is drawn at six tenths
// of the colour's alpha.
void DrawOutline(SDL_Surface* target, const SDL_Rect& frame, const Output& row, int index)
{
    const int w = row.cellW > 0 ? std::min(row.cellW, frame.w) : frame.w;
    const int h = row.cellH > 0 ? std::min(row.cellH, frame.h) : frame.h;
    const bool placed = row.cellX != 0 || row.cellY != 0;
    const SDL_Rect box{frame.x + (placed ? row.cellX : (frame.w - w) / 2),
                       frame.y + (placed ? row.cellY : (frame.h - h) / 2), w, h};
    SDL_Color c = ToColour(row.colour);
    if (index % 2 == 1)
        c.a = static_cast<Uint8>(c.a * 6 / 10);
    const Uint32 ink = SDL_MapRGBA(target->format, c.r, c.g, c.b, c.a);
    const int t = std::max(1, row.outline);
    if (!row.disc) {
        const SDL_Rect sides[4] = {{box.x, box.y, box.w, t},
                                   {box.x, box.y + box.h - t, box.w, t},
                                   {box.x, box.y, t, box.h},
                                   {box.x + box.w - t, box.y, t, box.h}};
        for (const SDL_Rect& side : sides)
            SDL_FillRect(target, &side, ink);
        return;
    }
    const double cx = box.x + box.w / 2.0, cy = box.y + box.h / 2.0;
    const double r = std::min(box.w, box.h) / 2.0 - 0.5;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d > r || d <= r - t)
                continue;
            SDL_Rect dot{x, y, 1, 1};
            SDL_FillRect(target, &dot, ink);
        }
}

bool SaveImage(SDL_Surface* surface, const fs::path& file, std::string& error)
{
    const std::string ext = file.extension().string();
    // A ".gif" is written as PNG: the station's image loader goes by the file's content.
    const int rc = ext == ".jpg" || ext == ".jpeg" ? IMG_SaveJPG(surface, file.c_str(), 90)
                   : ext == ".bmp"                 ? SDL_SaveBMP(surface, file.c_str())
                                                   : IMG_SavePNG(surface, file.c_str());
    if (rc != 0)
        error = "cannot write " + file.string() + ": " + IMG_GetError();
    return rc == 0;
}

// A file of the given bytes (a picture's description, a sound).
bool SaveText(const std::string& text, const fs::path& file, std::string& error)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out)
        error = "cannot write " + file.string();
    return static_cast<bool>(out);
}

std::string Label(const Output& row, int frame)
{
    if (frame < static_cast<int>(row.text.size()))
        return row.text[static_cast<size_t>(frame)];
    return std::to_string(frame + 1);
}

bool WritePicture(const Output& row, const fs::path& file, std::string& error)
{
    Surface s = NewSurface(row.w, row.h);
    SDL_FillRect(s.get(), nullptr, 0);
    const SDL_Rect cell = row.cellW > 0 ? SDL_Rect{row.cellX, row.cellY, row.cellW, row.cellH} : SDL_Rect{0, 0, row.w, row.h};
    const std::string text = row.text.empty() ? std::string() : row.text[0];
    const SDL_Rect textArea = row.textW > 0 ? SDL_Rect{row.textX, row.textY, row.textW, row.textH} : cell;
    if (row.disc)
        DrawDisc(s.get(), cell, row.colour);
    else
        DrawCell(s.get(), cell, row.colour, "");
    if (row.edge != 0 && !row.disc && cell.w > 8 && cell.h > 8) {
        // The cell's two-pixel border in the edge's colour.
        const SDL_Color c = ToColour(row.edge);
        const Uint32 edge = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        const SDL_Rect sides[4] = {{cell.x, cell.y, cell.w, 2},
                                   {cell.x, cell.y + cell.h - 2, cell.w, 2},
                                   {cell.x, cell.y, 2, cell.h},
                                   {cell.x + cell.w - 2, cell.y, 2, cell.h}};
        for (const SDL_Rect& side : sides)
            SDL_FillRect(s.get(), &side, edge);
    }
    if (row.bandH > 2) {
        // Inside the cell's two-pixel border.
        const SDL_Color c = ToColour(row.bandColour);
        SDL_Rect band{cell.x + 2, cell.y + 2, cell.w - 4, std::min(row.bandH, cell.h - 2) - 2};
        SDL_FillRect(s.get(), &band, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    }
    if (row.inkFit)
        DrawMark(s.get(), text, textArea, InkOn(row.colour));
    else
        DrawText(s.get(), text, textArea, InkOn(row.colour), row.textSize);
    return SaveImage(s.get(), file, error);
}

// The text turned a quarter anticlockwise (read from the bottom up) and centred in the rectangle,
// in the condensed face as large as the rectangle holds, at least the readable size.
void DrawTurnedText(SDL_Surface* target, const SDL_Rect& area, uint32_t faceRgba, const std::string& text)
{
    if (text.empty())
        return;
    const SDL_Color ink = InkOn(faceRgba);
    Surface rendered;
    for (int size = area.w; size >= kReadablePoints; --size) {
        TTF_Font* font = Font("DejaVuSansCondensed-Bold.ttf", size);
        if (font == nullptr)
            return;
        int tw = 0, th = 0;
        TTF_SizeUTF8(font, text.c_str(), &tw, &th);
        if ((tw <= area.h && th <= area.w + 4) || size == kReadablePoints) {
            rendered.reset(TTF_RenderUTF8_Blended(font, text.c_str(), ink));
            break;
        }
    }
    if (!rendered)
        return;
    Surface flat(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!flat)
        return;
    // Column x of the text becomes row (w - 1 - x) of the turned picture.
    Surface turned = NewSurface(flat->h, flat->w);
    if (!turned)
        return;
    SDL_LockSurface(flat.get());
    SDL_LockSurface(turned.get());
    for (int y = 0; y < flat->h; ++y)
        for (int x = 0; x < flat->w; ++x) {
            const auto* from = static_cast<const Uint32*>(flat->pixels) + y * flat->pitch / 4 + x;
            auto* to = static_cast<Uint32*>(turned->pixels) + (flat->w - 1 - x) * turned->pitch / 4 + y;
            *to = *from;
        }
    SDL_UnlockSurface(turned.get());
    SDL_UnlockSurface(flat.get());
    SDL_Rect to{area.x + (area.w - turned->w) / 2, area.y + (area.h - turned->h) / 2, turned->w, turned->h};
    SDL_SetSurfaceBlendMode(turned.get(), SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(turned.get(), nullptr, target, &to);
}

bool WriteSkin(const Output& row, const fs::path& file, std::string& error)
{
    Surface s = NewSurface(row.w, row.h);
    if (!PaintSkin(s.get(), row.layoutVariant, row.w, row.h, row.doubleZero, row.track, row.state,
                   SkinPens{DrawCell, DrawDisc,
                            [](SDL_Surface* t, const SDL_Rect& r, uint32_t rgba, const std::string& text) {
                                DrawSizedCell(t, r, rgba, text, 85);
                            },
                            DrawTurnedText})) {
        error = "cannot paint the skin";
        return false;
    }
    return SaveImage(s.get(), file, error);
}

// A link made anew each run (whatever stood at its place before).
bool WriteLink(const Output& row, const fs::path& file, std::string& error)
{
    std::error_code ec;
    fs::remove_all(file, ec);
    fs::create_symlink(row.source, file, ec);
    if (ec) {
        error = "cannot link " + file.string() + " to " + row.source + ": " + ec.message();
        return false;
    }
    return true;
}

bool WriteStrip(const Output& row, const fs::path& file, std::string& error)
{
    Surface s = NewSurface(row.ImageWidth(), row.ImageHeight());
    SDL_FillRect(s.get(), nullptr, 0);
    for (int i = 0; i < row.frames; ++i) {
        SDL_Rect cell{row.vertical ? 0 : i * row.w, row.vertical ? i * row.h : 0, row.w, row.h};
        if (row.outline > 0)
            DrawOutline(s.get(), cell, row, i);
        else
            DrawSizedCell(s.get(), cell, row.colour, Label(row, i), row.textSize);
    }
    return SaveImage(s.get(), file, error);
}

// Frames in a row; the second frame is stored turned a quarter (the description marks it "r").
bool WriteAtlas(const Output& row, const fs::path& base, std::string& error)
{
    Surface s = NewSurface(row.ImageWidth(), row.ImageHeight());
    SDL_FillRect(s.get(), nullptr, 0);
    std::ostringstream xml;
    const std::string image = base.filename().string() + ".png";
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<TextureAtlas imagePath=\"" << image << "\" backgroundColor=\"0,0,0,0\" blendMode=\"BLEND\">\n";
    int x = 0;
    for (int i = 0; i < row.frames; ++i) {
        // The second frame is stored turned, as packers store some; a highlight's frames are not
        // (its mark has a place of its own in the frame).
        const bool turned = i == 1 && row.outline == 0;
        const int w = turned ? row.h : row.w;
        const int h = turned ? row.w : row.h;
        if (row.outline > 0) {
            DrawOutline(s.get(), SDL_Rect{x, 0, w, h}, row, i);
        } else {
            DrawCell(s.get(), SDL_Rect{x, 0, w, h}, row.colour, Label(row, i));
        }
        xml << "  <sprite n=\"frame" << i << "\" x=\"" << x << "\" y=\"0\" w=\"" << w << "\" h=\"" << h << "\""
            << (turned ? " r=\"y\"" : "") << " pX=\"0.5\" pY=\"0.5\"/>\n";
        x += w;
    }
    xml << "</TextureAtlas>\n";
    return SaveImage(s.get(), fs::path(base.string() + ".png"), error) &&
           SaveText(xml.str(), fs::path(base.string() + ".xml"), error);
}

// Printable ASCII and the Romanian letters, one glyph per cell of a page 16 cells wide.
bool WriteBitmapFont(const Output& row, const fs::path& base, std::string& error)
{
    std::vector<int> ids;
    for (int c = 32; c < 127; ++c)
        ids.push_back(c);
    for (int c : {0x102, 0x103, 0xc2, 0xe2, 0xce, 0xee, 0x218, 0x219, 0x21a, 0x21b})
        ids.push_back(c);
    TTF_Font* font = Font("DejaVuSans-Bold.ttf", row.h);
    if (font == nullptr) {
        error = std::string("no label font: ") + TTF_GetError();
        return false;
    }
    const int lineHeight = TTF_FontHeight(font);
    const int base0 = TTF_FontAscent(font);
    const int cell = lineHeight + 2;
    const int columns = 16;
    const int rows = (static_cast<int>(ids.size()) + columns - 1) / columns;
    Surface page = NewSurface(cell * columns, cell * rows);
    SDL_FillRect(page.get(), nullptr, 0);
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\"?>\n<font>\n"
        << "  <info face=\"DejaVu Sans Bold\" size=\"" << row.h << "\" padding=\"0,0,0,0\" spacing=\"1,1\"/>\n"
        << "  <common lineHeight=\"" << lineHeight << "\" base=\"" << base0 << "\" scaleW=\"" << page->w
        << "\" scaleH=\"" << page->h << "\" pages=\"1\"/>\n"
        << "  <pages>\n    <page id=\"0\" file=\"" << base.filename().string() << ".png\"/>\n  </pages>\n"
        << "  <chars count=\"" << ids.size() << "\">\n";
    const SDL_Color ink = ToColour(row.colour);
    for (size_t i = 0; i < ids.size(); ++i) {
        const int id = ids[i];
        const int cx = static_cast<int>(i % columns) * cell;
        const int cy = static_cast<int>(i / columns) * cell;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        TTF_GlyphMetrics32(font, static_cast<Uint32>(id), &minx, &maxx, &miny, &maxy, &advance);
        Surface glyph(TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(id), ink));
        int gw = 0;
        int gh = 0;
        if (glyph && id != ' ') {
            gw = std::min(glyph->w, cell);
            gh = std::min(glyph->h, cell);
            SDL_Rect from{0, 0, gw, gh};
            SDL_Rect to{cx, cy, gw, gh};
            SDL_SetSurfaceBlendMode(glyph.get(), SDL_BLENDMODE_NONE);
            SDL_BlitSurface(glyph.get(), &from, page.get(), &to);
        }
        xml << "    <char id=\"" << id << "\" x=\"" << cx << "\" y=\"" << cy << "\" width=\"" << gw << "\" height=\""
            << gh << "\" xoffset=\"0\" yoffset=\"0\" xadvance=\"" << advance << "\" page=\"0\" chnl=\"15\"/>\n";
    }
    xml << "  </chars>\n  <kernings count=\"1\">\n    <kerning first=\"65\" second=\"86\" amount=\"-2\"/>\n"
        << "  </kernings>\n</font>\n";
    return SaveImage(page.get(), fs::path(base.string() + ".png"), error) &&
           SaveText(xml.str(), fs::path(base.string() + ".fnt"), error);
}

// Glyphs without smoothing, so the console's colour key leaves no fringe: each centred in its cell.
bool WriteConsoleFont(const Output& row, const fs::path& file, std::string& error)
{
    TTF_Font* font = Font("DejaVuSansMono.ttf", row.h * 11 / 16);
    if (font == nullptr) {
        error = std::string("no console font: ") + TTF_GetError();
        return false;
    }
    Surface page = NewSurface(row.w * 256, row.h);
    SDL_FillRect(page.get(), nullptr, SDL_MapRGBA(page->format, 0, 0, 0, 255));
    const SDL_Color ink = ToColour(row.colour);
    for (int c = 33; c < 127; ++c) {
        Surface glyph(TTF_RenderGlyph32_Solid(font, static_cast<Uint32>(c), ink));
        if (!glyph)
            continue;
        const int gw = std::min(glyph->w, row.w);
        const int gh = std::min(glyph->h, row.h);
        SDL_Rect from{(glyph->w - gw) / 2, (glyph->h - gh) / 2, gw, gh};
        SDL_Rect to{c * row.w + (row.w - gw) / 2, (row.h - gh) / 2, gw, gh};
        SDL_BlitSurface(glyph.get(), &from, page.get(), &to);
    }
    return SaveImage(page.get(), file, error);
}

void Put16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, static_cast<uint16_t>(v & 0xffff));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// A tone with short fades at both ends, so it does not click.
bool WriteSound(const Output& row, const fs::path& file, std::string& error)
{
    constexpr uint32_t kRate = 22050;
    const uint32_t samples = kRate * static_cast<uint32_t>(row.ms) / 1000;
    std::string data;
    data.reserve(samples * 2);
    const uint32_t fade = std::min<uint32_t>(samples / 4, kRate / 200);
    for (uint32_t i = 0; i < samples; ++i) {
        double gain = 0.4;
        if (fade > 0 && i < fade)
            gain *= static_cast<double>(i) / fade;
        if (fade > 0 && samples - i < fade)
            gain *= static_cast<double>(samples - i) / fade;
        const double v = std::sin(2.0 * M_PI * row.hz * i / kRate) * gain;
        Put16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
    }
    std::string wav = "RIFF";
    Put32(wav, 36 + static_cast<uint32_t>(data.size()));
    wav += "WAVEfmt ";
    Put32(wav, 16);
    Put16(wav, 1);   // PCM
    Put16(wav, 1);   // mono
    Put32(wav, kRate);
    Put32(wav, kRate * 2);
    Put16(wav, 2);
    Put16(wav, 16);
    wav += "data";
    Put32(wav, static_cast<uint32_t>(data.size()));
    wav += data;
    return SaveText(wav, file, error);
}

bool CopyFont(const Output& row, const fs::path& file, std::string& error)
{
    std::error_code ec;
    fs::copy_file(fs::path(DejaVuDir()) / row.source, file, fs::copy_options::overwrite_existing, ec);
    if (ec)
        error = "cannot copy " + row.source + ": " + ec.message();
    return !ec;
}

bool WriteText(const Output& row, const fs::path& file, std::string& error)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (row.text.empty() || !(out << row.text[0]))
        error = "cannot write " + file.string();
    return error.empty();
}

// The largest point size (at most maxPoints, at least the readable one) at which the lines fit the
// area, each line and a half apart.
int LinesFit(const std::vector<std::string>& lines, const SDL_Rect& area, int maxPoints)
{
    for (int size = maxPoints; size > kReadablePoints; --size) {
        TTF_Font* font = Font("DejaVuSans.ttf", size);
        if (font == nullptr)
            break;
        int widest = 0;
        for (const std::string& line : lines) {
            int w = 0, h = 0;
            TTF_SizeUTF8(font, line.c_str(), &w, &h);
            widest = std::max(widest, w);
        }
        if (widest <= area.w && TTF_FontLineSkip(font) * 3 / 2 * static_cast<int>(lines.size()) <= area.h)
            return size;
    }
    return kReadablePoints;
}

// Lines left-aligned from the top of the area in the point size, a line and a half apart.
void DrawLines(SDL_Surface* target, const std::vector<std::string>& lines, const SDL_Rect& area, SDL_Color ink, int size)
{
    TTF_Font* font = Font("DejaVuSans.ttf", size);
    if (font == nullptr)
        return;
    int y = area.y;
    for (const std::string& line : lines) {
        Surface rendered(TTF_RenderUTF8_Blended(font, line.c_str(), ink));
        if (rendered) {
            SDL_Rect to{area.x, y, rendered->w, rendered->h};
            SDL_SetSurfaceBlendMode(rendered.get(), SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(rendered.get(), nullptr, target, &to);
        }
        y += TTF_FontLineSkip(font) * 3 / 2;
    }
}

// A help picture: its pages side by side, each with the page and close buttons where the layout's
// help takes their touches (greyed where they would do nothing: no page before the first, none after
// the last) and its title, page number and lines in the room the buttons leave.
bool WriteHelp(const Output& row, const fs::path& file, std::string& error)
{
    const int w = row.w, h = row.h;
    Surface s = NewSurface(row.ImageWidth(), row.ImageHeight());
    if (!s) {
        error = "cannot make a surface for " + file.string();
        return false;
    }
    // The room the buttons leave for the text: those along the top and bottom edges take rows,
    // those at the sides columns.
    const std::vector<HelpButton> buttons = HelpButtons(row.layoutVariant, w, h);
    const bool closesAnywhere = help::ReleaseAction(row.layoutVariant, w / 2, h / 2) == help::Action::CLOSE;
    int left = 40, right = w - 40, top = 30, bottom = h - 30;
    for (const HelpButton& b : buttons) {
        if (b.y + b.h < h / 3)
            top = std::max(top, b.y + b.h + 20);
        else if (b.y > 2 * h / 3)
            bottom = std::min(bottom, b.y - 20);
        else if (b.x + b.w < w / 3)
            left = std::max(left, b.x + b.w + 20);
        else if (b.x > 2 * w / 3)
            right = std::min(right, b.x - 20);
    }
    const int titleH = h / 12;
    const SDL_Rect body{left, top + titleH * 2, right - left, bottom - top - titleH * 2};
    // Each page's title, then its lines and how the help closes.
    std::vector<std::vector<std::string>> pages;
    int size = h / 24;
    for (const std::string& text : row.text) {
        std::vector<std::string> lines;
        size_t from = 0;
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
            lines.push_back(text.substr(from, at - from));
            from = at + 1;
        }
        lines.push_back(text.substr(from));
        lines.push_back("");
        lines.push_back(closesAnywhere ? "Touch anywhere below the page buttons to close the help."
                                       : "CLOSE goes back to the game.");
        // Every page in one size: the largest at which each page fits.
        size = std::min(size, LinesFit(std::vector<std::string>(lines.begin() + 1, lines.end()), body, size));
        pages.push_back(std::move(lines));
    }
    const SDL_Color ink = InkOn(row.colour);
    for (int page = 0; page < static_cast<int>(pages.size()); ++page) {
        const int ox = page * w;
        DrawCell(s.get(), SDL_Rect{ox, 0, w, h}, row.colour, "");
        for (const HelpButton& b : buttons) {
            // Greyed where it would do nothing: no page before the first, none after the last.
            const bool back = b.action == help::Action::PREVIOUS || b.action == help::Action::FIRST;
            const bool off = (back && page == 0) || (b.action == help::Action::NEXT && page + 1 == row.frames);
            const char* label = b.action == help::Action::NEXT       ? "NEXT >"
                                : b.action == help::Action::PREVIOUS ? "< BACK"
                                : b.action == help::Action::FIRST    ? "FIRST"
                                                                     : "CLOSE";
            const uint32_t colour = off ? kDisabled : b.action == help::Action::CLOSE ? 0xb03030ffu : kNormal;
            DrawCell(s.get(), SDL_Rect{ox + b.x, b.y, b.w, b.h}, colour, label);
        }
        const std::vector<std::string>& lines = pages[static_cast<size_t>(page)];
        DrawText(s.get(), lines.front(), SDL_Rect{ox + left, top, right - left, titleH}, ink);
        const std::string number = "PAGE " + std::to_string(page + 1) + " OF " + std::to_string(row.frames);
        DrawText(s.get(), number, SDL_Rect{ox + left, top + titleH, right - left, titleH / 2}, ink);
        DrawLines(s.get(), std::vector<std::string>(lines.begin() + 1, lines.end()),
                  SDL_Rect{ox + body.x, body.y, body.w, body.h}, ink, size);
    }
    return SaveImage(s.get(), file, error);
}

} // namespace

std::string DejaVuDir()
{
    const char* dir = std::getenv("STATION_DEJAVU_DIR");
    return dir != nullptr && *dir != 0 ? dir : "/usr/share/fonts/truetype/dejavu";
}

bool Write(const Output& row, const std::string& root, std::string& error)
{
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        error = std::string("SDL_ttf: ") + TTF_GetError();
        return false;
    }
    const fs::path target = fs::path(root) / row.path;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
        error = "cannot make " + target.parent_path().string() + ": " + ec.message();
        return false;
    }
    // A file a layout's folder shared before and has of its own now: never written through its link.
    if (row.kind != Kind::Link && fs::is_symlink(target, ec))
        fs::remove(target, ec);
    switch (row.kind) {
    case Kind::Picture: return WritePicture(row, target, error);
    case Kind::Strip: return WriteStrip(row, target, error);
    case Kind::Atlas: return WriteAtlas(row, target, error);
    case Kind::BitmapFont: return WriteBitmapFont(row, target, error);
    case Kind::ConsoleFont: return WriteConsoleFont(row, target, error);
    case Kind::Sound: return WriteSound(row, target, error);
    case Kind::TrueType: return CopyFont(row, target, error);
    case Kind::Text: return WriteText(row, target, error);
    case Kind::Skin: return WriteSkin(row, target, error);
    case Kind::Link: return WriteLink(row, target, error);
    case Kind::Clip: return WriteClip(row, target, error);
    case Kind::Help: return WriteHelp(row, target, error);
    }
    error = "unknown kind";
    return false;
}

} // namespace assetgen
