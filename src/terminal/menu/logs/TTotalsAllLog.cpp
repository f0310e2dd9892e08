/*
 * Shows the money, game, door and bill totals of the stations on several column pages, for the
 * whole life of the counters, one of the last six months or a single year. The constructor turns
 * the column tables into grids fitted to the panel's width; the bill tables also feed SelectList,
 * which keeps grids and query in step. logic notices a new choice in the selector, sets mFilter at
 * once and lets a delayed task (mpRefreshTask) ask for the rows. The refresh comes back through
 * BuildQuery, which turns mFilter and today's date into the argument of LOG_TOTALS_ALL, and ends
 * in AfterGridRefresh. Captions and title are worked out from mStartYear and mStartMonth, so
 * FollowDate must bring these up to date first.
 */
#include "menu/logs/TTotalsAllLog.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/ImageCache.h"
#include "game/meters/CounterId.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TDBGrid.h"
#include "gui/comp/TDBGridListBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"

#include <guichan/actionevent.hpp>
#include <guichan/color.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <vector>

namespace {

constexpr int kTotalsReadAll = 15;
constexpr int kTotalsStationWidth = 150;
constexpr int kTotalsMoneyLeft = gcn::Graphics::LEFT;
// The columns after the station's are right-aligned, counts and percentages as well as money.
constexpr int kTotalsRight = gcn::Graphics::RIGHT;
// The grids are laid out for a 1280x1024 panel: 1240 wide and 875 high (27 rows of 30 under a
// 40-pixel header). On a smaller screen they keep their margins and the columns share the
// narrower strip (LayOutPage).
constexpr int kTotalsFullWidth = 1280;
// Taken off the panel's width as a whole: 1280 leaves a grid of 1240, 800 one of 760.
constexpr int kTotalsGridMargin = 40;
// The height the grid leaves free, 149 pixels. A panel 768 high gets a grid of 619, which holds 19
// whole rows of 30 under its header.
constexpr int kTotalsGridBelow = 1024 - 875;

// One table entry, holding pointers to string literals, so it can be copied freely and needs no
// cleanup.
struct TotalsColumn {
    const char* line1;
    const char* line2;   // empty: a one-line header
    // Has to be a column that SelectList asks for, under the same name; computed ones go by their
    // "as" name.
    const char* field;
    // Pixels on the full panel. The last column's value has no effect, because PageColumns
    // overwrites it with what the others leave: page 1 uses 150 + 5 * 180 = 1050 of 1238, which
    // gives the 188 written there, and -1 on other pages marks the same thing.
    int width;
    bool money;
};

// Pages 1 to 8 (the bill counts of pages 9 and 10 are made from their denominations).
const std::vector<std::vector<TotalsColumn>>& TotalsPages()
{
    // Built at the first call and kept until the program ends, so the reference handed out stays
    // valid. A page added here moves the bill pages on by one, since PageColumns finds them by the
    // size of this table.
    static const std::vector<std::vector<TotalsColumn>> pages = {
        {
            {"Total In", "", "RES_TOTAL_IN", 180, true},
            {"Total Out", "", "RES_TOTAL_OUT", 180, true},
            {"Total Bets", "", "RES_TOTAL_BETS", 180, true},
            {"Total Wins", "", "RES_TOTAL_WINS", 180, true},
            {"Total Profit", "", "RES_TOTAL_PROFIT", 180, true},
            {"Payback", "", "RES_PAYBACK_PERCENT", 188, false},
        },
        {
            {"Attendant In", "", "RES_ADMIN_KEY_IN", 210, true},
            {"Attendant Out", "Handpay", "RES_HANDPAY", 210, true},
            // The handpays of cashed-out credit (all but the wins paid by hand): the player's cash-out
            // the station could not pay and the attendant's own payout from the menu alike.
            {"Attendant Out", "Cashout Handpay", "RES_ATTENDANT_PAID_CANCELLED", 210, true},
            {"Total Restricted Bets", "", "RES_TOTAL_RES_BETS", 210, true},
            {"Total NonRestricted Bets", "", "RES_TOTAL_NONRES_BETS", -1, true},
        },
        {
            {"Games", "Played", "RES_GAMES_PLAYED", 95, false},
            {"Games Won", "", "RES_GAMES_WON", 115, false},
            {"Games Lost", "", "RES_GAMES_LOST", 115, false},
            {"Games Since", "Power Up", "RES_GAMES_SINCE_POWER_UP", 130, false},
            {"Games Since", "Door Closure", "RES_GAMES_SINCE_DOOR_CLOSE", 130, false},
            {"Gamble Total", "Bet", "RES_GAMBLE_TOTAL_BET", 130, true},
            {"Gamble Total", "Win", "RES_GAMBLE_TOTAL_WIN", 130, true},
            {"Gamble Games", "Played", "RES_GAMBLE_GAMES_PLAYED", 130, false},
            {"Gamble Games", "Won", "RES_GAMBLE_GAMES_WON", -1, false},
        },
        {
            {"Power Up", "Counter", "RES_POWER_UP_COUNT", 215, false},
            {"External Door", "Open Counter", "RES_DOOR_CLOSE_COUNT", 215, false},
            {"Logic Door", "Open Counter", "RES_LOGIC_DOOR_CLOSE_COUNT", 215, false},
            {"Deposit Box Door", "Open Counter", "RES_DEPOSIT_DOOR_CLOSE_COUNT", 215, false},
            {"Stacker Remove", "Counter", "RES_STACKER_OPEN_COUNT", -1, false},
        },
        {
            {"Machine Paid", "Paytable Win", "RES_PAYTABLE_OUT", 180, true},
            {"Machine Paid", "Progressive Win", "RES_INTERNAL_BONUS_OUT", 180, true},
            {"Machine Paid", "External Bonus Win", "RES_BONUS_OUT", 180, true},
            {"Attendant Paid", "Paytable Win", "RES_PAYTABLE_JACKPOT_OUT", 180, true},
            {"Attendant Paid", "Progressive Win", "RES_INTERNAL_BONUS_JACKPOT_OUT", 180, true},
            {"Attendant Paid", "External Bonus Win", "RES_BONUS_JACKPOT_OUT", -1, true},
        },
        {
            {"Coin In", "", "RES_COIN_IN", 183, true},
            {"Coin Out", "", "RES_COIN_OUT", 183, true},
            {"Bill In", "", "RES_BILL_IN", 183, true},
            {"Bill Out", "", "RES_BILL_OUT", 183, true},
            {"Stacker Total", "", "RES_STACKER_TOTAL", 183, true},
            {"Stacker Quantity", "", "RES_BILLS_IN_STACKER", -1, false},
        },
        {
            {"Electronic In", "", "RES_ELECTRONIC_IN", 150, true},
            {"Electronic Out", "", "RES_ELECTRONIC_OUT", 170, true},
            {"Electronic", "Cashable In", "RES_ELECTRONIC_CASH_IN_CENTS", 150, true},
            {"Electronic", "Cashable Out", "RES_ELECTRONIC_CASH_OUT_CENTS", 150, true},
            {"Electronic", "Restricted In", "RES_ELECTRONIC_RES_IN_CENTS", 120, true},
            {"Electronic", "Restricted Out", "RES_ELECTRONIC_RES_OUT_CENTS", 104, true},
            {"Electronic", "NonRestricted In", "RES_ELECTRONIC_NONRES_IN_CENTS", 120, true},
            {"Electronic", "NonRestricted Out", "RES_ELECTRONIC_NONRES_OUT_CENTS", -1, true},
        },
        {
            {"Ticket In", "", "RES_TICKET_IN", 95, true},
            {"Ticket Out", "", "RES_TICKET_OUT", 95, true},
            {"Ticket Cashable In", "", "RES_TICKET_CASH_IN", 150, true},
            {"Ticket Cashable Out", "", "RES_TICKET_CASH_OUT", 150, true},
            {"Ticket Restricted In", "", "RES_TICKET_RES_IN", 130, true},
            {"Ticket Restricted Out", "", "RES_TICKET_RES_OUT", 130, true},
            {"Ticket NonRestricted In", "", "RES_TICKET_NONRES_IN", 150, true},
            {"Tickets In", "Quantity", "RES_TICKETS_IN_QTY", 95, false},
            {"Tickets Out", "Quantity", "RES_TICKETS_OUT_QTY", -1, false},
        },
    };
    return pages;
}

// The bill denominations of pages 9 and 10, in order.
const int kTotalsBillsPage9[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000};
// Both bill lists also make the RES_TOTAL_BILLS_ columns of the query. A value added here is
// therefore shown and asked for together, and LOG_TOTALS_ALL has to return a column of that name.
const int kTotalsBillsPage10[] = {2500, 5000, 10000, 20000, 25000, 50000, 100000, 200000, 250000, 500000, 1000000};

// One column of a page as it is laid out: its header's lines and the width the full panel gives it.
struct PageColumn {
    // Owned strings, not literals: the bill captions are put together at run time, and SplitHeader
    // may move part of this line into line2.
    std::string line1;
    std::string line2;   // empty: a one-line header
    std::string field;
    int fullWidth;
    int alignment;
    bool money;
};

// The columns of a page (0 to 9), the station's first, each with its full-panel width (the last
// one's is the rest of the strip).
std::vector<PageColumn> PageColumns(size_t page)
{
    // The station leads every page, so that a row can still be told apart after a page switch.
    std::vector<PageColumn> out{{"Station", "", "RES_CLIENT_CAPTION", kTotalsStationWidth, kTotalsMoneyLeft, false}};
    const auto& pages = TotalsPages();
    if (page < pages.size()) {
        for (const TotalsColumn& c : pages[page])
            out.push_back({c.line1, c.line2, c.field, c.width, kTotalsRight, c.money});
    } else {
        // The first index past the table is the page of small bills; any higher index gives the
        // large ones.
        const bool page9 = page == pages.size();
        const int* first = page9 ? std::begin(kTotalsBillsPage9) : std::begin(kTotalsBillsPage10);
        const int count = page9 ? static_cast<int>(std::size(kTotalsBillsPage9))
                                : static_cast<int>(std::size(kTotalsBillsPage10));
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(first[i]);
            // Small bills: 150 for the station, eleven columns of 80 and the next-to-last one
            // (1000) of 93 make 1123, which leaves 115 for the last. Large bills: 150 + 10 * 95 =
            // 1100 leaves 138. The last column's own value is overwritten below.
            const int width = page9 ? (i == count - 2 ? 93 : 80) : 95;
            out.push_back({"Bills " + n, "", "RES_TOTAL_BILLS_" + n, width, kTotalsRight, false});
        }
    }
    // The last column is left out of the sum and then takes the rest, so the full widths of a page
    // add up to exactly 1238. LayOutPage relies on that total when it works out shares. Wider
    // entries in a table shrink the last column, and more than 1238 in the others would make it
    // negative.
    int used = 0;
    for (size_t i = 0; i + 1 < out.size(); ++i)
        used += out[i].fullWidth;
    out.back().fullWidth = kTotalsFullWidth - kTotalsGridMargin - 2 - used;
    return out;
}

