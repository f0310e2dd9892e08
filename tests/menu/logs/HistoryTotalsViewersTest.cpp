// The jackpot history with its stations, the old games by wheel, the daily and monthly totals of a
// station or of all, and the machine day totals, on the Firebird test database with small
// fixtures: the rows and their order, the values each procedure received (LOG_VIEWER_CALLS), the
// period debounce on the time seam, PAY's wrap, the titles and the headers.
#include "support/menu/LogViewerFixture.h"
#include "support/gui/comp/PictureWindow.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "gui/comp/TDBGrid.h"
#include "menu/logs/HistoryLogViewers.h"
#include "menu/logs/PlatformTotalsViewers.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace logviewtest;

// The arguments of the last calls of a procedure, oldest first.
std::vector<std::string> CallsOf(const std::string& object)
{
    // Reads over a connection and transaction of its own, apart from the viewer's. CALL_ID gives
    // the order of the calls, so the newest is at the back; a procedure that was not called gives
    // an empty vector.
    IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(connection);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(connection, tr);
    st->Prepare("select ARGS from LOG_VIEWER_CALLS where OBJECT_NAME = ? order by CALL_ID");
    st->Set(1, object);
    st->Execute();
    std::vector<std::string> calls;
    while (st->Fetch()) {
        std::string args;
        st->Get(1, args);
        calls.push_back(args);
    }
    tr->Commit();
    connection->Disconnect();
    return calls;
}

// Shared ground of the viewer tests below. Time moves only through the test's clock, and the
// database answers from another thread, so a test first ticks a refresh into being and then
// settles it before looking at cells or logged calls.
class HistoryViewers : public LogViewers {
protected:
    void SetUp() override
    {
        LogViewers::SetUp();
        if (IsSkipped())
            return;
        // The currency appears in the period totals' titles as "values are in EUR".
        app->SetParam("BILL_CURRENCY", "EUR");
        // The call log lives in the database and outlasts a test; emptied here, LastCall can not
        // pick up a call of an earlier test.
        ViewerSql({{"delete from LOG_VIEWER_CALLS", {}}});
    }
    TDBManager* Manager() const { return dynamic_cast<TDBManager*>(app->FindModule("DBManager1")); }
    void Tick(uint32_t ms)
    {
        // One pass over queue 0 after the jump. A task that schedules another one needs a second
        // Tick, which is why the period tests tick once for the debounce and once more for the
        // refresh delay.
        clock.Advance(ms);
        app->ProcessTask(0);
    }
    void Press(const std::string& id) { viewer->action(gcn::ActionEvent(nullptr, id)); }
    // Every refresh handed over came in.
    void Settle()
    {
        // The test thread stands in for the draw thread, so the deferred draw methods have to run
        // inside the polling, or the rows would never be taken over. The counters are also equal
        // when no refresh has started yet: tick past the refresh delay first, or this returns at
        // once with the old rows.
        ASSERT_TRUE(stationtest::WaitFor([&] {
            app->ExecuteDeferredDrawMethods(nullptr);
            return viewer->GetRefreshesSettled() == viewer->GetRefreshesStarted() && !viewer->GetDataSet()->IsLoading();
        })) << "the rows of the refresh";
    }
    void ShowAndRead()
    {
        viewer->Show();
        // Show() only schedules the read; one millisecond past the delay makes it due.
        Tick(TLogBase::kRefreshDelayMs + 1);
        Settle();
    }
    // The last call of the procedure ("<none>").
    static std::string LastCall(const std::string& object)
    {
        const auto calls = CallsOf(object);
        return calls.empty() ? "<none>" : calls.back();
    }
};

// ---------------------------------------------------------------- jackpot history

class JackpotHistory : public HistoryViewers {
protected:
    // An unchecked cast: valid only after the test made a TJackpotHistoryLog.
    TJackpotHistoryLog* Jackpots() const { return static_cast<TJackpotHistoryLog*>(viewer.get()); }
    void SettleClients()
    {
        // The same wait as Settle(), for the second data set. The stations' read follows from the
        // selected row, so after a refresh Settle() comes first; otherwise the read may not have
        // been started and the counters match too early.
        ASSERT_TRUE(stationtest::WaitFor([&] {
            app->ExecuteDeferredDrawMethods(nullptr);
            return Jackpots()->GetClientReadsSettled() == Jackpots()->GetClientReadsStarted() &&
                   !Jackpots()->GetClientsDataSet()->IsLoading();
        })) << "the stations of the selected row";
    }
    std::vector<std::string> Clients() const
    {
        // Each entry reads "station/jackpot id", so a station listed under the wrong state shows
        // up in the comparison.
        std::vector<std::string> cells;
        TDBGrid* grid = Jackpots()->GetClientsGrid();
        for (int64_t row = 0; row < grid->GetRowCount(); ++row)
            cells.push_back(grid->GetCellText(row, 1) + "/" + grid->GetCellText(row, 2));
        return cells;
    }
};

