#pragma once
// The PALVIN layout's statistics window: opened over the player screen at 0, 107 (1019 x 572) by the
// bottom panel's "btnStatistics", closed by it, by the invisible close area or by any other button
// of the panel while it is open. Its circle bar stands at 335, 212 (356 x 356) on a 1024-pixel
// screen; the history block draws with "AppFontNoBld.ttf"; uncoloured hot and cold entries would
// show "EmptyNum.bmp".
#include "layouts/common/TNumberStatisticsFrame.h"

class TStatisticsFrame_PALVIN : public TNumberStatisticsFrame {
public:
    static const StatisticsLook kLook;

    TStatisticsFrame_PALVIN(gcn::Container* parent, const std::string& imageDir, int x, int y, int width, int height,
                            int resultCount);
    ~TStatisticsFrame_PALVIN() override;
};
