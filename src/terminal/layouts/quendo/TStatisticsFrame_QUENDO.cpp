#include "layouts/quendo/TStatisticsFrame_QUENDO.h"

TStatisticsFrame_QUENDO::TStatisticsFrame_QUENDO(gcn::Container* parent, const std::string& resourcePath, int x,
                                                 int y, int width, int height, int resultCount)
    : TStatisticsFrame(parent, resourcePath, x, y, width, height, resultCount)
{
}

TStatisticsFrame_QUENDO::~TStatisticsFrame_QUENDO() = default;
