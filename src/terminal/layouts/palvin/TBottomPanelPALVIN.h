#pragma once
// The PALVIN layout's player screen (1024 x 768): the board panel with the board module
// "BoardGraphics1" (table and racetrack views) in the lower half; around and over it the help, lock
// and language buttons, the denomination button, the last win number's picture, the jackpot boxes
// with their pots and lucky number, the start button inside the number lights (wheel order, shown on
// a double-zero table), the time bar, the game line, the meters under the credit toggle, the special
// and wide bets, repeat, clear, neighbours and track buttons, the six chips, the vertical number
// bar that opens the statistics window, the status lines, the message box, the payout panel, the
// denomination chooser and the lock overlay.
//
// Split by concern: construction (TBottomPanelPALVIN.cpp), the jackpot display's construction
// (TBottomPanelPALVINJackpot.cpp); the pure rules in PalvinRules.h.
//
// A panel whose construction stopped early (no parent, the board module refused) keeps its later
// members null; every operation tests them.
//
// Threads: built on the draw thread. The base's round handlers run on the draw thread or the main
// loop as the base registers them; the start blink task on the main loop (queue 0); both take turns
// on the GUI lock.
#include "gui/comp/ISkinSource.h"
#include "screen/panel/TBottomPanel.h"

#include <SDL_rect.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBoardPanel;
class TPayoutPanel;
class TStyleCyphers2;
class TStyleImageList;
class TStyleLights;
class TStyleLightsButton;
class TStyleListBox;
class TStyleNumberBar;
class TStyleRadioButton;
class TStyleTimeBar;
class TVideoPanel;
class TVirtualCreditSelect;
namespace gcn {
class Image;
class SDLTrueTypeFont;
} // namespace gcn
namespace wsfwk_sdl2 {
class TAppModule;
class TTimedTaskHandler;
} // namespace wsfwk_sdl2

class TBottomPanelPALVIN : public TBottomPanel {
public:
    // The fonts, in the order they are made.
    enum FontIndex { F100, F11, FMSG, FGAME, F15, F22, FBAL, FCHIP, FDEN, FSLIM, kFontCount };
    static constexpr int kWideBets = 5;

    TBottomPanelPALVIN(gcn::Container* parent, int x, int y, int width, int height);
    ~TBottomPanelPALVIN() override;
    // The PALVIN panel in use (null before the first and after the last).
    static TBottomPanelPALVIN* Current() { return sCurrent; }

    // ---- buttons ------------------------------------------------------------------------------------
    void action(const gcn::ActionEvent& event) override;

    // ---- round events (TBottomPanelPALVINEvents.cpp) ----------------------------------------------------
    // The round waits for the jackpot video only while it is shown; without a video there is nothing
    // to wait for.
    bool IsAfterGameDone() override;
    void OnShowBegin() override {}
    void OnBetsOpen() override;
    void OnBetsClosed() override;
    void OnWinNumber(const std::string& name, void* value) override;
    // The win is logged as the player is shown it.
    void OnClientLock() override;
    void OnClientUnlock() override;
    void OnTableTrackToggle(const std::string& name, void* value) override;
    void OnScreenSaverShow() override;
    void OnBetsStakeChange(const std::string& name, void* value) override;
    void SetCaptions() override {}
    // The bet and win the meters keep go too.
    void OnClearBetValueToDisplay() override;
    void OnBetsGivenBack() override;

    // The panel's own slots, in this order.
    virtual void OnHideLastWinNumberInfo() {}
    virtual void ShowInsertCredit();
    virtual void BtnStartBlink(wsfwk_sdl2::TTimedTaskHandler* task, void* data);
    virtual void OnCreditPollOff() {}
    virtual void OnCreditPollOn() {}

    // ---- per frame (TBottomPanelPALVINFrame.cpp) -----------------------------------------------------------
    void logic() override;

    // ---- the rules the buttons and the frame share ------------------------------------------------------
    // A cash-out press may pay: credit available, no lock, no bet on the table, a payout possible
    // and the pay button not switched off.
    bool CanCashOut() const;
    // The denomination may change: allowed by the setting and no bet on the table.
    bool CanChangeDenomination() const;
    // The start button is active and there is credit to play with.
    bool CanStart() const;

