/*
 * Shows totals per day and per month over three pages of columns, and day totals in credits on a
 * single page. The daily and the monthly viewer share one body and differ only in a constant
 * record that names the procedure, the periods on offer and the texts. The three pages are grids
 * over one data set, so turning a page reads nothing. The period is held both by the selector and
 * by mPeriodCount: logic compares the two and starts or restarts one delayed refresh when they
 * differ, while PAY sets both together and refreshes at once.
 */
#include "menu/logs/PlatformTotalsViewers.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "gui/comp/TDBGrid.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <functional>

namespace {

constexpr int kPeriodLeft = gcn::Graphics::LEFT;
constexpr int kPeriodRight = gcn::Graphics::RIGHT;
constexpr const char* kPeriodKeyHint = "(press [ HELP ] or [PAY] to change filter)";

// One column of a page. The order of a table is the order on screen, and SetCaptions relies on
// that of page 1: the date first, the four sums in columns 2 to 5, the profit in column 6.
struct PeriodColumn {
    int message;          // 0: a fixed header
    const char* header;   // the fixed header or the message's default at construction
    const char* field;
    int width;            // -1: the rest
    bool money;
    // The header's second line: the column it is a part of, so that an auditor adds the parts of
    // one figure and not a part to its whole. The bills, coins, tickets and Electronic In (Out)
    // make up the Total Payin (Payout); Attendant In (Out) is the key's part of Electronic In (Out).
    const char* partOf = "";
};

// The fixed widths come to 942 (102 and six times 140); the last column takes what is left of the
// strip.
const PeriodColumn kPeriodPage1[] = {
    {822, "Date", "RES_OP_DATE", 102, false},
    {817, "Total Bet", "RES_BET", 140, true},
    {818, "Total Win", "RES_WIN", 140, true},
    {819, "Total Payin", "RES_IN", 140, true},
    {820, "Total Payout", "RES_OUT", 140, true},
    {821, "Profit", "RES_PROFIT", 140, true},
    {0, "Payback", "RES_PAYBACK_PERCENT", 140, false},
    {0, "Profit/BET", "RES_BET_PROFIT_PERCENT", -1, false},
};
const PeriodColumn kPeriodPage2[] = {
    {822, "Date", "RES_OP_DATE", 102, false},
    {0, "Bill In", "RES_BILL_IN", 140, true, "of Total Payin"},
    {0, "Bill Out", "RES_BILL_OUT", 140, true, "of Total Payout"},
    {0, "Coin In", "RES_COIN_IN", 140, true, "of Total Payin"},
    {0, "Coin Out", "RES_COIN_OUT", 140, true, "of Total Payout"},
    {0, "Attendant In", "RES_ATTENDANT_IN", 140, true, "of Electronic In"},
    {0, "Attendant Out", "RES_ATTENDANT_OUT", 140, true, "of Electronic Out"},
    {0, "Jackpots Out", "RES_JACKPOTS_OUT", -1, true},
};
const PeriodColumn kPeriodPage3[] = {
    {822, "Date", "RES_OP_DATE", 102, false},
    {0, "Ticket In", "RES_TICKET_IN", 240, true, "of Total Payin"},
    {0, "Ticket Out", "RES_TICKET_OUT", 240, true, "of Total Payout"},
    {0, "Electronic In", "RES_ELECTRONIC_IN", 240, true, "of Total Payin"},
    {0, "Electronic Out", "RES_ELECTRONIC_OUT", -1, true, "of Total Payout"},
};

// One read serves all three pages, so a field used in a page table must be named here as well.
const char* const kPeriodSelectList = "select RES_OP_DATE, RES_BET, RES_WIN, RES_IN, RES_OUT, RES_PROFIT, "
                                "RES_PAYBACK_PERCENT, RES_BET_PROFIT_PERCENT, RES_BILL_IN, RES_BILL_OUT, RES_COIN_IN, "
                                "RES_COIN_OUT, RES_ATTENDANT_IN, RES_ATTENDANT_OUT, RES_TICKET_IN, RES_TICKET_OUT, "
                                "RES_ELECTRONIC_IN, RES_ELECTRONIC_OUT, RES_JACKPOTS_OUT";

// Filled by position, in the member order of PeriodTotalsKind. The panel keeps a reference and no
// copy, so a kind has to outlive its panels; static storage gives it that.
const PeriodTotalsKind kDaily = {
    "LOG_TOTALS_ALL_DAILY2",
    {3, 5, 10, 15, 25, 30, 31, 45},
    5,
    " daily totals log [values are in ",
    "Gaming Machine daily totals log [values are in ",
    "TPBTotalLogPanel::OnRefresh, 800",
    800,
    {"Total  Bet", "Total  Win", "Total  Payin", "Total Payout"},
};

const PeriodTotalsKind kMonthly = {
    "LOG_TOTALS_ALL_MONTHLY2",
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18, 24, 30, 36},
    3,
    " monthly totals log [values are in ",
    "Gaming Machine monthly totals log [values are in ",
    "TPBTotalLogMonthPanel::OnRefresh, 800",
    500,
    {"Total Bet", "Total Win", "Total Payin", "Payout"},
};

