/*
 * Gives the shared number statistics window its PALVIN look: the constructor forwards its
 * arguments unchanged and adds kLook, leaving all behaviour to the base class.
 */
#include "layouts/palvin/TStatisticsFrame_PALVIN.h"

const TNumberStatisticsFrame::StatisticsLook TStatisticsFrame_PALVIN::kLook{
    SDL_Rect{335, 212, 356, 356}, "AppFontNoBld.ttf", "EmptyNum.bmp"};

// kLook is static, so it can be passed before the base part of this object exists.
TStatisticsFrame_PALVIN::TStatisticsFrame_PALVIN(gcn::Container* parent, const std::string& imageDir, int x, int y,
                                                 int width, int height, int resultCount)
    : TNumberStatisticsFrame(parent, imageDir, x, y, width, height, resultCount, kLook)
{
}

TStatisticsFrame_PALVIN::~TStatisticsFrame_PALVIN() = default;