// States: two in the same second (the larger pot first), an older won phase, an id with a quote
// and a "%", and one without "LEVEL". Each state has its own station(s).
void SeedJackpots()
{
    // Several rows are traps. BONUS_X is the newest and would lead the list if it were not
    // filtered out. LEVEL1_3 begins with LEVEL1, so a prefix match would add TERMINAL_3 to
    // LEVEL1's stations. LEVEL'4X would match LEVEL'4% if its "%" worked as a wildcard, and
    // TERMINAL_9 would appear beside TERMINAL_4.
    const std::vector<std::pair<std::string, std::vector<ViewerValue>>> sql = {
        {"delete from JACKPOT_CLIENTS", {}},
        {"delete from JACKPOT_PHASE_DATA", {}},
        {"insert into JACKPOT_PHASE_DATA (JACKPOT_ID, POT_VALUE_MONEY, STATUS, LAST_UPDATE, DESCRIPTION) values "
         "('LEVEL1', 100.5, 'ON', '2025-03-04 10:00:05.100', 'one')",
         {}},
        {"insert into JACKPOT_PHASE_DATA (JACKPOT_ID, POT_VALUE_MONEY, STATUS, LAST_UPDATE, DESCRIPTION) values "
         "('LEVEL2', 250, 'ON', '2025-03-04 10:00:05.900', 'two')",
         {}},
        {"insert into JACKPOT_PHASE_DATA (JACKPOT_ID, POT_VALUE_MONEY, STATUS, LAST_UPDATE) values "
         "('LEVEL1_3', 900, 'COMPLETED', '2025-03-04 09:00:00')",
         {}},
        {"insert into JACKPOT_PHASE_DATA (JACKPOT_ID, POT_VALUE_MONEY, STATUS, LAST_UPDATE) values "
         "(?, 5, 'WIN', '2025-03-04 08:00:00')",
         {std::string("LEVEL'4%")}},
        {"insert into JACKPOT_PHASE_DATA (JACKPOT_ID, POT_VALUE_MONEY, STATUS, LAST_UPDATE) values "
         "('BONUS_X', 1, 'ON', '2025-03-04 11:00:00')",
         {}},
        {"insert into JACKPOT_CLIENTS values ('LEVEL1', 'TERMINAL_1', 'IN', '2025-03-04 10:00:00')", {}},
        {"insert into JACKPOT_CLIENTS values ('LEVEL2', 'TERMINAL_2', 'IN', '2025-03-04 10:00:00')", {}},
        {"insert into JACKPOT_CLIENTS values ('LEVEL2', 'TERMINAL_5', 'IN', '2025-03-04 10:00:01')", {}},
        {"insert into JACKPOT_CLIENTS values ('LEVEL1_3', 'TERMINAL_3', 'WON', '2025-03-04 09:00:00')", {}},
        {"insert into JACKPOT_CLIENTS values (?, 'TERMINAL_4', 'WON', '2025-03-04 08:00:00')", {std::string("LEVEL'4%")}},
        {"insert into JACKPOT_CLIENTS values ('LEVEL''4X', 'TERMINAL_9', 'WON', '2025-03-04 08:00:00')", {}},
        {"insert into JACKPOT_CLIENTS values ('BONUS_X', 'TERMINAL_8', 'IN', '2025-03-04 11:00:00')", {}},
    };
    ViewerSql(sql);
}

