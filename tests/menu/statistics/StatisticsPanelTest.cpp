// The win-number statistics panel: each number's share as the table writes it, and the panel on
// the Firebird test database: a refresh read without the draw thread waiting, every 15 s while
// shown and at once on request, the bar fed with every result, and where the bar goes.
#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/base/TextUtils.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "menu/statistics/StatisticsBar.h"
#include "menu/statistics/TStatisticsPanel.h"
#include "menu/statistics/WinShares.h"
#include "support/db/TcpForwarder.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/gui/HiddenScreen.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using statistics::TStatisticsPanel;
using statistics::WinShares;

TEST(WinShares, EachNumbersShareWithItsCaption)
{
    std::vector<int> history(37);
    // With 37 results and each number once, every share is 100 / 37, which is 2.70 percent with
    // two decimals.
    for (int n = 0; n < 37; ++n)
        history[static_cast<size_t>(n)] = n;   // each number once
    const auto single = WinShares(history, false, 2);
    ASSERT_EQ(single.size(), 37u);
    EXPECT_EQ(single[7].number, "7:");
    EXPECT_EQ(single[7].share, MyUtils::FloatToStr(2, true, 100.0 / 37) + "%");
    // Cuts off the leading "2" and accepts a comma or a point, since the decimal separator is
    // whatever FloatToStr wrote.
    EXPECT_EQ(single[7].share.substr(1), single[7].share.find(',') != std::string::npos ? ",70%" : ".70%");

    // 37 is how a double zero is stored, and its cell reads "00:". With the 40 added as well the
    // total is 39, so one win counts as 100 / 39 percent.
    history.push_back(37);
    history.push_back(40);   // counts towards the total, has no cell
    const auto doubleZero = WinShares(history, true, 1);
    ASSERT_EQ(doubleZero.size(), 38u);
    EXPECT_EQ(doubleZero[37].number, "00:");
    EXPECT_EQ(doubleZero[37].share, MyUtils::FloatToStr(1, true, 100.0 / 39) + "%");

    // An empty history must not divide by its length; all 38 cells still come back, each with a
    // zero share.
    for (const auto& cell : WinShares({}, true, 2))
        EXPECT_EQ(cell.share, "0,00%") << cell.number;
    EXPECT_EQ(WinShares({1}, false, 2)[2].share, "0,00%") << "a number that never won";
}

// The bar the panel feeds, as it was told.
struct BarLog {
    int x = 0, y = 0;
    // The maximum starts at -1 so that a bar never told its maximum differs from one told 0, which
    // is what an empty history sends.
    int clears = 0, renders = 0, maximum = -1;
    std::vector<int> values;
};

// Stands in for the drawn bar and writes each call into a log the fixture owns, so the record
// outlives the bar when a panel is destroyed.
class RecordingBar : public statistics::IStatisticsBar {
public:
    RecordingBar(BarLog& log, gcn::Container* parent) : mLog(log), mParent(parent) { parent->add(&mWidget); }
    // The parent container keeps a plain pointer to the widget, so it has to be taken out before
    // the member goes. This also means that the parent must still be alive when the panel, and
    // with it the bar, is destroyed.
    ~RecordingBar() override { mParent->remove(&mWidget); }
    void Clear() override
    {
        // Emptying the list with each clear leaves just the values of the latest refresh, which is
        // why a test can compare it with the whole history.
        ++mLog.clears;
        mLog.values.clear();
    }
    void SetMaximum(int maximum) override { mLog.maximum = maximum; }
    void AddValue(int number) override { mLog.values.push_back(number); }
    void Render() override { ++mLog.renders; }
    gcn::Widget* Widget() override { return &mWidget; }

private:
    BarLog& mLog;
    gcn::Container* mParent;
    gcn::Container mWidget;
};

// Fixes the wheel id, so each test reads only the rows it seeded under its own name. The 306 is
// the panel's left edge and comes back in the bar positions expected further down.
class OnWheel : public TStatisticsPanel {
public:
    OnWheel(gcn::Container* parent, std::string wheel)
        : TStatisticsPanel(parent, 306, 0, 820, 900), mWheel(std::move(wheel))
    {
    }

protected:
    std::string CurrentWheelId() const override { return mWheel; }

private:
    std::string mWheel;
};

