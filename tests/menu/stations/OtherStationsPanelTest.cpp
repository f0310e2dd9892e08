// The station overview on the Firebird test database with INSTANCES and counter fixtures and a
// temporary tree of station directories, under a hidden window: the slots as the list arrives,
// the rights at the moment of each press (a key swapped just before it included), the LOGS menu,
// the remote commands written through the panel, the selected station's counters and devices, and
// show and hide cycles.
#include "support/menu/LogViewerFixture.h"

#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleRadioButton.h"
#include "menu/logs/TLogBase.h"
#include "menu/money/CountersPage.h"
#include "menu/stations/TOtherStationsPanel.h"
#include "support/fwk/TempDir.h"
#include "support/gui/comp/PictureWindow.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace logviewtest;
namespace fs = std::filesystem;
using Panel = TOtherStationsPanel;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Stations: this one (TERMINAL_5), TERMINAL_13, a BILLBOARD without STANDALONE, a wheel (never
// listed); the counters of TERMINAL_13.
void SeedStations()
{
    const char* insert = "insert into INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER, INSTANCE_STATUS, "
                         "INSTANCE_SUPPORTED_FEATURES) values (?, ?, ?, 'ONLINE', ?)";
    std::vector<std::pair<std::string, std::vector<ViewerValue>>> sql = {
        {"delete from INSTANCES", {}},
        {"delete from DIGITAL_COUNTERS where CLIENT_IP in ('TERMINAL_13', 'BILLBOARD_2')", {}},
        {insert, {std::string("TERMINAL_5"), std::string("TERMINAL"), int64_t{5}, std::string("STANDALONE;REMOTE_CONTROL")}},
        {insert, {std::string("TERMINAL_13"), std::string("TERMINAL"), int64_t{13}, std::string("STANDALONE;REMOTE_CONTROL")}},
        {insert, {std::string("BILLBOARD_2"), std::string("BILLBOARD"), int64_t{2}, std::string("REMOTE_CONTROL")}},
        {insert, {std::string("WHEEL_1"), std::string("WHEEL"), int64_t{1}, std::string("RNG;REMOTE_CONTROL")}},
    };
    const std::pair<int, int64_t> counters[] = {{10, 100},  {11, 2000}, {12, 300},  {13, 0},   {14, 0},
                                                {15, 0},    {105, 9000}, {106, 4000}, {107, 1}, {108, 2},
                                                {205, 1000}, {206, 400},  {207, 3},   {208, 4},
                                                // the credit standing at the last reset of 205..208;
                                                // 105..108 were reset before the station kept it
                                                {915, 500}};
    for (const auto& [id, value] : counters)
        sql.push_back({"insert into DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE, COUNTING_FROM) values "
                       "('TERMINAL_13', ?, ?, '2024-03-05 14:07:33')",
                       {int64_t{id}, value}});
    ViewerSql(sql);
}

class OtherStations : public LogViewers {
protected:
    void SetUp() override
    {
        LogViewers::SetUp();
        if (IsSkipped())
            return;
        app->SetAppId("TERMINAL_5");
        app->SetParam("BILL_CURRENCY", "EUR");
        own = fs::path(root.path()) / "192.168.0.5";
        fs::create_directories(own);
        fs::create_directories(fs::path(root.path()) / "192.168.0.13" / "CMD");
        fs::create_directories(fs::path(root.path()) / "192.168.0.13" / "VER");
        fs::create_directories(fs::path(root.path()) / "152" / "CMD");
        app->SetParam("OldGamesDir", own.string());
        app->SetParam("NETWORK_ADDR_WITHOUT_NUMBER", "192.168.0.");
        app->SetParam("TERMINALS_COUNT", "4");
        keys = new TAdminKeySystem();
        ASSERT_EQ(keys->Register(app.get(), "AdminKeySystem1", nullptr), 0);
        SeedStations();
        panel = std::make_unique<Panel>(&screen.top, 0, 0, 1280, 1024);
    }
    void TearDown() override
    {
        panel.reset();
        LogViewers::TearDown();
    }
    void KeyWith(std::initializer_list<int> rights)
    {
        keys->KeyOut();
        std::string text(51, 'n');
        for (int r : rights)
            text[static_cast<size_t>(r)] = 'y';
        ASSERT_EQ(keys->KeyIn("_SINGLE_ACCESS_", text), TAdminKeySystem::KEY_ACCEPTED);
    }
    // One drawn frame of the panel: the draw thread's deferred calls and the panel's frame step.
    void Frame()
    {
        app->ExecuteDeferredDrawMethods(nullptr);
        panel->drawLogic(&screen.graphics);
    }
    // Shown, the list in and the first station refresh done.
    void ShowAndList()
    {
        const uint64_t lists = panel->GetListsDone();
        panel->Show();
        Frame();
        EXPECT_TRUE(panel->IsWaitingForList());
        ASSERT_TRUE(stationtest::WaitFor([&] {
            Frame();
            return panel->GetListsDone() > lists;
        })) << "the station list";
        Frame();
        Settle();
    }
    void Settle()
    {
        ASSERT_TRUE(stationtest::WaitFor([&] {
            Frame();
            return panel->GetRefreshesDone() == panel->GetRefreshesStarted();
        })) << "the station refresh";
    }
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(nullptr, id)); }
    // Frames past every fade: what hides is hidden.
    void FadeOut()
    {
        for (int i = 0; i < 3; ++i) {
            Frame();
            screen.gui.logic();
            screen.gui.draw();
            clock.Advance(static_cast<uint32_t>(TPanelBase::kFadeMs) + 1);
        }
        Frame();
        screen.gui.draw();
    }
    void Select(int slot)
    {
        panel->GetSelectButton(slot)->setSelected(true);
        Press(panel->GetSelectButton(slot)->getActionEventId());
        Frame();
        Settle();
    }

    stationtest::TempDir root{"stations"};
    fs::path own;
    TAdminKeySystem* keys = nullptr;
    std::unique_ptr<Panel> panel;
};