// A header line's room: 4 pixels each side.
constexpr int kHeaderPad = 8;

// The room for the wider of the two lines; an empty second line does not count against the first.
int HeaderNeed(const PageColumn& c, gcn::Font& font)
{
    return std::max(font.getWidth(c.line1), font.getWidth(c.line2)) + kHeaderPad;
}

// A one-line header wider than its room goes on two lines, split at the blank that leaves the
// shorter longest line.
void SplitHeader(PageColumn& c, gcn::Font& font, int room)
{
    // A header that already has two lines is left alone even when it is too wide, since there is
    // no third line to move text to.
    if (!c.line2.empty() || HeaderNeed(c, font) <= room)
        return;
    int best = -1;
    size_t at = std::string::npos;
    // Tries each blank in turn. "Total NonRestricted Bets" can become "Total" over "NonRestricted
    // Bets" or "Total NonRestricted" over "Bets", and the split whose wider line is narrower wins.
    // On a tie the earlier blank stays.
    for (size_t blank = c.line1.find(' '); blank != std::string::npos; blank = c.line1.find(' ', blank + 1)) {
        const int longest = std::max(font.getWidth(c.line1.substr(0, blank)), font.getWidth(c.line1.substr(blank + 1)));
        if (best < 0 || longest < best) {
            best = longest;
            at = blank;
        }
    }
    // A single word cannot be split; it stays on one line and makes LayOutPage's fit test fail.
    if (at == std::string::npos)
        return;
    c.line2 = c.line1.substr(at + 1);
    c.line1 = c.line1.substr(0, at);
}

