#pragma once
// Player panels the bottom panel base makes or looks after: the last-games viewer
// (TLastGamesPanel.h), the jackpot history list and the hot and cold numbers panel. The live video
// panel is its own (TVideoPanel.h).
//
// Threads: made and drawn on the draw thread.
#include "gui/comp/TStyleContainer.h"
#include "screen/panels/TLastGamesPanel.h"
#include "screen/panels/TVideoPanel.h"

class TStyleNumberBar;

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TJackpotHistoryPanel : public TStyleContainer {
public:
    TJackpotHistoryPanel(gcn::Container* parent, int x, int y, int width, int height);
};

// The hot and the cold numbers as two number bars side by side (hot on the left). The layouts
// size the bars and set their pictures and capacities.
class THotColdPanel : public TStyleContainer {
public:
    THotColdPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~THotColdPanel() override;
    // The number goes to the front of the bar, with the value 0.
    void PushHot(int32_t number);
    void PushCold(int32_t number);
    TStyleNumberBar* GetHotBar() const { return mpHotBar.get(); }
    TStyleNumberBar* GetColdBar() const { return mpColdBar.get(); }

private:
    std::unique_ptr<TStyleNumberBar> mpHotBar;
    std::unique_ptr<TStyleNumberBar> mpColdBar;
};
