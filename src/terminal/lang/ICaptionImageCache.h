#pragma once
// What the localisation module uses of the shared image cache to hand out caption images. The cache
// belongs to the widget backend, which this folder does not reach; the style widgets connect it
// (gui/comp/CaptionImageCache.h).
//
// Every image that comes out of Load carries one reference for whoever asked; each holder gives its
// own reference back with Release, so an image lives while anybody still shows it.
#include <stdexcept>
#include <string>

namespace gcn {
class Image;
}

// A caption image that the widget library's loader refused; what() is the library's message.
class TCaptionImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ICaptionImageCache {
public:
    virtual ~ICaptionImageCache() = default;
    // Draw thread. The image of the name (relative to the resource directory), with one reference
    // for the caller; null when the file does not load (the cache reports that itself). Throws
    // TCaptionImageError when the widget library's loader throws, anything else as it comes.
    virtual gcn::Image* Load(const std::string& name) = 0;
    // One more reference, for another holder of an image that came out of Load.
    virtual void AddRef(gcn::Image* image) = 0;
    // Gives one reference back; the last one frees the image.
    virtual void Release(gcn::Image* image) = 0;
};