TEST_F(OtherStations, SlotsFromTheListWithThisStationPreselected)
{
    KeyWith({8});
    ShowAndList();
    ASSERT_EQ(panel->GetSlotCount(), 4) << "TERMINALS_COUNT 4, three stations listed";
    const char* captions[] = {"Terminal 5", "Terminal 13", "Terminal 3", "Billboard 2"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panel->GetSelectButton(i)->getCaption(), captions[i]) << i;
    EXPECT_EQ(panel->GetSelectButton(0)->getActionEventId(), "btn3");
    EXPECT_FALSE(panel->GetSelectButton(2)->IsActive()) << "a slot without a station";
    EXPECT_EQ(panel->GetSelectButton(1)->getActionEventId(), "btn6");
    EXPECT_EQ(panel->GetSelected(), 0);
    EXPECT_TRUE(panel->GetSelectButton(0)->isSelected());
    EXPECT_EQ(panel->GetSelectButton(0)->mCaptionLine2, "(this)");
    EXPECT_EQ(panel->GetCommandButton(0, Panel::kPayout), nullptr) << "no PayOUT for this station";
    EXPECT_NE(panel->GetCommandButton(1, Panel::kPayout), nullptr);
    EXPECT_EQ(panel->GetCommandButton(3, Panel::kLock), nullptr) << "the billboard: Restart and Forget only";
    EXPECT_NE(panel->GetCommandButton(3, Panel::kForget), nullptr);
    EXPECT_FALSE(panel->GetSaveButton()->isVisible());
}

TEST_F(OtherStations, PayoutWrittenToTheSelectedStationAndLogged)
{
    KeyWith({8, 2});
    ShowAndList();
    Select(1);
    TStyleButton2* payout = panel->GetCommandButton(1, Panel::kPayout);
    ASSERT_TRUE(payout->isVisible());
    ASSERT_TRUE(payout->IsActive()) << "its CMD directory exists";
    Press("btn1st12");
    EXPECT_EQ(ReadFile(fs::path(root.path()) / "192.168.0.13" / "CMD" / "command_file"), "PAYOUT\n");
    EXPECT_EQ(log->Count("Command PAYOUT sent to Station13"), 1);

    // The billboard's restart: its directory is its number + 150, also in the log.
    KeyWith({8, 9});
    Select(3);
    Frame();
    ASSERT_TRUE(panel->GetCommandButton(3, Panel::kRestart)->isVisible());
    Press("btn3rd12");
    EXPECT_EQ(ReadFile(fs::path(root.path()) / "152" / "CMD" / "command_file"), "RESTART\n");
    EXPECT_EQ(log->Count("Command RESTART sent to Station152"), 1);
}

