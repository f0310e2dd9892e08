#include "menu/logs/LogPanelStandIns.h"

TOtherStationsPanel::TOtherStationsPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStandInMenuPanel(parent, x, y, width, height, 1712, "Platforms")
{
}