// Adds one game per number, with ids counting up from first, so the order of the vector is the
// order of play. Callers use separate id ranges, such as 1 to 38 and 1001 to 1003, to keep their
// games apart.
void SeedResults(const std::vector<int>& numbers, int64_t first, const std::string& wheel)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("insert into GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_WIN_NUM) values (?, ?, ?)");
    for (size_t i = 0; i < numbers.size(); ++i) {
        st->Set(1, static_cast<int64_t>(first + static_cast<int64_t>(i)));
        st->Set(2, wheel);
        st->Set(3, static_cast<int16_t>(numbers[i]));
        st->Execute();
    }
    // The panel reads through another connection, which sees the rows only once they are
    // committed.
    tr->Commit();
}

class StatisticsPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip ends SetUp here, but gtest still calls TearDown, which therefore has to cope with
        // an empty app, link and panel.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        ASSERT_TRUE(screen.Open(1280, 1024));
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetParam("ScreenW", "1280");
        app->SetParam("FONT_SZ_MSG_BOX", "25");
        app->SetParam("IS_DOUBLE_ZERO", "0");
        if (throughLink) {
            // The manager on a forwarder the test can hold: an answer comes as late as the test says.
            link = std::make_unique<stationtest::TcpForwarder>(stationtest::TcpForwarder::LocalFirebirdPort());
            stationtest::ManagerOptions options;
            // Loading is put off because the provider factory, the route through the link and the
            // timeout have to be in place before the manager connects in Load below.
            options.load = false;
            TDBManager* manager = stationtest::MakeManager(options).release();
            manager->SetProviderFactory([] { return new TRaravizeDBSrv(); });
            stationtest::RouteThroughLink(*manager, *link);
            manager->requestTimeoutMs = 0;   // held, not lost
            manager->Register(app.get(), "DBManager1", nullptr, 100);
            ASSERT_EQ(manager->Load(nullptr), 0);
        } else {
            app->AddDBManager();
        }
        keys = new TAdminKeySystem();
        ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, nullptr), 0);
        keys->Enable();
        // The factory captures this fixture, so TearDown has to take it out again. It notes only
        // the position; the other arguments do not matter to the recording bar.
        statistics::SetStatisticsBarFactory([this](gcn::Container* parent, int x, int y, int, int, bool,
                                                   gcn::SDLTrueTypeFont*) {
            bar.x = x;
            bar.y = y;
            return std::make_unique<RecordingBar>(bar, parent);
        });
    }
    // The order matters. The panel goes first, while the container holding its widgets exists; the
    // link is opened before the application ends, so a read still held can get its answer; the
    // link itself goes after the application that uses it, and the screen last.
    void TearDown() override
    {
        panel.reset();
        statistics::SetStatisticsBarFactory({});
        TPanelBase::ResetShared();
        if (link)
            link->SetMode(stationtest::TcpForwarder::Mode::Pass);
        app.reset();
        link.reset();
        screen.Close();
    }
    // No main loop runs in these tests, so the draw work that was put off is carried out by hand
    // after Show.
    void Open(const std::string& wheel)
    {
        panel = std::make_unique<OnWheel>(&top, wheel);
        panel->Show();
        app->ExecuteDeferredDrawMethods(nullptr);
    }
    // Frames until the refresh that runs has come in.
    bool FramesUntilRefreshed()
    {
        // Each try draws a frame, because the panel takes in a finished read while drawing. After
        // success the comma expression draws one more frame and yields true; on a timeout the &&
        // stops short and the result is false.
        return stationtest::WaitFor([&] {
            panel->drawLogic(&graphics);
            return !panel->IsRefreshing();
        }) && (panel->drawLogic(&graphics), true);
    }
    std::string Title() const { return panel->GetTitleLabel()->getCaption(); }
    std::string Cell(int column, int row) const { return panel->GetTable()->GetCellText(column, row); }

    // Read in SetUp, so a derived fixture has to set it in its constructor.
    bool throughLink = false;
    std::unique_ptr<stationtest::TcpForwarder> link;
    // Time moves only when a test advances it. It starts at 5000 ms, less than one refresh period,
    // so a first refresh cannot come from the period having run out.
    MyUtils::InstalledClock clock{5000};
    // Declared ahead of the three references below, which are bound to its members during
    // construction.
    guitest::HiddenScreen screen;
    gcn::Container& top = screen.top;
    gcn::SDLTextureGraphics& graphics = screen.graphics;
    gcn::TGui& gui = screen.gui;
    std::unique_ptr<stationtest::GameTestApp> app;
    TAdminKeySystem* keys = nullptr;   // owned by the application
    BarLog bar;
    std::unique_ptr<TStatisticsPanel> panel;
};

