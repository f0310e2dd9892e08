#pragma once
// The OSKEL layout's class of statistics window: PALVIN's window with the circle bar at 335, 106
// (355 x 355) on a 1024-pixel screen, the history block drawn with "AppFont.ttf" and "EmptyNum.png"
// as the hot and cold blocks' picture of an uncoloured entry. The OSKEL player screen has no
// statistics button and makes no window of this class; the class is kept for the layout's artwork.
#include "layouts/common/TNumberStatisticsFrame.h"

class TStatisticsFrame_OSKEL : public TNumberStatisticsFrame {
public:
    static const StatisticsLook kLook;

    TStatisticsFrame_OSKEL(gcn::Container* parent, const std::string& imageDir, int x, int y, int width, int height,
                           int resultCount);
    ~TStatisticsFrame_OSKEL() override;
};
