// The periodic counters page against seeded meter rows of the station and of the machine (every
// station together; rows under "GLOBAL" are no station's): which group a key sees and resets, the
// profit, the last reset, the reset's confirmation and its all-or-nothing transaction, a fill while
// the database does not answer, and the totals log.
#include "MoneyPanelsFixture.h"

#include "fwk/app/TApplication.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/CounterId.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "menu/logs/TTotalsAllLog.h"
#include "menu/money/CountersPage.h"
#include "menu/MenuBoxOrigin.h"
#include "menu/money/TCountersPanel.h"
#include "gui/comp/TStyleLabel.h"

#include <guichan/font.hpp>
#include "support/db/MeterRows.h"
#include "support/fwk/WaitFor.h"

#include <algorithm>
#include <chrono>

namespace moneytest {
namespace {

constexpr int32_t kGroups[] = {101, 105, 201, 205};
const std::string kGlobal = "GLOBAL";

class CountersPage : public MoneyPanelsTest {
protected:
    void SetUp() override
    {
        MoneyPanelsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        panel = std::make_unique<RecordingCountersPanel>(host.get(), 0, 0, 480, 800);
        panel->SetBackgroundImage(TPanelBase::Common().countersPanelImage);
    }
    void TearDown() override
    {
        panel.reset();
        MoneyPanelsTest::TearDown();
    }