TEST_F(OtherStations, RightsAreTheKeysAtTheMomentOfThePress)
{
    KeyWith({8, 2});
    ShowAndList();
    Select(1);
    ASSERT_TRUE(panel->GetCommandButton(1, Panel::kPayout)->isVisible());
    // Another key, without right 2, comes in between two refreshes: the button still shows.
    KeyWith({8});
    Press("btn1st12");
    EXPECT_FALSE(fs::exists(fs::path(root.path()) / "192.168.0.13" / "CMD" / "command_file")) << "refused";

    const struct {
        std::initializer_list<int> rights;
        const char* id;
        bool written;
    } cases[] = {
        {{8, 2}, "btn1st12", true},   {{2}, "btn1st12", false},   {{8}, "btnOdd", true},
        {{8}, "btnBlack", false},     {{8, 14}, "btnBlack", true}, {{8}, "btnEven", false},
        {{8, 25}, "btnEven", true},   {{8, 27}, "btn2nd12", true},
    };
    for (const auto& c : cases) {
        fs::remove(fs::path(root.path()) / "192.168.0.13" / "CMD" / "command_file");
        KeyWith({8, 2, 9, 14, 25, 27});   // every button shows
        Frame();
        Select(1);
        KeyWith(c.rights);
        Press(c.id);
        EXPECT_EQ(fs::exists(fs::path(root.path()) / "192.168.0.13" / "CMD" / "command_file"), c.written) << c.id;
    }
}

TEST_F(OtherStations, NoSelectionShowsTheErrorAndWritesNothing)
{
    KeyWith({8, 2});
    app->SetAppId("TERMINAL_99");   // not listed: nothing preselected
    ShowAndList();
    ASSERT_FALSE(panel->GetSelectButton(0)->isSelected());
    ASSERT_FALSE(panel->GetSelectButton(1)->isSelected());
    fs::create_directories(fs::path(root.path()) / "192.168.0.5" / "CMD");
    Frame();
    ASSERT_TRUE(panel->GetCommandButton(0, Panel::kPayout)->isVisible());
    Press("btn1st12");
    EXPECT_FALSE(fs::exists(fs::path(root.path()) / "192.168.0.5" / "CMD" / "command_file"));
    EXPECT_EQ(log->Count("sent to Station"), 0);
}

TEST_F(OtherStations, LogsOpenCloseSwitchAndExitClosesOnlyTheViewer)
{
    KeyWith({8, 15, 16});
    ShowAndList();
    Select(1);
    Frame();
    EXPECT_TRUE(panel->GetLogButton(Panel::kGeneral)->IsActive());
    EXPECT_FALSE(panel->GetLogButton(Panel::kMoney)->IsActive()) << "right 19 missing";
    EXPECT_FALSE(panel->GetLogButton(Panel::kExtStorage)->isVisible());

    Press("btn1");
    TLogBase* general = panel->GetViewer(Panel::kGeneral);
    ASSERT_TRUE(general->isVisible());
    EXPECT_EQ(general->GetClientId(), "TERMINAL_13");
    EXPECT_EQ(general->GetPlatform(), "13");
    EXPECT_TRUE(panel->GetLogButton(Panel::kGeneral)->IsSelected());
    Press("btn4");
    EXPECT_TRUE(panel->GetViewer(Panel::kParams)->isVisible()) << "another entry switches";
    FadeOut();
    EXPECT_FALSE(general->isVisible());
    Press("btn4");
    FadeOut();
    EXPECT_FALSE(panel->GetViewer(Panel::kParams)->isVisible()) << "its own entry closes it";

    // A key without the right, pressed by key: nothing opens.
    KeyWith({8});
    Press("btn1");
    FadeOut();
    EXPECT_FALSE(general->isVisible());

    KeyWith({8, 15});
    Press("btn1");
    ASSERT_TRUE(general->isVisible());
    Press("btnClear");
    EXPECT_TRUE(panel->isVisible()) << "Exit closed the viewer only";
}

