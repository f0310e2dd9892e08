#pragma once
// The SIVRO layout's player screen: despite its name it covers the whole 1280 x 1024 screen. The
// board panel with the board module "BoardGraphics1" sits in the middle (0, 176, 1280 x 608);
// around it the panel places the racetrack special bets with the neighbour-width selector, the
// time bar, the last-numbers bar, the game line, the balance row (credit, max win, bet, last bet,
// win, last win) with the credit-display toggle over it, the four chips, the denomination label
// and step buttons, the jackpot area in the lower-left corner (TBottomPanelSIVROJackpot.cpp), the
// bottom row of buttons (pay, statistics, track, clear, repeat, start), the status line, the
// statistics window, the two message boxes and the client-lock overlay.
//
// Split by concern: construction (TBottomPanelSIVRO.cpp), the jackpot area
// (TBottomPanelSIVROJackpot.cpp), the round and client events (TBottomPanelSIVROEvents.cpp), the
// button handler and captions (TBottomPanelSIVROButtons.cpp), the per-frame logic
// (TBottomPanelSIVROFrame.cpp); the pure rules in SivroRules.h.
//
// A panel whose construction stopped early (no parent, the board module refused) keeps its later
// members null; every operation tests them.
//
// Threads: built on the draw thread. The base's round handlers (queue 1) and SetCaptions run on
// the draw thread; the view-switch, screen-saver and "ClientClearEmptyBet" handlers, the timed
// tasks and logic on the main thread (queue 0); both take turns on the GUI lock.
#include "screen/panel/TBottomPanel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBoardPanel;
class TPayoutPanel;
class TStyleCyphers2;
class TStyleNumberBar;
class TStyleRadioButton;
class TStyleTimeBar;
class TVideoPanel;
class TVirtualCreditSelect;
struct MasterLinkClient;
namespace gcn {
class Image;
class SDLTrueTypeFont;
class TImage;
} // namespace gcn
namespace wsfwk_sdl2 {
class TAppModule;
class TTimedTaskHandler;
} // namespace wsfwk_sdl2

class TBottomPanelSIVRO : public TBottomPanel {
public:
    // The fonts in the order they are opened: AppFont 100, the message-box size, the game-message
    // size, 14, 15, 18, 27, 32, the balance size, then PlayChipFont 26.
    enum Font : int {
        kFont100 = 0,
        kFontMsgBox,
        kFontGameMessage,
        kFont14,
        kFont15,
        kFont18,
        kFont27,
        kFont32,
        kFontBalance,
        kFontChip,
        kFontCount
    };
    // The six value labels of the balance row, in the order they are made.
    enum Value : int { kCredit = 0, kBet, kLastBet, kWin, kLastWin, kMaxWin, kValueCount };
    // Where the layout's numbers would put things over one another, they stand here instead: the
    // jackpot area between the board's lowest fields and the chips (its pot, lucky number and bet
    // rows from kJackpotPotRow), and the version on the top line's right.
    static constexpr int kJackpotY = 744;
    static constexpr int kJackpotHeight = 66;
    static constexpr int kJackpotPotRow = 4;
    static constexpr int kVersionX = 660;
    static constexpr int kVersionWidth = 610;
    // The number bar (665 wide): the newest (56) and 7 after it, then the older 42-pixel tiles 3
    // apart, each whole.
    static constexpr int kNumberBarGap = 3;
    static constexpr int kNumberBarNumbers = 1 + (665 - 56 - 7 + kNumberBarGap) / (42 + kNumberBarGap);

    TBottomPanelSIVRO(gcn::Container* parent, int x, int y, int width, int height);
    ~TBottomPanelSIVRO() override;

    // ---- per frame (TBottomPanelSIVROFrame.cpp) ------------------------------------------------------
    void logic() override;
    // ---- buttons (TBottomPanelSIVROButtons.cpp) -------------------------------------------------------
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override {}
    // ---- round events (TBottomPanelSIVROEvents.cpp) ---------------------------------------------------
    // True while the jackpot video is not shown; a layout without the video counts it as hidden.
    bool IsAfterGameDone() override;
    void OnBetsOpen() override;
    void OnBetsClosed() override;
    void OnWinNumber(const std::string& name, void* value) override;
    void OnClientLock() override;
    void OnClientUnlock() override;
    void OnTableTrackToggle(const std::string& name, void* value) override;
    void OnScreenSaverShow() override;
    void OnBetsStakeChange(const std::string& name, void* value) override;
    void SetCaptions() override;
    // The chip buttons are radio buttons: their captions are written here, after the base.
    void SetChipButtonValues(const int64_t values[kChips]) override;

