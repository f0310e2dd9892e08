// The log viewer base on the Firebird test database: the refresh road (a 30 ms task, the query off
// the GUI threads with bound values, the rows taken in on the draw side, the newest refresh wins),
// a database that goes away and comes back, the page and row keys by layout, the filter selector
// and its keys, and the grid font's fallback.
#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/util/ImageCache.h"
#include "gui/comp/TDBGrid.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "menu/logs/TLogBase.h"
#include "support/db/TcpForwarder.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/gui/HiddenScreen.h"

#include <guichan/actionevent.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kBasePanelW = 1024;
constexpr int kBasePanelH = 700;
// Rows the row list shows: the grid's height less the header, by the row height.
// A timed task runs once more than its interval has passed.
constexpr uint32_t kPastRefreshDelay = TLogBase::kRefreshDelayMs + 1;
// Integer division drops a row that is only partly in view. The page key cases of PageAndRowKeys
// add and subtract this number, so it has to follow the viewer's own layout: if the 168 pixels
// outside the grid change there, they change here too.
constexpr int kBaseVisibleRows = (kBasePanelH - 168 - TLogBase::kHeaderHeight) / TLogBase::kRowHeight;

// Runs the statements in order on a connection of its own and commits them together. If one
// throws, the commit is not reached. A viewer's query started afterwards finds the rows already
// committed.
void BaseSql(const std::vector<std::string>& statements)
{
    IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(connection);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(connection, tr);
    for (const std::string& sql : statements)
        st->Execute(sql);
    tr->Commit();
    connection->Disconnect();
}

// Opens a new connection and transaction for each count. That lets a test poll it: a call
// committed since the last poll is seen by the next one, where a transaction kept open could go on
// showing the old picture.
int64_t BaseCountCalls(const std::string& object)
{
    IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(connection);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(connection, tr);
    st->Prepare("select count(*) from LOG_VIEWER_CALLS where OBJECT_NAME = ?");
    st->Set(1, object);
    st->Execute();
    int64_t n = 0;
    if (st->Fetch())
        st->Get(1, n);
    tr->Commit();
    connection->Disconnect();
    return n;
}

// The rows LB_ROWS holds: N 1..count, TXT "row N", and the texts given after them.
void BaseSeedRows(int count, const std::vector<std::string>& texts = {})
{
    // The table is made once for the whole suite, so the rows of the test before are removed
    // first. The row counts the tests expect hold only because of this.
    std::vector<std::string> sql = {"delete from LB_ROWS"};
    // The loop runs inside the server, so sixty rows cost one statement. With a count of 0 the
    // loop body never runs and the table holds just the given texts.
    sql.push_back("execute block as declare i integer = 1; begin while (i <= " + std::to_string(count) +
                  ") do begin insert into LB_ROWS values (:i, 'row ' || :i); i = i + 1; end end");
    BaseSql(sql);
    IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(connection);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(connection, tr);
    // The texts are bound and not written into the SQL, so a text with a quote in it goes in
    // unchanged.
    st->Prepare("insert into LB_ROWS values (?, ?)");
    for (size_t i = 0; i < texts.size(); ++i) {
        // The texts carry on the numbering after the counted rows. With count 20 and three texts
        // they get N 21, 22 and 23, so the last text given is the first row of a viewer that lists
        // the highest N first.
        st->Set(1, static_cast<int32_t>(count + 1 + static_cast<int>(i)));
        st->Set(2, texts[i]);
        st->Execute();
    }
    tr->Commit();
    connection->Disconnect();
}

