/*
 * Adapts the reference-counted gcn::TImage cache to ICaptionImageCache and plugs the adapter into
 * "LangMessages1" when a widget looks that module up.
 */
#include "gui/comp/CaptionImageCache.h"

#include "fwk/app/TApplication.h"
#include "gui/BlendModeCode.h"
#include "gui/gcn/TImage.h"
#include "lang/ICaptionImageCache.h"
#include "lang/TLangMessages.h"

#include <guichan/exception.hpp>

namespace stylecomp {

namespace {

class TImageCacheCaptions : public ICaptionImageCache {
public:
    gcn::Image* Load(const std::string& name) override
    {
        // Users of the interface get TCaptionImageError instead of guichan's exception; only the
        // message is carried over.
        try {
            return gcn::TImage::LoadCached(name, true, BLEND_BLEND);
        } catch (const gcn::Exception& e) {
            throw TCaptionImageError(e.getMessage());
        }
    }
    void AddRef(gcn::Image* image) override { AddImageRef(image); }
    void Release(gcn::Image* image) override { ReleaseImage(image); }
};

} // namespace

ICaptionImageCache& CaptionImageCache()
{
    static TImageCacheCaptions cache;
    return cache;
}

TLangMessages* FindLangMessages()
{
    if (gApplication == nullptr)
        return nullptr;
    auto* lang = dynamic_cast<TLangMessages*>(gApplication->FindModule("LangMessages1"));
    // Only an empty slot is filled, so a source set earlier stays and repeated lookups change
    // nothing.
    if (lang != nullptr && lang->GetCaptionImageCache() == nullptr)
        lang->SetCaptionImageCache(&CaptionImageCache());
    return lang;
}

void ReleaseImage(gcn::Image* image)
{
    // The cast gives null for a null image and for one that is not a gcn::TImage, so both are
    // ignored.
    if (auto* counted = dynamic_cast<gcn::TImage*>(image))
        gcn::TImage::Release(counted);
}

void AddImageRef(gcn::Image* image)
{
    if (auto* counted = dynamic_cast<gcn::TImage*>(image))
        gcn::TImage::AddRef(counted);
}

} // namespace stylecomp
