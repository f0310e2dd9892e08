// The jackpot controller setup panel on the test database with the real jackpot client, the real
// key system, a hidden window and, for Connect and Become, our master simulator on loopback: the
// widgets each frame shows, the level panels it opens and whose Save it hears, Save (lock 30 and
// the restart box only when the levels in play change, "JACKPOT_ENABLE" stored at once, the levels
// switched in the jackpot database), the tunnel line the master receives (run by /bin/sh on a copy
// of the file), both outcomes of the connection check, hostile addresses, the main loop going on
// while the master is slow, the preset scripts (fallback, no symlink, the bound), and the rights
// and confirming presses on every input path.
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/CommandRunner.h"
#include "game/bets/TBets.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSlider.h"
#include "jackpot/TJackpotClient.h"
#include "menu/jackpot/TJackpotConfigPanel.h"
#include "menu/jackpot/TJackpotSetup.h"
#include "menu/setup/FileParamLines.h"
#include "menu/setup/TFileParamEdit.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/MainLoopWait.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"
#include "support/gui/HiddenScreen.h"
#include "support/menu/SetupStation.h"

#include <guichan/actionevent.hpp>
#include <guichan/mouseevent.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace jackpotconfigtest {
namespace {

using P = TJackpotConfigPanel;

// Builds the text of 51 letters that Grant hands to the key system: position p is 'y' when right p
// is granted and 'n' otherwise, so {1, 2, 3} gives "nyyynn...". Each number must lie in 0 to 50,
// because the index is not checked.
std::string Rights(std::initializer_list<int> granted)
{
    std::string text(51, 'n');
    for (int p : granted)
        text[static_cast<size_t>(p)] = 'y';
    return text;
}

// Runs a query on a connection and a read-committed transaction of its own, and returns the first
// column of each row as text. A value written elsewhere therefore shows up here only once its
// writer has committed.
std::vector<std::string> Rows(const std::string& sql)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute(sql);
    std::vector<std::string> rows;
    while (st->Fetch()) {
        std::string v;
        // IBPP counts columns from 1. A NULL leaves the text empty but still adds a row, so
        // callers can tell it from a missing row.
        if (!st->IsNull(1))
            st->Get(1, v);
        rows.push_back(v);
    }
    st.clear();
    tr->Commit();
    return rows;
}

// The first string of a JSON array text (the command line of a recorded "RunScript").
std::string FirstJsonString(const std::string& json)
{
    std::string out;
    size_t i = json.find('"');
    if (i == std::string::npos)
        return out;
    // Starts behind the opening quote and stops at the first quote without a backslash. An escaped
    // quote is consumed together with its backslash below and so does not end the text. An array
    // without a string gives an empty result.
    for (++i; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] != '\\') {
            out += json[i];
            continue;
        }
        const char e = json[++i];
        switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'u': out += static_cast<char>(std::stoi(json.substr(i + 1, 4), nullptr, 16)); i += 4; break;
        default: out += e; break;
        }
    }
    return out;
}

// The controller data the jackpot client sees. A test changes pots or status through the fixture's
// shared pointer and then calls OnGetUpdateLuckyNumberTimer, so that the client takes the new
// values. Levels are indexed from 0, and pots are in hundredths: 123456 is shown as 1234.56.
struct MasterView : IJackpotMasterView {
    std::array<int64_t, 4> pots{0, 0, 0, 0};
    std::array<std::string, 4> status{"ON", "ON", "ON", "ON"};
    int64_t Pot(int level) override { return pots[static_cast<size_t>(level)]; }
    int64_t HiddenPot(int) override { return 0; }
    std::string Status(int level) override { return status[static_cast<size_t>(level)]; }
    int LuckyNumber() override { return -1; }
    int LuckyLevel() override { return 0; }
    int BonusFlag() override { return 0; }
    int BonusPercent() override { return 0; }
};

// Fills the module name "GameSA1" in SetUp with a module whose Load does nothing and reports
// success, so no game round has to run.
class RoundStandIn : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

// The real panel with a record of its message boxes. Each box is noted as
// "title|line1|line2|timeout" before the real one is shown, so a test can still check it when the
// box has been replaced or closed.
class NotedPanel : public TJackpotConfigPanel {
public:
    explicit NotedPanel(gcn::Container* parent) : TJackpotConfigPanel(parent, 0, 0, 820, 1024) {}
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        messages.push_back(title + "|" + line1 + "|" + line2 + "|" + std::to_string(timeoutMs));
        TJackpotConfigPanel::ShowMessage(title, line1, line2, timeoutMs);
    }
    // Looks for the part in every message since the panel was built, as the list is not emptied in
    // between. Bars in the part pin the fields: "|Please wait...||1000" asks for an empty second
    // line and a time of 1000 ms.
    bool Said(const std::string& part) const
    {
        for (const std::string& m : messages)
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> messages;
};

