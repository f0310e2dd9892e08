#include "menu/logs/LogPanelStandIns.h"

TTotalsAllLog::TTotalsAllLog(gcn::Container* parent, int x, int y, int width, int height)
    : TStandInMenuPanel(parent, x, y, width, height, 602, "Lifetime Counter")
{
}

TOtherStationsPanel::TOtherStationsPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStandInMenuPanel(parent, x, y, width, height, 1712, "Platforms")
{
}
