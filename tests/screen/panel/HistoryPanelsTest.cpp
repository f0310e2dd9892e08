// The last-games viewer (ring steps, keys in player and full mode, controls by position, pictures
// and their text entries, hostile files), its round log on Firebird, the jackpot history and the
// hot and cold numbers panel, on the game core and the test database; pictures need a window
// (Xvfb).
#include "screen/panels/TPlayerPanels.h"

#include "db/TDBDataSet.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "gui/comp/TDBGrid.h"
#include "gui/comp/TDBGridListBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleRadioButton.h"
#include "WindowGui.h"
#include "BottomPanelFixture.h"
#include "screen/panels/LastGamesFiles.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "support/fwk/TempDir.h"
#include "support/gui/Resources.h"

#include <png.h>

#include <SDL_ttf.h>

#include <guichan/actionevent.hpp>
#include <guichan/key.hpp>
#include <guichan/keyevent.hpp>
#include <guichan/mouseevent.hpp>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// ---- the ring steps -------------------------------------------------------------------------------

struct StepCase {
    // The control's label; it only selects which Step function the loop below calls, and the
    // number in it is not parsed.
    const char* step;
    // The slot (0 to ring - 1), the place in age order (1 oldest, ring newest) and the ring size.
    // The two wrap independently, so a case can cross the end of one while the other stays in
    // range.
    int index, position, ring;
    int wantIndex, wantPosition;
};

TEST(LastGamesViewerSteps, WrapBetweenTheEndsOfTheRing)
{
    // Ten older is ten single StepOlder calls, with std::tie writing each result back into the
    // by-value parameters. From slot 3 of 500, three steps reach 0, the fourth wraps to 499 and
    // the tenth lands on 493, while the position falls plainly from 500 to 490.
    auto tenOlder = [](int i, int p, int ring) {
        for (int k = 0; k < 10; ++k)
            std::tie(i, p) = TLastGamesPanel::StepOlder(i, p, ring);
        return std::pair<int, int>{i, p};
    };
    // Ten newer from slot 495 wraps to 5, and one older from position 1 goes to position 500. The
    // last case has a ring size of 0: the step must still give 1, 1 with no wrap.
    const StepCase cases[] = {
        {"-10", 3, 500, 500, 493, 490}, {"+10", 495, 490, 500, 5, 500}, {"-1", 0, 1, 500, 499, 500},
        {"+1", 499, 500, 500, 0, 1},    {"-1", 7, 300, 500, 6, 299},     {"+1", 0, 0, 0, 1, 1},
    };
    for (const StepCase& c : cases) {
        std::pair<int, int> got;
        const std::string step = c.step;
        if (step == "-10")
            got = tenOlder(c.index, c.position, c.ring);
        else if (step == "+10")
            got = TLastGamesPanel::StepTenNewer(c.index, c.position, c.ring);
        else if (step == "-1")
            got = TLastGamesPanel::StepOlder(c.index, c.position, c.ring);
        else
            got = TLastGamesPanel::StepNewer(c.index, c.position, c.ring);
        EXPECT_EQ(got, (std::pair<int, int>{c.wantIndex, c.wantPosition})) << step << " from " << c.index;
    }
}

// ---- fixture -----------------------------------------------------------------------------------

// Writes a picture with the given text entries (keyword, text) through libpng.
void WritePicture(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // The writer's own job is used instead of a hand-made PNG, so the viewer reads files laid out
    // just as lastgames::WriteJob writes them.
    lastgames::SaveJob job;
    job.picture = lastgames::SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, 32, 24, 32, SDL_PIXELFORMAT_ARGB8888));
    job.chunks = entries;
    // Directory and slot are taken back out of the path: ".../old_games/5.png" gives
    // ".../old_games" and 5. The file stem must be a number, otherwise std::stoi throws.
    job.dir = fs::path(path).parent_path().string();
    job.slot = std::stoi(fs::path(path).stem().string());
    // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
    ASSERT_EQ(lastgames::WriteJob(job), 0);
}