    // ---- what the tests and the screenshot module read ----------------------------------------------
    std::vector<gcn::Widget*> AllControls() const;
    gcn::Widget* FindWidget(const std::string& id, int nth = 0) const;
    TStyleButton2* FindButton(const std::string& id, int nth = 0) const;
    TStyleRadioButton* FindRadio(const std::string& id) const;
    gcn::SDLTrueTypeFont* GetFont(int index) const;
    int GetFontSize(int index) const { return index >= 0 && index < kFontCount ? mFontSizes[static_cast<size_t>(index)] : 0; }
    wsfwk_sdl2::TAppModule* GetBoardModule() const { return mpBoardModule; }
    TBoardPanel* GetBoardPanel() const { return mpBoard.get(); }
    TVirtualCreditSelect* GetCreditSelect() const { return mpCreditSelect.get(); }
    TPayoutPanel* GetPayout() const { return mpPayout.get(); }
    TStyleImageList* GetWinNumberImages() const { return mpWinImages.get(); }
    TStyleLights* GetNumberLights() const { return mpLights.get(); }
    TStyleLightsButton* GetLightsStartButton() const { return mpLightsStart; }
    TStyleTimeBar* GetTimeBar() const { return mpTimeBar.get(); }
    TStyleListBox* GetMetersList() const { return mpMetersList.get(); }
    TStyleNumberBar* GetNumberBar() const { return mpBar.get(); }
    TStatisticsFrame* GetStatistics() const { return mpStatistics.get(); }
    TStyleContainer* GetLockPanel() const { return mpLockPanel.get(); }
    TStyleLabel* GetGameMessageLabel() const { return mpGameMessageLabel; }
    TStyleLabel* GetNetworkErrorLabel() const { return mpNetworkErrorLabel; }
    TStyleLabel* GetBoardNumberLabel() const { return mpBoardNumberLabel; }
    TStyleLabel* GetGameIdLabel() const { return mpGameIdLabel; }
    TStyleLabel* GetMalfunctionLabel() const { return mpMalfunctionLabel; }
    TStyleLabel* GetBillStatusLabel() const { return mpBillStatusLabel; }
    TStyleLabel* GetTicketStatusLabel() const { return mpTicketStatusLabel; }
    TStyleLabel* GetCoinStatusLabel() const { return mpCoinStatusLabel; }
    TStyleButton2* GetZerroGameButton() const { return mpBtnZerroGame; }
    TStyleButton2* GetBigSeriesButton() const { return mpBtnBigSeries; }
    TStyleButton2* GetTrackRacetrackButton() const { return mpBtnTrackRacetrack; }
    TStyleRadioButton* GetWideBet(int index) const { return index >= 0 && index < kWideBets ? mpWideBetButtons[static_cast<size_t>(index)] : nullptr; }
    TStyleRadioButton* GetChip(int index) const { return index >= 0 && index < kChips ? mpChips[static_cast<size_t>(index)] : nullptr; }
    wsfwk_sdl2::TTimedTaskHandler* GetBlinkTask() const { return mpBlinkTask; }
    // The jackpot display.
    TPanelBase* GetJackpotBox() const { return mpJackpotBox.get(); }
    TPanelBase* GetJackpotBoxDisabled() const { return mpJackpotBoxDisabled.get(); }
    TStyleCyphers2* GetJackpotCyphers() const { return mpJackpotCyphers.get(); }
    TStyleCyphers2* GetJackpotCyphersDisabled() const { return mpJackpotCyphersDisabled.get(); }
    TStyleLabel* GetJackpotBetLabel() const { return mpJackpotBetLabel; }
    TStyleLabel* GetJackpotBetLabelDisabled() const { return mpJackpotBetLabelDisabled; }
    TStyleLabel* GetLuckyNumberLabel() const { return mpLuckyNumberLabel; }
    TVideoPanel* GetJackpotVideo() const { return mpJackpotFilm.get(); }
    TStyleLabel* GetJackpotWinLabel() const { return mpJackpotWinText; }
    TStyleLabel* GetJackpotWinValueLabel() const { return mpJackpotWinValueText; }
    // The pot displays' separator pictures as chosen (group, decimal point).
    const std::string& GetPotGroupPicture() const { return mPotGroupPicture; }
    const std::string& GetPotDecimalPicture() const { return mPotDecimalPicture; }
    int GetPotDenomiNumerator() const { return mPotDenomiNumerator; }
    int GetPotDenomiDenominator() const { return mPotDenomiDenominator; }
    int GetPotValueDecimalPlaces() const { return mPotValueDecimalPlaces; }
    bool GetJackpotQuestionMarkWhenHidden() const { return mJackpotQuestionMarkWhenHidden; }
    int64_t GetAllowDenominationSelectWhilePlaying() const { return mAllowDenominationSelectWhilePlaying; }
    int64_t GetLockButtonDisabled() const { return mLockButtonDisabled; }
    int64_t GetPayoutButtonMode() const { return mPayoutButtonMode; }
    int64_t GetLateralBetMaxWidth() const { return mLateralBetMaxWidth; }
    int64_t GetLastBetCredit() const { return mLastBetCredit; }
    int64_t GetLastWonCredit() const { return mLastWonCredit; }

protected:
    // ---- buttons (TBottomPanelPALVINButtons.cpp) ---------------------------------------------------------
    void ChipPressed(int index);
    void StartPressed();
    void PayPressed();
    void SwitchLanguage();
    void SelectWideBet(int index, int width);
    void Post(const char* name, intptr_t value);

