#pragma once
// The QUENDO layout's player screen (1920 x 1080, layout variant 8): the panel covers the whole
// screen, so panel coordinates are screen coordinates. It registers the board module
// "BoardGraphics1" and puts the board panel over the board rectangle, then builds, in this order,
// the denomination chooser and the payout pop-up, the table and bet buttons (two sets on the board
// panel, one per view), the special bets along the bottom edge and cash-out, the turned limit
// labels, the wheel video in its camera frame, the mini racetrack, the wheel choice and the
// jackpot display; each group ends with its log line.
//
// Split by concern: construction and fonts (TBottomPanelQUENDO.cpp), the table and bet buttons
// (TBottomPanelQUENDOTable.cpp), limits, video, mini racetrack and wheel choice
// (TBottomPanelQUENDOVideo.cpp), the jackpot display (TBottomPanelQUENDOJackpot.cpp); the pure
// rules in QuendoRules.h.
//
// A panel whose construction stopped early (no parent, the board module refused) keeps its later
// members null; every operation tests them.
//
// Threads: built on the draw thread. The credit-poll handlers run on queue 1 (the draw thread);
// the button callbacks and the main loop's logic on the main thread; both take turns on the GUI lock.
#include "screen/panel/TBottomPanel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBoardPanel;
class TJackpotClient;
class TJackpotFrame;
class TMessageBox;
class TStatisticsFrame_QUENDO;
class TStyleContainer;
class TStyleNumberBar2;
class TStyleOdoValueGlyphLabel;
class TStyleRadioButton;
class TStyleTimeBar;
class TPayoutPanel;
class TRNGMenuPanel;
class TStyleCyphers2;
class TStyleGlyphLabel;
class TStyleLights2;
class TStyleSprite;
class TStyleStateButton;
class TVideoPanel;
class TVirtualCreditSelect;
namespace gcn {
class SDLTrueTypeFont;
class TImage;
} // namespace gcn
namespace wsfwk_sdl2 {
class TAppModule;
}

class TBottomPanelQUENDO : public TBottomPanel {
public:
    // The payout pop-up's size; it is centred on the panel.
    static constexpr int kPayoutW = 480, kPayoutH = 800;
    // The wheel video's place (its zoom keeps it there).
    static constexpr int kVideoX = 825, kVideoY = 5, kVideoW = 390, kVideoH = 185;
    static constexpr int kMessageBoxFontDefault = 16;
    // The minimum bet's box: square, on the maximum's middle column (1770 + 251 / 2), from below the
    // cash-out row down to just above the maximum's box at 646.
    static constexpr int kMinBetSide = 421, kMinBetX = 1685, kMinBetY = 219;

    TBottomPanelQUENDO(gcn::Container* parent, int x, int y, int width, int height);
    ~TBottomPanelQUENDO() override;

    bool IsAfterGameDone() override { return !mJackpotShowRunning; }
    // The process-wide current QUENDO panel (the operator menu compares the focus with it); null
    // once it is gone.
    static TBottomPanelQUENDO* Current();

    // ---- buttons, per frame and captions (TBottomPanelQUENDOButtons.cpp) ---------------------------------
    // The chip ids select their chip; every other id goes to the base.
    void action(const gcn::ActionEvent& event) override;
    // The status text, the time bar and the three meters from the game client and the ledger.
    void logic() override;
    // The pot displays follow the jackpot client's pots (draw thread).
    void drawLogic(gcn::Graphics* graphics) override;
    // The denomination text only while no jackpot show and no last-games viewer covers it.
    void draw(gcn::Graphics* graphics) override;
    // The texts construction wrote, in the current language.
    void SetCaptions() override;
    // The volume button back to its full-volume state (1), the channels at full volume.
    virtual void ResetMuteButton();
    // The volume (percent) of the volume button's states: 1 full, 2 half, 3 low.
    static int VolumeOfState(int state);

