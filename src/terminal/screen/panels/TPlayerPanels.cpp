/*
 * Builds two number bars side by side with one lambda and passes pushed numbers on to them. The
 * constructor decides once whether the panel is shown and returns early if not, which is why the
 * push methods test their bar. The bars borrow fonts and pictures that the panel holds, so
 * teardown takes the bars first and the pictures after them.
 */
#include "screen/panels/TPlayerPanels.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/gcn/TImage.h"
#include "screen/widgets/TStyleNumberBar.h"

#include <algorithm>

THotColdPanel::THotColdPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TPanelBase(parent, x, y, width, height)
{
    wsfwk_sdl2::TAppParam* on =
        gApplication != nullptr
            ? gApplication->GetOrSet("SHOW_HOT_COLD_PANEL_ON_PLAYER_SCREEN", "1", "Show HotCold Panel On Player Screen",
                                     "Show hot cold numbers on the player's screen.", 79, true)
            : nullptr;
    // Without an application there is no parameter, and the panel counts as shown.
    const bool shown = on == nullptr || on->AsInt(1) != 0;
    SetVisible(shown);
    if (!shown)
        return;
    if (gcn::TImage* background = gcn::TImage::LoadCached("hotcold_panel.png", true, 1)) {
        SetBackgroundImage(background);
        stylecomp::ReleaseImage(background);
    }
    // The font goes into the member passed by reference, because the bar gets only a raw pointer
    // to it and the font must outlive the bar.
    auto bar = [this](std::unique_ptr<gcn::SDLTrueTypeFont>& font, int barX, const char* red, const char* black,
                      const char* green) {
        font = stylecomp::OpenFont("AppFont.ttf", 22);
        // At 167 pixels wide, the hot bar spans x 11 to 178 and the cold bar 195 to 362.
        auto numbers = std::make_unique<TStyleNumberBar>(this, barX, 11, 167, 39, font.get());
        gcn::TImage* r = gcn::TImage::LoadCached(red, true, 1);
        gcn::TImage* b = gcn::TImage::LoadCached(black, true, 1);
        gcn::TImage* g = gcn::TImage::LoadCached(green, true, 1);
        numbers->SetImageRed(r);
        numbers->SetImageBlack(b);
        numbers->SetImageGreen(g);
        numbers->SetImageRedLarge(r);
        numbers->SetImageBlackLarge(b);
        numbers->SetImageGreenLarge(g);
        // Kept until the destructor, unlike the background, whose reference is given back at once.
        for (gcn::TImage* image : {r, b, g})
            if (image != nullptr)
                mImages.push_back(image);
        numbers->SetGap(2);
        numbers->SetGapAfterNewest(2);
        numbers->SetCapacity(kNumbers);
        numbers->SetTextColour(gcn::Color(255, 255, 255, 255));
        numbers->SetTextOffset(0, 0);
        numbers->SetVertical(false);
        return numbers;
    };
    mpHotBar = bar(mpHotFont, 11, "HotRed.png", "HotBlk.png", "HotGrn.png");
    mpColdBar = bar(mpColdFont, 195, "ColdRed.png", "ColdBlk.png", "ColdGrn.png");
}

THotColdPanel::~THotColdPanel()
{
    // The parent test keeps remove from being called for a bar that is no longer a child of this
    // panel.
    for (gcn::Widget* bar : {static_cast<gcn::Widget*>(mpHotBar.get()), static_cast<gcn::Widget*>(mpColdBar.get())})
        if (bar != nullptr && bar->getParent() == this)
            remove(bar);
    mpHotBar.reset();
    mpColdBar.reset();
    for (gcn::TImage* image : mImages)
        stylecomp::ReleaseImage(image);
}

void THotColdPanel::AddHotNumber(int32_t number)
{
    if (mpHotBar)
        mpHotBar->PushNumber(number, 0);
}

void THotColdPanel::AddColdNumber(int32_t number)
{
    if (mpColdBar)
        mpColdBar->PushNumber(number, 0);
}