// A viewer over LB_ROWS: filter 0 the rows whose text is the client id (bound), any other filter
// every row; newest (highest N) first. Pages and selector items as the test asks.
class RowsViewer : public TLogBase {
public:
    // Sets up the selector and the grids. The first item given becomes the starting filter, and it
    // is selected in the selector as well, so that the first logic pass finds both in agreement
    // and does not take the start for a change. Without items the filter stays as the base class
    // left it.
    RowsViewer(gcn::Container* parent, int pages, const std::vector<std::pair<std::string, int>>& items,
               int width = kBasePanelW)
        : TLogBase(parent, 0, 0, width, kBasePanelH)
    {
        mShowWaitMessage = false;
        for (const auto& item : items)
            mpFilterSelector->AddItem(item.first, "", item.second);
        if (!items.empty()) {
            mFilter = items.front().second;
            mpFilterSelector->SelectValue("", mFilter);
        }
        // The first grid is the one the base class made; further ones are added until the page
        // count is used up. With pages 3 the loop takes mpGrid, then adds two, as the count falls
        // to 2, 1 and 0. One grid gets its columns even when pages is 1 or less.
        for (TDBGrid* grid = mpGrid; grid != nullptr; grid = --pages > 0 ? AddGrid() : nullptr) {
            grid->AddSimpleColumn("N", "N", 100, 2, false);
            grid->AddSimpleColumn("Text", "TXT", -1, 0, false);
        }
    }
    // Stands in for a real viewer's query. It counts its calls, so a test can tell a refresh that
    // was asked for (builds) from one whose query was handed over (GetRefreshesStarted). It only
    // fills the data set; running the query is left to the base class.
    int BuildQuery(bool forced) override
    {
        ++builds;
        lastForced = forced;
        // A query set by the test replaces the filter's own and must fill in whatever it needs.
        // Setting it back to null brings the filter queries back.
        if (query) {
            query(*mpDataSet);
            return 0;
        }
        if (mFilter == 0) {
            mpDataSet->SetSQL("select N, TXT from LB_ROWS where TXT = ? order by N descending");
            mpDataSet->SetParams({mClientId});
        } else {
            mpDataSet->SetSQL("select N, TXT from LB_ROWS order by N descending");
            // The same data set serves one build after another, so the list is set empty for a
            // statement without a placeholder and does not keep the client id of filter 0.
            mpDataSet->SetParams({});
        }
        return 0;
    }
    // Counts the calls, so that PageAndRowKeys can check that a change of page updates the header
    // once and a move within a page does not.
    int UpdateHeader() override
    {
        ++headers;
        return 0;
    }
    void SetPayStepsFilter(bool on) { mPayStepsFilter = on; }

    std::function<void(TDBDataSet&)> query;
    int builds = 0;
    int headers = 0;
    bool lastForced = false;
};

// The fixture runs the viewer without a main loop or a draw thread. A test moves the clock and
// runs the tasks with Tick, then takes the answers in with Settled. The database thread is real,
// so whatever depends on it is waited for and not assumed after a fixed time.
class LogBase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        BaseSql({"recreate table LB_ROWS (N integer, TXT varchar(64))"});
    }
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        // An empty TZ means UTC, and tzset makes the C library take it up. The date label's text
        // is compared as a fixed string, so it must not depend on the zone of the machine.
        setenv("TZ", "", 1);
        tzset();
        log = std::make_unique<stationtest::CapturedLog>();
        ASSERT_TRUE(screen.Open(1280, 1024));
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetParam("ScreenW", "1280");
        app->SetParam("FONT_SZ_MSG_BOX", "25");
        // This is the client id a new viewer starts with, and the text that filter 0 looks for
        // until SetPlatformFilter gives another.
        app->SetAppId("TERMINAL_7");
        savedLayout = LayoutVariant;
    }
    void TearDown() override
    {
        // Taken down in about the reverse order of the set-up. The panel sits in the screen's top
        // container and works with the app, so it goes before both. The link outlasts the app,
        // whose manager may still be connected through it.
        panel.reset();
        LayoutVariant = savedLayout;
        TPanelBase::ResetShared();
        app.reset();
        link.reset();
        screen.Close();
        log.reset();
    }
    void UseDatabase() { app->AddDBManager(); }
    // The manager on a forwarder the test can cut, with the quick reconnects such tests want.
    void UseDatabaseThroughLink()
    {
        link = std::make_unique<stationtest::TcpForwarder>(stationtest::TcpForwarder::LocalFirebirdPort());
        stationtest::ManagerOptions options;
        // The manager is not loaded yet, because the route through the forwarder has to be set
        // before Load. Loaded at once, it would connect straight to the server and the test could
        // not cut it off.
        options.load = false;
        TDBManager* manager = stationtest::MakeManager(options).release();
        stationtest::RouteThroughLink(*manager, *link);
        manager->requestTimeoutMs = 1000;
        manager->Register(app.get(), "DBManager1", nullptr, 100);
        // A failed assertion leaves only this helper, not the test that called it. That is why the
        // tests wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(manager->Load(nullptr), 0);
    }
    // Gives null if the module found under that name is not a TDBManager. The tests use the result
    // unchecked, so one of the two UseDatabase calls must come first.
    TDBManager* Manager() const { return dynamic_cast<TDBManager*>(app->FindModule("DBManager1")); }
    void Make(int pages = 1, const std::vector<std::pair<std::string, int>>& items = {{"Only PLATF. 7", 0},
                                                                                      {"Show ALL", 1}},
              int width = kBasePanelW)
    {
        // The new viewer is built before the old one is deleted, so for a moment both sit in the
        // same container. Its refresh counters start again at 0, which the tests that call Make in
        // a loop count on.
        panel = std::make_unique<RowsViewer>(&screen.top, pages, items, width);
    }
    // The main loop's task pass after the clock moved on.
    void Tick(uint32_t ms)
    {
        // The clock stands still between calls, so a task comes due exactly when a test says so.
        // Ticking kPastRefreshDelay is enough for a refresh asked just before; ticking
        // kRefreshDelayMs is not.
        clock.Advance(ms);
        app->ProcessTask(0);
    }
    // Draw-side passes until that many refreshes came in (or failed).
    bool Settled(uint64_t count)
    {
        // The waiting itself has to run the deferred draw calls, since the rows are taken in there
        // and nobody else runs them. The count covers the viewer's whole life and leaves out
        // answers dropped for a newer refresh, so two refreshes in quick succession may add just
        // one.
        return stationtest::WaitFor([&] {
            app->ExecuteDeferredDrawMethods(nullptr);
            return panel->GetRefreshesSettled() >= count;
        });
    }
    // Show, and the rows of that show in place.
    void ShowAndRead()
    {
        // Taken before the show, so the wait is for this show's rows even when the viewer has
        // settled refreshes before.
        const uint64_t before = panel->GetRefreshesSettled();
        panel->Show();
        Tick(kPastRefreshDelay);
        ASSERT_TRUE(Settled(before + 1)) << "the rows of the show";
    }
    // Hands the action straight to the panel, with no mouse or key event. A button that is hidden
    // can be pressed this way too.
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    TDBGrid* Grid(int page = 0) const { return panel->GetGrid(page); }
    int64_t Selected(int page = 0) const { return Grid(page)->GetSelectedRow(); }

    // Declared first, so it is in place before the other members are made and is removed after
    // they are gone.
    MyUtils::InstalledClock clock{5000};
    std::unique_ptr<stationtest::CapturedLog> log;
    guitest::HiddenScreen screen;
    std::unique_ptr<stationtest::GameTestApp> app;
    std::unique_ptr<stationtest::TcpForwarder> link;
    std::unique_ptr<RowsViewer> panel;
    int32_t savedLayout = 0;
};