// Sets up the database rows first, then the application, the modules and the jackpot client that
// reads those rows, and last the rights. The panel is not built here but in Open(), so a test can
// still change levels, restrictions or the currency before the panel first sees them.
class JackpotConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once, but GoogleTest still calls TearDown. That is why TearDown
        // checks its pointers before using them.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        stationtest::TestDatabase::Get();
        // Removes what an earlier test stored, so that the levels and addresses read at load come
        // only from the rows and parameters set below.
        stationtest::ExecuteOnOwnConnection(
            "DELETE FROM CONFIGURATION WHERE ATTR_NAME STARTING WITH 'J_LEVEL' OR ATTR_NAME STARTING WITH 'JACKPOT_'");
        stationtest::ExecuteOnOwnConnection("DELETE FROM JACKPOT_CLIENTS");
        stationtest::ExecuteOnOwnConnection("DELETE FROM JACKPOT_PHASE_DATA");
        stationtest::ExecuteOnOwnConnection("DELETE FROM JACKPOT_SETTINGS");
        // All four levels start as ON, although only two will be enabled. A Save with two levels
        // can then be recognised by levels 3 and 4 turning OFF.
        for (int n = 1; n <= 4; ++n) {
            const std::string id = "'LEVEL" + std::to_string(n) + "'";
            stationtest::ExecuteOnOwnConnection("INSERT INTO JACKPOT_SETTINGS (JACKPOT_ID, JACKPOT_NUMBER) VALUES (" +
                                                id + ", " + std::to_string(n) + ")");
            stationtest::ExecuteOnOwnConnection(
                "INSERT INTO JACKPOT_PHASE_DATA (JACKPOT_ID, POT_VALUE_MONEY, RELOAD_POT_VALUE_MONEY, STATUS) VALUES (" +
                id + ", 10, 2, 'ON')");
        }
        // Two enabled out of four available leaves the tests room to switch levels both on and
        // off.
        stationtest::ExecuteOnOwnConnection("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) "
                                            "VALUES ('GLOBAL', 'JACKPOT_ENABLE', '2')");
        log = std::make_unique<stationtest::CapturedLog>();
        ASSERT_TRUE(screen.Open(1280, 1024));
        app = std::make_unique<stationtest::SetupStation>("jackpot-config-station");
        ASSERT_EQ(app->Init(), 0);
        app->CreateParam("FONT_SZ_MSG_BOX", "25", 1, "", "");
        app->CreateParam("ScreenW", "1280", 1, "", "");
        app->CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
        app->CreateParam("JACKPOT_AVAILABLE", "4", 1, "", "");
        app->CreateParam("JACKPOT_CONNECT_TIMEOUT_MS", "300", 1, "", "");
        client = new stationtest::TestGameClient();
        client->Register(app.get(), "GameClient1", nullptr);
        client->SetCoefficients(1, 1);
        // The lock that RestartLocked() asks for after a Save.
        client->GetLocks().AddLock(20, TAnyGameClient::LOCK_RESTART_REQUIRED, TLocks::ADD_REPLACE,
                                   "Restart required lock", 342, "Restart required");
        app->client = client;
        (new stationtest::RecordingHumanInputDevices())->Register(app.get(), THumanInputDevices::ModuleName, nullptr);
        (new stationtest::RecordingSystemDevices())->Register(app.get(), TSystemDevices::ModuleName, nullptr);
        int start = 1;
        counters = new TCounterSystem();
        ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
        keys = new TAdminKeySystem();
        ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, &start), 0);
        keys->Enable();
        (new RoundStandIn())->Register(app.get(), "GameSA1", nullptr);
        auto* bets = new TBets();
        bets->Register(app.get(), "Bets1", nullptr);
        bets->Load(nullptr);
        // The master view, the ping and its pause are set before Register and Load, so the client
        // works with the replacements from its first access on.
        jackpot = new TJackpotClient();
        jackpot->SetMasterView(master);
        // No jackpot controller answers on another machine here.
        jackpot->SetPing([](const std::string&, unsigned) { return std::string("no controller in this test"); });
        jackpot->SetPingPauseMs(0);
        jackpot->Register(app.get(), "JackpotClient1", nullptr);
        ASSERT_EQ(jackpot->Load(nullptr), 0);
        // The parameters are read without holding the load: the levels come with their answer.
        ASSERT_TRUE(stationtest::RunMainLoopUntil(*app, [&] { return jackpot->GetEnabledLevels() == 2; }))
        << "the jackpot parameters' levels";
        // The starting point the tests count on: own controller, four levels available, two
        // enabled. A failed ASSERT here keeps the test body from running on another state.
        ASSERT_TRUE(jackpot->IsLocalJackpot());
        ASSERT_EQ(jackpot->GetAvailableLevels(), 4);
        ASSERT_EQ(jackpot->GetEnabledLevels(), 2);
        // Calls the timer's handler by hand, so the client has the pots and statuses of the master
        // view before a panel is opened.
        jackpot->OnGetUpdateLuckyNumberTimer();
        Grant({P::kRightJackpotSetup});
    }

    // Takes things down against the order of use: the panel's background work is finished and the
    // panel destroyed while the modules and the screen it uses still exist, then the modules are
    // closed, then the application and the screen go.
    void TearDown() override
    {
        if (panel)
            panel->FlushWorker();
        panel.reset();
        wsfwk_sdl2::TAsyncActionHandler::WaitIdle(stationtest::kWaitMs);
        TPanelBase::ResetShared();
        if (keys != nullptr)
            keys->Unregister();
        if (counters != nullptr)
            counters->Unregister();
        if (app)
            app->CloseModules();
        app.reset();
        screen.Close();
        log.reset();
    }

    // Gives the key system a complete new set of rights, so Grant({1, 2, 3}) also takes away the
    // jackpot right that SetUp granted. The Pass delivers whatever the change has queued.
    void Grant(std::initializer_list<int> rights)
    {
        keys->GrantSingleAccess(Rights(rights));
        Pass();
    }
    // Runs each queue of the main loop once, in a fixed order. Work that a later queue puts into
    // an earlier one waits for the next Pass. Timed tasks are not run here but in Frame().
    void Pass()
    {
        app->ExecuteDeferredMethods();
        app->ExecuteDeferredDrawMethods(nullptr);
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
        app->ExecuteQueued(wsfwk_sdl2::AHT_ASYNC);
    }
    // One pass of the main loop (tasks of queue 0 included) and one drawn frame's logic.
    void Frame()
    {
        Pass();
        // Runs the tasks whose time has come, such as the preset step that waits 500 ms. The panel
        // must exist for the next line, so a test that has destroyed it calls ProcessTask itself.
        app->ProcessTask(0);
        panel->drawLogic(&screen.graphics);
    }
    // Builds the panel only when there is none yet, because ConnectTest has to build its own and
    // give it a master link first. The last Frame brings the address read in the background, and
    // the widgets that depend on it, up to date.
    NotedPanel& Open()
    {
        if (!panel)
            panel = std::make_unique<NotedPanel>(&screen.top);
        panel->Show();
        Pass();
        panel->FlushWorker();   // the address read
        Frame();
        return *panel;
    }
    // The touch that arms the button and the one that confirms it.
    static void Confirm(TStyleConfirmButton2* button)
    {
        // Starting from the disarmed state makes the count certain: the first action arms and the
        // second confirms, even when an earlier step had left the button armed.
        button->Disarm();
        button->action(gcn::ActionEvent(button, button->getActionEventId()));
        button->action(gcn::ActionEvent(button, button->getActionEventId()));
    }
    // A click on a level button as the mouse gives it (the button toggles, then tells the panel).
    void Click(int level)
    {
        TStyleRadioButton* b = panel->GetLevelButton(level);
        gcn::MouseEvent click(b, false, false, false, false, gcn::MouseEvent::CLICKED, gcn::MouseEvent::LEFT, 5, 5, 1);
        b->mouseClicked(click);
        // The button has already toggled itself by now. The panel's frame logic then sets the
        // selection that really holds, which is how a refused click is undone.
        Frame();
    }
    // Sends the id of a player key straight to the panel, with the panel itself as the source, so
    // no button is touched on this path.
    void Key(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    // Chooses where the controller is. On a station without its own controller, 1 brings up the
    // address field and Connect, and 0 brings up Become.
    void Controller(int value)
    {
        panel->GetControllerSelector()->SelectValue(std::to_string(value), value);
        panel->UpdateControllerWidgets(0);
        Frame();
    }
    // Reads the stored value from the database, not from the parameters in memory. A missing row
    // gives "none", while a NULL value gives an empty text.
    std::string Global(const std::string& name)
    {
        const std::vector<std::string> rows = Rows(
            "SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = 'GLOBAL' AND ATTR_NAME = '" + name + "'");
        return rows.empty() ? "none" : rows[0];
    }
    // Levels count from 1 here, as in the database ids, while the panel's getters count from 0:
    // Status(3) belongs to GetLevelButton(2).
    std::string Status(int level)
    {
        const std::vector<std::string> rows = Rows("SELECT STATUS FROM JACKPOT_PHASE_DATA WHERE JACKPOT_ID = 'LEVEL" +
                                                   std::to_string(level) + "'");
        return rows.empty() ? "none" : rows[0];
    }
    bool RestartLocked() { return client->GetLocks().IsLocked(TAnyGameClient::LOCK_RESTART_REQUIRED); }
    std::string StatusText() { return panel->GetStatusLabel()->getCaption(); }

    // Time stands still at 5000 until a test calls Advance, so timed steps become due exactly when
    // the test wants. As the first member it is destroyed last, after the objects that may still
    // ask for the time.
    MyUtils::InstalledClock clock{5000};
    std::unique_ptr<stationtest::CapturedLog> log;
    guitest::HiddenScreen screen;
    std::unique_ptr<stationtest::SetupStation> app;
    std::shared_ptr<MasterView> master = std::make_shared<MasterView>();
    // Plain pointers to modules registered with the application. The fixture does not delete them,
    // and they must not be used after TearDown has closed the modules.
    stationtest::TestGameClient* client = nullptr;
    TAdminKeySystem* keys = nullptr;
    TCounterSystem* counters = nullptr;
    TJackpotClient* jackpot = nullptr;
    std::unique_ptr<NotedPanel> panel;
};

