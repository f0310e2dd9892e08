#pragma once
// The TREVIX layout's bottom panel: the stand-in panel of the layouts, placed for this layout's
// screen, with the TREVIX board module registered as "BoardGraphics1" (its view button shows the
// racetrack), the hot and cold numbers panel at (90, 0), 372 x 69 (filled by the base), and the
// statistics button laid invisibly over that panel: a touch on the hot and cold numbers opens the
// TREVIX statistics window. The state line and the last numbers stand above the board, where the
// stand-in's places under it would cover the chips.
#include "gui/comp/TStyleLabel.h"
#include "layouts/common/StandInWidgets.h"
#include "layouts/common/TStandInBottomPanel.h"
#include "screen/panels/TPlayerPanels.h"

#include <guichan/widgets/button.hpp>

#include <memory>

class TBottomPanelTREVIX : public TStandInBottomPanel {
public:
    // Where the hot and cold numbers stand, and the statistics button over them.
    static constexpr int kHotColdX = 90, kHotColdY = 0, kHotColdW = 372, kHotColdH = 69;
    static constexpr int kStateLineY = 290, kLastNumbersX = 480, kLastNumbersY = 18;

    TBottomPanelTREVIX(gcn::Container* parent, int x, int y, int width, int height)
        : TStandInBottomPanel(parent, x, y, width, height, 1),
          mpHotCold(std::make_unique<THotColdPanel>(this, kHotColdX, kHotColdY, kHotColdW, kHotColdH))
    {
        mpHotCold->setFocusable(false);
        mpHotColdPanel = mpHotCold.get();
        if (auto* statistics = dynamic_cast<gcn::Button*>(mpStatisticsButton)) {
            const gcn::Color clear(0, 0, 0, 0);
            statistics->setCaption("");
            statistics->setBaseColor(clear);
            statistics->setForegroundColor(clear);
            statistics->setBackgroundColor(clear);
            statistics->setFrameSize(0);
            statistics->setDimension(gcn::Rectangle(kHotColdX, kHotColdY, kHotColdW, kHotColdH));
            statistics->requestMoveToTop();
        }
        if (mpStateLabel != nullptr)
            mpStateLabel->setY(kStateLineY);
        if (mpLastNumbers != nullptr)
            mpLastNumbers->setPosition(kLastNumbersX, kLastNumbersY);
    }
    ~TBottomPanelTREVIX() override
    {
        mpHotColdPanel = nullptr;
        if (mpHotCold && mpHotCold->getParent() == this)
            remove(mpHotCold.get());
    }
    THotColdPanel* GetHotColdPanel() const { return mpHotCold.get(); }

private:
    std::unique_ptr<THotColdPanel> mpHotCold;
};
