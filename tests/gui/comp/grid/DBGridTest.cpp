// The data grid over a data set on the test database: columns laid out in the grid's width, the
// rows' texts, the selected row kept across a refresh (by the selection column, else by number),
// a touch selecting a row, and the GUI lock released while the query runs on the DB thread.
#include "db/TDBDataSet.h"
#include "db/TDBManager.h"
#include "gui/comp/TDBGrid.h"
#include "gui/comp/TStyleButton2.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/BareApp.h"

#include <guichan/graphics.hpp>
#include <guichan/mouseevent.hpp>
#include <guichan/widgets/container.hpp>
#include <gtest/gtest.h>

#include <atomic>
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
    EXPECT_EQ(grid->GetHeaderButton(1)->getWidth(), 400) << "the rest of the grid";
    EXPECT_EQ(grid->GetHeaderButton(1)->GetCaption(), "Number");
    EXPECT_EQ(grid->GetListPart()->getY(), 30);
    EXPECT_EQ(grid->GetVisibleRowCount(), 5);
    grid->SetGridHeight(230);
    EXPECT_EQ(grid->GetListPart()->getHeight(), 200);
    EXPECT_EQ(grid->GetVisibleRowCount(), 10);
}

TEST_F(DBGrid, RefreshKeepsTheSelectedRow)
{
    // By the selection column: the same row where it moved to.
    dataSet.SetSelectionColumn("K");
    for (const char* key : {"B", "D", "F"})
        Insert(key, key[0]);
    ASSERT_EQ(grid->Refresh(), 0);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"B", "D", "F"}));
    EXPECT_EQ(grid->GetCellText(1, 1), "68");
    EXPECT_EQ(grid->GetSelectedRow(), -1);
    grid->SelectRow(1);
    Insert("A", 1);
    Insert("C", 2);
    ASSERT_EQ(grid->Refresh(), 0);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"A", "B", "C", "D", "F"}));
    EXPECT_EQ(grid->GetSelectedRow(), 3);
    Sql({"delete from " + table + " where K = 'D'"});
    ASSERT_EQ(grid->Refresh(), 0);
    EXPECT_EQ(grid->GetSelectedRow(), -1) << "the row is gone";

    // Without a selection column: the same row number, the last one when there are fewer.
    dataSet.SetSelectionColumn("");
    grid->SelectRow(3);
    Sql({"delete from " + table + " where K in ('A', 'B')"});
    ASSERT_EQ(grid->Refresh(), 0);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"C", "F"}));
    EXPECT_EQ(grid->GetSelectedRow(), 1);
}

TEST_F(DBGrid, ATouchSelectsTheRowUnderIt)
{
    for (int i = 0; i < 8; ++i)
        Insert(std::string(1, char('A' + i)), i);
    ASSERT_EQ(grid->Refresh(), 0);
    grid->SetTopRow(2);
    gcn::MouseEvent press(grid->GetListPart(), false, false, false, false, gcn::MouseEvent::PRESSED,
                          gcn::MouseEvent::LEFT, 30, 45, 1);
    grid->mousePressed(press);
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