// The widths of a page's columns on a strip of that inner width. Where every header reads whole
// in its share of the full panel's widths (split on two lines if need be), those shares stand.
// Otherwise the station keeps its share and each other column gets what its header needs, in the
// grid's font or, where the page cannot hold that, the smaller header font; the room left is
// shared in proportion to the full widths. True in small: the page's headers take the smaller font.
std::vector<int> LayOutPage(std::vector<PageColumn>& columns, int inner, gcn::Font& font, gcn::Font* smallFont,
                            bool& small)
{
    // The same 1238 that PageColumns fills, and the constructor takes the same 2 pixels off the
    // grid's width. The three must change together: on the full panel inner equals fullInner, and
    // each share is then exactly the table's width.
    const int fullInner = kTotalsFullWidth - kTotalsGridMargin - 2;
    std::vector<int> widths;
    bool fits = true;
    for (PageColumn& c : columns) {
        // For an 800-pixel panel inner is 758: the station gets 150 * 758 / 1238 = 91 and a column
        // of 180 gets 110. The division rounds down, so the shares never add up to more than
        // inner.
        const int share = c.fullWidth * inner / fullInner;
        // Split before measuring, as two lines may fit where one did not. The split is written
        // into the caller's columns and stays, even if a later step gives the column more room.
        SplitHeader(c, font, share);
        widths.push_back(share);
        fits = fits && HeaderNeed(c, font) <= share;
    }
    small = false;
    if (fits)
        return widths;
    // The grid's own font is tried first and the smaller one only if the needs do not fit. A small
    // font that could not be opened is skipped.
    for (gcn::Font* f : {&font, smallFont}) {
        if (f == nullptr)
            continue;
        small = f != &font;
        // The station's width counts as it stands and its header is not measured again, so it is
        // the one column that never grows or shrinks here.
        int needed = widths[0];
        int fullRest = 0;
        std::vector<int> needs{widths[0]};
        for (size_t i = 1; i < columns.size(); ++i) {
            needs.push_back(HeaderNeed(columns[i], *f));
            needed += needs.back();
            fullRest += columns[i].fullWidth;
        }
        // The last font that can be tried has to give a result even when the headers do not fit;
        // with no small font that is already the grid's own.
        const bool last = f == smallFont || smallFont == nullptr;
        if (needed > inner && !last)
            continue;
        // With inner 758, the station at 91 and needs of 600, 67 pixels are spare, and a column of
        // 180 out of 1088 gets 11 of them on top of its need. With needs of 700 the page is 33
        // short, and the columns are cut in proportion: a need of 120 becomes 120 * 667 / 700 =
        // 114. The max(1, ...) keeps a page with nothing but the station from dividing by zero.
        const int spare = inner - needed;
        for (size_t i = 1; i < columns.size(); ++i)
            widths[i] = spare >= 0 ? needs[i] + spare * columns[i].fullWidth / std::max(1, fullRest)
                                   : needs[i] * (inner - widths[0]) / std::max(1, needed - widths[0]);
        break;
    }
    return widths;
}