    // ---- round and client events (TBottomPanelQUENDOEvents.cpp) -------------------------------------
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
    void OnRNGChange() override;
    void OnShowBegin() override {}
    // The jackpot win show (TBottomPanelQUENDOShow.cpp); its end is the base's OnJackpotWinHide.
    void OnJackpotWon(const std::string& name, void* value) override;
    void OnJackpotWinShow() override;
    // The bet and win shown go back to 0.
    void OnClearBetValueToDisplay() override;
    void OnBetsGivenBack() override;

    // The panel's own operations, in this order.
    // Three seconds after bets open: a pending game start goes out.
    virtual void OnHideLastWinNumberInfo();
    // "--- INSERT CREDIT ---" while the player has nothing to bet with and bets are open.
    virtual void ShowInsertCredit();
    // Not scheduled by this layout.
    virtual void BtnStartBlink() {}
    // "SACalculateWinsCreate": the credit poll stops while the round's wins are settled.
    virtual void OnCreditPollOff();
    // "SAWaitGUIDoneExit": the credit poll runs again.
    virtual void OnCreditPollOn();
    // The logo (an installation may give the panel one) shows when the ball is launched and hides
    // ten seconds later, or ten seconds after that while the master's game goes on.
    virtual void ShowLogo();
    virtual void HideLogo();
    void SetLogo(gcn::Widget* logo);

