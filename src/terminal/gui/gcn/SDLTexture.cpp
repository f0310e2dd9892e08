/*
 * Presents an SDL texture as an image of the widget library, asking SDL for the size on each call
 * and leaving blend codes to the blendcode helpers. Once the texture is gone, the size and pixel
 * methods throw.
 */
#include "gui/gcn/SDLTexture.h"

#include "gui/BlendModeCode.h"
#include "fwk/platform/TCanvas.h"

#include <guichan/color.hpp>
#include <guichan/exception.hpp>

#include <SDL.h>

using wsfwk_sdl2::TCanvas;

namespace gcn {

SDLTexture::SDLTexture(SDL_Texture* texture, bool autoFree) : mpTexture(texture), mAutoFree(autoFree ? 1 : 0) {}

SDLTexture::~SDLTexture()
{
    if (mAutoFree != 0)
        free();
}

void SDLTexture::free()
{
    // An explicit call destroys the texture whatever mAutoFree says; that flag only decides what
    // the destructor does.
    if (mpTexture != nullptr)
        TCanvas::DestroyTexture(mpTexture);
    // Clearing the pointer keeps the destructor from destroying the texture again after an
    // explicit free.
    mpTexture = nullptr;
}

int SDLTexture::getWidth() const
{
    if (mpTexture == nullptr)
        throw Exception("Trying to get the width of a non loaded image.", "getWidth", __FILE__, __LINE__);
    // Stays 0 if SDL cannot answer the query.
    int w = 0;
    SDL_QueryTexture(mpTexture, nullptr, nullptr, &w, nullptr);
    return w;
}

int SDLTexture::getHeight() const
{
    if (mpTexture == nullptr)
        throw Exception("Trying to get the height of a non loaded image.", "getHeight", __FILE__, __LINE__);
    int h = 0;
    SDL_QueryTexture(mpTexture, nullptr, nullptr, nullptr, &h);
    return h;
}

Color SDLTexture::getPixel(int, int)
{
    if (mpTexture == nullptr)
        throw Exception("Trying to get a pixel from a non loaded image.", "getPixel", __FILE__, __LINE__);
    return Color(255, 255, 255, 255);
}

void SDLTexture::putPixel(int, int, const Color&)
{
    if (mpTexture == nullptr)
        throw Exception("Trying to put a pixel in a non loaded image.", "putPixel", __FILE__, __LINE__);
}

void SDLTexture::setBlendMode(int blendCode) { blendcode::Apply(mpTexture, blendCode); }

int SDLTexture::getBlendMode() const { return blendcode::Of(mpTexture); }

} // namespace gcn
