#pragma once
// The TREVIX layout's player screen (1280 x 1024): one panel over the whole screen that holds the
// denomination chooser, the payout pop-up (on the parent), the board panel with the board module
// "BoardGraphics1", the hot and cold numbers, the ten control buttons, the special-bet buttons of
// the table and racetrack views, the undo, cash-out and crown buttons, the wide-bet radios, the
// stake labels, the six chips with their glow and the bet-mode toggle.
//
// Split by concern: construction frame, fonts, parameters and child panels
// (TBottomPanelTREVIX.cpp), the button groups up to the stake labels (TBottomPanelTREVIXButtons.cpp),
// the chips and the bet mode (TBottomPanelTREVIXChips.cpp); the caption rules in TrevixCaptions.h.
//
// A panel whose construction stopped early (no parent, the board module refused) keeps its later
// members null; every operation tests them.
//
// Threads: built on the draw thread; the two credit-poll handlers run on the main thread (queue 0),
// the button callbacks too; both take turns on the GUI lock.
#include "screen/panel/TBottomPanel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBoardPanel;
class TPayoutPanel;
class TStyleRadioButton;
class TStyleSprite;
class TVirtualCreditSelect;
class TStyleTimeBar;
class TStyleOdoValueLabel;
class TStyleCyphers2;
class TMoneyAcceptor;
namespace gcn {
class SDLTrueTypeFont;
class TImage;
} // namespace gcn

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

    // No jackpot show of its own yet: the after-game display is done once the base's show ends.
    bool IsAfterGameDone() override { return !mJackpotShowRunning; }
    // The chips' captions: the stake's values ("max" for the maximum chip, none for no chip).
    void SetChipButtonValues(const int64_t values[kChips]) override;
    // The chips choose the chip in use; everything else goes to the base.
    void action(const gcn::ActionEvent& event) override;

    // The panel's own slots, in this order.
    virtual void OnHideLastWinNumberInfo() {}
    virtual void ShowInsertCredit() {}
    virtual void BtnStartBlink() {}
    virtual void OnCreditPollOff() { mCreditPollOn = false; }
    virtual void OnCreditPollOn() { mCreditPollOn = true; }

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
    bool IsCreditPollOn() const { return mCreditPollOn; }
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
    int32_t mLastRepeatTick = 0;
    int32_t mLastPhaseCode = 0;
    int mChipIndex = 1;
    bool mHasGlow = false;
    bool mCreditPollOn = true;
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

    // ==== captions, per-frame logic and jackpot refresh ===============================================
    // (TBottomPanelTREVIXCaptions.cpp, TBottomPanelTREVIXFrame.cpp, TBottomPanelTREVIXJackpotRefresh.cpp;
    // the rules in TrevixFrameRules.h)
public:
    // "LanguageChanged" (draw thread): every text of the screen that depends on the language.
    void SetCaptions() override;
    // Main thread, once per frame: the round's status, time bar, wheel choice, logo, labels, meters,
    // button states and the chip shown chosen. Reads cached state only.
    void logic() override;
    // Draw thread, before the children draw: the jackpot box, then the base's step.
    void drawLogic(gcn::Graphics* graphics) override;
    // The logo at a change to phase 22 (the logo show itself comes with the round handlers).
    virtual void ShowLogo() { ++mLogoShows; }
    int GetLogoShows() const { return mLogoShows; }
    int64_t GetLastBetCredit() const { return mLastBetCredit; }
    // The jackpot's minimum bet in whole credits last worked out (none while a credit is worth nothing).
    int64_t GetJackpotMinBetCount() const { return mMinBetCount; }

protected:
    // Frame steps (main thread).
    void FrameStatus(int phase);
    void FrameWheelChoice(int phase);
    void FrameDevices();
    void FrameMeters();
    void FrameButtons();
    void FrameChips();
    // Jackpot steps (draw thread).
    void RefreshPotForm();
    void RefreshPotValues();
    void RefreshLuckyButton();
    int RefreshJackpotPanels();
    void RefreshJackpotMinBet(int level);
    // The meters' amount forms: virtual credits with divisor 1, or cents to the nearest with divisor 100.
    int64_t MeterAmount(int64_t credits) const;
    std::string LabelAmount(int64_t credits) const;
    int64_t AvailableCreditSum() const;
    int64_t BetCreditNow() const;
    int LockLevelNow() const;
    TMoneyAcceptor* MoneyAcceptor() const;
    // Widget writes only when the value changes (a text costs a rendered texture).
    static void SetTextIfChanged(TStyleLabel* label, const std::string& text);
    static void SetActiveIfChanged(TStyleButton2* button, bool active);
    static void SetVisibleIfChanged(gcn::Widget* widget, bool visible);

    // The widgets these steps drive, made by the start, meter, status, video and jackpot groups;
    // any of them may be null.
    TStyleLabel* plStatus = nullptr;
    TStyleTimeBar* mpTimeBar = nullptr;
    TStyleButton2* btnStart = nullptr;
    TStyleButton2* btnSetRNG = nullptr;
    TVideoPanel* pVideoControl = nullptr;
    TStyleLabel* plMasterStatus = nullptr;
    TStyleLabel* plGameId = nullptr;
    TStyleLabel* plBillStatus = nullptr;
    TStyleLabel* plTicketStatus = nullptr;
    TStyleLabel* plCoinStatus = nullptr;
    TStyleOdoValueLabel* plCreditMeter = nullptr;
    TStyleOdoValueLabel* plBetMeter = nullptr;
    TStyleOdoValueLabel* plWinMeter = nullptr;
    TStyleLabel* plLastBet = nullptr;
    TStyleLabel* plLastWin = nullptr;
    TStyleLabel* plMaxWin = nullptr;
    TStyleLabel* mpCreditCaption = nullptr;
    TStyleLabel* mpBetCaption = nullptr;
    TStyleLabel* mpLastBetCaption = nullptr;
    TStyleLabel* mpWinCaption = nullptr;
    TStyleLabel* mpLastWinCaption = nullptr;
    TStyleLabel* mpMaxWinCaption = nullptr;
    TStyleButton2* btnLastGame = nullptr;
    TStyleButton2* btnShowPossibleWins = nullptr;
    TStyleLabel* plMalfunction = nullptr;
    TStyleLabel* plTerminal = nullptr;
    TStyleCyphers2* PotCyphersGold = nullptr;
    TStyleCyphers2* PotCyphersSilver = nullptr;
    TStyleButton2* btnLuckyNumber = nullptr;
    TPanelBase* pJackpotBack = nullptr;
    TPanelBase* pJackpotBackDisabled = nullptr;
    TStyleButton2* btnSelectorGold = nullptr;
    TStyleButton2* btnSelectorSilver = nullptr;
    TStyleLabel* plJackpotMinBet = nullptr;
    bool mQuestionMarkWhenHidden = false;

    // Own state of these steps.
    int mLogoShows = 0;
    bool mBadPotFractionLogged = false;
    std::string mPotLook[2];            // the pot form last applied per display (suffix, decimals, scale)
    int64_t mMinBetInputs[3] = {-1, -1, -1};   // level minimum, cents per credit, level
    int64_t mMinBetCount = 0;
    std::string mMinBetText;
};
