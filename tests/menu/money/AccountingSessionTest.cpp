// The attendant's panels after a session of money and rounds on the station's own ledger: money in
// by attendant key, bills and a coin, three rounds of bets and wins, a payout. Every figure the
// counters page, the totals of the stations (the whole life, the month and the year of the time
// seam) and the money log show is read against what MONETARY, CREDIT_TRANSFERS and the balance
// meters hold, not against the code's own sums.
#include "MoneyPanelsFixture.h"

#include "db/RollbackTransaction.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "gui/comp/TStyleSlider.h"
#include "game/meters/CounterId.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/TDBGrid.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "menu/logs/MoneyLogViewers.h"
#include "menu/logs/PlatformTotalsViewers.h"
#include "menu/logs/TTotalsAllLog.h"
#include "menu/money/CountersPage.h"
#include "menu/money/TCountersPanel.h"
#include "menu/stations/TOtherStationsPanel.h"
#include "support/fwk/CapturedLog.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <regex>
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

    // The periodic counters page of a key's group, shown.
    template <class Page>
    std::unique_ptr<Page> PeriodicPage(int32_t counterId)
    {
        auto panel = std::make_unique<Page>(host.get(), 0, 0, 480, 800);
        panel->SetMode(TCountersPanel::PERIODIC);
        panel->SetKeyCounterId(counterId);
        ShowFully(*panel);
        return panel;
    }
    // True once the page has neither a fill nor a reset under way.
    bool Settled(TCountersPanel& panel)
    {
        return stationtest::WaitFor([&] {
            Frame();
            Pass();
            return !panel.IsFilling() && !panel.IsResetting();
        });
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

    // Money the host transfers in (cashable, AFT), booked as the host link books it: the money
    // with the host's meters of it in the money's transaction (the electronic total in credits,
    // the cashable cents and the count).
    void HostTransferIn(double money)
    {
        const credit::JoinedWork hostMeters = [this](int64_t credits) {
            const std::pair<int32_t, int64_t> meters[] = {{500, credits}, {505, credits}, {507, 1}};
            for (const auto& [meter, value] : meters)
                if (counters->IncrementCounter(meter, value) != 0)
                    throw RollbackTransaction("the host's meter not counted");
        };
        ASSERT_TRUE(client->ledger.PayINParts({credit::PayinPart{1004, money}}, hostMeters).Booked());
    }
    // The sum of the station's confirmed money in (out) of the money types listed ("" for all).
    int64_t MoneyIn(const std::string& types)
    {
        return Number("SELECT SUM(MON_CREDIT_VALUE) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN' AND "
                      "MON_CONFIRMED = 1" + (types.empty() ? std::string() : " AND MON_C_ID IN (" + types + ")"));
    }
    int64_t MoneyOut(const std::string& types)
    {
        return Number("SELECT SUM(MON_CREDIT_VALUE) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'OUT'" +
                      (types.empty() ? std::string() : " AND MON_C_ID IN (" + types + ")"));
    }
    static int64_t Cents(const std::string& text) { return std::llround(std::atof(text.c_str()) * 100); }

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

// The money log names a pay-in by what brought it: the attendant's key ("PayIN AdminKey Cashable"),
// or a back office's pay-in command by the command's sender, booked and settled in one transaction
// as the station books its money commands; the settlement keeps the record it booked.
TEST_F(AccountingSession, TheMoneyLogNamesABackOfficesPayInByItsSender)
{
    Attend(Rights({1}), 2);
    ASSERT_EQ(keys->AttendantPayinAmount(12.0, AttendantOrigin::AttendantKey()), 0) << "the key's 12.00";
    Pass();
    Sql("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1, CMD_PARAM2) VALUES ('BACKOFFICE_1', '" +
        Station() + "', 'PAYIN', 2500, '1002')");
    const int64_t command = Number("SELECT MAX(CMD_ID) FROM COMMAND_QUEUE WHERE CMD_FOR = ?");
    Sql("INSERT INTO COMMAND_EXECUTIONS (CMD_ID, CLIENT_IP, EXECUTE_COUNT, SETTLED) VALUES (" + std::to_string(command) +
        ", '" + Station() + "', 1, 0)");
    // As the station settles a money command: in the booking's transaction, on the DB thread.
    const std::string station = Station();
    const credit::JoinedWork settle = [this, command, station](int64_t credits) {
        const int settled = manager->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                return p->SettleMoneyCommand(command, station, 0, credits, true);
            },
            -1);
        if (settled != 1)
            throw RollbackTransaction("money command not settled");
    };
    ASSERT_TRUE(client->ledger.PayINParts({credit::PayinPart{1002, 25.0}}, settle).Booked());
    Settle();
    Pass();
    const int64_t booked = Number("SELECT MAX(MON_ID) FROM MONETARY WHERE CLIENT_IP = ?");
    EXPECT_EQ(Number("SELECT SETTLE_MON_ID FROM COMMAND_EXECUTIONS WHERE CMD_ID = " + std::to_string(command) +
                     " AND CLIENT_IP = ?"),
              booked)
        << "the settlement keeps the record it booked";

    auto money = std::make_unique<TMoneyLogPanel>(host.get(), 0, 0, 1280, 1024);
    ShowViewer(*money, 0);
    const std::vector<std::string> kinds = Field(*money, "TRANSACTION_TYPE");
    const std::vector<std::string> credits = Field(*money, "ASSIGNED_CREDIT");
    ASSERT_EQ(kinds.size(), 2u) << testing::PrintToString(kinds);
    // Newest first.
    EXPECT_EQ(kinds[0], "PayIN BACKOFFICE 1 Cashable");
    EXPECT_EQ(credits[0], "2500");
    EXPECT_EQ(kinds[1], "PayIN AdminKey Cashable");
    EXPECT_EQ(credits[1], "1200");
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
    // The round's CREDITS_ON_TABLE: the credit left beside its bets at their close.
    ASSERT_TRUE(ledger.RestoreBets(available - 15, bets, countWon));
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


