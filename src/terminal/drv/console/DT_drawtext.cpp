/*
 * Loads bitmap fonts into a process-wide list and blits text from them cell by cell. A font id is
 * an index into that list, and the functions taking an id resolve it under ConsoleLock(), which
 * they hold until they have finished with the font. Drawing goes through a per-font copy in the
 * target's pixel format, made on demand and kept for the next draw.
 */
#include "drv/console/DT_drawtext.h"

#include "drv/console/ConsoleReport.h"

#include <SDL_image.h>
#include <SDL_surface.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr const char* kDrawTextFile = "DT_drawtext.cpp";

// One slot per id handed out since the list was last emptied; a freed font leaves its slot empty.
std::vector<std::unique_ptr<ConsoleFont>>& FontList()
{
    static std::vector<std::unique_ptr<ConsoleFont>> fonts;
    return fonts;
}

// Empties the slot without removing it, so later ids do not shift. SDL_FreeSurface accepts null,
// so a font that was never converted needs no special case.
void ReleaseFont(std::unique_ptr<ConsoleFont>& font)
{
    if (font) {
        SDL_FreeSurface(font->Converted);
        SDL_FreeSurface(font->FontSurface);
        font.reset();
    }
}

// The font's cells in the target's format, with the same transparent pixels.
SDL_Surface* CellsFor(ConsoleFont* font, const SDL_Surface* target)
{
    SDL_Surface* cells = font->FontSurface;
    if (cells->format->format == target->format->format)
        return cells;
    uint32_t key = 0;
    const bool keyed = SDL_GetColorKey(cells, &key) == 0;
    SDL_Surface* converted = font->Converted;
    // One converted copy is kept per font, so drawing in turn on targets of two formats converts
    // again at each change. The key is compared as well, because a copy made under another key
    // would show the wrong pixels as transparent.
    if (converted == nullptr || converted->format->format != target->format->format || keyed != font->ConvertedKeyed ||
        key != font->ConvertedKey) {
        SDL_FreeSurface(converted);
        font->Converted = SDL_ConvertSurface(cells, target->format, 0);
        font->ConvertedKey = key;
        font->ConvertedKeyed = keyed;
    }
    // When the conversion fails, the original cells are used and the blit converts them itself;
    // the next draw tries the conversion again.
    return font->Converted != nullptr ? font->Converted : cells;
}

} // namespace

std::recursive_mutex& ConsoleLock()
{
    static std::recursive_mutex lock;
    return lock;
}

int DT_LoadFont(const char* fontName, int flags)
{
    std::lock_guard<std::recursive_mutex> guard(ConsoleLock());
    auto& fonts = FontList();
    // The index the font will get. The failing returns below add nothing to the list, so the next
    // load is given the same id.
    const int id = static_cast<int>(fonts.size());
    SDL_Surface* image = fontName != nullptr ? IMG_Load(fontName) : nullptr;
    if (image == nullptr) {
        ConsoleReport(kDrawTextFile, "DT_LoadFont", "Cannot load file ");
        std::printf("%s: %s\n", fontName != nullptr ? fontName : "(none)", SDL_GetError());
        return -1;
    }
    if (image->w < 256) {
        // A cell width of 0 would divide by zero wherever characters per line are counted.
        ConsoleReport(kDrawTextFile, "DT_LoadFont", "Font image narrower than 256 pixels ");
        std::printf("%s: %d pixels wide\n", fontName, image->w);
        SDL_FreeSurface(image);
        return -1;
    }
    SDL_Surface* copy = SDL_ConvertSurface(image, image->format, 0);
    const int width = image->w;
    const int height = image->h;
    SDL_FreeSurface(image);
    if (copy == nullptr) {
        ConsoleReport(kDrawTextFile, "DT_LoadFont", "Cannot load file ");
        std::printf("%s: %s\n", fontName, SDL_GetError());
        return -1;
    }
    auto font = std::make_unique<ConsoleFont>();
    font->FontSurface = copy;
    // The division drops a remainder: an image 2100 pixels wide gives cells of 8, and its last 52
    // columns belong to no cell.
    font->CharWidth = width / 256;
    font->CharHeight = height;
    font->FontNumber = id;
    if ((flags & TRANS_FONT) != 0)
        SDL_SetColorKey(copy, SDL_TRUE, SDL_MapRGB(copy->format, 255, 0, 255));
    fonts.push_back(std::move(font));
    return id;
}

