#pragma once
// Player panels the bottom panel base makes or looks after: the last-games viewer
// (TLastGamesPanel.h), the jackpot history list (TJackpotHistoryPanel.h) and the hot and cold numbers panel. The live video
// panel is its own (TVideoPanel.h).
//
// Threads: made and drawn on the draw thread.
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleContainer.h"
#include "screen/panels/TJackpotHistoryPanel.h"
#include "screen/panels/TLastGamesPanel.h"
#include "screen/panels/TVideoPanel.h"

class TStyleNumberBar;
namespace gcn {
class SDLTrueTypeFont;
class TImage;
}

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The hot and the cold numbers: the five numbers that came up most and least often in the current
// wheel's last 200 rounds, as two bars of five on "hotcold_panel.png" (hot on the left). With
// "SHOW_HOT_COLD_PANEL_ON_PLAYER_SCREEN" at 0 (read once) the panel stays hidden and has no bars,
// and the pushes do nothing. The bottom panel base fills the bars (TBottomPanelHistory.cpp).
class THotColdPanel : public TPanelBase {
public:
    static constexpr int kNumbers = 5;

    THotColdPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~THotColdPanel() override;
    // The number goes to the front of the bar, with the value 0.
    void AddHotNumber(int32_t number);
    void AddColdNumber(int32_t number);
    // Null while the panel is switched off.
    TStyleNumberBar* GetHotBar() const { return mpHotBar.get(); }
    TStyleNumberBar* GetColdBar() const { return mpColdBar.get(); }

private:
    std::unique_ptr<gcn::SDLTrueTypeFont> mpHotFont;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpColdFont;
    std::unique_ptr<TStyleNumberBar> mpHotBar;
    std::unique_ptr<TStyleNumberBar> mpColdBar;
    std::vector<gcn::TImage*> mImages;   // held for the bars, given back with the panel
};
