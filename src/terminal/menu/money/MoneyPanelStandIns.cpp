#include "menu/money/MoneyPanelStandIns.h"

TCreditPanel::TCreditPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStandInMenuPanel(parent, x, y, width, height, 637, "PayIN")
{
}

TCountersPanel::TCountersPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStandInMenuPanel(parent, x, y, width, height, 0, "Counters")
{
}

THopperRetryPanel::THopperRetryPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStandInMenuPanel(parent, x, y, width, height, 0, "Payout interrupted")
{
}