    // The panel's own operations, in this order; the empty ones are kept for the order's sake.
    virtual void Reserved1() {}
    virtual void ShowInsertCredit();
    virtual void BtnStartBlink(wsfwk_sdl2::TTimedTaskHandler* task, void* data);
    virtual void RestoreChipSelection();
    virtual void Reserved2() {}
    virtual void Reserved3() {}

    // ---- what the tests, the benchmark and the screenshot read ----------------------------------------
    TBoardPanel* GetBoardPanel() const { return mpBoard.get(); }
    wsfwk_sdl2::TAppModule* GetBoardModule() const { return mpBoardModule; }
    TVirtualCreditSelect* GetCreditSelect() const { return mpCreditSelect.get(); }
    TPayoutPanel* GetPayout() const { return mpPayout.get(); }
    TStyleRadioButton* GetChip(int index) const
    {
        return index >= 0 && index < 4 ? mpChips[static_cast<size_t>(index)] : nullptr;
    }
    TStyleRadioButton* GetNeighbourWidthButton(int index) const
    {
        return index >= 0 && index < 4 ? mpBtnSetNeighbWide[static_cast<size_t>(index)] : nullptr;
    }
    int64_t GetNeighbourWidth() const { return mNeighbourWidth; }
    TStyleLabel* GetValueLabel(Value value) const { return mpValues[static_cast<size_t>(value)]; }
    TStyleLabel* GetCaptionLabel(Value value) const { return mpCaptions[static_cast<size_t>(value)]; }
    TStyleLabel* GetGameMessageLabel() const { return mpGameMessageLabel; }
    TStyleLabel* GetDenominationLabel() const { return mpDenominationLabel; }
    TStyleLabel* GetNetworkErrorLabel() const { return mpNetworkErrorLabel; }
    TStyleLabel* GetBoardLabel() const { return mpBoardLabel; }
    TStyleLabel* GetGameIdLabel() const { return mpGameIdLabel; }
    TStyleLabel* GetMalfunctionLabel() const { return mpMalfunctionLabel; }
    TStyleLabel* GetBillStatusLabel() const { return mpBillStatusLabel; }
    TStyleLabel* GetTicketStatusLabel() const { return mpTicketStatusLabel; }
    TStyleLabel* GetVersionLabel() const { return mpVersionLabel; }
    TStyleButton2* GetButton(const std::string& id, int nth = 0) const;
    TStyleRadioButton* GetClearButton() const { return mpBtnClear; }
    TStyleTimeBar* GetTimeBar() const { return mpTimeBar.get(); }
    TStyleNumberBar* GetNumberBar() const { return mpNumbers.get(); }
    TMessageBox* GetBonusSpinMessageBox() const { return mpBonusSpinBox.get(); }
    TStyleContainer* GetClientLockPanel() const { return mpClientLock.get(); }
    TPanelBase* GetJackpotPanel() const { return mpJackpot.get(); }
    TPanelBase* GetJackpotPanelDisabled() const { return mpJackpotDisabled.get(); }
    TVideoPanel* GetJackpotVideo() const { return mpJackpotFilm.get(); }
    TStyleLabel* GetJackpotWinLabel() const { return mpJackpotWinText; }
    TStyleLabel* GetJackpotWinValueLabel() const { return mpJackpotValueText; }
    TStyleLabel* GetLuckyNumberLabel() const { return mpLuckyNumberLabel; }
    TStyleLabel* GetJackpotBetLabel() const { return mpJackpotBetLabel; }
    TStyleCyphers2* GetPotCyphers() const { return mpPotCyphers; }
    TStyleCyphers2* GetPotCyphersDisabled() const { return mpPotCyphersDisabled; }
    // The separator pictures the digit displays were given: group first, decimal second.
    const std::string& GetFirstSeparatorImage() const { return mFirstSeparator; }
    const std::string& GetSecondSeparatorImage() const { return mSecondSeparator; }
    gcn::SDLTrueTypeFont* GetFont(Font font) const { return mFonts[static_cast<size_t>(font)].get(); }
    // The sizes the three sized fonts were opened at (after the clamp to 5 to 100).
    int GetFontSize(Font font) const { return mFontSizes[static_cast<size_t>(font)]; }
    int64_t GetAllowDenominationSelectWhilePlaying() const { return mAllowDenominationSelectWhilePlaying; }
    int GetPayoutMode() const { return mPayoutButtonMode; }
    int GetLateralMaxWidth() const { return mLateralBetMaxWidth; }
    int32_t GetPotNumerator() const { return mJackpotNumerator; }
    int32_t GetPotDenominator() const { return mJackpotDenominator; }
    int32_t GetPotDecimalPlaces() const { return mJackpotDecimalPlaces; }
    bool GetQuestionMarkWhenHidden() const { return mQuestionMarkWhenHidden; }
    bool IsEraseMode() const { return mEraseMode; }
    int64_t GetDisplayedBet() const { return mLatchedBet; }
    int64_t GetDisplayedWin() const { return mLatchedWon; }
    // The process-wide current bottom panel.
    static TBottomPanelSIVRO* Current();

