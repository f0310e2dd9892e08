// The database-backed application end to end: registration, parameter and log storage through
// the DB thread, the command queue reaching the main thread, and the close a RESTART command makes.
#include "support/fwk/AppTestSupport.h"
#include "DbAppFixture.h"
#include "db/DBParamCalls.h"
#include "db/TDBApplication.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/db/ChangeLogRows.h"
#include "support/db/TcpForwarder.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/core/TAppParam.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

using namespace dbapp;
using wsfwk_sdl2::TAppParam;
using wsfwk_sdl2::TApplication;
using wsfwk_sdl2::TParamMan;

namespace {

// The concrete application as the station's Init builds it, on the test database.
class StationApp : public TDBApplication {
public:
    int32_t Init() override
    {
        if (!logPath.empty()) Open(logPath);
        CreateParam("MACAddress", mac, 1, "", "");
        CreateParam("realClientIP", "127.0.0.1", 1, "", "");
        CreateParam("ClientPort", "6666", 1, "", "");
        CreateParam("ForceID", forceId, 1, "", "");
        if (!oldGames.empty()) CreateParam("OldGamesDir", oldGames, 1, "", "");
        GetOrSet("SHELL_CMD_RESTART", "restart-marker", "Restart Shell Command", "System restart command.", 17);
        GetOrSet("SHELL_CMD_SHUTDOWN", "shutdown-marker", "ShutDown Shell Command", "System shutdown command.", 17);
        if (InitDB<TGameDBSrv>() != 0) return -1;
        if (beforeRegister) beforeRegister();
        registerResult = RegisterWithDB("TERMINAL", {"STANDALONE", "REMOTE_CONTROL"});
        if (!withGui) return 0;
        // Frames only run the draw queue, paced by a short delay.
        auto* gui = new apptest::FakeGui();
        gui->frameDelayMs = 2;
        gui->Register(this, "GUI1", nullptr, -1);
        SetGui(gui);
        NextState();
        return LoadGui(nullptr);
    }
    void OnRun() override
    {
        TAppParam* power = GetParam("POWER_STATE", 9);
        power->SetValue("POWER_ON");
        power->Save(1);
    }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return GetGui() ? GetGui()->DrawFrame() : 1; }
    int OnDBCommand(const DBCommand& command, const std::string& clientId) override
    {
        const int handled = TDBApplication::OnDBCommand(command, clientId);
        // Global commands left by other tests of this database run too; only this station's count.
        if (command.for_ != GetAppId()) return handled;
        std::lock_guard<std::mutex> lock(mutex);
        commands.push_back(command.name);
        commandThreads.push_back(std::this_thread::get_id());
        return handled;
    }
    void OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int remaining) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            lines.push_back(entry->text);
        }
        TDBApplication::OnWriteLog(entry, remaining);
    }
    bool LogHas(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Waits until every task queued so far has run (the DB thread takes them in order).
    void Flush()
    {
        GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
    }

    std::string mac = "e2e-mac";
    std::string forceId;
    std::string logPath;
    std::string oldGames;   // the station's disk folder ("OldGamesDir"); none when empty
    bool withGui = false;
    int registerResult = -100;
    std::function<void()> beforeRegister;   // runs between the database's load and the registration
    unsigned callerWaitMs = 0;              // 0: the tests' generous bound
    std::mutex mutex;
    std::vector<std::string> commands;
    std::vector<std::thread::id> commandThreads;
    std::vector<std::string> lines;

protected:
    void OnDBManagerCreated(TDBManager* manager) override
    {
        stationtest::PointAtTestDatabase(*manager);
        manager->connectWaitMs = 2000;
        if (server.empty()) return;
        // Through a forwarder of the test's own, with short pauses so an outage shows quickly.
        manager->server = server;
        manager->connectTimeoutSec = 1;
        manager->reconnectMinMs = 20;
        manager->reconnectMaxMs = 200;
        // While the link is up a caller gets the tests' generous bound (the registration at Init
        // and the lookups after an outage must not fail on a busy machine); StoreOutage shortens
        // it while the link is cut, so a caller gives up on the outage quickly.
        manager->callerWaitMs = callerWaitMs != 0 ? callerWaitMs : stationtest::BoundMs();
    }

public:
    std::string server;
};

class DBApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Manager();   // the test database and its cleanup exist before any application connects
        MyUtils::SetCommandRunner(&runner);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    void TearDown() override
    {
        MyUtils::SetCommandRunner(nullptr);
        SDL_Quit();
    }
    // For an application that never ran: stops its DB thread before it is destroyed.
    static void Close(StationApp& app) { app.CloseModules(); }

    static std::string InstanceStatus(const std::string& id)
    {
        return Query("SELECT INSTANCE_STATUS FROM INSTANCES WHERE INSTANCE_ID = ?", {id});
    }
    std::vector<std::string> Detached()
    {
        std::vector<std::string> out;
        for (const auto& c : runner.Calls())
            if (c.kind == "detached") out.push_back(c.text);
        return out;
    }
    static void Post(const std::string& from, const std::string& forId, const std::string& name)
    {
        Query("SELECT RES_RESULT FROM CMD_NEW_2(?, ?, ?, NULL, NULL, NULL, NULL, NULL)", {from, forId, name});
    }

    MyUtils::RecordingCommandRunner runner;
};

// Runs the application on this thread; `script` runs beside it once the station reads ONLINE. A
// watchdog closes the application when it has not closed by itself within the bound.
void RunStation(StationApp& app, const std::function<void(const std::string& id)>& script, bool& timedOut)
{
    std::atomic<bool> done{false};
    timedOut = false;
    const std::string id = app.GetAppId();
    std::thread side([&] {
        bool online = false;
        const auto end = std::chrono::steady_clock::now() + stationtest::Bound(20000);
        while (!done && std::chrono::steady_clock::now() < end) {
            if (!online && Query("SELECT INSTANCE_STATUS FROM INSTANCES WHERE INSTANCE_ID = ?", {id}) == "ONLINE") {
                online = true;
                script(id);
            }
            if (app.GetState() >= TApplication::AS_CLOSED) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!done) {
            timedOut = true;
            app.BeginQuit(TApplication::SHELL_NONE, false);
        }
    });
    app.Run();
    done = true;
    side.join();
}

