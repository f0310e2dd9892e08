#pragma once
// The totals of one station or of all stations per day (TPBTotalLogPanel, 3 to 45 days) and per
// month (TPBTotalLogMonthPanel, 1 to 36 months) over three column pages, and the game account's
// day totals in credits (TRaravizeLogPanel).
//
// The two period viewers call their procedure with the station's id (filter 0) or every station
// ('TERMINAL_%', filter 1), the number of periods and a flag that only the Refresh button sets;
// all three are bound values. A step of the period selector re-reads the rows once, a fixed delay
// after the last step (one restartable task owned by the panel, let go when it has run and stopped
// by the destructor); PAY steps the period at once, wrapping at the end of the list.
//
// Threads: as TLogBase (logic, action, BuildQuery, UpdateHeader and the delayed refresh on the
// main loop under the GUI lock).
#include "menu/logs/TLogBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wsfwk_sdl2 {
template <class X, class R>
class TtthMemberLarge;
}

// What the daily and the monthly viewer differ in.
struct PeriodTotalsKind {
    const char* procedure;
    std::vector<int> periods;
    int defaultPeriod;
    const char* titlePiece;     // " daily totals log [values are in "
    const char* allTitle;       // "Gaming Machine daily totals log [values are in "
    const char* taskLabel;
    uint32_t delayMs;
    const char* captionDefaults[4];   // page 1, columns 2 to 5, as SetCaptions writes them
};

class TPeriodTotalsLog : public TLogBase {
public:
    ~TPeriodTotalsLog() override;

    int BuildQuery(bool forced) override;
    int UpdateHeader() override;
    void SetCaptions() override;
    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    int Show() override;

    // ---- inspection
    int GetPeriodCount() const { return mPeriodCount; }
    TStyleSlider* GetPeriodSelector() const { return mpPeriodSelector.get(); }
    bool RefreshPending() const { return mpRefreshTask != nullptr; }
    const PeriodTotalsKind& GetKind() const { return mKind; }

protected:
    TPeriodTotalsLog(gcn::Container* parent, int x, int y, int width, int height, const PeriodTotalsKind& kind);

private:
    // The delayed refresh's body: the handle is let go first (the task manager deletes the task
    // after this run), then the rows are read.
    void OnPeriodRefresh(wsfwk_sdl2::TTimedTaskHandler* task, void* data);
    void CancelPeriodRefresh();

    const PeriodTotalsKind& mKind;
    int mPeriodCount = 0;
    std::unique_ptr<TStyleSlider> mpPeriodSelector;
    wsfwk_sdl2::TtthMemberLarge<TPeriodTotalsLog, void>* mpRefreshTask = nullptr;
};

class TPBTotalLogPanel : public TPeriodTotalsLog {
public:
    TPBTotalLogPanel(gcn::Container* parent, int x, int y, int width, int height);
};

class TPBTotalLogMonthPanel : public TPeriodTotalsLog {
public:
    TPBTotalLogMonthPanel(gcn::Container* parent, int x, int y, int width, int height);
};

class TRaravizeLogPanel : public TLogBase {
public:
    TRaravizeLogPanel(gcn::Container* parent, int x, int y, int width, int height);
    void SetCaptions() override;

private:
    void WriteCaptions();
};