    // ---- what the tests and the screenshot module read ---------------------------------------------
    // The buttons made by the panel in the order they were made; by id (the nth of that id).
    TStyleButton2* FindButton(const std::string& id, int nth = 0) const;
    const std::vector<TStyleButton2*>& GetButtons() const { return mButtons; }
    TBoardPanel* GetBoardPanel() const { return mpBoard.get(); }
    wsfwk_sdl2::TAppModule* GetBoardModule() const { return mpBoardModule; }
    TVirtualCreditSelect* GetCreditSelect() const { return mpDenominationSelect.get(); }
    TPayoutPanel* GetPayout() const { return mpPayout.get(); }
    TVideoPanel* GetWheelVideo() const { return mpWheelVideo.get(); }
    TRNGMenuPanel* GetWheelChoice() const { return mpRNGMenu.get(); }
    TStyleLights2* GetMiniTrack() const { return mpMiniTrackLights.get(); }
    TJackpotFrame* GetJackpotFrameWidget() const { return mpJackpotFrameOwned.get(); }
    gcn::SDLTrueTypeFont* GetFontApp11() const { return mpFontApp11.get(); }
    gcn::SDLTrueTypeFont* GetMessageBoxFont() const { return mpFontMsgBox.get(); }
    int GetMessageBoxFontSize() const { return mMessageBoxFontSize; }
    int64_t GetTrackGamesCheval() const { return mTrackGamesCheval; }
    int64_t GetAllowDenominationSelect() const { return mAllowDenominationSelect; }
    int64_t GetLockButtonDisabled() const { return mLockButtonDisabled; }
    int64_t GetPayoutButtonDisabled() const { return mPayoutButtonDisabled; }
    int64_t GetStartButtonDisabled() const { return mStartButtonDisabled; }
    int64_t GetJackpotEnable() const { return mJackpotEnable; }
    bool GetQuestionMarkWhenHidden() const { return mQuestionMarkWhenHidden; }
    int GetLastRepeatTick() const { return mLastRepeatTick; }
    TStyleButton2* GetZeroGameButton() const { return btnZerroGame; }
    TStyleButton2* GetSeries58Button() const { return btnSeries58; }
    TStyleButton2* GetOrphans1Button() const { return btnOrphans1; }
    TStyleButton2* GetCameraFrame() const { return btnCameraFrame; }
    TStyleButton2* GetWheelChoiceButton() const { return btnSetRNG; }
    TStyleGlyphLabel* GetDenominationLabel() const { return plDenomi; }
    TStyleGlyphLabel* GetMinBetLabel() const { return plMinBet; }
    TStyleGlyphLabel* GetMaxBetLabel() const { return plMaxBet; }
    // The jackpot display's parts (null where "JACKPOT_ENABLE" makes none).
    TPanelBase* GetJackpotBack() const { return mpJackpotBack.get(); }
    TStyleSprite* GetGameAnimation(bool gold) const { return gold ? plJackpotGameAnimationGold : plJackpotGameAnimationSilver; }
    TStyleSprite* GetBetAnimation(bool gold) const { return gold ? plJackpotBetAnimationGold : plJackpotBetAnimationSilver; }
    TStyleGlyphLabel* GetJackpotHeading() const { return plJackpotLable; }
    TStyleCyphers2* GetPot(bool gold) const { return gold ? PotCyphersGold : PotCyphersSilver; }
    TStyleGlyphLabel* GetLuckyBetLabel() const { return plLuckyBetValue; }
    TStyleStateButton* GetLuckyHint() const { return btnLuckyHint; }
    TStyleButton2* GetLuckyNumberButton() const { return btnLuckyNumber; }
    TStyleButton2* GetJackpotHistoryButton() const { return btnJackpotHistory; }
    TStyleRadioButton* GetChip(int index) const { return index >= 0 && index < kChips ? pBtnChip[static_cast<size_t>(index)] : nullptr; }
    TStyleSprite* GetChipGlow(int index) const { return index >= 0 && index < kChips ? mChipGlow[static_cast<size_t>(index)] : nullptr; }
    TStyleButton2* GetStart() const { return btnStart; }
    TStyleButton2* GetLastGame() const { return btnLastGame; }
    TStyleButton2* GetHelp() const { return btnHelp; }
    TStyleButton2* GetLang() const { return btnLang; }
    TStyleStateButton* GetMute() const { return btnMute; }
    TStyleButton2* GetCreditsVisibility() const { return btnCreditsVisibility; }
    TStyleButton2* GetCountersIllumination() const { return btnCountersIllumination; }
    TStyleTimeBar* GetTimeBar() const { return mpTimeBar.get(); }
    TStyleGlyphLabel* GetMainText() const { return pMainText; }
    TStyleContainer* GetCounterBackground() const { return mpCounterBackground.get(); }
    TPanelBase* GetCreditPanel() const { return mpCreditPanel.get(); }
    TPanelBase* GetCounterLeftPanel() const { return mpCounterLeftPanel.get(); }
    // The meters' captions and values by row: 0 credit, 1 bet, 2 win, 3 max win, 4 last bet, 5 last win.
    TStyleGlyphLabel* GetMeterCaption(int row) const { return row >= 0 && row < 6 ? mMeterCaptions[static_cast<size_t>(row)] : nullptr; }
    TStyleGlyphLabel* GetMeterValue(int row) const { return row >= 0 && row < 6 ? mMeterValues[static_cast<size_t>(row)] : nullptr; }
    TStyleOdoValueGlyphLabel* GetOdometer(int row) const { return row >= 0 && row < 3 ? mOdometers[static_cast<size_t>(row)] : nullptr; }
    TStyleNumberBar2* GetNumberBar() const { return mpNumberBarOwned.get(); }
    TStatisticsFrame_QUENDO* GetStatistics() const { return mpStatistics.get(); }
    TStyleButton2* GetStatisticsButton() const { return btnStatistics; }
    TStyleButton2* GetShowPossibleWins() const { return btnShowPossibleWins; }
    TStyleGlyphLabel* GetRegistrationInfo() const { return plRegistrationInfo; }
    TStyleGlyphLabel* GetPlayboardNumber() const { return pPlayboardNum; }
    TStyleLabel* GetHopperInfo() const { return plHopperInfo; }
    int64_t GetLateralBetMaxWidth() const { return mLateralBetMaxWidth; }
    int64_t GetShowGameId() const { return mShowGameId; }
    uint32_t GetBetsOpenTime() const { return mBetsOpenTime; }
    int64_t GetLastWinCredit() const { return mLastWinCredit; }
    // The announced jackpot level's index this frame (0 gold, 1 silver), -1 without one; the hint
    // kind last chosen for the lucky number (0 before any).
    int GetAnnouncedLevel() const { return mAnnouncedLevel; }
    int GetLuckyHintKind() const { return mLuckyHintKind; }
    TStyleLabel* GetDeviceLabel(int which) const
    {
        return which == 0 ? plBillStatus : which == 1 ? plTicketStatus : which == 2 ? plCoinStatus : plMasterStatus;
    }
    // The address as the log line names it: the user and password part replaced.
    static std::string LoggedVideoAddress(const std::string& address);

protected:
    // ---- construction steps ----------------------------------------------------------------------------
    void MakeFonts();
    void MakeChooserAndPayout(gcn::Container* parent, int x, int y, int width, int height);
    // False when "BoardGraphics1" was refused: the construction stops there.
    bool MakeBoard(int x, int y);
    void MakeTableButtons();                 // TBottomPanelQUENDOTable.cpp
    void MakeCashOut();
    void MakeLimitLabels();                  // TBottomPanelQUENDOVideo.cpp
    void MakeVideo(int width, int height);
    void MakeMiniTrack();
    void MakeWheelChoice(int width, int height);
    void MakeJackpot(int width, int height);   // TBottomPanelQUENDOJackpot.cpp
    TStyleCyphers2* MakePot(bool gold, bool twoLevels);
    void MakeChips();                        // TBottomPanelQUENDOMeters.cpp
    void MakeMainButtons();
    void MakeMeters();
    void MakeStatusLabels(gcn::Container* parent);   // TBottomPanelQUENDOEnd.cpp
    void MakeNumberBar();
    void MakeStatistics(int width, int height);
    void FinishConstruction(gcn::Container* parent, int width, int height);
    // A new picture (the caller's) of that rectangle of the screen skin in that look (0 normal,
    // 1 hover); null without the skin or a renderer.
    static gcn::Image* CutScreenSkin(int look, int x, int y, int w, int h);
    void OnAfterGameStartPressed();
    // The chip in hand, in the log as the player sees it.
    void OnChipSelected(int index) override;
    // A press after the routing's gate, by id; false for the rows after which no insert-credit hint
    // follows.
    bool Dispatch(const gcn::ActionEvent& event);
    void EraserPressed(const gcn::ActionEvent& event);
    // New values appear at once on the credit and bet meters for that long.
    void JumpMeters(uint32_t ms);
    // The one cash-out rule of "btnPay"'s look and of every press.
    bool CashOutAllowed() const;
    void AddOnceTask(void (TBottomPanelQUENDO::*method)(), uint32_t ms, const char* label);
    void HideJackpotAnimations();
    void ClearDisplayedValues();
    // The amounts and the time bar a general lock hides.
    std::vector<gcn::Widget*> LockHiddenWidgets() const;
    // "JACKPOT_MASTER_AUDIO_DELAY" now: ms, or -1 master only, -2 terminal only, -3 none.
    int64_t MasterAudioDelay() const;
    // The won amount (cents) as the show names it: credits, or the currency and money.
    std::string JackpotWinText(int64_t cents) const;
    // The limit labels from the current stake.
    void WriteLimitTexts();
    // "MIN BET: 0,01 EUR" of the stake's straight-up minimum, followed by the higher minimums of the
    // other bet types; the straight-up limit alone without a stake.
    std::string MinBetText(const TBetStake* stake) const;
    // Per frame (TBottomPanelQUENDOFrame.cpp): the jackpot's announcement, the lucky number and its
    // hint, the lucky bet's minimum; the hidden device lines.
    void FrameJackpot(int phase);
    bool AnnouncedBetReaches(const TJackpotClient& jackpot, int level) const;
    void FrameLuckyNumber(const TJackpotClient* jackpot, bool window);
    void FrameLuckyBet(const TJackpotClient* jackpot);
    void FrameDevices();

