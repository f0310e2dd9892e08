#pragma once
// The abstract bottom panel of the player screen: the strip with the credit, bet and win amounts,
// the chip buttons, the number history, the messages, the jackpot win show and the sound and lock
// buttons. It holds what every layout shares: the members the layouts fill with their widgets
// (any of them may be null), the parameters that steer the display, the bindings of the round and
// device actions to its virtual operations, and their default behaviour. Each layout derives its
// own panel and creates the widgets in its constructor.
//
// Threads: built on the draw thread; the queue-1 handlers run on the draw thread, the queue-0
// handlers on the main thread, which take turns on the GUI lock. The history copy is also filled
// on the database thread and is therefore a thread-safe property.
#include "app/PlayerLayout.h"
#include "fwk/base/ThreadSafeProperty.h"
#include "gui/comp/TPanelBase.h"

#include <guichan/color.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class TSystemGUI;
class TAnyGameClient;
class TRaravizeClient;
class TBetStake;
class IBoardGraphics;
class TStyleButton2;
class TMessageBox;
class TStyleLabel;
class TStyleCyphers2;
class TStatisticsFrame;
class TLastGamesPanel;
class TJackpotHistoryPanel;
class THotColdPanel;
class TVideoPanel;
class ILangMessageSource;
namespace gcn {
class Button;
class Font;
class Image;
class Widget;
} // namespace gcn
namespace wsfwk_sdl2 {
class TApplication;
class TAppModule;
class TTimedTaskHandler;
} // namespace wsfwk_sdl2

class TBottomPanel : public TPanelBase, public station::IPlayerBottomPanel {
public:
    static constexpr int kChips = 6;
    static constexpr uint32_t kLockPendingMs = 4000;
    // How long a page of the limits button (WriteLimitsButton) stands.
    static constexpr uint32_t kLimitsPageMs = 4000;
    // Two caption lines of a button.
    struct CaptionPage {
        std::string line1;
        std::string line2;
        bool operator==(const CaptionPage& other) const = default;
    };

    // Registers the panel's parameters and handlers and makes the spare label, the credit-display
    // toggle, the last-games panel and (TREVIX, PALVIN2, QUENDO) the jackpot history panel. Hidden
    // until shown, as every panel.
    TBottomPanel(gcn::Container* parent, int x, int y, int width, int height);
    // Removes every handler and task of the panel and frees its two child panels.
    ~TBottomPanel() override;
    TBottomPanel(const TBottomPanel&) = delete;
    TBottomPanel& operator=(const TBottomPanel&) = delete;

    // ---- what the system GUI reads ------------------------------------------------------------------
    gcn::Widget* GetPanelWidget() override { return this; }
    void SetPanelVisible(bool visible) override { setVisible(visible); }
    gcn::Widget* GetClientLockOverlay() override;
    void SetLockMessageBox(gcn::Widget* box) override { mpLockMessageBox = box; }
    gcn::Widget* GetPlayerMessageBox() override;
    gcn::Widget* GetStatisticsFrame() override;
    gcn::Widget* GetCreditsPanel() override { return mpCreditsPanel; }
    std::vector<gcn::Widget*> GetTouchTakingPanels() override;
    std::vector<gcn::Widget*> GetScreenshotHiddenPanels() override;

    // ---- the widget library's action callback ---------------------------------------------------------
    // "btnCreditDisplayToggle" toggles between credits and currency.
    void action(const gcn::ActionEvent& event) override;

