#pragma once
// Images loaded once by name from the station's resource directory, as SDL textures (for the
// window's renderer, draw thread only) or SDL surfaces (for pixel work). A name that failed to
// load is tried again on its next lookup.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

// A name-to-object cache kept sorted by name. It owns its elements, not the objects they point to.
template <class T>
class TMappedData {
public:
    struct Element {
        std::string name;
        T value;
    };
    using List = std::vector<Element>;

    // The value of the element with that name (the one inserted last among equals), or null.
    static T find(const List& list, const std::string& name)
    {
        auto it = std::upper_bound(list.begin(), list.end(), name,
                                   [](const std::string& n, const Element& e) { return n < e.name; });
        if (it != list.begin() && std::prev(it)->name == name)
            return std::prev(it)->value;
        return nullptr;
    }

    // Inserts a copy after any elements of equal name; returns its value.
    static T insert(List& list, const Element& element)
    {
        auto it = std::upper_bound(list.begin(), list.end(), element.name,
                                   [](const std::string& n, const Element& e) { return n < e.name; });
        return list.insert(it, element)->value;
    }

    // The cached object, loaded and cached on first use; null when loading failed. A failure is
    // not remembered: the name is tried again on its next lookup, and repeated failures of a
    // missing file add nothing to the list that every lookup walks.
    T Get(const std::string& name)
    {
        if (T found = find(mElements, name))
            return found;
        T value = Load(name);
        if (value == nullptr)
            return nullptr;
        return insert(mElements, Element{name, value});
    }

    const List& Elements() const { return mElements; }

protected:
    TMappedData() = default;
    ~TMappedData() = default;
    // Creates the object for a name, or null.
    virtual T Load(const std::string& name) = 0;

    List mElements;
};

namespace MyUtils {

class SDLTextures : public TMappedData<SDL_Texture*> {
public:
    // Destroys every cached texture and empties the cache.
    void Clear();
    // The renderer the next texture is created with.
    SDL_Renderer* renderer = nullptr;

protected:
    SDL_Texture* Load(const std::string& name) override;
};

class SDLSurfaces : public TMappedData<SDL_Surface*> {
public:
    // Frees every cached surface and empties the cache.
    void Clear();

protected:
    SDL_Surface* Load(const std::string& name) override;
};

SDLTextures& TextureCache();
SDLSurfaces& SurfaceCache();

// Draw thread. Sets the texture cache's renderer and returns the cached texture of name.
SDL_Texture* GetTexture(SDL_Renderer* renderer, const std::string& name);
SDL_Surface* GetSurface(const std::string& name);
// Frees what an image preload (ImagePreload.h) left, then clears the surface cache, then the
// texture cache (before the renderer is destroyed).
void FreeImageCaches();

// The prefix of every image name; set once at start-up.
const std::string& GetResourcePath();
void SetResourcePath(const std::string& path);

// A new texture or surface from the file; when it cannot be loaded, the same base name with
// ".png", ".jpg", ".jpeg", ".webp", ".tiff", ".gif", ".exif", ".bmp" in turn. Null when none loads.
// The caller owns the object unless it came through a cache. A path that loads nothing is said
// once ("Unable to load image file"); its later misses are counted and summed up on one line at
// most every five minutes (fwk/base/RepeatedLines.h).
SDL_Texture* LoadTexture(SDL_Renderer* renderer, const std::string& path);
SDL_Surface* LoadSurface(const std::string& path);
// How often LoadTexture and LoadSurface found nothing at the path, in all.
uint64_t ImageMissCount(const std::string& path);

// Converts the surface's pixels to grey in place (sRGB-encoded luminance); alpha is kept.
void GrayscaleSurface(SDL_Surface* surface);

} // namespace MyUtils
