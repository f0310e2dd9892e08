#pragma once
// The TREVIX layout's player screen (1280 x 1024): one panel over the whole screen that holds the
// denomination chooser, the payout pop-up (on the parent), the board panel with the board module
// "BoardGraphics1", the hot and cold numbers, the ten control buttons, the special-bet buttons of
// the table and racetrack views, the undo, cash-out and crown buttons, the wide-bet radios, the
// stake labels, the six chips with their glow and the bet-mode toggle.
//
// Split by concern: construction frame, fonts, parameters and child panels
// (TBottomPanelTREVIX.cpp), the button groups up to the stake labels (TBottomPanelTREVIXButtons.cpp),
// the chips and the bet mode (TBottomPanelTREVIXChips.cpp), the last-win pictures, the live video,
// the wheel choice and the jackpot display (TBottomPanelTREVIXVideo.cpp), start, meters, status
// texts, number bar, statistics and the end of construction (TBottomPanelTREVIXRound.cpp), the
// button handler, the round, lock, message and view handlers and the tasks
// (TBottomPanelTREVIXEvents.cpp), the captions, per-frame step and jackpot refresh
// (TBottomPanelTREVIXCaptions.cpp, TBottomPanelTREVIXFrame.cpp, TBottomPanelTREVIXJackpotRefresh.cpp);
// the caption rules in TrevixCaptions.h, the per-frame rules in TrevixFrameRules.h.
//
// A panel whose construction stopped early (no parent, the board module refused) keeps its later
// members null; every operation tests them.
//
// Threads: built on the draw thread; the round, lock, message and stake handlers run on the draw
// thread (queue 1); the two credit-poll handlers, the view and screen-saver handlers, the timed
// tasks and the button callbacks on the main thread (queue 0); both take turns on the GUI lock.
#include "screen/panel/TBottomPanel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBoardPanel;
class TPayoutPanel;
class TRNGMenuPanel;
class TStatisticsFrame_TREVIX;
class TMessageBox;
class TStyleCyphers2;
class TStyleImageList;
class TStyleNumberBar2;
class TStyleOdoValueLabel;
class TStyleTimeBar;
class TVideoPanel;
struct MasterLinkClient;
class TStyleRadioButton;
class TStyleSprite;
class TVirtualCreditSelect;
class TMoneyAcceptor;
class TJackpotClient;
namespace gcn {
class SDLTrueTypeFont;
class TImage;
} // namespace gcn
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class TBottomPanelTREVIX : public TBottomPanel {
public:
    // The fonts in the order they are made; the three kept as members are marked.
    enum Font {
        App110, App11 /* kept */, App14, MsgBox, GameMessage, App18 /* kept */, App28, App46 /* kept */, App25,
        Bold12, Bold14, Bold15, Bold20, Balance, kFontCount
    };
    static constexpr int64_t kMaxChip = 33333;

    TBottomPanelTREVIX(gcn::Container* parent, int x, int y, int width, int height);
    ~TBottomPanelTREVIX() override;

    // The after-game display is done once the base's jackpot show has ended.
    bool IsAfterGameDone() override { return !mJackpotShowRunning; }
    // The chips' captions: the stake's values ("max" for the maximum chip, none for no chip).
    void SetChipButtonValues(const int64_t values[kChips]) override;

    // ---- behaviour: buttons, round, lock, messages, view (TBottomPanelTREVIXEvents.cpp) ---------------
    // Every press of the panel's buttons, the number bar's history buttons and the player keyboard.
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override {}
    void OnBetsOpen() override;
    void OnBetsClosed() override;
    void OnWinNumber(const std::string& name, void* value) override;
    void OnWinsCalculated(const std::string& name, void* value) override;
    void OnClientLock() override;
    void OnClientUnlock() override;
    void OnMessage(const std::string& name, void* value) override;
    void OnTableTrackToggle(const std::string& name, void* value) override;
    void OnTableTrackFinish(const std::string& name, void* value) override;
    void OnScreenSaverShow() override;
    void OnBetsStakeChange(const std::string& name, void* value) override;
    void OnBetsGivenBack() override;
    // The shown bet and win go back to 0 (the meters show none from the next refresh): the prize
    // selections and 3 s after bets open. A cleared table alone leaves the last bet shown.
    void ClearShownAmounts();

    // The panel's own slots, in this order.
    // Three seconds after bets open: the last-win picture goes and the video zooms out.
    virtual void OnHideLastWinNumberInfo();
    // "--- INSERT CREDIT ---" while the player has nothing to bet with and bets are open.
    virtual void ShowInsertCredit();
    // Every 500 ms: START blinks while a game can be started.
    virtual void BtnStartBlink(wsfwk_sdl2::TTimedTaskHandler* task, void* data);
    // "SACalculateWinsCreate": the credit poll stops while bets are on the table.
    virtual void OnCreditPollOff();
    // "SAWaitGUIDoneExit": the credit poll runs again and the win meter counts down.
    virtual void OnCreditPollOn();
    // The logo shows for 10 s steps while the master's item 1 stays above 100.
    virtual void ShowLogo();
    void HideLogo();
    // Twice a second: the player's credit and bet in the log when they changed (money and currency).
    void LogPlayerAmounts();
    // One rule for a button's active look and every press of it (key and made-up presses too).
    bool CanChangeDenomination() const;
    bool CashOutAllowed() const;

    // ---- what the tests and the screenshot module read ---------------------------------------------------
    static TBottomPanelTREVIX* Current();
    // The font of the row, null once released (the eleven handed to widgets go on a refused board).
    gcn::SDLTrueTypeFont* GetFont(Font font) const;
    // The widgets made so far in their order, and the one that bears the id (the nth of that id).
    const std::vector<gcn::Widget*>& MadeWidgets() const { return mMade; }
    gcn::Widget* FindWidget(const std::string& id, int nth = 0) const;
    std::vector<gcn::Widget*> FindAll(const std::string& id) const;
    TBoardPanel* GetBoardPanel() const { return mpBoard.get(); }
    TPayoutPanel* GetPayout() const { return mpPayout.get(); }
    TVirtualCreditSelect* GetCreditSelect() const { return mpCreditSelect.get(); }
    int64_t GetAllowDenominationSelect() const { return mAllowDenominationSelect; }
    int64_t GetLockButtonDisabled() const { return mLockButtonDisabled; }
    int64_t GetPayoutButtonDisabled() const { return mPayoutButtonDisabled; }
    int GetChipIndex() const { return mChipIndex; }
    bool HasGlow() const { return mHasGlow; }
    TStyleButton2* GetZeroGameButton() const { return btnZerroGame; }
    TStyleButton2* GetZeroGameTrackButton() const { return btnZeroGameTrack; }
    TStyleRadioButton* GetChip(int index) const { return pBtnChip[static_cast<size_t>(index)]; }
    TStyleRadioButton* GetBetMode() const { return btnBetMode; }
    TStyleLabel* GetCreditValueLabel() const { return plCreditValue; }
    TStyleLabel* GetMinBetLabel() const { return plMinBet; }
    TStyleLabel* GetMaxBetLabel() const { return plMaxBet; }
    TStyleButton2* GetDenomiButton() const { return btnDenomi; }
    TStyleButton2* GetPayButton() const { return btnPay; }
    // The denomination button's text for the chooser's mode (0, 1: one virtual credit; 2: the
    // stake's smallest straight-up bet), the amount lower-cased, the currency as it stands.
    std::string DenominationText() const;
    // ---- second part: video, jackpot, start, meters, number bar ---------------------------------------
    TStyleImageList* GetLastWin() const { return mpLastWin.get(); }
    TStyleImageList* GetLogo() const { return mpLogo.get(); }
    TVideoPanel* GetVideo() const { return mpVideo.get(); }
    int GetVideoLoadResult() const { return mVideoLoadResult; }
    TRNGMenuPanel* GetWheelChoice() const { return mpRNGMenu.get(); }
    TStyleButton2* GetWheelChoiceButton() const { return btnSetRNG; }
    TPanelBase* GetJackpotBack() const { return mpJackpotBack.get(); }
    TPanelBase* GetJackpotBackDisabled() const { return mpJackpotBackDisabled.get(); }
    TVideoPanel* GetJackpotVideo() const { return mpJackpotFilm.get(); }
    TPanelBase* GetJackpotWinPicture() const { return mpJackpotWinPicture.get(); }
    TStyleLabel* GetJackpotWinLabel() const { return plJackpotWin; }
    TStyleLabel* GetJackpotWinValueLabel() const { return plJackpotWinValue; }
    TStyleButton2* GetLuckyNumberButton() const { return btnLuckyNumber; }
    TStyleCyphers2* GetPot(bool gold) const { return gold ? PotCyphersGold : PotCyphersSilver; }
    TStyleButton2* GetSelector(bool gold) const { return gold ? btnSelectorGold : btnSelectorSilver; }
    TStyleLabel* GetJackpotMinBetLabel() const { return plJackpotMinBet; }
    TStyleButton2* GetJackpotHistoryButton() const { return btnJackpotHistory; }
    int64_t GetJackpotEnable() const { return mJackpotEnable; }
    bool GetQuestionMarkWhenHidden() const { return mQuestionMarkWhenHidden; }
    // The separator pictures the digit displays were given: thousands first, decimals second.
    const std::string& GetThousandsSeparatorImage() const { return mThousandsSeparator; }
    const std::string& GetDecimalSeparatorImage() const { return mDecimalSeparator; }
    TStyleButton2* GetStart() const { return btnStart; }
    TStyleButton2* GetLastGame() const { return btnLastGame; }
    TStyleButton2* GetMute() const { return btnMute; }
    TStyleButton2* GetCreditsVisibility() const { return btnCreditsVisibility; }
    TStyleButton2* GetShowPossibleWins() const { return btnShowPossibleWins; }
    TStyleTimeBar* GetTimeBar() const { return mpTimeBar.get(); }
    TStyleLabel* GetStatusLabel() const { return plStatus; }
    TPanelBase* GetCreditPanel() const { return mpCreditPanel.get(); }
    // The meter block by row: 0 credit, 1 bet, 2 win (the counting meters), 3 max win, 4 last bet,
    // 5 last win.
    TStyleLabel* GetMeterCaption(int row) const;
    TStyleLabel* GetMeterValue(int row) const;
    TStyleOdoValueLabel* GetMeter(int row) const;
    TStyleLabel* GetMasterStatus() const { return plMasterStatus; }
    TStyleLabel* GetTerminalLabel() const { return plTerminal; }
    TStyleLabel* GetTerminalNumber() const { return plTerminalNumber; }
    TStyleLabel* GetGameIdLabel() const { return plGameId; }
    TStyleLabel* GetMalfunctionLabel() const { return plMalfunction; }
    TStyleLabel* GetBillStatus() const { return plBillStatus; }
    TStyleLabel* GetTicketStatus() const { return plTicketStatus; }
    TStyleLabel* GetCoinStatus() const { return plCoinStatus; }
    int64_t GetShowGameId() const { return mShowGameId; }
    TStyleNumberBar2* GetNumberBar() const { return mpNumberBarOwned.get(); }
    TStatisticsFrame_TREVIX* GetStatistics() const { return mpStatistics.get(); }
    TStyleButton2* GetStatisticsButton() const { return btnStatistics; }
    int64_t GetLateralBetMaxWidth() const { return mLateralBetMaxWidth; }
    TStyleButton2* GetTrackButton(bool racetrackView) const { return racetrackView ? btnTrackTrack : btnTrack; }
    TStyleButton2* GetRepeatButton(bool racetrackView) const { return racetrackView ? btnRepeatTrack : btnRepeat; }
    TStyleRadioButton* GetWideBet(int index) const
    {
        return index >= 0 && index < 5 ? btnWideBet[static_cast<size_t>(index)] : nullptr;
    }
    int64_t GetLastBetCredit() const { return mLastBetCredit; }
    int64_t GetLastWinCredit() const { return mLastWinCredit; }
    const std::string& GetChip1Caption() const { return mChip1Caption; }
    wsfwk_sdl2::TTimedTaskHandler* GetBlinkTask() const { return mpBlinkTask; }

protected:
    // ---- construction steps ----------------------------------------------------------------------------
    void MakeFonts();
    bool MakeBoard();
    void MakeControlButtons();
    void MakeSpecialButtons();
    void MakeStakeGroup();
    void MakeChips();
    void MakeBetMode();
    // A button of the board-view skin made on the panel or on the board panel (screen coordinates);
    // one made on the board panel also reports its presses to this panel.
    TStyleButton2* ScreenButton(bool onBoard, const std::string& id, const std::string& caption,
                                const std::string& line2, int x, int y, int w, int h, gcn::SDLTrueTypeFont* font,
                                int dx = 0, int dy = 0);
    // The current stake's chip value of the index (0 without a stake).
    int64_t ChipValue(int index) const;
    // A cached picture held by the panel until it goes; null when it does not load.
    gcn::TImage* Picture(const std::string& name);
    void ReleaseHandedFonts();
    // ---- second part (TBottomPanelTREVIXVideo.cpp, TBottomPanelTREVIXRound.cpp) ------------------------
    void MakeLastWin();
    void MakeVideo(int width, int height);
    void MakeWheelChoice(int width, int height);
    void MakeJackpot(int width, int height);
    void MakeStartButtons();
    void MakeMeters();
    void MakeStatusTexts(gcn::Container* parent);
    void MakeNumberBar();
    void FinishConstruction(gcn::Container* parent, int width, int height);
    // A label on the panel's parent, taken off it again when the panel goes.
    TStyleLabel* ParentLabel(gcn::Container* parent, const std::string& text, int x, int y, int w, int h,
                             const gcn::Color& colour, gcn::Font* font);
    // ---- behaviour helpers (TBottomPanelTREVIXEvents.cpp) ----------------------------------------------
    // A press after the gates, by id; false where the press ends without the insert-credit hint.
    bool Dispatch(const gcn::ActionEvent& event);
    void EraserPressed();
    void ChipPressed(int index);
    void StartPressed();
    bool PayPressed();
    void CreditTogglePressed(const gcn::ActionEvent& event);
    // New values appear at once on these meters for that long.
    void InstantWindow(uint32_t ms, bool withWin);
    void AddOnceTask(void (TBottomPanelTREVIX::*method)(), uint32_t ms, const char* label);
    void SelectWideBet(int index);
    // The limit labels and the denomination button from the current stake and denomination.
    void WriteLimitTexts();
    static MasterLinkClient* CurrentLink();
    // The chip in use, in the log.
    void OnChipSelected(int index) override;

    static TBottomPanelTREVIX* sCurrent;

    // ---- members ------------------------------------------------------------------------------------
    std::array<std::unique_ptr<gcn::SDLTrueTypeFont>, kFontCount> mFonts;
    std::vector<gcn::Image*> mHeldImages;
    std::vector<gcn::Widget*> mMade;   // the buttons, radios and labels in the order they were made
    std::vector<std::unique_ptr<TStyleSprite>> mGlows;
    std::unique_ptr<TVirtualCreditSelect> mpCreditSelect;
    std::unique_ptr<TPayoutPanel> mpPayout;
    wsfwk_sdl2::TAppModule* mpBoardModule = nullptr;   // the application's once registered
    std::unique_ptr<TBoardPanel> mpBoard;
    std::unique_ptr<THotColdPanel> mpHotCold;

    int64_t mAllowDenominationSelect = 0;
    int64_t mPayoutButtonDisabled = 0;
    int64_t mLockButtonDisabled = 0;
    int64_t mLastBetCredit = 0;
    int64_t mLastWinCredit = 0;
    uint32_t mLastRepeatTick = 0;   // 0: no repeat accepted yet
    int32_t mLastPhaseCode = 0;
    int mChipIndex = 1;
    bool mHasGlow = false;
    std::string mChip1Caption;

    // Widgets of the factories (owned by the panel base) or labels (owned by their container).
    TStyleButton2* btnLock = nullptr;
    TStyleButton2* btnDenomi = nullptr;
    TStyleButton2* btnLang = nullptr;
    TStyleButton2* btnHelp = nullptr;
    TStyleButton2* btnRepeat = nullptr;
    TStyleButton2* btnClear = nullptr;
    TStyleButton2* btnNeighb = nullptr;
    TStyleButton2* btnTrack = nullptr;
    TStyleButton2* btnRepeatTrack = nullptr;   // "btnRepeat" of the racetrack view
    TStyleButton2* btnTrackTrack = nullptr;    // "btnTrack" of the racetrack view
    TStyleButton2* btnZerroGame = nullptr;
    TStyleButton2* btnBigSeries = nullptr;
    TStyleButton2* btnOrphans1 = nullptr;
    TStyleButton2* btnOrphans = nullptr;
    TStyleButton2* btnSeries58 = nullptr;
    TStyleButton2* btnUndo = nullptr;
    TStyleButton2* btnZeroGameTrack = nullptr;
    TStyleButton2* btnBigSeriesTrack = nullptr;
    TStyleButton2* btnSeries58Track = nullptr;
    TStyleButton2* btnOrphansTrackPlain = nullptr;
    TStyleButton2* btnOrphansTrackCheval = nullptr;
    TStyleButton2* btnPay = nullptr;
    TStyleButton2* btnMax = nullptr;
    std::array<TStyleRadioButton*, 5> btnWideBet{};   // +0, +1, +2, +4, +6
    TStyleLabel* plCreditValue = nullptr;
    TStyleLabel* plMinBet = nullptr;
    TStyleLabel* plMaxBet = nullptr;
    std::array<TStyleRadioButton*, kChips> pBtnChip{};
    TStyleRadioButton* btnBetMode = nullptr;

    // ---- second part and behaviour -----------------------------------------------------------------------
    std::vector<gcn::Widget*> mOnParent;   // labels this panel put on its parent
    // Put away while a window covers the panel (the last games viewer, the statistics, the jackpot
    // history), with whether each was shown.
    bool mParentLabelsParked = false;
    std::vector<bool> mParkedVisible;
    std::unique_ptr<TStyleImageList> mpLastWin;
    std::unique_ptr<TStyleImageList> mpLogo;
    std::unique_ptr<TVideoPanel> mpVideo;
    int mVideoLoadResult = -1;
    std::unique_ptr<TRNGMenuPanel> mpRNGMenu;
    TStyleButton2* btnSetRNG = nullptr;
    std::unique_ptr<TPanelBase> mpJackpotBack;
    std::unique_ptr<TPanelBase> mpJackpotBackDisabled;
    std::unique_ptr<TVideoPanel> mpJackpotFilm;
    std::unique_ptr<TPanelBase> mpJackpotWinPicture;
    TStyleLabel* plJackpotWin = nullptr;
    TStyleLabel* plJackpotWinValue = nullptr;
    TStyleButton2* btnLuckyNumber = nullptr;
    std::vector<std::unique_ptr<TStyleCyphers2>> mPots;
    TStyleCyphers2* PotCyphersGold = nullptr;
    TStyleCyphers2* PotCyphersSilver = nullptr;
    TStyleButton2* btnSelectorGold = nullptr;
    TStyleButton2* btnSelectorSilver = nullptr;
    TStyleLabel* plJackpotMinBet = nullptr;
    TStyleButton2* btnJackpotHistory = nullptr;
    int64_t mJackpotEnable = 0;
    bool mQuestionMarkWhenHidden = false;
    std::string mThousandsSeparator;
    std::string mDecimalSeparator;
    TStyleButton2* btnStart = nullptr;
    TStyleButton2* btnLastGame = nullptr;
    TStyleButton2* btnMute = nullptr;
    TStyleButton2* btnCreditsVisibility = nullptr;
    TStyleButton2* btnShowPossibleWins = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpBlinkTask = nullptr;   // the task manager's
    std::unique_ptr<gcn::Image> mpTimeBarBack;
    std::unique_ptr<gcn::Image> mpTimeBarCover;
    std::unique_ptr<TStyleTimeBar> mpTimeBar;
    TStyleLabel* plStatus = nullptr;
    std::unique_ptr<TPanelBase> mpCreditPanel;
    std::array<TStyleLabel*, 6> mMeterCaptions{};   // credit, bet, win, max win, last bet, last win
    std::array<std::unique_ptr<TStyleOdoValueLabel>, 3> mMeters;   // credit, bet, win
    TStyleOdoValueLabel* plCreditMeter = nullptr;
    TStyleOdoValueLabel* plBetMeter = nullptr;
    TStyleOdoValueLabel* plWinMeter = nullptr;
    TStyleLabel* plMaxWin = nullptr;
    TStyleLabel* plLastBet = nullptr;
    TStyleLabel* plLastWin = nullptr;
    TStyleLabel* plMasterStatus = nullptr;
    TStyleLabel* plTerminal = nullptr;
    TStyleLabel* plTerminalNumber = nullptr;
    TStyleLabel* plGameId = nullptr;
    TStyleLabel* plMalfunction = nullptr;
    TStyleLabel* plBillStatus = nullptr;
    TStyleLabel* plTicketStatus = nullptr;
    TStyleLabel* plCoinStatus = nullptr;
    int64_t mShowGameId = 1;
    std::unique_ptr<TStyleNumberBar2> mpNumberBarOwned;
    std::unique_ptr<TStatisticsFrame_TREVIX> mpStatistics;
    TStyleButton2* btnStatistics = nullptr;
    std::unique_ptr<TMessageBox> mpMessageBoxOwned;
    std::unique_ptr<TStyleContainer> mpLockOverlayOwned;
    int64_t mLateralBetMaxWidth = 4;
    uint32_t mLastNeighbTick = 0;
    int64_t mLoggedCredit = -1;
    int64_t mLoggedBet = -1;

    // ==== captions, per-frame logic and jackpot refresh ===============================================
    // (TBottomPanelTREVIXCaptions.cpp, TBottomPanelTREVIXFrame.cpp, TBottomPanelTREVIXJackpotRefresh.cpp;
    // the rules in TrevixFrameRules.h)
public:
    // "LanguageChanged" (draw thread): every text of the screen that depends on the language.
    void SetCaptions() override;
    // Main thread, once per frame: the round's status, time bar, START's look, wheel choice, logo,
    // labels, meters, button states and the chip shown chosen. Reads cached state only.
    void logic() override;
    // Draw thread, before the children draw: the jackpot box, then the base's step.
    void drawLogic(gcn::Graphics* graphics) override;
    // The jackpot's minimum bet in whole credits last worked out (0 while a credit is worth nothing).
    int64_t GetJackpotMinBetCount() const { return mMinBetCount; }

protected:
    // Frame steps (main thread).
    void FrameStatus(int phase);
    void ParkParentLabels(bool park);
    void FrameWheelChoice(int phase);
    void FrameDevices();
    void FrameMeters();
    void FrameButtons();
    void FrameChips();
    // Jackpot steps (draw thread).
    void RefreshPotForm(TJackpotClient& jackpot);
    void RefreshPotValues(TJackpotClient& jackpot);
    void RefreshLuckyButton(TJackpotClient& jackpot);
    int RefreshJackpotPanels(TJackpotClient& jackpot);
    void RefreshJackpotMinBet(TJackpotClient& jackpot, int level);
    // The meters' amount forms: virtual credits with divisor 1, or cents to the nearest with divisor 100.
    int64_t MeterAmount(int64_t credits) const;
    std::string LabelAmount(int64_t credits) const;
    int LockLevelNow() const;
    TMoneyAcceptor* MoneyAcceptor() const;
    // Widget writes only when the value changes (a text costs a rendered texture).
    static void SetTextIfChanged(TStyleLabel* label, const std::string& text);
    static void SetActiveIfChanged(TStyleButton2* button, bool active);
    static void SetVisibleIfChanged(gcn::Widget* widget, bool visible);

    bool mBadPotFractionLogged = false;
    std::string mPotLook[2];                    // the pot form last applied per display (suffix, decimals, scale)
    int64_t mMinBetInputs[3] = {-1, -1, -1};    // level minimum, cents per credit, level
    int64_t mMinBetCount = 0;
};