    // ---- the virtual operations, in slot order ---------------------------------------------------------
    bool IsAfterGameDone() override = 0;
    virtual void ToggleLock();
    virtual void ResetLockPending() { mLockPending = false; }
    virtual void OnBetsOpen() {}
    virtual void ShowCreditsIfEmpty();
    virtual void OnBetsClosed();
    virtual void OnWinNumber(const std::string& name, void* value) {}
    virtual void AnnounceWinNumber(const std::string& name, void* value);
    virtual void OnWinsCalculated(const std::string& name, void* value) {}
    virtual void OnWinsShown();
    virtual void OnClientLock();
    virtual void OnClientUnlock();
    virtual void OnClearBetValueToDisplay();
    virtual void OnChipValueChange(const std::string& name, void* value);
    virtual void OnMessage(const std::string& name, void* value);
    virtual void OnJackpotWon(const std::string& name, void* value);
    virtual void OnJackpotWinShow();
    virtual void OnJackpotWinHide();
    virtual void OnJackpotPlayAudio();
    virtual void OnTableTrackToggle(const std::string& name, void* value) {}
    virtual void OnTableTrackFinish(const std::string& name, void* value) {}
    virtual void OnScreenSaverShow() {}
    virtual void OnBetsStakeChange(const std::string& name, void* value) {}
    virtual void RefreshChipButtons(const std::string& name, void* value);
    virtual void SetCaptions() {}
    virtual void SetBlinkStart(uint32_t ticks) { mBlinkStamp = ticks; }
    virtual void StartBlink() { mBlinkStamp = 1; }
    virtual void StopBlink() { mBlinkStamp = 0; }
    virtual bool IsBlinkDue();
    virtual void SetChipButtonValues(const int64_t values[kChips]);
    virtual gcn::Widget* GetPresetsPanel() { return nullptr; }
    virtual void OnPlayerGone();
    virtual void OnRNGChange();
    virtual void OnStakeChangeShowMessage();
    virtual void RefreshWinNumberHistory(bool reload, bool reloadHotCold);
    virtual void AddWinNumber(const std::string& name, int32_t number);
    virtual void ReloadHotCold();
    // "ClientBetsGivenBack": the bets of a round that was not played went back to the credit, so
    // no bet is left to show and the round won nothing (WIN reads 0, not the round before's win);
    // the base lets go of its latched bet and win, a layout of its own as well.
    virtual void OnBetsGivenBack() { mLatchedBet = mLatchedWon = 0; }

    // ---- handlers and helpers of the layouts ----------------------------------------------------------------
    void OnHotColdReloaded();
    void OnRecoverBets() {}
    void ShowCreditsPanel();
    void ToggleCreditsPanel();
    void ToggleMute();
    void Unmute();
    void OnSoundMute();
    void OnAudioLevelChange(const std::string& name, void* value);
    void OnAdminKeyIn();
    void OnAdminKeyOut();
    void OnNextChip();
    void OnPrevChip();
    // Makes chip index 0 (the eraser) to 5 the one in use: the board's erase mode on for the
    // eraser and off for the others, the game client's chip value the stake's value of that chip,
    // then the layout's OnChipSelected.
    void SelectChip(int index);
    int GetSelectedChip() const { return mSelectedChip; }
    void SendGameStart();
    void OnGameStartPressedPlugin();
    // The game client's colour of a number: 3 green (0 and 37, the 00), 1 red, 0 black; -1 else.
    static int GetNumberColor(int number);
    // A randomly chosen outside-bet field that holds the number (0 to 37): its colour, range,
    // parity or dozen text.
    static std::string GetBetFieldName(int number);

    // ---- state for the layouts and tests ----------------------------------------------------------------------
    // The player's credit (all of it, or what the bets on the table leave), the bet on the table and the
    // lock level, as the game client has them; 0 without a client.
    int64_t Credits() const;
    int64_t AvailableCredits() const;
    int64_t BetCredit() const;
    int LockLevel() const;
    // A lock is set, but only one the cash-out may go on despite (a money-in device's fault while
    // "ALLOW_PAYOUT_WHILE_ERROR" allows it): the screen stays usable for CASH OUT.
    bool LockKeepsCashOut() const;
    bool IsShowInCredits() const { return mShowInCredits; }
    int64_t GetDisplayMode() const { return mDisplayMode; }
    bool IsLockPending() const { return mLockPending; }
    bool IsGameStartPending() const { return mGameStartPending; }
    bool IsDoubleZero() const { return mDoubleZero; }
    int32_t GetMasterPlaybackVolume() const { return mMasterPlaybackVolume; }
    int32_t GetJackpotDecimalPlaces() const { return mJackpotDecimalPlaces; }
    uint32_t GetBlinkStamp() const { return mBlinkStamp; }
    int32_t GetJackpotCurrencySign() const { return mJackpotCurrencySign; }
    int32_t GetJackpotNumerator() const { return mJackpotNumerator; }
    int32_t GetJackpotDenominator() const { return mJackpotDenominator; }
    TStyleButton2* GetCreditDisplayToggle() const { return mpCreditDisplayToggle; }
    TStyleLabel* GetSpareLabel() const { return mpSpareLabel; }
    TLastGamesPanel* GetLastGamesPanel() const { return mpLastGamesPanel; }
    TJackpotHistoryPanel* GetJackpotHistoryPanel() const { return mpJackpotHistoryPanel; }
    // The jackpot history button: pots still rolling are brought to their value at once; only when
    // none was rolling does the history open (in credits or money as the meters show).
    void OpenJackpotHistory(const std::vector<TStyleCyphers2*>& pots);
    // Where every layout's button handler starts: while any lock is set no press does anything
    // (but CASH OUT and the payout pop-up under a lock that keeps the cash-out), and an open payout
    // or denomination pop-up takes the press. True when the press is taken.
    bool PressTakenByLockOrPopUp(const gcn::ActionEvent& event, TPanelBase* payout, TPanelBase* chooser);
    TMessageBox* GetMessageBox() const { return mpMessageBox; }
    std::vector<int32_t> GetHistoryCopy() const;

