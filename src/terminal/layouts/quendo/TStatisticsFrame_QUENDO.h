#pragma once
// The QUENDO layout's statistics window over the whole 1920 x 1080 screen: for now the base window
// with its info label, hidden until shown; the base reads the results and shares each time it
// opens. The layout's extended window (its open and close animations and its number blocks) is
// still to come.
//
// Threads: built, shown and drawn on the draw thread (shown and hidden also from the main loop's
// GUI logic, which takes turns with it).
#include "screen/panel/TStatisticsFrame.h"

#include <string>

class TStatisticsFrame_QUENDO : public TStatisticsFrame {
public:
    TStatisticsFrame_QUENDO(gcn::Container* parent, const std::string& resourcePath, int x, int y, int width,
                            int height, int resultCount);
    ~TStatisticsFrame_QUENDO() override;
};
