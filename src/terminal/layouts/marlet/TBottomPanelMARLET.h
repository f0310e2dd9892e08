#pragma once
// The MARLET layout's player screen (1024 x 768, board only): the number bar of the last results
// along the top with the help and pay buttons beside it, the game message line, the board panel
// with the board module "BoardGraphics1", and below it the number lights in wheel order with the
// start button in their middle (its caption shows the last number) and the six special-bet
// buttons inside them, two betting time bars, the lock, language, clear, repeat, neighbour, maximum
// and memory buttons, six chips, the meter list under the credit-display toggle, the status line,
// the message box and the lock overlay. No racetrack, statistics window or jackpot show.
//
// Split by concern: construction (TBottomPanelMARLET.cpp), the vocabulary and the round events
// (TBottomPanelMARLETButtons.cpp), the per-frame logic and the history (TBottomPanelMARLETFrame.cpp).
//
// A panel without a parent keeps its members null; a refused board module leaves the panel running
// without a board panel. Every operation tests the members it uses.
//
// Threads: built on the draw thread. The base's round handlers (queue 1) run on the draw thread;
// action and logic on the main loop; both take turns on the GUI lock. The history read waits at
// most the database layer's caller wait.
#include "screen/panel/TBottomPanel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBoardPanel;
class TGameSA;
class TPayoutPanel;
class TStyleLights;
class TStyleLightsButton;
class TStyleListBox;
class TStyleNumberBar;
class TStyleRadioButton;
class TStyleTimeBar;
class TVirtualCreditSelect;
struct MasterLinkClient;
namespace gcn {
class SDLTrueTypeFont;
class TImage;
} // namespace gcn

class TBottomPanelMARLET : public TBottomPanel {
public:
    enum Font : int { kMessageBoxFont = 0, kGameMessageFont, kSmallFont, kBalanceFont, kChipFont, kFontCount };
    static constexpr int kBarCount = 22;
    // The malfunction notice longer than this (bytes) moves beside the lights, left-aligned.
    static constexpr size_t kNoticeBytes = 38;
    // Where the layout's numbers would put things over one another, they stand here instead: the
    // memory button (beside the lights, clear of the chips), the version line (beside the lights,
    // below a long notice's place), the denomination chooser (wide enough for its three buttons), the
    // meter list's captions and the short malfunction notice (between the credit's value and the game
    // number on the bottom line: across the whole line its text ran into the game number).
    static constexpr int kMemoryButtonX = 685;
    static constexpr int kMemoryButtonY = 524;
    static constexpr int kVersionX = 625;
    static constexpr int kVersionY = 463;
    static constexpr int kChooserWidth = 600;
    static constexpr int kMeterCaptionWidth = 118;
    static constexpr int kMeterValueX = 126;   // the value cells begin after the captions' end (5 + 118)
    static constexpr int kNoticeX = 352;
    static constexpr int kNoticeWidth = 294;

    TBottomPanelMARLET(gcn::Container* parent, int x, int y, int width, int height);
    ~TBottomPanelMARLET() override;

    // ---- buttons, keys and round events (TBottomPanelMARLETButtons.cpp) ---------------------------
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override {}
    bool IsAfterGameDone() override { return true; }
    void OnBetsOpen() override;
    void OnBetsClosed() override;
    void OnWinNumber(const std::string& name, void* value) override;
    void OnClientLock() override;
    void OnClientUnlock() override;
    // This layout shows no jackpot win, no view switch; a language change from elsewhere rewrites
    // nothing (only the language key does).
    void OnJackpotWon(const std::string&, void*) override {}
    void OnJackpotWinShow() override {}
    void OnJackpotWinHide() override {}
    void OnTableTrackToggle(const std::string&, void*) override {}
    void OnScreenSaverShow() override {}
    void OnBetsStakeChange(const std::string&, void*) override {}
    void SetCaptions() override {}
    void AddWinNumber(const std::string& name, int32_t number) override;
    virtual void OnHideLastWinNumberInfo() {}
    virtual void ShowInsertCredit();
    virtual void BtnStartBlink() {}
    virtual void OnCreditPollOff() {}
    virtual void OnCreditPollOn() {}

    // ---- per frame and the history (TBottomPanelMARLETFrame.cpp) ------------------------------------
    void logic() override;
    // The current wheel's last 22 results into the bar, oldest first, in place of what it held.
    // Without a database or a current wheel the bar keeps what it holds. Both flags are unused.
    void RefreshWinNumberHistory(bool reload, bool reloadHotCold) override;