    // ---- win-number history, hot and cold numbers, lucky number (TBottomPanelHistory.cpp) -----------
    // How many results a history reload asks for: 105 with QUENDO, else 500 in kiosk mode and 50
    // outside it.
    int WinNumberHistoryCount() const;
    // The lucky-number button shows the jackpot's lucky number (font null: the button's own).
    void ShowLuckyNumber(gcn::Font* font);

    // ---- jackpot show, sound and wheel change (TBottomPanelShow.cpp) --------------------------------------
    // Timed task: hides the video panel and opens the current wheel's video, or shows the picture
    // list when there is no video to show.
    void OnReloadVideo();
    bool IsJackpotShowRunning() const { return mJackpotShowRunning; }
    int32_t GetJackpotShowStart() const { return mJackpotShowStart; }
    // The mute button's user value: 1 while sound is on, 0 while muted.
    int GetMuteUserValue() const { return mMuteState; }
    // The pictures of the winning numbers for a wheel TYPE: one name per number (0 to 36, then 37
    // for 00 where the wheel has one) and the list's empty picture (empty where there is none).
    struct WinNumberPictures {
        std::vector<std::string> numbers;
        std::string empty;
    };
    static WinNumberPictures WinNumberPictureNames(int layoutVariant, bool doubleZero, const std::string& type);
    // The spoken number's sound: "win_numbers/" + the first three letters of the language caption in
    // upper case + the number ("/00" for 37) + ".wav"; empty for a number outside 0 to 37.
    static std::string WinNumberSoundName(const std::string& languageCaption, int number);
    // False for a text that would leave its directory as part of a file name ("/" or "..").
    static bool IsPlainFileNamePart(const std::string& text);
    // The master's command that plays the jackpot sound; the file's path is single-quoted.
    static std::string JackpotAudioCommand(const std::string& resourcePath, int32_t volume);

protected:
    // The amount as the panel shows it: credits, or money with the currency sign.
    std::string AmountText(int64_t credits) const;
    // An amount in credits as money: the game client's coefficients, "SYSTEM_CURRENCY_DECIMAL_PLACES"
    // decimals (default 2) in the program's number locale, without the currency text.
    std::string MoneyText(int64_t credits) const;
    // A chip or limit value of the stake (virtual credits) as money.
    std::string StakeMoneyText(int64_t virtualCredits) const;
    // A chip button's caption for its value: "max" for the maximum chip, none for the eraser, else
    // the value in credits or money as the meters show.
    std::string ChipCaption(int64_t value) const;
    bool ChipsInCurrency() const;
    // The bet types whose minimum is above the straight-up one, one type of each payout, in the
    // order of their payouts: {"2:1", 3}, {"1:1", 4} (virtual credits).
    std::vector<std::pair<std::string, int64_t>> HigherMinimums(const TBetStake& stake) const;
    // The same to stand beside "Min Bet": " (2:1 0,03, 1:1 0,04)"; empty when every type's minimum
    // is the straight-up one.
    std::string HigherMinimumsText(const TBetStake& stake) const;
    // The pages of a limits button (a button of two lines): first "Min Bet: 0,01 EUR" over
    // "Max Bet: 0,30 EUR", then the higher minimums two to a page, "Min Bet (5:1): 0,02 EUR" over
    // "Min Bet (2:1): 0,03 EUR". One page when the stake has no higher minimum (or there is none).
    std::vector<CaptionPage> LimitsPages(const TBetStake* stake) const;
    // Writes the stake's pages on the limits button, its first page at once; TurnLimitsPage, which
    // the layout calls every frame, shows each page for kLimitsPageMs in turn (a button of a
    // player screen is too narrow for all the minimums on one line at a size a player reads).
    void WriteLimitsButton(TStyleButton2* button, const TBetStake* stake);
    void TurnLimitsPage();
    const std::vector<CaptionPage>& GetLimitsPages() const { return mLimitsPages; }
    // The player's message box shows the three lines for ms: not when all three are empty (an
    // empty box tells nothing), and logged as the system GUI logs its messages when the lines
    // differ from the box's.
    void ShowPlayerMessage(const std::string& line1, const std::string& line2, const std::string& line3, int ms);
    // The winning number as the player screens log it: "Player screen: NUMBER 17 BLACK".
    static void LogWinNumber(int number);
    // "Min Bet: 0,01 EUR (…)" and "Max Bet: 0,30 EUR" of the stake (none: zero), as the limit labels
    // show them.
    std::string MinBetLine(const TBetStake* stake) const;
    std::string MaxBetLine(const TBetStake* stake) const;
    std::string Message(int32_t id, const std::string& defaultText) const;
    // The layout's look of the chip in use (after the base has told the board and the client).
    virtual void OnChipSelected(int index) {}
    // The current stake of "Bets1", or null.
    TBetStake* CurrentStake() const;
    // The board graphics of the board panel: its module when the panel is a TBoardPanel, else the
    // registered "BoardGraphics1" (layouts with a board view of their own); null without a board
    // panel.
    IBoardGraphics* BoardGraphics() const;
    TRaravizeClient* RaravizeClient() const;
    bool IsKioskMode() const;