TEST_F(JackpotHistory, LevelStatesNewestFirstAndTheFirstShowListsTheNewestStatesStations)
{
    SeedJackpots();
    Make<TJackpotHistoryLog>();
    EXPECT_FALSE(viewer->GetFilterSelector()->isVisible());
    EXPECT_EQ(viewer->GetGrid(0)->getHeight(), 430);
    EXPECT_EQ(Jackpots()->GetClientsGrid()->getY(), 485);
    EXPECT_EQ(Title(), "Jackpot History Log");
    ShowAndRead();
    SettleClients();
    // LEVEL2 (250) and LEVEL1 (100.5) share the second 10:00:05, so the pot decides between them;
    // the 900 of LEVEL1_3 does not lift it, because its time is an hour older.
    EXPECT_EQ(Field("JACKPOT_ID"), (std::vector<std::string>{"LEVEL2", "LEVEL1", "LEVEL1_3", "LEVEL'4%"}))
        << "no BONUS_X; the larger pot first within one second";
    // Stored as 10:00:05.900: the fraction is cut off, not rounded up to the next second.
    EXPECT_EQ(Column(0)[0], "2025-03-04 10:00:05");
    EXPECT_EQ(Column(2)[1], "100.50") << "the pot as an amount";
    // The stations too are newest first: TERMINAL_5 came in at 10:00:01, TERMINAL_2 at 10:00:00.
    EXPECT_EQ(Clients(), (std::vector<std::string>{"TERMINAL_5/LEVEL2", "TERMINAL_2/LEVEL2"}));
}

TEST_F(JackpotHistory, RowKeysLoadTheSelectedRowsStationsAlsoFasterThanTheDatabaseAnswers)
{
    SeedJackpots();
    Make<TJackpotHistoryLog>();
    ShowAndRead();
    SettleClients();
    // The selection starts on row 0 (LEVEL2), and each btnBlack goes one row down: first LEVEL1,
    // then with two quick presses over LEVEL1_3 to LEVEL'4% in row 3.
    Press("btnBlack");
    SettleClients();
    EXPECT_EQ(Clients(), std::vector<std::string>{"TERMINAL_1/LEVEL1"});
    Press("btnBlack");
    Press("btnBlack");
    SettleClients();
    EXPECT_EQ(Clients(), std::vector<std::string>{"TERMINAL_4/LEVEL'4%"}) << "the quote and the % as they are";

    // Back up three rows while the database thread is held: the reads queue behind it, and the
    // stations shown at the end are the last selected row's.
    stationtest::Gate release("the test to release the DB thread");
    // The job blocks the manager's thread until the gate opens. It refers to the gate on this
    // test's stack, so nothing between here and Open() may leave the test early; the check in
    // between is therefore an EXPECT and not an ASSERT.
    Manager()->ExecuteAsync([&](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
        release.Wait();
    });
    const uint64_t before = Jackpots()->GetClientReadsStarted();
    for (int i = 0; i < 3; ++i)
        Press("btnRed");
    // Each press started its own read although none could be answered yet; they are not merged
    // into one.
    EXPECT_EQ(Jackpots()->GetClientReadsStarted(), before + 3);
    release.Open();
    SettleClients();
    // Three steps up from row 3 end on row 0, so the stations have to be LEVEL2's again and not
    // those of a row passed on the way.
    EXPECT_EQ(viewer->GetGrid(0)->GetSelectedRow(), 0);
    EXPECT_EQ(Clients(), (std::vector<std::string>{"TERMINAL_5/LEVEL2", "TERMINAL_2/LEVEL2"}));
}

TEST_F(JackpotHistory, NoStatesLeavesTheStationsAsTheyWereWithTheirQueryCleared)
{
    SeedJackpots();
    Make<TJackpotHistoryLog>();
    ShowAndRead();
    SettleClients();
    // The states go while the viewer still shows them; the Refresh key then reads an empty table.
    ViewerSql({{"delete from JACKPOT_PHASE_DATA", {}}});
    Press("btnRepeat");
    Tick(TLogBase::kRefreshDelayMs + 1);
    Settle();
    SettleClients();
    EXPECT_EQ(viewer->GetGrid(0)->GetRowCount(), 0);
    // The two rows are LEVEL2's from the first show. With no state selected there is nothing to
    // read for, so the grid keeps its rows while the data set's query is emptied.
    EXPECT_EQ(Clients().size(), 2u) << "kept";
    EXPECT_TRUE(Jackpots()->GetClientsDataSet()->GetSQL().empty());
}