// Adds to the bottom panel fixture what pictures need: SDL video, fonts, generated resources, a
// window and a temporary picture directory. A test sets its parameters, builds one panel on its
// own screen container and drives it by direct calls.
class HistoryPanels : public paneltest::BottomPanelTest {
public:
    void SetUp() override
    {
        // The base comes first because app, used further down, is set up there.
        paneltest::BottomPanelTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0);
        guitest::UseGeneratedResources();
        gui = std::make_unique<historytest::WindowGui>();
        ASSERT_NE(gui->renderer, nullptr) << SDL_GetError();
        app->SetGui(gui.get());
        dir = temp.path() + "/old_games";
        fs::create_directories(dir);
        // The directory is set before LoadStation, following the fixture's rule that settings go
        // in before the station is built.
        app->SetParam("OldGamesDir", dir);
        LoadStation();
    }
    void TearDown() override
    {
        // The order matters: panels go before the screen they were built on, the window is
        // detached from the app before it is destroyed, and the base teardown comes last because
        // SetGui still needs app.
        viewer.reset();
        history.reset();
        hotCold.reset();
        screen.reset();
        app->SetGui(nullptr);
        gui.reset();
        paneltest::BottomPanelTest::TearDown();
    }
    void MakeViewer(bool playerMode)
    {
        // Assigning screen destroys the previous container, so a viewer from an earlier call must
        // be reset first, as the two-mode test does at the end of each pass.
        screen = std::make_unique<gcn::Container>();
        screen->setDimension(gcn::Rectangle(0, 0, 1920, 1080));
        viewer = std::make_unique<TLastGamesPanel>(screen.get(), 0, 0, 1920, 1080);
        // The viewer starts hidden, and each test opens it with Show after its parameters are in
        // place.
        viewer->SetVisible(false);
        if (playerMode)
            viewer->SetPlayerMode();
        // The app's own id is passed as the station; the round log tests write the same id into
        // CLIENT_IP for lines that must be listed.
        viewer->SetStation(1, app->GetAppId());
    }
    // The action goes straight to the viewer without touching a button, so keys can be sent even
    // when their control is hidden or the viewer itself is.
    void Press(const std::string& id) { viewer->action(gcn::ActionEvent(viewer.get(), id)); }
    // Null counts as hidden, so a control that was not built reads the same as one that was
    // switched off.
    static bool Shown(gcn::Widget* w) { return w != nullptr && w->isVisible(); }
    // "-10", "-1", "+1", "+10", "Older", "Newer": 1 shown, 0 hidden.
    std::string Controls()
    {
        // One digit per widget in GetNavigation's order: "110010" means -10, -1 and Older are
        // shown. Call viewer->logic() first, since the expected states are those after a frame.
        std::string s;
        for (gcn::Widget* w : viewer->GetNavigation())
            s += Shown(w) ? '1' : '0';
        return s;
    }
    // Each statement gets its own connection and is committed before returning, because other
    // transactions cannot see uncommitted rows. This name hides the base's Seed for wheel results
    // inside this fixture.
    void Seed(const std::string& sql)
    {
        IBPP::Database conn = stationtest::TestDatabase::Get().Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(conn);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(conn, tr);
        st->Execute(sql);
        tr->Commit();
        conn->Disconnect();
    }
    std::vector<std::string> LogMessages()
    {
        // BuildLogQuery, or the viewer's own load, must have prepared the data set beforehand. The
        // cursor is left at the end, so a caller that reads fields afterwards has to call First
        // again.
        TDBDataSet* data = viewer->GetLogData();
        EXPECT_EQ(data->Open(), 0);
        std::vector<std::string> messages;
        for (data->First(); !data->IsAtEnd(); data->Next())
            messages.push_back(data->FieldAsString(data->FieldByName("LOG_MESSAGE"), false));
        return messages;
    }

    stationtest::TempDir temp{"history"};
    std::string dir;
    std::unique_ptr<historytest::WindowGui> gui;
    // Declared before the panels, so that member destruction also removes the panels first.
    std::unique_ptr<gcn::Container> screen;
    std::unique_ptr<TLastGamesPanel> viewer;
    std::unique_ptr<TJackpotHistoryPanel> history;
    std::unique_ptr<THotColdPanel> hotCold;
};

