#include "layouts/korva/TBottomPanelKORVA.h"

#include "fwk/app/TApplication.h"

TBottomPanelKORVA::TBottomPanelKORVA(gcn::Container* parent, int x, int y, int width, int height)
    : TStandInBottomPanel(parent, x, y, width, height, LayoutVariant == 9 ? 9 : 7)
{
}
