/*
 * Supplies the fixed look of the OSKEL statistics window and passes it to the shared base class,
 * which receives all constructor arguments; no behaviour is added here.
 */
#include "layouts/oskel/TStatisticsFrame_OSKEL.h"

const TNumberStatisticsFrame::StatisticsLook TStatisticsFrame_OSKEL::kLook{
    SDL_Rect{335, 106, 355, 355}, "AppFont.ttf", "EmptyNum.png"};

TStatisticsFrame_OSKEL::TStatisticsFrame_OSKEL(gcn::Container* parent, const std::string& imageDir, int x, int y,
                                               int width, int height, int resultCount)
    : TNumberStatisticsFrame(parent, imageDir, x, y, width, height, resultCount, kLook)
{
}

TStatisticsFrame_OSKEL::~TStatisticsFrame_OSKEL() = default;