// ---- the viewer --------------------------------------------------------------------------------

TEST_F(HistoryPanels, ViewerOpensAtTheNewestSlotWithTheWritersRingSizeAndStoresNothing)
{
    // The save index is larger than the ring on purpose: with the default of 4000 slots, 4123 must
    // come out as slot 123.
    app->SetParam("LAST_G_SAVE_IX", "4123");
    MakeViewer(false);
    viewer->Show();
    EXPECT_EQ(viewer->GetRingSize(), 4000) << "the writer's default, not 500";
    EXPECT_EQ(viewer->GetCurrentIndex(), 123);
    // The position counts from the oldest, so the newest picture stands at the ring size, not at
    // 1.
    EXPECT_EQ(viewer->GetPosition(), 4000);
    // Read back after Show: falling back to the default must not leave a parameter behind, neither
    // a new one nor a filled one.
    wsfwk_sdl2::TAppParam* ring = app->GetParam(app->GetAppId(), "NUMBER_OF_LAST_GAMES", 8);
    EXPECT_TRUE(ring == nullptr || ring->IsNull()) << "the viewer stored a ring size";
    viewer->logic();
    EXPECT_EQ(Controls(), "110010") << "at the newest: no +1, +10, Newer";

    app->SetParam("NUMBER_OF_LAST_GAMES", "-4");
    // A second Show has to read the parameter again; the size is not fixed when the viewer is
    // built.
    viewer->Show();
    EXPECT_EQ(viewer->GetRingSize(), 4000) << "a ring size below 1 is the default";
}

TEST_F(HistoryPanels, ViewerControlsFollowThePositionEveryFrame)
{
    // A ring of 30 brings both ends within a few presses. The viewer opens at position 30, and d
    // in the cases is the distance from there.
    app->SetParam("NUMBER_OF_LAST_GAMES", "30");
    MakeViewer(false);
    viewer->Show();
    struct Case {
        const char* key;
        int presses;
        const char* controls;
    };
    // The keys are btnEven for -10, btnRed for -1, btnBlack for +1 and btnOdd for +10. The limits
    // follow from positions 1 to 30: at position 20, ten newer just reaches 30, so +10 is shown,
    // but at position 10, ten older would give 0, so -10 is hidden.
    const Case cases[] = {
        {"btnRed", 9, "111011"},     // d = 9: +1 shown, +10 still hidden
        {"btnRed", 1, "111111"},     // d = 10: all six
        {"btnEven", 1, "011111"},    // position 10: -10 hidden
        {"btnRed", 9, "001101"},     // position 1: no -1, -10, Older
        {"btnBlack", 1, "011111"},   // position 2: -10 hidden, -1 and Older back
        {"btnRed", 2, "110010"},     // from 2 two older: wraps to the newest end (position 30)
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.presses; ++i)
            Press(c.key);
        // One frame after all presses of a case is enough, as the controls depend on the position
        // alone and not on the path to it.
        viewer->logic();
        EXPECT_EQ(Controls(), c.controls) << c.key << " x" << c.presses << " -> position " << viewer->GetPosition();
    }
    // Closing and reopening: every control from the position again.
    Press("btnClear");
    viewer->SetVisible(false);
    viewer->Show();
    viewer->logic();
    EXPECT_EQ(Controls(), "110010");
}