// The platforms panel opens the viewer 860 high on a full screen and 604 high on a 768-line one:
// there both grids share the room above the row buttons (the stations' grid, at 485, lay below the
// screen's edge), each with its header and rows a person reads, and both end inside its width.
TEST_F(JackpotHistory, BothGridsStandAboveTheButtonsOnEveryViewersHeight)
{
    SeedJackpots();
    struct Case {
        int width, height;
        int levelsHeight;   // 0: less than the full 430
    };
    // The large size has a fixed layout and is checked to the pixel. The small one has 0 as its
    // height, which skips those two checks and leaves the relations below, which must hold at both
    // sizes.
    for (const Case& c : {Case{1080, 860, 430}, Case{824, 604, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Make<TJackpotHistoryLog>(c.width, c.height);
        ShowAndRead();
        SettleClients();
        TDBGrid* levels = viewer->GetGrid(0);
        TDBGrid* clients = Jackpots()->GetClientsGrid();
        if (c.levelsHeight > 0) {
            EXPECT_EQ(levels->getHeight(), c.levelsHeight);
            EXPECT_EQ(clients->getY(), 485);
        }
        // From here down the vertical order is checked link by link: the levels end before the
        // stations begin, the stations end above the buttons, and the buttons end inside the
        // viewer.
        EXPECT_LE(levels->getY() + levels->getHeight(), clients->getY()) << "the grids over each other";
        EXPECT_EQ(clients->getX(), levels->getX());
        EXPECT_LE(clients->getX() + clients->getWidth(), c.width) << "past the viewer's right edge";
        const int buttonsTop = viewer->GetButton("btnRepeat")->getY();
        EXPECT_LT(clients->getY() + clients->getHeight(), buttonsTop) << "the stations under the buttons";
        EXPECT_LE(buttonsTop + viewer->GetButton("btnRepeat")->getHeight(), c.height);
        // Without a minimum of visible rows, a layout that squeezes a grid to almost nothing would
        // still pass the checks above.
        EXPECT_GE(levels->GetListPart()->GetVisibleRows(), 4);
        EXPECT_GE(clients->GetListPart()->GetVisibleRows(), 3);
        EXPECT_EQ(Clients(), (std::vector<std::string>{"TERMINAL_5/LEVEL2", "TERMINAL_2/LEVEL2"}));
        // The next size starts with no viewer left over from this one.
        viewer.reset();
    }
}

TEST_F(JackpotHistory, PictureWithBothGrids)
{
    SeedJackpots();
    // A window of the panel's size before the panel loads anything.
    guitest::PictureWindow window(screen, 1280, 1024);
    ASSERT_TRUE(window.Ok());
    Make<TJackpotHistoryLog>();
    ShowAndRead();
    SettleClients();
    // Until the fade-in has run out the panel would be captured partly transparent, and the
    // background samples below would be off.
    clock.Advance(2000);   // past the fade-in
    const guitest::Colour magenta{255, 0, 255, 255};
    // The canvas is cleared to magenta before each frame, so a spot the panel leaves undrawn
    // stands out in the saved picture.
    for (int frame = 0; frame < 2; ++frame) {
        screen.canvas->Clear(magenta);
        screen.gui.draw();
    }
    const guitest::Shot shot = screen.canvas->Capture();
    EXPECT_FALSE(shot.Save("jackpot_history").empty());
    // Ink in both grids' rows: the main grid's first row and the stations' first row.
    const guitest::Colour grey = shot.At(20, 55 + 40 + 2);
    const SDL_Rect mainRow{6, 55 + 40, 600, 30};
    const SDL_Rect clientsRow{6, 485 + 40, 600, 30};
    EXPECT_GT(guitest::InkBox(shot, grey, 40, &mainRow).w, 0);
    EXPECT_GT(guitest::InkBox(shot, shot.At(20, 485 + 40 + 2), 40, &clientsRow).w, 0);
    // The viewer belongs to the fixture and would outlive the local window; it has to go while the
    // window still exists.
    viewer.reset();
}

// ---------------------------------------------------------------- old games

TEST_F(HistoryViewers, GamesByWheelWithHelpWalkingTheWheelsAndTheirTexts)
{
    // Game 12 has no times at all, so the viewer also has to cope with empty time columns.
    ViewerSql({{"delete from GAME_PHASE_DATA", {}},
               {"insert into GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_PHASE, GAME_START, GAME_P30_START, GAME_WIN_NUM, "
                "GAME_END) values (11, 'WHEEL_1', 90, '2025-03-04 10:00:00', '2025-03-04 10:00:30', 37, "
                "'2025-03-04 10:01:00')",
                {}},
               {"insert into GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_PHASE, GAME_WIN_NUM) values (12, 'LADY_2', 20, 7)",
                {}}});
    Make<TGamesLogPanel>();
    EXPECT_EQ(Title(), "Old games log");
    ShowFor(7, "TERMINAL_7", 0);
    EXPECT_EQ(LastCall("LOG_GAMES_2"), "1000|%");
    // Game 12 stands before game 11, and the wheel ids are shown with a blank for the underscore.
    EXPECT_EQ(Column(1), (std::vector<std::string>{"LADY 2", "WHEEL 1"}));
    // The stored 37 is shown as "00", while 7 stays as it is.
    EXPECT_EQ(Column(5), (std::vector<std::string>{"7", "00"}));
    EXPECT_EQ(Column(2)[1], "2025-03-04 10:00:00");

    const char* patterns[] = {"WHEEL_1", "WHEEL_2", "WHEEL_3", "LADY_1", "LADY_2", "LADY_3", "%"};
    // The pattern is checked in the arguments the procedure logged, so each round needs its
    // refresh read to the end before the next press. The seventh press wraps from LADY_3 to "%",
    // which is filter 0.
    for (const char* pattern : patterns) {
        Press("btnHelp");
        Tick(TLogBase::kRefreshDelayMs + 1);
        Settle();
        EXPECT_EQ(LastCall("LOG_GAMES_2"), std::string("1000|") + pattern);
    }
    EXPECT_EQ(viewer->GetFilter(), 0) << "after LADY 3 the walk comes back to all wheels";
    // Filters count along the same walk from 1, so 5 is LADY_2 and leaves game 12 alone.
    ShowFor(7, "TERMINAL_7", 5);
    EXPECT_EQ(Column(0), std::vector<std::string>{"12"});
}

// The old games as the station overview opens them, on the full screen and on a 1024x768 one: every
// log time ("2025-03-04 10:00:00", the seconds too) and every header reads whole in its column.
TEST_F(HistoryViewers, GamesTimesAndHeadersReadWholeInTheirColumns)
{
    // A single finished game with its three times filled, so row 0 puts a full-length time into
    // each time column.
    ViewerSql({{"delete from GAME_PHASE_DATA", {}},
               {"insert into GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_PHASE, GAME_START, GAME_P30_START, GAME_WIN_NUM, "
                "GAME_END) values (10058, 'WHEEL_1', 90, '2025-03-04 00:55:18', '2025-03-04 00:55:48', 28, "
                "'2025-03-04 00:56:08')",
                {}}});
    // The viewer's rectangle in the overview: 1080 x 860 on the full panel, 824 x 604 on 1024 x 768.
    const struct {
        int width, height;
    } sizes[] = {{1080, 860}, {824, 604}};
    for (const auto& size : sizes) {
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        // The new panel is built before the assignment releases the old one, so for a moment both
        // sizes exist on the same parent.
        viewer = std::make_unique<TGamesLogPanel>(&screen.top, 0, 0, size.width, size.height);
        ShowFor(7, "TERMINAL_7", 0);
        TDBGrid* grid = viewer->GetGrid(0);
        const gcn::Font* font = grid->GetListPart()->getFont();
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(grid->GetRowCount(), 1) << where;
        EXPECT_EQ(grid->GetCellText(0, 2), "2025-03-04 00:55:18") << where;
        for (int column = 0; column < 7; ++column) {
            const THeaderButton* header = grid->GetHeaderButton(column);
            ASSERT_NE(header, nullptr);
            // A cell's text starts 4 pixels in and is cut a pixel before the column's edge.
            const std::string text = grid->GetCellText(0, column);
            // The 5 is the 4 pixels before the text plus the one cut off at the edge: a column 150
            // wide holds a text of up to 145.
            EXPECT_LE(font->getWidth(text) + 5, header->getWidth()) << where << ": \"" << text << "\"";
            EXPECT_LE(font->getWidth(header->getCaption()), header->getWidth())
                << where << ": the header \"" << header->getCaption() << "\"";
        }
    }
}

// ---------------------------------------------------------------- daily and monthly totals

class PeriodTotals : public HistoryViewers {
protected:
    // An unchecked cast: valid only while the viewer is one of the two period panels.
    TPeriodTotalsLog* Totals() const { return static_cast<TPeriodTotalsLog*>(viewer.get()); }
    void Step(int period)
    {
        // Selecting a value does not reach the panel by itself here, since no GUI loop runs;
        // logic() lets it notice the change. What follows is a pending refresh, not yet a read.
        Totals()->GetPeriodSelector()->SelectValue("", period);
        viewer->logic();
    }
};

// Pages 2 and 3 of the daily totals: each part's header says, on its second line, which figure it is
// a part of, inside the header.
TEST_F(PeriodTotals, PictureOfThePagesOfPartsWithWhatEachIsAPartOf)
{
    guitest::PictureWindow window(screen, 1280, 1024);
    ASSERT_TRUE(window.Ok());
    Make<TPBTotalLogPanel>();
    ShowFor(7, "TERMINAL_7", 0);
    clock.Advance(2000);   // past the fade-in
    const guitest::Colour magenta{255, 0, 255, 255};
    // The panel opens on page 1, so the first btnOdd brings page 2 and the second page 3, matching
    // the picture names.
    for (const char* name : {"daily_totals_page2", "daily_totals_page3"}) {
        Press("btnOdd");
        for (int frame = 0; frame < 2; ++frame) {
            screen.canvas->Clear(magenta);
            screen.gui.draw();
        }
        const guitest::Shot shot = screen.canvas->Capture();
        EXPECT_FALSE(shot.Save(name).empty());
        TDBGrid* grid = viewer->GetGrid(viewer->GetCurrentGrid());
        ASSERT_NE(grid, nullptr);
        for (const TDBGrid::Column& c : grid->GetColumns()) {
            // Columns with no header or with a single line carry no "part of" text and are passed
            // over.
            if (!c.header || c.header->GetLine2().empty())
                continue;
            SCOPED_TRACE(c.field);
            gcn::Font* drawn = c.header->getFont();
            ASSERT_NE(drawn, nullptr);
            // 8 pixels of the column are kept free: a column 120 wide leaves 112 for either line.
            // The width is measured with the font the header itself uses, so a header with a
            // smaller font is judged by that one.
            EXPECT_LE(drawn->getWidth(c.header->GetLine2()), c.width - 8) << "the part's line inside its header";
            EXPECT_LE(drawn->getWidth(c.header->getCaption()), c.width - 8);
        }
    }
    // As with the jackpot picture, the viewer must not outlive the local window.
    viewer.reset();
}

TEST_F(PeriodTotals, ClientCountAndFlagAsTheProcedureReceivesThem)
{
    // The number is the period count each panel starts with: 5 for the daily totals, 3 for the
    // monthly ones.
    const struct {
        bool monthly;
        const char* procedure;
        int first;
    } kinds[] = {{false, "LOG_TOTALS_ALL_DAILY2", 5}, {true, "LOG_TOTALS_ALL_MONTHLY2", 3}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.procedure);
        if (k.monthly)
            Make<TPBTotalLogMonthPanel>();
        else
            Make<TPBTotalLogPanel>();
        ASSERT_EQ(viewer->GetGridCount(), 3);
        EXPECT_EQ(Totals()->GetPeriodSelector()->getX(), 1280 - 475);
        const std::string n = std::to_string(k.first);
        ShowFor(7, "TERMINAL_7", 0);
        // The logged arguments read "station|count|flag". The flag is 0 when the panel is shown
        // and becomes 1 when the Refresh key asks for the same rows again.
        EXPECT_EQ(LastCall(k.procedure), "TERMINAL_7|" + n + "|0");
        Press("btnRepeat");
        Tick(TLogBase::kRefreshDelayMs + 1);
        Settle();
        EXPECT_EQ(LastCall(k.procedure), "TERMINAL_7|" + n + "|1") << "Refresh";
        // Filter 1 replaces the station by the pattern "TERMINAL_%"; the count stays, and the flag
        // is back at 0 because this is a show and not a Refresh.
        ShowFor(7, "TERMINAL_7", 1);
        EXPECT_EQ(LastCall(k.procedure), "TERMINAL_%|" + n + "|0") << "All Platf.";
        // The quote would break a statement put together as text. It arrives unchanged, and so
        // does the "%".
        ShowFor(3, "O'Brien%", 0);
        EXPECT_EQ(LastCall(k.procedure), "O'Brien%|" + n + "|0") << "bound as it is";
        // A failed read could leave the last logged call looking right; the message count must be
        // zero as well.
        EXPECT_EQ(log->Count("Log viewer"), 0);
    }
}

TEST_F(PeriodTotals, PeriodStepsReadOnceAfterTheLastAndPayWrapsAtOnce)
{
    // Each row holds the debounce time, three selector steps, the last period on offer and the one
    // PAY wraps to: 45 goes to 3 for the daily totals, 36 to 1 for the monthly ones.
    const struct {
        bool monthly;
        const char* procedure;
        uint32_t delay;
        int steps[3];
        int last, wrapped;
    } kinds[] = {{false, "LOG_TOTALS_ALL_DAILY2", 800, {10, 15, 25}, 45, 3},
                 {true, "LOG_TOTALS_ALL_MONTHLY2", 500, {4, 5, 6}, 36, 1}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.procedure);
        if (k.monthly)
            Make<TPBTotalLogMonthPanel>();
        else
            Make<TPBTotalLogPanel>();
        ShowFor(7, "TERMINAL_7", 0);
        const uint64_t before = viewer->GetRefreshesStarted();
        for (int i = 0; i < 3; ++i) {
            Step(k.steps[i]);
            // 200 ms is shorter than either debounce, so no wait can run out between the steps. No
            // tick follows the third step, so the waiting time counts from there.
            if (i < 2)
                Tick(200);
        }
        EXPECT_TRUE(Totals()->RefreshPending());
        // Daily: 790 ms after the last step, but 400 + 790 = 1190 after the first. A wait that was
        // not restarted by the later steps would have ended long ago.
        Tick(k.delay - 10);
        EXPECT_EQ(viewer->GetRefreshesStarted(), before) << "waiting for the operator to stop";
        // This makes 801 ms (501 for the monthly totals) since the last step, just past the
        // debounce.
        Tick(11);
        EXPECT_FALSE(Totals()->RefreshPending()) << "the handle goes with the run";
        // The debounce only hands over to the ordinary refresh, which has its own delay; the read
        // is counted after this second tick.
        Tick(TLogBase::kRefreshDelayMs + 1);
        // Three steps have led to one read, and the next check shows that it carried the third
        // value.
        EXPECT_EQ(viewer->GetRefreshesStarted(), before + 1);
        Settle();
        EXPECT_EQ(LastCall(k.procedure), "TERMINAL_7|" + std::to_string(k.steps[2]) + "|0");

        // Puts the selector on the last period and reads it, so that the next PAY has to wrap.
        Step(k.last);
        Tick(k.delay + 1);
        Tick(TLogBase::kRefreshDelayMs + 1);
        Settle();
        Press("btnPay");
        EXPECT_EQ(Totals()->GetPeriodCount(), k.wrapped);
        EXPECT_EQ(Totals()->GetPeriodSelector()->GetSelectedId(), k.wrapped);
        // Only the refresh delay is ticked here, not the debounce: PAY does not wait for further
        // presses.
        Tick(TLogBase::kRefreshDelayMs + 1);
        Settle();
        EXPECT_EQ(LastCall(k.procedure), "TERMINAL_7|" + std::to_string(k.wrapped) + "|0") << "at once";

        // Hidden: PAY and the selector are left alone.
        viewer->setVisible(false);
        Press("btnPay");
        // The selector itself is moved while the viewer is hidden; the period count must not
        // follow it and no wait may begin.
        Step(k.steps[0]);
        EXPECT_EQ(Totals()->GetPeriodCount(), k.wrapped);
        EXPECT_FALSE(Totals()->RefreshPending());

        // A panel gone with a step waiting leaves nothing that runs.
        viewer->setVisible(true);
        Step(k.steps[1]);
        // Without a wait that is really pending, destroying the viewer would prove nothing.
        ASSERT_TRUE(Totals()->RefreshPending());
        viewer.reset();
        // Ticks past both delays with the viewer gone: a task left in the queue would now run on a
        // destroyed object.
        Tick(k.delay + 1);
        Tick(TLogBase::kRefreshDelayMs + 1);
    }
}

