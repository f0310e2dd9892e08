#pragma once
// The periodic counters page of the attendant's key: money in, money out, bets and wins of the
// key's counter group and the profit (In - Out - (balance - the balance standing at the group's
// last reset), "+" when above 0; "not known" for a group reset before the station kept that
// balance, the last-reset line saying it is known after the next reset), once for this station
// and once for the whole machine (the meters the database keeps under "GLOBAL"), with the time of
// the group's last reset and the date. The main menu sets the page mode (1, the periodic page) and
// the key's counter id, then shows the panel; every showing reads the figures afresh.
//
// Buttons: Exit ("btnClear"); Reset ("btnRepeat", press twice), shown on the periodic page to a
// key with right 6 "Reset Periodic Counter" whose counter id has a reset group, active while an
// attendant is authenticated; Details.. ("btnHelp", shown on other pages only; the help key works
// on every page), which opens the page's own totals log of all stations 30 ms later.
//
// What the page guards:
//  - the twenty reads run as one database task; the page shows "Please wait..." and a dash for
//    every figure not known yet, and takes the figures on the main loop when the task has
//    committed: neither the draw thread nor the main loop waits for the database;
//  - Reset needs its confirmation on every path: the player keyboard's "btnRepeat" presses the
//    button like a touch (the first press arms it, a second within its count confirms), and only
//    while the button is shown and active; the rights are checked again when the reset starts;
//  - a round's bets and what settles them (its win, or the bets given back) fall in one period: a
//    reset confirmed while the station has a round's bets committed waits until the round has
//    settled, the box saying so, and then runs (the rights checked again); the wait ends without a
//    reset when the page hides or the rights go first;
//  - the four resets are one transaction: "CountersSoftReset" is posted only when all four
//    committed; otherwise an error box shows, and the refilled page shows what the database holds;
//  - the reset's outcome is one operator activity line naming the key that asked for it and the
//    station's figures it cleared (read in the reset's transaction);
//  - a key counter id other than 1, 2, 5 and 6 sees the group of 2 and has no Reset.
//
// Messages go to the parent menu's message box (so they stay while the panel hides).
//
// Threads: built on the draw thread; OnShowBegin and OnHideBegin on the draw thread, logic and
// action on the main loop (the two take turns on the GUI lock); the database work on the DB thread,
// its results handed over through the task results that logic looks at.
#include "db/TaskResult.h"
#include "gui/comp/TMenuPanelBase.h"
#include "menu/money/CountersPage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace gcn {
class SDLTrueTypeFont;
}
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}
class TStyleButton2;
class TStyleConfirmButton2;
class TStyleLabel;
class TTotalsAllLog;

class TCountersPanel : public TMenuPanelBase {
public:
    enum Mode : int { PERIODIC = 1, LIFETIME = 2 };
    static constexpr int kRightResetPeriodic = 6;
    static constexpr uint32_t kTotalsDelayMs = 30;
    static constexpr int kWaitMessageMs = 100;
    // How long the "Please wait..." box may stay while the figures are read.
    static constexpr int kFillMessageMs = 30000;
    static constexpr int kErrorMessageMs = 5000;
    // What a figure not known yet shows.
    static constexpr const char* kUnknown = "\xE2\x80\x94";

    TCountersPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TCountersPanel() override;

    void SetMode(int mode) { mMode = mode; }
    int GetMode() const { return mMode; }
    void SetKeyCounterId(int32_t id) { mKeyCounterId = id; }
    int32_t GetKeyCounterId() const { return mKeyCounterId; }

    // Starts reading the figures (the title and date at once, the figures when the read commits).
    void ShowData();

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    void SetCaptions() override;