TEST_F(HistoryPanels, PlayerModeTakesOnlyExitFullModeEveryKey)
{
    app->SetParam("LAST_G_SAVE_IX", "10");
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "player" : "full");
        MakeViewer(player);
        viewer->Show();
        for (const char* key : {"btnEven", "btnRed", "btnBlack", "btnOdd"})
            Press(key);
        // In full mode the slot goes from 10 to 0, then 3999, 0 and 10, so the steps cross the end
        // of the default ring of 4000 in both directions.
        EXPECT_EQ(viewer->GetCurrentIndex(), player ? 10 : 10 - 10 - 1 + 1 + 10 + 4000 - 4000) << "steps";
        viewer->logic();
        if (player) {
            EXPECT_EQ(Controls(), "000000");
            EXPECT_FALSE(Shown(viewer->GetLogToggle()));
            EXPECT_TRUE(Shown(viewer->GetExitButton()));
            // With the other controls hidden in player mode, Exit is expected in the middle of the
            // bar.
            EXPECT_EQ(viewer->GetExitButton()->getX(),
                      viewer->GetBar()->getWidth() / 2 - viewer->GetExitButton()->getWidth() / 2);
        }
        Press("btnClear");
        EXPECT_EQ(viewer->GetLadyWindowPosts(), 1) << "a visible viewer posts ShowLadyWindow";
        // From here on the viewer is hidden, so neither the second press nor Hide may raise the
        // count above 1.
        viewer->SetVisible(false);
        Press("btnClear");   // hidden: ignored
        viewer->Hide();
        EXPECT_EQ(viewer->GetLadyWindowPosts(), 1) << "a hidden viewer posts nothing";
        // Releases the viewer before the next pass replaces the screen under it.
        viewer.reset();
    }
}

TEST_F(HistoryPanels, ViewerListsTheTextEntriesOfThePictureBounded)
{
    const std::vector<std::pair<std::string, std::string>> nine = {
        {"GAME COUNTERS:", ""},         {"Game ID", "4711"},         {"Payin Total", "1,00EUR"},
        {"Payout Total", "0,00EUR"},    {"Bets Open Balance", "N/A"}, {"Table Bet Value", "1,00EUR"},
        {"Bets Close Balance", "N/A"},  {"Table Win Value", "0,00EUR"}, {"Finished Balance", "N/A"}};
    WritePicture(dir + "/5.png", nine);
    WritePicture(dir + "/4.png", {{"A", "1"}, {"B", "2"}, {"C", "3"}});
    // Forty entries with 79-character keywords, the longest PNG allows, and texts of 5000
    // characters. Entry 3 is replaced by a short Game ID, which must still be found among the long
    // ones.
    std::vector<std::pair<std::string, std::string>> hostile;
    for (int i = 0; i < 40; ++i)
        hostile.emplace_back(std::string(79, static_cast<char>('a' + i % 26)), std::string(5000, 'x'));
    hostile[3] = {"Game ID", "77"};
    WritePicture(dir + "/3.png", hostile);
    { std::FILE* f = std::fopen((dir + "/2.png").c_str(), "wb"); std::fputs("not a picture", f); std::fclose(f); }

    // Slot 5 is the newest, so each btnRed moves to the next lower file: 4, 3, then the unreadable
    // 2 and the absent 1.
    app->SetParam("LAST_G_SAVE_IX", "5");
    MakeViewer(false);
    viewer->Show();
    TStyleListBox* list = viewer->GetInfoList();
    const int cell = list->GetCellHeight(0, 0);
    EXPECT_TRUE(viewer->HasPicture());
    // The id comes from the text of the "Game ID" entry in the picture, not from the slot number.
    EXPECT_EQ(viewer->GetGameId(), 4711);
    EXPECT_EQ(list->GetCellText(0, 0), "GAME COUNTERS:");
    // Row 1 is left blank after the first entry, so entry i stands in row i + 1 from the second
    // entry on. Nine entries therefore take ten rows, the last in row 9.
    EXPECT_EQ(list->GetCellText(0, 1), "");
    EXPECT_EQ(list->GetCellText(0, 2), "Game ID");
    EXPECT_EQ(list->GetCellText(1, 9), "N/A");
    EXPECT_EQ(list->GetCellText(0, 9), "Finished Balance");
    // The list sits on the bottom edge of the 1080-pixel viewer, so its top moves with the number
    // of rows: ten here, four for the next picture's three entries.
    EXPECT_EQ(list->getY(), 1080 - 10 * cell);

    Press("btnRed");   // slot 4: three entries
    EXPECT_EQ(list->GetCellText(0, 0), "A");
    EXPECT_EQ(list->GetCellText(0, 2), "B");
    EXPECT_EQ(list->GetCellText(0, 3), "C");
    EXPECT_EQ(list->GetCellText(0, 9), "") << "no stale row of the earlier picture";
    EXPECT_EQ(list->getY(), 1080 - 4 * cell);
    // This picture has no Game ID entry, so the id must drop to 0 and not stay at 4711 from the
    // picture before.
    EXPECT_EQ(viewer->GetGameId(), 0);

    Press("btnRed");   // slot 3: 40 long entries, read bounded
    EXPECT_EQ(list->GetCellText(0, 30).size(), 79u);
    // Keywords come through whole, while texts are cut to 199 characters.
    EXPECT_EQ(list->GetCellText(1, 30).size(), 199u);
    EXPECT_EQ(viewer->GetGameId(), 77);

    for (int slot : {2, 1}) {   // unreadable, missing
        Press("btnRed");
        EXPECT_FALSE(viewer->HasPicture()) << slot;
        EXPECT_EQ(viewer->GetGameId(), 0) << slot;
        viewer->logic();
        EXPECT_FALSE(Shown(list)) << slot;
    }
}

