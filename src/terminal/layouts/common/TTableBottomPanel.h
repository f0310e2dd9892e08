#pragma once
// A plain bottom panel on the table board, the reference the benchmarks and panel tests measure a
// layout's own panel against: the credit, bet and win amounts, the six chip buttons (the first the
// eraser), the round's state line, the last winning numbers, the mute and lock buttons and the
// lock overlay, placed for the layout's screen
// size. The layout's board module is made and registered as "BoardGraphics1" by the constructor.
// Touches on the board place the selected chip through the play board "Playboard1" when the
// build has one, else through the game client directly.
//
// Threads: built on the draw thread; logic (the amounts) on the main thread, under the GUI lock.
#include "screen/panel/TBottomPanel.h"

#include <guichan/mouselistener.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TStyleLabel;
namespace gcn {
class SDLTrueTypeFont;
}
namespace layouts {
class TBoardView;
class TChipButton;
class TLastNumbersBar;
} // namespace layouts

class TTableBottomPanel : public TBottomPanel, public gcn::MouseListener {
public:
    // How long the round's result stays before the after-game display counts as done.
    static constexpr uint32_t kWinDisplayMs = 3000;

    TTableBottomPanel(gcn::Container* parent, int x, int y, int width, int height, int layoutVariant);
    ~TTableBottomPanel() override;

    bool IsAfterGameDone() override;
    void SetStateLineShown(bool shown) override;
    void action(const gcn::ActionEvent& event) override;
    void logic() override;
    void mousePressed(gcn::MouseEvent& event) override;

    void OnBetsOpen() override;
    void OnBetsClosed() override;
    void OnWinNumber(const std::string& name, void* value) override;
    void OnWinsCalculated(const std::string& name, void* value) override;
    void OnWinsShown() override;
    void OnClientLock() override;
    void OnClientUnlock() override;
    void OnBetsStakeChange(const std::string& name, void* value) override { RefreshChipButtons(name, value); }

    // What a person sees, for tests.
    std::string GetCreditText() const;
    std::string GetBetText() const;
    std::string GetWinText() const;
    std::string GetStateText() const;
    bool IsStateLineShown() const;
    std::vector<int32_t> GetLastNumbers() const;
    // The screen point of a chip button's centre.
    void GetChipButtonCentre(int index, int* x, int* y) const;
    int GetLayoutVariant() const { return mLayoutVariant; }
    gcn::Widget* GetTrackViewButton() const { return mpTrackViewButton; }
    // "btnStatistics", for a layout with a statistics window (else null).
    gcn::Widget* GetStatisticsButton() const { return mpStatisticsButton; }

protected:
    // The statistics window's share of the actions: "btnStatistics" raises and toggles it,
    // "btnCloseStatistics" lowers and closes it, and while it is visible every other action but an
    // inactive button's goes to it. False when the action is not the window's.
    bool RouteToStatistics(const gcn::ActionEvent& event);
    void OnChipSelected(int index) override;
    void SetStateText(const std::string& text);
    // The amounts shown: credit, the bets on the table and the last win.
    virtual void RefreshAmounts();

    int mLayoutVariant;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpBigFont;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpSmallFont;
    std::vector<std::unique_ptr<gcn::Widget>> mOwned;
    TStyleLabel* mpCreditLabel = nullptr;
    TStyleLabel* mpBetLabel = nullptr;
    TStyleLabel* mpWinLabel = nullptr;
    TStyleLabel* mpStateLabel = nullptr;
    layouts::TChipButton* mpChips[kChips] = {};
    layouts::TLastNumbersBar* mpLastNumbers = nullptr;
    wsfwk_sdl2::TAppModule* mpBoardModule = nullptr;   // a module of its own
    layouts::TBoardView* mpBoardView = nullptr;
    // "btnTrackView", for a board with a racetrack (else null).
    gcn::Widget* mpTrackViewButton = nullptr;
    // The layout's statistics window and "btnStatistics" (both null without a window).
    std::unique_ptr<TStatisticsFrame> mpStatistics;
    gcn::Widget* mpStatisticsButton = nullptr;
    // While set, the credit shown stays as it is (the layout's credit poll is off).
    bool mCreditHeld = false;
    int64_t mLastWin = 0;
    int64_t mShownCredit = -1;
    int64_t mShownBet = -1;
    bool mRoundShown = true;
    uint32_t mRoundShownAt = 0;
};