    wsfwk_sdl2::TApplication* mpApp = nullptr;
    TSystemGUI* mpGui = nullptr;
    TAnyGameClient* mpGameClient = nullptr;
    ILangMessageSource* mpLangMessages = nullptr;

    // Widgets the layouts make; the base only tests them.
    TMessageBox* mpMessageBox = nullptr;
    gcn::Widget* mpChipButtons[kChips] = {};
    gcn::Widget* mpBetModeButton = nullptr;
    gcn::Widget* mpWinNumberImages = nullptr;
    TVideoPanel* mpVideoPanel = nullptr;
    gcn::Widget* mpBoardPanel = nullptr;
    TLastGamesPanel* mpLastGamesPanel = nullptr;
    gcn::Widget* mpNumberBar = nullptr;
    gcn::Widget* mpPayoutPanel = nullptr;
    gcn::Widget* mpWheelChoicePanel = nullptr;
    gcn::Widget* mpCreditSelectPanel = nullptr;
    gcn::Widget* mpJackpotFrame = nullptr;
    gcn::Widget* mpKioskTicketsPanel = nullptr;
    gcn::Widget* mpKioskTicketsInnerPanel = nullptr;
    gcn::Widget* mpLuckyNumberButton = nullptr;
    gcn::Widget* mpJackpotVideo = nullptr;
    gcn::Widget* mpJackpotWinLabel = nullptr;
    gcn::Widget* mpJackpotAmountLabel = nullptr;
    gcn::Widget* mpJackpotPanel = nullptr;
    // The jackpot panel as the win show found it: whether it was shown, and the widget it lay under
    // in this panel (null: none, or it was on top), which the hide gives back.
    gcn::Widget* mpJackpotPanelBelow = nullptr;
    bool mJackpotPanelRaised = false;
    bool mJackpotPanelWasVisible = false;
    gcn::Widget* mpCreditsPanel = nullptr;
    gcn::Widget* mpCreditsVisibilityButton = nullptr;
    gcn::Widget* mpStartButton = nullptr;
    TStyleButton2* mpCreditDisplayToggle = nullptr;
    gcn::Widget* mpHelpButton = nullptr;
    gcn::Widget* mpWheelChoiceButton = nullptr;
    gcn::Widget* mpLastGameButton = nullptr;
    gcn::Widget* mpMuteButton = nullptr;
    gcn::Widget* mpCreditValueLabel = nullptr;
    gcn::Widget* mpMinBetLabel = nullptr;
    gcn::Widget* mpMaxBetLabel = nullptr;
    TStyleLabel* mpSpareLabel = nullptr;
    TStyleContainer* mpLockOverlay = nullptr;
    gcn::Widget* mpLockMessageBox = nullptr;   // the system GUI's, which tells the lock's reason
    // Brings the lock overlay over the board, and the message box (the lock's message) over it.
    void RaiseLockOverlay(gcn::Widget* overlay);
    TStatisticsFrame* mpStatisticsFrame = nullptr;
    THotColdPanel* mpHotColdPanel = nullptr;
    TJackpotHistoryPanel* mpJackpotHistoryPanel = nullptr;

