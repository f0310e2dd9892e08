#include "menu/money/MoneyPanelStandIns.h"

THopperRetryPanel::THopperRetryPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStandInMenuPanel(parent, x, y, width, height, 0, "Payout interrupted")
{
}