// The headers' smaller font, for pages whose headers cannot all read whole in the grid's font.
std::unique_ptr<gcn::SDLTrueTypeFont> OpenTotalsHeaderFont()
{
    // A missing font file must not stop the viewer from being built. The null result makes
    // LayOutPage squeeze the columns in the grid's font instead.
    try {
        return std::make_unique<gcn::SDLTrueTypeFont>(MyUtils::GetResourcePath() + "AppFontSlim.ttf", 12);
    } catch (...) {
        return nullptr;
    }
}

// Empty for a parameter that is missing, null or blank, and also when there is no application;
// callers cannot tell these apart.
std::string TotalsParamText(const char* key)
{
    if (gApplication == nullptr)
        return {};
    wsfwk_sdl2::TAppParam* p = gApplication->GetParam(key, kTotalsReadAll);
    return p != nullptr && !p->IsNull() ? p->AsString() : std::string();
}

// localtime_r fills a local struct instead of the C library's shared one, so callers on the draw
// thread and the main loop cannot overwrite each other's result. In the result tm_mon runs from 0
// to 11 and tm_year counts from 1900.
std::tm TotalsLocalNow()
{
    const std::time_t now = MyUtils::GetNow();
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// The full name of a month (0 to 11) of a year, formatted with the pattern.
std::string TotalsMonthText(int year, int month0, const char* pattern)
{
    std::tm at{};
    at.tm_year = year - 1900;
    at.tm_mon = month0;
    // Day 0 would not be a valid date; the first exists in every month.
    at.tm_mday = 1;
    char text[80] = {};
    // The month's name comes in the language of the process's C time locale, not from the menu's
    // message texts.
    std::strftime(text, sizeof text, pattern, &at);
    return text;
}

} // namespace

