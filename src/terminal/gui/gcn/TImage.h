#pragma once
// The station's image: the widget library's image with a reference count and a blend code, and the
// process-wide image cache that hands out images by file name. Every image the widgets draw is one
// of these (in practice a gcn::SDLTexture).
//
// Lifetime: LoadCached returns the cached image with its count raised; every holder gives it back
// with Release, which deletes it with its last holder and takes it out of the cache. A holder that
// keeps a second pointer to the same image calls AddRef for it. An image made directly (count 0)
// is deleted by its first Release.
//
// No lock: images are loaded and released on the draw thread and in the main loop's GUI logic, both
// under the application's GUI lock. Loading needs the renderer, so it happens on the draw thread.
#include "fwk/util/ImageCache.h"
#include "gui/BlendModeCode.h"

#include <guichan/image.hpp>
#include <guichan/imageloader.hpp>

#include <cstdint>
#include <string>

namespace gcn {

class TImage : public Image {
public:
    TImage() = default;
    ~TImage() override = default;

    // Sets the mode from a BlendModeCode (gui/BlendModeCode.h); other codes change nothing.
    virtual void setBlendMode(int blendCode) {}
    // The mode as a BlendModeCode, -1 when it is none of them.
    virtual int getBlendMode() const { return -1; }

    int32_t getRefCount() const { return mRefCount; }

    // Hands the file to the image loader (with the blend code when it is the station's loader).
    // Throws gcn::Exception without an image loader or when the file does not load.
    static TImage* load(const std::string& filename, bool convertToDisplayFormat, int blendCode);
    // The cached image of a name relative to the resource directory, with its count raised; null
    // when the file does not load. The blend code is applied only when the file is loaded: a cached
    // image keeps the mode it was loaded with.
    static TImage* LoadCached(const std::string& name, bool convertToDisplayFormat = true, int blendCode = 1);
    // Adds one holder to a count that is not negative; the count, or -1 for null.
    static int AddRef(TImage* image);
    // Gives one reference back; deletes the image with its last one. Always -1.
    static int Release(TImage* image);
    // Releases every cache entry once: images held more than once stay, the others go.
    static void ClearCache();

    // The keyed collection behind LoadCached.
    class StaticImageLoader : public TMappedData<TImage*> {
    public:
        // Takes out every entry whose value is the image.
        void Remove(const TImage* image);
        size_t Size() const { return mElements.size(); }

        bool mConvertToDisplayFormat = true;   // as given by the latest LoadCached
        int mBlendCode = BLEND_BLEND;     // as given by the latest LoadCached

    protected:
        // Loads resource directory + name; prints the failure and answers null.
        TImage* Load(const std::string& name) override;
    };
    // The one cache of the process (never destroyed: images may be released during exit).
    static StaticImageLoader& Cache();

protected:
    int32_t mRefCount = 0;
};

// An image loader that knows blend codes; the station's loader is one.
class TImageLoader : public ImageLoader {
public:
    using ImageLoader::load;
    // Loads with blending, as most images are drawn.
    Image* load(const std::string& filename, bool convertToDisplayFormat = true) override
    {
        return load(filename, convertToDisplayFormat, BLEND_BLEND);
    }
    virtual TImage* load(const std::string& filename, bool convertToDisplayFormat, int blendCode) = 0;
};

} // namespace gcn