// ---- the round log -----------------------------------------------------------------------------

TEST_F(HistoryPanels, RoundLogHoldsTheRoundsLinesOfTheOwnStationWheelsAndDatabase)
{
    const std::string own = app->GetAppId();   // holds "_": compared as it is, not as a pattern
    // In a LIKE pattern "_" matches any one character, so an id with Z in its place would slip
    // through if the query used the station id as a pattern.
    std::string lookalike = own;
    for (char& c : lookalike)
        if (c == '_')
            c = 'Z';
    // The ids are fixed, so rows of an earlier run are removed first. Each log test has its own
    // range of LOG_ID and its own GAME_ID values; keep them apart when adding one.
    Seed("delete from LOG where LOG_ID between 900000 and 900099");
    Seed("delete from GAME_PHASE_DATA where GAME_ID in (910001, 910002)");
    Seed("insert into GAME_PHASE_DATA (GAME_ID, GAME_P20_START, GAME_P41_START) values "
         "(910001, '2024-03-05 09:07:00', '2024-03-05 09:08:00')");
    // Firebird counts timestamp differences in days, so this round began a day ago. It has no
    // phase 41 start, which leaves its end open.
    Seed("insert into GAME_PHASE_DATA (GAME_ID, GAME_P20_START) values (910002, current_timestamp - 1)");
    struct Row {
        int id;
        std::string client, time, message;
    };
    // For round 910001 the lines count from 09:07:00 until shortly after 09:08:00: 09:06:59 is
    // out, 09:08:04 is in and 09:08:07 is out. Rows 3 and 4 separate a numbered wheel from the
    // bare name, and rows 7 and 8 lie within the time but belong to other clients.
    const Row rows[] = {
        {900001, own, "2024-03-05 09:07:03", "own in"},
        {900002, own, "2024-03-05 09:06:59", "own before"},
        {900003, "WHEEL_1", "2024-03-05 09:07:30", "wheel in"},
        {900004, "WHEEL", "2024-03-05 09:07:30", "bare wheel"},
        {900005, "DB", "2024-03-05 09:08:04", "db within 5 s after 41"},
        {900006, "DB", "2024-03-05 09:08:07", "db too late"},
        {900007, "OTHER_7", "2024-03-05 09:07:10", "other station"},
        {900008, lookalike, "2024-03-05 09:07:10", "look-alike"},
        {900009, own, "now", "own now"},
    };
    // The values are pasted into the SQL text, so they must not contain an apostrophe. "now"
    // becomes an expression, 0.0001 day or about 8.6 seconds ago, so the row is already in the
    // past when the query runs.
    for (const Row& r : rows)
        Seed("insert into LOG (LOG_ID, CLIENT_IP, LOG_TIME, LOG_MESSAGE) values (" + std::to_string(r.id) + ", '" +
             r.client + "', " + (r.time == "now" ? std::string("current_timestamp - 0.0001") : "'" + r.time + "'") +
             ", '" + r.message + "')");
    MakeViewer(false);
    viewer->BuildLogQuery(910001);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"own in", "wheel in", "db within 5 s after 41"}));
    TDBDataSet* data = viewer->GetLogData();
    // LogMessages has read to the end, so the cursor goes back to the first line before its time
    // is checked.
    data->First();
    EXPECT_EQ(data->FieldAsString(data->FieldByName("LOG_TIME_STR"), false), "2024-03-05 09:07:03");
    // 0 is also the id the viewer reports for a picture without a Game ID, so an empty log is the
    // normal result there.
    viewer->BuildLogQuery(0);
    EXPECT_TRUE(LogMessages().empty()) << "game 0 has no phase row";
    viewer->BuildLogQuery(910002);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"own now"})) << "no phase 41: up to now";
}