template <size_t N>
void AddPeriodColumns(TDBGrid* grid, const PeriodColumn (&columns)[N], const std::function<std::string(int, const char*)>& text)
{
    int number = 0;
    for (const PeriodColumn& c : columns) {
        // A message number of 0 keeps the header as written, in every language. The field is
        // compared as a std::string because == on two char pointers would compare addresses, not
        // texts.
        grid->AddColumn(c.message != 0 ? text(c.message, c.header) : std::string(c.header), c.partOf, c.field, c.width,
                        c.field == std::string("RES_OP_DATE") ? kPeriodLeft : kPeriodRight, c.money);
        // The grid's column setters count from 1, so the number is raised before it is used below.
        ++number;
        // The procedures give the percentages as texts with two decimals ("132.26"): shown with the
        // decimal separator of the money beside them, as the totals of the stations show them.
        if (std::string(c.field).ends_with("_PERCENT"))
            grid->SetColumnLocalDecimal(number);
    }
}

} // namespace

// ---------------------------------------------------------------- daily and monthly totals

TPeriodTotalsLog::TPeriodTotalsLog(gcn::Container* parent, int x, int y, int width, int height,
                                   const PeriodTotalsKind& kind)
    : TLogBase(parent, x, y, width, height), mKind(kind)
{
    // RefreshLog reads this flag: these viewers put up no wait message.
    mShowWaitMessage = false;
    const auto text = [this](int id, const char* def) { return Text(id, def); };
    AddPeriodColumns(mpGrid, kPeriodPage1, text);
    // AddGrid gives null when the page limit is reached; the page is then left out, and the title
    // counts only the pages made.
    if (TDBGrid* grid = AddGrid())
        AddPeriodColumns(grid, kPeriodPage2, text);
    if (TDBGrid* grid = AddGrid())
        AddPeriodColumns(grid, kPeriodPage3, text);

    mFilter = 0;
    // The ids 0 and 1 are the values BuildQuery and UpdateHeader test in mFilter.
    mpFilterSelector->AddItem("Only PLATF. " + mPlatform, "", 0);
    mpFilterSelector->AddItem("All Platf.", "", 1);
    mpFilterSelector->SelectValue("", mFilter);

    mPeriodCount = mKind.defaultPeriod;
    // Ends at width - 335, just left of a row button that starts at width - 330. The filter
    // selector ends at 350, so the two stand clear of each other from a width of 825 on.
    mpPeriodSelector = std::make_unique<TStyleSlider>(this, width - 475, height - 62, 140, 53, nullptr, false, false);
    mpPeriodSelector->addActionListener(this);
    mpPeriodSelector->addKeyListener(this);
    for (int n : mKind.periods)
        mpPeriodSelector->AddItem(std::to_string(n), "", n);
    // Selector and mPeriodCount start out equal; otherwise the first pass of logic would take the
    // difference for a step and order a second read.
    mpPeriodSelector->SelectValue("", mPeriodCount);
    mActionElements.push_back(mpPeriodSelector.get());
    mpRefreshTask = nullptr;
}