// "Electronic In" is one figure on every page and procedure for a day with a note, a coin, an
// attendant's pay-in and a host's transfer in: the key's and the host's money in, as the money
// records hold them. On the whole life, the month and the year its parts by kind add up to it, and
// Attendant In is the key's money; on the daily and monthly totals it is the same money, and a
// day's notes, coins, tickets and Electronic In make its Total Payin. Their money out is parted
// alike: Attendant Out (the attendant's payout) is the key's part of Electronic Out, and the notes,
// coins, tickets and Electronic Out make the Total Payout; the headers say which column each is a
// part of. Their dates read as the menu's (year-month-day, year-month for a month), their payback
// with its two decimals.
TEST_F(AccountingSession, ElectronicInAndOutAreOneFigureOnEveryPageAndTheirPartsAddUp)
{
    TStandaloneBalanceManager& ledger = client->ledger;
    int64_t credits = 0;
    ASSERT_EQ(ledger.PayIN(2004, 1.0, 1, &credits, true), 0) << "a note of 5.00";
    ASSERT_EQ(ledger.PayIN(3000, 1.0, 1, &credits, true), 0) << "a coin of 1.00";
    Attend(Rights({1}), 2);
    ASSERT_EQ(keys->AttendantPayinAmount(20.0, AttendantOrigin::AttendantKey()), 0) << "the attendant's 20.00";
    Pass();
    HostTransferIn(7.0);
    ASSERT_EQ(ledger.AddBet(40), 0);
    ASSERT_TRUE(ledger.CommitBets("Raravize", 91020));
    ASSERT_EQ(ledger.WinCreditsPayin("Raravize", 137, 91020), TBalanceManager::WIN_PAID);
    ASSERT_EQ(ledger.PayOUT(1002, 300, 11), 0) << "the attendant pays 3.00 out";
    ASSERT_EQ(ledger.PayOUT(1004, 200, 11), 0) << "the host takes 2.00 out";
    Settle();
    Pass();

    const int64_t electronic = MoneyIn("1001, 1002, 1009, 1003, 1004, 1011");
    const int64_t electronicOut = MoneyOut("1001, 1002, 1009, 1003, 1004, 1011");
    const int64_t attendantOut = MoneyOut("1001, 1002, 1009");
    ASSERT_EQ(electronicOut, 300 + 200);
    ASSERT_EQ(attendantOut, 300);
    const int64_t attendant = MoneyIn("1001, 1002, 1009");
    const int64_t cashable = MoneyIn("1002, 1004");
    ASSERT_EQ(electronic, 2000 + 700) << "the key's and the host's money in the records";
    ASSERT_EQ(attendant, 2000);

    std::tm local{};
    const std::time_t now = clock.Now();
    localtime_r(&now, &local);
    const int32_t periods[] = {0, meters::MonthlyCounterId(0, local.tm_mon + 1),
                               meters::YearlyCounterSlot(local.tm_year + 1900) * 1000};
    for (int32_t period : periods) {
        SCOPED_TRACE("LOG_TOTALS_ALL(" + std::to_string(period) + ")");
        const std::map<std::string, std::string> row = TotalsRow(period);
        ASSERT_FALSE(row.empty());
        EXPECT_EQ(Cents(row.at("RES_ELECTRONIC_IN")), electronic);
        EXPECT_EQ(Cents(row.at("RES_ELECTRONIC_CASH_IN_CENTS")), cashable);
        EXPECT_EQ(Cents(row.at("RES_ELECTRONIC_CASH_IN_CENTS")) + Cents(row.at("RES_ELECTRONIC_RES_IN_CENTS")) +
                      Cents(row.at("RES_ELECTRONIC_NONRES_IN_CENTS")),
                  Cents(row.at("RES_ELECTRONIC_IN")))
            << "the parts add up to the total";
        EXPECT_EQ(Cents(row.at("RES_ADMIN_KEY_IN")), attendant);
        EXPECT_EQ(Cents(row.at("RES_TOTAL_IN")), MoneyIn(""));
    }

    auto daily = std::make_unique<TPBTotalLogPanel>(host.get(), 0, 0, 1280, 1024);
    auto monthly = std::make_unique<TPBTotalLogMonthPanel>(host.get(), 0, 0, 1280, 1024);
    const struct {
        TLogBase* viewer;
        const char* date;
    } views[] = {{daily.get(), "^[0-9]{4}-[0-9]{2}-[0-9]{2}$"}, {monthly.get(), "^[0-9]{4}-[0-9]{2}$"}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.date);
        ShowViewer(*v.viewer, 0);
        const std::vector<int64_t> in = Credits(*v.viewer, "RES_IN");
        const std::vector<int64_t> bill = Credits(*v.viewer, "RES_BILL_IN");
        const std::vector<int64_t> coin = Credits(*v.viewer, "RES_COIN_IN");
        const std::vector<int64_t> ticket = Credits(*v.viewer, "RES_TICKET_IN");
        const std::vector<int64_t> elec = Credits(*v.viewer, "RES_ELECTRONIC_IN");
        const std::vector<int64_t> key = Credits(*v.viewer, "RES_ATTENDANT_IN");
        const std::vector<int64_t> out = Credits(*v.viewer, "RES_OUT");
        const std::vector<int64_t> billOut = Credits(*v.viewer, "RES_BILL_OUT");
        const std::vector<int64_t> coinOut = Credits(*v.viewer, "RES_COIN_OUT");
        const std::vector<int64_t> ticketOut = Credits(*v.viewer, "RES_TICKET_OUT");
        const std::vector<int64_t> elecOut = Credits(*v.viewer, "RES_ELECTRONIC_OUT");
        const std::vector<int64_t> keyOut = Credits(*v.viewer, "RES_ATTENDANT_OUT");
        const std::vector<int64_t> bets = Credits(*v.viewer, "RES_BET");
        const std::vector<int64_t> wins = Credits(*v.viewer, "RES_WIN");
        const std::vector<std::string> dates = Field(*v.viewer, "RES_OP_DATE");
        ASSERT_FALSE(in.empty());
        int64_t elecSum = 0, keySum = 0, elecOutSum = 0, keyOutSum = 0;
        TDBGrid* page1 = v.viewer->GetGrid(0);
        for (size_t r = 0; r < in.size(); ++r) {
            EXPECT_EQ(bill[r] + coin[r] + ticket[r] + elec[r], in[r]) << "row " << r << ": the parts of its Total Payin";
            EXPECT_EQ(billOut[r] + coinOut[r] + ticketOut[r] + elecOut[r], out[r])
                << "row " << r << ": the parts of its Total Payout";
            EXPECT_LE(keyOut[r], elecOut[r]) << "row " << r << ": Attendant Out is a part of Electronic Out";
            elecOutSum += elecOut[r];
            keyOutSum += keyOut[r];
            EXPECT_TRUE(std::regex_match(dates[r], std::regex(v.date))) << dates[r];
            elecSum += elec[r];
            keySum += key[r];
            // The payback as the page shows it: with its two decimals (and the station's separator).
            const int64_t hundredths = bets[r] > 0 ? (wins[r] * 10000 + bets[r] / 2) / bets[r] : 0;
            std::string payback = page1->GetCellText(static_cast<int64_t>(r), 6);
            ASSERT_TRUE(std::regex_match(payback, std::regex("^[0-9]+[.,][0-9]{2}$"))) << payback;
            payback[payback.size() - 3] = '.';
            EXPECT_EQ(Cents(payback), hundredths) << "row " << r;
        }
        EXPECT_EQ(elecSum, electronic);
        EXPECT_EQ(keySum, attendant);
        EXPECT_EQ(elecOutSum, electronicOut);
        EXPECT_EQ(keyOutSum, attendantOut);
        // What each part belongs to, under its header.
        const std::map<std::string, std::string> partOf = {
            {"RES_BILL_IN", "of Total Payin"},          {"RES_COIN_IN", "of Total Payin"},
            {"RES_TICKET_IN", "of Total Payin"},        {"RES_ELECTRONIC_IN", "of Total Payin"},
            {"RES_BILL_OUT", "of Total Payout"},        {"RES_COIN_OUT", "of Total Payout"},
            {"RES_TICKET_OUT", "of Total Payout"},      {"RES_ELECTRONIC_OUT", "of Total Payout"},
            {"RES_ATTENDANT_IN", "of Electronic In"},   {"RES_ATTENDANT_OUT", "of Electronic Out"},
            {"RES_IN", ""},                             {"RES_OUT", ""},
        };
        std::map<std::string, std::string> shown;
        for (int page = 0; page < 3; ++page)
            for (const TDBGrid::Column& c : v.viewer->GetGrid(page)->GetColumns())
                shown[c.field] = c.header ? c.header->GetLine2() : std::string("(no header)");
        for (const auto& [field, line2] : partOf)
            EXPECT_EQ(shown[field], line2) << field;
        v.viewer->Hide();
        RunOutFades();
    }
}

