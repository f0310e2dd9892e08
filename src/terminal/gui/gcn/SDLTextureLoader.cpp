/*
 * Turns an image file into a texture image in two layers. loadTexture turns every exception into a
 * null result, and load turns that null into one gcn::Exception, so a failed file reaches the
 * caller as a single exception type.
 */
#include "gui/gcn/SDLTextureLoader.h"

#include "fwk/base/RepeatedLines.h"
#include "fwk/util/ImageCache.h"
#include "gui/gcn/SDLTexture.h"

#include <guichan/exception.hpp>

#include <cstdio>
#include <exception>

namespace gcn {

TImage* SDLTextureLoader::load(const std::string& filename, bool, int blendCode)
{
    SDL_Texture* texture = loadTexture(filename);
    if (texture == nullptr) {
        // Said once per file: the cache asks for a missing one again at every request.
        static wsfwk_sdl2::RepeatedLines* failed = new wsfwk_sdl2::RepeatedLines();
        if (failed->Note(filename).first)
            std::printf("\n*******************GUICHAN::SDLImageLoader: Unable to load image file: %s\n\n",
                        filename.c_str());
        throw Exception("Unable to load image file: " + filename, "load", __FILE__, __LINE__);
    }
    // The image takes the texture over: the true flag makes it auto-freed, so the texture goes
    // with the image. Its count starts at 0, so the first TImage::Release deletes it unless a
    // holder calls AddRef.
    auto* image = new SDLTexture(texture, true);
    image->setBlendMode(blendCode);
    return image;
}

SDL_Texture* SDLTextureLoader::loadTexture(const std::string& filename)
{
    try {
        return MyUtils::LoadTexture(mpRenderer, filename);
    } catch (const std::exception& e) {
        std::printf("GUICHAN::SDLImageLoader: loading %s failed: %s\n", filename.c_str(), e.what());
    } catch (...) {
        std::printf("GUICHAN::SDLImageLoader: loading %s failed\n", filename.c_str());
    }
    return nullptr;
}

} // namespace gcn