ConsoleFont* DT_FindFont(int fontType)
{
    std::lock_guard<std::recursive_mutex> guard(ConsoleLock());
    auto& fonts = FontList();
    if (fontType < 0 || fontType >= static_cast<int>(fonts.size()))
        return nullptr;
    return fonts[static_cast<size_t>(fontType)].get();
}

void DT_DrawString(const char* string, SDL_Surface* surface, int fontType, int x, int y)
{
    std::lock_guard<std::recursive_mutex> guard(ConsoleLock());
    // DT_FindFont locks again, which the recursive mutex allows; the outer lock keeps the font
    // from being freed during the draw.
    ConsoleFont* font = DT_FindFont(fontType);
    if (font == nullptr || string == nullptr || surface == nullptr || font->CharWidth <= 0)
        return;
    if (x > surface->w || y > surface->h)
        return;
    // With a surface 640 wide, x = 600 and cells of 8, five characters fit. A negative x raises
    // the count, and SDL clips the cells left of the edge.
    const int fit = (surface->w - x) / font->CharWidth;
    const int count = std::min(static_cast<int>(std::strlen(string)), fit);
    SDL_Surface* cells = CellsFor(font, surface);
    SDL_Rect pen{x, y, font->CharWidth, font->CharHeight};
    for (int i = 0; i < count; ++i) {
        // Bytes from 128 up turn negative here and end at cell 0: 0xE9 reads as -23. 'A' (65) with
        // cells of 8 starts at x = 520.
        int code = static_cast<signed char>(string[i]);
        if (code < 0)
            code = 0;
        SDL_Rect cell{code * font->CharWidth, 0, font->CharWidth, font->CharHeight};
        // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so it
        // gets a copy and pen keeps its position and size.
        SDL_Rect to = pen;
        SDL_BlitSurface(cells, &cell, surface, &to);
        pen.x += font->CharWidth;
    }
}

int DT_CharWidth(int fontType)
{
    std::lock_guard<std::recursive_mutex> guard(ConsoleLock());
    const ConsoleFont* font = DT_FindFont(fontType);
    return font != nullptr ? font->CharWidth : 0;
}

int DT_CharHeight(int fontType)
{
    std::lock_guard<std::recursive_mutex> guard(ConsoleLock());
    const ConsoleFont* font = DT_FindFont(fontType);
    return font != nullptr ? font->CharHeight : 0;
}

void DT_FreeFont(int fontType)
{
    std::lock_guard<std::recursive_mutex> guard(ConsoleLock());
    auto& fonts = FontList();
    if (fontType >= 0 && fontType < static_cast<int>(fonts.size()))
        ReleaseFont(fonts[static_cast<size_t>(fontType)]);
}

void DT_FreeFonts()
{
    std::lock_guard<std::recursive_mutex> guard(ConsoleLock());
    // ConsoleFont has no destructor that frees its surfaces, so they must be released before the
    // list is cleared.
    for (auto& font : FontList())
        ReleaseFont(font);
    FontList().clear();
}

void DT_SetFontAlphaGL(int fontType, int alpha)
{
    std::lock_guard<std::recursive_mutex> guard(ConsoleLock());
    ConsoleFont* font = DT_FindFont(fontType);
    if (font == nullptr) {
        ConsoleReport(kDrawTextFile, "DT_SetFontAlphaGL", "Setting font alpha for non-existent font!\n");
        return;
    }
    SDL_Surface* surface = font->FontSurface;
    const int bpp = surface->format->BytesPerPixel;
    if (bpp == 2) {
        ConsoleReport(kDrawTextFile, "DT_SetFontAlphaGL", "16-bit SDL surfaces do not support alpha-blending under OpenGL\n");
        return;
    }
    if (bpp != 4) {
        // Walking a 1- or 3-byte surface as 4-byte pixels would run past its end.
        ConsoleReport(kDrawTextFile, "DT_SetFontAlphaGL", "Font alpha needs a 32-bit surface\n");
        return;
    }
    const uint8_t value = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        // Rows are found by pitch, since SDL may pad a row beyond w * 4 bytes.
        uint8_t* p = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x, p += 4) {
            // 255, 0, 255 reads the same in either byte order.
            if (p[0] == 255 && p[1] == 0 && p[2] == 255)
                p[3] = value;
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    // Full surface alpha adds no dimming of its own, so the alpha written into the pixels decides
    // alone.
    SDL_SetSurfaceAlphaMod(surface, 255);
}