    // A text-image button of the panel (or of the board panel, at screen coordinates) with the
    // fallback caption of the message's first word; listed for FindButton.
    TStyleButton2* TextImageButton(TPanelBase& owner, const char* id, int screenX, int screenY, int w, int h,
                                   int32_t message, const char* text, bool upper);
    // A cached picture held by the panel until it goes (the widgets take references of their own);
    // null when it does not load.
    gcn::TImage* Picture(const std::string& name);
    // A glyph label owned by the panel.
    TStyleGlyphLabel* GlyphLabel(gcn::Container* parent, int x, int y, int w, int h, const std::string& text,
                                 const std::string& font, const std::string& name);
    std::string MoneyOfStake(int64_t virtualCredits) const;

    static TBottomPanelQUENDO* sCurrent;

    // ---- members -------------------------------------------------------------------------------------
    std::string mEraserCaption;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpFontApp11;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpFontMsgBox;
    int mMessageBoxFontSize = kMessageBoxFontDefault;
    int64_t mTrackGamesCheval = 0;
    int64_t mAllowDenominationSelect = 0;
    int64_t mLockButtonDisabled = 0;
    int64_t mPayoutButtonDisabled = 0;
    int64_t mStartButtonDisabled = 0;
    int64_t mJackpotEnable = 0;
    bool mQuestionMarkWhenHidden = false;
    int64_t mLastBetCredit = 0;
    int64_t mLastWinCredit = 0;
    int mLastPhaseCode = 0;
    int mLastRepeatTick = 0;
    bool mLoggedBadFraction = false;
    bool mAnnounceOnTerminal = false;   // "AUDIO_ANNOUNCE_ON_TERMINAL" as betting opened
    int mAnnouncedLevel = -1;
    int mLuckyHintKind = 0;
    int64_t mLoggedCredit = -1, mLoggedBet = -1;   // the amounts the log last named
    gcn::Widget* mpLogo = nullptr;      // not the panel's: none unless an installation gives one
    uint32_t mBetsOpenTime = 0;
    uint32_t mRepeatPressTime = 0;      // the last accepted repeat or double press
    uint32_t mNeighbourPressTime = 0;   // the last accepted neighbours press   // the tick betting opened at; 0 while it is not open
    // Tested by the action handler for "btnBackToMenu"; the layout never sets it.
    gcn::Widget* mpBackToMenu = nullptr;