TEST_F(OtherStations, EachLogsEntryNeedsItsRightAtThePress)
{
    KeyWith({8});
    ShowAndList();
    Select(1);
    const struct {
        Panel::LogEntry entry;
        const char* id;
        int right;
    } cases[] = {
        {Panel::kGeneral, "btn1", 15},   {Panel::kParams, "btn4", 16},      {Panel::kGames, "btn7", 17},
        {Panel::kBillTicket, "btn10", 15}, {Panel::kAttendant, "btn13", 15}, {Panel::kSas, "btn16", 26},
        {Panel::kCredits, "btn19", 18},  {Panel::kMoney, "btn22", 19},      {Panel::kDayTotals, "btn25", 20},
        {Panel::kMonthTotals, "btn31", 20},
    };
    for (const auto& c : cases) {
        KeyWith({8});
        Press(c.id);
        FadeOut();
        EXPECT_FALSE(panel->GetViewer(c.entry)->isVisible()) << c.id << " without right " << c.right;
        KeyWith({c.right});
        Press(c.id);
        FadeOut();
        EXPECT_FALSE(panel->GetViewer(c.entry)->isVisible()) << c.id << " without right 8";
        KeyWith({8, c.right});
        Frame();
        EXPECT_TRUE(panel->GetLogButton(c.entry)->IsActive()) << c.id;
        Press(c.id);
        EXPECT_TRUE(panel->GetViewer(c.entry)->isVisible()) << c.id;
        Press(c.id);
        FadeOut();
    }
    // The jackpot history also needs the jackpot controller on this station.
    KeyWith({8, 21});
    Frame();
    EXPECT_FALSE(panel->GetLogButton(Panel::kJackpots)->IsActive()) << "no local jackpot controller";
}

TEST_F(OtherStations, DetailsOfTheSelectedStationByKeyLevel)
{
    KeyWith({8});
    for (int level : {6, 0}) {
        panel->SetKeyLevel(level);
        ShowAndList();
        Select(1);
        // Credits: 2000 cashable, 100 restricted, 300 non-restricted (cents).
        EXPECT_EQ(panel->GetDetailText(1, "credit"), "24.00 EUR");
        EXPECT_EQ(panel->GetDetailText(1, "cashable"), "20.00 EUR");
        EXPECT_EQ(panel->GetDetailText(1, "restricted"), "1.00 EUR");
        EXPECT_EQ(panel->GetDetailText(1, "nonrestricted"), "3.00 EUR");
        if (level == 6) {
            EXPECT_EQ(panel->GetDetailText(1, "payin"), "10.00 EUR");
            EXPECT_EQ(panel->GetDetailText(1, "payout"), "4.00 EUR");
            EXPECT_EQ(panel->GetDetailText(1, "profit"), "-13.00 EUR") << "1000 - 400 - (2400 - 500)";
        } else {
            EXPECT_EQ(panel->GetDetailText(1, "payin"), "90.00 EUR");
            EXPECT_EQ(panel->GetDetailText(1, "profit"), counterspage::kProfitNotKnown)
                << "reset without the balance standing then: not 9000 - 4000 - 2400";
        }
        EXPECT_EQ(panel->GetDetailText(1, "resetCaption"), "Last reset at:");
        EXPECT_EQ(panel->GetDetailText(1, "reset"), "2024-03-05 14:07");
        TStyleListBox* devices = panel->GetDeviceTable(1);
        ASSERT_NE(devices, nullptr);
        EXPECT_EQ(devices->GetCellText(1, 1), "-") << "no status files";
        panel->Hide();
        FadeOut();
        ASSERT_FALSE(panel->isVisible());
        EXPECT_EQ(panel->GetSlotCount(), 0) << "the slots' widgets went with the hide";
    }

    // A billboard shows its name only and reads no counter.
    panel->SetKeyLevel(6);
    ShowAndList();
    const uint64_t refreshes = panel->GetRefreshesStarted();
    Select(3);
    EXPECT_EQ(panel->GetRefreshesStarted(), refreshes);
    EXPECT_EQ(panel->GetDetailText(3, "name"), "Billboard 2");
    EXPECT_EQ(panel->GetDetailText(3, "credit"), "");
}