// ---------------------------------------------------------------- the refresh road

TEST_F(LogBase, AShowReadsTheRowsAfter30MsAndTakesThemInOnTheDrawSide)
{
    UseDatabase();
    // The station's own rows under a client id that a spliced query would break on.
    const std::string hostile = "TERMINAL_7'%";
    // Three texts on top of twenty rows, of which N 21 and 23 equal the client id. Matched with
    // LIKE, the percent sign would also take in N 22 and give three rows; written into the SQL,
    // the quote would end the string early. Two rows show that neither happened.
    BaseSeedRows(20, {hostile, "TERMINAL_7'X", hostile});
    Make();
    panel->SetPlatformFilter(7, hostile);
    EXPECT_EQ(panel->GetDateLabel()->getCaption(), "1.1.2000 00:00:00") << "before the first show";

    panel->Show();
    EXPECT_EQ(panel->GetDateLabel()->getCaption(), "2026-12-14 00:00") << "the show's local time";
    EXPECT_FALSE(panel->GetDateLabel()->isVisible()) << "the base keeps it hidden";
    // The query is built at once by the show, while the handing over waits for the task. The two
    // counters therefore differ until the clock has passed the delay.
    EXPECT_EQ(panel->builds, 1);
    Tick(TLogBase::kRefreshDelayMs);
    EXPECT_EQ(panel->GetRefreshesStarted(), 0u) << "not before 30 ms have passed";
    Tick(1);
    EXPECT_EQ(panel->GetRefreshesStarted(), 1u);
    ASSERT_TRUE(Settled(1));
    ASSERT_EQ(Grid()->GetRowCount(), 2) << "the bound id matched as it is: no wildcard, no broken quote";
    EXPECT_EQ(Grid()->GetCellText(0, 0), "23") << "newest first";
    EXPECT_EQ(Grid()->GetCellText(0, 1), hostile);
    EXPECT_EQ(Selected(), 0) << "the first row selected after the rows came in";
    EXPECT_EQ(log->Count("Log viewer"), 0) << "nothing to report";
}

