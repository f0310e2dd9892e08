/*
 * Renders text with SDL_ttf and draws it through SDLTextureGraphics. Straight text goes through a
 * texture cache keyed by font, look, colour and text, while turned text, or text without a render
 * target, is rendered to a surface that is freed after drawing. drawString2 only renders and hands
 * the surface over. Each drawing call stores its graphics object in mpGraphics first, because
 * renderSurface takes the colour from there.
 */
#include "gui/comp/SDLTrueTypeFont.h"

#include "fwk/platform/TCanvas.h"
#include "gui/gcn/SDLTextureGraphics.h"

#include <guichan/color.hpp>
#include <guichan/exception.hpp>

#include <SDL.h>
#include <SDL2_rotozoom.h>
#include <SDL_ttf.h>

#include <atomic>
#include <cstdio>

namespace gcn {

namespace {

// Where the font's failures say they come from.
const char* const kSourceName = "src/terminal/gui/comp/SDLTrueTypeFont";

// Gives each font object a number of its own, starting at 1, so that cached textures of two fonts
// are not mixed up even if file and size are the same.
uint64_t NextSerial()
{
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}

} // namespace

SDLTrueTypeFont::SDLTrueTypeFont(const std::string& filename, int pointSize) : mSerial(NextSerial()), mFilename(filename)
{
    // SDL_ttf must be initialised before a font can be opened; the first font does it if nobody
    // has.
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        throw Exception(std::string("SDLTrueTypeFont::SDLTrueTypeFont. ") + TTF_GetError(), "SDLTrueTypeFont",
                        kSourceName, __LINE__);
    mpFont = TTF_OpenFont(filename.c_str(), pointSize);
    if (mpFont == nullptr)
        throw Exception(std::string("SDLTrueTypeFont::SDLTrueTypeFont. ") + TTF_GetError(), "SDLTrueTypeFont",
                        kSourceName, __LINE__);
    TTF_SetFontKerning(mpFont, 1);
}

SDLTrueTypeFont::~SDLTrueTypeFont()
{
    if (mpFont != nullptr)
        TTF_CloseFont(mpFont);
}

int SDLTrueTypeFont::getWidth(const std::string& text) const
{
    // Preset to 0 so that a failed measurement does not return an undefined width. The angle is
    // not taken into account.
    int w = 0;
    int h = 0;
    TTF_SizeUTF8(mpFont, text.c_str(), &w, &h);
    return w;
}

int SDLTrueTypeFont::getHeight() const { return TTF_FontHeight(mpFont) + mRowSpacing; }

// The angle waits for the next text that is rendered and is then cleared. Only values above 0 turn
// the text.
int SDLTrueTypeFont::SetAngle(double degrees)
{
    mAngle = degrees;
    return 0;
}

void SDLTrueTypeFont::SetBold()
{
    // Bold is added to the styles already set, whereas SetNormal clears them all. The style is set
    // only when it changes, since setting it can make SDL_ttf drop its rendered glyphs.
    const int style = TTF_GetFontStyle(mpFont);
    if ((style & TTF_STYLE_BOLD) == 0)
        TTF_SetFontStyle(mpFont, style | TTF_STYLE_BOLD);
}

void SDLTrueTypeFont::SetNormal()
{
    if (TTF_GetFontStyle(mpFont) != TTF_STYLE_NORMAL)
        TTF_SetFontStyle(mpFont, TTF_STYLE_NORMAL);
}

SDL_Surface* SDLTrueTypeFont::renderSurface(const std::string& text) const
{
    // Needs mpGraphics to be set by the caller. Opacity is fixed at 255, so the colour's alpha has
    // no effect here.
    const Color& colour = mpGraphics->getColor();
    const SDL_Color sdlColour{static_cast<Uint8>(colour.r), static_cast<Uint8>(colour.g), static_cast<Uint8>(colour.b),
                              255};
    return mAntiAlias ? TTF_RenderUTF8_Blended(mpFont, text.c_str(), sdlColour)
                      : TTF_RenderUTF8_Solid(mpFont, text.c_str(), sdlColour);
}

// Returns a surface the caller must free, or null for empty text or a failed rendering, and leaves
// the matching rectangles in mSource and mDestination.
SDL_Surface* SDLTrueTypeFont::render(Graphics* graphics, const std::string& text, int x, int y, const char* operation)
{
    if (text.empty())
        return nullptr;
    mpGraphics = dynamic_cast<SDLTextureGraphics*>(graphics);
    if (mpGraphics == nullptr)
        throw Exception("SDLTrueTypeFont::drawString. Graphics object not an SDL graphics object!", operation,
                        kSourceName, __LINE__);
    mHalfRowSpacing = mRowSpacing >> 1;
    SDL_Surface* surface = renderSurface(text);
    if (surface == nullptr)
        return nullptr;   // the angle stays for the next text
    if (mAngle > 0.0) {
        // Turning creates a new surface, so the straight one is freed whether or not that
        // succeeds. The size is read afterwards, as a turned text needs a different box.
        SDL_Surface* turned = rotozoomSurfaceXY(surface, mAngle, 1.0, 1.0, SMOOTHING_OFF);
        SDL_FreeSurface(surface);
        surface = turned;
    }
    mAngle = 0.0;
    if (surface == nullptr)
        return nullptr;
    mDestination = SDL_Rect{x, y + mHalfRowSpacing, surface->w, surface->h};
    mSource = SDL_Rect{0, 0, surface->w, surface->h};
    return surface;
}

void SDLTrueTypeFont::drawString(Graphics* graphics, const std::string& text, int x, int y)
{
    if (text.empty())
        return;
    mpGraphics = dynamic_cast<SDLTextureGraphics*>(graphics);
    if (mpGraphics == nullptr)
        throw Exception("SDLTrueTypeFont::drawString. Graphics object not an SDL graphics object!", "drawString",
                        kSourceName, __LINE__);
    if (mAngle > 0.0 || mpGraphics->getTarget() == nullptr) {
        // A turned text is rendered for its one drawing.
        SDL_Surface* surface = render(graphics, text, x, y, "drawString");
        if (surface == nullptr)
            return;
        try {
            mpGraphics->drawSDLSurface(surface, mSource, mDestination);
        } catch (...) {
            // The surface is not owned by any object, so it has to be freed here before the
            // exception goes on.
            SDL_FreeSurface(surface);
            throw;
        }
        SDL_FreeSurface(surface);
        return;
    }
    mHalfRowSpacing = mRowSpacing >> 1;
    const Color& colour = mpGraphics->getColor();
    char head[96];
    // Everything that changes the pixels must be part of the key, or a stale texture would be
    // drawn. Font 3, blended, bold and pure red gives "ttf:3:b1:ff0000:" followed by the text.
    std::snprintf(head, sizeof head, "ttf:%llu:%c%d:%02x%02x%02x:", static_cast<unsigned long long>(mSerial),
                  mAntiAlias ? 'b' : 's', TTF_GetFontStyle(mpFont), colour.r & 0xff, colour.g & 0xff, colour.b & 0xff);
    SDL_Texture* texture = wsfwk_sdl2::TCanvas::Cached(mpGraphics->getTarget(), head + text,
                                                       [this, &text] { return renderSurface(text); });
    if (texture == nullptr)
        return;
    int w = 0;
    int h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    // Half the row spacing goes above the text: a spacing of 5 moves it down by 2, while getHeight
    // counts all 5.
    mDestination = SDL_Rect{x, y + mHalfRowSpacing, w, h};
    mSource = SDL_Rect{0, 0, w, h};
    mpGraphics->drawTexture(texture, mSource, mDestination);
}

SDL_Surface* SDLTrueTypeFont::drawString2(Graphics* graphics, const std::string& text, int x, int y)
{
    return render(graphics, text, x, y, "drawString2");
}

} // namespace gcn