TEST_F(StatisticsPanel, RefreshesOnTheFirstFrameThenEveryFifteenSeconds)
{
    // Two fives and 35 ones: number 5 has 2 of 37 wins, about 5.41 percent, and number 2 has none.
    std::vector<int> results(37, 1);
    results[0] = 5;
    results[1] = 5;
    SeedResults(results, 1, "STATS_A");
    Open("STATS_A");
    panel->drawLogic(&graphics);   // the first shown frame asks, though the program started 5 s ago
    ASSERT_TRUE(FramesUntilRefreshed());
    EXPECT_EQ(Title(), "WIN NUMBER PERCENTAGE (Based on last 37 results.)");
    EXPECT_EQ(Cell(0, 5), "5:");
    EXPECT_EQ(Cell(1, 5), MyUtils::FloatToStr(2, true, 200.0 / 37) + "%");
    EXPECT_EQ(Cell(1, 2), "0,00%");
    // The table holds pairs of caption and share in 19 rows. Number 36 is 19 + 17, so it stands in
    // the second pair, column 2, row 17; row 18 there is the place of the double zero.
    EXPECT_EQ(Cell(2, 17), "36:");
    EXPECT_EQ(Cell(2, 18), "") << "a single-zero wheel leaves the last pair";
    EXPECT_EQ(bar.maximum, 37);
    EXPECT_EQ(bar.values, results) << "every result, oldest first";
    EXPECT_EQ(bar.renders, 1);
    // Every cell stands inside the table, the pairs side by side (the second pair's shares once ran
    // past the table's right edge, cut).
    const TStyleListBox* table = panel->GetTable();
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 19; ++row) {
            const TLBCell* cell = table->GetCell(column, row);
            ASSERT_NE(cell, nullptr);
            EXPECT_LE(cell->getX() + cell->getWidth(), table->getWidth()) << "column " << column << " row " << row;
            if (column > 0) {
                const TLBCell* before = table->GetCell(column - 1, row);
                EXPECT_EQ(cell->getX(), before->getX() + before->getWidth()) << "column " << column << " row " << row;
            }
        }

    SeedResults({7}, 38, "STATS_A");
    // Exactly one period is not enough: the refresh needs more than kRefreshMs to have passed,
    // which the single millisecond further down supplies.
    clock.Advance(TStatisticsPanel::kRefreshMs);
    panel->drawLogic(&graphics);
    EXPECT_FALSE(panel->IsRefreshing()) << "not before 15 s";
    clock.Advance(1);
    panel->drawLogic(&graphics);
    ASSERT_TRUE(FramesUntilRefreshed());
    EXPECT_EQ(Title(), "WIN NUMBER PERCENTAGE (Based on last 38 results.)");
    EXPECT_EQ(bar.renders, 2);

    // Hidden: nothing is read.
    panel->SetVisible(false);
    // Four periods at once, so a refresh would be long overdue if a hidden panel still counted
    // them.
    clock.Advance(60000);
    panel->drawLogic(&graphics);
    EXPECT_FALSE(panel->IsRefreshing());
}

TEST_F(StatisticsPanel, ARequestRefreshesAtTheNextFrameForAKeyWithTheRight)
{
    SeedResults({3, 3}, 1001, "STATS_B");
    Open("STATS_B");
    panel->drawLogic(&graphics);
    ASSERT_TRUE(FramesUntilRefreshed());
    // The clock stays still from here on, so the third result can reach the title only through the
    // button and not through the period.
    SeedResults({4}, 1003, "STATS_B");

    panel->action(gcn::ActionEvent(panel.get(), "btnRepeat"));   // no key: refused
    panel->drawLogic(&graphics);
    EXPECT_FALSE(panel->IsRefreshing());

    // The rights are one character each, found by the right's number. All 51 are refused except
    // the one for statistics, so the test also shows that this single right is enough.
    std::string rights(51, 'n');
    rights[TStatisticsPanel::kRightStatistics] = 'y';
    keys->GrantSingleAccess(rights);
    panel->action(gcn::ActionEvent(panel.get(), "btnRepeat"));
    panel->drawLogic(&graphics);
    ASSERT_TRUE(FramesUntilRefreshed());
    EXPECT_EQ(Title(), "WIN NUMBER PERCENTAGE (Based on last 3 results.)");
}