    // ---- per frame (TBottomPanelPALVINFrame.cpp) ---------------------------------------------------------
    void FrameStatus();
    void FrameDevices();
    void FrameMeters();
    void FrameButtons();
    void FrameJackpot();
    void FrameChips();
    static void SetTextIfChanged(TStyleLabel* label, const std::string& text);
    static void SetActiveIfChanged(TStyleButton2* button, bool active);
    static void SetVisibleIfChanged(gcn::Widget* widget, bool visible);
    // The meters (on the parent, over this panel) show unless the station is locked or the
    // statistics window, which they would lie over, is up.
    bool MetersShown() const;
    void SetCellIfChanged(int row, const std::string& text, int textId);

    // ---- construction steps (TBottomPanelPALVIN.cpp) --------------------------------------------------
    bool MakeBoard();
    void MakeFonts();
    void MakeFixedButtons();
    void MakeSpecialBets();
    void MakeWideBets();
    void MakeWinNumberPictures();
    void MakeChips();
    void MakeStart();
    void MakeLights();
    void MakeTimeBarAndGameLine();
    void MakeMeters(gcn::Container* parent);
    void MakeStatusLines(gcn::Container* parent);
    void MakeNumberBar();
    // The jackpot display (TBottomPanelPALVINJackpot.cpp).
    void MakeJackpotDisplay();
    // A cached picture held by the panel until it goes (the widgets take references of their own);
    // null when it does not load.
    gcn::Image* Picture(const std::string& name);
    // A new picture of that rectangle of the board view's skin in that look (the panel keeps it).
    gcn::Image* CutSkin(ISkinSource::Look look, const SDL_Rect& area);
    // Registers a parameter of this layout (group domain, read everywhere) and reads it.
    static int64_t Param(const char* key, const char* def, const char* caption, const char* description,
                         bool logChanges);

    // ---- members ------------------------------------------------------------------------------------
    static TBottomPanelPALVIN* sCurrent;
    std::array<std::unique_ptr<gcn::SDLTrueTypeFont>, kFontCount> mFonts;
    std::array<int, kFontCount> mFontSizes{};
    std::vector<gcn::Image*> mHeldImages;                  // one cache reference each
    std::vector<std::unique_ptr<gcn::Image>> mCutImages;   // pictures cut from skins and pictures