TEST_F(LogBase, TwoRefreshesWithin30MsReadTwice)
{
    UseDatabase();
    Make();
    // This procedure notes its calls in a table, so the test can count what really reached the
    // database and not just what the viewer believes it sent. With the argument 1 it returns one
    // day, hence the single row at the end.
    panel->query = [](TDBDataSet& set) {
        set.SetSQL("select RES_OP_DATE, RES_BET_CRE, RES_WIN_CRE from LOG_CRE_RARAVIZE(?)");
        set.SetParams({int64_t{1}});
    };
    panel->Show();
    // Read after the show but before the clock moves. The show's query has not been handed over
    // yet, so both calls still lie ahead and the count must rise by two.
    const int64_t before = BaseCountCalls("LOG_CRE_RARAVIZE");
    panel->RefreshLog(false);
    Tick(kPastRefreshDelay);
    EXPECT_EQ(panel->GetRefreshesStarted(), 2u);
    ASSERT_TRUE(Settled(1));
    // Both queries reach the database, in order; the first one's rows give way to the second's.
    ASSERT_TRUE(stationtest::WaitFor([&] { return BaseCountCalls("LOG_CRE_RARAVIZE") == before + 2; }));
    EXPECT_EQ(Grid()->GetRowCount(), 1);
}

TEST_F(LogBase, ANewerFiltersRowsWinOverAnOlderLateAnswer)
{
    UseDatabase();
    BaseSeedRows(5, {"TERMINAL_7"});
    Make();
    ShowAndRead();
    ASSERT_EQ(Grid()->GetRowCount(), 1) << "filter 0: the station's own row";

    // The database thread held while both filters ask.
    stationtest::Gate release("the test to release the DB thread");
    // The job blocks the database thread until the gate opens, so both refreshes queue up behind
    // it. Without it the older answer could come in before the newer filter is even chosen, and
    // nothing would be tested.
    Manager()->ExecuteAsync([&](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
        release.Wait();
    });
    panel->RefreshLog(false);
    Tick(kPastRefreshDelay);
    panel->GetFilterSelector()->SelectValue("", 1);
    panel->logic();
    EXPECT_EQ(panel->GetFilter(), 1);
    Tick(kPastRefreshDelay);
    // One for the show, one for filter 0 and one for filter 1. Of these the show and the last one
    // settle, which makes two.
    EXPECT_EQ(panel->GetRefreshesStarted(), 3u);
    release.Open();
    ASSERT_TRUE(Settled(2));
    // Whatever of the older answer was still to come has come by now.
    Manager()->ExecuteSync<TGameDBSrv, int>(
        [](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) { return 0; }, -1,
        stationtest::BoundMs());
    app->ExecuteDeferredDrawMethods(nullptr);
    EXPECT_EQ(panel->GetRefreshesSettled(), 2u) << "the older answer was dropped";
    EXPECT_EQ(Grid()->GetRowCount(), 6) << "the newer filter's rows";
}

TEST_F(LogBase, ASlowAnswerLeavesTheFramesFlowing)
{
    ASSERT_NO_FATAL_FAILURE(UseDatabaseThroughLink());
    Manager()->requestTimeoutMs = 0;   // the held answer is slow, not lost
    BaseSeedRows(3);
    Make(1, {{"Show ALL", 1}});
    ShowAndRead();
    // The link holds everything until the test lets it go: the answer comes as late as the test says.
    link->SetMode(stationtest::TcpForwarder::Mode::Silent);
    panel->RefreshLog(true);
    EXPECT_TRUE(panel->lastForced) << "Refresh asked";
    Tick(kPastRefreshDelay);
    EXPECT_EQ(panel->GetRefreshesStarted(), 2u) << "the task handed the query over and returned";
    EXPECT_TRUE(panel->GetDataSet()->IsLoading());
    // Each pass does what a frame does: logic, drawing, a key and the deferred calls. If one of
    // them waited for the query, the loop would hang here, since the link is opened again only
    // after it.
    for (int frame = 0; frame < 20; ++frame) {
        panel->logic();
        panel->drawLogic(&screen.graphics);
        screen.gui.draw();
        Press("btnBlack");   // ignored while the rows load; no wait on the query
        app->ExecuteDeferredDrawMethods(nullptr);
    }
    EXPECT_TRUE(panel->GetDataSet()->IsLoading()) << "twenty frames went by while the query was held";
    EXPECT_EQ(panel->GetRefreshesSettled(), 1u);
    link->SetMode(stationtest::TcpForwarder::Mode::Pass);
    ASSERT_TRUE(Settled(2)) << "the held answer";
    EXPECT_EQ(Grid()->GetRowCount(), 3);
    EXPECT_EQ(Selected(), 0);
}