// The time a station's counters count from, as the periodic counters page gives it: the last
// reset of a group reset, the time the first of its meters began counting for a group never reset
// (never "NOW" where the database knows the time).
TEST_F(OtherStations, ResetTimeOfAResetAndANeverResetGroup)
{
    KeyWith({8});
    ViewerSql({{"update DIGITAL_COUNTERS set COUNTING_FROM = null, COUNTING_BEGAN = ? where CLIENT_IP = "
                "'TERMINAL_13' and COUNTER_INDEX = ?",
                {std::string("2025-12-01 00:00:00"), int64_t{105}}},
               {"update DIGITAL_COUNTERS set COUNTING_FROM = null, COUNTING_BEGAN = ? where CLIENT_IP = "
                "'TERMINAL_13' and COUNTER_INDEX = ?",
                {std::string("2025-11-02 08:09:10"), int64_t{106}}},
               {"update DIGITAL_COUNTERS set COUNTING_FROM = null, COUNTING_BEGAN = ? where CLIENT_IP = "
                "'TERMINAL_13' and COUNTER_INDEX in (107, 108)",
                {std::string("2025-11-30 00:00:00")}}});
    const struct {
        int level;
        const char* caption;
        const char* time;
    } rows[] = {
        {0, "Counting since:", "2025-11-02 08:09"},   // 105..108, never reset
        {6, "Last reset at:", "2024-03-05 14:07"},    // 205..208
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        panel->SetKeyLevel(row.level);
        ShowAndList();
        Select(1);
        EXPECT_EQ(panel->GetDetailText(1, "resetCaption"), row.caption);
        EXPECT_EQ(panel->GetDetailText(1, "reset"), row.time);
        panel->Hide();
        FadeOut();
    }
}

// This station's devices and commands are where the station itself keeps them, its old-games
// directory, also where that directory is not named after its address (as in the local run).
TEST_F(OtherStations, ThisStationsDevicesAndCommandsAreInItsOwnOldGamesDirectory)
{
    const fs::path oldGames = fs::path(root.path()) / "old_games";
    fs::create_directories(oldGames / "CMD");
    fs::create_directories(oldGames / "VER");
    std::ofstream(oldGames / "VER" / "coin.status") << "OK\n";
    std::ofstream(oldGames / "VER" / "switches.status") << "ERROR\n";
    std::ofstream(oldGames / "VER" / "sas.status") << "Link down\n";
    fs::create_directories(own / "VER");
    std::ofstream(own / "VER" / "coin.status") << "NOT THIS\n";
    app->SetParam("OldGamesDir", oldGames.string());
    KeyWith({8, 9});
    ShowAndList();
    ASSERT_EQ(panel->GetSelected(), 0) << "this station";
    TStyleListBox* devices = panel->GetDeviceTable(0);
    ASSERT_NE(devices, nullptr);
    EXPECT_TRUE(devices->isVisible()) << "its command directory is found";
    const std::pair<int, const char*> status[] = {{1, "OK"}, {9, "ERROR"}, {11, "Link down"}, {5, "-"}};
    for (const auto& [row, text] : status)
        EXPECT_EQ(devices->GetCellText(3, row), text) << "row " << row;
    TStyleButton2* restart = panel->GetCommandButton(0, Panel::kRestart);
    ASSERT_TRUE(restart->isVisible());
    ASSERT_TRUE(restart->IsActive());
    Press("btn3rd12");
    EXPECT_EQ(ReadFile(oldGames / "CMD" / "command_file"), "RESTART\n") << "where its file command service reads";
}