TEST_F(DBApplicationTest, RestartFromARegisteredSenderClosesTheStationAndStoresAppQuit)
{
    Sql("INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER, INSTANCE_MAC_ADDRESS, "
        "INSTANCE_STATUS) VALUES ('CASHDESK_1', 'CASHDESK', 1, 'desk', 'ONLINE')");
    Sql("UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('GLOBAL', "
        "'DISABLE_FUNCTION_KEYS', '1') MATCHING (CLIENT_IP, ATTR_NAME)");
    StationApp app;
    app.mac = "e2e-restart";
    app.withGui = true;
    ASSERT_EQ(app.Init(), 0);
    ASSERT_GE(app.registerResult, 0);
    const std::string id = app.GetAppId();
    ASSERT_EQ(id.rfind("TERMINAL_", 0), 0u) << id;
    EXPECT_EQ(app.GetOwnInstance().ID, id);

    bool timedOut = false;
    RunStation(app, [](const std::string& station) { Post("CASHDESK_1", station, "RESTART"); }, timedOut);
    ASSERT_FALSE(timedOut) << "the RESTART command never closed the station";

    EXPECT_EQ(app.GetState(), TApplication::AS_FINISHED);
    EXPECT_EQ(app.GetShellMode(), TApplication::SHELL_RESTART);
    EXPECT_EQ(Detached(), std::vector<std::string>{"restart-marker"});
    EXPECT_TRUE(app.AreFunctionKeysDisabled()) << "read at state 6";
    ASSERT_EQ(app.commands, std::vector<std::string>{"RESTART"});
    EXPECT_EQ(app.commandThreads[0], std::this_thread::get_id()) << "commands run on the main thread";
    EXPECT_EQ(Query("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = 'POWER_STATE'",
                    {id}),
              "APP_QUIT");
    EXPECT_EQ(InstanceStatus(id), "OFFLINE");
}

// A module stopped in the orderly close after the DB manager (which comes first in the list) that
// still stores a value as it stops, as a module with work of its own to keep does.
class StoresWhenStopped : public apptest::JournalModule {
public:
    int32_t Stop() override
    {
        if (!stored) {
            stored = true;
            TAppParam* p = GetApplication()->GetOrSet("TEST_LAST_WORDS", "", "", "", 137, true);
            p->SetValue("said in the close");
            p->Save(TAppParam::SAVE_NOT_LOGGED);
        }
        return JournalModule::Stop();
    }
    bool stored = false;
};

// The orderly close (what a quit signal starts) stops the modules one by one before the shutdown
// step: the database stays with the station to the end, so the value a module stores as it stops
// and the power state the shutdown stores both reach it.
TEST_F(DBApplicationTest, AnOrderlyCloseKeepsTheDatabaseForTheLastStoresAndStoresAppQuit)
{
    StationApp app;
    app.mac = "e2e-orderly";
    app.withGui = true;
    ASSERT_EQ(app.Init(), 0);
    ASSERT_GE(app.registerResult, 0);
    (new StoresWhenStopped())->Register(&app, "LastWords1", nullptr, -1);
    const std::string id = app.GetAppId();

    bool timedOut = false;
    RunStation(app, [&app](const std::string&) { app.BeginQuit(TApplication::SHELL_NONE, true); }, timedOut);
    ASSERT_FALSE(timedOut) << "the orderly close never ended";

    EXPECT_EQ(app.GetState(), TApplication::AS_FINISHED);
    EXPECT_EQ(Query("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = 'POWER_STATE'",
                    {id}),
              "APP_QUIT");
    EXPECT_EQ(InstanceStatus(id), "OFFLINE");
    EXPECT_EQ(Query("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = "
                    "'TEST_LAST_WORDS'",
                    {id}),
              "said in the close");
}

TEST_F(DBApplicationTest, GuardedCommandFromAnUnknownSenderIsRefusedAndLogged)
{
    Sql("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER, INSTANCE_MAC_ADDRESS) "
        "VALUES ('CASHDESK_2', 'CASHDESK', 2, 'desk2') MATCHING (INSTANCE_ID)");
    const std::string logDir = ::testing::TempDir() + "dbapp_log_" + std::to_string(::getpid());
    std::filesystem::create_directories(logDir);
    StationApp app;
    app.mac = "e2e-refuse";
    app.withGui = true;
    app.logPath = logDir + "/station.log";
    ASSERT_EQ(app.Init(), 0);
    bool timedOut = false;
    RunStation(
        app,
        [](const std::string& station) {
            Post("INTRUDER_3", station, "RESTART");
            Post("CASHDESK_2", station, "SHUTDOWN");
        },
        timedOut);
    ASSERT_FALSE(timedOut);
    EXPECT_EQ(app.commands, std::vector<std::string>{"SHUTDOWN"}) << "the intruder's RESTART never ran";
    EXPECT_EQ(app.GetShellMode(), TApplication::SHELL_POWER_OFF);
    EXPECT_EQ(Detached(), std::vector<std::string>{"shutdown-marker"});
    EXPECT_TRUE(app.LogHas("Refused command RESTART")) << "the refusal names the command";
    EXPECT_TRUE(app.LogHas("INTRUDER_3")) << "and its sender";
    std::filesystem::remove_all(logDir);
}

// A command whose notice from the database never arrives (the registrations dropped here) is
// still taken: the events task looks the queue up every few passes once the station is powered
// up, and says the notice was missing.
TEST_F(DBApplicationTest, ACommandWithoutItsNoticeIsTakenByThePeriodicLookUp)
{
    const std::string logDir = ::testing::TempDir() + "dbapp_lookup_" + std::to_string(::getpid());
    std::filesystem::create_directories(logDir);
    StationApp app;
    app.mac = "e2e-lookup";
    app.logPath = logDir + "/station.log";
    ASSERT_EQ(app.Init(), 0);
    ASSERT_GE(app.registerResult, 0);
    const std::string station = app.GetAppId();
    app.OnPowerUp();
    app.GetDBManager()->ExecuteSync<TGameDBSrv, int>(
        [](TGameDBSrv* p, auto&, auto&) {
            p->ClearEvents();
            return 0;
        },
        0);
    Post("CASHDESK_1", station, "REFRESH_PARAMETER");
    const auto pass = [&] {
        app.TriggerDBEvents();
        app.Flush();
        app.ExecuteDeferredMethods();
        app.PollLogAndParams();
    };
    for (unsigned i = 1; i < TDBApplication::kCommandLookupPasses; ++i)
        pass();
    EXPECT_EQ(app.commands, std::vector<std::string>{}) << "no notice, and no look-up yet";
    pass();
    EXPECT_EQ(app.commands, std::vector<std::string>{"REFRESH_PARAMETER"});
    EXPECT_TRUE(app.LogHas("found by the periodic look-up")) << "the missing notice is said";
    pass();
    EXPECT_EQ(app.commands.size(), 1u) << "taken once";
    Close(app);
    std::filesystem::remove_all(logDir);
}