// ---- what a frame shows ------------------------------------------------------------------------

TEST_F(JackpotConfigTest, LevelButtonsFollowTheChosenCount)
{
    // Four levels available, three enabled. This has to come before Open(), where the panel takes
    // its count N from the client's count E.
    jackpot->SetLevels(4, 3);
    Open();
    EXPECT_EQ(panel->GetEnabledLevels(), 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(panel->GetLevelButton(i)->isSelected(), i < 3) << i;
        EXPECT_EQ(panel->GetLevelButton(i)->mCaptionLine2, i < 3 ? "enabled" : "disabled") << i;
        EXPECT_EQ(panel->GetEditButton(i)->isVisible(), i < 3) << i;
    }
    // A click on the selected level 2 switches off levels 2 and 3.
    Click(1);
    // Switching off a level takes the higher ones with it: a click on index 1 leaves only index 0,
    // so N = 1. Only the next level above N may then come on, which is index 1, so the button at
    // index 2 is inactive.
    EXPECT_EQ(panel->GetEnabledLevels(), 1);
    EXPECT_FALSE(panel->GetLevelButton(2)->isSelected());
    EXPECT_FALSE(panel->GetLevelButton(2)->IsActive());
    EXPECT_FALSE(panel->GetEditButton(1)->isVisible());
    // The client still plays three levels while the panel now says one. The text stays as long as
    // the two counts differ and is gone below, when N is back at 3.
    EXPECT_NE(StatusText().find("Jackpot mode has changed"), std::string::npos);
    // Level 2 is the next one that may come on; a click on it gives N = 2 and makes level 3 active.
    Click(1);
    EXPECT_EQ(panel->GetEnabledLevels(), 2);
    EXPECT_TRUE(panel->GetLevelButton(2)->IsActive());
    EXPECT_FALSE(panel->GetLevelButton(3)->IsActive());
    Click(2);
    EXPECT_EQ(panel->GetEnabledLevels(), 3);
    EXPECT_EQ(StatusText(), "") << "N equals E again";
    // Everything off: total, note and auto reset go; the client still plays, so "press Save" in white.
    Click(0);
    EXPECT_EQ(panel->GetEnabledLevels(), 0);
    EXPECT_FALSE(panel->GetTotalPercentLabel()->isVisible());
    EXPECT_FALSE(panel->GetAutoResetSelector()->isVisible());
    EXPECT_NE(StatusText().find("Jackpot is disabled, please press Save"), std::string::npos);
    // White stands for a change that still has to be saved. When the client itself has no levels
    // either, the text is another one and is yellow, as the next test checks.
    EXPECT_EQ(panel->GetStatusLabel()->getForegroundColor(), gcn::Color(255, 255, 255));
}

