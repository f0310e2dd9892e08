#include "gui/gcn/TImage.h"

#include "fwk/base/RepeatedLines.h"

#include <guichan/exception.hpp>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

namespace gcn {

namespace {

// A count at this value marks an image that Release has deleted.
constexpr int32_t kReleased = INT32_MIN;

wsfwk_sdl2::RepeatedLines& FailedNames()
{
    static wsfwk_sdl2::RepeatedLines* lines = new wsfwk_sdl2::RepeatedLines();
    return *lines;
}

} // namespace

TImage* TImage::load(const std::string& filename, bool convertToDisplayFormat, int blendCode)
{
    ImageLoader* loader = Image::getImageLoader();
    if (loader == nullptr)
        throw Exception("Trying to load an image but no image loader is set.", "load", __FILE__, __LINE__);
    if (auto* own = dynamic_cast<TImageLoader*>(loader))
        return own->load(filename, convertToDisplayFormat, blendCode);
    // A loader of the library's kind: its images cannot be counted, so they are not ours to hand out.
    std::unique_ptr<Image> foreign(loader->load(filename, convertToDisplayFormat));
    auto* image = dynamic_cast<TImage*>(foreign.get());
    if (image == nullptr)
        throw Exception("The image loader made an image that cannot be counted: " + filename, "load", __FILE__,
                        __LINE__);
    foreign.release();
    image->setBlendMode(blendCode);
    return image;
}

TImage* TImage::LoadCached(const std::string& name, bool convertToDisplayFormat, int blendCode)
{
    StaticImageLoader& cache = Cache();
    cache.mConvertToDisplayFormat = convertToDisplayFormat;
    cache.mBlendCode = blendCode;
    TImage* image = cache.Get(name);
    AddRef(image);
    return image;
}

int TImage::AddRef(TImage* image)
{
    if (image == nullptr)
        return -1;
    if (image->mRefCount >= 0)
        ++image->mRefCount;
    return image->mRefCount;
}

int TImage::Release(TImage* image)
{
    if (image == nullptr || image->mRefCount == kReleased)
        return -1;
    if (--image->mRefCount > 0)
        return -1;
    image->mRefCount = kReleased;
    Cache().Remove(image);
    delete image;
    return -1;
}

void TImage::ClearCache()
{
    StaticImageLoader& cache = Cache();
    std::vector<TImage*> held;
    held.reserve(cache.Elements().size());
    for (const auto& element : cache.Elements())
        held.push_back(element.value);
    for (TImage* image : held)
        Release(image);
}

TImage::StaticImageLoader& TImage::Cache()
{
    static StaticImageLoader* cache = new StaticImageLoader();
    return *cache;
}

void TImage::StaticImageLoader::Remove(const TImage* image)
{
    mElements.erase(std::remove_if(mElements.begin(), mElements.end(),
                                   [image](const Element& e) { return e.value == image; }),
                    mElements.end());
}

TImage* TImage::StaticImageLoader::Load(const std::string& name)
{
    try {
        return TImage::load(MyUtils::GetResourcePath() + name, mConvertToDisplayFormat, mBlendCode);
    } catch (const Exception& e) {
        // A name that failed is tried again at its next request, by many widgets at every frame:
        // said once with its reason (the file's later misses are counted where the file is read,
        // MyUtils::LoadTexture).
        const std::string line = "IMAGE LOAD ERROR! File " + MyUtils::GetResourcePath() + name +
                                 " failed to load due to: " + e.getMessage();
        if (FailedNames().Note(line).first)
            std::printf("%s\n", line.c_str());
        return nullptr;
    }
}

} // namespace gcn