TEST_F(HistoryPanels, LogToggleLoadsTheRoundLogIntoTheGridThirtyMsLater)
{
    Seed("delete from GAME_PHASE_DATA where GAME_ID = 910003");
    Seed("delete from LOG where LOG_ID between 900100 and 900199");
    Seed("insert into GAME_PHASE_DATA (GAME_ID, GAME_P20_START, GAME_P41_START) values "
         "(910003, '2024-03-06 10:00:00', '2024-03-06 10:01:00')");
    Seed("insert into LOG (LOG_ID, CLIENT_IP, LOG_TIME, LOG_MESSAGE) values (900100, 'DB', '2024-03-06 10:00:30', 'x')");
    WritePicture(dir + "/1.png", {{"GAME COUNTERS:", ""}, {"Game ID", "910003"}});
    app->SetParam("LAST_G_SAVE_IX", "1");
    MakeViewer(false);
    viewer->Show();
    viewer->logic();
    EXPECT_FALSE(Shown(viewer->GetLogGrid()));
    // Setting the toggle in code and sending its action are separate steps here, because Press
    // goes past the widget.
    viewer->GetLogToggle()->SetSelected(true);
    Press("btnRepeat");
    viewer->logic();
    // The grid appears in the next frame, before the delayed load has filled it.
    EXPECT_TRUE(Shown(viewer->GetLogGrid()));
    EXPECT_TRUE(Shown(viewer->GetInfoList()));
    // 31 ms is just past the 30 ms delay, so the pending load is due when the tasks are processed.
    Advance(31);
    app->ProcessTask(1);
    EXPECT_EQ(viewer->GetLogGrid()->GetRowCount(), 1);
    viewer->logic();
    // A short log makes a short grid: one row's height plus 40 pixels. The cap for long logs is
    // checked in the next test.
    EXPECT_EQ(viewer->GetLogGrid()->getHeight(), 1 * TLastGamesPanel::kGridRowHeight + 40);
    viewer->GetLogToggle()->SetSelected(false);
    Press("btnRepeat");   // off: no reload, grid and list hidden
    viewer->logic();
    EXPECT_FALSE(Shown(viewer->GetLogGrid()));
    EXPECT_FALSE(Shown(viewer->GetInfoList()));
}