    // ---- what the page shows (tests, screenshots) --------------------------------------------
    // Row 0 profit, 1 PayIN, 2 PayOUT, 3 Bet, 4 Win; block 0 station, 1 machine.
    std::string GetShownValue(int block, int row) const;
    std::string GetShownCaption(int block, int row) const;
    TStyleLabel* GetValueLabel(int block, int row) const
    {
        return block >= 0 && block < 2 && row >= 0 && row < 5 ? mValues[block][row] : nullptr;
    }
    TStyleLabel* GetCaptionLabel(int block, int row) const
    {
        return block >= 0 && block < 2 && row >= 0 && row < 5 ? mCaptions[block][row] : nullptr;
    }
    std::string GetShownTitle() const;
    std::string GetShownLastReset() const;
    std::string GetShownDate() const;
    TStyleConfirmButton2* GetResetButton() const { return mpBtnReset; }
    TStyleButton2* GetExitButton() const { return mpBtnExit; }
    TStyleButton2* GetDetailsButton() const { return mpBtnDetails; }
    TTotalsAllLog* GetTotalsLog() const { return mpTotalsLog.get(); }
    bool IsFilling() const { return mFill.has_value(); }
    bool IsResetting() const { return mReset.has_value(); }
    // A reset confirmed while a round's bets were committed, waiting for the round to settle.
    bool IsResetWaiting() const { return mResetWaiting; }
    static constexpr const char* kResetWaitsLine1 = "A round is in play:";
    static constexpr const char* kResetWaitsLine2 = "the reset waits until it settles.";
    // A reset under way that the database has not answered yet (it is made once it answers).
    bool IsResetWaitingForDatabase() const { return mResetWaitsForDb; }
    static constexpr const char* kResetWaitsDbLine1 = "No answer from the database:";
    static constexpr const char* kResetWaitsDbLine2 = "the reset waits for the database.";
    // How long a reset may go unanswered with the link up before the page says it waits.
    static constexpr uint64_t kResetAnswerMs = 1000;

private:
    // The Reset and Details buttons as the mode, the key and its rights say now.
    void ApplyButtons();
    bool MayReset() const;
    // Whether the station has a round's bets committed (not yet won or given back).
    bool RoundInPlay() const;
    // The confirmed reset: at once, or once the round in play has settled.
    void RequestReset();
    void ShowResetWaits();
    // The waiting reset is given up (why: what ended the wait), with a line in the operator log.
    void DropWaitingReset(const char* why);
    void StartReset();
    void TakeFill();
    void TakeReset();
    // While the database has not answered the reset under way, the box says that it waits.
    void ShowResetWaitsForDatabase();
    void ShowTotalsLog();
    void ShowFigures(const counterspage::Figures& figures);
    std::string Money(int64_t credits) const;
    // "In 1,50, Out 0,20, Bet 0,45, Win 0,30" of what a reset cleared.
    std::string ClearedText(const counterspage::ClearedFigures& cleared) const;
    void SetBlockCaptions();

    int mMode = PERIODIC;
    bool mResetActive = false;
    bool mResetStateKnown = false;
    int32_t mKeyCounterId = 0;
    TStyleButton2* mpBtnExit = nullptr;
    TStyleConfirmButton2* mpBtnReset = nullptr;
    TStyleButton2* mpBtnDetails = nullptr;
    TStyleLabel* mpLblTitle = nullptr;
    TStyleLabel* mpLblLastReset = nullptr;
    TStyleLabel* mpLblDate = nullptr;
    std::array<std::array<TStyleLabel*, 5>, 2> mCaptions{};
    std::array<std::array<TStyleLabel*, 5>, 2> mValues{};
    std::unique_ptr<gcn::SDLTrueTypeFont> mpFont;
    std::unique_ptr<TTotalsAllLog> mpTotalsLog;
    wsfwk_sdl2::TTimedTaskHandler* mpTotalsTask = nullptr;
    // The read and the reset under way (the database answers them on the DB thread).
    std::optional<TaskResult<counterspage::Figures>> mFill;
    std::optional<TaskResult<counterspage::ClearedFigures>> mReset;
    std::string mResetBy;   // who asked for the reset under way, as the log names them
    bool mResetWaiting = false;
    uint64_t mResetWaitShownAt = 0;   // ticks of the time seam when the box last said so
    uint64_t mResetStartedAt = 0;     // ticks when the reset under way was handed to the database
    bool mResetWaitsForDb = false;
};
