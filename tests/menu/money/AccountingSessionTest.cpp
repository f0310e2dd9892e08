// The attendant's panels after a session of money and rounds on the station's own ledger: money in
// by attendant key, bills and a coin, three rounds of bets and wins, a payout. Every figure the
// counters page, the totals of the stations (the whole life, the month and the year of the time
// seam) and the money log show is read against what MONETARY, CREDIT_TRANSFERS and the balance
// meters hold, not against the code's own sums.
#include "MoneyPanelsFixture.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "gui/comp/TStyleSlider.h"
#include "game/meters/CounterId.h"
#include "game/meters/TCounterSystem.h"
#include "menu/logs/MoneyLogViewers.h"
#include "menu/logs/PlatformTotalsViewers.h"
#include "menu/logs/TTotalsAllLog.h"
#include "menu/money/TCountersPanel.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace moneytest {
namespace {

// The sums the database holds for a station, in credits.
struct Books {
    int64_t in = 0;
    int64_t out = 0;
    int64_t bets = 0;
    int64_t wins = 0;
    int64_t balance = 0;
};

class AccountingSession : public MoneyPanelsTest {
protected:
    void SetUp() override
    {
        MoneyPanelsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The totals list the stations of the instance list.
        Sql("DELETE FROM INSTANCES WHERE INSTANCE_ID = '" + Station() + "'");
        Sql("INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER) VALUES ('" + Station() +
            "', 'TERMINAL', 77)");
        // A bill of five currency units on channel 3, written without its money value and currency,
        // as rows were before the station knew them.
        stationtest::TestDatabase::Get().SetMoneyConversion(2004, 500.0);
    }

    // Money in and out and three rounds, as the station's devices, keys and rounds book them.
    void PlaySession()
    {
        TStandaloneBalanceManager& ledger = client->ledger;
        int64_t credits = 0;
        ASSERT_EQ(ledger.PayIN(1002, 20.0, 1, &credits, true), 0) << "attendant key pay-in of 20.00";
        for (int bill = 0; bill < 2; ++bill)
            ASSERT_EQ(ledger.PayIN(2004, 1.0, 1, &credits, true), 0) << "a bill of 5.00";
        ASSERT_EQ(ledger.PayIN(3000, 1.0, 1, &credits, true), 0) << "a coin of 1.00";
        const struct {
            uint64_t game;
            int64_t bet, win;
        } rounds[] = {{91001, 146, 0}, {91002, 40, 137}, {91003, 700, 2100}};
        for (const auto& r : rounds) {
            ASSERT_EQ(ledger.AddBet(r.bet), 0) << "round " << r.game;
            ASSERT_TRUE(ledger.CommitBets("Raravize", r.game)) << "round " << r.game;
            ASSERT_EQ(ledger.WinCreditsPayin("Raravize", r.win, r.game), TBalanceManager::WIN_PAID)
                << "round " << r.game;
        }
        ASSERT_EQ(ledger.PayOUT(1002, 1000, 11), 0) << "a payout of 10.00";
        Settle();
        Pass();
    }

