#pragma once
// The QUENDO layout's bottom panel: the stand-in panel of the layouts, placed for this layout's
// screen, with its board module registered as "BoardGraphics1".
#include "layouts/common/TStandInBottomPanel.h"

class TBottomPanelQUENDO : public TStandInBottomPanel {
public:
    TBottomPanelQUENDO(gcn::Container* parent, int x, int y, int width, int height)
        : TStandInBottomPanel(parent, x, y, width, height, 8)
    {
    }
};