    std::vector<gcn::Image*> mHeldImages;
    std::vector<std::unique_ptr<gcn::Widget>> mOwned;   // glyph labels, sprites, digit displays
    std::vector<TStyleButton2*> mButtons;

    std::unique_ptr<TVirtualCreditSelect> mpDenominationSelect;
    std::unique_ptr<TPayoutPanel> mpPayout;
    wsfwk_sdl2::TAppModule* mpBoardModule = nullptr;
    std::unique_ptr<TBoardPanel> mpBoard;
    std::unique_ptr<TVideoPanel> mpWheelVideo;
    std::unique_ptr<TStyleLights2> mpMiniTrackLights;
    std::unique_ptr<TRNGMenuPanel> mpRNGMenu;
    std::unique_ptr<TPanelBase> mpJackpotBack;
    std::unique_ptr<TJackpotFrame> mpJackpotFrameOwned;
    std::unique_ptr<TStyleTimeBar> mpTimeBar;
    std::unique_ptr<gcn::Image> mpTimeBarBackground;
    std::unique_ptr<gcn::Image> mpTimeBarCover;
    std::unique_ptr<TStyleContainer> mpCounterBackground;
    std::unique_ptr<TPanelBase> mpCreditPanel;
    std::unique_ptr<TPanelBase> mpCounterLeftPanel;
    std::unique_ptr<TPanelBase> mpPlayerNumberPanel;
    std::unique_ptr<TStyleNumberBar2> mpNumberBarOwned;
    std::unique_ptr<TStatisticsFrame_QUENDO> mpStatistics;
    std::unique_ptr<TMessageBox> mpMessageBoxOwned;
    std::unique_ptr<TStyleContainer> mpLockOverlayOwned;
    int64_t mShowGameId = 1;
    int64_t mLateralBetMaxWidth = 4;
    std::string mShownStatus;