TEST_F(HistoryPanels, TheLogToggleSwitchesWithATouchAndALongRoundLogPagesInsideTheViewer)
{
    Seed("delete from GAME_PHASE_DATA where GAME_ID = 910004");
    Seed("delete from LOG where LOG_ID between 900200 and 900399");
    Seed("insert into GAME_PHASE_DATA (GAME_ID, GAME_P20_START, GAME_P41_START) values "
         "(910004, '2024-03-07 10:00:00', '2024-03-07 10:01:00')");
    constexpr int kLines = 120;   // more than a 1080-pixel viewer holds
    // One Firebird block inserts all 120 lines in a single statement, with ids 900200 to 900319.
    // They must stay inside the range deleted above, up to 900399.
    std::string lines = "execute block as declare i integer = 0; begin while (i < " + std::to_string(kLines) +
                        ") do begin insert into LOG (LOG_ID, CLIENT_IP, LOG_TIME, LOG_MESSAGE) values "
                        "(900200 + :i, 'WHEEL_1', '2024-03-07 10:00:10', 'line ' || :i); i = i + 1; end end";
    Seed(lines);
    WritePicture(dir + "/1.png", {{"GAME COUNTERS:", ""}, {"Game ID", "910004"}});
    app->SetParam("LAST_G_SAVE_IX", "1");
    MakeViewer(false);
    viewer->Show();
    // A touch on the toggle as the mouse gives it: a press, then the click.
    TStyleRadioButton* toggle = viewer->GetLogToggle();
    // Unlike Press, this runs the toggle's own mouse handlers, so it covers both the change of
    // selection and the action that makes the viewer load the log.
    auto touch = [&] {
        gcn::MouseEvent press(toggle, false, false, false, false, gcn::MouseEvent::PRESSED, gcn::MouseEvent::LEFT, 5, 5, 1);
        toggle->mousePressed(press);
        gcn::MouseEvent click(toggle, false, false, false, false, gcn::MouseEvent::CLICKED, gcn::MouseEvent::LEFT, 5, 5, 1);
        toggle->mouseClicked(click);
    };
    touch();
    ASSERT_TRUE(toggle->isSelected()) << "a touch turns the log on";
    Advance(31);
    app->ProcessTask(1);
    ASSERT_EQ(viewer->GetLogGrid()->GetRowCount(), kLines);
    viewer->logic();
    const int barTop = viewer->GetBar()->getY();
    ASSERT_GT(barTop, 0);
    ASSERT_LT(barTop, 1080);
    EXPECT_EQ(viewer->GetLogGrid()->getHeight(), barTop) << "no taller than the room above the button bar";
    TDBGridListBox* list = viewer->GetLogGrid()->GetListPart();
    // Whole division counts only the rows that fit completely. The check below makes sure that the
    // log is longer than one page.
    const int page = (barTop - 30) / TLastGamesPanel::kGridRowHeight;
    ASSERT_LT(page, kLines);
    EXPECT_EQ(list->GetVisibleRows(), page);
    list->SelectRow(0);
    gcn::KeyEvent pageDown(list, false, false, false, false, gcn::KeyEvent::PRESSED, false, gcn::Key(gcn::Key::PAGE_DOWN));
    list->keyPressed(pageDown);
    // Page Down moves the selection by one page, from row 0 to row page. The list scrolls only as
    // far as needed, so rows 1 to page are then in view.
    EXPECT_EQ(list->GetSelectedRow(), page);
    EXPECT_EQ(list->GetFirstVisibleRow(), 1) << "the page follows the selection";
    list->keyPressed(pageDown);
    // The second step stops at the last row, 119, so kLines has to stay within reach of two page
    // steps.
    EXPECT_EQ(list->GetSelectedRow(), kLines - 1);
    EXPECT_EQ(list->GetFirstVisibleRow(), kLines - page) << "the last line reachable at the bottom";
    touch();
    EXPECT_FALSE(toggle->isSelected()) << "a touch when on turns it off";
    viewer->logic();
    EXPECT_FALSE(Shown(viewer->GetLogGrid()));
}

// ---- jackpot history and hot/cold ------------------------------------------------------------

