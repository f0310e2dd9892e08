// The data grid over a data set on the test database: columns laid out in the grid's width, the
// rows' texts, the selection kept at its position across a refresh and clamped at a new end, a
// touch selecting a row, nothing taken while the rows are loading, and the GUI lock released while
// the query runs on the DB thread.
#include "db/TDBDataSet.h"
#include "db/TDBManager.h"
#include "fwk/base/TextUtils.h"
#include "gui/comp/TDBGrid.h"
#include "gui/TouchGesture.h"
#include "gui/gcn/TKeyEvent.h"
#include "support/db/TcpForwarder.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"
#include "support/fwk/BareApp.h"

#include <guichan/graphics.hpp>
#include <guichan/key.hpp>
#include <guichan/keyinput.hpp>
#include <guichan/mouseevent.hpp>
#include <guichan/widgets/container.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace {

class DBGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<stationtest::BareApp>();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        table = std::string("GRID_") + std::to_string(std::hash<std::string>{}(info->name()) % 100000);
        // Before the manager: its start-up on the DB thread would race the table's metadata commit.
        Sql({"create table " + table + " (K varchar(10), N integer)"});
        manager = stationtest::MakeManager();
        dataSet.SetManager(manager.get());
        dataSet.SetSQL("select K, N from " + table + " order by K");
        top.setDimension(gcn::Rectangle(0, 0, 800, 600));
        grid = std::make_unique<TDBGrid>(&top, &dataSet, 30, 20, 10, 10, 500, 130, nullptr);
        grid->AddSimpleColumn("Key", "K", 100, gcn::Graphics::LEFT, false);
        grid->AddSimpleColumn("Number", "N", -1, gcn::Graphics::RIGHT, false);
    }
    void TearDown() override
    {
        grid.reset();
        manager.reset();   // its connection lets go of the table
        Sql({"drop table " + table});
        app.reset();
    }
    // Statements in one transaction of their own.
    void Sql(const std::vector<std::string>& statements)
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
    void Insert(const std::string& key, int n)
    {
        Sql({"insert into " + table + " values ('" + key + "', " + std::to_string(n) + ")"});
    }
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        for (int r = 0; r < grid->GetRowCount(); ++r)
            keys.push_back(grid->GetCellText(r, 0));
        return keys;
    }

    std::unique_ptr<stationtest::BareApp> app;
    std::unique_ptr<TDBManager> manager;
    std::string table;
    TDBDataSet dataSet;
    gcn::Container top;
    std::unique_ptr<TDBGrid> grid;
};

TEST_F(DBGrid, ColumnsShareTheWidthAndTheListTakesTheRestOfTheHeight)
{
    EXPECT_EQ(grid->GetHeaderButton(0)->getX(), 0);
    EXPECT_EQ(grid->GetHeaderButton(0)->getWidth(), 100);
    EXPECT_EQ(grid->GetHeaderButton(1)->getX(), 100);
    EXPECT_EQ(grid->GetHeaderButton(1)->getWidth(), 398) << "the rest of the header strip (the grid less its frame)";
    EXPECT_EQ(grid->GetHeaderButton(1)->getCaption(), "Number");
    EXPECT_EQ(grid->GetListPart()->getY(), 30);
    EXPECT_EQ(grid->GetVisibleRowCount(), 5);
    grid->SetGridHeight(230);
    EXPECT_EQ(grid->GetListPart()->GetViewHeight(), 200);
    EXPECT_EQ(grid->GetVisibleRowCount(), 10);
}

