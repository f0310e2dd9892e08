#include "gui/comp/SDLTrueTypeFont.h"

#include "gui/gcn/SDLTextureGraphics.h"

#include <guichan/color.hpp>
#include <guichan/exception.hpp>

#include <SDL.h>
#include <SDL2_rotozoom.h>
#include <SDL_ttf.h>

namespace gcn {

namespace {

// Where the font's failures say they come from.
const char* const kSourceName = "src/terminal/gui/comp/SDLTrueTypeFont";

} // namespace

SDLTrueTypeFont::SDLTrueTypeFont(const std::string& filename, int pointSize) : mFilename(filename)
{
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
    int w = 0;
    int h = 0;
    TTF_SizeUTF8(mpFont, text.c_str(), &w, &h);
    return w;
}

int SDLTrueTypeFont::getHeight() const { return TTF_FontHeight(mpFont) + mRowSpacing; }

int SDLTrueTypeFont::SetAngle(double degrees)
{
    mAngle = degrees;
    return 0;
}

SDL_Surface* SDLTrueTypeFont::render(Graphics* graphics, const std::string& text, int x, int y, const char* operation)
{
    if (text.empty())
        return nullptr;
    mpGraphics = dynamic_cast<SDLTextureGraphics*>(graphics);
    if (mpGraphics == nullptr)
        throw Exception("SDLTrueTypeFont::drawString. Graphics object not an SDL graphics object!", operation,
                        kSourceName, __LINE__);
    mHalfRowSpacing = mRowSpacing >> 1;
    const Color& colour = mpGraphics->getColor();
    const SDL_Color sdlColour{static_cast<Uint8>(colour.r), static_cast<Uint8>(colour.g), static_cast<Uint8>(colour.b),
                              255};
    SDL_Surface* surface = mAntiAlias ? TTF_RenderUTF8_Blended(mpFont, text.c_str(), sdlColour)
                                      : TTF_RenderUTF8_Solid(mpFont, text.c_str(), sdlColour);
    if (surface == nullptr)
        return nullptr;   // the angle stays for the next text
    if (mAngle > 0.0) {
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
    SDL_Surface* surface = render(graphics, text, x, y, "drawString");
    if (surface == nullptr)
        return;
    try {
        mpGraphics->drawSDLSurface(surface, mSource, mDestination);
    } catch (...) {
        SDL_FreeSurface(surface);
        throw;
    }
    SDL_FreeSurface(surface);
}

SDL_Surface* SDLTrueTypeFont::drawString2(Graphics* graphics, const std::string& text, int x, int y)
{
    return render(graphics, text, x, y, "drawString2");
}

} // namespace gcn