TEST_F(LogBase, ALostDatabaseEmptiesTheGridWithOneLogLineAndTheViewerRecovers)
{
    ASSERT_NO_FATAL_FAILURE(UseDatabaseThroughLink());
    BaseSeedRows(4);
    Make(1, {{"Show ALL", 1}});
    panel->SetAnswerWaitMs(500);
    ShowAndRead();
    ASSERT_EQ(Grid()->GetRowCount(), 4);

    // Refuse turns new connections away and ResetAll breaks those already open. Both are needed:
    // with the first alone the manager would go on using its live connection.
    link->SetMode(stationtest::TcpForwarder::Mode::Refuse);
    link->ResetAll();
    for (int i = 0; i < 2; ++i) {
        panel->RefreshLog(false);
        Tick(kPastRefreshDelay);
        // The wait for an answer was set to 500 ms, so 501 puts the clock just past it. The viewer
        // then gives up waiting and empties the grid, although the query itself is still with the
        // manager.
        Tick(501);
        app->ExecuteDeferredDrawMethods(nullptr);
        EXPECT_EQ(Grid()->GetRowCount(), 0) << "refresh " << i << " during the outage";
        EXPECT_FALSE(panel->GetDataSet()->IsLoading()) << "the empty grid takes keys again";
    }
    EXPECT_EQ(log->Count("the grid stays empty"), 1) << "one line for the whole outage";

    link->SetMode(stationtest::TcpForwarder::Mode::Pass);
    // The newest refresh's query runs once the link is back; its rows come in late.
    ASSERT_TRUE(Settled(2)) << "the refresh asked during the outage";
    EXPECT_EQ(Grid()->GetRowCount(), 4);
    EXPECT_EQ(log->Count("the rows are read again"), 1);
    panel->RefreshLog(false);
    Tick(kPastRefreshDelay);
    ASSERT_TRUE(Settled(3));
    EXPECT_EQ(Grid()->GetRowCount(), 4);
}

TEST_F(LogBase, AFailingQueryLeavesTheGridEmptyWithOneLogLine)
{
    UseDatabase();
    BaseSeedRows(3);
    Make(1, {{"Show ALL", 1}});
    ShowAndRead();
    ASSERT_EQ(Grid()->GetRowCount(), 3);
    panel->query = [](TDBDataSet& set) { set.SetSQL("select NO_SUCH_COLUMN from LB_ROWS"); };
    // A failed query counts as settled, so the count goes to 2 and then 3 and the test can wait
    // for the failure as it waits for rows. Both failures together leave one log line.
    for (uint64_t i = 2; i <= 3; ++i) {
        panel->RefreshLog(false);
        Tick(kPastRefreshDelay);
        ASSERT_TRUE(Settled(i));
        EXPECT_EQ(Grid()->GetRowCount(), 0);
    }
    EXPECT_EQ(log->Count("the query failed"), 1);
    panel->query = nullptr;
    panel->RefreshLog(false);
    Tick(kPastRefreshDelay);
    ASSERT_TRUE(Settled(4));
    EXPECT_EQ(Grid()->GetRowCount(), 3);
}