TEST_F(JackpotConfigTest, NoLevelsAvailableMeansNoLevelWidgets)
{
    // With no level available the panel builds no level buttons and no level panels, so their
    // getters return null. Helpers such as Click() must not be used in this state.
    jackpot->SetLevels(0, 0);
    Open();
    EXPECT_EQ(panel->GetLevelButton(0), nullptr);
    EXPECT_EQ(panel->GetLevelPanel(0), nullptr);
    EXPECT_EQ(panel->GetEnabledLevels(), 0);
    EXPECT_NE(StatusText().find("Jackpot has now been disabled"), std::string::npos);
    EXPECT_EQ(panel->GetStatusLabel()->getForegroundColor(), gcn::Color(255, 255, 0));
    EXPECT_EQ(panel->GetTotalPercent(), 0.0);
}

TEST_F(JackpotConfigTest, ClosedLogicDoorLocksTheControllerSettings)
{
    // Set before Open(), so that the very first frame already has to show the closed door.
    app->SetRestriction(P::kLogicDoorRestriction, true);
    Open();
    EXPECT_TRUE(panel->GetLogicDoorLabel()->isVisible());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(panel->GetLevelButton(i)->IsActive()) << i;
    EXPECT_FALSE(panel->GetEditButton(0)->IsActive());
    EXPECT_FALSE(panel->GetAutoResetSelector()->isEnabled());
    for (int p = 0; p < 3; ++p)
        EXPECT_FALSE(panel->GetPresetButton(p)->IsActive()) << p;
    // A click changes nothing, and the frame puts the selection back.
    Click(1);
    // N is still 2, although the mouse click toggled the button for level 2 off. The frame inside
    // Click() has selected it again.
    EXPECT_EQ(panel->GetEnabledLevels(), 2);
    EXPECT_TRUE(panel->GetLevelButton(1)->isSelected());
    app->SetRestriction(P::kLogicDoorRestriction, false);
    Frame();
    EXPECT_FALSE(panel->GetLogicDoorLabel()->isVisible());
    // With N = 2 the button at index 2 is the next level that may come on, so it becomes active
    // again without the panel being reopened.
    EXPECT_TRUE(panel->GetLevelButton(2)->IsActive());
}

TEST_F(JackpotConfigTest, StationWithoutItsOwnControllerShowsTheRemotePotsOrBecome)
{
    master->pots = {123456, 7800, 0, 0};
    // The client takes over the new pots only in this handler.
    jackpot->OnGetUpdateLuckyNumberTimer();
    Open();
    EXPECT_FALSE(panel->GetNotControllerLabel(0)->isVisible());
    // The client loses its own database (as after a Connect to another machine).
    jackpot->Stop();
    ASSERT_FALSE(jackpot->IsLocalJackpot());
    Controller(1);
    EXPECT_TRUE(panel->GetNotControllerLabel(0)->isVisible());
    EXPECT_TRUE(panel->GetNotControllerLabel(1)->isVisible());
    EXPECT_TRUE(panel->GetAddressEdit()->isVisible());
    EXPECT_TRUE(panel->GetConnectButton()->isVisible());
    EXPECT_FALSE(panel->GetBecomeButton()->isVisible());
    EXPECT_FALSE(panel->GetLevelButton(0)->isVisible());
    // The count is read after Stop() and not assumed to be still 2, since the client has lost its
    // database. The pot checks below follow this count.
    const int enabled = jackpot->GetEnabledLevels();
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(panel->GetPotValue(j)->isVisible(), j < enabled) << j;
    if (enabled > 0) {
        // The pot of 123456 hundredths is 1234.56 in the station's currency, which SetUp set to
        // EUR.
        EXPECT_EQ(panel->GetPotValue(0)->getCaption(), MyUtils::FormatCurrencyValue(1234.56) + " EUR");
    }
    // The other choice on the same station: Become replaces the address, Connect and the pots.
    Controller(0);
    EXPECT_TRUE(panel->GetBecomeButton()->isVisible());
    EXPECT_FALSE(panel->GetConnectButton()->isVisible());
    EXPECT_FALSE(panel->GetPotValue(0)->isVisible());
}

TEST_F(JackpotConfigTest, DisabledFirstLevelAsksForARestart)
{
    // Index 0 is level 1. The handler on the next line carries the status to the client before the
    // panel opens.
    master->status[0] = "DISABLED";
    jackpot->OnGetUpdateLuckyNumberTimer();
    Open();
    EXPECT_NE(StatusText().find("Please restart gaming machine after you enable it."), std::string::npos);
    EXPECT_EQ(panel->GetStatusLabel()->getForegroundColor(), gcn::Color(255, 255, 0));
}