TEST_F(DBApplicationTest, LogLinesOfSilentAndConsoleLevelsStayOutOfTheDatabase)
{
    StationApp app;
    app.mac = "e2e-log";
    ASSERT_EQ(app.Init(), 0);
    const std::string stamp = "Mon Dec 14 06:00:00 2026: ";   // 24 characters and the two after them
    for (int32_t level : {0, 8, 264, 4, 2052}) {
        auto entry = std::make_shared<wsfwk_sdl2::TLogEntry>();
        entry->level = level;
        entry->code = 9;
        entry->text = stamp + "level " + std::to_string(level);
        app.TDBApplication::OnWriteLog(entry, 0);
    }
    app.Flush();
    EXPECT_EQ(QueryRows("SELECT LOG_LEVEL, GAME_ID, LOG_MESSAGE FROM LOG WHERE CLIENT_IP = ? ORDER BY LOG_ID",
                        {app.GetAppId()}),
              (std::vector<std::string>{"4|9|level 4", "2052|9|level 2052"}));
    Close(app);
}

struct StoreCase {
    const char* name;
    int mode;
    bool noChangeLog;
    bool logged;
};

TEST_F(DBApplicationTest, StoreModesChooseTheChangerAndWhetherToWait)
{
    StationApp app;
    app.mac = "e2e-store";
    ASSERT_EQ(app.Init(), 0);
    const std::string id = app.GetAppId();
    const StoreCase cases[] = {{"SM_FLAG_ON", 0, true, false}, {"SM_FLAG_OFF", 0, false, true},
                               {"SM_LOGGED", 1, true, true},   {"SM_UNLOGGED", 2, false, false},
                               {"SM_SYNC", 5, true, true}};
    for (const StoreCase& c : cases) {
        TAppParam* p = app.GetOrSet(c.name, "", "", "", 143, c.noChangeLog);
        ASSERT_FALSE(p->IsNull());
        p->SetValue(std::string("value of ") + c.name);
        p->Save(c.mode);
        if (c.mode & 4) {
            EXPECT_EQ(Query("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = ?",
                            {id, std::string(c.name)}),
                      "value of SM_SYNC")
                << "a synchronous store has run when Save returns";
        }
    }
    app.Flush();
    for (const StoreCase& c : cases) {
        EXPECT_EQ(Query("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = ?",
                        {id, std::string(c.name)}),
                  std::string("value of ") + c.name);
        EXPECT_EQ(Query("SELECT MAX(CHANGED_BY) FROM CONFIGURATION_LOG WHERE CLIENT_IP = ? AND ATTR_NAME = ? AND "
                        "NEW_VALUE STARTING WITH 'value'",
                        {id, std::string(c.name)}),
                  c.logged ? id : std::string("<null>"))
            << c.name;
    }
    Close(app);
}

// A default the station made for a setting stored nowhere is stored without a change-log row: no
// one changed anything. The first change of the value (through the parameter or one linked to it)
// ends that, and so does an explicitly logged store; a person's later save names the default as
// the value it replaced.
TEST_F(DBApplicationTest, AStoredDefaultIsNobodysChange)
{
    StationApp app;
    app.mac = "e2e-default";
    ASSERT_EQ(app.Init(), 0);
    const std::string id = app.GetAppId();
    struct Case {
        const char* name;
        int mask;                 // read domains | write domain << 4
        const char* changedTo;    // set before the store (on the parameter handed out), nullptr: none
        int mode;                 // the station's own store after it, -1: the queued store alone
        const char* client;       // where the default lands, "@" for the station's id
        std::string logged;       // the change log's rows, "old>new" joined by ";"
    };
    const Case cases[] = {
        {"DF_OWN", 0x8F, nullptr, -1, "@", ""},
        {"DF_GLOBAL", 0x2F, nullptr, -1, "GLOBAL", ""},
        {"DF_CHANGED", 0x8F, "changed", -1, "@", ">changed"},
        // Written to the global row, changed through the station's parameter that links to it.
        {"DF_CHANGED_LINKED", 0x2F, "changed", -1, "GLOBAL", ">changed"},
        {"DF_LOGGED", 0x8F, nullptr, TAppParam::SAVE_LOGGED | TAppParam::SAVE_SYNC, "@", ">default"},
    };
    for (const Case& c : cases) {
        for (const char* table : {"CONFIGURATION", "CONFIGURATION_LOG"})
            Sql(std::string("DELETE FROM ") + table + " WHERE ATTR_NAME = '" + c.name + "'");
        TAppParam* p = app.GetOrSet(c.name, "default", "", "", c.mask, false);
        ASSERT_FALSE(p->IsNull()) << c.name;
        if (c.changedTo) p->SetValue(c.changedTo);
        if (c.mode >= 0) p->Save(c.mode);
        app.TParamMan::Poll();
        app.Flush();
        const std::string client = std::string(c.client) == "@" ? id : c.client;
        EXPECT_EQ(Query("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = ?",
                        {client, std::string(c.name)}),
                  c.changedTo ? c.changedTo : "default")
            << c.name;
        std::string rows;
        for (const auto& row : stationtest::ReadChangeLog("", c.name))
            rows += (rows.empty() ? "" : ";") + row.oldValue + ">" + row.newValue;
        EXPECT_EQ(rows, c.logged) << c.name;
    }
    // A person's save of the stored default: one row, the default as its old value.
    TAppParam* p = app.GetParam("DF_OWN", 15);
    {
        TParamMan::ChangeAuthorScope author("Key 1 - Demo Attendant");
        p->SetValue("mine");
        p->Save(TAppParam::SAVE_SYNC);
    }
    const auto rows = stationtest::ReadChangeLog(id, "DF_OWN");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].oldValue, "default");
    EXPECT_EQ(rows[0].newValue, "mine");
    EXPECT_EQ(rows[0].changer, id + " (Key 1 - Demo Attendant)");
    Close(app);
}