// The first grid's place, size, header and font are set before the loop, because AddGrid copies
// them to the further pages. The base has thrown already if it could open no grid font, so mpFont
// can be used here without a test.
TTotalsAllLog::TTotalsAllLog(gcn::Container* parent, int x, int y, int width, int height)
    : TLogBase(parent, x, y, width, height)
{
    const gcn::Color white(0xFFFFFF);

    // Page 1: on the full panel 875 high with a 40-pixel header leaves 27 rows of 30.
    mpGrid->setPosition(21, 55);
    mpGrid->SetGridWidth(width - kTotalsGridMargin);
    mpGrid->SetHeight(height - kTotalsGridBelow);
    mpGrid->SetHeaderHeight(kHeaderHeight);
    mpGrid->SetFont(mpFont.get());
    // Opened before any page is laid out, and kept as a member because the headers that take it
    // hold a plain pointer to it.
    mpHeaderFont = OpenTotalsHeaderFont();
    for (int page = 0; page < kPageCount; ++page) {
        TDBGrid* grid = page == 0 ? mpGrid : AddGrid();
        // AddGrid gives null once its limit is reached; the pages made so far then stay usable,
        // and the title counts them by mGridCount.
        if (grid == nullptr)
            break;
        std::vector<PageColumn> columns = PageColumns(static_cast<size_t>(page));
        bool small = false;
        const std::vector<int> widths =
            LayOutPage(columns, grid->getWidth() - 2, *mpFont, mpHeaderFont.get(), small);
        for (size_t i = 0; i < columns.size(); ++i) {
            const PageColumn& c = columns[i];
            // The last column is given -1 in place of its computed width. Pixels lost to rounding
            // in the others thus do not have to be handed out here.
            grid->AddColumn(c.line1, c.line2, c.field, i + 1 == columns.size() ? -1 : widths[i], c.alignment, c.money);
            // The query gives the percentages as texts ("82.28"): shown with the decimal
            // separator of the money beside them.
            if (std::string(c.field).ends_with("_PERCENT"))
                grid->SetColumnLocalDecimal(static_cast<int>(i) + 1);
        }
        // Set for the whole page, so that headers side by side have one size. The destructor has
        // to undo this before mpHeaderFont goes.
        if (small)
            for (const auto& column : grid->GetColumns())
                column.header->setFont(mpHeaderFont.get());
    }

    mFilter = 0;
    const std::tm now = TotalsLocalNow();
    mStartYear = now.tm_year + 1900;
    mStartMonth = now.tm_mon + 1;
    // The item ids are the values of mFilter: 0 for the whole life, 1 to 6 for months going back
    // from the current one, and from 7 on for years going back from the current one.
    // PeriodArgument, UpdateHeader and FillPeriodCaptions all count on this numbering.
    mpFilterSelector->AddItem("TOTALS", "", 0);
    for (int id = 1; id < kPeriodCount; ++id)
        mpFilterSelector->AddItem("", "", id);
    FillPeriodCaptions();
    // Selector and mFilter must agree from the start, or the first logic on screen would take the
    // difference for a choice by the user and queue a refresh.
    mpFilterSelector->SelectValue("", mFilter);
    mpRefreshTask = nullptr;

    // The serial number ends 20 pixels from the right edge, as the grid does.
    mpSerialLabel = AddLabel("", width - 380, height - 88, 360, 23, white);
    mpSerialLabel->setAlignment(gcn::Graphics::RIGHT);

    // Read once, here: a date that changes later shows when the panel is next built. Without a
    // date the label is not made at all. Of a longer text the first 16 characters are shown.
    const std::string clearDate = TotalsParamText("RAM_CLEAR_DATE");
    if (!clearDate.empty()) {
        mpCountingFromLabel = AddLabel("Counting from: " + clearDate.substr(0, 16), 20, height - 88, 360, 23, white);
        mpCountingFromLabel->setAlignment(gcn::Graphics::LEFT);
    }

    mpClearButton->setVisible(true);
    mpClearButton->SetActive(true);
    mpDateLabel->setVisible(true);
    setVisible(false);
}

// The waiting task holds a plain pointer to this panel, so it is called off before anything else
// is taken down.
TTotalsAllLog::~TTotalsAllLog()
{
    CancelPeriodRefresh();
    // The grids outlive this part of the panel: their headers let go of its header font first.
    for (int i = 0; i < mGridCount; ++i)
        if (TDBGrid* grid = mGrids[static_cast<size_t>(i)])
            for (const auto& column : grid->GetColumns())
                column.header->setFont(mpFont.get());
}

// Can be called at any time, also with nothing waiting; the handle is null afterwards, so a second
// call does nothing and the next period change makes a new task.
void TTotalsAllLog::CancelPeriodRefresh()
{
    if (mpRefreshTask == nullptr)
        return;
    // Paused first: the queue drops it at its next run without running it.
    mpRefreshTask->Pause();
    if (gApplication != nullptr)
        gApplication->RemoveTask(mpRefreshTask, true);
    mpRefreshTask = nullptr;
}