    // A font size from its parameter: 5 to 100; a value outside is clamped, with a log line.
    static int ClampFontSize(const char* key, int64_t value);

protected:
    // ---- construction steps (TBottomPanelSIVRO.cpp) ------------------------------------------------------
    bool MakeBoard(int x, int y);
    void MakeFonts();
    void MakeDenomination();
    void MakeSpecialBets();
    void MakeTimeBar();
    void MakeBalanceRow();
    void MakeChips();
    void MakeBottomRow();
    void MakeStatusLine(gcn::Container* parent);
    void MakeNumberBar();
    void MakeBoxes(gcn::Container* parent);
    // ---- the jackpot area (TBottomPanelSIVROJackpot.cpp) ----------------------------------------------------
    void MakeJackpotArea();
    TStyleCyphers2* MakePotCyphers(TPanelBase& panel);
    // A cached picture held by the panel until it goes (the widgets take references of their own);
    // null when it does not load.
    gcn::TImage* Picture(const std::string& name);
    // A button made by the panel's factories, silent when asked.
    TStyleButton2* SkinButton(bool track, const char* id, int x, int y, int w, int h, gcn::Font* font,
                              const gcn::Color& colour, bool silent);

    // ---- round helpers (TBottomPanelSIVROEvents.cpp) ------------------------------------------------------
    static MasterLinkClient* CurrentLink();
    // A synthetic press of the id through the panel's own handler.
    void Press(const std::string& id, gcn::Widget* source);
    void SetValuesVisible(bool visible);

    // ---- buttons (TBottomPanelSIVROButtons.cpp) -------------------------------------------------------------
    void Dispatch(const gcn::ActionEvent& event);
    void ChipPressed(int index, const gcn::ActionEvent& event);
    void ClearPressed();
    void PayPressed();
    void DenominationPressed(const std::string& id);
    void NeighboursPressed(bool oneWidth);
    void StartPressed();
    // One rule for "btnPay": its active state and every press.
    bool CanPlayerPayout() const;
    // One rule for the three denomination buttons: allowed while playing or idle, no bet on the
    // table; at the ends the step buttons stay off.
    bool CanChangeDenomination() const;

    // ---- per frame (TBottomPanelSIVROFrame.cpp) -------------------------------------------------------------
    void FrameStatus();
    void FrameAmounts();
    void FrameButtons();
    void FrameJackpot();
    static void SetTextIfChanged(TStyleLabel* label, const std::string& text);
    static void SetActiveIfChanged(TStyleButton2* button, bool active);
    static void SetVisibleIfChanged(gcn::Widget* widget, bool visible);

    static TBottomPanelSIVRO* sCurrent;