TPeriodTotalsLog::~TPeriodTotalsLog()
{
    // The delayed task holds a bare pointer to this panel, unlike the tasks of TLogBase, which go
    // through Life. It has to be stopped before anything it uses is torn down.
    CancelPeriodRefresh();
    // The list belongs to the base class, whose destructor runs later, and holds bare pointers:
    // the entry goes before the selector it points to.
    std::erase(mActionElements, static_cast<TActionElement*>(mpPeriodSelector.get()));
    mpPeriodSelector.reset();
}

TPBTotalLogPanel::TPBTotalLogPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TPeriodTotalsLog(parent, x, y, width, height, kDaily)
{
}

TPBTotalLogMonthPanel::TPBTotalLogMonthPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TPeriodTotalsLog(parent, x, y, width, height, kMonthly)
{
}

void TPeriodTotalsLog::CancelPeriodRefresh()
{
    if (mpRefreshTask == nullptr)
        return;
    // Paused first: the queue drops it at its next run without running it.
    mpRefreshTask->Pause();
    if (gApplication != nullptr)
        gApplication->RemoveTask(mpRefreshTask, true);
    mpRefreshTask = nullptr;
}

int TPeriodTotalsLog::BuildQuery(bool forced)
{
    // A procedure's name cannot be a bound value, so it is joined in from the constant record. The
    // daily viewer's first read thus binds the station's id, 5 periods and 0 for a read that is
    // not forced.
    mpDataSet->SetSQL(std::string(kPeriodSelectList) + " from " + mKind.procedure + "(?, ?, ?)");
    mpDataSet->SetParams({TDBDataSet::Param{mFilter == 0 ? mClientId : std::string("TERMINAL_%")},
                          TDBDataSet::Param{int64_t{mPeriodCount}}, TDBDataSet::Param{int64_t{forced ? 1 : 0}}});
    return UpdateHeader();
}

int TPeriodTotalsLog::UpdateHeader()
{
    // With station 7 and the first page shown, the daily title reads "PLATFORM 7 daily totals log
    // [values are in <currency> where applicable] - Page 1 of 3". mCurrentGrid counts from 0,
    // hence the + 1.
    std::string title = mFilter == 0 ? "PLATFORM " + mPlatform + mKind.titlePiece : std::string(mKind.allTitle);
    title += GetCurrency() + " where applicable] - Page " + std::to_string(mCurrentGrid + 1) + " of " +
             std::to_string(mGridCount);
    if (PlayerKeyboard())
        title += kPeriodKeyHint;
    mpTitle->SetText(title, 0);
    return 0;
}

void TPeriodTotalsLog::SetCaptions()
{
    TLogBase::SetCaptions();
    mpGrid->SetColumnCaption(1, Text(822, "Date"));
    // Messages 817 to 820 go to columns 2 to 5: i = 2 writes message 819, the payin, to column 4.
    for (int i = 0; i < 4; ++i)
        mpGrid->SetColumnCaption(i + 2, Text(817 + i, mKind.captionDefaults[i]));
    mpGrid->SetColumnCaption(6, Text(821, "Profit"));
    // Page 0 is mpGrid, done above. On the later pages only the date has a message; their other
    // headers are fixed texts.
    for (int page = 1; page < mGridCount; ++page)
        if (TDBGrid* grid = GetGrid(page))
            grid->SetColumnCaption(1, Text(822, "Date"));
}

int TPeriodTotalsLog::Show() { return TLogBase::Show(); }

void TPeriodTotalsLog::OnPeriodRefresh(wsfwk_sdl2::TTimedTaskHandler* task, void* data)
{
    // Let go before the refresh, so that a later step in logic makes a new task and does not
    // restart one that has already run.
    if (task == mpRefreshTask)
        mpRefreshTask = nullptr;
    OnRefresh(task, data);
}