// ---- Save ------------------------------------------------------------------------------------

TEST_F(JackpotConfigTest, SaveWithTheSameLevelsSetsNoLockAndStoresAtOnce)
{
    Open();
    panel->action(gcn::ActionEvent(panel->GetSaveButton(), "btnRepeat"));
    Pass();
    EXPECT_FALSE(RestartLocked());
    EXPECT_FALSE(panel->Said("You must RESTART"));
    EXPECT_EQ(Global("JACKPOT_ENABLE"), "2");
    EXPECT_EQ(Status(1), "ON");
    EXPECT_EQ(Status(2), "ON");
    // JACKPOT_ENABLE was 2 before as well, so it is levels 3 and 4, left ON by SetUp, that show
    // the Save has written to the jackpot database even with an unchanged count.
    EXPECT_EQ(Status(3), "OFF");
    EXPECT_EQ(Status(4), "OFF");
}

TEST_F(JackpotConfigTest, SaveWithOtherLevelsLocksAndSwitchesTheLevels)
{
    bool updated = false;
    // The listener runs from the main queue and not inside Save, hence the Pass() before the flag
    // is checked.
    app->AddActionListener("JackpotEnabledUpdated",
                           new wsfwk_sdl2::TahLambda([&](const std::string&, void*) { updated = true; }),
                           wsfwk_sdl2::AHT_MAIN);
    Open();
    Click(2);   // level 3 on: N = 3
    ASSERT_EQ(panel->GetEnabledLevels(), 3);
    panel->action(gcn::ActionEvent(panel->GetSaveButton(), "btnRepeat"));
    // Checked without a Pass in between: the lock and the restart box have to come from the Save
    // call itself.
    EXPECT_TRUE(RestartLocked());
    EXPECT_TRUE(panel->Said("|You must RESTART THE GAMING MACHINE|for the changes to take effect.|-1"));
    // Stored at once, read back by the client (its parameters' answer comes on the main loop).
    EXPECT_EQ(Global("JACKPOT_ENABLE"), "3");
    EXPECT_TRUE(stationtest::RunMainLoopUntil(*app, [&] { return jackpot->GetEnabledLevels() == 3; }))
        << "the client's levels after the save";
    EXPECT_EQ(Status(3), "ON");
    EXPECT_EQ(Status(4), "OFF");
    Pass();
    EXPECT_TRUE(updated);
    // Save also stores the total percentage as a parameter. It is kept as text, so the expected
    // value goes through the same formatting before the comparison.
    ASSERT_NE(app->GetParam("JACKPOT_RTP", 1), nullptr);
    EXPECT_EQ(app->GetParam("JACKPOT_RTP", 1)->AsString(), MyUtils::FormatDouble(panel->GetTotalPercent()));
}

TEST_F(JackpotConfigTest, LevelPanelsOpenFromEditAndTheirSaveSavesTheController)
{
    Open();
    panel->GetEditButton(1)->Activate();
    Frame();
    TJackpotSetup* level2 = panel->GetLevelPanel(1);
    ASSERT_TRUE(level2->isVisible());
    Click(2);   // the controller's N changes behind the open level panel
    // The level panel's Save is heard by the controller: its levels go to the database too.
    level2->GetSaveButton()->Activate();
    // The controller's own Save button was not pressed. The 3 is the count chosen after the level
    // panel had opened, so the controller saves its current N and not the one from the opening.
    EXPECT_EQ(Global("JACKPOT_ENABLE"), "3");
    EXPECT_TRUE(RestartLocked());
    // Hiding the controller hides the level panel at once.
    panel->OnHideBegin();
    // No frame is drawn between the hide and this check, so the level panel may not wait for the
    // next drawing to disappear.
    EXPECT_FALSE(level2->isVisible());
}

// ---- rights and presses ------------------------------------------------------------------------

TEST_F(JackpotConfigTest, WithoutRight28NothingActs)
{
    // Replaces the rights from SetUp by three others. The test then tries each way in turn: level
    // click, Edit, Save, preset and Connect.
    Grant({1, 2, 3});
    Open();
    Click(2);
    EXPECT_EQ(panel->GetEnabledLevels(), 2);
    panel->GetEditButton(0)->Activate();
    EXPECT_FALSE(panel->GetLevelPanel(0)->isVisible());
    panel->action(gcn::ActionEvent(panel->GetSaveButton(), "btnRepeat"));
    EXPECT_EQ(Global("JACKPOT_ENABLE"), "2");
    EXPECT_TRUE(panel->Said("Please insert admin key"));
    Confirm(panel->GetPresetButton(0));
    EXPECT_FALSE(panel->IsPresetRunning());
    // Connect is offered only on a station without its own controller. Without this step the
    // button would do nothing for that reason, and the missing right would not be tested.
    jackpot->Stop();
    Controller(1);
    panel->GetAddressEdit()->setText("10.1.2.3");
    Confirm(panel->GetConnectButton());
    EXPECT_EQ(panel->GetStep(), P::Step::Idle);
}