// A station's store that leaves the value it reads as it was is no change: its own row made with
// the value it inherited (as the host's AFT registration writes "1" where GLOBAL holds "1"), and its
// own row written again with its value, enter no change-log row; a real change does, once, and so
// does the first value of a parameter stored nowhere before. A person who gives the station its own
// row is entered, whatever the value: the station no longer follows the inherited one.
TEST_F(DBApplicationTest, AStoreThatChangesNothingLeavesTheChangeLogAsItWas)
{
    StationApp app;
    app.mac = "e2e-same";
    ASSERT_EQ(app.Init(), 0);
    const std::string id = app.GetAppId();
    for (const char* name : {"SAME_INHERITED", "SAME_NEW", "SAME_BY_PERSON"})
        for (const char* table : {"CONFIGURATION", "CONFIGURATION_LOG"})
            Sql(std::string("DELETE FROM ") + table + " WHERE ATTR_NAME = '" + name + "'");
    for (const char* name : {"SAME_INHERITED", "SAME_BY_PERSON"})
        Sql(std::string("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('GLOBAL', '") +
            name + "', '1')");
    auto rows = [](const char* name) {
        std::string text;
        for (const auto& row : stationtest::ReadChangeLog("", name))
            text += (text.empty() ? "" : ";") + row.oldValue + ">" + row.newValue;
        return text;
    };
    auto store = [&](const char* name, const char* value, const char* author) {
        // As the SAS module stores the registration: the station's own row, a logged change.
        TParamMan::ChangeAuthorScope scope(author);
        app.CreateParam(name, value, APPLICATION, "", "", false);
        app.TParamMan::Poll();
        app.Flush();
    };
    const struct {
        const char* name;
        const char* value;
        const char* author;   // "": the station's own store
        std::string logged;   // the rows after the store, "old>new" joined by ";"
    } steps[] = {
        {"SAME_INHERITED", "1", "", ""},       // its own row, the value it read from GLOBAL
        {"SAME_INHERITED", "1", "", ""},       // written again
        {"SAME_INHERITED", "64", "", "1>64"},
        {"SAME_INHERITED", "64", "", "1>64"},
        {"SAME_NEW", "1", "", ">1"},            // nothing to read before: a change
        {"SAME_BY_PERSON", "1", "Key 1 - Name", "1>1"},
        {"SAME_BY_PERSON", "1", "Key 1 - Name", "1>1"},   // its own row written again: no change
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.name) + " = " + step.value);
        store(step.name, step.value, step.author);
        EXPECT_EQ(Query("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = ?",
                        {id, std::string(step.name)}),
                  step.value)
            << "stored as the station's own row";
        EXPECT_EQ(rows(step.name), step.logged);
    }
    Close(app);
}

// A change someone made (an attendant, the console, a command file) is entered in the change log
// whatever the store's mode says, with the station and the author as the changer; a secret's
// values stay out of it, and an author too long for the column is cut at a character's start.
TEST_F(DBApplicationTest, AChangeSomeoneMadeIsLoggedWithWhoMadeIt)
{
    StationApp app;
    app.mac = "e2e-author";
    ASSERT_EQ(app.Init(), 0);
    const std::string id = app.GetAppId();
    struct Case {
        const char* name;
        int mode;
        std::string author;
        bool secret;
        std::string changer;   // expected CHANGED_BY
        const char* shown;     // expected NEW_VALUE
    };
    const std::string longName = "Key 7 - " + std::string(60, 'x') + "\xC3\xA9";   // ends in a two-byte character
    const Case cases[] = {
        {"AU_UNLOGGED", TAppParam::SAVE_NOT_LOGGED | TAppParam::SAVE_SYNC, "Key 1 - Demo Attendant", false,
         id + " (Key 1 - Demo Attendant)", "new"},
        {"AU_QUEUED", TAppParam::SAVE_DEFAULT, "command file command_file", false, id + " (command file command_file)",
         "new"},
        {"AU_SECRET", TAppParam::SAVE_SYNC, "Key 1 - Demo Attendant", true, id + " (Key 1 - Demo Attendant)", "*****"},
        {"AU_LONG", TAppParam::SAVE_SYNC, longName, false, dbparams::ChangerText(id, longName), "new"},
        {"AU_STATION", TAppParam::SAVE_NOT_LOGGED | TAppParam::SAVE_SYNC, "", false, "<null>", "<null>"},
    };
    for (const Case& c : cases) {
        TAppParam* p = app.GetOrSet(c.name, "old", "", "", 143, true);
        ASSERT_FALSE(p->IsNull());
        app.TParamMan::Poll();
        app.Flush();
        p->SetSecret(c.secret);
        {
            TParamMan::ChangeAuthorScope author(c.author);
            p->SetValue("new");
            p->Save(c.mode);
        }
        app.TParamMan::Poll();
        app.Flush();
        EXPECT_EQ(Query("SELECT MAX(CHANGED_BY) FROM CONFIGURATION_LOG WHERE CLIENT_IP = ? AND ATTR_NAME = ?",
                        {id, std::string(c.name)}),
                  c.changer)
            << c.name;
        EXPECT_EQ(Query("SELECT MAX(NEW_VALUE) FROM CONFIGURATION_LOG WHERE CLIENT_IP = ? AND ATTR_NAME = ?",
                        {id, std::string(c.name)}),
                  c.shown)
            << c.name;
    }
    const std::string cut = dbparams::ChangerText(id, longName);
    EXPECT_LE(cut.size(), 64u);
    EXPECT_EQ(cut.back(), ')');
    EXPECT_EQ(cut.find("\xC3)"), std::string::npos) << "never half a character";
    Close(app);
}

struct FailedStoreCase {
    const char* name;
    bool refusedForGood;   // the value itself is refused, else the row is locked by another program
};

void PrintTo(const FailedStoreCase& c, std::ostream* os) { *os << c.name; }

class FailedStore : public DBApplicationTest, public ::testing::WithParamInterface<FailedStoreCase> {};

