#include "screen/panels/TPlayerPanels.h"

#include "screen/widgets/TStyleNumberBar.h"

#include <algorithm>

TJackpotHistoryPanel::TJackpotHistoryPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr)
{
    setBackgroundColor(gcn::Color(30, 10, 30, 235));
    setOpaque(true);
}

THotColdPanel::THotColdPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr),
      mpHotBar(std::make_unique<TStyleNumberBar>(this, 0, 0, width / 2, height, nullptr)),
      mpColdBar(std::make_unique<TStyleNumberBar>(this, width / 2, 0, width - width / 2, height, nullptr))
{
}

THotColdPanel::~THotColdPanel() = default;

void THotColdPanel::PushHot(int32_t number)
{
    if (mpHotBar)
        mpHotBar->PushNumber(number, 0);
}

void THotColdPanel::PushCold(int32_t number)
{
    if (mpColdBar)
        mpColdBar->PushNumber(number, 0);
}