    // ---- what the tests, the benchmark and the screenshot read ---------------------------------------
    static TBottomPanelMARLET* Current();
    wsfwk_sdl2::TAppModule* GetBoardModule() const { return mpBoardModule; }
    TBoardPanel* GetBoardPanel() const { return mpBoard.get(); }
    TVirtualCreditSelect* GetCreditSelect() const { return mpCreditSelect.get(); }
    TPayoutPanel* GetPayout() const { return mpPayout.get(); }
    TStyleNumberBar* GetNumberBar() const { return mpBar.get(); }
    TStyleLights* GetLights() const { return mpLights.get(); }
    TStyleLightsButton* GetLightButton(const std::string& id) const;
    TStyleListBox* GetMeters() const { return mpMeters.get(); }
    TStyleTimeBar* GetTimeBar(int which) const { return which == 0 ? mpTimeBarLeft.get() : mpTimeBarRight.get(); }
    TStyleButton2* GetStartButton() const { return mpBtnStart; }
    TStyleButton2* GetPayButton() const { return mpBtnPay; }
    TStyleButton2* GetLockButton() const { return mpBtnLock; }
    TStyleButton2* GetLangButton() const { return mpBtnLang; }
    TStyleButton2* GetHelpButton() const { return mpBtnHelp; }
    TStyleRadioButton* GetChip(int index) const { return mpChips[static_cast<size_t>(index)]; }
    TStyleContainer* GetLockPanel() const { return mpLockOverlay; }
    TStyleLabel* GetGameMessageLabel() const { return mpGameMessageLabel; }
    TStyleLabel* GetNetworkErrorLabel() const { return mpNetworkErrorLabel; }
    TStyleLabel* GetGameIdLabel() const { return mpGameIdLabel; }
    TStyleLabel* GetBoardNumberLabel() const { return mpBoardNumberLabel; }
    TStyleLabel* GetMalfunctionLabel() const { return mpMalfunctionLabel; }
    TStyleLabel* GetCreditValueLabel() const { return mpCreditValue; }
    gcn::SDLTrueTypeFont* GetFont(Font font) const { return mFonts[static_cast<size_t>(font)].get(); }
    int GetChipIndex() const { return mSelectedChip; }
    int64_t GetLateralBetMaxWidth() const { return mLateralBetMaxWidth; }
    // The one rule for the pay button's state and every pay press, from the screen or the key deck.
    bool CanPlayerPayout() const;
    // The pictures of light i (0 to 37): the file names the lights load, kinds off, covered, running.
    static std::array<std::string, 3> LightPictureNames(bool doubleZero, int light);
    // The numbers a light button lights, in order (37 = 00); empty for an unknown id.
    static std::vector<int> LightButtonNumbers(const std::string& id, bool doubleZero);

protected:
    int64_t Param(const char* key, const char* def, const char* caption, const char* description,
                  bool changeLog = false);
    void MakeFonts();
    void MakeBoard(int x, int y);
    void MakeNumberBar();
    void MakeChips();
    void MakeLights();
    void MakeTimeBars();
    void MakeMeters(gcn::Container* parent);
    void MakeLabels(gcn::Container* parent);
    TStyleLabel* Label(gcn::Container* container, const std::string& text, int x, int y, int w, int h, Font font,
                       int alignment);
    gcn::TImage* Picture(const std::string& name);
    std::string BoardNumberText() const;
    void PlaceMalfunctionNotice();
    void Dispatch(const std::string& id);
    void StartPressed();
    void PayPressed();

    int64_t ChipValue(int index) const;
    std::string MeterText(int64_t credits) const;
    static MasterLinkClient* CurrentLink();
    static TGameSA* Automaton();
    static void SetTextIfChanged(TStyleLabel* label, const std::string& text);

    static TBottomPanelMARLET* sCurrent;

    int64_t mAllowDenominationSelectWhilePlaying = 1;
    int64_t mLateralBetMaxWidth = 4;
    // The operator's switches, read (default 0, not created here) when the panel is built: 1 is off.
    bool mPayoutSwitchedOff = false;
    bool mLockSwitchedOff = false;
    int64_t mLoggedCredit = -1;   // the credit and bet last written to the log
    int64_t mLoggedBet = -1;

    std::array<std::unique_ptr<gcn::SDLTrueTypeFont>, kFontCount> mFonts;
    std::vector<gcn::Image*> mHeldImages;   // one cache reference each, given back by the destructor
    std::vector<std::unique_ptr<gcn::Image>> mCuts;   // the skin cuts of the bars and the meter list
    std::vector<std::unique_ptr<gcn::Widget>> mOwned;   // labels, in the order made

    std::unique_ptr<TVirtualCreditSelect> mpCreditSelect;
    std::unique_ptr<TPayoutPanel> mpPayout;
    wsfwk_sdl2::TAppModule* mpBoardModule = nullptr;   // the application's once listed
    std::unique_ptr<TBoardPanel> mpBoard;
    std::unique_ptr<TStyleNumberBar> mpBar;
    std::unique_ptr<TStyleLights> mpLights;
    std::unique_ptr<TStyleTimeBar> mpTimeBarLeft;
    std::unique_ptr<TStyleTimeBar> mpTimeBarRight;
    std::unique_ptr<TStyleListBox> mpMeters;
    std::unique_ptr<TMessageBox> mpMessageBoxOwned;
    std::unique_ptr<TStyleContainer> mpLockOverlayOwned;

    // The panel factory's.
    TStyleButton2* mpBtnHelp = nullptr;
    TStyleButton2* mpBtnPay = nullptr;
    TStyleButton2* mpBtnLock = nullptr;
    TStyleButton2* mpBtnLang = nullptr;
    TStyleButton2* mpBtnStart = nullptr;
    std::array<TStyleRadioButton*, kChips> mpChips{};
    std::vector<TStyleLightsButton*> mLightButtons;   // the lights widget's
    TStyleLabel* mpGameMessageLabel = nullptr;
    TStyleLabel* mpBoardNumberLabel = nullptr;
    TStyleLabel* mpCreditValue = nullptr;
    TStyleLabel* mpMalfunctionLabel = nullptr;
    TStyleLabel* mpNetworkErrorLabel = nullptr;
    TStyleLabel* mpGameIdLabel = nullptr;
};