    int32_t mJackpotDecimalPlaces = 2;
    int32_t mJackpotSoundChannel = -1;
    int32_t mMasterPlaybackVolume = 100;
    int32_t mJackpotShowStart = -1;
    bool mLockPending = false;
    bool mGameStartPending = false;
    int mSelectedChip = 1;
    int32_t mJackpotDenominator = 1;
    int32_t mJackpotNumerator = 1;
    bool mShowInCredits = true;
    int64_t mDisplayMode = 2;
    bool mDoubleZero = false;
    int64_t mLatchedBet = 0;
    int64_t mLatchedWon = 0;
    uint32_t mBlinkStamp = 1;
    bool mMutedAtKeyIn = false;
    bool mJackpotShowRunning = false;
    int32_t mJackpotCurrencySign = 1;
    int64_t mChipValues[kChips] = {};   // the values the chip captions were last made from
    int mMuteState = 1;   // 1 sound on, 0 muted
    // Shared with a hot/cold reload still queued on the database thread when the panel goes.
    std::shared_ptr<ThreadSafeProperty<std::vector<int32_t>, std::recursive_mutex>> mpHistoryCopy =
        std::make_shared<ThreadSafeProperty<std::vector<int32_t>, std::recursive_mutex>>();

private:
    // ---- jackpot show, sound and wheel change (TBottomPanelShow.cpp) --------------------------------------
    void SetMuteUserValue(int value);
    std::string JackpotAmountText(int64_t hundredths) const;
    // The destructor's part: removes every timed task the panel still has queued and gives the
    // empty picture back.
    void ReleaseShowParts();
    gcn::Image* mpEmptyPicture = nullptr;   // the picture list's empty picture: one cache reference of ours

    void HideMessageBox();
    // The attendant's menu is open over the player screen.
    bool AttendantMenuOpen() const;
    void OnLockPendingTask();
    std::vector<CaptionPage> mLimitsPages;
    TStyleButton2* mpLimitsButton = nullptr;
    size_t mLimitsPageShown = 0;
    uint32_t mLimitsPagesSince = 0;
    std::string mLoggedPlayerMessage;
    wsfwk_sdl2::TTimedTaskHandler* mpLockPendingTask = nullptr;   // owned by the task manager
    void RegisterParams();
    void RegisterHandlers();
    // "Player screen: PLACE YOUR BETS", "NO MORE BETS", "NUMBER 17 BLACK", "YOU WIN 0,50 EUR": every
    // layout's round in the same lines (draw thread).
    void LogBetsOpen();
    void LogBetsClosed();
    void LogWinNumberShown(const std::string& name, void* value);
    // A message box (the panel's or the system GUI's) up with this line alone is taken down.
    void HideNotice(const std::string& line);
    void EndWaitNotice();
    void EndBetsClosedNotice(const std::string& name, void* value);
    // Whether the screen saver covers the screen (its actions).
    void NoteScreenSaverUp();
    void NoteScreenSaverDown();
    bool mScreenSaverUp = false;
    void LogWinShown(const std::string& name, void* value);
};