    // Rows with values that tell the groups apart: In = 100 g, Out = 10 g, Bet = 3 g, Win = 2 g
    // for the group starting at g, the other station's twice that; balances 10, 20 and 30, the
    // other station's 40 in meter 11. Rows under "GLOBAL" (seven times) belong to no station.
    void SeedAll()
    {
        for (int32_t g : kGroups)
            for (int k = 0; k < 4; ++k) {
                const int64_t unit = k == 0 ? 100 : k == 1 ? 10 : k == 2 ? 3 : 2;
                SeedCounter(Station(), g + k, unit * g);
                SeedCounter(Other(), g + k, 2 * unit * g);
                SeedCounter(kGlobal, g + k, 7 * unit * g);
            }
        for (int32_t id = 10; id <= 15; ++id) {
            SeedCounter(Station(), id, id <= 12 ? (id - 9) * 10 : 0);
            SeedCounter(Other(), id, id == 11 ? 40 : 0);
            SeedCounter(kGlobal, id, 999);
        }
    }
    std::string Other() const { return Station() + "_B"; }
    // What the stations before this test left in a meter (the machine counts them too).
    int64_t Earlier(int32_t index)
    {
        int64_t sum = 0;
        IBPP::Transaction tr = IBPP::TransactionFactory(check, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(check, tr);
        st->Prepare("SELECT COALESCE(SUM(COUNTER_VALUE), 0) FROM DIGITAL_COUNTERS WHERE COUNTER_INDEX = ? AND "
                    "CLIENT_IP NOT IN ('GLOBAL', ?, ?)");
        st->Set(1, index);
        st->Set(2, Station());
        st->Set(3, Other());
        st->Execute();
        if (st->Fetch()) st->Get(1, sum);
        tr->Commit();
        return sum;
    }
    // Shows the page for a key with these rights and counter id; the figures read.
    void Open(int32_t counterId, std::initializer_list<int> rights = {4, 6})
    {
        Attend(Rights(rights), counterId);
        panel->SetMode(TCountersPanel::PERIODIC);
        panel->SetKeyCounterId(counterId);
        ShowFully(*panel);
        ASSERT_TRUE(Filled());
    }
    // Frames until the page has its figures (and no reset runs).
    bool Filled()
    {
        return stationtest::WaitFor([&] {
            Frame();
            Pass();
            return !panel->IsFilling() && !panel->IsResetting();
        });
    }
    std::string Value(int block, int row) { return panel->GetShownValue(block, row); }
    void PressReset() { Press(*panel->GetResetButton(), panel->GetResetButton()->getActionEventId(), panel->GetResetButton()); }
    bool Posted(const std::string& name)
    {
        const auto names = actions->DrainNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    std::unique_ptr<RecordingCountersPanel> panel;
};

TEST_F(CountersPage, EachKeySeesItsGroupForTheStationAndTheMachineAndResetsIt)
{
    struct Case {
        int32_t counterId;
        int32_t shown;    // first meter of the group shown
        int32_t reset;    // first meter of the group reset, 0: no Reset
    };
    const Case cases[] = {{1, 101, 101}, {2, 105, 105}, {5, 201, 201}, {6, 205, 205}, {0, 105, 0}, {9, 105, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("counter id " + std::to_string(c.counterId));
        SeedAll();
        Open(c.counterId);
        const int64_t g = c.shown;
        // The station's own figures, and the machine's: this station, the other one and what the
        // stations before them left.
        int64_t earlierBalance = 0;
        for (int32_t id = 10; id <= 15; ++id)
            earlierBalance += Earlier(id);
        const int64_t units[] = {100, 10, 3, 2};
        // The credit standing when the group was last reset (an earlier case may have reset it)
        // belongs to the period before.
        const int32_t openingId = meters::OpeningBalanceCounter(static_cast<int32_t>(g));
        const int64_t opening = std::max<int64_t>(CounterRow(Station(), openingId), 0);
        for (int block = 0; block < 2; ++block) {
            int64_t figure[4];
            for (int k = 0; k < 4; ++k)
                figure[k] = block == 0 ? units[k] * g : 3 * units[k] * g + Earlier(static_cast<int32_t>(g) + k);
            const int64_t balance = block == 0 ? 60 - opening : 60 + 40 + earlierBalance - opening - Earlier(openingId);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(Value(block, k + 1), MoneyOf(figure[k])) << "block " << block << " row " << k + 1;
            const int64_t profit = figure[0] - figure[1] - balance;
            EXPECT_EQ(Value(block, 0), (profit > 0 ? "+" : "") + MoneyOf(profit)) << "block " << block;
        }
        EXPECT_EQ(panel->GetResetButton()->isVisible(), c.reset != 0);
        actions->Drain();
        // Touched twice: the group's four station rows go to 0; nothing else changes.
        PressReset();
        PressReset();
        ASSERT_TRUE(Filled());
        for (int32_t first : kGroups)
            for (int k = 0; k < 4; ++k) {
                const int64_t unit = k == 0 ? 100 : k == 1 ? 10 : k == 2 ? 3 : 2;
                EXPECT_EQ(CounterRow(Station(), first + k), first == c.reset ? 0 : unit * first) << first + k;
                EXPECT_EQ(CounterRow(Other(), first + k), 2 * unit * first) << "other station " << first + k;
            }
        EXPECT_EQ(Posted("CountersSoftReset"), c.reset != 0);
        if (c.reset != 0) {
            EXPECT_EQ(Value(0, 1), MoneyOf(0)) << "the page shows the reset figures";
            EXPECT_EQ(CounterRow(Station(), meters::OpeningBalanceCounter(c.reset)), 60)
                << "the credit standing at the reset opens the new period";
            EXPECT_EQ(Value(0, 0), MoneyOf(0)) << "a fresh period has earned nothing";
        }
        panel->Hide();
        RunOutFades();
        PullKey();
    }
}

TEST_F(CountersPage, ProfitAndLastReset)
{
    // A group that has counted nothing yet begins counting now.
    Open(1);
    EXPECT_EQ(panel->GetShownLastReset(), "Counting since: NOW");
    panel->Hide();
    RunOutFades();

    struct Case {
        int64_t out;
        const char* countingFrom;
        int64_t opening;   // the opening balance kept at the reset; -1: none kept
        std::string profit;
        std::string lastReset;
    };
    const Case cases[] = {
        // Never reset: since the first of the group's meters began counting, with nothing standing.
        {200, "", -1, "+" + MoneyOf(500), "Counting since: 2025-11-02 08:09"},
        {1200, "2026-03-04 05:06:07", 0, MoneyOf(-500), "Last reset at: 2026-03-04 05:06"},
        {700, "2026-03-04 05:06:07", 0, MoneyOf(0), "Last reset at: 2026-03-04 05:06"},
        // 1000 - 700 - (300 - 100): the 100 standing at the reset is no earning of the period.
        {700, "2026-03-04 05:06:07", 100, "+" + MoneyOf(100), "Last reset at: 2026-03-04 05:06"},
        // Reset before the station kept the balance standing at a reset: not known, never read as 0.
        {700, "2026-03-04 05:06:07", -1, counterspage::kProfitNotKnown,
         std::string("Last reset at: 2026-03-04 05:06 - ") + counterspage::kProfitKnownAfterReset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.out) + " out, opening " + std::to_string(c.opening));
        SeedCounter(Station(), 101, 1000, "", "2025-12-01 00:00:00");
        SeedCounter(Station(), 102, c.out, "", "2025-11-02 08:09:10");
        SeedCounter(Station(), 104, 0, c.countingFrom, "2025-11-30 00:00:00");
        SeedCounter(Station(), 11, 300);
        if (c.opening >= 0)
            SeedCounter(Station(), meters::OpeningBalanceCounter(101), c.opening, c.countingFrom);
        else
            Sql("DELETE FROM DIGITAL_COUNTERS WHERE CLIENT_IP = '" + Station() + "' AND COUNTER_INDEX = " +
                std::to_string(meters::OpeningBalanceCounter(101)));
        Open(1);
        EXPECT_EQ(Value(0, 0), c.profit);
        EXPECT_EQ(panel->GetShownLastReset(), c.lastReset);
        panel->Hide();
        RunOutFades();
    }
    EXPECT_EQ(panel->GetShownTitle(), "Custom Counters [EUR]");
    char date[50];
    const std::time_t now = clock.Now();
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%F %R", &local);
    EXPECT_EQ(panel->GetShownDate(), date) << "the date of the time seam";
    EXPECT_EQ(panel->GetShownCaption(0, 3), "Bet:");
    EXPECT_EQ(panel->GetShownCaption(1, 0), "Machine Profit:");
}

TEST_F(CountersPage, ResetNeedsItsConfirmationTheRightAndAnAttendant)
{
    SeedAll();
    // Without right 6 the button is hidden and the key is the base's.
    Open(1, {4});
    EXPECT_FALSE(panel->GetResetButton()->isVisible());
    Press(*panel, "btnRepeat");
    Press(*panel, "btnRepeat");
    Settle();
    EXPECT_EQ(CounterRow(Station(), 101), 10100);
    panel->Hide();
    RunOutFades();
    PullKey();

    Open(1);
    ASSERT_TRUE(panel->GetResetButton()->isVisible());
    ASSERT_TRUE(panel->GetResetButton()->IsActive());
    // The key arms the button like a first touch: nothing is reset.
    Press(*panel, "btnRepeat");
    Settle();
    EXPECT_FALSE(panel->IsResetting());
    EXPECT_EQ(CounterRow(Station(), 101), 10100);
    // The armed button runs out: the next key arms it again.
    for (int i = 0; i < TStyleConfirmButton2::kCountdownRuns + 1; ++i)
        Step(TStyleConfirmButton2::kCountdownMs + 1);
    Press(*panel, "btnRepeat");
    Settle();
    EXPECT_EQ(CounterRow(Station(), 101), 10100);
    // The key pulled meanwhile: the confirming key is refused.
    PullKey();
    Step(3600);
    Frame();
    Press(*panel, "btnRepeat");
    Settle();
    EXPECT_EQ(CounterRow(Station(), 101), 10100);
    EXPECT_FALSE(Posted("CountersSoftReset"));

    // Back with the key: the press armed before the key was pulled does not count; a second key
    // within the count confirms.
    Attend(Rights({4, 6}), 1);
    Frame();
    Press(*panel, "btnRepeat");
    Settle();
    EXPECT_FALSE(panel->IsResetting());
    EXPECT_EQ(CounterRow(Station(), 101), 10100);
    Press(*panel, "btnRepeat");
    ASSERT_TRUE(Filled());
    EXPECT_EQ(CounterRow(Station(), 101), 0);
    EXPECT_TRUE(Posted("CountersSoftReset"));
}

// The credit standing on the station at a reset belongs to the period before it: the new period
// opens with it as its balance, shows a profit of 0 however much credit stands, and then earns
// what the play and the money since the reset give (bets - wins, in - out). The machine's profit
// is the same sum over every station.
TEST_F(CountersPage, AResetKeepsTheCreditStandingAsTheOpeningBalance)
{
    TStandaloneBalanceManager& ledger = client->ledger;
    int64_t credits = 0;
    ASSERT_EQ(ledger.PayIN(1002, 3.0, 1, &credits, true), 0);
    auto round = [&](uint64_t game, int64_t bet, int64_t win) {
        ASSERT_EQ(ledger.AddBet(bet), 0);
        ASSERT_TRUE(ledger.CommitBets("Raravize", game));
        ASSERT_EQ(ledger.WinCreditsPayin("Raravize", win, game), TBalanceManager::WIN_PAID);
    };
    round(93001, 100, 0);
    Settle();
    // What every other station of the database adds to the machine's profit of the group 105..108.
    auto others = [&] {
        int64_t balance = 0;
        for (int32_t id = 10; id <= 15; ++id)
            balance += Earlier(id);
        return Earlier(105) - Earlier(106) - balance + Earlier(meters::Attendant2OpeningBalance);
    };
    auto expectProfit = [&](int64_t station) {
        const int64_t machine = station + others();
        EXPECT_EQ(Value(0, 0), (station > 0 ? "+" : "") + MoneyOf(station)) << "the station";
        EXPECT_EQ(Value(1, 0), (machine > 0 ? "+" : "") + MoneyOf(machine)) << "the machine";
    };

    Open(2);
    expectProfit(100);
    PressReset();
    PressReset();
    ASSERT_TRUE(Filled());
    EXPECT_EQ(CounterRow(Station(), meters::Attendant2OpeningBalance), 200) << "the credit standing at the reset";
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(Value(0, row), MoneyOf(0)) << row;
    expectProfit(0);
    panel->Hide();
    RunOutFades();
    PullKey();

    // The period goes on: a round lost by the station, then a payout.
    round(93002, 50, 120);
    ASSERT_EQ(ledger.PayOUT(1002, 70, 11), 0);
    Settle();
    Open(2);
    EXPECT_EQ(Value(0, 3), MoneyOf(50));
    EXPECT_EQ(Value(0, 4), MoneyOf(120));
    EXPECT_EQ(Value(0, 2), MoneyOf(70));
    expectProfit(50 - 120);
}

TEST_F(CountersPage, AResetTheDatabaseRefusesResetsNothingAndSaysSo)
{
    SeedAll();
    stationtest::InstallFaults();
    Open(5);
    actions->Drain();
    panel->messages.clear();
    stationtest::RefuseWrites(*manager, 203);
    PressReset();
    PressReset();
    ASSERT_TRUE(Filled());
    stationtest::RefuseWrites(*manager, 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_NE(CounterRow(Station(), 201 + k), 0) << "all four or none: " << 201 + k;
    EXPECT_FALSE(Posted("CountersSoftReset"));
    EXPECT_NE(std::find(panel->messages.begin(), panel->messages.end(),
                        "ERROR|The counters were not reset.||" + std::to_string(TCountersPanel::kErrorMessageMs)),
              panel->messages.end());
    EXPECT_EQ(Value(0, 1), MoneyOf(100 * 201)) << "the page shows what the database holds";
}

TEST_F(CountersPage, ShowingAndHidingAreAnnounced)
{
    Open(1);
    EXPECT_TRUE(Posted("DigitalCountersShow"));
    panel->Hide();
    RunOutFades();
    EXPECT_TRUE(Posted("DigitalCountersHide"));
}

TEST_F(CountersPage, DetailsShowTheTotalsLogLaterAndKeepIt)
{
    struct Case {
        const char* screenWidth;
        const char* screenHeight;
        int32_t layout;
        bool windowed;   // the menu a window of 820 in the middle of a 1024x768 screen
        int x, y, w, h;
    };
    const Case cases[] = {{"1280", "1024", 0, false, 0, 0, 1280, 1024},
                          {"1920", "1080", 0, false, 320, 28, 1280, 1024},
                          {"1920", "1080", 8, false, 320, 8, 1280, 1024},
                          {"1024", "768", 6, true, 0, 0, 1024, 768}};
    const int32_t savedLayout = LayoutVariant;
    HostPanel window(&top, 102, 0, 820, 768);
    window.SetVisible(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screenWidth) + " " + std::to_string(c.layout));
        gcn::Container* menu = c.windowed ? static_cast<gcn::Container*>(&window) : host.get();
        panel = std::make_unique<RecordingCountersPanel>(menu, 0, 0, 480, 800);
        app->SetParam("ScreenW", c.screenWidth);
        app->SetParam("ScreenH", c.screenHeight);
        LayoutVariant = c.layout;
        Open(1);
        panel->messages.clear();
        Press(*panel, "btnHelp");
        LayoutVariant = savedLayout;
        TTotalsAllLog* log = panel->GetTotalsLog();
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(log->getX(), c.x);
        EXPECT_EQ(log->getY(), c.y);
        EXPECT_EQ(log->getWidth(), c.w);
        EXPECT_EQ(log->getHeight(), c.h);
        // A window would cut the log (at 102 on the screen, 820 wide): the screen holds it then.
        EXPECT_EQ(log->getParent(), c.windowed ? &top : static_cast<gcn::Container*>(host.get()))
            << "a child of the page's parent, or of the window's";
        EXPECT_EQ(panel->messages, (std::vector<std::string>{"|Please wait...||100"}));
        Step(TCountersPanel::kTotalsDelayMs - 1);
        EXPECT_FALSE(log->isVisible());
        Step(2);
        EXPECT_TRUE(log->isVisible());
        RunOutFades();
        EXPECT_FALSE(panel->isVisible());

        // The second time the same log.
        log->SetVisible(false);
        ShowFully(*panel);
        ASSERT_TRUE(Filled());
        Press(*panel, "btnHelp");
        EXPECT_EQ(panel->GetTotalsLog(), log);
        Step(TCountersPanel::kTotalsDelayMs + 1);
        EXPECT_TRUE(log->isVisible());
        log->SetVisible(false);
        PullKey();
    }
    EXPECT_FALSE(panel->GetDetailsButton()->isVisible()) << "hidden on the periodic page";
}

// The station's database connection runs through a link the test holds.
class CountersOverLink : public CountersPage {
protected:
    bool ThroughLink() const override { return true; }
};

TEST_F(CountersOverLink, WhileTheDatabaseDoesNotAnswerTheFiguresAreDashesAndFramesGoOn)
{
    SeedAll();
    Attend(Rights({4, 6}), 1);
    panel->SetMode(TCountersPanel::PERIODIC);
    panel->SetKeyCounterId(1);
    link->SetMode(stationtest::TcpForwarder::Mode::Silent);
    ShowFully(*panel);
    for (int frame = 0; frame < 20; ++frame) {
        Frame();
        Pass();
    }
    EXPECT_TRUE(panel->IsFilling());
    for (int block = 0; block < 2; ++block)
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(Value(block, row), TCountersPanel::kUnknown);
    ASSERT_FALSE(panel->messages.empty());
    EXPECT_EQ(panel->messages.back(), "|Please wait...||" + std::to_string(TCountersPanel::kFillMessageMs));
    link->SetMode(stationtest::TcpForwarder::Mode::Pass);
    ASSERT_TRUE(Filled());
    EXPECT_EQ(Value(0, 1), MoneyOf(100 * 101));
    EXPECT_EQ(Value(1, 1), MoneyOf(3 * 100 * 101 + Earlier(101)));
}

// A reset confirmed while the database does not answer (the server fallen silent): after a second
// the page says that the reset waits for the database, and once the database answers the reset is
// made, once, and the page shows it.
TEST_F(CountersOverLink, AResetTheDatabaseDoesNotAnswerSaysItWaitsAndIsMadeOnceItAnswers)
{
    SeedAll();
    Open(1);
    actions->Drain();
    panel->messages.clear();
    link->SetMode(stationtest::TcpForwarder::Mode::Silent);
    PressReset();
    PressReset();
    ASSERT_TRUE(panel->IsResetting());
    EXPECT_FALSE(panel->IsResetWaitingForDatabase()) << "an answer may still come at once";
    Step(static_cast<uint32_t>(TCountersPanel::kResetAnswerMs));
    Frame();
    EXPECT_TRUE(panel->IsResetWaitingForDatabase());
    const std::string box = std::string("|") + TCountersPanel::kResetWaitsDbLine1 + "|" +
                            TCountersPanel::kResetWaitsDbLine2 + "|" + std::to_string(TCountersPanel::kFillMessageMs);
    EXPECT_NE(std::find(panel->messages.begin(), panel->messages.end(), box), panel->messages.end());
    EXPECT_EQ(CounterRow(Station(), 101), 10100) << "nothing reset yet";
    EXPECT_FALSE(Posted("CountersSoftReset"));

    link->SetMode(stationtest::TcpForwarder::Mode::Pass);
    ASSERT_TRUE(Filled());
    EXPECT_FALSE(panel->IsResetWaitingForDatabase());
    EXPECT_EQ(CounterRow(Station(), 101), 0);
    EXPECT_TRUE(Posted("CountersSoftReset"));
    EXPECT_FALSE(Posted("CountersSoftReset")) << "once";
}

TEST_F(CountersPage, Picture)
{
    SeedAll();
    Open(6);
    const guitest::Shot shot = Shoot("counters_page");
    const guitest::Colour c = shot.At(240, 300);
    EXPECT_FALSE(c.r == 255 && c.g == 0 && c.b == 255) << "the page's background covers it";
}

// A group reset before the station kept the balance standing at a reset, on the full menu box
// (screens 1024 high and more) and the short one (768): the profit reads "not known", clear of its
// caption, and the last-reset line says it is known after the next reset (the line shrinks to the
// box's width).
TEST_F(CountersPage, PictureOfAProfitKnownAfterTheNextReset)
{
    SeedAll();
    SeedCounter(Station(), 204, 2 * 201, "2026-03-04 05:06:07");
    Sql("DELETE FROM DIGITAL_COUNTERS WHERE CLIENT_IP = '" + Station() + "' AND COUNTER_INDEX = " +
        std::to_string(meters::OpeningBalanceCounter(201)));
    for (const int height : {MenuRows::kFullHeight, MenuRows::kShortHeight}) {
        SCOPED_TRACE(height);
        panel.reset();
        panel = std::make_unique<RecordingCountersPanel>(host.get(), 0, 0, MenuRows::kWidth, height);
        panel->SetBackgroundImage(TPanelBase::Common().countersPanelImage);
        Open(5);
        ASSERT_EQ(Value(0, 0), counterspage::kProfitNotKnown);
        EXPECT_EQ(panel->GetShownLastReset(),
                  std::string("Last reset at: 2026-03-04 05:06 - ") + counterspage::kProfitKnownAfterReset);
        // The value is right-aligned: it stays clear of its caption.
        TStyleLabel* profit = panel->GetValueLabel(0, 0);
        TStyleLabel* caption = panel->GetCaptionLabel(0, 0);
        EXPECT_LE(profit->getFont()->getWidth(Value(0, 0)),
                  profit->getX() + profit->getWidth() - (caption->getX() + caption->getWidth()));
        const guitest::Shot shot = Shoot("counters_page_profit_not_known_" + std::to_string(height));
        const guitest::Colour c = shot.At(240, 300);
        EXPECT_FALSE(c.r == 255 && c.g == 0 && c.b == 255) << "the page's background covers it";
        panel->Hide();
        RunOutFades();
        PullKey();
    }
}

} // namespace
} // namespace moneytest