// A reset confirmed while a round's bets are committed waits, the box saying so, until the round
// has settled (here the bets given back after the master was lost); the period that ends then holds
// the round's bets and the credit given back, the new one starts from nothing, and the give-back
// is nowhere counted as the new period's win. A wait that the page's close ends resets nothing.
TEST_F(AccountingSession, AResetDuringACommittedRoundWaitsUntilTheRoundSettles)
{
    PlaySession();
    TStandaloneBalanceManager& ledger = client->ledger;
    Attend(Rights({4, 6}), 2);
    auto panel = PeriodicPage<RecordingCountersPanel>(2);
    auto settled = [&] { return Settled(*panel); };
    ASSERT_TRUE(settled());

    ASSERT_EQ(ledger.AddBet(6), 0);
    const int64_t beside = ledger.GetAvailableCredits().Sum();
    const credit::CreditArray bets = ledger.GetBets(true);
    ASSERT_TRUE(ledger.CommitBets("Raravize", 91030));
    Settle();
    const int64_t betsBefore = CounterRow(Station(), 107);

    stationtest::CapturedLog log;
    panel->messages.clear();
    TStyleConfirmButton2* reset = panel->GetResetButton();
    for (int press = 0; press < 2; ++press)
        Press(*reset, reset->getActionEventId(), reset);
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        Pass();
    }
    EXPECT_TRUE(panel->IsResetWaiting());
    EXPECT_FALSE(panel->IsResetting());
    EXPECT_EQ(CounterRow(Station(), 107), betsBefore) << "nothing reset while the round is in play";
    EXPECT_NE(std::find(panel->messages.begin(), panel->messages.end(),
                        std::string("|") + TCountersPanel::kResetWaitsLine1 + "|" + TCountersPanel::kResetWaitsLine2 +
                            "|" + std::to_string(TCountersPanel::kFillMessageMs)),
              panel->messages.end())
        << testing::PrintToString(panel->messages);
    // The box keeps saying so while the round stays in play.
    panel->messages.clear();
    clock.Advance(static_cast<uint32_t>(TCountersPanel::kFillMessageMs));
    Frame();
    Pass();
    EXPECT_TRUE(panel->IsResetWaiting());
    EXPECT_EQ(panel->messages.size(), 1u) << testing::PrintToString(panel->messages);

    // The master was lost: the round's bets are given back and counted as won, as the recovery does.
    const credit::JoinedWork countWon = [this](int64_t credit) {
        counters->IncrementWinsCounters(static_cast<uint64_t>(credit));
    };
    ASSERT_TRUE(ledger.RestoreBets(beside, bets, countWon));
    ASSERT_TRUE(settled()) << "the reset that waited";
    EXPECT_FALSE(panel->IsResetWaiting());
    const Books books = Database();
    // The period that ended: the station's whole play, the round's bets and their give-back in it.
    EXPECT_EQ(log.Count("Periodic counters reset: cleared In " + MoneyOf(books.in) + ", Out " + MoneyOf(books.out) +
                        ", Bet " + MoneyOf(books.bets) + ", Win " + MoneyOf(books.wins) + ";"),
              1);
    for (int32_t id = 105; id <= 108; ++id)
        EXPECT_EQ(CounterRow(Station(), id), 0) << id;
    EXPECT_EQ(CounterRow(Station(), meters::OpeningBalanceCounter(105)), books.balance);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(panel->GetShownValue(0, row), MoneyOf(0)) << "row " << row << " of the new period";

    // A round in play again; the page closes while the reset waits: nothing is reset.
    ASSERT_EQ(ledger.AddBet(10), 0);
    ASSERT_TRUE(ledger.CommitBets("Raravize", 91031));
    Settle();
    panel->Hide();
    RunOutFades();
    ShowFully(*panel);
    ASSERT_TRUE(settled());
    for (int press = 0; press < 2; ++press) {
        Press(*reset, reset->getActionEventId(), reset);
        Frame();
    }
    ASSERT_TRUE(panel->IsResetWaiting()) << testing::PrintToString(panel->messages);
    panel->Hide();
    RunOutFades();
    EXPECT_FALSE(panel->IsResetWaiting());
    ASSERT_EQ(ledger.WinCreditsPayin("Raravize", 0, 91031), TBalanceManager::WIN_PAID);
    Settle();
    EXPECT_EQ(CounterRow(Station(), 107), 10) << "the round stays in the period it was played in";
    EXPECT_EQ(log.Count("were not reset: the page closed before the round in play settled"), 1);
}