TEST_F(HistoryPanels, JackpotHistoryShowsTheTwelveNewestWinsAndHidesItself)
{
    app->SetParam("SYSTEM_CURRENCY_DECIMAL_PLACES", "2");
    screen = std::make_unique<gcn::Container>();
    screen->setDimension(gcn::Rectangle(0, 0, 1280, 1024));
    // Each run moves the clock by 1001 ms and processes the tasks once; the deferred draw calls
    // are executed once, after the last run.
    auto runs = [&](int n) {
        for (int run = 0; run < n; ++run) {
            Advance(1001);
            app->ProcessTask(0);
        }
        app->ExecuteDeferredDrawMethods(gui->renderer);
    };
    history = std::make_unique<TJackpotHistoryPanel>(screen.get(), 0, 0, 1280, 1024);
    // The list's columns (200, 400 and 640 wide from 0, 210 and 620) lie on the 1280-pixel screen.
    const gcn::Rectangle list = history->GetList()->getDimension();
    EXPECT_GE(list.x, 0);
    // The last column starts at 620 and is 640 wide, so it ends 1260 pixels from the list's left
    // edge, which leaves at most 20 pixels for the list's own offset.
    EXPECT_LE(list.x + 620 + 640, 1280);
    EXPECT_LE(list.x + list.width, 1280);
    // Thirteen is one more than the list shows, so the oldest win has to drop out.
    for (int wins : {13, 3, 0}) {   // a shorter list after a longer one leaves no stale rows
        SCOPED_TRACE(wins);
        // The database is shared, and any other COMPLETED row would count as a win here.
        Seed("delete from JACKPOT_PHASE_DATA where STATUS = 'COMPLETED'");
        // Each win is a day later and one unit higher than the one before, so the highest i is
        // both the newest and the largest.
        for (int i = 0; i < wins; ++i)
            Seed("insert into JACKPOT_PHASE_DATA (JACKPOT_ID, POT_VALUE_MONEY, STATUS, LAST_UPDATE, DESCRIPTION) values "
                 "('HLEVEL1_" + std::to_string(i) + "', " + std::to_string(1000 + i) + ", 'COMPLETED', "
                 "timestamp '2024-01-01 10:00:00' + " + std::to_string(i) + ", 'Won. By P" + std::to_string(i) +
                 ". Players: " + std::to_string(i) + "')");
        history->Show();
        TStyleListBox* list = history->GetList();
        EXPECT_EQ(list->GetCellText(0, 0), "Jackpot Value");
        const int shown = std::min(wins, 12);
        // Row 0 holds the headings, so wins fill rows 1 to shown and every row after that must be
        // empty.
        for (int r = 1; r < TJackpotHistoryPanel::kRows; ++r) {
            EXPECT_EQ(list->GetCellText(0, r).empty(), r > shown) << "row " << r;
        }
        if (wins > 0) {
            // The newest of 13 wins is 1012; with two decimal places AmountText takes it as
            // 101200, hence the factor 100.
            EXPECT_EQ(list->GetCellText(0, 1), history->AmountText((1000 + wins - 1) * 100)) << "newest first";
        }
    }
    // Left alone it hides at the 16th run after Show; a Show meanwhile starts the count again.
    runs(10);
    history->Show();
    // These make 25 runs since the first Show, well past 16, so the panel is still open only if
    // the second Show restarted the count.
    runs(15);
    EXPECT_FALSE(history->IsHiding());
    runs(1);
    EXPECT_TRUE(history->IsHiding());

    // A fresh panel is needed, since the first one is already hiding and could not show what the
    // touch does.
    history = std::make_unique<TJackpotHistoryPanel>(screen.get(), 0, 0, 1280, 1024);
    history->Show();
    // Deferred draw calls are run after Show and again after the touch, so IsHiding is read once
    // the work left by both is done.
    app->ExecuteDeferredDrawMethods(gui->renderer);
    history->action(gcn::ActionEvent(history.get(), "btnClose"));
    app->ExecuteDeferredDrawMethods(gui->renderer);
    EXPECT_TRUE(history->IsHiding()) << "a touch closes it";
}

TEST_F(HistoryPanels, HotColdPanelFollowsItsParameter)
{
    screen = std::make_unique<gcn::Container>();
    screen->setDimension(gcn::Rectangle(0, 0, 1280, 1024));
    for (const char* on : {"0", "1"}) {
        // The parameter is set before the panel is built, and each value gets a new panel.
        app->SetParam("SHOW_HOT_COLD_PANEL_ON_PLAYER_SCREEN", on);
        hotCold = std::make_unique<THotColdPanel>(screen.get(), 90, 0, 372, 69);
        const bool shown = std::string(on) == "1";
        EXPECT_EQ(hotCold->isVisible(), shown);
        // When switched off, the bars are not built at all, so GetHotBar gives null.
        EXPECT_EQ(hotCold->GetHotBar() != nullptr, shown);
        // Numbers are added in both cases: a panel that is switched off must accept them without
        // having bars.
        hotCold->AddHotNumber(7);
        hotCold->AddColdNumber(37);
        if (shown) {
            EXPECT_EQ(hotCold->GetHotBar()->GetCapacity(), 5);
            EXPECT_EQ(hotCold->GetHotBar()->getX(), 11);
            EXPECT_EQ(hotCold->GetColdBar()->getX(), 195);
            EXPECT_EQ(hotCold->GetColdBar()->GetEntry(0).number, 37);
        }
        // The old panel leaves the shared screen before the next one is built on it.
        hotCold.reset();
    }
}

} // namespace