// A column of decimal numbers the query gives as texts shows them with the station's decimal
// separator, as the money beside them; a text that is no plain number stays as it is.
TEST_F(DBGrid, ADecimalTextColumnShowsTheStationsSeparator)
{
    const char separator = MyUtils::DecimalSeparator;
    const struct {
        const char* stored;
        std::string shown;
    } cases[] = {
        {"82.28", std::string("82") + separator + "28"}, {"-3.5", std::string("-3") + separator + "5"},
        {"900", "900"},                                  {"1.2.3", "1.2.3"},
        {"n.a.", "n.a."},                                {"", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        Insert(cases[i].stored, static_cast<int>(i));
    dataSet.SetSQL("select K, N from " + table + " order by N");
    ASSERT_EQ(grid->Refresh(), 0);
    EXPECT_EQ(grid->GetCellText(0, 0), "82.28") << "a plain column keeps the text";
    grid->SetColumnLocalDecimal(1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(grid->GetCellText(static_cast<int64_t>(i), 0), cases[i].shown) << cases[i].stored;
    EXPECT_THROW(grid->SetColumnLocalDecimal(3), std::out_of_range);
}

// A grid narrower than its columns were laid out for (a viewer on a 1024x768 screen): the wide
// columns of figures give up their room above the floor, a narrow one of short texts (a date)
// keeps its width, and the columns end at the strip's edge. Only when even the floors are more
// than the strip do all shrink in proportion.
TEST_F(DBGrid, ANarrowStripTakesFromTheWideColumnsFirst)
{
    const struct {
        const char* what;
        int gridWidth;
        std::vector<int> widths;     // as laid out, the last the rest (-1)
        std::vector<int> expected;   // after the fit
    } cases[] = {
        {"they fit: nothing changes", 600, {102, 140, 140, -1}, {102, 140, 140, 216}},
        {"a date beside figures", 500, {102, 140, 140, 140, -1}, {96, 101, 101, 101, 99}},
        {"the floors alone too wide: all in proportion", 300, {102, 140, 140, 140, -1}, {52, 71, 71, 71, 33}},
    };
    for (const auto& c : cases) {
        TDBGrid narrow(&top, &dataSet, 30, 20, 10, 200, c.gridWidth, 130, nullptr);
        for (size_t i = 0; i < c.widths.size(); ++i)
            narrow.AddSimpleColumn("", "K", c.widths[i], gcn::Graphics::LEFT, false);
        narrow.FitColumnsToStrip();
        std::vector<int> widths;
        int right = 0;
        for (size_t i = 0; i < c.widths.size(); ++i) {
            const THeaderButton* header = narrow.GetHeaderButton(static_cast<int>(i));
            EXPECT_EQ(header->getX(), right) << c.what << ", column " << i;
            widths.push_back(header->getWidth());
            right += header->getWidth();
        }
        EXPECT_EQ(widths, c.expected) << c.what;
        EXPECT_EQ(right, c.gridWidth - 2) << c.what << ": the strip (the grid less its frame)";
    }
}

TEST_F(DBGrid, RefreshKeepsThePositionAndClampsPastTheNewEnd)
{
    dataSet.SetSelectionColumn("K");
    for (int i = 0; i < 12; ++i)
        Insert(std::string(1, char('B' + i)), i);
    ASSERT_EQ(grid->Refresh(), 0);
    EXPECT_EQ(grid->GetCellText(1, 1), "1");
    EXPECT_EQ(grid->GetSelectedRow(), -1);
    grid->SelectRow(3);
    // A row before it: the selection stays on its place, not on its record.
    Insert("A", 99);
    ASSERT_EQ(grid->Refresh(), 0);
    EXPECT_EQ(grid->GetSelectedRow(), 3);
    EXPECT_EQ(grid->GetCellText(3, 0), "D");

    // Rows deleted below the selection: the last row, on the last page.
    grid->SelectLastRow();
    ASSERT_EQ(grid->GetSelectedRow(), 12);
    ASSERT_EQ(grid->GetTopRow(), 8);
    Sql({"delete from " + table + " where K in ('L', 'M')"});
    ASSERT_EQ(grid->Refresh(), 0);
    EXPECT_EQ(grid->GetSelectedRow(), 10);
    EXPECT_EQ(grid->GetTopRow(), 6);
    // Fewer rows than a page: the first page, never a negative row.
    Sql({"delete from " + table + " where K > 'B'"});
    ASSERT_EQ(grid->Refresh(), 0);
    EXPECT_EQ(grid->GetSelectedRow(), 1);
    EXPECT_EQ(grid->GetTopRow(), 0);
    // Nothing left.
    Sql({"delete from " + table});
    ASSERT_EQ(grid->Refresh(), 0);
    EXPECT_EQ(grid->GetSelectedRow(), -1);
    EXPECT_EQ(grid->GetTopRow(), 0);
}

TEST_F(DBGrid, NothingIsTakenWhileTheRowsAreLoading)
{
    for (int i = 0; i < 8; ++i)
        Insert(std::string(1, char('A' + i)), i);
    ASSERT_EQ(grid->Refresh(), 0);
    grid->SelectRow(2);
    int calls = 0;
    grid->SetSelectionCallback([&calls](void*, const TDBDataSet::FieldValue*) { return long(++calls); }, nullptr);
    // A query that fails leaves the rows marked loading: no input moves anything until a refresh
    // succeeds.
    dataSet.SetSQL("select K, N from NO_SUCH_TABLE_" + table);
    EXPECT_EQ(grid->Refresh(), -1);
    ASSERT_TRUE(dataSet.IsLoading());
    TDBGridListBox* list = grid->GetListPart();
    gcn::MouseEvent press(list, false, false, false, false, gcn::MouseEvent::PRESSED, gcn::MouseEvent::LEFT, 30, 65, 1);
    list->mousePressed(press);
    gcn::KeyEvent down(list, false, false, false, false, gcn::KeyInput::PRESSED, false, gcn::Key(gcn::Key::DOWN));
    list->keyPressed(down);
    grid->SelectNextPage();
    int deletions = 0;
    struct Gesture : TouchGesture {
        explicit Gesture(int& deletions) : mDeletions(deletions) {}
        ~Gesture() override { ++mDeletions; }
        int& mDeletions;
    };
    int ax = 0, ay = 0;
    list->getAbsolutePosition(ax, ay);
    for (int phase : {TouchGesture::PRESSED, TouchGesture::MOVING_UP, TouchGesture::RELEASED}) {
        auto* g = new Gesture(deletions);
        g->phase = phase;
        g->startX = ax + 20;
        g->startY = ay + 60;
        g->totalY = phase == TouchGesture::PRESSED ? 0 : -60;
        g->speedY = -2000.0;
        gcn::TKeyEvent gesture(list, false, false, false, false, gcn::KeyInput::RELEASED, false, gcn::Key(10000), g);
        list->keyReleased(gesture);
        g->Release();
    }
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(grid->GetSelectedRow(), 2);
    EXPECT_EQ(grid->GetTopRow(), 0);
    EXPECT_FALSE(list->IsFlinging());
    EXPECT_EQ(calls, 0);
    // The query answers again: the rows are the grid's again.
    dataSet.SetSQL("select K, N from " + table + " order by K");
    ASSERT_EQ(grid->Refresh(), 0);
    grid->SelectNextRow();
    EXPECT_EQ(grid->GetSelectedRow(), 3);
    EXPECT_EQ(calls, 1);
}

TEST_F(DBGrid, APressDuringASlowRefreshChangesNothing)
{
    for (int i = 0; i < 8; ++i)
        Insert(std::string(1, char('A' + i)), i);
    // The data set's connection goes through a link that holds the query's answer until the press
    // has been tried.
    stationtest::TcpForwarder link(stationtest::TcpForwarder::LocalFirebirdPort());
    stationtest::ManagerOptions options;
    options.load = false;
    std::unique_ptr<TDBManager> linked = stationtest::MakeManager(options);
    stationtest::RouteThroughLink(*linked, link);
    ASSERT_EQ(linked->Load(nullptr), 0);
    dataSet.SetManager(linked.get());
    app->LockGui();   // held as the draw thread holds it, which runs the refreshes
    ASSERT_EQ(grid->Refresh(), 0);
    grid->SelectRow(2);
    Insert("0", 0);   // sorts first: the refresh brings new rows

    TDBGridListBox* list = grid->GetListPart();
    std::atomic<int> tried{0};
    std::atomic<int64_t> selectedDuring{-1}, topDuring{-1};
    link.SetMode(stationtest::TcpForwarder::Mode::Silent);
    std::thread mainLoop([&] {
        // The main loop's GUI step while the query is held: a press and a key on the list.
        if (stationtest::WaitFor([&] { return dataSet.IsLoading(); }) && app->TryLockDraw(stationtest::BoundMs())) {
            gcn::MouseEvent press(list, false, false, false, false, gcn::MouseEvent::PRESSED, gcn::MouseEvent::LEFT, 30,
                                  65, 1);
            list->mousePressed(press);
            gcn::KeyEvent down(list, false, false, false, false, gcn::KeyInput::PRESSED, false,
                               gcn::Key(gcn::Key::DOWN));
            list->keyPressed(down);
            selectedDuring = grid->GetSelectedRow();
            topDuring = grid->GetTopRow();
            tried = 1;
            app->UnlockGui();
        }
        link.SetMode(stationtest::TcpForwarder::Mode::Pass);
    });
    const int refreshed = grid->Refresh();
    app->UnlockGui();
    mainLoop.join();
    ASSERT_EQ(tried.load(), 1) << "the press was never tried while the rows loaded";
    EXPECT_EQ(selectedDuring.load(), 2);
    EXPECT_EQ(topDuring.load(), 0);
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(grid->GetSelectedRow(), 2) << "the same place";
    EXPECT_EQ(grid->GetCellText(2, 0), "B") << "in the new rows";
    dataSet.SetManager(manager.get());
}

TEST_F(DBGrid, ATouchSelectsTheRowUnderIt)
{
    for (int i = 0; i < 8; ++i)
        Insert(std::string(1, char('A' + i)), i);
    ASSERT_EQ(grid->Refresh(), 0);
    grid->SetTopRow(2);
    gcn::MouseEvent press(grid->GetListPart(), false, false, false, false, gcn::MouseEvent::PRESSED,
                          gcn::MouseEvent::LEFT, 30, 45, 1);
    grid->GetListPart()->mousePressed(press);
    EXPECT_EQ(grid->GetSelectedRow(), 4) << "the third visible row from row 2";
    grid->SelectRow(7);
    EXPECT_EQ(grid->GetTopRow(), 3) << "scrolled into view";
}

TEST_F(DBGrid, RefreshReleasesTheGuiLockWhileTheQueryRuns)
{
    Insert("A", 1);
    // The main thread (this one) holds the GUI lock, as in the GUI logic. A task queued before the
    // grid's query can take the lock only if the grid lets go of it; it waits at most 10 s.
    app->LockGui();
    std::atomic<bool> taken{false};
    manager->ExecuteAsync([&](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
        if (app->TryLockDraw(10000)) {
            taken = true;
            app->UnlockGui();
        }
    });
    EXPECT_EQ(grid->Refresh(), 0);
    EXPECT_TRUE(taken.load()) << "the GUI lock was held through the query";
    EXPECT_FALSE(app->TryLockDraw(0)) << "taken again before the grid goes on";
    app->UnlockGui();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"A"}));
}

} // namespace