    // Widgets of the factories (owned by their panel) or of mOwned.
    TStyleButton2* btnLock = nullptr;
    TStyleButton2* btnDenomi = nullptr;
    TStyleGlyphLabel* plDenomi = nullptr;
    TStyleButton2* btnRepeat = nullptr;
    TStyleButton2* btnUndo = nullptr;
    TStyleButton2* btnDoubleUp = nullptr;
    TStyleButton2* btnTrack = nullptr;
    std::array<TStyleButton2*, 4> mTrackTwins{};   // repeat, undo, double, table view (racetrack view)
    TStyleButton2* btnNeighb = nullptr;
    TStyleButton2* btnMax = nullptr;
    TStyleButton2* btnFinali = nullptr;
    TStyleButton2* btnSnake = nullptr;
    TStyleButton2* btnBigSeries = nullptr;
    TStyleButton2* btnSeries58 = nullptr;
    TStyleButton2* btnZerroGame = nullptr;
    TStyleButton2* btnOrphans1 = nullptr;
    TStyleButton2* btnOrphans = nullptr;
    TStyleButton2* btnPay = nullptr;
    TStyleGlyphLabel* plMinBet = nullptr;
    TStyleGlyphLabel* plMaxBet = nullptr;
    TStyleButton2* btnCameraFrame = nullptr;
    TStyleButton2* btnSetRNG = nullptr;
    TStyleSprite* plJackpotGameAnimationGold = nullptr;
    TStyleSprite* plJackpotBetAnimationGold = nullptr;
    TStyleSprite* plJackpotGameAnimationSilver = nullptr;
    TStyleSprite* plJackpotBetAnimationSilver = nullptr;
    TStyleGlyphLabel* plJackpotLable = nullptr;
    TStyleButton2* btnLuckyNumber = nullptr;
    TStyleCyphers2* PotCyphersGold = nullptr;
    TStyleCyphers2* PotCyphersSilver = nullptr;
    TStyleGlyphLabel* plLuckyBetValue = nullptr;
    TStyleStateButton* btnLuckyHint = nullptr;
    TStyleButton2* btnJackpotHistory = nullptr;
    std::array<TStyleRadioButton*, kChips> pBtnChip{};
    std::array<TStyleSprite*, kChips> mChipGlow{};
    TStyleButton2* btnStart = nullptr;
    TStyleButton2* btnLang = nullptr;
    TStyleButton2* btnHelp = nullptr;
    TStyleButton2* btnLastGame = nullptr;
    TStyleStateButton* btnMute = nullptr;
    TStyleButton2* btnCreditsVisibility = nullptr;
    TStyleButton2* btnCountersIllumination = nullptr;
    TStyleGlyphLabel* pMainText = nullptr;
    std::array<TStyleGlyphLabel*, 6> mMeterCaptions{};
    std::array<TStyleGlyphLabel*, 6> mMeterValues{};   // the first three are the odometers
    std::array<TStyleOdoValueGlyphLabel*, 3> mOdometers{};
    TStyleButton2* btnShowPossibleWins = nullptr;
    TStyleGlyphLabel* pPlayboardNum = nullptr;
    TStyleGlyphLabel* plRegistrationInfo = nullptr;
    TStyleGlyphLabel* plMalfunctionLabel = nullptr;
    TStyleLabel* plMasterStatus = nullptr;
    TStyleLabel* plBillStatus = nullptr;
    TStyleLabel* plTicketStatus = nullptr;
    TStyleLabel* plCoinStatus = nullptr;
    TStyleButton2* btnStatistics = nullptr;
    TStyleLabel* plHopperInfo = nullptr;
};