TEST_F(StatisticsPanel, AnEmptyHistoryReadsZeroEverywhere)
{
    Open("STATS_NONE");
    panel->drawLogic(&graphics);
    ASSERT_TRUE(FramesUntilRefreshed());
    EXPECT_EQ(Title(), "WIN NUMBER PERCENTAGE (Based on last 0 results.)");
    EXPECT_EQ(Cell(1, 0), "0,00%");
    EXPECT_EQ(bar.maximum, 0);
}

// The position is settled when the panel is built, so no frame is drawn and no database read is
// awaited here. The expected x is the panel's edge at 306 plus an offset: 110 for widths 1280 and
// 1920, 212 for 1366.
TEST_F(StatisticsPanel, TheBarLiesOverTheWheelPictureByScreenWidth)
{
    const struct {
        const char* width;
        int x, y;
    } cases[] = {{"1280", 306 + 110, 175}, {"1920", 306 + 110, 175}, {"1366", 306 + 212, 205}};
    for (const auto& c : cases) {
        app->SetParam("ScreenW", c.width);
        panel = std::make_unique<OnWheel>(&top, "STATS_C");
        EXPECT_EQ(bar.x, c.x) << c.width;
        EXPECT_EQ(bar.y, c.y) << c.width;
        // Destroyed before the next round, because assigning a new panel would build it while the
        // old one still had its widgets in the same container.
        panel.reset();
    }
}

class StatisticsPanelSlowDatabase : public StatisticsPanel {
protected:
    StatisticsPanelSlowDatabase() { throughLink = true; }
};

TEST_F(StatisticsPanelSlowDatabase, FramesGoOnWhileTheHistoryIsHeldAndARequestIsNotStacked)
{
    // The numbers run through 0 to 36 over and over, so the history is long but holds only valid
    // results.
    std::vector<int> results(3000);
    for (size_t i = 0; i < results.size(); ++i)
        results[i] = static_cast<int>(i % 37);
    SeedResults(results, 5001, "STATS_SLOW");
    Open("STATS_SLOW");
    // Held back only after the panel is open, so the connection already stands and just the answer
    // to the history query is missing.
    link->SetMode(stationtest::TcpForwarder::Mode::Silent);
    panel->drawLogic(&graphics);   // the first shown frame asks
    ASSERT_TRUE(panel->IsRefreshing());
    std::string rights(51, 'n');
    rights[TStatisticsPanel::kRightStatistics] = 'y';
    keys->GrantSingleAccess(rights);
    panel->action(gcn::ActionEvent(panel.get(), "btnRepeat"));   // asked again while the read is held
    clock.Advance(TStatisticsPanel::kRefreshMs + 1);              // and the period came round
    // The request timeout is off for this manager, so a frame that waited for the answer would
    // hang here instead of failing. Passing all twenty frames is the proof that drawing does not
    // wait.
    for (int frame = 0; frame < 20; ++frame) {
        panel->drawLogic(&graphics);
        gui.draw();
    }
    EXPECT_TRUE(panel->IsRefreshing()) << "twenty frames went by while the read was held";
    EXPECT_EQ(bar.renders, 0);
    link->SetMode(stationtest::TcpForwarder::Mode::Pass);
    ASSERT_TRUE(FramesUntilRefreshed()) << "the held answer";
    EXPECT_EQ(bar.renders, 1);
    EXPECT_EQ(Title(), "WIN NUMBER PERCENTAGE (Based on last 3000 results.)");
    // Had the button or the elapsed period been kept for later, this frame would start another
    // read, since the first one is finished.
    panel->drawLogic(&graphics);
    EXPECT_FALSE(panel->IsRefreshing()) << "the requests made while one read ran started no second one";
}

} // namespace