TEST_F(LogBase, KeysAndFilterStepsWhileAQueryRunsTouchNothingTheDrawSideReads)
{
    UseDatabase();
    BaseSeedRows(5, {"TERMINAL_7"});
    Make();
    panel->SetPayStepsFilter(true);
    ShowAndRead();

    // A draw side of its own: the deferred calls and the rows read as the list reads them, under
    // the GUI lock, as the draw thread runs them.
    std::atomic<bool> stop{false};
    // Reads the cells without a pause between passes, so a key or a filter step that changed the
    // shown rows outside the lock would collide with it. The lock is taken anew for each pass,
    // which lets the keys in between.
    std::thread drawSide([&] {
        while (!stop.load()) {
            app->LockGui();
            app->ExecuteDeferredDrawMethods(nullptr);
            for (int64_t row = 0; row < Grid()->GetRowCount(); ++row)
                Grid()->GetCellText(row, 1);
            app->UnlockGui();
            std::this_thread::yield();
        }
    });
    stationtest::Gate release("the test to release the DB thread");
    Manager()->ExecuteAsync([&](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
        release.Wait();
    });
    // Four of these keys ask for a refresh: the first HELP goes from filter 0 to 1, PAY back to 0,
    // Repeat reads again and the second HELP goes to 1. BLACK and RED move the row and hand no
    // query over.
    const char* keys[] = {"btnHelp", "btnBlack", "btnPay", "btnRed", "btnRepeat", "btnHelp", "btnBlack"};
    for (const char* key : keys) {
        app->LockGui();
        Press(key);
        panel->logic();
        // The clock moves on after each key, so each refresh hands over a query of its own before
        // the next key is pressed.
        Tick(kPastRefreshDelay);
        app->UnlockGui();
    }
    release.Open();
    const uint64_t newest = panel->GetRefreshesStarted();
    EXPECT_EQ(newest, 1u + 4u) << "the show, three filter steps and Refresh each handed a query over";
    // The other thread runs the deferred calls here, so this wait only looks, and does so under
    // the lock. Settled would run them a second time from this thread.
    ASSERT_TRUE(stationtest::WaitFor([&] {
        app->LockGui();
        const bool done = !panel->GetDataSet()->IsLoading() && panel->GetRefreshesSettled() >= 2;
        app->UnlockGui();
        return done;
    }));
    stop = true;
    // From here on the grid is read without the lock, which is allowed because the other thread
    // has ended.
    drawSide.join();
    app->ExecuteDeferredDrawMethods(nullptr);
    // Three filter steps from 0 over two items: on 1, every row, the newest first.
    EXPECT_EQ(panel->GetFilter(), 1);
    EXPECT_EQ(Grid()->GetRowCount(), 6);
    EXPECT_EQ(Grid()->GetCellText(0, 1), "TERMINAL_7");
    EXPECT_EQ(panel->GetRefreshesSettled(), 2u) << "only the newest refresh came in";
}

// ---------------------------------------------------------------- keys and pages

TEST_F(LogBase, PageAndRowKeys)
{
    UseDatabase();
    BaseSeedRows(60);
    struct Case {
        const char* name;
        int layout;
        int pages;
        int startPage;
        int64_t startRow;
        const char* key;
        int page;        // shown afterwards
        int64_t row;     // selected on that page
    } cases[] = {
        {"one page: next page key moves a screenful down", 7, 1, 0, 3, "btnOdd", 0, 3 + kBaseVisibleRows},
        {"one page: previous page key moves a screenful up", 7, 1, 0, 40, "btnEven", 0, 40 - kBaseVisibleRows},
        {"one page: up at the top stays", 7, 1, 0, 2, "btnEven", 0, 0},
        {"black moves down", 7, 1, 0, 5, "btnBlack", 0, 6},
        {"red moves up", 7, 1, 0, 5, "btnRed", 0, 4},
        {"OSKEL: red moves down", 5, 1, 0, 5, "btnRed", 0, 6},
        {"OSKEL: black moves up", 5, 1, 0, 5, "btnBlack", 0, 4},
        {"three pages: next carries the row", 7, 3, 0, 9, "btnOdd", 1, 9},
        {"three pages: after the last comes the first", 7, 3, 2, 11, "btnOdd", 0, 11},
        {"three pages: before the first comes the last", 7, 3, 0, 4, "btnEven", 2, 4},
        {"three pages: the row key moves on the shown page", 7, 3, 1, 4, "btnBlack", 1, 5},
    };
    // The layout is set before the viewer is made, since the viewer reads it while it places and
    // labels its buttons.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutVariant = c.layout;
        Make(c.pages, {{"Show ALL", 1}});
        ShowAndRead();
        for (int i = 0; i < c.startPage; ++i)
            Press("btnOdd");
        ASSERT_EQ(panel->GetCurrentGrid(), c.startPage);
        // The row is selected after the paging, as the page key carries the row of the page it
        // leaves to the next one. Chosen earlier, it would be replaced by that.
        Grid(c.startPage)->SelectRow(c.startRow);
        const int headersBefore = panel->headers;
        Press(c.key);
        EXPECT_EQ(panel->GetCurrentGrid(), c.page);
        for (int p = 0; p < c.pages; ++p)
            EXPECT_EQ(Grid(p)->isVisible(), p == c.page) << "page " << p;
        EXPECT_EQ(Selected(c.page), c.row);
        EXPECT_EQ(panel->headers - headersBefore, c.page != c.startPage ? 1 : 0) << "the header follows the page";
    }
}

