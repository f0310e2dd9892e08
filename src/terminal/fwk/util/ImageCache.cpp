/*
 * Loads pictures from the resource directory and keeps them by name as textures or surfaces. A
 * lookup that misses the cache puts the resource path before the name, takes the picture from the
 * preload if it is there, and otherwise reads the file, trying other extensions in turn. Missing
 * files and substitutes are noted by path to keep the output short. The caches own what they hold
 * until FreeImageCaches, which must run while the renderer still exists.
 */
#include "fwk/util/ImageCache.h"
#include "fwk/base/RepeatedLines.h"
#include "fwk/util/ImagePreload.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using wsfwk_sdl2::TCanvas;

namespace MyUtils {

namespace {

std::string& ResourcePath()
{
    static std::string path;
    return path;
}

wsfwk_sdl2::RepeatedLines& MissingPictures()
{
    static wsfwk_sdl2::RepeatedLines* lines = new wsfwk_sdl2::RepeatedLines();
    return *lines;
}

// Kept apart from MissingPictures, so that a picture found under another extension does not count
// as a miss.
wsfwk_sdl2::RepeatedLines& FallbackPictures()
{
    static wsfwk_sdl2::RepeatedLines* lines = new wsfwk_sdl2::RepeatedLines();
    return *lines;
}

constexpr const char* kFallbackExtensions[] = {".png", ".jpg", ".jpeg", ".webp", ".tiff", ".gif", ".exif", ".bmp"};

// load must return null on failure; the first extension that works wins. For a missing "a.bmp" it
// tries "a.bmp", "a.png" and so on. Both notes are keyed by the requested path, not by the file
// that was loaded.
template <class T, class LoadFn>
T* LoadWithFallback(const std::string& path, LoadFn load)
{
    // The split is at the last full stop anywhere in the path, also inside a directory name.
    const std::size_t dot = path.rfind('.');
    const std::string base = dot == std::string::npos ? path : path.substr(0, dot);
    T* loaded = load(path);
    std::string loadedFrom = path;
    for (const char* ext : kFallbackExtensions) {
        if (loaded)
            break;
        loadedFrom = base + ext;
        loaded = load(loadedFrom);
    }
    // A picture that is missing is asked for again at every request (it may still come), often at
    // every frame: said once, and then as a count at most every few minutes.
    if (!loaded) {
        const wsfwk_sdl2::RepeatedLines::Said said = MissingPictures().Note(path);
        if (said.first)
            std::printf("\n******************* Unable to load image file %s!!!\n\n", base.c_str());
        else if (said.summary)
            std::printf("******************* Unable to load image file %s!!!%s\n", base.c_str(), said.Summary().c_str());
        return nullptr;
    }
    if (loadedFrom != path && FallbackPictures().Note(path).first)
        std::printf("\n******************* Tried to load image file %s, but loaded %s!!!\n\n", path.c_str(),
                    loadedFrom.c_str());
    return loaded;
}

// Copies with memcpy because p need not be aligned for a wider integer. Three-byte pixels have no
// such type and are put together low byte first: 0x10, 0x20, 0x30 gives 0x302010. WritePixel
// mirrors this.
uint32_t ReadPixel(const uint8_t* p, int bytes)
{
    switch (bytes) {
    case 1:
        return *p;
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3:
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    case 4: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default:
        return 0;
    }
}

void WritePixel(uint8_t* p, int bytes, uint32_t value)
{
    switch (bytes) {
    case 1:
        *p = static_cast<uint8_t>(value);
        break;
    case 2: {
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(p, &v, 2);
        break;
    }
    case 3:
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
        break;
    case 4:
        std::memcpy(p, &value, 4);
        break;
    default:
        break;
    }
}

} // namespace

// Pointers handed out earlier are invalid after this; the next lookup of a name loads it again.
void SDLTextures::Clear()
{
    for (auto& e : mElements)
        if (e.value)
            TCanvas::DestroyTexture(e.value);
    mElements.clear();
}

SDL_Texture* SDLTextures::Load(const std::string& name)
{
    // Joined without a separator, so the resource path must bring its own closing slash.
    return LoadTexture(renderer, GetResourcePath() + name);
}

void SDLSurfaces::Clear()
{
    for (auto& e : mElements)
        if (e.value)
            SDL_FreeSurface(e.value);
    mElements.clear();
}

SDL_Surface* SDLSurfaces::Load(const std::string& name)
{
    return LoadSurface(GetResourcePath() + name);
}

SDLTextures& TextureCache()
{
    // Left alive at exit: the textures belong to a renderer that is gone by then.
    static SDLTextures* cache = new SDLTextures();
    return *cache;
}

SDLSurfaces& SurfaceCache()
{
    static SDLSurfaces* cache = new SDLSurfaces();
    return *cache;
}

// The renderer is set first because Load reads it on a miss. A hit returns the stored texture
// whatever renderer is passed, since the key is the name alone.
SDL_Texture* GetTexture(SDL_Renderer* renderer, const std::string& name)
{
    TextureCache().renderer = renderer;
    return TextureCache().Get(name);
}

// The surface is shared and stays the cache's: a change to its pixels shows for later callers of
// the same name, and they must not free it.
SDL_Surface* GetSurface(const std::string& name)
{
    return SurfaceCache().Get(name);
}

void FreeImageCaches()
{
    // Goes first to join the preload workers and free the pictures nobody took.
    FinishImagePreload();
    SurfaceCache().Clear();
    TextureCache().Clear();
}

// Takes the full path, resource prefix included, as misses are noted under it. A failed load is
// noted once, however many extensions were tried.
uint64_t ImageMissCount(const std::string& path)
{
    return MissingPictures().Count(path);
}

const std::string& GetResourcePath()
{
    return ResourcePath();
}

void SetResourcePath(const std::string& path)
{
    ResourcePath() = path;
}

SDL_Texture* LoadTexture(SDL_Renderer* renderer, const std::string& path)
{
    // A preloaded picture is handed out once; a later load of the same path reads the file.
    if (SDL_Texture* preloaded = TakePreloadedTexture(renderer, path))
        return preloaded;
    return LoadWithFallback<SDL_Texture>(path, [renderer](const std::string& p) {
        return TCanvas::LoadTexture(renderer, p);
    });
}

SDL_Surface* LoadSurface(const std::string& path)
{
    if (SDL_Surface* preloaded = TakePreloadedSurface(path))
        return preloaded;
    return LoadWithFallback<SDL_Surface>(path, [](const std::string& p) { return IMG_Load(p.c_str()); });
}

void GrayscaleSurface(SDL_Surface* surface)
{
    if (!surface)
        return;
    // Some surfaces have valid pixels only while locked. locked remembers whether this call took
    // the lock, so that just that one is released.
    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    if (!surface->pixels) {
        if (locked)
            SDL_UnlockSurface(surface);
        return;
    }
    const int bytes = surface->format->BytesPerPixel;
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            // Rows are pitch bytes apart, which can exceed w * bytes because of padding.
            uint8_t* p = pixels + y * surface->pitch + x * bytes;
            Uint8 r, g, b, a;
            SDL_GetRGBA(ReadPixel(p, bytes), surface->format, &r, &g, &b, &a);
            const double Y = 0.0722 * (b / 255.0) + (0.2126 * (r / 255.0) + 0.7152 * (g / 255.0));
            // The weights add up to 1, so white stays 255. Pure red gives Y = 0.2126 and V of
            // about 0.498, which becomes grey 127.
            const double V = Y > 0.0031308 ? 1.055 * std::pow(Y, 1.0 / 2.4) - 0.055 : 12.92 * Y;
            const auto grey = static_cast<Uint8>(std::clamp<long>(std::lround(V * 255.0), 0, 255));
            // On a surface with a palette, SDL_MapRGBA picks the closest entry, so the grey is
            // only as exact as the palette allows.
            WritePixel(p, bytes, SDL_MapRGBA(surface->format, grey, grey, grey, a));
        }
    }
    if (locked)
        SDL_UnlockSurface(surface);
}

} // namespace MyUtils