// The column list is put together at the first call and reused. It holds no outside values; the
// period goes in through the "?" that BuildQuery adds. Two columns are worked out by the database:
// the profit is bets - wins + rounded payouts (1000 - 900 + 5 = 105), and the cancelled credit
// paid by the attendant is the handpays less the three kinds of win paid by hand (500 - 200 - 50 -
// 0 = 250).
const std::string& TTotalsAllLog::SelectList()
{
    static const std::string list = [] {
        std::string s = "select RES_CLIENT_IP, RES_CLIENT_CAPTION, RES_TOTAL_IN, RES_TOTAL_OUT,\n"
                        "\t(RES_TOTAL_BETS-RES_TOTAL_WINS+RES_PAYOUT_ROUNDED_TOTAL) as RES_TOTAL_PROFIT,\n"
                        "\tRES_TOTAL_BETS, RES_TOTAL_WINS, RES_TOTAL_RES_BETS, RES_TOTAL_NONRES_BETS, RES_BILL_IN,\n"
                        "\tRES_BILL_OUT, RES_STACKER_TOTAL, RES_BILLS_IN_STACKER, RES_COIN_IN, RES_COIN_OUT,\n"
                        "\tRES_ELECTRONIC_IN, RES_ELECTRONIC_OUT, RES_ELECTRONIC_CASH_IN_CENTS,\n"
                        "\tRES_ELECTRONIC_CASH_OUT_CENTS, RES_ELECTRONIC_RES_IN_CENTS, RES_ELECTRONIC_RES_OUT_CENTS,\n"
                        "\tRES_ELECTRONIC_NONRES_IN_CENTS, RES_ELECTRONIC_NONRES_OUT_CENTS, RES_HANDPAY,\n"
                        "\tRES_ADMIN_KEY_IN,\n"
                        "\t(RES_HANDPAY - RES_PAYTABLE_JACKPOT_OUT - RES_INTERNAL_BONUS_JACKPOT_OUT - "
                        "RES_BONUS_JACKPOT_OUT) as RES_ATTENDANT_PAID_CANCELLED,\n"
                        "\tRES_BONUS_CASH_IN_CENTS, RES_BONUS_NONRES_IN_CENTS, RES_BONUS_OUT, RES_BONUS_JACKPOT_OUT,\n"
                        "\tRES_INTERNAL_BONUS_OUT, RES_INTERNAL_BONUS_JACKPOT_OUT, RES_PAYTABLE_OUT,\n"
                        "\tRES_PAYTABLE_JACKPOT_OUT, RES_TICKET_IN, RES_TICKET_OUT, RES_TICKETS_IN_QTY,\n"
                        "\tRES_TICKETS_OUT_QTY, RES_TICKET_CASH_IN, RES_TICKET_CASH_OUT, RES_TICKET_RES_IN,\n"
                        "\tRES_TICKET_RES_OUT, RES_TICKET_NONRES_IN, RES_JACKPOT_WIN, RES_JACKPOTS_WON,\n"
                        "\tcast (RES_BET_PROFIT_PERCENT as varchar(15)) as RES_BET_PROFIT_PERCENT,\n"
                        "\tcast (RES_PAYIN_PROFIT_PERCENT as varchar(15)) as RES_PAYIN_PROFIT_PERCENT,\n"
                        "\tcast (RES_PAYBACK_PERCENT as varchar(15)) as RES_PAYBACK_PERCENT,\n"
                        "\tRES_GAMES_PLAYED, RES_GAMES_WON, RES_GAMES_LOST, RES_GAMES_SINCE_POWER_UP,\n"
                        "\tRES_GAMES_SINCE_DOOR_CLOSE, RES_POWER_UP_COUNT, RES_DOOR_CLOSE_COUNT,\n"
                        "\tRES_LOGIC_DOOR_CLOSE_COUNT, RES_DEPOSIT_DOOR_CLOSE_COUNT, RES_STACKER_OPEN_COUNT,\n"
                        "\tRES_GAMBLE_TOTAL_BET, RES_GAMBLE_TOTAL_WIN, RES_GAMBLE_GAMES_PLAYED, RES_GAMBLE_GAMES_WON,\n"
                        "\tRES_CREDITOS_TOTAL, RES_RESERVA_TOTAL, RES_BANCO_TOTAL, RES_FICHAS_TOTAL,\n"
                        "\tRES_RESERVA_TO_CREDITOS, RES_BANCO_TO_CREDITOS, RES_FICHAS_TO_BANCO,\n"
                        "\tRES_RETURN_CHANGE_TOTAL, RES_CYCLES_COMPLETED,\n"
                        "\tRES_FG_TOTAL_BET, RES_FG_FICHAS_WIN, RES_FG_PREMIO_WIN, RES_FG_NADA_WIN,\n"
                        "\tRES_FG_RES_FICHAS_COUNT, RES_FG_RES_PREMIO_COUNT, RES_FG_RES_NADA_COUNT,\n"
                        "\tRES_FG_RES_MYSTERY_COUNT, RES_FG_TOTAL_GAMES, RES_FG_20_GAMES, RES_FG_40_GAMES,\n"
                        "\tRES_FG_50_GAMES, RES_FG_60_GAMES, RES_FG_80_GAMES, RES_FG_100_GAMES, RES_FG_200_GAMES,\n"
                        "\tRES_FG_300_GAMES, RES_FG_600_GAMES";
        for (const int* bills : {kTotalsBillsPage9, kTotalsBillsPage10}) {
            // The loop variable is a bare pointer without a length, so the size is looked up by
            // comparing it with the array. Each name brings its own leading comma, which is why
            // the fixed text above must end without one.
            const size_t n = bills == kTotalsBillsPage9 ? std::size(kTotalsBillsPage9) : std::size(kTotalsBillsPage10);
            for (size_t i = 0; i < n; ++i)
                s += ",\n\tRES_TOTAL_BILLS_" + std::to_string(bills[i]);
        }
        return s;
    }();
    return list;
}

