// The viewers over the log table, the credit transfers, the parameter changes and the money records
// on the Firebird test database with small fixtures: which rows each lists for its filters, what
// its derived columns read, its titles with and without a player keyboard, and client ids that a
// spliced query would get wrong.
#include "support/menu/LogViewerFixture.h"

#include "db/TDBManager.h"
#include "fwk/base/TextUtils.h"
#include "gui/comp/TDBGrid.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/logs/LogTableViewers.h"
#include "menu/logs/MoneyLogViewers.h"
#include "menu/logs/TTotalsAllLog.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/gui/HiddenScreen.h"
#include "support/gui/comp/PictureWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace logviewtest;

// Text drawn in the area (a grid row) of a picture, against the colour of its top-left corner.
bool Ink(const guitest::Shot& shot, const SDL_Rect& area)
{
    // The background colour is read two pixels inside the area. A pixel counts as ink when it
    // differs from that colour beyond the tolerance of 40, and an area without ink gives a box of
    // width 0. Text lying on the sampled pixel itself would turn the comparison round.
    return guitest::InkBox(shot, shot.At(area.x + 2, area.y + 2), 40, &area).w > 0;
}

// ---------------------------------------------------------------- the log table

// Rows on every edge of the type ranges, written by three clients; LOG_ID = the row's number.
void SeedLogRows()
{
    // The values stand in pairs on both sides of each border, such as 1023 and 1024 or 2815 and
    // 2816, so a range that is off by one at either end changes an expected list. 100601 and
    // 100602 appear in none of the expected lists: the viewers have to leave them out.
    const int types[] = {1023, 1024, 1279, 1280, 1535, 1536, 1791, 1792, 2559, 2560, 2815, 2816, 100601, 100602};
    std::vector<std::pair<std::string, std::vector<ViewerValue>>> sql = {{"delete from LOG", {}}};
    // The number runs on across the writers: TERMINAL_7 gets 1 to 14, TERMINAL_3 gets 15 to 28 and
    // WHEEL_1 gets 29 to 42. Lists sorted by the highest id therefore start with WHEEL_1 and,
    // within a writer, with the highest type.
    int64_t id = 1;
    for (const char* client : {"TERMINAL_7", "TERMINAL_3", "WHEEL_1"}) {
        for (int type : types) {
            sql.push_back({"insert into LOG (LOG_ID, CLIENT_IP, LOG_LEVEL, LOG_MESSAGE) values (?, ?, ?, ?)",
                           {id, std::string(client), int64_t{type}, "type " + std::to_string(type)}});
            ++id;
        }
    }
    // The statements are collected first and handed over in one call, with the delete in front, so
    // rows left by an earlier test cannot mix with these.
    ViewerSql(sql);
}

std::vector<std::string> TypesOf(const std::vector<std::string>& messages)
{
    // Turns "type 1023" back into "1023" by cutting the five characters SeedLogRows puts in front.
    // A message shorter than five characters makes substr throw std::out_of_range, so this works
    // on seeded rows, not on free text.
    std::vector<std::string> types;
    for (const std::string& m : messages)
        types.push_back(m.substr(5));
    return types;
}

TEST_F(LogViewers, EachLogViewerListsItsTypesForTheStationOrForAll)
{
    // The same 42 rows serve all four viewers, which are told apart only by the types they pick.
    // The ranges overlap on purpose in the expectations: 1536 and 1791 belong to the event log as
    // well as to the ticket log.
    SeedLogRows();
    // The filter that lists every writer is 3 in the event log, which has two more filters in
    // between for wheels and platforms, and 1 in the other three. The makers are lambdas taking
    // the fixture because each case needs a different template argument for Make.
    struct Case {
        const char* name;
        std::function<TLogBase*(LogViewers&)> make;
        int allFilter;
        std::vector<std::string> types;   // newest (highest id) first
    } cases[] = {
        {"event log", [](LogViewers& t) -> TLogBase* { return t.Make<TEventLogPanel>(); }, 3,
         {"2816", "2559", "1792", "1791", "1536", "1023"}},
        {"ticket log", [](LogViewers& t) -> TLogBase* { return t.Make<TTicketsLog>(); }, 1,
         {"1791", "1536", "1535", "1280"}},
        {"operator log", [](LogViewers& t) -> TLogBase* { return t.Make<TOperatorLog>(); }, 1, {"2815", "2560"}},
        {"SAS log", [](LogViewers& t) -> TLogBase* { return t.Make<TSASLog>(); }, 1, {"1279", "1024"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Make leaves the new panel in the fixture's viewer, which ShowFor, Column and Title then
        // work on, so the returned pointer is not needed here.
        c.make(*this);
        ShowFor(7, "TERMINAL_7", 0);
        EXPECT_EQ(TypesOf(Column(2)), c.types) << "the station's own rows";
        // The client column is compared for as many rows as there are types, so a row of another
        // writer fails here even when its type happens to be right.
        EXPECT_EQ(Column(1), std::vector<std::string>(c.types.size(), "TERMINAL 7"));
        ShowFor(7, "TERMINAL_7", c.allFilter);
        std::vector<std::string> all;
        // Each writer stored the same types and their ids do not interleave, so the full list is
        // the station's own list three times over: WHEEL_1's block, then TERMINAL_3's, then
        // TERMINAL_7's.
        for (int writer = 0; writer < 3; ++writer)
            all.insert(all.end(), c.types.begin(), c.types.end());
        EXPECT_EQ(TypesOf(Column(2)), all) << "every writer's, newest first";
        EXPECT_EQ(Column(1).front(), "WHEEL 1");
    }
}

TEST_F(LogViewers, EventLogPictureWithItsRows)
{
    // With filter 3 the event log lists 18 of the seeded rows, six for each writer, so the sixth
    // grid row is sure to hold text.
    SeedLogRows();
    guitest::PictureWindow window(screen, 1280, 1024);
    ASSERT_TRUE(window.Ok());
    Make<TEventLogPanel>();
    ShowFor(7, "TERMINAL_7", 3);
    clock.Advance(2000);   // past the fade-in
    const guitest::Shot shot = window.Draw();
    EXPECT_FALSE(shot.Save("event_log").empty());
    // The grid (6, 55; header 40, rows 30): the first and the sixth row hold text, the title too.
    EXPECT_TRUE(Ink(shot, SDL_Rect{6, 55 + 40, 800, 30}));
    // Row n starts at 55 + 40 + (n - 1) * 30, which puts the sixth at y 245. The areas are fixed
    // pixels, so a change to the grid's place, its header or its row height has to be carried over
    // here.
    EXPECT_TRUE(Ink(shot, SDL_Rect{6, 55 + 40 + 5 * 30, 800, 30}));
    EXPECT_TRUE(Ink(shot, SDL_Rect{6, 10, 1200, 40}));
}

TEST_F(LogViewers, TheEventLogsWheelAndPlatformFilters)
{
    std::vector<std::pair<std::string, std::vector<ViewerValue>>> sql = {{"delete from LOG", {}}};
    int64_t id = 1;
    for (const char* client : {"WHEEL_1", "LADY_2", "WHEELS1", "TERMINAL_4", "PLATFORM_3", "192.168.0.7"})
        sql.push_back({"insert into LOG (LOG_ID, CLIENT_IP, LOG_LEVEL, LOG_MESSAGE) values (?, ?, 3, 'x')",
                       {id++, std::string(client)}});
    ViewerSql(sql);
    Make<TEventLogPanel>();
    ShowFor(7, "TERMINAL_7", 1);
    // The pattern is checked as it behaves, with WHEELS1 among the wheels. Its name has no
    // underscore, so it also shows that a name without one reads unchanged beside "LADY 2" and
    // "WHEEL 1".
    EXPECT_EQ(Column(1), (std::vector<std::string>{"WHEELS1", "LADY 2", "WHEEL 1"})) << "LIKE's \"_\" takes WHEELS1";
    ShowFor(7, "TERMINAL_7", 2);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"PLATFORM 3", "TERMINAL 4"}));
    ShowFor(7, "TERMINAL_7", 3);
    // The numeric address has the highest id, so it comes first once nothing is filtered out; it
    // was missing from both the wheels' and the platforms' list.
    EXPECT_EQ(Column(1).front(), "PLAYBOARD 7");
}