// A store that fails keeps the parameter as it is in memory and unmarked as stored. A passing
// failure is retried until it is stored; a value refused for good is reported once with the
// parameter's name and never sent again.
TEST_P(FailedStore, KeepsTheParameterAndIsRetriedOnlyWhenItCanSucceed)
{
    const FailedStoreCase& c = GetParam();
    stationtest::TempDir logDir("dbapp-failed-store");
    StationApp app;
    app.mac = std::string("e2e-fail-") + c.name;
    app.logPath = logDir / "station.log";
    ASSERT_EQ(app.Init(), 0);
    const std::string name = std::string("SF_") + c.name;
    TAppParam* p = app.GetOrSet(name, "ok", "", "", 143, false);
    app.TParamMan::Poll();
    app.Flush();
    IBPP::Database holder;
    IBPP::Transaction held;
    if (!c.refusedForGood) {
        holder = stationtest::TestDatabase::Get().Connect();
        held = IBPP::TransactionFactory(holder);
        held->Start();
        auto st = IBPP::StatementFactory(holder, held);
        st->Prepare("UPDATE CONFIGURATION SET ATTR_STRING_VALUE = ATTR_STRING_VALUE WHERE CLIENT_IP = ? AND ATTR_NAME = ?");
        st->Set(1, app.GetAppId());
        st->Set(2, name);
        st->Execute();
    }
    p->SetRestrictions(4);
    const std::string value = c.refusedForGood ? std::string(5000, 'x') : "wanted";   // 5000: more than the column holds
    p->SetValue(value);
    // The caller learns it: a value refused for good failed, a row held by another program is
    // still to be stored.
    EXPECT_EQ(p->Save(5), c.refusedForGood ? TAppParam::StoreOutcome::Failed : TAppParam::StoreOutcome::Pending);
    EXPECT_EQ(p->GetValue(), value);
    EXPECT_EQ(p->GetRestrictions(), 4);
    EXPECT_EQ(app.GetFailedStoreCount(), c.refusedForGood ? 0u : 1u);
    LogPoll();
    EXPECT_EQ(app.LogHas("Parameter " + name + " of " + app.GetAppId() + " not stored: SET_PARAM refused its value"),
              c.refusedForGood);

    app.RetryFailedStores();
    EXPECT_TRUE(p->IsStoredValueChanged()) << "not marked stored";
    if (c.refusedForGood) {
        app.TParamMan::Poll();
        app.Flush();
        EXPECT_EQ(app.GetFailedStoreCount(), 0u) << "never sent again";
        p->SetValue("fixed");
        p->Save(0);
    } else {
        held->Rollback();
    }
    app.TParamMan::Poll();
    app.Flush();
    EXPECT_EQ(app.GetFailedStoreCount(), 0u);
    EXPECT_EQ(Query("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = ?",
                    {app.GetAppId(), name}),
              c.refusedForGood ? "fixed" : "wanted");
    EXPECT_FALSE(p->IsStoredValueChanged());
    Close(app);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailedStore,
                         ::testing::Values(FailedStoreCase{"TooLong", true}, FailedStoreCase{"RowLocked", false}),
                         [](const ::testing::TestParamInfo<FailedStoreCase>& info) { return std::string(info.param.name); });

TEST_F(DBApplicationTest, PowerSignalsSwitchForcedWritesAndStoreNothing)
{
    Sql("UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('GLOBAL', "
        "'DB_ACCESS_MODE', '1') MATCHING (CLIENT_IP, ATTR_NAME)");
    auto forced = [] { return Query("SELECT MON$FORCED_WRITES FROM MON$DATABASE"); };
    StationApp app;
    app.mac = "e2e-signal";
    ASSERT_EQ(app.Init(), 0);
    EXPECT_EQ(forced(), "0") << "mode 1 switches forced writes off at registration";
    const int64_t logged = QueryInt("SELECT COUNT(*) FROM CONFIGURATION_LOG WHERE ATTR_NAME = 'DB_ACCESS_MODE'");
    app.OnSignalUsr1();
    EXPECT_EQ(forced(), "1");
    app.OnSignalUsr2();
    EXPECT_EQ(forced(), "0");
    app.TParamMan::Poll();
    app.Flush();
    EXPECT_EQ(Query("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = 'GLOBAL' AND "
                    "ATTR_NAME = 'DB_ACCESS_MODE'"),
              "1");
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CONFIGURATION_LOG WHERE ATTR_NAME = 'DB_ACCESS_MODE'"), logged);
    Sql("UPDATE CONFIGURATION SET ATTR_STRING_VALUE = '0' WHERE CLIENT_IP = 'GLOBAL' AND ATTR_NAME = 'DB_ACCESS_MODE'");
    Close(app);
}

TEST_F(DBApplicationTest, OwnCommandsAnswerAsTheQueueExpects)
{
    StationApp app;
    app.mac = "e2e-own";
    app.forceId = "40";
    ASSERT_EQ(app.Init(), 0);
    EXPECT_EQ(app.GetAppId(), "TERMINAL_40") << "ForceID asks for the type number";
    EXPECT_EQ(app.GetOwnInstance().TYPE_NUMBER, 40);
    const std::string id = app.GetAppId();
    Sql("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('TERMINAL_40', 'OC_NEW', 'n')");

    DBCommand refresh("REFRESH_PARAMETER");
    refresh.for_ = id;
    refresh.SetParamString1("OC_NOT_CACHED");
    EXPECT_EQ(app.OnDBCommand(refresh, id), 1);
    DBCommand fresh("NEW_PARAMETER");
    fresh.for_ = id;
    fresh.SetParamString1("OC_NEW");
    EXPECT_EQ(app.OnDBCommand(fresh, id), 0);
    EXPECT_EQ(app.GetExactParamFromCache(id, "OC_NEW", 8, false)->GetValue(), "n");
    EXPECT_EQ(app.OnDBCommand(DBCommand("UNKNOWN_THING"), id), 0);

    // With POWER_STATE already APP_QUIT a RESTART stores nothing more and still closes.
    TAppParam* power = app.GetParam("POWER_STATE", 9);
    power->SetValue("APP_QUIT");
    power->Save(5);
    const int64_t logged = QueryInt("SELECT COUNT(*) FROM CONFIGURATION_LOG WHERE CLIENT_IP = ? AND "
                                    "ATTR_NAME = 'POWER_STATE'", {id});
    EXPECT_EQ(app.OnDBCommand(DBCommand("RESTART"), id), 1);
    EXPECT_EQ(app.GetState(), TApplication::AS_CLOSED);
    EXPECT_EQ(app.GetShellMode(), TApplication::SHELL_RESTART);
    app.Flush();
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CONFIGURATION_LOG WHERE CLIENT_IP = ? AND ATTR_NAME = 'POWER_STATE'",
                       {id}),
              logged);
    Close(app);
}

} // namespace

