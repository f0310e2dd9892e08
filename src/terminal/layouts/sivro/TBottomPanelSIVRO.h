#pragma once
// The SIVRO layout's bottom panel: the stand-in panel of the layouts, placed for this layout's
// screen, with its board module registered as "BoardGraphics1".
#include "layouts/common/TStandInBottomPanel.h"

class TBottomPanelSIVRO : public TStandInBottomPanel {
public:
    TBottomPanelSIVRO(gcn::Container* parent, int x, int y, int width, int height)
        : TStandInBottomPanel(parent, x, y, width, height, 4)
    {
    }
};