// Zero stands for the whole life of the counters, and negative periods are treated the same way.
int32_t TTotalsAllLog::PeriodArgument(int period, const std::tm& now)
{
    if (period <= 0)
        return 0;
    if (period <= 6)
        // The month period-1 months before the current one, December counted as 0.
        return meters::MonthlyCounterId(0, (now.tm_mon - period + 14) % 12);
    // Period 7 is the current year and 8 the one before: in 2025, period 8 gives 2025 - 8 + 7 =
    // 2024, whose slot is then multiplied by 1000.
    return meters::YearlyCounterSlot(now.tm_year + 1900 - period + 7) * 1000;
}

// Changes the captions of items that exist already, so the ids and the current selection stay as
// they are. Starting from February the months read February, January, December and so on back to
// September.
void TTotalsAllLog::FillPeriodCaptions()
{
    int month0 = mStartMonth - 1;
    int year = mStartYear;
    for (int id = 1; id <= 6; ++id) {
        mpFilterSelector->SetItemCaption(TotalsMonthText(year, month0, "%B"), "", id);
        if (--month0 < 0) {
            month0 = 11;
            --year;
        }
    }
    // With a start year of 2025, id 7 reads "Year 2025" and id 9 "Year 2023".
    for (int id = 7; id < kPeriodCount; ++id)
        mpFilterSelector->SetItemCaption("Year " + std::to_string(mStartYear - (id - 7)), "", id);
}

// Keeps a panel that stays open past the end of a month right: item 1 must name the month that
// PeriodArgument now asks for. Any difference counts, so a clock set back is followed too.
void TTotalsAllLog::FollowDate(const std::tm& now)
{
    const int year = now.tm_year + 1900;
    const int month = now.tm_mon + 1;
    if (year == mStartYear && month == mStartMonth)
        return;
    mStartYear = year;
    mStartMonth = month;
    FillPeriodCaptions();
}

int TTotalsAllLog::BuildQuery(bool /*forced*/)
{
    // One "now" for the argument, the captions and the title.
    const std::tm now = TotalsLocalNow();
    // Has to come before UpdateHeader, which reads the month and year stored here. With two
    // separate readings of the clock, a query built at midnight on the last of a month could ask
    // for one month and name another.
    FollowDate(now);
    mpDataSet->SetSQL(SelectList() + " from LOG_TOTALS_ALL(?)");
    // The order of the values follows the "?" marks in the text; there is one of each.
    mpDataSet->SetParams({TDBDataSet::Param{int64_t{PeriodArgument(mFilter, now)}}});
    UpdateHeader();
    return 0;
}