TEST_F(OtherStations, TwentyShowAndHideCyclesLeaveNothingBehind)
{
    KeyWith({8, 2, 9, 25});
    for (int cycle = 0; cycle < 20; ++cycle) {
        ShowAndList();
        Select(cycle % 2 == 0 ? 1 : 0);
        Press("btn1st12");   // arms a confirm button that the hide deletes
        panel->Hide();
        FadeOut();
        ASSERT_EQ(panel->GetSlotCount(), 0) << cycle;
    }
    clock.Advance(10000);
    app->ProcessTask(0);   // no countdown of a deleted button runs
}

// The status files of a cabinet with the demo's devices, as their drivers write them: the longest
// texts the device table shows (a serial port, a board's type, a link's status and speed).
void WriteDemoDevices(const fs::path& ver)
{
    const char* files[][2] = {
        {"coin.type", "CCTalk v1"},     {"coin.port", "/dev/ttyUSB0"},   {"coin.status", "OK"},
        {"coin.version", "v5, proto: 3"}, {"hopper.type", "CCTalk v1"},  {"hopper.port", "/dev/ttyUSB0"},
        {"bill.type", "JCM ID0003"},    {"bill.port", "/dev/ttyUSB1"},   {"bill.status", "OK"},
        {"bill.version", "v5, proto: 3"}, {"ticket.type", "FL GEN2"},    {"ticket.port", "/dev/ttyS1"},
        {"uid.type", "lombRFID"},       {"uid.port", "/dev/pts/12"},     {"keyboard.type", "ZRN1"},
        {"touch.type", "Mouse"},        {"touch.port", "USB"},           {"touch.version", "USB HID v1.0"},
        {"switches.type", "CntSwBat"},  {"switches.version", "2024-03-14"}, {"counters.type", "CntSwBat"},
        {"sas.type", "SAS 6.0.2"},      {"sas.port", "/dev/ttyS0"},      {"sas.status", "LINK OK"},
        {"sas.version", "1@19200bps"},  {"board.temperature", "45"},
    };
    for (const auto& [name, text] : files)
        std::ofstream(ver / name) << text << "\n";
}