// The station overview ("Platforms") and the periodic counters page give one profit for one
// period: after a reset with credit standing on the station and a period of play, both show
// In - Out - (balance - the balance at the reset), which is the period's bets less its wins as the
// transfers hold them.
class PlatformsAndPeriodic : public AccountingSession {
protected:
    std::string StationIdFor(const std::string&) const override { return "TERMINAL_9160"; }
    void SetUp() override
    {
        AccountingSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Sql("UPDATE INSTANCES SET INSTANCE_TYPE_NUMBER = 9160, INSTANCE_SUPPORTED_FEATURES = 'STANDALONE;REMOTE_CONTROL' "
            "WHERE INSTANCE_ID = '" + Station() + "'");
    }
};

TEST_F(PlatformsAndPeriodic, BothPagesShowTheProfitWithTheBalanceStandingAtTheReset)
{
    PlaySession();
    TStandaloneBalanceManager& ledger = client->ledger;
    Attend(Rights({4, 6}), 2);
    auto panel = PeriodicPage<TCountersPanel>(2);
    auto settled = [&] { return Settled(*panel); };
    ASSERT_TRUE(settled());
    TStyleConfirmButton2* reset = panel->GetResetButton();
    for (int press = 0; press < 2; ++press)
        Press(*reset, reset->getActionEventId(), reset);
    ASSERT_TRUE(settled());
    const int64_t standing = Database().balance;
    ASSERT_GT(standing, 0) << "credit stands on the station at the reset";
    ASSERT_EQ(CounterRow(Station(), meters::OpeningBalanceCounter(105)), standing);
    const int64_t lastMoney = Number("SELECT MAX(MON_ID) FROM MONETARY WHERE CLIENT_IP = ?");
    const int64_t lastTransfer =
        Number("SELECT MAX(TRANSFER_ID) FROM CREDIT_TRANSFERS WHERE ? IN (FROM_IP, TO_IP)");

    // The period: a note, two rounds (one lost, one won) and a payout.
    int64_t credits = 0;
    ASSERT_EQ(ledger.PayIN(2004, 1.0, 1, &credits, true), 0);
    const struct {
        uint64_t game;
        int64_t bet, win;
    } rounds[] = {{91040, 146, 0}, {91041, 40, 137}};
    for (const auto& r : rounds) {
        ASSERT_EQ(ledger.AddBet(r.bet), 0);
        ASSERT_TRUE(ledger.CommitBets("Raravize", r.game));
        ASSERT_EQ(ledger.WinCreditsPayin("Raravize", r.win, r.game), TBalanceManager::WIN_PAID);
    }
    ASSERT_EQ(ledger.PayOUT(1002, 300, 11), 0);
    Settle();
    Pass();

    const std::string money = " AND MON_ID > " + std::to_string(lastMoney);
    const int64_t in = Number("SELECT SUM(MON_CREDIT_VALUE) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'IN'" + money);
    const int64_t out = Number("SELECT SUM(MON_CREDIT_VALUE) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'OUT'" + money);
    const std::string transfers = " AND TRANSFER_ID > " + std::to_string(lastTransfer);
    const int64_t bets = Number("SELECT SUM(CREDIT_VALUE) FROM CREDIT_TRANSFERS WHERE FROM_IP = ? AND TO_IP = 'RARAVIZE'" + transfers);
    const int64_t wins = Number("SELECT SUM(CREDIT_VALUE) FROM CREDIT_TRANSFERS WHERE TO_IP = ? AND FROM_IP = 'RARAVIZE'" + transfers);
    const int64_t profit = bets - wins;
    ASSERT_EQ(in - out - (Database().balance - standing), profit) << "the money and the transfers agree";
    const std::string shown = (profit > 0 ? "+" : "") + MoneyOf(profit);

    panel->Hide();
    RunOutFades();
    ShowFully(*panel);
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel->GetShownValue(0, 0), shown) << "the periodic page";
    EXPECT_EQ(panel->GetShownValue(0, 1), MoneyOf(in));
    EXPECT_EQ(panel->GetShownValue(0, 2), MoneyOf(out));
    panel->Hide();
    RunOutFades();

    // The overview of the stations, with the station selected (it is this one) and the key's
    // level reading the same group.
    auto platforms = std::make_unique<TOtherStationsPanel>(&top, 0, 0, 1280, 1024);
    platforms->SetKeyLevel(0);
    platforms->Show();
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->ExecuteDeferredDrawMethods(nullptr);
        platforms->drawLogic(&graphics);
        Pass();
        return platforms->GetListsDone() > 0 && platforms->GetRefreshesStarted() > 0 &&
               platforms->GetRefreshesDone() == platforms->GetRefreshesStarted();
    })) << "the overview's list and its station refresh";
    int slot = -1;
    for (int i = 0; i < platforms->GetSlotCount(); ++i)
        if (platforms->GetDetailText(i, "name") == "Terminal 9160")
            slot = i;
    ASSERT_GE(slot, 0) << "the station is in the overview";
    EXPECT_EQ(platforms->GetDetailText(slot, "profit"), shown + " EUR") << "the overview";
    EXPECT_EQ(platforms->GetDetailText(slot, "payin"), MoneyOf(in) + " EUR");
    platforms->Hide();
    for (int i = 0; i < 3; ++i) {
        clock.Advance(static_cast<uint32_t>(TPanelBase::kFadeMs) + 1);
        app->ExecuteDeferredDrawMethods(nullptr);
        platforms->drawLogic(&graphics);
    }
}

} // namespace
} // namespace moneytest
