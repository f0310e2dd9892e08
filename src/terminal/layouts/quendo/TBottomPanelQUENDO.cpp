#include "layouts/quendo/TBottomPanelQUENDO.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "fwk/util/ImageCache.h"
#include "screen/panels/TJackpotFrame.h"

TBottomPanelQUENDO::TBottomPanelQUENDO(gcn::Container* parent, int x, int y, int width, int height)
    : TStandInBottomPanel(parent, x, y, width, height, 8)
{
    // The screen's size; the panel's own where the parameters are not set.
    auto screen = [this](const char* key, int fallback) {
        wsfwk_sdl2::TAppParam* p = mpApp != nullptr ? mpApp->GetParam(key, 15) : nullptr;
        return p != nullptr ? static_cast<int>(p->AsInt(fallback)) : fallback;
    };
    mpFrame = std::make_unique<TJackpotFrame>(this, MyUtils::GetResourcePath(), 0, 0, screen("ScreenW", width),
                                              screen("ScreenH", height));
    mpFrame->SetVisible(false);
    mpJackpotFrame = mpFrame.get();
}

TBottomPanelQUENDO::~TBottomPanelQUENDO()
{
    mpJackpotFrame = nullptr;
    if (mpFrame && mpFrame->getParent() == this)
        remove(mpFrame.get());
}