// The panel ends at the screen's edges. On the full screen and on a 1024x768 one, with all nineteen
// station buttons and every command and LOGS entry offered, every part of the selected station
// lies inside the panel, no two controls (nor a control and the device table) overlap, and every
// text of the device table reads whole in its cell.
TEST_F(OtherStations, EveryPartInsideThePanelAndNoControlOverAnotherOnBothScreens)
{
    app->SetParam("TERMINALS_COUNT", "19");
    KeyWith({2, 8, 9, 14, 15, 16, 17, 18, 19, 20, 21, 25, 26, 27});
    WriteDemoDevices(fs::path(root.path()) / "192.168.0.13" / "VER");
    const struct {
        int width, height;
    } screens[] = {{1280, 1024}, {1024, 768}};
    for (const auto& size : screens) {
        panel.reset();
        panel = std::make_unique<Panel>(&screen.top, 0, 0, size.width, size.height);
        panel->SetKeyLevel(6);
        ShowAndList();
        ASSERT_EQ(panel->GetSlotCount(), 19) << "the most stations the panel offers";
        Select(1);
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        std::vector<std::pair<std::string, gcn::Widget*>> controls;
        for (int i = 0; i < panel->GetSlotCount(); ++i)
            controls.emplace_back("station " + std::to_string(i + 1), panel->GetSelectButton(i));
        for (int c = 0; c < Panel::kCommands; ++c)
            controls.emplace_back("command " + std::to_string(c), panel->GetCommandButton(1, static_cast<Panel::Command>(c)));
        for (int k = 0; k < Panel::kLogEntries; ++k)
            controls.emplace_back("LOGS entry " + std::to_string(k), panel->GetLogButton(static_cast<Panel::LogEntry>(k)));
        controls.emplace_back("image log", panel->GetImageLogButton(1));
        controls.emplace_back("Exit", panel->GetExitButton());
        std::erase_if(controls, [](const auto& c) { return c.second == nullptr || !c.second->isVisible(); });
        // (The image log's button comes only with a last-games viewer, which this station has none of.)
        ASSERT_GE(controls.size(), 19u + 7u + 11u + 1u) << where << ": the controls shown";
        TStyleListBox* devices = panel->GetDeviceTable(1);
        ASSERT_NE(devices, nullptr);
        const auto inside = [&](const std::string& name, const gcn::Rectangle& r) {
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= size.width && r.y + r.height <= size.height)
                << where << ": " << name << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        };
        const auto apart = [&](const std::string& a, const gcn::Rectangle& ra, const std::string& b,
                               const gcn::Rectangle& rb) {
            EXPECT_FALSE(gcn::Rectangle(ra).isIntersecting(rb)) << where << ": " << a << " over " << b;
        };
        inside("the device table", devices->getDimension());
        for (size_t i = 0; i < controls.size(); ++i) {
            const gcn::Rectangle ri = controls[i].second->getDimension();
            inside(controls[i].first, ri);
            apart(controls[i].first, ri, "the device table", devices->getDimension());
            for (size_t j = i + 1; j < controls.size(); ++j)
                apart(controls[i].first, ri, controls[j].first, controls[j].second->getDimension());
        }
        // A viewer opened from LOGS lies inside the panel, beside the LOGS buttons and below the
        // station buttons.
        for (int k = 0; k < Panel::kLogEntries; ++k) {
            TLogBase* viewer = panel->GetViewer(static_cast<Panel::LogEntry>(k));
            if (viewer == nullptr)
                continue;
            const std::string name = "viewer " + std::to_string(k);
            inside(name, viewer->getDimension());
            for (const auto& [control, widget] : controls)
                if (control.starts_with("station") || control.starts_with("LOGS"))
                    apart(name, viewer->getDimension(), control, widget->getDimension());
        }
        // Every text of the table reads whole in its cell, the cabinet temperature's name and
        // value (which span the empty cells beside them) among them.
        EXPECT_EQ(devices->GetCellText(0, 12), "Cabinet Temperature") << where;
        EXPECT_EQ(devices->GetCellText(2, 3), "/dev/ttyUSB1") << where;
        for (int row = 0; row < 16; ++row) {
            for (int col = 0; col < 5; ++col) {
                const TLBCell* cell = devices->GetCell(col, row);
                ASSERT_NE(cell, nullptr);
                const std::string text = devices->GetCellText(col, row);
                if (text.empty() || !cell->mRowVisible)
                    continue;
                ASSERT_NE(cell->getFont(), nullptr);
                EXPECT_LE(cell->getFont()->getWidth(text), cell->getWidth())
                    << where << ": \"" << text << "\" in row " << row << ", column " << col;
            }
        }
        // The device table's columns lie side by side inside it.
        int right = 0;
        for (int col = 0; col < 5; ++col) {
            EXPECT_GE(devices->GetCellX(col, 0), right) << where << ", column " << col;
            right = devices->GetCellX(col, 0) + devices->GetCellWidth(col, 0);
        }
        EXPECT_LE(right, devices->getWidth()) << where;
    }
}

