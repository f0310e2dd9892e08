#include "gui/gcn/SDLTexture.h"

#include <guichan/color.hpp>
#include <guichan/exception.hpp>

#include <SDL.h>

namespace gcn {

SDLTexture::SDLTexture(SDL_Texture* texture, bool autoFree) : mpTexture(texture), mAutoFree(autoFree ? 1 : 0) {}

SDLTexture::~SDLTexture()
{
    if (mAutoFree != 0)
        free();
}

void SDLTexture::free()
{
    if (mpTexture != nullptr)
        SDL_DestroyTexture(mpTexture);
    mpTexture = nullptr;
}

int SDLTexture::getWidth() const
{
    if (mpTexture == nullptr)
        throw Exception("Trying to get the width of a non loaded image.", "getWidth", __FILE__, __LINE__);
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

void SDLTexture::setBlendMode(int blendCode)
{
    SDL_BlendMode mode;
    switch (blendCode) {
    case BLEND_CODE_NONE: mode = SDL_BLENDMODE_NONE; break;
    case BLEND_CODE_BLEND: mode = SDL_BLENDMODE_BLEND; break;
    case BLEND_CODE_ADD: mode = SDL_BLENDMODE_ADD; break;
    case BLEND_CODE_MODULATE: mode = SDL_BLENDMODE_MOD; break;
    default: return;
    }
    if (mpTexture != nullptr)
        SDL_SetTextureBlendMode(mpTexture, mode);
}

int SDLTexture::getBlendMode() const
{
    SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
    if (mpTexture == nullptr || SDL_GetTextureBlendMode(mpTexture, &mode) != 0)
        return -1;
    switch (mode) {
    case SDL_BLENDMODE_NONE: return BLEND_CODE_NONE;
    case SDL_BLENDMODE_BLEND: return BLEND_CODE_BLEND;
    case SDL_BLENDMODE_ADD: return BLEND_CODE_ADD;
    case SDL_BLENDMODE_MOD: return BLEND_CODE_MODULATE;
    default: return -1;
    }
}

} // namespace gcn