namespace {

TEST_F(DBApplicationTest, StartUpLookupsAnswerFromTheSnapshotAsTheDatabaseWould)
{
    Sql("UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('GLOBAL', 'SN_G', "
        "'g') MATCHING (CLIENT_IP, ATTR_NAME)");
    Sql("UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_RESTRICTION) VALUES "
        "('TERMINAL', 'SN_T', 't', 65535) MATCHING (CLIENT_IP, ATTR_NAME)");
    StationApp app;
    app.mac = "e2e-snapshot";
    ASSERT_EQ(app.Init(), 0);
    ASSERT_TRUE(app.HasParamSnapshot());
    const std::string id = app.GetAppId();

    TAppParam* global = app.GetParam("SN_G", 15);
    ASSERT_FALSE(global->IsNull());
    EXPECT_EQ(global->GetValue(), "g");
    EXPECT_EQ(global->GetSourceId(), "GLOBAL");
    TAppParam* group = app.GetParam("SN_T", 15);
    ASSERT_FALSE(group->IsNull());
    EXPECT_EQ(group->GetValue(), "t");
    EXPECT_EQ(group->GetSourceId(), "TERMINAL");
    EXPECT_EQ(group->GetRestrictions(), 1031);
    EXPECT_TRUE(app.GetParam("SN_NOWHERE", 15)->IsNull());

    // A parameter another program adds later is announced by a command, which asks the database.
    Sql("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('" + id + "', 'SN_LATE', 'late')");
    DBCommand fresh("NEW_PARAMETER");
    fresh.for_ = id;
    fresh.SetParamString1("SN_LATE");
    app.OnDBCommand(fresh, id);
    EXPECT_EQ(app.GetExactParamFromCache(id, "SN_LATE", 8, false)->GetValue(), "late");

    // Once running, every lookup asks the database.
    app.OnStateChange(TApplication::AS_RUNNING);
    EXPECT_FALSE(app.HasParamSnapshot());
    Sql("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('GLOBAL', 'SN_RUNNING', 'r')");
    EXPECT_EQ(app.GetParam("SN_RUNNING", 15)->GetValue(), "r");
    Close(app);
}

} // namespace

// ---- Parameter stores that meet a removed parameter or an outage ----------------------------------

namespace {

std::string StoredValue(const std::string& id, const std::string& name)
{
    return Query("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = ?", {id, name});
}

// Holds the DB thread in a task until Release, so what is queued meanwhile waits.
class HeldDBThread {
public:
    explicit HeldDBThread(TDBManager& manager)
    {
        manager.Enqueue([released = mRelease.get_future().share()](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&,
                                                                   IBPP::Ptr<IBPP::ITransaction>&) { released.wait(); },
                        false, false, false);
    }
    ~HeldDBThread() { Release(); }
    void Release()
    {
        if (!mReleased.exchange(true)) mRelease.set_value();
    }

private:
    std::promise<void> mRelease;
    std::atomic<bool> mReleased{false};
};

struct RemovalCase {
    const char* name;
    bool deleteStored;   // DeleteParam (also deletes the stored row) rather than RemoveParam
    const char* rowAfter;
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class StoreOfARemovedParameter : public DBApplicationTest, public ::testing::WithParamInterface<RemovalCase> {};

// The queued store carries copies of what it writes: the parameter may be freed before it runs.
TEST_P(StoreOfARemovedParameter, RunsOnItsCopiesAndTouchesNothingFreed)
{
    const RemovalCase& c = GetParam();
    StationApp app;
    app.mac = std::string("e2e-removed-") + c.name;
    ASSERT_EQ(app.Init(), 0);
    const std::string name = std::string("RM_") + c.name;
    TAppParam* p = app.GetOrSet(name, "first", "", "", 143, false);
    app.TParamMan::Poll();
    app.Flush();
    {
        HeldDBThread held(*app.GetDBManager());
        p->SetValue("late");
        p->Save(0);   // queued behind the held task
        if (c.deleteStored)
            EXPECT_EQ(app.DeleteParam(p), 0);
        else
            EXPECT_EQ(app.RemoveParam(p), 0);
    }
    app.Flush();
    EXPECT_EQ(StoredValue(app.GetAppId(), name), c.rowAfter);
    EXPECT_EQ(app.GetFailedStoreCount(), 0u);
    Close(app);
}

INSTANTIATE_TEST_SUITE_P(Removals, StoreOfARemovedParameter,
                         ::testing::Values(RemovalCase{"Removed", false, "late"},
                                           RemovalCase{"Deleted", true, "<none>"}),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

// A station on a link the test can cut.
class StoreOutage : public DBApplicationTest {
protected:
    void SetUp() override
    {
        DBApplicationTest::SetUp();
        static int count = 0;
        app.mac = "e2e-out-" + std::to_string(++count);
        app.server = link.Server();
        ASSERT_EQ(app.Init(), 0);
        ASSERT_GE(app.registerResult, 0);
    }
    void TearDown() override
    {
        link.SetMode(stationtest::TcpForwarder::Mode::Pass);
        Close(app);
        DBApplicationTest::TearDown();
    }
    void CutLink()
    {
        app.GetDBManager()->callerWaitMs = 500;
        link.SetMode(stationtest::TcpForwarder::Mode::Refuse);
        link.ResetAll();
    }
    // Back on the link; the retries of the timed task run (twice: a load checked again is asked in
    // one round and settled in the next).
    void RestoreLinkAndRetry()
    {
        link.SetMode(stationtest::TcpForwarder::Mode::Pass);
        ASSERT_TRUE(stationtest::WaitFor([&] { return app.GetDBManager()->IsConnected(); }))
            << "the station never connected again";
        app.GetDBManager()->callerWaitMs = stationtest::BoundMs();
        for (int round = 0; round < 2; ++round) {
            app.RetryFailedStores();
            app.TParamMan::Poll();
            app.Flush();
        }
    }

    stationtest::TcpForwarder link{stationtest::TcpForwarder::LocalFirebirdPort()};
    StationApp app;
};

// A server slow to answer the start's registration (a busy machine, a database still opening) is
// waited for beyond a caller's bound: the station that gave up would tilt, unable to tell itself
// apart from the others.
TEST_F(DBApplicationTest, TheRegistrationWaitsForAServerSlowerThanACallersBound)
{
    stationtest::TcpForwarder link{stationtest::TcpForwarder::LocalFirebirdPort()};
    StationApp app;
    app.mac = "e2e-slow-register";
    app.server = link.Server();
    app.callerWaitMs = 300;
    std::thread release;
    app.beforeRegister = [&] {
        link.SetMode(stationtest::TcpForwarder::Mode::Silent);
        release = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            link.SetMode(stationtest::TcpForwarder::Mode::Pass);
        });
    };
    const int init = app.Init();
    release.join();
    EXPECT_EQ(init, 0);
    EXPECT_GE(app.registerResult, 0) << "the registration gave up on a server that answered 1.5 s late";
    EXPECT_FALSE(app.GetAppId().empty());
    Close(app);
}

TEST_F(StoreOutage, ParameterChangedDuringAnOutageIsInTheDatabaseAfterIt)
{
    TAppParam* p = app.GetOrSet("OUT_CHANGED", "before", "", "", 143, false);
    app.TParamMan::Poll();
    app.Flush();
    CutLink();
    p->SetValue("during");
    p->Save(0);
    app.TParamMan::Poll();
    ASSERT_TRUE(stationtest::WaitFor([&] { return !app.GetDBManager()->IsConnected(); }, 10000));
    EXPECT_EQ(StoredValue(app.GetAppId(), "OUT_CHANGED"), "before");
    app.RetryFailedStores();   // nothing is sent while the link is down
    RestoreLinkAndRetry();
    EXPECT_EQ(StoredValue(app.GetAppId(), "OUT_CHANGED"), "during");
    EXPECT_EQ(app.GetFailedStoreCount(), 0u);
    EXPECT_FALSE(p->IsStoredValueChanged());
}

// The store a setup panel makes (at once, without a change-log row) tells its caller what became
// of it: committed on the link, with the row there when Save returns; pending while the link is
// cut, and stored once it is back.
TEST_F(StoreOutage, AWaitedStoreTellsWhetherItCommitted)
{
    const int mode = TAppParam::SAVE_NOT_LOGGED | TAppParam::SAVE_SYNC;
    TAppParam* p = app.GetOrSet("OUT_OUTCOME", "before", "", "", 143, false);
    app.TParamMan::Poll();
    app.Flush();
    p->SetValue("on the link");
    EXPECT_EQ(p->Save(mode), TAppParam::StoreOutcome::Committed);
    EXPECT_EQ(StoredValue(app.GetAppId(), "OUT_OUTCOME"), "on the link") << "stored when Save returns";
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CONFIGURATION_LOG WHERE CLIENT_IP = ? AND ATTR_NAME = 'OUT_OUTCOME' "
                       "AND NEW_VALUE = 'on the link'",
                       {app.GetAppId()}),
              0)
        << "no change-log row";

    CutLink();
    p->SetValue("during");
    EXPECT_EQ(p->Save(mode), TAppParam::StoreOutcome::Pending);
    EXPECT_EQ(StoredValue(app.GetAppId(), "OUT_OUTCOME"), "on the link");
    RestoreLinkAndRetry();
    EXPECT_EQ(StoredValue(app.GetAppId(), "OUT_OUTCOME"), "during");
    EXPECT_EQ(app.GetFailedStoreCount(), 0u);
}

