#pragma once
// The TREVIX layout's bottom panel: the stand-in panel of the layouts, placed for this layout's
// screen, with its board module registered as "BoardGraphics1", and the hot and cold numbers panel
// at (90, 0), 372 x 69 (filled by the base).
#include "layouts/common/TStandInBottomPanel.h"
#include "screen/panels/TPlayerPanels.h"

#include <memory>

class TBottomPanelTREVIX : public TStandInBottomPanel {
public:
    TBottomPanelTREVIX(gcn::Container* parent, int x, int y, int width, int height)
        : TStandInBottomPanel(parent, x, y, width, height, 1),
          mpHotCold(std::make_unique<THotColdPanel>(this, 90, 0, 372, 69))
    {
        mpHotCold->setFocusable(false);
        mpHotColdPanel = mpHotCold.get();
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
