#include "menu/money/MoneyPanelStandIns.h"

TCreditPanel::TCreditPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStandInMenuPanel(parent, x, y, width, height, 637, "PayIN")
{
}

TCountersPanel::TCountersPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStandInMenuPanel(parent, x, y, width, height, 0, "Counters")
{
}

TPayoutEnd::TPayoutEnd(gcn::Container* parent, int x, int y, int width, int height)
    : TStandInMenuPanel(parent, x, y, width, height, 0, "Confirm PayOUT")
{
}