    wsfwk_sdl2::TAppModule* mpBoardModule = nullptr;   // the application's once listed
    std::unique_ptr<TBoardPanel> mpBoard;
    std::unique_ptr<TVirtualCreditSelect> mpCreditSelect;
    std::unique_ptr<TPayoutPanel> mpPayout;
    std::unique_ptr<TStyleImageList> mpWinImages;
    std::unique_ptr<TStyleLights> mpLights;
    std::unique_ptr<TStyleTimeBar> mpTimeBar;
    std::unique_ptr<TStyleListBox> mpMetersList;
    bool mMetersLocked = false;
    std::unique_ptr<TStyleNumberBar> mpBar;
    std::unique_ptr<TStatisticsFrame> mpStatistics;
    std::unique_ptr<TMessageBox> mpMessageBoxOwned;
    std::unique_ptr<TStyleContainer> mpLockPanel;
    // The jackpot display.
    std::unique_ptr<TPanelBase> mpJackpotBox;
    std::unique_ptr<TPanelBase> mpJackpotBoxDisabled;
    std::unique_ptr<TVideoPanel> mpJackpotFilm;
    std::unique_ptr<TStyleCyphers2> mpJackpotCyphers;
    std::unique_ptr<TStyleCyphers2> mpJackpotCyphersDisabled;
    TStyleLabel* mpLuckyNumberLabel = nullptr;
    TStyleLabel* mpJackpotBetLabel = nullptr;
    TStyleLabel* mpJackpotBetLabelDisabled = nullptr;
    TStyleLabel* mpJackpotWinText = nullptr;
    TStyleLabel* mpJackpotWinValueText = nullptr;
    std::string mPotGroupPicture;
    std::string mPotDecimalPicture;
    int mPotDenomiNumerator = 1;
    int mPotDenomiDenominator = 1;
    int mPotValueDecimalPlaces = 2;
    bool mJackpotQuestionMarkWhenHidden = false;

    // Widgets of the factories (owned by the panel base) or labels (owned by their container).
    TStyleButton2* mpBtnHelp = nullptr;
    TStyleButton2* mpBtnLock = nullptr;
    TStyleButton2* mpBtnLang = nullptr;
    TStyleButton2* mpBtnRepeat = nullptr;
    TStyleButton2* mpBtnClear = nullptr;
    TStyleButton2* mpBtnNeighb = nullptr;
    TStyleButton2* mpBtnTrack = nullptr;
    TStyleButton2* mpBtnTrackRacetrack = nullptr;
    TStyleButton2* mpBtnMem = nullptr;
    TStyleButton2* mpBtnBigSeries = nullptr;
    TStyleButton2* mpBtnSeries58 = nullptr;
    TStyleButton2* mpBtnOrphans = nullptr;
    TStyleButton2* mpBtnPay = nullptr;
    TStyleButton2* mpBtnMax = nullptr;
    TStyleButton2* mpBtnZerroGame = nullptr;   // on a double-zero table the "btnBigSeries" button
    TStyleButton2* mpBtnDenomi = nullptr;
    TStyleButton2* mpBtnStart = nullptr;
    TStyleButton2* mpBtnStatistics = nullptr;
    TStyleLightsButton* mpLightsStart = nullptr;   // the lights' own
    std::array<TStyleRadioButton*, kWideBets> mpWideBetButtons{};
    std::array<TStyleRadioButton*, kChips> mpChips{};
    TStyleLabel* mpGameMessageLabel = nullptr;
    TStyleLabel* mpNetworkErrorLabel = nullptr;
    TStyleLabel* mpBoardNumberLabel = nullptr;
    TStyleLabel* mpGameIdLabel = nullptr;
    TStyleLabel* mpMalfunctionLabel = nullptr;
    TStyleLabel* mpBillStatusLabel = nullptr;
    TStyleLabel* mpTicketStatusLabel = nullptr;
    TStyleLabel* mpCoinStatusLabel = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpBlinkTask = nullptr;   // the task manager's

    int64_t mAllowDenominationSelectWhilePlaying = 1;
    int64_t mLockButtonDisabled = 0;
    int64_t mPayoutButtonMode = 0;
    int64_t mLateralBetMaxWidth = 4;
    int64_t mLastBetCredit = 0;
    int64_t mLastWonCredit = 0;
    bool mLoggedBadFraction = false;
    std::string mPotLook;
    // What the log last said of the meters.
    int64_t mLoggedCredit = -1;
    int64_t mLoggedBet = -1;   // the pot displays' suffix, decimals and scale as last written
};
