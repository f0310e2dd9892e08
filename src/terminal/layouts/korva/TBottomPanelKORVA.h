#pragma once
// The KORVA layout's bottom panel (also TOLVANE's): the playable stand-in panel on the
// 1920 x 1080 screen, with the board module of the KORVA board registered as "BoardGraphics1".
#include "layouts/common/TStandInBottomPanel.h"

class TBottomPanelKORVA : public TStandInBottomPanel {
public:
    TBottomPanelKORVA(gcn::Container* parent, int x, int y, int width, int height);
};