TEST_F(LogBase, ButtonsByLayoutAndPageCount)
{
    // No database is registered in this test; it looks at places and captions alone. In layout 7
    // the row buttons follow the right edge, 694 and 774 at a width of 1024. In layout 5 they
    // stand at 652 and 572 as long as the viewer is wide enough.
    struct Case {
        int layout;
        int pages;
        int redX, blackX;
        const char* red;
        const char* black;
        int width = kBasePanelW;
    } cases[] = {
        {5, 1, 652, 572, "->", "<-"},
        {7, 1, kBasePanelW - 330, kBasePanelW - 250, "<-", "->"},
        {7, 2, kBasePanelW - 330, kBasePanelW - 250, "<-", "->"},
        // A viewer narrower than the row buttons' places and the page buttons beside them (the
        // station overview's on a 1024x768 screen): the row buttons stand left of the page buttons.
        {5, 3, 824 - 250, 824 - 330, "->", "<-", 824},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout) + ", pages " + std::to_string(c.pages) + ", width " +
                     std::to_string(c.width));
        LayoutVariant = c.layout;
        Make(c.pages, {}, c.width);
        TStyleButton2* red = panel->GetButton("btnRed");
        TStyleButton2* black = panel->GetButton("btnBlack");
        EXPECT_EQ(red->getX(), c.redX);
        EXPECT_EQ(black->getX(), c.blackX);
        EXPECT_EQ(red->GetCaption(), c.red);
        EXPECT_EQ(black->GetCaption(), c.black);
        TStyleButton2* left = red->getX() < black->getX() ? red : black;
        EXPECT_EQ(left->GetCaption(), "<-") << "the left button goes back";
        panel->Show();
        EXPECT_EQ(panel->GetButton("btnOdd")->isVisible(), c.pages > 1);
        EXPECT_EQ(panel->GetButton("btnEven")->isVisible(), c.pages > 1);
        // Checked for hidden page buttons as well, because the places are the same whether they
        // are shown or not.
        for (const char* page : {"btnEven", "btnOdd"})
            for (TStyleButton2* row : {red, black})
                EXPECT_FALSE(panel->GetButton(page)->getDimension().isIntersecting(row->getDimension()))
                    << page << " over " << row->GetCaption();
        EXPECT_FALSE(panel->GetButton("btnClear")->isVisible());
        // A page caption without a blank is one line; the key label is gone.
        EXPECT_EQ(panel->GetButton("btnOdd")->GetCaption(), "NextPage");
        EXPECT_EQ(panel->GetButton("btnOdd")->GetRequestedCaptionLine2(), "");
        EXPECT_FALSE(panel->GetButton("btnOdd")->mTwoLines);
    }
}

TEST_F(LogBase, NoVisiblePageMeansThePageKeysDoNothing)
{
    UseDatabase();
    BaseSeedRows(5);
    Make(3, {{"Show ALL", 1}});
    ShowAndRead();
    // The page keys look for the visible grid to know where they start. With none visible there is
    // no next page, and the viewer must not bring one back by itself.
    Grid(0)->setVisible(false);
    Press("btnOdd");
    Press("btnEven");
    for (int p = 0; p < 3; ++p)
        EXPECT_FALSE(Grid(p)->isVisible());
    EXPECT_EQ(panel->GetCurrentGrid(), 0);
    panel->Show();
    EXPECT_TRUE(Grid(0)->isVisible()) << "a show returns to page 0";
}

TEST_F(LogBase, AHiddenPanelIgnoresActionsAndLogic)
{
    UseDatabase();
    BaseSeedRows(10);
    Make(2, {{"Show ALL", 1}, {"Only PLATF. 7", 0}});
    ShowAndRead();
    Grid()->SelectRow(3);
    panel->SetVisible(false);
    const int builds = panel->builds;
    for (const char* id : {"btnBlack", "btnRed", "btnOdd", "btnEven", "btnRepeat", "btnHelp"})
        Press(id);
    // The selector itself can still be changed while the panel is hidden. The filter stays at 1
    // because the logic pass that would take the change over does nothing.
    panel->GetFilterSelector()->SelectValue("", 0);
    panel->logic();
    Tick(kPastRefreshDelay);
    EXPECT_EQ(panel->builds, builds);
    EXPECT_EQ(panel->GetFilter(), 1);
    EXPECT_EQ(panel->GetCurrentGrid(), 0);
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(panel->GetRefreshesStarted(), 1u);
}

// ---------------------------------------------------------------- the filter