void TPeriodTotalsLog::logic()
{
    if (!IsShownOnScreen())
        return;
    // Each step restarts the wait, so going from 5 over 10 to 15 within the delay reads once, with
    // 15. mPeriodCount changes at once, though: a refresh for another reason in the meantime
    // already binds the new period.
    if (mpPeriodSelector->isVisible() && mpPeriodSelector->GetSelectedId() != mPeriodCount) {
        mPeriodCount = mpPeriodSelector->GetSelectedId();
        if (mpRefreshTask != nullptr) {
            mpRefreshTask->Restart();
        } else if (gApplication != nullptr) {
            auto* task = new wsfwk_sdl2::TtthMemberLarge<TPeriodTotalsLog, void>(
                this, &TPeriodTotalsLog::OnPeriodRefresh, mKind.delayMs, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                nullptr, mKind.taskLabel);
            if (gApplication->AddTask(task, 0) == nullptr) {
                // A refused task is still the caller's to delete. Reading at once keeps the rows
                // in step with the period shown.
                delete task;
                Logf(LOG_WARN, 0, "Totals log: the delayed refresh was refused; refreshing now");
                RefreshLog(false);
            } else {
                mpRefreshTask = task;
            }
        }
    }
    TLogBase::logic();
}

void TPeriodTotalsLog::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    if (event.getId() == "btnPay") {
        const auto& periods = mKind.periods;
        auto at = std::find(periods.begin(), periods.end(), mPeriodCount);
        // Daily, 5 steps to 10 and 45 wraps to 3; a period that is not in the list also goes on to
        // the first one.
        mPeriodCount = (at == periods.end() || at + 1 == periods.end()) ? periods.front() : *(at + 1);
        // The selector follows at once, so logic finds no difference and orders no delayed read on
        // top of this one.
        mpPeriodSelector->SelectValue("", mPeriodCount);
        RefreshLog(false);
    }
    // The base sees PAY as well and would step the filter too if mPayStepsFilter were set.
    TLogBase::action(event);
}

// ---------------------------------------------------------------- machine day totals

TRaravizeLogPanel::TRaravizeLogPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TLogBase(parent, x, y, width, height)
{
    mpTitle->SetText(Text(923, "Gaming Machine day totals log"), 0);
    // The text has no bound values, so it is set once here. Adding 100 and taking two characters
    // from the second pads month and day with a zero: month 3 gives 103, then "03". PROFIT is the
    // bet less the win.
    mpDataSet->SetSQL(
        "select extract(year from LOG_CRE_RARAVIZE.RES_OP_DATE)||'-'||substring(100+extract(month from "
        "LOG_CRE_RARAVIZE.RES_OP_DATE) from 2 for 2)||'-'||substring(100+extract(day from LOG_CRE_RARAVIZE.RES_OP_DATE) "
        "from 2 for 2) as OP_DATE, cast(LOG_CRE_RARAVIZE.RES_BET_CRE as varchar(15)) as BET_SUM, "
        "cast(LOG_CRE_RARAVIZE.RES_WIN_CRE as varchar(15)) as WIN_SUM, "
        "cast(LOG_CRE_RARAVIZE.RES_BET_CRE-LOG_CRE_RARAVIZE.RES_WIN_CRE as varchar(15)) as PROFIT from "
        "LOG_CRE_RARAVIZE(21)");
    // Added without captions; WriteCaptions fills them in, both here and after a change of
    // language.
    mpGrid->AddSimpleColumn("", "OP_DATE", 240, kPeriodLeft, false);
    mpGrid->AddSimpleColumn("", "BET_SUM", 240, kPeriodLeft, false);
    mpGrid->AddSimpleColumn("", "WIN_SUM", 240, kPeriodLeft, false);
    mpGrid->AddSimpleColumn("", "PROFIT", -1, kPeriodLeft, false);
    WriteCaptions();
}

void TRaravizeLogPanel::WriteCaptions()
{
    const std::string credit = " [" + Text(709, "Credit") + "]";
    mpGrid->SetColumnCaption(1, Text(822, "Date"));
    mpGrid->SetColumnCaption(2, Text(817, "Total bet") + credit);
    mpGrid->SetColumnCaption(3, Text(818, "Total win") + credit);
    mpGrid->SetColumnCaption(4, Text(821, "Profit") + credit);
}

void TRaravizeLogPanel::SetCaptions()
{
    TLogBase::SetCaptions();
    mpTitle->SetText(Text(923, "Gaming Machine day totals log"), 0);
    WriteCaptions();
}