// A viewer opened from LOGS lies where the station's name, details, device table and command rows
// are: while it is open they wait hidden under it (its title and buttons read alone), and they
// come back when it closes. The date line goes on with the clock meanwhile.
TEST_F(OtherStations, AnOpenViewerHidesTheStationUnderItAndTheClockGoesOn)
{
    KeyWith({2, 8, 9, 15, 25, 27});
    const struct {
        int width, height;
    } screens[] = {{1280, 1024}, {1024, 768}};
    for (const auto& size : screens) {
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height);
        panel.reset();
        panel = std::make_unique<Panel>(&screen.top, 0, 0, size.width, size.height);
        ShowAndList();
        Select(1);
        const auto stationParts = [&] {
            std::vector<std::pair<std::string, gcn::Widget*>> parts = {{"the device table", panel->GetDeviceTable(1)}};
            for (int c = 0; c < Panel::kCommands; ++c)
                parts.emplace_back("command " + std::to_string(c), panel->GetCommandButton(1, static_cast<Panel::Command>(c)));
            return parts;
        };
        EXPECT_NE(panel->GetDetailText(1, "name"), "");
        for (const auto& [name, widget] : stationParts()) {
            if (widget == nullptr)
                continue;
            EXPECT_TRUE(widget->isVisible()) << where << ": " << name << " before the viewer";
        }
        const std::string opened = panel->GetDateLine();

        Press("btn1");
        TLogBase* general = panel->GetViewer(Panel::kGeneral);
        ASSERT_TRUE(general->isVisible()) << where;
        Frame();
        for (const auto& [name, widget] : stationParts()) {
            if (widget == nullptr)
                continue;
            EXPECT_FALSE(widget->isVisible()) << where << ": " << name << " under the open viewer";
        }
        EXPECT_FALSE(panel->IsDetailShown(1, "name")) << where << ": the name under the viewer's title";
        EXPECT_FALSE(panel->IsDetailShown(1, "credit")) << where;
        // What stays beside the viewer does not lie under its buttons.
        for (const char* id : {"btnRepeat", "btnRed", "btnBlack"}) {
            TStyleButton2* button = general->GetButton(id);
            ASSERT_NE(button, nullptr);
            gcn::Rectangle r = button->getDimension();
            r.x += general->getX();
            r.y += general->getY();
            EXPECT_FALSE(r.isIntersecting(panel->GetExitButton()->getDimension())) << where << ": " << id;
        }

        // Two minutes on with the viewer open: the date line shows the new time.
        clock.Advance(120000);
        Frame();
        EXPECT_NE(panel->GetDateLine(), opened) << where;

        Press("btn1");
        FadeOut();
        ASSERT_FALSE(general->isVisible()) << where;
        Frame();
        EXPECT_TRUE(panel->IsDetailShown(1, "name")) << where << ": the details back";
        EXPECT_TRUE(panel->GetDeviceTable(1)->isVisible()) << where;
        EXPECT_TRUE(panel->GetCommandButton(1, Panel::kLock)->isVisible()) << where;
        panel->Hide();
        FadeOut();
    }
}

TEST_F(OtherStations, PictureWithASelectedStation)
{
    // A window of the panel's size before the panel loads anything.
    panel.reset();
    guitest::PictureWindow window(screen, 1280, 1024);
    ASSERT_TRUE(window.Ok());
    std::ofstream(fs::path(root.path()) / "192.168.0.13" / "VER" / "coin.type") << "CC-TALK";
    std::ofstream(fs::path(root.path()) / "192.168.0.13" / "VER" / "board.temperature") << "45";
    panel = std::make_unique<Panel>(&screen.top, 0, 0, 1280, 1024);
    KeyWith({8, 2, 9, 15, 25, 27});
    panel->SetKeyLevel(6);
    ShowAndList();
    Select(1);
    clock.Advance(2000);   // past the fade-in
    const guitest::Colour magenta{255, 0, 255, 255};
    for (int frame = 0; frame < 2; ++frame) {
        screen.canvas->Clear(magenta);
        Frame();
        screen.gui.draw();
    }
    const guitest::Shot shot = screen.canvas->Capture();
    EXPECT_FALSE(shot.Save("station_overview").empty());
    EXPECT_EQ(panel->GetDeviceTable(1)->GetCellText(1, 1), "CC-TALK");
    EXPECT_EQ(panel->GetDetailText(1, "payin"), "10.00 EUR");
    // Ink where the selected station's name and its device table are.
    const SDL_Rect name{194, 195, 453, 24};
    EXPECT_GT(guitest::InkBox(shot, shot.At(196, 196), 40, &name).w, 0);

    // The key level whose counters were reset before the station kept the balance standing then:
    // the profit reads "not known", inside its row.
    panel->Hide();
    FadeOut();
    panel->SetKeyLevel(0);
    ShowAndList();
    Select(1);
    clock.Advance(2000);
    for (int frame = 0; frame < 2; ++frame) {
        screen.canvas->Clear(magenta);
        Frame();
        screen.gui.draw();
    }
    EXPECT_FALSE(screen.canvas->Capture().Save("station_overview_profit_not_known").empty());
    EXPECT_EQ(panel->GetDetailText(1, "profit"), counterspage::kProfitNotKnown);
    panel.reset();
}

} // namespace