TEST_F(JackpotConfigTest, PlayerKeysOnlyArmTheConfirmButtons)
{
    Open();
    // The three keys belong to the three presets. Each is pressed once and so arms its own button.
    // The check after the loop shows that the first stays armed while the others are armed.
    for (const char* id : {"btn20", "btn21", "btn22"}) {
        Key(id);
        EXPECT_FALSE(panel->IsPresetRunning()) << id << ": the first key only arms";
    }
    EXPECT_TRUE(panel->GetPresetButton(0)->IsArmed());
    // Connect and Become are not offered on a controller in internal mode: their keys do nothing.
    Key("btn13");
    // Both keys are sent twice, because the second press would confirm a button that the first had
    // been able to arm.
    Key("btn14");
    Key("btn13");
    Key("btn14");
    EXPECT_EQ(panel->GetStep(), P::Step::Idle);
    EXPECT_FALSE(panel->GetConnectButton()->IsArmed());
    // A second key on an armed preset confirms it like a touch.
    Key("btn21");
    // This test puts no scripts in place, so either sign that the second press acted will do: a
    // running preset or the message about a missing one.
    EXPECT_TRUE(panel->IsPresetRunning() || panel->Said("Preset for"));
}

// ---- presets -----------------------------------------------------------------------------------

class PresetTest : public JackpotConfigTest {
protected:
    void SetUp() override
    {
        JackpotConfigTest::SetUp();
        // A skip or a fatal failure in the base SetUp only ends that function, so it has to be
        // asked for here. The old path then stays empty, which tells TearDown that there is no
        // directory to return to.
        if (IsSkipped() || HasFatalFailure())
            return;
        old = std::filesystem::current_path();
        // The panel finds its scripts under ./presets, relative to the working directory. Each
        // test therefore gets a temporary directory, in which its scripts also leave their marker
        // file.
        std::filesystem::current_path(dir.path());
        std::filesystem::create_directory("presets");
    }
    void TearDown() override
    {
        // The base class goes first, so that running work ends while the temporary directory is
        // still the current one. The directory itself is removed later, when the members are
        // destroyed.
        JackpotConfigTest::TearDown();
        if (!old.empty())
            std::filesystem::current_path(old);
    }
    static void Script(const std::string& name, const std::string& body)
    {
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before a preset can start it.
        std::ofstream("presets/" + name) << body;
    }
    // The preset confirmed, its 500 ms passed, its script ended and its refresh done.
    void RunPreset(int p)
    {
        Confirm(panel->GetPresetButton(p));
        // The step is due after 500 ms on the installed clock, which 501 passes. The script itself
        // takes real time, so the wait below draws frames until the panel reports the end. A
        // failed ASSERT leaves only this helper, not the test.
        clock.Advance(501);
        Frame();
        ASSERT_TRUE(stationtest::WaitFor([&] {
            Frame();
            return !panel->IsPresetRunning();
        })) << "the preset did not end";
    }

    stationtest::TempDir dir{"jpcfg-presets"};
    std::filesystem::path old;
};

TEST_F(PresetTest, MissingCurrencyScriptFallsBackToEur)
{
    Script("JP_4LEVELS_2PERCENT_EUR.sh", "echo eur > marker\n");
    // The panel reads the currency from this shared state. TearDown resets it, so it does not
    // reach the next test.
    TPanelBase::Common().currency = "USD";
    Open();
    // The refresh after the script reads what the script stored.
    app->GetOrSet("JACKPOT_AUTO_RESET", "0", "", "", P::kGlobalMask, true)->SetValue("0");
    RunPreset(1);
    EXPECT_TRUE(panel->Said("Preset for 'USD' not found!|Using preset for 'EUR'!|Please check the settings after is "
                            "done!|5000"));
    std::ifstream marker("marker");
    std::string text;
    std::getline(marker, text);
    EXPECT_EQ(text, "eur");
    EXPECT_EQ(log->Count("preset ./presets/JP_4LEVELS_2PERCENT_EUR.sh done"), 1);
}

TEST_F(PresetTest, UnusableCurrencyAndSymlinkedScriptsDoNotRun)
{
    Script("JP_4LEVELS_1PERCENT_EUR.sh", "echo eur > marker\n");
    Script("elsewhere.sh", "echo symlink > marker\n");
    // The target of a symlink is resolved from the link's own folder, so this one leads to a
    // script that does exist. It is refused for being a link, not for leading nowhere.
    ASSERT_EQ(::symlink("elsewhere.sh", "presets/JP_4LEVELS_3PERCENT_EUR.sh"), 0);
    // As part of a file name this currency would lead out of the presets folder. The panel has to
    // treat it like a missing preset and use the EUR script.
    TPanelBase::Common().currency = "../x";
    Open();
    RunPreset(0);
    EXPECT_TRUE(panel->Said("Preset for '../x' not found!"));
    EXPECT_TRUE(std::filesystem::exists("marker"));
    // The marker comes from the 1 % script that has just run. With it removed, a new one could
    // only come from the refused preset.
    std::filesystem::remove("marker");
    // The 3 % script is a symlink: refused, nothing runs.
    Confirm(panel->GetPresetButton(2));
    EXPECT_FALSE(panel->IsPresetRunning());
    EXPECT_TRUE(panel->Said("ERROR|Preset not found!"));
    // Time, a frame and a flush follow the refusal, so that a script that had been scheduled after
    // all would have run before the marker is looked for.
    clock.Advance(501);
    Frame();
    panel->FlushWorker();
    EXPECT_FALSE(std::filesystem::exists("marker"));
}

TEST_F(PresetTest, HangingScriptIsStoppedAtTheBound)
{
    Script("JP_4LEVELS_1PERCENT_EUR.sh", "sleep 600\n");
    Open();
    // The script would sleep for 600 seconds. The short bound must be set after Open(), which
    // builds the panel, and before the preset starts.
    panel->SetPresetBoundMs(200);
    RunPreset(0);
    EXPECT_EQ(log->Count("stopped after 200 ms"), 1);
}

