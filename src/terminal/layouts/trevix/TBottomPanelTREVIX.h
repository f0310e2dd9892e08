#pragma once
// The TREVIX layout's bottom panel: the stand-in panel of the layouts, placed for this layout's
// screen, with its board module registered as "BoardGraphics1".
#include "layouts/common/TStandInBottomPanel.h"

class TBottomPanelTREVIX : public TStandInBottomPanel {
public:
    TBottomPanelTREVIX(gcn::Container* parent, int x, int y, int width, int height)
        : TStandInBottomPanel(parent, x, y, width, height, 1)
    {
    }
};