TEST_F(LogBase, TheSelectorRefreshesOnceOnAChangeAndTheKeysWalkItsItems)
{
    UseDatabase();
    BaseSeedRows(2, {"TERMINAL_7", "TERMINAL_3"});
    // The event log's order: 3, 0, 1, 2.
    Make(1, {{"Show ALL", 3}, {"Only PLATF. 7", 0}, {"Only Game", 1}, {"All Platf.", 2}});
    ShowAndRead();
    ASSERT_EQ(panel->GetFilter(), 3);
    int builds = panel->builds;

    panel->logic();
    EXPECT_EQ(panel->builds, builds) << "the same item: no refresh";
    panel->GetFilterSelector()->SelectValue("", 0);
    panel->logic();
    EXPECT_EQ(panel->builds, builds + 1) << "a new item refreshes within the pass";
    panel->logic();
    EXPECT_EQ(panel->builds, builds + 1) << "and only once";
    Tick(kPastRefreshDelay);
    ASSERT_TRUE(Settled(2));
    EXPECT_EQ(Grid()->GetRowCount(), 1);

    // HELP walks the items in selector order, wrapping; each step reads again at once.
    builds = panel->builds;
    std::vector<int> walked;
    for (int i = 0; i < 4; ++i) {
        Press("btnHelp");
        walked.push_back(panel->GetFilter());
        EXPECT_EQ(panel->GetFilterSelector()->GetSelectedId(), panel->GetFilter());
        // The key has already set the filter and the selector together. This pass checks that
        // logic does not see the step as a second change: four steps must give four builds, not
        // eight.
        panel->logic();
    }
    // The selector holds 3, 0, 1, 2 and the walk starts at 0. After 2 the list ends, so it wraps
    // to 3 and then comes back to 0.
    EXPECT_EQ(walked, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(panel->builds, builds + 4);

    Press("btnPay");
    EXPECT_EQ(panel->GetFilter(), 0) << "PAY steps only for viewers that ask for it";
    panel->SetPayStepsFilter(true);
    Press("btnPay");
    EXPECT_EQ(panel->GetFilter(), 1);
}

TEST_F(LogBase, APlatformFilterRenamesItsItemAtOnceAndTheRowsFollowAtTheNextShow)
{
    UseDatabase();
    BaseSeedRows(2, {"TERMINAL_7", "TERMINAL_3", "TERMINAL_3"});
    Make();
    ShowAndRead();
    ASSERT_EQ(Grid()->GetRowCount(), 1);
    EXPECT_EQ(panel->GetClientId(), "TERMINAL_7") << "the station's own id after construction";

    const int builds = panel->builds;
    panel->SetPlatformFilter(3, "TERMINAL_3");
    EXPECT_EQ(panel->GetFilterSelector()->GetItem(0).mCaption, "Only PLATF. 3");
    EXPECT_EQ(panel->GetPlatform(), "3");
    Tick(kPastRefreshDelay);
    // Only the caption and the client id have changed. The rows still belong to TERMINAL_7 until
    // the next show builds a query with the new id.
    EXPECT_EQ(panel->builds, builds) << "no refresh of its own";
    EXPECT_EQ(Grid()->GetRowCount(), 1);

    panel->Show();   // already shown: back to page 0 and read again all the same
    Tick(kPastRefreshDelay);
    ASSERT_TRUE(Settled(2));
    EXPECT_EQ(Grid()->GetRowCount(), 2) << "the other station's rows";
}

// ---------------------------------------------------------------- the font

TEST_F(LogBase, TheGridFontFallsBackToThePlainFaceAndWithoutOneThePanelIsRefused)
{
    // This viewer has to come first. The pictures it loads are shared and stay loaded, so the
    // later ones can be made from a folder that holds nothing but a font.
    Make(1, {});   // the shared pictures loaded from the real folder
    const std::string resources = MyUtils::GetResourcePath();
    stationtest::TempDir plainOnly("logfonts");
    std::filesystem::copy_file(resources + "AppFont.ttf", plainOnly / "AppFont.ttf");
    // The slash is added because file names are appended to this path as they are, as with
    // AppFont.ttf above.
    MyUtils::SetResourcePath(plainOnly.path() + "/");
    Make(1, {});
    EXPECT_NE(Grid()->getFont(), nullptr);
    panel.reset();

    stationtest::TempDir none("logfonts");
    MyUtils::SetResourcePath(none.path() + "/");
    // The exception leaves the constructor, so nothing is assigned and the panel stays null from
    // the reset above. TearDown then has no half-made viewer to delete.
    try {
        Make(1, {});
        ADD_FAILURE() << "a viewer without a font";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can not load font");
    }
    // The path is global to the program, and later tests need the real folder again.
    MyUtils::SetResourcePath(resources);
}

} // namespace