TEST_F(PresetTest, DestroyedPanelLeavesNoTaskBehind)
{
    Script("JP_4LEVELS_1PERCENT_EUR.sh", "echo ran > marker\n");
    Open();
    Confirm(panel->GetPresetButton(0));
    ASSERT_TRUE(panel->IsPresetRunning());
    // The preset's step is pending; it must not run for the gone panel.
    panel.reset();
    clock.Advance(1000);
    app->ProcessTask(0);
    Pass();
    EXPECT_FALSE(std::filesystem::exists("marker"));
}

// ---- Connect and Become through the master simulator -------------------------------------------

class ConnectTest : public JackpotConfigTest {
protected:
    void SetUp() override
    {
        JackpotConfigTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The master link and the sequence's steps run on the real clock here.
        MyUtils::SetTimeSource(nullptr);
        sim = std::make_unique<stationtest::MasterSim>();
        link = MakeMasterLink("127.0.0.1", sim->GamePort());
        // Waits until the link's first state request has arrived, which shows that the link is
        // connected before the panel uses it.
        ASSERT_FALSE(sim->WaitForCalls("GetGameState", 1).empty());
        // The panel is built here and not by Open(), since it must have the link before Open()
        // starts reading the address.
        panel = std::make_unique<NotedPanel>(&screen.top);
        panel->SetMasterLink(link);
        // Tells the simulator to answer exactly the command the address field sends with 10.0.0.1.
        // The command goes in as a JSON string, so its quotes and backslashes have to be escaped
        // first.
        sim->Control("set_script_output",
                     "[" + Quoted(panel->GetAddressEdit()->ReadLine()) + ", \"10.0.0.1\"]");
        Open();
        ASSERT_EQ(panel->GetAddressEdit()->getText(), "10.0.0.1");
    }
    void TearDown() override
    {
        // The panel goes before the link it uses, and the link before the simulator it talks to.
        // The base TearDown then finds no panel and handles the rest.
        if (panel)
            panel->FlushWorker();
        panel.reset();
        link.reset();
        sim.reset();
        JackpotConfigTest::TearDown();
    }
    // Makes a JSON string by putting a backslash before each quote and backslash: a"b becomes
    // "a\"b". Control characters are not converted, so the text must not hold any.
    static std::string Quoted(const std::string& text)
    {
        std::string out = "\"";
        for (char ch : text) {
            if (ch == '"' || ch == '\\')
                out += '\\';
            out += ch;
        }
        return out + "\"";
    }
    // Frames until the sequence is over; how many were drawn.
    int RunSequence()
    {
        // The steps advance on the main loop, so each check has to run a Frame first. A sequence
        // that does not end is reported with its step, and the caller goes on.
        int frames = 0;
        EXPECT_TRUE(stationtest::WaitFor(
            [&] {
                Frame();
                ++frames;
                return panel->GetStep() == P::Step::Idle;
            },
            stationtest::BoundMs(20000)))
            << "the sequence did not end; step " << static_cast<int>(panel->GetStep());
        return frames;
    }
    // The commands the simulator got after the given sequence number. Taking that number just
    // before the press leaves out the address read from Open().
    std::vector<std::string> ScriptLines(int64_t since)
    {
        std::vector<std::string> lines;
        for (const auto& call : sim->Calls("RunScript", since))
            lines.push_back(FirstJsonString(call.params));
        return lines;
    }

    std::unique_ptr<stationtest::MasterSim> sim;
    MasterLinkPtr link;
};

TEST_F(ConnectTest, ConnectWritesTheTunnelLineRestartsAndTellsAFailedCheck)
{
    jackpot->Stop();
    Controller(1);
    const int64_t since = sim->LastSeq();
    panel->GetAddressEdit()->setText("10.1.2.3");
    Confirm(panel->GetConnectButton());
    ASSERT_EQ(panel->GetStep(), P::Step::Waiting);
    // The parameter names the master and the tunnel's port, not the address that was typed. The
    // typed one goes into the tunnel file on the master, in the line checked below.
    EXPECT_EQ(app->GetParam("JACKPOT_DB_SRV", 15)->AsString(), "127.0.0.1/3591") << "the configured master";
    EXPECT_TRUE(panel->Said("|Please wait...||1000"));
    RunSequence();
    // No jackpot controller answers in this test, so the check ends in the error box and the
    // station still shows that it is not the controller.
    EXPECT_TRUE(panel->Said("ERROR|Could not set Jackpot Controller new IP!||3000"));
    EXPECT_TRUE(panel->GetNotControllerLabel(0)->isVisible());

    const std::vector<std::string> lines = ScriptLines(since);
    // Exactly two commands, and in this order: the tunnel has to be restarted after its file has
    // changed.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "service wheeltunnel restart;");
    // The configuration line, run by a shell on a copy of the master's file.
    stationtest::TempDir dir{"jpcfg-tunnel"};
    const std::string copy = dir.path() + "/RelayTunnel.conf";
    std::ofstream(copy) << "# relay\n serverhost 10.0.0.1\n port 3591\n";
    std::string line = lines[0];
    // Replaces each mention of the master's file by the copy, so the command runs unchanged
    // otherwise. The path of the copy must not contain the original path, or the search would find
    // it again and not end.
    for (size_t at; (at = line.find(P::kTunnelFile)) != std::string::npos;)
        line.replace(at, std::string(P::kTunnelFile).size(), copy);
    ASSERT_EQ(MyUtils::Commands().RunArgv({"/bin/sh", "-c", line}), 0) << line;
    std::ifstream in(copy);
    std::stringstream text;
    text << in.rdbuf();
    // Only the address has changed. The comment, the leading space and the port line are as they
    // were.
    EXPECT_EQ(text.str(), "# relay\n serverhost 10.1.2.3\n port 3591\n");
    // Handed to the parameter store at once; the database thread writes it on its next pass.
    EXPECT_TRUE(stationtest::WaitFor([&] { return Global("JACKPOT_DB_SRV") == "127.0.0.1/3591"; }))
        << Global("JACKPOT_DB_SRV");
    // What the field reads back from such a file, a host name with a "t" in it included.
    for (const char* address : {"10.1.2.3", "jackpot-host.local"}) {
        // Opening the stream empties the file, so each round reads a file with just its own
        // address.
        std::ofstream(copy) << "# relay\n serverhost " << address << "\n port 3591\n";
        std::string read = panel->GetAddressEdit()->ReadLine();
        for (size_t at; (at = read.find(P::kTunnelFile)) != std::string::npos;)
            read.replace(at, std::string(P::kTunnelFile).size(), copy);
        std::string out;
        EXPECT_EQ(MyUtils::Commands().RunArgvOutput({"/bin/sh", "-c", read}, &out), 0) << read;
        EXPECT_EQ(out, address);
    }
    EXPECT_EQ(panel->GetAddressEdit()->GetLoadedValue(), "10.1.2.3");
    EXPECT_EQ(app->GetParam("JACKPOT_CONTROLLER", 15)->AsString(), "1");
}

