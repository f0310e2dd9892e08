#pragma once
// The jackpot history pop-up: the 12 newest completed jackpot wins of the installation (amount,
// time, winners), read from the database at every Show, under a header row. Two dresses: QUENDO
// (1920 x 1080) with bitmap-font title and hint "Touch anywhere to close", the others (TREVIX and
// PALVIN2, 1280 x 1024) with a TrueType title. An invisible "btnClose" over the whole panel closes
// it at a touch; left alone it closes itself about 16 s after Show. The amounts show as currency
// or, after SetShowCredits(true), as whole credits.
//
// Threads: built, shown and closed on the main loop (the auto-hide task runs on queue 0); drawn
// on the draw thread. Show waits for the database read within the database layer's caller bound.
#include "gui/comp/TPanelBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDBManager;
class TStyleButton2;
class TStyleGlyphLabel;
class TStyleLabel;
class TStyleListBox;
namespace gcn {
class SDLTrueTypeFont;
}
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class TJackpotHistoryPanel : public TPanelBase {
public:
    static constexpr int kRows = 15;
    static constexpr int kListMargin = 10;   // the list's distance from the panel's sides (not QUENDO's)
    static constexpr int kShownWins = 12;
    static constexpr int kHideAfterRuns = 16;   // runs of the 1000 ms task after Show

    TJackpotHistoryPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TJackpotHistoryPanel() override;

    void SetShowCredits(bool credits) { mShowCredits = credits; }
    int Show() override;
    // The auto-hide task's body: hides the panel at its 16th run after Show.
    void AutoHide();
    // Any action (the only button covers the panel) closes it at once.
    void action(const gcn::ActionEvent& event) override;
    void draw(gcn::Graphics* graphics) override;

    TStyleListBox* GetList() const { return mpList.get(); }
    bool IsQuendoDress() const { return mQuendo; }
    // The text of an amount in hundredths of the currency, as the list shows it.
    std::string AmountText(int32_t cents) const;

private:
    std::unique_ptr<gcn::SDLTrueTypeFont> mpFontBold;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpTitleFont;
    TStyleButton2* mpCloseButton = nullptr;
    TStyleLabel* mpTitleLabel = nullptr;
    std::unique_ptr<TStyleListBox> mpList;
    TDBManager* mpDBManager = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpHideTask = nullptr;   // owned by the task manager
    std::unique_ptr<TStyleGlyphLabel> mpHintGlyph;
    std::unique_ptr<TStyleGlyphLabel> mpTitleGlyph;
    bool mShowCredits = false;
    bool mQuendo = false;
    int mHideRuns = 0;
};