    // ---- members -------------------------------------------------------------------------------------------
    std::array<TStyleRadioButton*, 4> mpBtnSetNeighbWide{};
    int64_t mNeighbourWidth = 2;
    int64_t mAllowDenominationSelectWhilePlaying = 1;
    int mPayoutButtonMode = 0;
    int mLateralBetMaxWidth = 4;
    int64_t mLockButtonDisabled = 0;
    bool mQuestionMarkWhenHidden = false;
    bool mEraseMode = false;
    int mChipBeforeErase = 1;
    bool mLoggedBadFraction = false;
    int64_t mLoggedCredit = -1;
    int64_t mLoggedBet = -1;
    // The pot displays' affixes and scale were last written for this mode.
    bool mPotsInCredits = false;
    bool mPotModeKnown = false;
    std::string mFirstSeparator;
    std::string mSecondSeparator;
    std::vector<gcn::Image*> mHeldImages;
    // Widgets made here that no container deletes (the pot displays).
    std::vector<std::unique_ptr<gcn::Widget>> mOwned;
    std::array<std::unique_ptr<gcn::SDLTrueTypeFont>, kFontCount> mFonts;
    std::array<int, kFontCount> mFontSizes{};

    std::unique_ptr<TVirtualCreditSelect> mpCreditSelect;
    std::unique_ptr<TPayoutPanel> mpPayout;
    wsfwk_sdl2::TAppModule* mpBoardModule = nullptr;   // the application's
    std::unique_ptr<TBoardPanel> mpBoard;
    TStyleLabel* mpDenominationLabel = nullptr;
    TStyleButton2* mpBtnDenomiPlus = nullptr;
    TStyleButton2* mpBtnDenomiMinus = nullptr;
    // The jackpot area.
    std::unique_ptr<TPanelBase> mpJackpot;
    std::unique_ptr<TPanelBase> mpJackpotDisabled;
    std::unique_ptr<TVideoPanel> mpJackpotFilm;
    TStyleLabel* mpJackpotWinText = nullptr;
    TStyleLabel* mpJackpotValueText = nullptr;
    TStyleLabel* mpLuckyNumberLabel = nullptr;
    TStyleCyphers2* mpPotCyphers = nullptr;
    TStyleCyphers2* mpPotCyphersDisabled = nullptr;
    TStyleLabel* mpJackpotBetLabel = nullptr;
    // The special bets.
    TStyleButton2* mpBtnLock = nullptr;
    TStyleButton2* mpBtnZerroGame = nullptr;
    TStyleButton2* mpBtnBigSeries = nullptr;
    TStyleButton2* mpBtnOrphans = nullptr;
    TStyleButton2* mpBtnSeries58 = nullptr;
    TStyleButton2* mpBtnNeighb1 = nullptr;
    // The time bar's two looks, cut from the board view's skins.
    std::unique_ptr<gcn::Image> mpTimeBarBack;
    std::unique_ptr<gcn::Image> mpTimeBarCover;
    std::unique_ptr<TStyleTimeBar> mpTimeBar;
    TStyleLabel* mpGameMessageLabel = nullptr;
    std::array<TStyleLabel*, kValueCount> mpCaptions{};
    std::array<TStyleLabel*, kValueCount> mpValues{};
    std::array<TStyleRadioButton*, 4> mpChips{};
    // The bottom row.
    TStyleButton2* mpBtnPay = nullptr;
    TStyleButton2* mpBtnStatistics = nullptr;
    TStyleButton2* mpBtnTrackRacetrack = nullptr;
    TStyleButton2* mpBtnTrackBoard = nullptr;
    TStyleRadioButton* mpBtnClear = nullptr;
    TStyleButton2* mpBtnRepeatBoard = nullptr;
    TStyleButton2* mpBtnRepeatRacetrack = nullptr;
    TStyleButton2* mpBtnStart = nullptr;
    // The status line.
    TStyleLabel* mpVersionLabel = nullptr;
    TStyleLabel* mpNetworkErrorLabel = nullptr;
    TStyleLabel* mpBoardLabel = nullptr;
    TStyleLabel* mpGameIdLabel = nullptr;
    TStyleLabel* mpMalfunctionLabel = nullptr;
    TStyleLabel* mpBillStatusLabel = nullptr;
    TStyleLabel* mpTicketStatusLabel = nullptr;
    std::unique_ptr<TStatisticsFrame> mpStatistics;
    std::unique_ptr<TStyleNumberBar> mpNumbers;
    std::unique_ptr<TMessageBox> mpMessageBoxOwned;
    std::unique_ptr<TMessageBox> mpBonusSpinBox;
    std::unique_ptr<TStyleContainer> mpClientLock;
    wsfwk_sdl2::TTimedTaskHandler* mpBlinkTask = nullptr;   // the task manager's
};
