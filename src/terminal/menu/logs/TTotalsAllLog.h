#pragma once
// The meter totals of all stations of the installation: one row per station (and the sum row the
// database appends) from LOG_TOTALS_ALL, spread over ten grid pages (money, attendant pay-in and
// handpays, games, door and power-up counters, machine and attendant wins, coins and bills,
// electronic transfers, tickets, and the bill counts by denomination).
//
// The period selector chooses the whole life ("TOTALS"), one of the last six calendar months or one
// of the last five years; a month or a year goes to the procedure as the base id of its rotating
// counter slot, bound as a parameter. A change of period refreshes 500 ms after the operator stops
// (one restartable task); HELP goes back to the whole life at once.
//
// The period captions, the title and the procedure's argument are all taken from the same "now":
// every query re-reads the clock and, when the month or the year has turned since the captions were
// made, rebuilds them, so the title always names the period whose rows are shown.
//
// Threads: as TLogBase (logic, action, BuildQuery, UpdateHeader and the delayed refresh on the main
// loop; AfterGridRefresh on the draw thread; both under the GUI lock).
#include "menu/logs/TLogBase.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace wsfwk_sdl2 {
template <class X, class R>
class TtthMemberLarge;
}

class TTotalsAllLog : public TLogBase {
public:
    static constexpr int kPeriodCount = 12;
    static constexpr uint32_t kPeriodDelayMs = 500;
    static constexpr int kPageCount = 10;

    TTotalsAllLog(gcn::Container* parent, int x, int y, int width, int height);
    ~TTotalsAllLog() override;

    int BuildQuery(bool forced) override;
    int UpdateHeader() override;
    void AfterGridRefresh() override;
    void SetCaptions() override;
    void logic() override;
    void action(const gcn::ActionEvent& event) override;

    // The argument of LOG_TOTALS_ALL for a period at a local time (0 for the whole life).
    static int32_t PeriodArgument(int period, const std::tm& now);
    // The select list (without " from ...").
    static const std::string& SelectList();

    // ---- inspection
    bool RefreshPending() const { return mpRefreshTask != nullptr; }
    TStyleLabel* GetSerialLabel() const { return mpSerialLabel; }
    TStyleLabel* GetCountingFromLabel() const { return mpCountingFromLabel; }
    int GetStartYear() const { return mStartYear; }
    int GetStartMonth() const { return mStartMonth; }

private:
    // The delayed refresh's body: the handle is let go (the task manager deletes the task after this
    // run), then the refresh.
    void OnPeriodRefresh(wsfwk_sdl2::TTimedTaskHandler* task, void* data);
    // Stops and drops the waiting delayed refresh, if any.
    void CancelPeriodRefresh();
    // The month and year of that time become the captions' (rebuilt when they changed).
    void FollowDate(const std::tm& now);
    void FillPeriodCaptions();

    TStyleLabel* mpSerialLabel = nullptr;
    int mStartYear = 0;
    int mStartMonth = 0;
    wsfwk_sdl2::TtthMemberLarge<TTotalsAllLog, void>* mpRefreshTask = nullptr;
    TStyleLabel* mpCountingFromLabel = nullptr;
    // The headers' smaller font (null when it cannot be opened).
    std::unique_ptr<gcn::SDLTrueTypeFont> mpHeaderFont;
};
