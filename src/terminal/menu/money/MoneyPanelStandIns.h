#pragma once
// The attendant money panel the main menu opens whose own build has not come yet (hopper payout
// retry): a stand-in with the constructor the main menu calls, saying that it is not available.
// The hoppers' retry does nothing here.
#include "menu/shell/TStandInMenuPanel.h"

// The panel of an interrupted hopper or recycler payout.
class THopperRetryPanel : public TStandInMenuPanel {
public:
    THopperRetryPanel(gcn::Container* parent, int x, int y, int width, int height);
};