TEST_F(StoreOutage, DeleteDuringAnOutageIsMadeAfterIt)
{
    TAppParam* p = app.GetOrSet("OUT_DELETED", "kept", "", "", 143, false);
    app.TParamMan::Poll();
    app.Flush();
    CutLink();
    // A task finds the link gone (it runs again once the link is back).
    app.GetDBManager()->ExecuteAsync([](TGameDBSrv*, auto&, auto&) {});
    ASSERT_TRUE(stationtest::WaitFor([&] { return !app.GetDBManager()->IsConnected(); }, 10000));
    EXPECT_EQ(app.DeleteParam(p), 0);
    EXPECT_EQ(app.GetPendingDeleteCount(), 1u);
    RestoreLinkAndRetry();
    EXPECT_EQ(StoredValue(app.GetAppId(), "OUT_DELETED"), "<none>");
    EXPECT_EQ(app.GetPendingDeleteCount(), 0u);
}

struct DefaultCase {
    const char* name;
    const char* setDuringOutage;   // nullptr: nobody touches the default
    const char* inDatabaseAfter;
    const char* inMemoryAfter;
};

void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name; }

class DefaultDuringOutage : public StoreOutage, public ::testing::WithParamInterface<DefaultCase> {};

// A parameter first looked up while the database cannot be reached gets its default in memory; that
// default must not replace the value stored in the database, but a change made on purpose must
// reach it.
TEST_P(DefaultDuringOutage, StoredValueWinsOverADefaultNobodyChanged)
{
    const DefaultCase& c = GetParam();
    const std::string name = std::string("OUT_") + c.name;
    SqlBound("UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES (?, ?, 'stored') "
             "MATCHING (CLIENT_IP, ATTR_NAME)",
             {app.GetAppId(), name});
    app.OnStateChange(TApplication::AS_RUNNING);   // lookups ask the database, not the start-up snapshot
    CutLink();
    TAppParam* p = app.GetOrSet(name, "default", "", "", 143, false);
    ASSERT_FALSE(p->IsNull());
    EXPECT_EQ(p->GetValue(), "default");
    if (c.setDuringOutage) {
        p->SetValue(c.setDuringOutage);
        p->Save(0);
    }
    app.TParamMan::Poll();
    RestoreLinkAndRetry();
    EXPECT_EQ(StoredValue(app.GetAppId(), name), c.inDatabaseAfter);
    EXPECT_EQ(p->GetValue(), c.inMemoryAfter);
    EXPECT_EQ(app.GetFailedStoreCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Defaults, DefaultDuringOutage,
    ::testing::Values(DefaultCase{"Untouched", nullptr, "stored", "stored"},
                      DefaultCase{"ChangedOnPurpose", "operator", "operator", "operator"}),
    [](const ::testing::TestParamInfo<DefaultCase>& info) { return std::string(info.param.name); });


// The station tells its modules when its database goes away and when it is back, once each: an
// idle station (nothing queued) finds the loss through the work the events task queues every second,
// and a connection the station closes on purpose (the master repairs the database) is no loss.
class DatabaseNotices : public StoreOutage {
protected:
    void SetUp() override
    {
        StoreOutage::SetUp();
        for (const char* name : {"OnDatabaseLost", "OnDatabaseBack"})
            app.AddActionListener(
                name, new wsfwk_sdl2::TahLambda([this](const std::string& posted, void*) { seen.push_back(posted); }),
                wsfwk_sdl2::AHT_MAIN);
    }
    // Runs on this thread what the main loop runs (the posted actions, the main queue and its timed
    // tasks) until the notices seen are `expected`; false when the bound ran out first.
    bool RunUntilSeen(const std::vector<std::string>& expected)
    {
        return stationtest::WaitFor([&] {
            app.ProcessPostedActions();
            app.ProcessTasksAndActions(false);
            return seen == expected;
        });
    }
    // The notices handed to the main queue so far (nothing is waited for).
    std::vector<std::string> SeenNow()
    {
        app.ProcessPostedActions();
        app.ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        return seen;
    }

    std::vector<std::string> seen;   // written by the main queue's handlers: this thread
};

TEST_F(DatabaseNotices, AnIdleStationFindsTheLossByItselfAndTellsTheLossAndTheReturnOnce)
{
    app.Flush();
    ASSERT_EQ(SeenNow(), std::vector<std::string>{});
    CutLink();
    EXPECT_TRUE(RunUntilSeen({"OnDatabaseLost"})) << "the idle station never found its database gone; seen "
                                                   << seen.size() << " notices";
    EXPECT_FALSE(app.GetDBManager()->IsConnected());

    link.SetMode(stationtest::TcpForwarder::Mode::Pass);
    EXPECT_TRUE(RunUntilSeen({"OnDatabaseLost", "OnDatabaseBack"}))
        << "the return was not told once after one loss; seen " << seen.size() << " notices";
    app.Flush();
    EXPECT_EQ(SeenNow(), (std::vector<std::string>{"OnDatabaseLost", "OnDatabaseBack"}));
}

TEST_F(DatabaseNotices, AConnectionClosedOnPurposeIsNoLossAndItsReopeningNoReturn)
{
    TDBManager* manager = app.GetDBManager();
    ASSERT_TRUE(manager->CloseDatabase(stationtest::BoundMs()));
    EXPECT_FALSE(manager->IsConnected());
    ASSERT_TRUE(manager->ReopenDatabase(stationtest::BoundMs()));
    app.Flush();   // the reopened connection ran a task: a notice of the reopening was posted before it
    EXPECT_EQ(SeenNow(), std::vector<std::string>{});
}

// A stop while the database is away cannot store "APP_QUIT": the orderly end is kept on the
// station's disk, and the next start that reaches the database takes it from there (stored, the
// record removed), so that start is no power failure; a start after a real power failure (no
// record) still reads "POWER_ON".
TEST_F(DBApplicationTest, AStopWhileTheDatabaseIsAwayIsNoPowerFailureAtTheNextStart)
{
    stationtest::TempDir disk("orderly-end");
    const std::string kept = disk / "orderly-end";
    const std::string logDir = disk / "log";
    std::filesystem::create_directories(logDir);
    stationtest::TcpForwarder link(stationtest::TcpForwarder::LocalFirebirdPort());
    std::string id;
    {
        StationApp app;
        app.mac = "e2e-away-stop";
        app.server = link.Server();
        app.oldGames = disk.path();
        app.logPath = logDir + "/station.log";
        app.withGui = true;
        ASSERT_EQ(app.Init(), 0);
        ASSERT_GE(app.registerResult, 0);
        id = app.GetAppId();
        bool timedOut = false;
        bool found = false;
        bool startStored = false;
        RunStation(
            app,
            [&](const std::string&) {
                // The start's own POWER_ON reaches the database before it goes away (its store is
                // queued work, which a busy machine may not have run yet).
                startStored = stationtest::WaitFor([&] { return StoredValue(id, "POWER_STATE") == "POWER_ON"; }, 10000);
                app.GetDBManager()->callerWaitMs = 500;
                app.GetDBManager()->stopWaitMs = 500;   // the queued work is not waited for long
                link.SetMode(stationtest::TcpForwarder::Mode::Refuse);
                link.ResetAll();
                app.GetDBManager()->ExecuteAsync([](TGameDBSrv*, auto&, auto&) {});
                found = stationtest::WaitFor([&] { return !app.GetDBManager()->IsConnected(); }, 10000);
                app.BeginQuit(TApplication::SHELL_NONE, true);
            },
            timedOut);
        ASSERT_FALSE(timedOut) << "the orderly close never ended";
        ASSERT_TRUE(startStored) << "the start never stored POWER_ON";
        ASSERT_TRUE(found) << "the station never found its database away";
        EXPECT_TRUE(app.LogHas("the orderly end is kept in " + kept));
        EXPECT_FALSE(app.LogHas("may take this end for a power failure"));
    }
    std::string record;
    std::getline(std::ifstream(kept), record);
    EXPECT_EQ(record, "APP_QUIT");
    EXPECT_EQ(StoredValue(id, "POWER_STATE"), "POWER_ON") << "the database never heard of the end";

    link.SetMode(stationtest::TcpForwarder::Mode::Pass);
    for (const bool afterTheKeptEnd : {true, false}) {
        SCOPED_TRACE(afterTheKeptEnd ? "after the kept orderly end" : "after a power failure");
        StationApp again;
        again.mac = "e2e-away-stop";
        again.server = link.Server();
        again.oldGames = disk.path();
        ASSERT_EQ(again.Init(), 0);
        ASSERT_EQ(again.GetAppId(), id);
        TAppParam* power = again.GetParam("POWER_STATE", 9);
        ASSERT_NE(power, nullptr);
        EXPECT_EQ(power->GetValue(), afterTheKeptEnd ? "APP_QUIT" : "POWER_ON");
        EXPECT_EQ(StoredValue(id, "POWER_STATE"), afterTheKeptEnd ? "APP_QUIT" : "POWER_ON");
        EXPECT_FALSE(std::filesystem::exists(kept)) << "read once";
        // This run is cut off by a power failure: POWER_ON stays stored, and nothing is kept.
        again.OnRun();
        again.Flush();
        Close(again);
    }
}

} // namespace