    int64_t Number(const std::string& sql)
    {
        int64_t value = 0;
        IBPP::Transaction tr = IBPP::TransactionFactory(check, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(check, tr);
        st->Prepare(sql);
        st->Set(1, Station());
        st->Execute();
        if (st->Fetch() && !st->IsNull(1)) st->Get(1, value);
        tr->Commit();
        return value;
    }
    // What the other stations of this database hold in the meters first..last (rows under
    // "GLOBAL" belong to no station).
    int64_t Others(int32_t first, int32_t last)
    {
        return Number("SELECT SUM(COUNTER_VALUE) FROM DIGITAL_COUNTERS WHERE CLIENT_IP NOT IN ('GLOBAL', ?) AND "
                      "COUNTER_INDEX BETWEEN " + std::to_string(first) + " AND " + std::to_string(last));
    }
    Books Database()
    {
        Books b;
        b.in = Number("SELECT SUM(MON_CREDIT_VALUE) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN' AND "
                      "MON_CONFIRMED = 1");
        b.out = Number("SELECT SUM(MON_CREDIT_VALUE) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'OUT'");
        b.bets = Number("SELECT SUM(CREDIT_VALUE) FROM CREDIT_TRANSFERS WHERE FROM_IP = ? AND TO_IP = 'RARAVIZE'");
        b.wins = Number("SELECT SUM(CREDIT_VALUE) FROM CREDIT_TRANSFERS WHERE TO_IP = ? AND FROM_IP = 'RARAVIZE'");
        b.balance = Number("SELECT SUM(COUNTER_VALUE) FROM DIGITAL_COUNTERS WHERE CLIENT_IP = ? AND COUNTER_INDEX "
                           "BETWEEN 10 AND 15");
        return b;
    }

    // A viewer shown for this station on a filter, its rows read.
    void ShowViewer(TLogBase& viewer, int filter)
    {
        viewer.SetPlatformFilter(77, Station());
        viewer.GetFilterSelector()->SelectValue("", filter);
        uint64_t settled = viewer.GetRefreshesSettled();
        viewer.Show();
        Pass();
        Step(TLogBase::kRefreshDelayMs + 1);
        ASSERT_TRUE(RowsIn(viewer, settled)) << "the rows of the show";
        if (viewer.GetFilter() != filter) {
            // The totals take a new period after their delay.
            settled = viewer.GetRefreshesSettled();
            viewer.logic();
            Step(TTotalsAllLog::kPeriodDelayMs + 1);
            Step(TLogBase::kRefreshDelayMs + 1);
            ASSERT_TRUE(RowsIn(viewer, settled)) << "the rows of the period";
        }
        ASSERT_EQ(viewer.GetFilter(), filter);
    }
    bool RowsIn(TLogBase& viewer, uint64_t settled)
    {
        return stationtest::WaitFor([&] {
            Pass();
            return viewer.GetRefreshesSettled() > settled && !viewer.GetDataSet()->IsLoading();
        });
    }
    static std::vector<std::string> Field(TLogBase& viewer, const std::string& field)
    {
        std::vector<std::string> cells;
        TDBDataSet* set = viewer.GetDataSet();
        ScopedLock lock(set);
        for (int64_t row = 0; row < set->RecordCount(); ++row) {
            set->MoveTo(row);
            cells.push_back(set->FieldAsString(set->FieldByName(field), false));
        }
        return cells;
    }
    // A column of currency amounts, in credits.
    static std::vector<int64_t> Credits(TLogBase& viewer, const std::string& field)
    {
        std::vector<int64_t> cells;
        TDBDataSet* set = viewer.GetDataSet();
        ScopedLock lock(set);
        for (int64_t row = 0; row < set->RecordCount(); ++row) {
            set->MoveTo(row);
            const TDBDataSet::FieldValue* value = set->FieldByName(field);
            cells.push_back(value ? std::llround(value->AsDouble() * 100) : -1);
        }
        return cells;
    }
    // Credits as the money log's SQL writes the amount of currency ("5.00").
    static std::string Dotted(int64_t credits)
    {
        const std::string cents = std::to_string(100 + credits % 100).substr(1);
        return std::to_string(credits / 100) + "." + cents;
    }

    // The counters page, for each key's group: the station's figures, and the machine's, which are
    // the station's plus whatever other stations of this database hold in the group.
    void ExpectCountersPage(const Books& books)
    {
        const int32_t firstOfGroup[] = {0, 101, 105, 0, 0, 201, 205};
        auto panel = std::make_unique<TCountersPanel>(host.get(), 0, 0, 480, 800);
        for (int32_t counterId : {1, 2, 5, 6}) {
            SCOPED_TRACE("counter id " + std::to_string(counterId));
            Attend(Rights({4}), counterId);
            panel->SetMode(TCountersPanel::PERIODIC);
            panel->SetKeyCounterId(counterId);
            ShowFully(*panel);
            ASSERT_TRUE(stationtest::WaitFor([&] {
                Frame();
                Pass();
                return !panel->IsFilling();
            }));
            const int32_t g = firstOfGroup[counterId];
            for (int block = 0; block < 2; ++block) {
                const bool machine = block == 1;
                const int64_t in = books.in + (machine ? Others(g, g) : 0);
                const int64_t out = books.out + (machine ? Others(g + 1, g + 1) : 0);
                const int64_t bets = books.bets + (machine ? Others(g + 2, g + 2) : 0);
                const int64_t wins = books.wins + (machine ? Others(g + 3, g + 3) : 0);
                // Every station's credit standing at its group's last reset is that period's own.
                const int32_t opening = meters::OpeningBalanceCounter(g);
                const int64_t profit = in - out - books.balance -
                                       (machine ? Others(10, 15) - Others(opening, opening) : 0);
                EXPECT_EQ(panel->GetShownValue(block, 1), MoneyOf(in)) << "PayIN, block " << block;
                EXPECT_EQ(panel->GetShownValue(block, 2), MoneyOf(out)) << "PayOUT, block " << block;
                EXPECT_EQ(panel->GetShownValue(block, 3), MoneyOf(bets)) << "Bet, block " << block;
                EXPECT_EQ(panel->GetShownValue(block, 4), MoneyOf(wins)) << "Win, block " << block;
                EXPECT_EQ(panel->GetShownValue(block, 0), (profit > 0 ? "+" : "") + MoneyOf(profit)) << "block " << block;
            }
            panel->Hide();
            RunOutFades();
            PullKey();
        }
    }
    // The totals of the stations: the whole life, and the month and year of the time seam
    // (December 2026), each the station's meters of that period; the profit and the payback from
    // the same bets and wins.
    void ExpectStationTotals(const Books& books)
    {
        auto totals = std::make_unique<TTotalsAllLog>(host.get(), 0, 0, 1280, 1024);
        for (int period : {0, 1, 7}) {
            SCOPED_TRACE("period " + std::to_string(period));
            ShowViewer(*totals, period);
            const std::vector<std::string> ids = Field(*totals, "RES_CLIENT_IP");
            size_t at = 0;
            while (at < ids.size() && ids[at] != Station())
                ++at;
            ASSERT_LT(at, ids.size()) << "the station has its row";
            EXPECT_EQ(Credits(*totals, "RES_TOTAL_IN")[at], books.in);
            EXPECT_EQ(Credits(*totals, "RES_TOTAL_OUT")[at], books.out);
            EXPECT_EQ(Credits(*totals, "RES_TOTAL_BETS")[at], books.bets);
            EXPECT_EQ(Credits(*totals, "RES_TOTAL_WINS")[at], books.wins);
            EXPECT_EQ(Credits(*totals, "RES_TOTAL_PROFIT")[at], books.bets - books.wins);
            EXPECT_NEAR(std::atof(Field(*totals, "RES_PAYBACK_PERCENT")[at].c_str()), books.wins * 100.0 / books.bets,
                        0.01)
                << "the payback of the same bets and wins";
            if (Number("SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP <> ?") == 0) {
                EXPECT_EQ(Credits(*totals, "RES_TOTAL_IN").back(), books.in) << "the TOTAL row, of this station alone";
            }
            totals->Hide();
            RunOutFades();
        }
        EXPECT_NE(totals->GetTitle()->getCaption().find("for Year 2026"), std::string::npos);
    }
    // The station's row of LOG_TOTALS_ALL for a period argument, every column as text.
    std::map<std::string, std::string> TotalsRow(int32_t argument)
    {
        std::map<std::string, std::string> row;
        // The procedure notes every call: a writing transaction.
        IBPP::Transaction tr = IBPP::TransactionFactory(check, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(check, tr);
        st->Prepare("SELECT * FROM LOG_TOTALS_ALL(" + std::to_string(argument) + ") WHERE RES_CLIENT_IP = ?");
        st->Set(1, Station());
        st->Execute();
        if (st->Fetch()) {
            for (int c = 1; c <= st->Columns(); ++c)
                row[st->ColumnAlias(c)] = stationtest::ColumnText(st, c);
        }
        tr->Commit();
        return row;
    }
};

TEST_F(AccountingSession, EveryPanelShowsTheFiguresTheDatabaseHolds)
{
    PlaySession();
    const Books books = Database();
    ASSERT_EQ(books.in, 2000 + 2 * 500 + 100) << "the session booked its money";
    ASSERT_EQ(books.out, 1000);
    ASSERT_EQ(books.bets, 146 + 40 + 700);
    ASSERT_EQ(books.wins, 137 + 2100);

    ExpectCountersPage(books);
    ExpectStationTotals(books);

    // The money log: every record of the station with its money value and currency, once the
    // station has completed the conversion rows it finds without them (its start does it).
    const int completed = manager->ExecuteSync<TGameDBSrv, int>(
        [](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return p->CompleteMoneyConversion("EUR", 1, 100);
        },
        -1);
    ASSERT_GT(completed, 0);
    auto money = std::make_unique<TMoneyLogPanel>(host.get(), 0, 0, 1280, 1024);
    ShowViewer(*money, 0);
    const std::vector<std::string> credits = Field(*money, "ASSIGNED_CREDIT");
    const std::vector<std::string> values = Field(*money, "MONEY_VALUE");
    const std::vector<std::string> currencies = Field(*money, "CURRENCY");
    ASSERT_EQ(static_cast<int64_t>(credits.size()), Number("SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ?"));
    for (size_t i = 0; i < credits.size(); ++i) {
        SCOPED_TRACE("record of " + credits[i] + " credits");
        EXPECT_EQ(values[i], Dotted(std::atoll(credits[i].c_str())));
        EXPECT_EQ(currencies[i], "EUR");
    }
    EXPECT_EQ(std::count(values.begin(), values.end(), "5.00"), 2) << "the two bills";
}

// A round whose bets were debited at the close of bets and given back after its master was lost
// (the round got no number). Its bets stand as bets and the credit given back counts as won, in
// every group of meters: the counters page of every key, the whole life, the month and the year
// of the totals and the daily totals all show the bets and wins the database's transfers hold,
// and a profit that is the real play's (the given-back round adds nothing to it).
TEST_F(AccountingSession, ARoundGivenBackCountsAlikeOnEveryPage)
{
    PlaySession();
    TStandaloneBalanceManager& ledger = client->ledger;
    const int64_t available = ledger.GetAvailableCredits().Sum();
    ASSERT_EQ(ledger.AddBet(15), 0);
    const credit::CreditArray bets = ledger.GetBets(true);
    ASSERT_TRUE(ledger.CommitBets("Raravize", 91004));
    // The station starts again registered in the round; the game client gives the bets back and
    // counts them as won in the give-back's transaction, as its recovery does.
    ledger.ResetRound();
    ledger.RestoreRound(91004, bets);
    const credit::JoinedWork countWon = [this](int64_t credits) {
        counters->IncrementWinsCounters(static_cast<uint64_t>(credits));
    };
    ASSERT_TRUE(ledger.RestoreBets(15, bets, countWon));   // the bets saved on the table
    Settle();
    Pass();

    const Books books = Database();
    ASSERT_EQ(books.bets, 146 + 40 + 700 + 15) << "the round's bets stand in the transfers";
    ASSERT_EQ(books.wins, 137 + 2100 + 15) << "and so does the credit given back";
    ASSERT_EQ(books.bets - books.wins, (146 + 40 + 700) - (137 + 2100)) << "the real play";
    ASSERT_EQ(books.balance, available);
    // The counters page works its profit out of the money (in - out - balance): the same figure.
    ASSERT_EQ(books.in - books.out - books.balance, books.bets - books.wins);

    ExpectCountersPage(books);
    ExpectStationTotals(books);

    // The daily totals (of the station, every day shown) read the same transfers.
    auto daily = std::make_unique<TPBTotalLogPanel>(host.get(), 0, 0, 1280, 1024);
    ShowViewer(*daily, 0);
    int64_t dailyBets = 0;
    int64_t dailyWins = 0;
    for (int64_t v : Credits(*daily, "RES_BET"))
        dailyBets += v;
    for (int64_t v : Credits(*daily, "RES_WIN"))
        dailyWins += v;
    EXPECT_EQ(dailyBets, books.bets);
    EXPECT_EQ(dailyWins, books.wins);
}

// The whole life and the month and year it lies in, after a day of the station: money, rounds
// won and lost, two power-ups, a door opened, notes stacked and the stacker emptied. Every figure
// the totals show is the same in the three, and the figures that only the meters tell are there.
TEST_F(AccountingSession, TheWholeLifeAndItsMonthAndYearAgreeOnEveryFigure)
{
    PlaySession();
    TStandaloneBalanceManager& ledger = client->ledger;
    auto trigger = [&](const char* action) { app->TriggerActionNow(action, nullptr, wsfwk_sdl2::AHT_MAIN_END); };
    trigger("PowerUP");
    trigger("doorOpenBig");
    trigger("doorCloseBig");
    ASSERT_EQ(counters->IncrementBillCounters(10), 0);
    trigger("BillStackerOpen");
    trigger("BillStackerClosed");
    ASSERT_EQ(counters->IncrementBillCounters(5), 0);
    trigger("PowerUP");
    // The game client counts each round won or lost as it settles it.
    for (int32_t meter : {301, 301, 302})
        ASSERT_EQ(counters->IncrementCounter(meter, 1), 0);
    ASSERT_EQ(ledger.AddBet(20), 0);
    ASSERT_TRUE(ledger.CommitBets("Raravize", 91005));
    ASSERT_EQ(ledger.WinCreditsPayin("Raravize", 0, 91005), TBalanceManager::WIN_PAID);
    ASSERT_EQ(counters->IncrementCounter(302, 1), 0);
    Settle();
    Pass();

    std::tm local{};
    const std::time_t now = clock.Now();
    localtime_r(&now, &local);
    const int32_t month = meters::MonthlyCounterId(0, local.tm_mon + 1);
    const int32_t year = meters::YearlyCounterSlot(local.tm_year + 1900) * 1000;
    const std::map<std::string, std::string> life = TotalsRow(0);
    ASSERT_FALSE(life.empty()) << "the station has its row";
    EXPECT_EQ(TotalsRow(month), life) << "the month";
    EXPECT_EQ(TotalsRow(year), life) << "the year";

    const std::map<std::string, std::string> expected = {
        {"RES_GAMES_PLAYED", "4"},        {"RES_GAMES_WON", "2"},           {"RES_GAMES_LOST", "2"},
        {"RES_GAMES_SINCE_POWER_UP", "1"}, {"RES_GAMES_SINCE_DOOR_CLOSE", "1"}, {"RES_POWER_UP_COUNT", "2"},
        {"RES_DOOR_CLOSE_COUNT", "1"},    {"RES_STACKER_OPEN_COUNT", "1"},  {"RES_TOTAL_BILLS_5", "1"},
        {"RES_TOTAL_BILLS_10", "1"},      {"RES_BILLS_IN_STACKER", "1"},    {"RES_PAYTABLE_OUT", "22.37"},
        {"RES_ELECTRONIC_IN", "20.00"},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ(life.count(column) ? life.at(column) : "<missing>", value) << column;
}

} // namespace
} // namespace moneytest
