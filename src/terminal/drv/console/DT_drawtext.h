#pragma once
// Fixed-width bitmap fonts of the console library. A font image is one row of 256 equal cells:
// cell width = image width / 256, cell height = image height; the cell of code c starts at
// x = c * cell width. Only codes 0 to 127 are drawn; bytes of 128 and more draw cell 0.
//
// The fonts live in one process-wide list in loading order; a font's id is the number of fonts
// loaded before it since the list was last emptied. Freeing one font keeps its slot (empty), so the
// other ids stay valid. Every call takes the library's lock (ConsoleLock()), so fonts may be loaded,
// drawn and freed from different threads.
#include <cstdint>
#include <mutex>

struct SDL_Surface;

struct ConsoleFont {
    SDL_Surface* FontSurface = nullptr;   // owned
    int CharWidth = 0;
    int CharHeight = 0;
    int FontNumber = 0;
    // The surface in the format of the last target drawn on, keyed alike: a blit between equal
    // formats is several times cheaper than one that converts every pixel. Remade when the target's
    // format or the colour key changes.
    SDL_Surface* Converted = nullptr;
    uint32_t ConvertedKey = 0;
    bool ConvertedKeyed = false;
};

// Flag bit 0: RGB (255, 0, 255) is transparent.
constexpr int TRANS_FONT = 1;

// Appends a font and returns its id; -1 (no id used) when the image cannot be loaded or is
// narrower than 256 pixels.
int DT_LoadFont(const char* fontName, int flags);
// Draws the text with its top-left corner at (x, y): whole cells up to the surface's right edge.
void DT_DrawString(const char* string, SDL_Surface* surface, int fontType, int x, int y);
// The font's cell width and height; 0 for an unknown id.
int DT_CharWidth(int fontType);
int DT_CharHeight(int fontType);
// The font with that id, or null. The pointer stays valid while the caller holds ConsoleLock().
ConsoleFont* DT_FindFont(int fontType);
// Releases one font; its id stays used (and unknown from now on).
void DT_FreeFont(int fontType);
// Releases every font; the next one loaded gets id 0.
void DT_FreeFonts();
// Sets the alpha of the font's transparent-magenta pixels (4-byte surfaces only).
void DT_SetFontAlphaGL(int fontType, int alpha);

// The library's lock: the font list, the current console, the blink state and every console.
// Recursive, so an operation may call another.
std::recursive_mutex& ConsoleLock();