TEST_F(ConnectTest, BecomeMakesThisStationTheControllerAgain)
{
    jackpot->Stop();
    Controller(0);
    ASSERT_TRUE(panel->GetBecomeButton()->isVisible());
    // Makes the test's own database server the one this station is configured with. Become points
    // the jackpot client at it, so this time the check can succeed.
    app->CreateParam("DBServer", app->GetDBManager()->server, 1, "", "");
    const int64_t since = sim->LastSeq();
    Confirm(panel->GetBecomeButton());
    ASSERT_EQ(panel->GetStep(), P::Step::Waiting);
    EXPECT_EQ(app->GetParam("JACKPOT_DB_SRV", 15)->AsString(), app->GetDBManager()->server);
    RunSequence();
    EXPECT_TRUE(jackpot->IsLocalJackpot());
    EXPECT_TRUE(panel->Said("|Jackpot Controller new IP successfully set!||3000"));
    EXPECT_FALSE(panel->GetNotControllerLabel(0)->isVisible());
    const std::vector<std::string> lines = ScriptLines(since);
    ASSERT_EQ(lines.size(), 2u);
    // The command must carry the loopback address with a backslash before each dot. The
    // backslashes are doubled here only for the C++ literal.
    EXPECT_NE(lines[0].find("127\\.0\\.0\\.1"), std::string::npos) << lines[0];
    // The client has loaded its levels again from its own database, and the panel must have taken
    // over that count.
    EXPECT_EQ(panel->GetEnabledLevels(), jackpot->GetEnabledLevels());
}

TEST_F(ConnectTest, HostileAddressesAreRefusedAndNothingIsSent)
{
    jackpot->Stop();
    Controller(1);
    // Each text holds a character that has no place in a host name: a semicolon, a slash, a dollar
    // sign with brackets, a space. The panel has to refuse it before a command line is built from
    // it.
    for (const char* hostile : {"1.2.3.4;reboot", "a/b", "$(reboot)", "10.1.2.3 x"}) {
        const int64_t since = sim->LastSeq();
        const std::string before = app->GetParam("JACKPOT_DB_SRV", 15)->AsString();
        panel->GetAddressEdit()->setText(hostile);
        Confirm(panel->GetConnectButton());
        EXPECT_EQ(panel->GetStep(), P::Step::Idle) << hostile;
        EXPECT_TRUE(panel->Said("ERROR|Invalid Jackpot Controller address!")) << hostile;
        EXPECT_EQ(app->GetParam("JACKPOT_DB_SRV", 15)->AsString(), before) << hostile;
        // Waits for the background work, so a command still on its way to the master would be
        // among the calls counted next.
        panel->FlushWorker();
        EXPECT_TRUE(sim->Calls("RunScript", since).empty()) << hostile;
    }
}

TEST_F(ConnectTest, FramesKeepComingWhileTheMasterDoesNotAnswer)
{
    jackpot->Stop();
    Controller(1);
    // The configuration line is answered; the tunnel restart meets a master that hangs.
    const int64_t since = sim->LastSeq();
    panel->GetAddressEdit()->setText("10.1.2.3");
    Confirm(panel->GetConnectButton());
    // The first command must have arrived and been answered before the master goes silent.
    // Otherwise the configuration line would hang and the restart step would not be reached.
    ASSERT_FALSE(sim->WaitForCalls("RunScript", 1, since).empty());
    panel->FlushWorker();
    sim->Control("silence", "[true, \"hang\", \"game\"]");
    // Counts the frames drawn while the restart has no answer. A main loop that waited for the
    // master would draw at most one of them.
    int restartFrames = 0;
    EXPECT_TRUE(stationtest::WaitFor([&] {
        Frame();
        if (panel->GetStep() == P::Step::TunnelRestart)
            ++restartFrames;
        // Any of the three later steps counts as past the restart, because a short step can begin
        // and end between two looks.
        return panel->GetStep() == P::Step::Restarting || panel->GetStep() == P::Step::Checking ||
               panel->GetStep() == P::Step::Settling;
    }));
    sim->Control("silence", "[false, \"hang\", \"game\"]");
    EXPECT_GT(restartFrames, 1) << "the main loop waited for the master";
    // With the master answering again, the sequence is run to its end so that no step is left over
    // for TearDown.
    RunSequence();
}

} // namespace
} // namespace jackpotconfigtest