TEST_F(LogViewers, TitlesNameTheFilterAndWithAKeyDeckThePayKey)
{
    // Each case is one viewer with one filter and the whole title expected for it. The key deck is
    // switched on in just a few cases, enough to show that the phrase about the PAY key is added
    // behind the filter phrase and is left out without a deck.
    struct Case {
        const char* name;
        std::function<TLogBase*(LogViewers&)> make;
        int filter;
        bool keyDeck;
        std::string title;
    } cases[] = {
        {"event, own", [](LogViewers& t) -> TLogBase* { return t.Make<TEventLogPanel>(); }, 0, false,
         "Event log [ Showing only events for PLATFORM 3 ]"},
        {"event, wheels", [](LogViewers& t) -> TLogBase* { return t.Make<TEventLogPanel>(); }, 1, true,
         "Event log [ Showing only events for WHEELs ] - press [ PAY ] button to change filter"},
        {"event, platforms", [](LogViewers& t) -> TLogBase* { return t.Make<TEventLogPanel>(); }, 2, false,
         "Event log [ Showing events for ALL PLATFORMS ]"},
        {"event, all", [](LogViewers& t) -> TLogBase* { return t.Make<TEventLogPanel>(); }, 3, false,
         "Event log [ Showing ALL events - Filter is OFF ]"},
        {"tickets, own", [](LogViewers& t) -> TLogBase* { return t.Make<TTicketsLog>(); }, 0, false,
         "Ticket log [ Showing only TICKETS for PLATFORM 3 ]"},
        {"tickets, all", [](LogViewers& t) -> TLogBase* { return t.Make<TTicketsLog>(); }, 1, true,
         "Ticket log [ Showing ALL TICKETS - Filter is OFF ] - press [ PAY ] button to change filter"},
        {"operator, own", [](LogViewers& t) -> TLogBase* { return t.Make<TOperatorLog>(); }, 0, false,
         "Operator activity log [ Showing only ACTIVITY on PLATFORM 3 ]"},
        {"operator, all", [](LogViewers& t) -> TLogBase* { return t.Make<TOperatorLog>(); }, 1, false,
         "Operator activity log [ Showing ACTIVITY on ALL PLATFORMS - Filter is OFF ]"},
        {"SAS, own", [](LogViewers& t) -> TLogBase* { return t.Make<TSASLog>(); }, 0, false,
         "SAS log [ Showing only SAS events for PLATFORM 3 ]"},
        {"SAS, all", [](LogViewers& t) -> TLogBase* { return t.Make<TSASLog>(); }, 1, false,
         "SAS log [ Showing ALL SAS events - Filter is OFF ]"},
        {"credit, own", [](LogViewers& t) -> TLogBase* { return t.Make<TCreditLogPanel>(); }, 0, false,
         "Credit log [ Showing only CREDITS for PLATFORM 3 ]"},
        {"credit, all", [](LogViewers& t) -> TLogBase* { return t.Make<TCreditLogPanel>(); }, 1, false,
         "Credit log [ Showing ALL CREDIT events - Filter is OFF ]"},
        {"parameters, own", [](LogViewers& t) -> TLogBase* { return t.Make<TParamLogPanel>(); }, 0, false,
         "Parameter changes log [ Showing changes for PLATFORM 3 ]"},
        {"parameters, game", [](LogViewers& t) -> TLogBase* { return t.Make<TParamLogPanel>(); }, 1, false,
         "Parameter changes log [ Showing only changes for GAME parameters ]"},
        {"parameters, platforms", [](LogViewers& t) -> TLogBase* { return t.Make<TParamLogPanel>(); }, 2, true,
         "Parameter changes log [ Showing changes for all PLATFORMS ] - press [ PAY ] button to change filter"},
        {"parameters, all", [](LogViewers& t) -> TLogBase* { return t.Make<TParamLogPanel>(); }, 3, false,
         "Parameter changes log [ Showing ALL PARAMETER CHANGES - Filter is OFF ]"},
        {"money, own", [](LogViewers& t) -> TLogBase* { return t.Make<TMoneyLogPanel>(); }, 0, false,
         "Money log [ Showing only logs for PLATFORM 3 ]"},
        {"money, all", [](LogViewers& t) -> TLogBase* { return t.Make<TMoneyLogPanel>(); }, 1, false,
         "Money log [ Showing ALL logs - Filter is OFF ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case and before the viewer is made, so a case without a deck does not
        // inherit the one of the case before.
        UseKeyDeck(c.keyDeck ? 0x100 : 0);
        c.make(*this);
        ShowFor(3, "TERMINAL_3", c.filter);
        EXPECT_EQ(Title(), c.title);
        // The entry for the station's own rows is the second in the event and parameter selectors
        // and the first in the others. The choice hangs on the first letter of the case's name,
        // 'e' or 'p', so a new case needs a name that fits its viewer.
        EXPECT_EQ(viewer->GetFilterSelector()->GetItem(c.name[0] == 'e' || c.name[0] == 'p' ? 1 : 0).mCaption,
                  "Only PLATF. 3");
    }
}

// The platforms panel opens its viewers 1080 wide on the full screen and 824 wide on a 1024x768
// one. Where the columns fit they keep their widths; where they do not (the money log's fixed
// columns alone take 888), they shrink so that every column shows, the last ending at the strip's
// edge.
TEST_F(LogViewers, ColumnsShowWholeInsideANarrowerViewer)
{
    // Both directions are checked: at 1080 the first column must still be 180 wide, at 824 it must
    // not be, so columns that shrink without need fail as well as columns that run over the edge.
    const struct {
        int width;
        bool keeps;   // the first column keeps its 180
    } sizes[] = {{1080, true}, {824, false}};
    for (const auto& size : sizes) {
        // An assignment alone would build the new panel before destroying the old one. Resetting
        // first keeps two panels from hanging under the same parent at once.
        viewer.reset();
        viewer = std::make_unique<TMoneyLogPanel>(&screen.top, 0, 0, size.width, 648);
        viewer->Show();
        TDBGrid* grid = viewer->GetGrid(0);
        // The columns share the grid's width less 2 pixels.
        const int strip = grid->getWidth() - 2;
        // The walk adds up the widths and expects each header to start where the one before ended.
        // That rules out gaps and overlaps, and it catches a header button that was not moved when
        // its column's width changed.
        int x = 0;
        for (const auto& column : grid->GetColumns()) {
            EXPECT_GT(column.width, 0) << size.width << ": " << column.field;
            EXPECT_EQ(column.header->getX(), x) << size.width << ": " << column.field;
            EXPECT_EQ(column.header->getWidth(), column.width) << size.width << ": " << column.field;
            x += column.width;
        }
        EXPECT_EQ(x, strip) << size.width << ": the last column ends at the strip's edge";
        // Two truth values are compared: whether the first column is 180 wide, and whether this
        // size should keep it so.
        EXPECT_EQ(grid->GetColumns().front().width == 180, size.keeps) << size.width;
    }
}

// A title that names its filter and the key changing it is wider than the viewer the platforms
// panel opens on a 1024x768 screen (824 wide): it shrinks to its line and reads whole, where the
// centred text had lost both its ends ("...eter changes log [ ... ] - press [ PAY ] button to
// chang"). A title that fits keeps its size.
TEST_F(LogViewers, ALongTitleShrinksToItsLineAndReadsWhole)
{
    guitest::PictureWindow window(screen, 1280, 1024);
    ASSERT_TRUE(window.Ok());
    struct Case {
        const char* picture;
        int width;
        bool keyDeck;   // the title names the PAY key
        bool shrinks;
    };
    // The first two cases have the same long title in two widths, and the third has the title
    // without the key's phrase in the narrow one. Only the long title in the narrow viewer may
    // shrink, so neither the width nor the key deck alone can be the trigger.
    const Case cases[] = {
        {"param_log_title_824", 824, true, true},
        {"param_log_title_1280", 1280, true, false},
        {"param_log_short_title_824", 824, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        UseKeyDeck(c.keyDeck ? 0x100 : 0);
        viewer.reset();
        viewer = std::make_unique<TParamLogPanel>(&screen.top, 0, 0, c.width, 604);
        ShowFor(1, "TERMINAL_1", 0);
        clock.Advance(2000);   // past the fade-in
        const guitest::Shot shot = window.Draw();
        EXPECT_FALSE(shot.Save(c.picture).empty());
        const TStyleLabel* title = viewer->GetTitle();
        gcn::Rectangle drawn;
        // Two widths are compared from here on: "drawn" is the space the label gives its text, and
        // "natural" is what the caption takes in the font's own size.
        title->getTextBounds(drawn, 0, 1, 0, TStyleLabel::kLastBox);
        const int natural = title->getFont()->getWidth(title->getCaption());
        // This checks the case itself before the label's behaviour: the caption has to be wider
        // than its line exactly where shrinking is expected. If fonts or texts change so that it
        // fits, the failure shows here and the sizes of the cases need another look.
        EXPECT_EQ(natural > title->getWidth(), c.shrinks) << title->getCaption();
        EXPECT_GE(drawn.x, 0);
        EXPECT_LE(drawn.x + drawn.width, title->getWidth()) << "cut at the right";
        // A drawn width below the natural one means the letters were made smaller. For a title
        // that fits, the two must not differ that way.
        EXPECT_EQ(drawn.width < natural, c.shrinks) << drawn.width << " of " << natural;
        // The letters as drawn: within the line, and still of a readable height.
        const SDL_Rect line{title->getX(), title->getY(), title->getWidth(), title->getHeight()};
        // The search covers the whole width of the viewer rather than the label alone. Searching
        // within the label would cut the ink box at its sides, and the two checks against its
        // edges could then never fail.
        const SDL_Rect around{0, line.y, c.width, line.h};
        const SDL_Rect ink = guitest::InkBox(shot, shot.At(line.x + 1, line.y + 1), 60, &around);
        // A stop rather than a plain expectation, because an empty box would tell nothing in the
        // comparisons that follow.
        ASSERT_GT(ink.w, 0) << "no title drawn";
        EXPECT_GE(ink.x, line.x);
        EXPECT_LE(ink.x + ink.w, line.x + line.w);
        EXPECT_GE(ink.h, 9) << "letters too small to read";
    }
}

// A message longer than its cell is cut at the viewer's right edge (on the 824 wide viewer of a
// 1024x768 screen above all): the selected row's message reads whole on the lines under the grid,
// wrapped inside the viewer. A message its cell holds leaves the lines empty.
TEST_F(LogViewers, TheSelectedRowsLongMessageReadsWholeUnderTheGrid)
{
    // Three lengths are needed: this one fits the message cell of the 1280 wide viewer but not
    // that of the 824 wide one, the next fits neither, and 'GameClient Enabled.' fits the narrow
    // one already.
    const std::string medium = "INFO: Periodic counters page: meters 205-208 of counter id 6 read for the station and "
                               "the machine";
    const std::string longest = "INFO: === CLIENT LOCKED in General lock! [Level: 2, ID: 1, Desc.: This play station "
                                "is locked. Please call attendant.] --- GAME SUSPENDED --- Online System "
                                "Communication Error !!! Please call the attendant.";
    // The ids run against the order of the cases: the longest message gets 1 and the short one 3,
    // so in a list with the newest first row 0 is the short, row 1 the medium and row 2 the
    // longest message.
    ViewerSql({{"delete from LOG", {}},
               {"insert into LOG (LOG_ID, CLIENT_IP, LOG_LEVEL, LOG_MESSAGE) values (1, 'TERMINAL_7', 1023, ?)",
                {longest}},
               {"insert into LOG (LOG_ID, CLIENT_IP, LOG_LEVEL, LOG_MESSAGE) values (2, 'TERMINAL_7', 1023, ?)",
                {medium}},
               {"insert into LOG (LOG_ID, CLIENT_IP, LOG_LEVEL, LOG_MESSAGE) values (3, 'TERMINAL_7', 1023, "
                "'GameClient Enabled.')",
                {}}});
    guitest::PictureWindow window(screen, 1280, 1024);
    ASSERT_TRUE(window.Ok());
    struct Case {
        const char* picture;
        int width, height;
        int row;             // newest first: the short, the medium, the longest
        bool whole;          // the lines under the grid hold the message
    };
    // The medium message appears in both widths with opposite results. What counts is whether the
    // cell holds the text, not how long the text is.
    const Case cases[] = {
        {"event_log_whole_longest_824", 824, 604, 2, true},
        {"event_log_whole_medium_824", 824, 604, 1, true},
        {"event_log_short_824", 824, 604, 0, false},
        {"event_log_medium_1280", 1280, 1024, 1, false},
        {"event_log_whole_longest_1280", 1280, 1024, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        viewer.reset();
        Make<TEventLogPanel>(c.width, c.height);
        ShowFor(7, "TERMINAL_7", 3);
        clock.Advance(2000);   // past the fade-in
        window.Draw();         // the columns fitted to the rows
        TDBGrid* grid = viewer->GetGrid(0);
        // The cases address rows by number, so a missing or extra row has to stop the test before
        // SelectRow points at the wrong message.
        ASSERT_EQ(grid->GetRowCount(), 3);
        grid->SelectRow(c.row);
        // The text under the grid is compared after a logic pass, in which the viewer takes up the
        // newly selected row; the selection alone is not taken to be enough. The same pair of
        // calls follows below for row 0.
        viewer->logic();
        const std::string message = grid->GetCellText(c.row, 2);
        const TStyleLabel* line = viewer->GetWholeLine();
        ASSERT_NE(line, nullptr);
        // The expected text is read from the grid's own cell, so this compares what the viewer
        // shows twice; where the cell is wide enough the caption has to be empty.
        EXPECT_EQ(line->getCaption(), c.whole ? message : std::string());
        const guitest::Shot shot = window.Draw();
        EXPECT_FALSE(shot.Save(c.picture).empty());
        // Under the grid, above the row buttons, inside the viewer.
        EXPECT_GE(line->getY(), grid->getY() + grid->getHeight());
        EXPECT_LE(line->getY() + line->getHeight(), viewer->GetButton("btnRepeat")->getY());
        EXPECT_LE(line->getX() + line->getWidth(), c.width);
        const SDL_Rect box{line->getX(), line->getY(), line->getWidth(), line->getHeight()};
        // The strip has the height of the lines but the width of the whole viewer, so letters
        // drawn to the left or right of the label are found and not cut off by the search area.
        const SDL_Rect band{0, line->getY(), c.width, line->getHeight()};
        const SDL_Rect ink = guitest::InkBox(shot, shot.At(box.x + 1, box.y + 1), 60, &band);
        if (!c.whole) {
            EXPECT_EQ(ink.w, 0) << "a message its cell holds is not repeated";
            // The rest measures drawn letters, and in these cases there are none to measure.
            continue;
        }
        ASSERT_GT(ink.w, 0) << "no message drawn";
        EXPECT_GE(ink.x, box.x);
        EXPECT_LE(ink.x + ink.w, box.x + box.w) << "cut at the right";
        EXPECT_GE(ink.y, box.y);
        EXPECT_LE(ink.y + ink.h, box.y + box.h) << "below its lines";
        // Another row's message takes its place.
        grid->SelectRow(0);
        viewer->logic();
        EXPECT_EQ(line->getCaption(), "") << "the short row's message fits its cell";
    }
}

TEST_F(LogViewers, PayStepsTheFilterLikeHelp)
{
    // Starting at 3, the last filter, makes the first press wrap round to 0; three more presses
    // walk through the remaining filters back to the start. The action is sent straight to the
    // viewer, so no key press or button has to be simulated.
    Make<TEventLogPanel>();
    ShowFor(7, "TERMINAL_7", 3);
    std::vector<int> walked;
    for (int i = 0; i < 4; ++i) {
        viewer->action(gcn::ActionEvent(viewer.get(), "btnPay"));
        walked.push_back(viewer->GetFilter());
    }
    EXPECT_EQ(walked, (std::vector<int>{0, 1, 2, 3})) << "the selector's order";
}

TEST_F(LogViewers, HostileClientIdsListOnlyThatClientsRows)
{
    // The four ids differ in one character only. Put into the text of a query, the quote would end
    // the literal early; used as LIKE patterns, TERM%7 and TERM_7 would each match the others too,
    // since "%" stands for any run of characters and "_" for any single one.
    const std::vector<std::string> ids = {"TERM'7", "TERM%7", "TERM_7", "TERM\n7"};
    std::vector<std::pair<std::string, std::vector<ViewerValue>>> sql = {
        {"delete from LOG", {}}, {"delete from CREDIT_TRANSFERS", {}}, {"delete from MONETARY", {}}};
    // One id marks a client's rows in all three tables, and the values are that id times 100. The
    // second client therefore owns the message "of TERM%7" and the value 200 in both money tables,
    // and a foreign row is recognised by its value.
    int64_t id = 1;
    for (const std::string& client : ids) {
        // The ids go in as parameters, so the fixture stores them exactly as they are, with quote
        // and newline.
        sql.push_back({"insert into LOG (LOG_ID, CLIENT_IP, LOG_LEVEL, LOG_MESSAGE) values (?, ?, 3, ?)",
                       {id, client, "of " + client}});
        sql.push_back({"insert into CREDIT_TRANSFERS (TRANSFER_ID, FROM_IP, TO_IP, CREDIT_VALUE, CREDIT_TYPE) "
                       "values (?, ?, 'RARAVIZE', ?, 12)",
                       {id, client, id * 100}});
        sql.push_back({"insert into MONETARY (MON_ID, MON_C_ID, CLIENT_IP, MON_DIRECTION, MON_AMOUNT, "
                       "MON_CREDIT_VALUE) values (?, 1001, ?, 'IN', 1, ?)",
                       {id, client, id * 100}});
        ++id;
    }
    ViewerSql(sql);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        const std::string own = std::to_string((i + 1) * 100);
        // The same id is tried in three viewers, each with its own query. Comparing the whole list
        // with a single element catches extra rows as well as a missing one.
        Make<TEventLogPanel>();
        ShowFor(7, ids[i], 0);
        EXPECT_EQ(Field("LOG_MESSAGE"), std::vector<std::string>{"of " + ids[i]});
        Make<TCreditLogPanel>();
        ShowFor(7, ids[i], 0);
        EXPECT_EQ(Field("CREDIT_VALUE"), std::vector<std::string>{own});
        Make<TMoneyLogPanel>();
        ShowFor(7, ids[i], 0);
        EXPECT_EQ(Field("ASSIGNED_CREDIT"), std::vector<std::string>{own});
    }
}

TEST_F(LogViewers, AMenuLanguageRewritesTitlesAndHeadersWhileTheQueriesTextsStayEnglish)
{
    auto* lang = new TLangMessages();
    ASSERT_EQ(lang->Register(app.get(), "LangMessages1", nullptr, -1), 0);
    lang->AddLanguage(11, "English");
    lang->AddLanguage(12, "Deutsch");
    lang->SetCurrentLanguage(11);
    // German texts are given for some message ids and for no filter phrase, page note or status.
    // Whatever has no text here, or comes out of a query, is expected to stay English below.
    const std::pair<int, const char*> german[] = {
        {908, "Ereignisprotokoll"}, {801, "Zeit"}, {807, "Kunde"}, {808, "Meldung"}, {1750, "Vorige Seite"},
        {904, "Geldprotokoll"},     {813, "Status DE"},
    };
    for (const auto& [id, text] : german)
        lang->SetLanguageMessage(12, id, 0, text);
    // Each table gets one row whose shown text is produced by a query: a client address that reads
    // as WHEEL, and a confirmed bill that reads as "PayIN Bill" and "OK".
    ViewerSql({{"delete from LOG", {}},
               {"insert into LOG (LOG_ID, CLIENT_IP, LOG_LEVEL, LOG_MESSAGE) values (1, '192.168.0.254', 3, 'x')", {}},
               {"delete from MONETARY", {}},
               {"insert into MONETARY (MON_ID, MON_C_ID, CLIENT_IP, MON_DIRECTION, MON_AMOUNT, MON_CREDIT_VALUE, "
                "MON_CONFIRMED) values (1, 2010, 'TERMINAL_7', 'IN', 1, 100, 1)",
                {}}});

    Make<TEventLogPanel>();
    ShowFor(7, "TERMINAL_7", 3);
    EXPECT_EQ(Title(), "Event log [ Showing ALL events - Filter is OFF ]");
    // The menu language is set on the class, so it holds for every panel, also for those made
    // later. That is why the test puts it back to -1 at its end.
    TPanelBase::SetMenuLanguage(12);
    viewer->SetCaptions();   // what a change of the menu language runs
    EXPECT_EQ(Title(), "Ereignisprotokoll [ Showing ALL events - Filter is OFF ]");
    TDBGrid* grid = viewer->GetGrid(0);
    EXPECT_EQ(grid->GetHeaderButton(0)->getCaption(), "Zeit");
    EXPECT_EQ(grid->GetHeaderButton(1)->getCaption(), "Kunde");
    EXPECT_EQ(grid->GetHeaderButton(2)->getCaption(), "Meldung");
    // A page caption with a blank is drawn on two lines.
    TStyleButton2* previous = viewer->GetButton("btnEven");
    // "Vorige Seite" is split at its blank: the part before becomes the caption and the part
    // behind it the second line, with the button switched to two lines.
    EXPECT_EQ(previous->GetCaption(), "Vorige");
    EXPECT_EQ(previous->GetRequestedCaptionLine2(), "Seite");
    EXPECT_TRUE(previous->mTwoLines);
    // Showing again builds the query and the title anew, which must not bring the English title
    // back.
    ShowFor(7, "TERMINAL_7", 3);
    EXPECT_EQ(Title(), "Ereignisprotokoll [ Showing ALL events - Filter is OFF ]") << "the query keeps it";
    EXPECT_EQ(Column(1), std::vector<std::string>{"WHEEL"});

    // This viewer is made while German is already chosen, so it has to read the language on its
    // own, without the SetCaptions call the event log needed.
    Make<TMoneyLogPanel>();
    ShowFor(7, "TERMINAL_7", 0);
    EXPECT_EQ(Title(), "Geldprotokoll [ Showing only logs for PLATFORM 7 ]");
    EXPECT_EQ(viewer->GetGrid(0)->GetHeaderButton(6)->getCaption(), "Status DE");
    // The values in the rows are compared in English although the header above them is German:
    // texts made by the query do not follow the menu language.
    EXPECT_EQ(Field("STATUS"), std::vector<std::string>{"OK"});
    EXPECT_EQ(Field("TRANSACTION_TYPE"), std::vector<std::string>{"PayIN Bill"});
    TPanelBase::SetMenuLanguage(-1);
}

// ---------------------------------------------------------------- credit transfers

TEST_F(LogViewers, TheCreditLogNamesEachTransfer)
{
    // One row for each credit type from 10 to 16, with the four texts expected from it. A win is
    // recognised by RARAVIZE as the sender and a bet by RARAVIZE as the receiver, and in both the
    // station is named as the maker. The blanks in front of "WIN" are part of the expected text,
    // and 16 stands for a type without a name.
    struct Row {
        const char* from;
        const char* to;
        int type;
        const char* madeBy;
        const char* subject;
        const char* kind;
        const char* credit;
    } rows[] = {
        {"RARAVIZE", "TERMINAL_7", 12, "TERMINAL 7", "TERMINAL 7", "   WIN", "Non-restricted credit"},
        {"TERMINAL_7", "RARAVIZE", 11, "TERMINAL 7", "TERMINAL 7", "BET", "Cashable credit"},
        {"TERMINAL_7", "TERMINAL_3", 10, "TERMINAL 7", "TERMINAL 7", "", "Restricted credit"},
        {"MONEY_IN", "TERMINAL_7", 13, "Money Transfer", "TERMINAL 7", "Payin", "Fichas"},
        {"192.168.0.7", "TERMINAL_7", 14, "Playboard 7", "TERMINAL 7", "192.168.0.7", "Reserva"},
        {"192.168.0.7", "192.168.0.9", 15, "Playboard 7", "192.168.0.7 192.168.0.9", "192.168.0.7", "Banco"},
        {"TERMINAL_3", "TERMINAL_9", 16, "TERMINAL 3", "TERMINAL 3", "", "Unknown credit type"},
    };
    std::vector<std::pair<std::string, std::vector<ViewerValue>>> sql = {{"delete from CREDIT_TRANSFERS", {}}};
    int64_t id = 1;
    for (const Row& r : rows) {
        // The id also sets the game number and the value, so each row can be told from the others:
        // row 3 has game 5003 and value 30.
        sql.push_back({"insert into CREDIT_TRANSFERS (TRANSFER_ID, FROM_IP, TO_IP, GAME_ID, CREDIT_VALUE, CREDIT_TYPE) "
                       "values (?, ?, ?, ?, ?, ?)",
                       {id, std::string(r.from), std::string(r.to), 5000 + id, id * 10, int64_t{r.type}}});
        ++id;
    }
    ViewerSql(sql);
    Make<TCreditLogPanel>();
    ShowFor(7, "TERMINAL_7", 1);
    const size_t n = std::size(rows);
    // The loop reads the columns by index, so a wrong number of rows must stop the test before it
    // reads past their end.
    ASSERT_EQ(Field("CT_ID").size(), n);
    for (size_t i = 0; i < n; ++i) {
        // The viewer's first row is the last one stored. For i = 0 that is rows[6] with id 7, and
        // the value expected below is (7 - 0) * 10 = 70.
        const Row& r = rows[n - 1 - i];   // highest id first
        SCOPED_TRACE(std::string(r.from) + " -> " + r.to);
        EXPECT_EQ(Field("TRANSACTION_MADE_BY")[i], r.madeBy);
        EXPECT_EQ(Field("SUBJECT_STRING")[i], r.subject);
        EXPECT_EQ(Field("TRANSACTION_TYPE")[i], r.kind);
        EXPECT_EQ(Field("CREDIT_TYPE")[i], r.credit);
        EXPECT_EQ(Field("CREDIT_VALUE")[i], std::to_string((n - i) * 10));
    }
    // From or to the station; a transfer it only made is not its own.
    ShowFor(7, "TERMINAL_7", 0);
    EXPECT_EQ(Field("CT_ID"), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
}

// ---------------------------------------------------------------- money records

TEST_F(LogViewers, TheMoneyLogNamesEachRecord)
{
    // Code 2010 and the outgoing 1001 have a name of their own; the other three rows show their
    // plain direction as the kind. An unconfirmed record (0) reads "Error", while one with no mark
    // at all (null) reads "OK" like a confirmed one.
    struct Row {
        int code;
        const char* direction;
        ViewerValue confirmed;   // "null" for none
        const char* client;
        const char* kind;
        const char* status;
        const char* station;
    } rows[] = {
        {2010, "IN", int64_t{1}, "TERMINAL_7", "PayIN Bill", "OK", "TERMINAL 7"},
        {1001, "OUT", int64_t{1}, "TERMINAL_7", "Handpay Restricted", "OK", "TERMINAL 7"},
        {1007, "IN", int64_t{0}, "TERMINAL_7", "IN", "Error", "TERMINAL 7"},
        {3004, "TRF", std::string("null"), "192.168.0.254", "TRF", "OK", "192.168.0.254"},
        {9999, "OUT", int64_t{1}, "192.168.0.12", "OUT", "OK", "Playboard 12"},
    };
    // The conversion table is brought to a known state whatever it held before: 9999 has no row,
    // and 2010 is worth 5 EUR, updated if it is there and inserted if not.
    ViewerSql({{"delete from MONETARY", {}}, {"delete from MONETARY_CONVERSION where MON_C_ID = 9999", {}},
               {"update or insert into MONETARY_CONVERSION (MON_C_ID, MON_C_COEFFICIENT, MON_VALUE, MON_CURRENCY) values "
                "(2010, 500, 5, 'EUR') matching (MON_C_ID)",
                {}}});
    int64_t id = 1;
    for (const Row& r : rows) {
        // A ViewerValue holding a string marks the null case. The null is then written into the
        // statement and not bound, so the list of values is one shorter: five question marks with
        // five values, against six with six.
        const bool null = std::holds_alternative<std::string>(r.confirmed);
        ViewerSql({{std::string("insert into MONETARY (MON_ID, MON_C_ID, CLIENT_IP, MON_DIRECTION, MON_AMOUNT, "
                                "MON_CREDIT_VALUE, MON_CONFIRMED) values (?, ?, ?, ?, 2, ?, ") +
                        (null ? "null" : "?") + ")",
                    null ? std::vector<ViewerValue>{id, int64_t{r.code}, std::string(r.client),
                                                    std::string(r.direction), id * 100}
                         : std::vector<ViewerValue>{id, int64_t{r.code}, std::string(r.client),
                                                    std::string(r.direction), id * 100, r.confirmed}}});
        ++id;
    }
    Make<TMoneyLogPanel>();
    ShowFor(7, "TERMINAL_7", 1);
    const size_t n = std::size(rows);
    ASSERT_EQ(Field("MON_ID").size(), n);
    for (size_t i = 0; i < n; ++i) {
        // Same reversal as in the credit log: i = 0 reads the record stored last, with id 5 and
        // the value 500.
        const Row& r = rows[n - 1 - i];
        SCOPED_TRACE(std::to_string(r.code) + " " + r.direction);
        EXPECT_EQ(Field("TRANSACTION_TYPE")[i], r.kind);
        EXPECT_EQ(Field("STATUS")[i], r.status);
        EXPECT_EQ(Field("STATION")[i], r.station);
        EXPECT_EQ(Field("ASSIGNED_CREDIT")[i], std::to_string((n - i) * 100));
    }
    // Index n - 1 is the oldest record, code 2010 with an amount of 2, so 2 * 5 gives 10.00. The
    // field holds a point; the grid cell checked next shows the separator of MyUtils in its place.
    EXPECT_EQ(Field("MONEY_VALUE")[n - 1], "10.00") << "two bills of 5";
    EXPECT_EQ(viewer->GetGrid(0)->GetCellText(static_cast<int64_t>(n - 1), 2),
              std::string("10") + MyUtils::DecimalSeparator + "00")
        << "shown with the separator of the station's other figures";
    EXPECT_EQ(Field("CURRENCY")[n - 1], "EUR");
    // Index 0 is the record with code 9999, whose conversion row was deleted above. It must still
    // be listed, with empty texts for value and currency.
    EXPECT_EQ(Field("MONEY_VALUE")[0], "") << "no conversion row: no value";
    EXPECT_EQ(Field("CURRENCY")[0], "");
    ShowFor(7, "TERMINAL_7", 0);
    // The last two records belong to other clients; the three of TERMINAL_7 remain, newest first.
    EXPECT_EQ(Field("MON_ID"), (std::vector<std::string>{"3", "2", "1"}));

    // In the station overview of a 1024x768 screen (824 wide, its columns laid out for 1074): the
    // columns share the strip by what the rows read need, every time and type whole.
    viewer = std::make_unique<TMoneyLogPanel>(&screen.top, 0, 0, 824, 604);
    ShowFor(7, "TERMINAL_7", 1);
    TDBGrid* grid = viewer->GetGrid(0);
    const gcn::Font* font = grid->GetListPart()->getFont();
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(grid->GetRowCount(), static_cast<int>(n));
    int right = 0;
    for (int column = 0; column < 7; ++column) {
        const THeaderButton* header = grid->GetHeaderButton(column);
        right += header->getWidth();
        for (int64_t row = 0; row < grid->GetRowCount(); ++row) {
            const std::string text = grid->GetCellText(row, column);
            // The 5 extra pixels are the room a cell needs around its text. All seven columns are
            // measured for all rows, so widening one column at the cost of another cannot pass
            // unnoticed.
            EXPECT_LE(font->getWidth(text) + 5, header->getWidth()) << "\"" << text << "\" in column " << column;
        }
    }
    // 824 less 6 for the grid's margin and 2 for its strip gives 816. The headers have to add up
    // to exactly that, so columns made wide enough by running over the edge fail.
    EXPECT_EQ(right, 824 - 6 - 2) << "the strip";
}

// ---------------------------------------------------------------- parameter changes

TEST_F(LogViewers, TheParameterLogsFourFilters)
{
    // The ids rise in this order, 1 for "A" up to 6 for "F", and the lists expected below run the
    // other way. TERMINAL_1 and TERMINAL_12 are chosen because one number is the beginning of the
    // other.
    struct Change {
        const char* client;
        const char* message;   // the change's name; an instance known gives "Playboard n: "
    } changes[] = {
        {"TERMINAL_1", "A"}, {"TERMINAL_12", "B"}, {"WHEEL_1", "C"}, {"WHEEL_2", "D"}, {"PLATFORM_5", "E"},
        {"DB", "F"},
    };
    // Both stations get an instance row with their number, which is where the "Playboard n: " in
    // front of a message comes from. They are deleted first, so the inserts do not meet rows of an
    // earlier test.
    std::vector<std::pair<std::string, std::vector<ViewerValue>>> sql = {
        {"delete from CONFIGURATION_LOG", {}},
        {"delete from INSTANCES where INSTANCE_ID in ('TERMINAL_1', 'TERMINAL_12')", {}},
        {"insert into INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER) values ('TERMINAL_1', 'TERMINAL', 1)",
         {}},
        {"insert into INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER) values ('TERMINAL_12', 'TERMINAL', "
         "12)",
         {}},
    };
    int64_t id = 1;
    for (const Change& c : changes) {
        sql.push_back({"insert into CONFIGURATION_LOG (CHANGE_ID, CLIENT_IP, ATTR_NAME, OLD_VALUE, NEW_VALUE) values "
                       "(?, ?, ?, '0', '1')",
                       {id++, std::string(c.client), std::string(c.message)}});
    }
    ViewerSql(sql);
    Make<TParamLogPanel>();
    // Client and platform number are given separately since filter 0 uses both. With "DB" and 1 it
    // lists DB's own change as well as the one of Playboard 1; the other filters give the same
    // rows whichever station asks.
    struct Case {
        int filter;
        const char* client;   // filter 0's station
        int platform;
        std::vector<std::string> clients;
    } cases[] = {
        {3, "TERMINAL_1", 1, {"DATABASE", "PLATFORM 5", "WHEEL 2", "WHEEL 1", "TERMINAL 12", "TERMINAL 1"}},
        // Platform 1 takes its own changes and those of "Playboard 1", not those of Playboard 12.
        {0, "DB", 1, {"DATABASE", "TERMINAL 1"}},
        // A station whose number is not known (-1): only its own; the number's text is no pattern.
        {0, "DB", -1, {"DATABASE"}},
        {1, "TERMINAL_1", 1, {"WHEEL 2", "WHEEL 1"}},
        {2, "TERMINAL_1", 1, {"PLATFORM 5", "TERMINAL 12", "TERMINAL 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("filter " + std::to_string(c.filter));
        ShowFor(c.platform, c.client, c.filter);
        EXPECT_EQ(Field("CLIENT"), c.clients);
    }
    ShowFor(3, "TERMINAL_1", 3);
    // The last row is the oldest, change "A" of TERMINAL_1. Its message is put together from the
    // instance's number, the parameter's name and the old and new value.
    EXPECT_EQ(Field("P_MESSAGE").back(), "Playboard 1: A changed from '0' to '1'");
}

// The parameter log as the station overview shows it (its viewers are the overview's width less 200,
// from 164 down), on a full-HD screen's 1280 x 1024 overview and on a 1024 x 768 screen: the
// attendant who made each change shows whole in the message column on both, the whole change on
// the full-HD one.
TEST_F(LogViewers, TheParameterLogShowsWhoMadeEachChangeWhole)
{
    const std::string attendant = "Key 1 - Demo Attendant";
    const struct {
        const char* name;
        const char* from;
        const char* to;
    } changes[] = {{"PLAYBACK_VOLUME", "75", "80"}, {"SCREEN_SAVER", "30", "60"}, {"TICKET_EXPIRATION", "15", "20"}};
    std::vector<std::pair<std::string, std::vector<ViewerValue>>> sql = {
        {"delete from CONFIGURATION_LOG", {}},
        {"delete from INSTANCES where INSTANCE_ID = 'TERMINAL_1'", {}},
        {"insert into INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER) values ('TERMINAL_1', 'TERMINAL', 1)",
         {}},
    };
    int64_t id = 1;
    // CHANGED_BY holds the station with the attendant in brackets, as in "TERMINAL_1 (Key 1 - Demo
    // Attendant)". The message has to carry the attendant's part, which is what the loop below
    // looks for.
    for (const auto& c : changes)
        sql.push_back({"insert into CONFIGURATION_LOG (CHANGE_ID, CLIENT_IP, ATTR_NAME, CHANGED_BY, OLD_VALUE, "
                       "NEW_VALUE) values (?, 'TERMINAL_1', ?, ?, ?, ?)",
                       {id++, std::string(c.name), "TERMINAL_1 (" + attendant + ")", std::string(c.from),
                        std::string(c.to)}});
    ViewerSql(sql);
    guitest::PictureWindow window(screen, 1280, 1024);
    ASSERT_TRUE(window.Ok());
    // The viewers come out as 1080 x 860 and 824 x 604. The narrow one is allowed to cut a
    // message, but not before the attendant's name has ended.
    const struct {
        const char* picture;
        int width, height;
        bool whole;   // every message shows whole
    } sizes[] = {{"param_log_1920x1080", 1280 - 200, 1024 - 164, true},
                 {"param_log_1024x768", 1024 - 200, 768 - 164, false}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.picture);
        viewer = std::make_unique<TParamLogPanel>(&screen.top, 0, 0, size.width, size.height);
        ShowFor(1, "TERMINAL_1", 3);
        clock.Advance(2000);   // past the fade-in
        // Drawn before the widths are read, because the draw fits the columns to the rows; widths
        // read earlier would be those from before the fitting.
        const guitest::Shot shot = window.Draw();
        EXPECT_FALSE(shot.Save(size.picture).empty());
        TDBGrid* grid = viewer->GetGrid(0);
        const TDBGrid::Column& message = grid->GetColumns().at(2);
        gcn::Font* font = grid->GetListPart()->getFont();
        ASSERT_NE(font, nullptr);
        const std::vector<std::string> messages = Column(2);
        ASSERT_EQ(messages.size(), std::size(changes));
        for (const std::string& text : messages) {
            // Finds where the attendant's name starts in the message. The text is then measured
            // from its beginning to the end of the name, since whatever stands in front also takes
            // room in the cell.
            const size_t end = text.find(attendant);
            ASSERT_NE(end, std::string::npos) << text;
            // The cell's text starts 4 pixels into the column and is cut at its edge.
            EXPECT_LE(font->getWidth(text.substr(0, end + attendant.size())) + 4, message.width - 1) << text;
            if (size.whole) {
                EXPECT_LE(font->getWidth(text) + 4, message.width - 1) << text;
            }
        }
        // The panel goes before the next size is built, so the second picture does not have the
        // larger viewer under it.
        viewer.reset();
    }
}

// ---------------------------------------------------------------- the totals of all stations

// Noon UTC of a day (the tests run the totals on UTC).
std::time_t TotalsNoon(int year, int month, int day)
{
    // struct tm counts years from 1900 and months from 0, so January 2025 is 125 and 0. timegm
    // reads the fields as UTC whatever the process's time zone, and noon keeps a shift of some
    // hours from changing the day.
    std::tm at{};
    at.tm_year = year - 1900;
    at.tm_mon = month - 1;
    at.tm_mday = day;
    at.tm_hour = 12;
    return timegm(&at);
}

void TotalsOnUtc()
{
    // The C library takes up the changed TZ with tzset. The setting belongs to the whole process
    // and stays in force after the test that made it.
    setenv("TZ", "", 1);
    tzset();
}

// The argument LOG_TOTALS_ALL was called with last ("<none>" when never).
std::string TotalsLastCallArgs()
{
    // A connection and a transaction of its own read what the viewer's query left committed,
    // independent of the viewer's data set.
    IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(connection);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(connection, tr);
    // The highest CALL_ID is the latest call, and "first 1" keeps the answer to a single row. If
    // there is none, Fetch fails and the text set below is returned unchanged.
    st->Prepare("select first 1 ARGS from LOG_VIEWER_CALLS where OBJECT_NAME = 'LOG_TOTALS_ALL' order by CALL_ID "
                "descending");
    st->Execute();
    std::string args = "<none>";
    if (st->Fetch())
        st->Get(1, args);
    tr->Commit();
    connection->Disconnect();
    return args;
}

// Fixture for the totals panel. The clock stands at 15 January 2025 and moves only when a test
// moves it, so months, years and delays are all under the test's control. The usual path is Make,
// ShowTotals, then ChoosePeriod with Tick and Settle before the rows are read.
class TotalsAllLog : public LogViewers {
protected:
    void SetUp() override
    {
        // Comes before the base's set-up, so whatever that creates already works with the changed
        // time zone.
        TotalsOnUtc();
        LogViewers::SetUp();
        // A skip in the base's set-up leaves just that function and control comes back here.
        // Without this check the lines below would go on in a test that is not going to run.
        if (IsSkipped())
            return;
        // The currency shows up in every title and the serial number in the footer, so the tests
        // below spell out both values.
        app->SetParam("BILL_CURRENCY", "EUR");
        app->SetParam("SERIAL_NUMBER", "SN-4711");
        clock.SetNow(TotalsNoon(2025, 1, 15));
    }
    // The cast is unchecked, so it holds only as long as the fixture's viewer is a TTotalsAllLog,
    // which is what each test of this fixture makes. Without a viewer it gives null.
    TTotalsAllLog* Totals() const { return static_cast<TTotalsAllLog*>(viewer.get()); }
    void Tick(uint32_t ms)
    {
        // Time passes first, then the tasks that are due run once. A task that starts another one
        // needs a second Tick, as the new delay begins with that run; this is why tests tick once
        // for the period's delay and once for the refresh's.
        clock.Advance(ms);
        app->ProcessTask(0);
    }
    // The selector moved to that period, as the operator's touch leaves it, and the logic pass.
    void ChoosePeriod(int period)
    {
        // With the panel in use this leaves a delayed refresh waiting and runs no query yet. Tests
        // either tick past kPeriodDelayMs or call BuildQuery themselves.
        viewer->GetFilterSelector()->SelectValue("", period);
        viewer->logic();
    }
    // The event has no source widget, so the panel has to act on the id alone.
    void Press(const std::string& id) { viewer->action(gcn::ActionEvent(nullptr, id)); }
    // Waits until every refresh handed over came in.
    void Settle()
    {
        // The poll runs the deferred draw methods itself, since no draw loop does so in these
        // tests. Equal counters mean that every refresh started has ended, also when several
        // overlap, and the data set must have stopped loading before its rows are read.
        ASSERT_TRUE(stationtest::WaitFor([&] {
            app->ExecuteDeferredDrawMethods(nullptr);
            return viewer->GetRefreshesSettled() == viewer->GetRefreshesStarted() && !viewer->GetDataSet()->IsLoading();
        })) << "the rows of the refresh";
    }
    // A show, with its refresh run and its rows in.
    void ShowTotals()
    {
        viewer->Show();
        // One millisecond beyond the delay, so the refresh that Show asked for is surely due.
        Tick(TLogBase::kRefreshDelayMs + 1);
        Settle();
    }
    // The period's number is also its index in the selector: 0 for the totals, 1 to 6 for months
    // back from the current one and 7 onwards for years.
    std::string Caption(int period) const { return viewer->GetFilterSelector()->GetItem(period).mCaption; }
    int64_t BoundArgument() const
    {
        const auto& params = viewer->GetDataSet()->GetParams();
        // -1 stands for anything but exactly one bound integer. The expected arguments are 0 or
        // more, so it cannot be taken for a right answer.
        return params.size() == 1 && std::holds_alternative<int64_t>(params[0]) ? std::get<int64_t>(params[0]) : -1;
    }
};

TEST_F(TotalsAllLog, ThePeriodsArgumentIsTheSlotOfTheMonthOrYearOfTheQueryAndIsBound)
{
    Make<TTotalsAllLog>();
    viewer->setVisible(true);
    const struct {
        int year, month, period;
        int64_t argument;
    } cases[] = {
        {2025, 1, 1, 7000},  {2024, 6, 1, 6000}, {2024, 7, 1, 7000}, {2024, 12, 1, 6000}, {2025, 1, 2, 6000},
        {2025, 3, 6, 10000},  {2024, 7, 6, 8000}, {2024, 5, 7, 5000}, {2025, 5, 7, 1000},  {2025, 5, 8, 5000},
        {2025, 5, 11, 2000}, {2025, 5, 0, 0},
    };
    for (const auto& c : cases) {
        clock.SetNow(TotalsNoon(c.year, c.month, 15));
        ChoosePeriod(c.period);
        // Called directly, so the argument can be checked without waiting for a delay or for rows.
        viewer->BuildQuery(false);
        EXPECT_EQ(BoundArgument(), c.argument) << "period " << c.period << " in " << c.month << "/" << c.year;
        const std::string& sql = viewer->GetDataSet()->GetSQL();
        // The text searched for is 23 characters long, so finding it at size() - 23 means the
        // statement ends with it and holds a question mark where the argument goes.
        EXPECT_EQ(sql.rfind(" from LOG_TOTALS_ALL(?)"), sql.size() - 23) << "nothing spliced into the text";
    }
}

TEST_F(TotalsAllLog, CaptionsAndTitleNameThePeriodTheArgumentSelectsAcrossAMonthsEnd)
{
    Make<TTotalsAllLog>();
    // Seen from January 2025, period 1 is the current month, so period 3 is two months back and
    // period 6 five, across the year's end. Period 7 is the current year and 11 the fourth before
    // it.
    const std::pair<int, const char*> january[] = {{0, "TOTALS"},     {1, "January"},    {2, "December"},
                                                   {3, "November"},   {6, "August"},     {7, "Year 2025"},
                                                   {8, "Year 2024"},  {11, "Year 2021"}};
    for (const auto& [period, caption] : january)
        EXPECT_EQ(Caption(period), caption) << period;
    viewer->setVisible(true);
    const std::string head = "Totals detail log [values are in EUR where applicable] - Page 1 of 10";
    // The whole-life title comes last in the list, after a year, to show that the phrase for a
    // period disappears again.
    const std::pair<int, std::string> titles[] = {{2, head + "  for December 2024"},
                                                  {3, head + "  for November 2024"},
                                                  {1, head + "  for January 2025"},
                                                  {8, head + "  for Year 2024"},
                                                  {0, head}};
    for (const auto& [period, title] : titles) {
        ChoosePeriod(period);
        viewer->BuildQuery(false);
        EXPECT_EQ(Title(), title);
    }

    // February comes while the menu is open: the next show names the months as they now are, and
    // the title the month whose slot is read.
    ChoosePeriod(3);
    clock.SetNow(TotalsNoon(2025, 2, 1));
    // Period 3 stays chosen but now lies two months before February, so caption, title and
    // argument must move together from November to December 2024. A caption kept from January
    // beside a new argument would name the wrong month.
    viewer->Show();
    EXPECT_EQ(Caption(1), "February");
    EXPECT_EQ(Caption(3), "December");
    EXPECT_EQ(Title(), head + "  for December 2024");
    EXPECT_EQ(BoundArgument(), 6000) << "December's slot";
}

TEST_F(TotalsAllLog, TenPagesUnderOneTitleWithTheExitShown)
{
    Make<TTotalsAllLog>();
    ASSERT_EQ(viewer->GetGridCount(), 10);
    // The number of columns on each of the ten pages. A column added to or taken from a page has
    // to be entered here.
    const size_t columns[] = {7, 6, 10, 6, 7, 7, 9, 10, 14, 12};
    for (int page = 0; page < 10; ++page) {
        TDBGrid* grid = viewer->GetGrid(page);
        EXPECT_EQ(grid->GetColumns().size(), columns[page]) << "page " << page + 1;
        EXPECT_EQ(grid->GetHeaderButton(0)->getCaption(), "Station");
        EXPECT_EQ(grid->getX(), 21);
        EXPECT_EQ(grid->getY(), 55);
        EXPECT_EQ(grid->getWidth(), 1240);
        EXPECT_EQ(grid->getHeight(), 875);
        int used = 0;
        for (const auto& column : grid->GetColumns())
            used += column.width;
        // 1240 less the 2 pixels the columns do not use.
        EXPECT_EQ(used, 1238) << "the last column takes the rest, page " << page + 1;
    }
    EXPECT_EQ(viewer->GetGrid(8)->GetColumns().back().field, "RES_TOTAL_BILLS_2000");
    EXPECT_TRUE(viewer->GetGrid(0)->GetColumns()[1].currency);
    EXPECT_FALSE(viewer->GetGrid(0)->GetColumns()[6].currency) << "the payback is text";

    ShowTotals();
    // From page 1, index 0, three steps forward lead to index 3, which the title counts as page 4.
    for (int i = 0; i < 3; ++i)
        Press("btnOdd");
    EXPECT_EQ(viewer->GetCurrentGrid(), 3);
    EXPECT_EQ(Title(), "Totals detail log [values are in EUR where applicable] - Page 4 of 10");
    TStyleButton2* exit = viewer->GetButton("btnClear");
    ASSERT_TRUE(exit->isVisible());
    EXPECT_TRUE(exit->IsActive());
}

// The panel ends at the screen's edges (1280x1024 or 1024x768): on both every page lies inside it,
// its columns fill the grid and each header line reads whole in its column (4 pixels each side).
TEST_F(TotalsAllLog, EveryPageInsideTheScreenWithItsHeadersWhole)
{
    const struct {
        int width, height;
    } screens[] = {{1280, 1024}, {1024, 768}};
    for (const auto& s : screens) {
        viewer.reset();
        viewer = std::make_unique<TTotalsAllLog>(&screen.top, 0, 0, s.width, s.height);
        const std::string where = std::to_string(s.width) + "x" + std::to_string(s.height);
        for (int page = 0; page < viewer->GetGridCount(); ++page) {
            TDBGrid* grid = viewer->GetGrid(page);
            const std::string at = where + ", page " + std::to_string(page + 1);
            EXPECT_LE(grid->getX() + grid->getWidth(), s.width) << at;
            // The 88 pixels are the footer's. On 1024 lines that leaves 936, the y at which the
            // footer's labels stand, and the grid there ends at 55 + 875 = 930.
            EXPECT_LE(grid->getY() + grid->getHeight(), s.height - 88) << at << ": above the footer";
            int used = 0;
            for (const auto& column : grid->GetColumns()) {
                used += column.width;
                gcn::Font* font = column.header->getFont();
                ASSERT_NE(font, nullptr) << at;
                // Both header lines are measured separately, as each has the column's full width
                // to itself; an empty second line needs just the margins.
                for (const std::string& line : {column.header->getCaption(), column.header->GetLine2()})
                    EXPECT_LE(font->getWidth(line) + 8, column.width) << at << ": \"" << line << "\"";
            }
            EXPECT_EQ(used, grid->getWidth() - 2) << at << ": the columns fill the grid";
        }
        for (TStyleLabel* label : {Totals()->GetSerialLabel(), viewer->GetDateLabel()})
            EXPECT_LE(label->getX() + label->getWidth(), s.width) << where;
    }
}

TEST_F(TotalsAllLog, ChangesOfPeriodRunOneQueryHalfASecondAfterTheLastAndHelpGoesToTotalsAtOnce)
{
    Make<TTotalsAllLog>();
    ShowTotals();
    // Refreshes are counted from here, so the one run by ShowTotals does not enter into the sums
    // below.
    const uint64_t before = viewer->GetRefreshesStarted();
    ChoosePeriod(1);
    Tick(200);
    ChoosePeriod(2);
    Tick(200);
    ChoosePeriod(3);
    EXPECT_TRUE(Totals()->RefreshPending());
    // Now 490 ms have passed since the last change but 890 ms since the first. A delay that was
    // not started again with each change would have run its query by now.
    Tick(490);
    EXPECT_EQ(viewer->GetRefreshesStarted(), before) << "still waiting for the operator";
    EXPECT_EQ(Title().find(" for "), std::string::npos) << "the title names the old period until the query";
    // This makes 510 ms since the last change, past the half second.
    Tick(20);
    EXPECT_FALSE(Totals()->RefreshPending()) << "the handle goes with the run";
    // The 19 characters are the length of "  for November 2024" with its two leading blanks.
    EXPECT_EQ(Title().substr(Title().size() - 19), "  for November 2024");
    // The period's delay has now passed on to the ordinary refresh, which has a delay of its own.
    // Three changes must end in a single query, for the last of them.
    Tick(TLogBase::kRefreshDelayMs + 1);
    EXPECT_EQ(viewer->GetRefreshesStarted(), before + 1);
    Settle();
    EXPECT_EQ(TotalsLastCallArgs(), "11000") << "November's slot";

    // HELP: back to the whole life at once; the period change still waiting is dropped.
    ChoosePeriod(7);
    ASSERT_TRUE(Totals()->RefreshPending());
    Press("btnHelp");
    EXPECT_EQ(viewer->GetFilter(), 0);
    EXPECT_EQ(viewer->GetFilterSelector()->GetSelectedId(), 0);
    EXPECT_FALSE(Totals()->RefreshPending());
    Tick(TLogBase::kRefreshDelayMs + 1);
    // Waits beyond the point where the dropped change would have run. The count has to stay at one
    // more than before, otherwise the year would overwrite the totals.
    Tick(TTotalsAllLog::kPeriodDelayMs + 100);
    EXPECT_EQ(viewer->GetRefreshesStarted(), before + 2) << "one query, at once";
    Settle();
    EXPECT_EQ(TotalsLastCallArgs(), "0");

    // A panel closed with a change waiting leaves nothing behind that runs.
    ChoosePeriod(9);
    ASSERT_TRUE(Totals()->RefreshPending());
    // The panel is destroyed with its delayed refresh still waiting. The two ticks after it go
    // past both delays, and a task left behind would then run on a panel that no longer exists.
    viewer.reset();
    Tick(TTotalsAllLog::kPeriodDelayMs + 100);
    Tick(TLogBase::kRefreshDelayMs + 1);
}

TEST_F(TotalsAllLog, TheLastRowIsBoldOnEveryPageAndTheComputedColumnsReadTheProcedure)
{
    ViewerSql({
        {"delete from MONETARY", {}},
        {"delete from CREDIT_TRANSFERS", {}},
        {"delete from INSTANCES where INSTANCE_ID = 'TERMINAL_61'", {}},
        {"insert into INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER) values ('TERMINAL_61', 'TERMINAL', "
         "61)",
         {}},
        {"insert into MONETARY (MON_ID, MON_C_ID, CLIENT_IP, MON_DIRECTION, MON_AMOUNT, MON_CREDIT_VALUE) values (?, "
         "2010, 'TERMINAL_61', 'IN', 1, 500)",
         {int64_t{920001}}},
        {"insert into MONETARY (MON_ID, MON_C_ID, CLIENT_IP, MON_DIRECTION, MON_AMOUNT, MON_CREDIT_VALUE) values (?, "
         "1001, 'TERMINAL_61', 'OUT', 1, 200)",
         {int64_t{920002}}},
        {"insert into CREDIT_TRANSFERS (TRANSFER_ID, FROM_IP, TO_IP, CREDIT_VALUE, CREDIT_TYPE) values (920001, "
         "'TERMINAL_61', 'RARAVIZE', 400, 12)",
         {}},
        {"insert into CREDIT_TRANSFERS (TRANSFER_ID, FROM_IP, TO_IP, CREDIT_VALUE, CREDIT_TYPE) values (920002, "
         "'RARAVIZE', 'TERMINAL_61', 100, 12)",
         {}},
        // The meters that counted those records (the whole life's totals read the meters): in, out,
        // bets, wins, bills and the attendant's handpay.
        {"delete from DIGITAL_COUNTERS where CLIENT_IP = 'TERMINAL_61'", {}},
    });
    // Values are stored in hundredths. Bets of 400 and wins of 100 read as 4 and 1, the profit as
    // 3 and the payback as 100 / 400 = 25.00 percent.
    for (const auto& [index, value] : std::vector<std::pair<int64_t, int64_t>>{
             {51, 500}, {52, 200}, {53, 400}, {54, 100}, {322, 500}, {504, 200}})
        ViewerSql({{"insert into DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE) values ('TERMINAL_61', ?, ?)",
                    {index, value}}});
    Make<TTotalsAllLog>();
    ShowTotals();
    ASSERT_EQ(log->Count("Log viewer"), 0) << "the procedure gives every column of the select list";
    EXPECT_EQ(TotalsLastCallArgs(), "0");
    const std::vector<std::string> ids = Field("RES_CLIENT_IP");
    const int64_t rows = static_cast<int64_t>(ids.size());
    // At least one station and the TOTAL row below it, which the procedure gives as an ordinary
    // row with the id "TOTAL".
    ASSERT_GE(rows, 2);
    EXPECT_EQ(ids.back(), "TOTAL");
    // The database may hold other stations too, so the row is looked up by its id and not expected
    // at a fixed place.
    size_t at = 0;
    while (at < ids.size() && ids[at] != "TERMINAL_61")
        ++at;
    ASSERT_LT(at, ids.size());
    const std::pair<const char*, const char*> values[] = {
        {"RES_CLIENT_CAPTION", "TERMINAL 61"}, {"RES_TOTAL_BETS", "4"},
        {"RES_TOTAL_WINS", "1"},               {"RES_TOTAL_PROFIT", "3"},
        {"RES_HANDPAY", "2"},                  {"RES_ATTENDANT_PAID_CANCELLED", "2"},
        {"RES_PAYBACK_PERCENT", "25.00"},      {"RES_BILL_IN", "5"},
    };
    for (const auto& [field, value] : values)
        EXPECT_EQ(Field(field)[at], value) << field;
    // The payback (a text from the query) reads with the separator of the money beside it.
    EXPECT_EQ(viewer->GetGrid(0)->GetCellText(static_cast<int64_t>(at), 6),
              std::string("25") + MyUtils::DecimalSeparator + "00");

    // The two row numbers count differently: with 5 rows the last one is bold row 5 but selected
    // row 4.
    for (int page = 0; page < 10; ++page)
        EXPECT_EQ(viewer->GetGrid(page)->GetListPart()->mBoldRow, rows) << "page " << page + 1;
    EXPECT_EQ(viewer->GetGrid(0)->GetSelectedRow(), rows - 1);
    // The selection has to follow to the next page, as all pages show different columns of the
    // same rows.
    Press("btnOdd");
    EXPECT_EQ(viewer->GetGrid(1)->GetSelectedRow(), rows - 1) << "the page switch carries the row";
    EXPECT_EQ(Title(), "Totals detail log [values are in EUR where applicable] - Page 2 of 10");

    // A month: the stations' meters of the month's slot (January's, 7000). TERMINAL_61's slot counts
    // January 2025; TERMINAL_62's still holds July 2024 (same slot), which is no figure of January.
    ViewerSql({
        {"delete from DIGITAL_COUNTERS where CLIENT_IP in ('TERMINAL_61', 'TERMINAL_62')", {}},
        {"delete from INSTANCES where INSTANCE_ID = 'TERMINAL_62'", {}},
        {"insert into INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER) values ('TERMINAL_62', 'TERMINAL', "
         "62)",
         {}},
    });
    // A meter of the slot is the slot plus the meter's index, such as 7053 for the bets known as
    // 53 above. The entry at -1007 holds the year and month the slot counts, 202501 or 202407. The
    // 123456 at plain 53 is a whole-life figure that must not turn up in January's row.
    const struct {
        const char* client;
        int64_t index, value;
    } meters[] = {{"TERMINAL_61", -1007, 202501}, {"TERMINAL_61", 7051, 1500}, {"TERMINAL_61", 7053, 900},
                  {"TERMINAL_61", 7054, 300},    {"TERMINAL_61", 7300, 4},    {"TERMINAL_61", 7338, 2},
                  {"TERMINAL_62", -1007, 202407}, {"TERMINAL_62", 7053, 5000}, {"TERMINAL_61", 53, 123456}};
    for (const auto& m : meters)
        ViewerSql({{"insert into DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE) values (?, ?, ?)",
                    {std::string(m.client), m.index, m.value}}});
    ChoosePeriod(1);
    // The first tick runs the waiting change of period, the second the refresh which that run asks
    // for.
    Tick(TTotalsAllLog::kPeriodDelayMs + 1);
    Tick(TLogBase::kRefreshDelayMs + 1);
    Settle();
    EXPECT_EQ(TotalsLastCallArgs(), "7000");
    const std::vector<std::string> months = Field("RES_CLIENT_IP");
    const int64_t monthRows = static_cast<int64_t>(months.size());
    // Gives months.size() for an id that is not listed, which the two checks below turn into a
    // stop before it is used as an index.
    auto rowOf = [&](const std::string& id) {
        return static_cast<size_t>(std::find(months.begin(), months.end(), id) - months.begin());
    };
    const size_t a = rowOf("TERMINAL_61"), b = rowOf("TERMINAL_62");
    ASSERT_LT(a, months.size());
    ASSERT_LT(b, months.size());
    // Again in hundredths for money: 900 and 300 read as 9 and 3, and 300 / 900 gives 33.33
    // percent. Games and bills are counts and read as stored.
    const std::pair<const char*, const char*> january[] = {
        {"RES_TOTAL_IN", "15"},        {"RES_TOTAL_BETS", "9"},  {"RES_TOTAL_WINS", "3"},
        {"RES_TOTAL_PROFIT", "6"},     {"RES_GAMES_PLAYED", "4"}, {"RES_TOTAL_BILLS_100", "2"},
        {"RES_PAYBACK_PERCENT", "33.33"},
    };
    for (const auto& [field, value] : january)
        EXPECT_EQ(Field(field)[a], value) << field;
    // The station keeps its row but reads 0; taken over by mistake, the 5000 from July would read
    // as 50 and be added to the total as well.
    EXPECT_EQ(Field("RES_TOTAL_BETS")[b], "0") << "a slot still counting July 2024";
    EXPECT_EQ(Field("RES_TOTAL_BETS").back(), "9") << "the TOTAL row";
    EXPECT_EQ(viewer->GetGrid(9)->GetListPart()->mBoldRow, monthRows);
}

TEST_F(TotalsAllLog, FirstPagePictureAt1280x1024)
{
    guitest::PictureWindow window(screen, 1280, 1024);
    ASSERT_TRUE(window.Ok());
    // Set before the viewer is made, since the label for this date is created along with the
    // panel.
    app->SetParam("RAM_CLEAR_DATE", "2024-11-03 14:25:59");
    Make<TTotalsAllLog>();
    ShowTotals();
    ASSERT_GE(viewer->GetGrid(0)->GetRowCount(), 1);
    clock.Advance(2000);   // past the fade-in
    const guitest::Shot shot = window.Draw();
    EXPECT_FALSE(shot.Save("totals_all_page1").empty());
    // Page 1 at 21, 55 with its two-line header of 40 and rows of 30; the footer's labels at y 936.
    EXPECT_TRUE(Ink(shot, SDL_Rect{21, 55, 1200, 40})) << "the header";
    EXPECT_TRUE(Ink(shot, SDL_Rect{21, 55 + 40, 1200, 30})) << "the first row";
    EXPECT_TRUE(Ink(shot, SDL_Rect{0, 930, 400, 40})) << "Counting from";
    EXPECT_TRUE(Ink(shot, SDL_Rect{900, 930, 380, 40})) << "the serial number";
}

TEST_F(TotalsAllLog, TheFooterNamesTheStationAndWhenItsMetersStarted)
{
    const struct {
        const char* clearDate;
        const char* label;   // null: no label
    } cases[] = {
        {"2024-11-03 14:25:59", "Counting from: 2024-11-03 14:25"},
        {"2024-11-03", "Counting from: 2024-11-03"},
        {"", nullptr},
    };
    // The date is cut after the minutes, so 14:25:59 reads 14:25 without rounding, and a date
    // without a time stays as it is. A new viewer is made for each case because the label is
    // settled when the panel is created.
    for (const auto& c : cases) {
        app->SetParam("RAM_CLEAR_DATE", c.clearDate);
        Make<TTotalsAllLog>();
        TStyleLabel* label = Totals()->GetCountingFromLabel();
        if (c.label == nullptr) {
            EXPECT_EQ(label, nullptr) << "empty date";
        } else {
            ASSERT_NE(label, nullptr) << c.clearDate;
            EXPECT_EQ(label->getCaption(), c.label);
            EXPECT_EQ(label->getY(), 936);
        }
    }

    auto* lang = new TLangMessages();
    ASSERT_EQ(lang->Register(app.get(), "LangMessages1", nullptr, -1), 0);
    lang->AddLanguage(11, "English");
    lang->AddLanguage(12, "Deutsch");
    lang->SetCurrentLanguage(11);
    // Message 800 is the caption in front of the number. The number itself comes from the
    // station's parameter and must stay the same when the language changes.
    lang->SetLanguageMessage(12, 800, 0, "Seriennummer");
    Make<TTotalsAllLog>();
    ShowTotals();
    TStyleLabel* serial = Totals()->GetSerialLabel();
    EXPECT_EQ(serial->getCaption(), "Serial Number: SN-4711");
    EXPECT_EQ(serial->getX(), 900);
    EXPECT_EQ(serial->getY(), 936);
    EXPECT_TRUE(viewer->GetDateLabel()->isVisible());
    TPanelBase::SetMenuLanguage(12);
    viewer->SetCaptions();   // what a change of the menu language runs
    // The pointer taken before the change still serves: SetCaptions rewrites the text of the label
    // that is there and does not create another.
    EXPECT_EQ(serial->getCaption(), "Seriennummer: SN-4711");
    // Puts the setting shared by all panels back, so tests that run later start without a chosen
    // menu language.
    TPanelBase::SetMenuLanguage(-1);
}

} // namespace