// Also run by Show and after a page switch, when no query is built. It therefore uses the stored
// month and not the clock, and the title keeps naming the period by the same date as the captions.
int TTotalsAllLog::UpdateHeader()
{
    std::string suffix;
    if (mFilter >= 1 && mFilter <= 6) {
        // mStartMonth counts from 1 and month0 from 0, so filter 1 gives the current month. In
        // February 2025 filter 4 gives 2 - 4 = -2, which becomes 10 of the year before: November
        // 2024.
        int month0 = mStartMonth - mFilter;
        int year = mStartYear;
        if (month0 < 0) {
            month0 += 12;
            --year;
        }
        suffix = "  for " + MyUtils::ToUpper(TotalsMonthText(year, month0, "%B %Y"), true);
    } else if (mFilter > 6) {
        // In 2025 filter 8 gives 2025 - 8 + 7 = 2024, the same year as its caption and its query
        // argument.
        suffix = "  for Year " + std::to_string(mStartYear - mFilter + 7);
    }
    mpTitle->SetText(Text(943, "Totals detail log") + " [values are in " + GetCurrency() +
                         " where applicable] - Page " + std::to_string(mCurrentGrid + 1) + " of " +
                         std::to_string(mGridCount) + suffix,
                     0);
    return 0;
}

// Replaces the base's choice of row 0 with the last row. The pages share one data set but have
// separate list parts, so the bold row is set on each of them, and anew after every refresh
// because the number of records may have changed.
void TTotalsAllLog::AfterGridRefresh()
{
    mpGrid->SelectLastRow();
    const int64_t count = mpDataSet->RecordCount();
    for (int i = 0; i < mGridCount; ++i) {
        TDBGrid* grid = mGrids[static_cast<size_t>(i)];
        if (TDBGridListBox* list = grid != nullptr ? grid->GetListPart() : nullptr)
            list->mBoldRow = count;
    }
}

void TTotalsAllLog::SetCaptions()
{
    TLogBase::SetCaptions();
    // The constructor leaves this label empty; the text and the number are both read again at each
    // call.
    mpSerialLabel->SetText(Text(800, "Serial Number") + ": " + TotalsParamText("SERIAL_NUMBER"), 0);
}

// The handle is cleared before the refresh, so that a period change from now on makes a new task
// and does not restart one about to be deleted. Another task passed in leaves the handle alone.
void TTotalsAllLog::OnPeriodRefresh(wsfwk_sdl2::TTimedTaskHandler* task, void* data)
{
    // The task manager deletes the task after this run: the handle goes now.
    if (task == mpRefreshTask)
        mpRefreshTask = nullptr;
    OnRefresh(task, data);
}

void TTotalsAllLog::logic()
{
    if (!IsShownOnScreen())
        return;
    if (mpFilterSelector != nullptr && mpFilterSelector->isVisible() && mpFilterSelector->GetSelectedId() != mFilter) {
        // Set at once and not by the task: BuildQuery reads mFilter when the task finally runs, so
        // it gets the newest choice, and the next logic no longer sees a difference.
        mFilter = mpFilterSelector->GetSelectedId();
        if (mpRefreshTask != nullptr) {
            // A further change within the delay starts the wait again. Stepping quickly from item
            // 1 to item 5 thus costs one query, for item 5, and not five.
            mpRefreshTask->Restart();
        } else if (gApplication != nullptr) {
            auto* task = new wsfwk_sdl2::TtthMemberLarge<TTotalsAllLog, void>(
                this, &TTotalsAllLog::OnPeriodRefresh, kPeriodDelayMs, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                nullptr, "TTotalsAllLog::OnRefresh, 800");
            // A refused task still belongs to this code and is deleted here; an accepted one is
            // the task manager's, and mpRefreshTask is then a mere handle to it.
            if (gApplication->AddTask(task, 0) == nullptr) {
                delete task;
                Logf(LOG_WARN, 0, "Totals log: the delayed refresh was refused; refreshing now");
                RefreshLog(false);
            } else {
                mpRefreshTask = task;
            }
        }
        // On a frame with a period change the panel's common work is still done, but TLogBase's
        // own logic is passed over until the next one.
        TMenuPanelBase::logic();
        return;
    }
    TLogBase::logic();
}

void TTotalsAllLog::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    // Handled before the base, whose own answer to this key would step to the next item.
    if (event.getId() == "btnHelp") {
        // Back to the whole life at once; a period change still waiting is superseded.
        CancelPeriodRefresh();
        mFilter = 0;
        // The selector follows mFilter before the next logic compares the two; otherwise its old
        // item would count as a new choice and bring the former period back.
        mpFilterSelector->SelectValue("", mFilter);
        RefreshLog(false);
        return;
    }
    TLogBase::action(event);
}