TEST_F(PeriodTotals, TitlesPerFilterPageAndKeyboard)
{
    // The titles are put together from these parts. The hint follows the page number without a
    // blank, as in "1 of 3(press".
    const std::string daily = " daily totals log [values are in EUR where applicable] - Page ";
    const std::string monthly = " monthly totals log [values are in EUR where applicable] - Page ";
    const std::string hint = "(press [ HELP ] or [PAY] to change filter)";
    const struct {
        bool monthly;
        int filter;
        int keyboard;
        std::string title;
    } cases[] = {
        {false, 0, 0, "PLATFORM 4" + daily + "1 of 3"},
        {false, 1, 0, "Gaming Machine" + daily + "1 of 3"},
        {false, 0, 2, "PLATFORM 4" + daily + "1 of 3" + hint},
        {true, 1, 1, "Gaming Machine" + monthly + "1 of 3" + hint},
        {true, 0, 0, "PLATFORM 4" + monthly + "1 of 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The key deck is set before the panel is made. Both 1 and 2 bring the hint, 0 leaves it
        // out.
        UseKeyDeck(c.keyboard);
        if (c.monthly)
            Make<TPBTotalLogMonthPanel>();
        else
            Make<TPBTotalLogPanel>();
        ShowFor(4, "TERMINAL_4", c.filter);
        EXPECT_EQ(Title(), c.title);
    }
    // The last case may have left another deck; without one the page titles carry no hint.
    UseKeyDeck(0);
    Make<TPBTotalLogPanel>();
    ShowFor(4, "TERMINAL_4", 0);
    // Paging wraps both ways: a third btnOdd leads from page 3 to page 1, and btnEven goes from
    // there back to page 3.
    for (const char* page : {"2 of 3", "3 of 3", "1 of 3"}) {
        Press("btnOdd");
        EXPECT_EQ(Title(), "PLATFORM 4" + daily + page);
    }
    Press("btnEven");
    EXPECT_EQ(Title(), "PLATFORM 4" + daily + "3 of 3");
}

TEST_F(PeriodTotals, CaptionsAndTheMachineDayTotalsFollowTheMenuLanguage)
{
    auto* lang = new TLangMessages();
    ASSERT_EQ(lang->Register(app.get(), "LangMessages1", nullptr, -1), 0);
    lang->AddLanguage(11, "English");
    lang->AddLanguage(12, "Deutsch");
    lang->SetCurrentLanguage(11);
    // Only language 12 gets texts, and only for five ids. Language 11 therefore shows the built-in
    // captions, and in language 12 a column whose id has no text keeps its default, as "Total
    // Win" does below.
    for (const auto& [id, text] : std::vector<std::pair<int, const char*>>{
             {822, "Datum"}, {817, "Einsatz"}, {821, "Gewinn"}, {709, "Kredit"}, {923, "Tagessummen"}})
        lang->SetLanguageMessage(12, id, 0, text);

    Make<TPBTotalLogPanel>();
    viewer->SetCaptions();
    auto header = [&](int page, int column) { return viewer->GetGrid(page)->GetHeaderButton(column)->getCaption(); };
    EXPECT_EQ(header(0, 1), "Total  Bet") << "the two-blank default";
    EXPECT_EQ(header(0, 4), "Total Payout");
    // The switch does not redraw captions by itself in this test; SetCaptions() is called again to
    // fetch them.
    TPanelBase::SetMenuLanguage(12);
    viewer->SetCaptions();
    EXPECT_EQ(header(0, 0), "Datum");
    EXPECT_EQ(header(0, 1), "Einsatz");
    EXPECT_EQ(header(0, 2), "Total  Win");
    EXPECT_EQ(header(0, 5), "Gewinn");
    EXPECT_EQ(header(0, 6), "Payback") << "fixed";
    // The date column is translated on each of the three pages, while "Bill In" beside it stays.
    EXPECT_EQ(header(1, 0), "Datum");
    EXPECT_EQ(header(1, 1), "Bill In") << "fixed";
    EXPECT_EQ(header(2, 0), "Datum");

    // Back to no chosen language, so the machine day totals start with their default texts.
    TPanelBase::SetMenuLanguage(-1);
    ViewerSql({{"delete from CREDIT_TRANSFERS", {}}});
    Make<TRaravizeLogPanel>();
    EXPECT_EQ(Title(), "Gaming Machine day totals log");
    EXPECT_EQ(viewer->GetGrid(0)->GetHeaderButton(1)->getCaption(), "Total bet [Credit]");
    EXPECT_EQ(viewer->GetGrid(0)->GetHeaderButton(3)->getCaption(), "Profit [Credit]");
    ShowFor(7, "TERMINAL_7", 0);
    EXPECT_EQ(LastCall("LOG_CRE_RARAVIZE"), "21");
    // The transfers were deleted, and still there are 21 rows: their number follows the argument
    // given to the procedure, not the data.
    EXPECT_EQ(viewer->GetGrid(0)->GetRowCount(), 21);
    TPanelBase::SetMenuLanguage(12);
    viewer->SetCaptions();
    EXPECT_EQ(Title(), "Tagessummen");
    // The caption is joined from two texts, 817 for the figure and 709 for the unit in brackets.
    EXPECT_EQ(viewer->GetGrid(0)->GetHeaderButton(1)->getCaption(), "Einsatz [Kredit]");
    EXPECT_EQ(viewer->GetGrid(0)->GetHeaderButton(3)->getCaption(), "Gewinn [Kredit]");
    // The menu language is set through the class and not through a panel, so it would carry over
    // into later tests.
    TPanelBase::SetMenuLanguage(-1);
}

} // namespace
