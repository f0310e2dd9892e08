#pragma once
// The attendant money panels the main menu opens whose own builds have not come yet (hopper
// payout retry) and the payout panel's confirmation: stand-ins with the constructors the main
// menu calls, each saying that it is not available. The hoppers' retry and the payout's
// confirmation do nothing here.
#include "menu/shell/TStandInMenuPanel.h"

// The panel of an interrupted hopper or recycler payout.
class THopperRetryPanel : public TStandInMenuPanel {
public:
    THopperRetryPanel(gcn::Container* parent, int x, int y, int width, int height);
};

// The payout panel's confirmation ("Confirm PayOUT"), shown by the main menu for a handpay.
class TPayoutEnd : public TStandInMenuPanel {
public:
    TPayoutEnd(gcn::Container* parent, int x, int y, int width, int height);
};
