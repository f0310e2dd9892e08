// The system load: the roster in order with its failures, the event list, the number format, the
// sound map, the scripts it starts, the power state of the previous run, the master's clock, the
// money values of the conversion rows, and the master's version as the menu shows it.
#include "StationFixture.h"

#include "app/ModuleRoster.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/devices/TSystemDevices.h"
#include "game/master/TRNGManager.h"
#include "game/meters/TCounterSystem.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace stationapp {
namespace {

// The roster order is kept, because the callers compare it as a sequence or walk it in load order.
std::vector<std::string> Names(const std::vector<station::RosterEntry>& roster)
{
    std::vector<std::string> names;
    for (const auto& entry : roster)
        names.push_back(entry.name);
    return names;
}

// The cabinet's modules are what the game core finds under their names: the meters find the
// system devices (and count on its mechanical counters), the ledger finds the money acceptor.
TEST(StationRoster, CabinetModulesServeTheGameCoresInterfaces)
{
    TestStation station;
    // Declared after the station, so the modules are destroyed before the station they were
    // created with.
    std::map<std::string, std::unique_ptr<wsfwk_sdl2::TAppModule>> modules;
    // Entries without a create function are passed over. A name absent from the map makes
    // operator[] insert a null pointer, so the ASSERT_TRUE below fails cleanly instead of the test
    // dereferencing nothing.
    for (const auto& entry : station::StationRoster(1))
        if (entry.create)
            modules[entry.name].reset(entry.create(station));

    ASSERT_TRUE(modules["CounterSystem1"]);
    EXPECT_NE(dynamic_cast<TCounterSystem*>(modules["CounterSystem1"].get()), nullptr);
    ASSERT_TRUE(modules["MoneyAcceptor1"]);
    // The map holds plain application modules; the cast proves that the object registered under
    // this name also is the interface the game core asks for.
    auto* acceptor = dynamic_cast<TMoneyAcceptor*>(modules["MoneyAcceptor1"].get());
    ASSERT_NE(acceptor, nullptr);
    EXPECT_FALSE(acceptor->HasHopper(TMoneyAcceptor::HOPPER_1));
    EXPECT_FALSE(acceptor->HasRecycler());
    EXPECT_EQ(acceptor->GetPayoutUnitValue(TMoneyAcceptor::RECYCLER), 0);

    ASSERT_TRUE(modules["SystemDevices1"]);
    auto* devices = dynamic_cast<TSystemDevices*>(modules["SystemDevices1"].get());
    ASSERT_NE(devices, nullptr);
    EXPECT_TRUE(devices->IsBoardAndCountersOk());
    // The table covers an ordinary count, one too large for 16 bits (70000), a negative one (-3),
    // and the counter numbers 0 and 9 just outside 1 to 8. Each row expects -1, so the return
    // value alone does not tell pulses kept owed from a refused counter.
    struct Pulses {
        int32_t counter;
        int64_t pulses;
        int32_t result;
    };
    // No I/O board is named here: the pulses are kept owed and the answer is -1, as for a counter
    // that does not exist.
    for (const Pulses& p : {Pulses{1, 5, -1}, Pulses{1, 70000, -1}, Pulses{8, 1, -1}, Pulses{0, 1, -1},
                            Pulses{9, 1, -1}, Pulses{2, -3, -1}})
        EXPECT_EQ(devices->IncrementMechanicalCounter(p.counter, p.pulses), p.result)
            << "counter " << p.counter << ", " << p.pulses << " pulses";
}

TEST(StationRoster, OrderAndTheBonusSpinOfSivroOnly)
{
    // The whole vector is compared, so a module added, dropped or moved in the real roster fails
    // here and this list has to follow it.
    const std::vector<std::string> korva = {"GameClient1",     "SAS1",           "SystemDevices1", "LangMessages1",
                                            "CounterSystem1",  "Bets1",          "Playboard1",     "MoneyAcceptor1",
                                            "AdminKeySystem1", "GameSA1",        "JackpotClient1", "FileCommandService1"};
    EXPECT_EQ(Names(station::StationRoster(7)), korva);
    std::vector<std::string> sivro = korva;
    // Inserting at end() - 1 puts the module before the last element: the thirteen names end in
    // JackpotClient1, BonusSpinClient1, FileCommandService1.
    sivro.insert(sivro.end() - 1, "BonusSpinClient1");
    EXPECT_EQ(Names(station::StationRoster(4)), sivro);
    // Only the size is checked for 5: twelve entries, the length of the list without the bonus
    // spin module.
    EXPECT_EQ(station::StationRoster(5).size(), 12u);
}

// One way of loading the roster and where it must end. A null failing means that no module is made
// to fail, and a null logged means that no log line is checked.
struct RosterCase {
    const char* name;
    const char* failing;                 // the module whose load fails
    std::vector<std::string> missing;    // classes not built
    const char* lastRegistered;          // the last module of the roster that is registered
    bool loaded;                         // the system load ran to its end
    const char* logged;
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages instead of
// the bytes of the struct.
void PrintTo(const RosterCase& c, std::ostream* os) { *os << c.name; }

class SystemLoadRoster : public StationFixture, public ::testing::WithParamInterface<RosterCase> {};

TEST_P(SystemLoadRoster, StopsAtAModuleThatCannotBeRegistered)
{
    const RosterCase& c = GetParam();
    ASSERT_EQ(StartStation([&c](TestStation& s) {
                  // A std::string must not be built from a null pointer, so the null of the cases
                  // without a failing module becomes an empty name here.
                  const std::string failing = c.failing ? c.failing : "";
                  const std::vector<std::string> missing = c.missing;
                  // Captured by value: the roster function is stored in the station and outlives
                  // the two local variables of this lambda.
                  s.roster = [failing, missing] { return StandInRoster(failing, missing); };
              }),
              0);
    EXPECT_EQ(app->IsSystemLoaded(), c.loaded);
    const std::vector<std::string> order = Names(station::StationRoster(7));
    bool after = false;
    for (const std::string& name : order) {
        // The flag is raised only after this check, so the last registered module itself must
        // still be found. With LangMessages1 as the last, the first four names are found and the
        // eight from CounterSystem1 on must give null.
        EXPECT_EQ(app->FindModule(name) != nullptr, !after) << name;
        if (name == c.lastRegistered)
            after = true;
    }
    if (c.logged) {
        EXPECT_TRUE(app->LogHas(c.logged)) << c.logged;
    }
}

// A module that fails to load at registration is itself still registered, so it is the last one
// found; a class not built never gets that far, so the last one found is the module before it.
// When FileCommandService1 fails every module is found, and only the loaded flag and the log show
// the stop.
INSTANTIATE_TEST_SUITE_P(
    Station, SystemLoadRoster,
    ::testing::Values(
        RosterCase{"every module", nullptr, {}, "FileCommandService1", true, "Load System OK"},
        RosterCase{"a module loaded at registration fails", "LangMessages1", {}, "LangMessages1", false,
                   "System load stopped at module LangMessages1"},
        RosterCase{"the last module fails", "FileCommandService1", {}, "FileCommandService1", false,
                   "System load stopped at module FileCommandService1"},
        RosterCase{"a module loaded later does not stop it", "SAS1", {}, "FileCommandService1", true, nullptr},
        RosterCase{"failing system devices are only logged", "SystemDevices1", {}, "FileCommandService1", true,
                   "*** SYSTEM DEVICES FAILED TO LOAD : 5 ***"},
        RosterCase{"a class not built", nullptr, {"CounterSystem1"}, "LangMessages1", false,
                   "Module CounterSystem1 (TCounterSystem) is not part of this build"}));

TEST_F(StationFixture, EventListOrderAndTheDisabledKeySystem)
{
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    EXPECT_FALSE(app->FindModule("AdminKeySystem1")->IsEnabled()) << "enabled only at GUI start";
    EXPECT_EQ(static_cast<RosterModule*>(app->FindModule("SystemDevices1"))->starts, 1);
    EXPECT_EQ(app->FindModule("BonusSpinClient1"), nullptr);
    // The listeners and the stored power state are read only after this step, which brings the
    // station to its running state.
    app->OnRun();
    std::vector<std::string> names;
    for (wsfwk_sdl2::TAppModule* module : app->GetEventListeners())
        names.push_back(module->GetName());
    // The event order is not the roster order: SystemDevices1 is third in the roster but last
    // here, and the three modules at the front are not in the roster at all.
    const std::vector<std::string> expected = {"HID1",           "GUIConsole1",    "GUI1",
                                               "AdminKeySystem1", "MoneyAcceptor1", "SystemDevices1"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(app->GetParam("POWER_STATE", 9)->AsString(), "POWER_ON");
}

// The four parameters are given as the text an operator's configuration would hold, so a case can
// also carry more characters than the format uses.
struct NumberCase {
    const char* name;
    const char* decimal;
    const char* thousands;
    const char* group;
    const char* locale;
    const char* expected;   // 1234567.891 with two decimals in the program's format
    const char* logged;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class NumberFormat : public StationFixture, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberFormat, FollowsTheSystemParameters)
{
    const NumberCase& c = GetParam();
    // The parameters are created in the set-up lambda, together with the roster, so that they are
    // there when the load reads them.
    ASSERT_EQ(StartStation([&c](TestStation& s) {
                  s.roster = [] { return StandInRoster(); };
                  s.CreateParam("SYSTEM_DECIMAL_SEPARATOR", c.decimal, 1, "", "");
                  s.CreateParam("SYSTEM_THOUSAND_SEPARATOR", c.thousands, 1, "", "");
                  s.CreateParam("SYSTEM_THOUSAND_GROUP_BY", c.group, 1, "", "");
                  s.CreateParam("SYSTEM_LOCALE", c.locale, 1, "", "");
              }),
              0);
    // The call takes no station object: it sees the format that the load left for the whole
    // program. Two decimals turn .891 into 89 after the separator.
    EXPECT_EQ(MyUtils::FloatToStr(2, true, 1234567.891), c.expected);
    if (c.logged) {
        EXPECT_TRUE(app->LogHas(c.logged)) << c.logged;
    }
    // An unknown locale must not stop the load; it only costs the log line checked above.
    EXPECT_TRUE(app->IsSystemLoaded());
}

// In the third case ".;" counts as "." and "'," as "'", which gives 1'234'567.89. A group size of
// 0 leaves the thousands separator unused although one is set, hence 1234567,89.
INSTANTIATE_TEST_SUITE_P(
    Station, NumberFormat,
    ::testing::Values(NumberCase{"the defaults", ",", ".", "3", "C", "1.234.567,89", nullptr},
                      NumberCase{"no grouping", ",", ".", "0", "C", "1234567,89", nullptr},
                      NumberCase{"first characters only", ".;", "',", "3", "C", "1'234'567.89", nullptr},
                      NumberCase{"an unknown locale falls back to C", ",", " ", "3", "xx_YY.bogus", "1 234 567,89",
                                 "SYSTEM_LOCALE \"xx_YY.bogus\" is not installed on this machine; using \"C\""}));

TEST_F(StationFixture, SoundMapPlaysOnlyOnceUnmuted)
{
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    ASSERT_TRUE(app->IsMuted()) << "nothing plays until the player screen is built";
    // The preloaded effects are looked up only after the sound work has come to rest; an earlier
    // look could find an effect without its data.
    ASSERT_TRUE(app->WaitIdle());
    for (const char* preloaded : {"bet_place_error.wav", "bet_place_normal.wav"}) {
        auto effect = app->FindEffect(preloaded);
        ASSERT_NE(effect, nullptr) << preloaded;
        EXPECT_TRUE(effect->HasChunk()) << preloaded;
    }
    // The same three steps are used for each sound: post the action, run a pass so that its
    // listener is called, then wait for the sound work it may have started.
    app->PostAction("OnErrorPayIN", nullptr, wsfwk_sdl2::AHT_ANY);
    Pass();
    app->WaitIdle();
    EXPECT_EQ(app->FindEffect("wrong.wav"), nullptr) << "muted";

    app->Unmute();
    // Each action stands beside the file it must bring up. The eight files differ from one another
    // and from the two preloaded ones checked above, so an effect found for one row cannot be left
    // over from another.
    const std::pair<const char*, const char*> map[] = {
        {"PowerUP", "intro.wav"},           {"BonuSpinWon", "bonus_spin_win.wav"}, {"BetsBigWin", "win_3.wav"},
        {"BetsGoodWin", "win_2.wav"},       {"BetsPlainWin", "win_1.wav"},         {"ClientAfterBet", "bets_close.wav"},
        {"OnTableTrackToggle", "view_change.wav"}, {"OnErrorPayOUT", "wrong.wav"},
    };
    for (const auto& [action, sound] : map) {
        app->PostAction(action, nullptr, wsfwk_sdl2::AHT_ANY);
        Pass();
        app->WaitIdle();
        auto effect = app->FindEffect(sound);
        ASSERT_NE(effect, nullptr) << action << " -> " << sound;
        // Finding the effect shows that the action reached the right file; the chunk shows that
        // the file's sound data was really loaded.
        EXPECT_TRUE(effect->HasChunk()) << sound;
    }
}

TEST_F(StationFixture, ScriptsStartAsProgramsWithTheirPathAsOneArgument)
{
    // A working directory whose path a shell line would split.
    const std::string base = WorkingDir() + "/with space $HOME";
    // The skin directory is made and filled before the start, because the station is about to be
    // pointed at this tree instead of the usual working directory.
    std::filesystem::create_directories(base + "/a/b/KORVA/OEM_SKIN1");
    std::filesystem::copy(Resources(), base + "/a/b/KORVA/OEM_SKIN1", std::filesystem::copy_options::recursive);
    // The stream is a temporary, so the file is closed and its text written by the end of this
    // statement, before the station starts.
    std::ofstream(base + "/a/terminal_rc.sh") << "#!/bin/sh\n";
    // The script lies one level above this directory: from a/b/KORVA the two steps up in the
    // expected path lead to a, where terminal_rc.sh was written.
    env.Set("WORKING_DIR", base + "/a/b");
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);

    std::vector<std::string> detached;
    // Only calls that run detached or through a shell are kept, each as its kind, a colon and its
    // text, so that one string comparison checks both how a script was started and with what.
    for (const auto& call : commands.Calls())
        if (call.kind == "argv-detached" || call.kind == "detached" || call.kind == "shell")
            detached.push_back(call.kind + ":" + call.text);
    EXPECT_NE(std::find(detached.begin(), detached.end(), "argv-detached:./set_audio_volume_terminal.sh 75"),
              detached.end());
    // The path is compared as the station puts it together, with the ".." parts unresolved and
    // with the space and $HOME untouched.
    EXPECT_NE(std::find(detached.begin(), detached.end(),
                        "argv-detached:" + base + "/a/b/KORVA/../../terminal_rc.sh"),
              detached.end());
    // Finding the right call is not enough, since a script could also be started a second time
    // through a shell. A result of 0 from find means that the entry begins with "shell:".
    for (const std::string& call : detached) {
        EXPECT_FALSE(call.find("shell:") == 0 && call.find("terminal_rc") != std::string::npos) << call;
        EXPECT_FALSE(call.find("shell:") == 0 && call.find("set_audio_volume") != std::string::npos) << call;
    }
}

struct PowerCase {
    const char* name;
    bool orderlyEnd;   // the previous run ended through the shutdown step
    int posts;         // "PowerFailureImproperShutdown" seen this run
};

void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }

class PreviousRun : public StationFixture, public ::testing::WithParamInterface<PowerCase> {};

// Two stations run one after the other in one test, and the second must judge from what the first
// left stored how that one ended.
TEST_P(PreviousRun, ImproperShutdownIsReportedOnce)
{
    // The previous run: it reached the running state (POWER_ON stored) and ended as the case says.
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    app->OnRun();
    if (GetParam().orderlyEnd) {
        CloseStation();
    } else {
        // These steps take the place of CloseStation without its shutdown step. The drawing thread
        // is joined before the modules close and the application goes, and SDL is shut down last
        // so that the second start begins anew.
        app->JoinDrawThread();
        app->CloseModules();   // power lost: no shutdown step
        app.reset();
        SDL_Quit();
    }

    std::atomic<int> posts{0};
    // The listener is added during set-up, so a post made while the station is still loading is
    // counted too.
    ASSERT_EQ(StartStation([&posts](TestStation& s) {
                  s.roster = [] { return StandInRoster(); };
                  s.AddActionListener("PowerFailureImproperShutdown",
                                      new wsfwk_sdl2::TahLambda([&posts](const std::string&, void*) { ++posts; }),
                                      wsfwk_sdl2::AHT_MAIN);
              }),
              0);
    // The second pass gives a repeated post the chance to be counted; the expected number is
    // exact, so two reports fail as well as none.
    Pass();
    Pass();
    EXPECT_EQ(posts.load(), GetParam().posts);
}

INSTANTIATE_TEST_SUITE_P(Station, PreviousRun,
                         ::testing::Values(PowerCase{"orderly end", true, 0}, PowerCase{"power lost", false, 1}));

// Statements on a connection of the test's own; the first column of the first row of a query.
std::string OwnSql(const std::string& sql, bool query = false)
{
    // Each call opens its own connection and commits before it returns, so the station can see the
    // rows written here, and a query sees what the station has committed.
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute(sql);
    // This text comes back for a plain statement, for a query without rows and for a null first
    // column. It matches no expected value, so a row left incomplete shows up as a readable
    // mismatch.
    std::string value = "<none>";
    if (query && st->Fetch() && !st->IsNull(1))
        st->Get(1, value);
    // The statement is released before its transaction is committed. IBPP numbers columns from 1,
    // which is why the value above is read from column 1.
    st.clear();
    tr->Commit();
    return value;
}

// The money log shows a record's value and currency from its conversion row: rows written without
// them (before the station knew its currency) get them from the station's denomination and
// currency as it loads, and rows that have them keep them.
TEST_F(StationFixture, TheSystemLoadCompletesTheMoneyValuesOfTheConversionRows)
{
    // MATCHING on the key makes this overwrite a row that an earlier run already completed, so the
    // row is incomplete again at each start.
    OwnSql("UPDATE OR INSERT INTO MONETARY_CONVERSION (MON_C_ID, MON_C_COEFFICIENT, MON_VALUE, MON_CURRENCY) VALUES "
           "(2012, 500, NULL, '') MATCHING (MON_C_ID)");
    OwnSql("UPDATE OR INSERT INTO MONETARY_CONVERSION (MON_C_ID, MON_C_COEFFICIENT, MON_VALUE, MON_CURRENCY) VALUES "
           "(2014, 1000, 25, 'USD') MATCHING (MON_C_ID)");
    ASSERT_EQ(StartStation([](TestStation& s) {
                  s.roster = [] { return StandInRoster(); };
                  // With 100 credits to one unit of currency, the coefficient 500 of row 2012
                  // becomes 5.000000 EUR. Row 2014 would become 10.000000 EUR if it were
                  // recalculated, so 25.000000 USD proves that it was left alone.
                  s.CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
                  s.CreateParam("BILL_CURRENCY_TO_CREDIT", "1", 1, "", "");
                  s.CreateParam("BILL_CREDIT_TO_CURRENCY", "100", 1, "", "");
              }),
              0);
    // The job does nothing itself; the synchronous call is there to wait for the database manager
    // before the rows are read over another connection.
    app->GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
    const std::pair<const char*, const char*> rows[] = {
        {"SELECT MON_VALUE || ' ' || MON_CURRENCY FROM MONETARY_CONVERSION WHERE MON_C_ID = 2012", "5.000000 EUR"},
        {"SELECT MON_VALUE || ' ' || MON_CURRENCY FROM MONETARY_CONVERSION WHERE MON_C_ID = 2014", "25.000000 USD"},
        {"SELECT MON_VALUE || ' ' || MON_CURRENCY FROM MONETARY_CONVERSION WHERE MON_C_ID = 1002", "1.000000 EUR"},
    };
    for (const auto& [sql, value] : rows)
        EXPECT_EQ(OwnSql(sql, true), value) << sql;
    EXPECT_TRUE(app->LogHas("Money conversion:"));
}

// The master's version is the one it stored; a master that stores none is said once in the log and
// shown as not reported, never as a permanent error.
TEST_F(StationFixture, TheRngVersionIsTheMastersOrSaidOnceToBeMissing)
{
    TGameDBSrv::Instance row;
    row.ID = "WHEEL_77";
    row.TYPE = "RNG";
    row.STATUS = "ONLINE";
    row.MAC_ADDRESS = "02:00:00:00:07:77";
    row.PHYSICAL_IP = "127.0.0.1";
    row.LISTEN_PORT = 9;   // nobody answers there; the version is read from the database
    row.SUPPORTED_FEATURES = {"RNG"};
    row.VALID = true;
    // Clears what an earlier run of this test inserted further down; otherwise the first two
    // questions would already find a version.
    OwnSql("DELETE FROM CONFIGURATION WHERE CLIENT_IP = 'WHEEL_77'");
    TRNGManager* wheels = nullptr;
    ASSERT_EQ(StartStation([&](TestStation& s) {
                  s.roster = [] { return StandInRoster(); };
                  // The variable is captured by reference so that the test learns the address of
                  // the manager created during the start; the module itself is returned to the
                  // station.
                  s.wheels = [&wheels, row] {
                      wheels = new TRNGManager();
                      // The reader answers in place of the instance table: one row when the first
                      // required feature is "RNG", otherwise none, with the number of rows as its
                      // result.
                      wheels->SetInstanceReader([row](TGameDBSrv*, const std::vector<std::string>& required,
                                                      const std::vector<std::string>&,
                                                      std::vector<TGameDBSrv::Instance>& rows) {
                          rows.clear();
                          if (!required.empty() && required.front() == "RNG")
                              rows.push_back(row);
                          return static_cast<int>(rows.size());
                      });
                      return static_cast<wsfwk_sdl2::TAppModule*>(wheels);
                  };
              }),
              0);
    ASSERT_NE(wheels, nullptr);
    // Selects the master by hand only if the start has not already chosen one.
    if (!wheels->GetCurrentInstance())
        wheels->SelectRNG("WHEEL_77");
    ASSERT_TRUE(wheels->GetCurrentInstance());
    // Asked twice on purpose, so that the count below can show that the second question adds no
    // further log line.
    EXPECT_EQ(app->GetRNGVersion(), "RNG version: not reported");
    EXPECT_EQ(app->GetRNGVersion(), "RNG version: not reported");
    Pass();
    int said = 0;
    // The comparison gives true or false and is added as 1 or 0, so this counts the matching
    // lines.
    for (const std::string& line : app->Lines())
        said += line.find("The master WHEEL_77 has stored no SOFTWARE_VERSION") != std::string::npos;
    EXPECT_EQ(said, 1) << "said once";
    OwnSql("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('WHEEL_77', "
           "'SOFTWARE_VERSION', '7.1 master')");
    // The version appears without a restart, so the earlier "not reported" must not be remembered
    // as the final answer.
    EXPECT_EQ(app->GetRNGVersion(), "RNG version: 7.1 master");
    for (const std::string& line : app->Lines())
        EXPECT_EQ(line.find("ERROR FETCHING"), std::string::npos) << line;
}

TEST_F(StationFixture, MasterLinkTimeSetsTheClockOnce)
{
    // One hour ahead of the plausible time, so that the clock has a jump to report.
    const int64_t master = PlausibleMasterTime() + 3600;
    ASSERT_EQ(StartStation([master](TestStation& s) {
                  s.roster = [] { return StandInRoster(); };
                  s.masterTime = master;
              }),
              0);
    // The start-up does not wait for the master's time: the clock is set when it comes.
    auto clocks = [this] {
        // Counts the clock settings among the recorded commands, which tells one setting from
        // several where the log line alone would not.
        int n = 0;
        for (const auto& call : commands.Calls())
            n += call.kind == "clock";
        return n;
    };
    // The wait is bounded, so a master time that never arrives ends the test with the message
    // below instead of hanging it.
    ASSERT_TRUE(stationtest::WaitFor([&] { return app->LogHas("Set localtime OK"); }, 10000))
        << "the master link's clock never came";
    EXPECT_EQ(clocks(), 1);
    EXPECT_TRUE(app->LogHas("Setting localtime to "));
    EXPECT_TRUE(app->LogHas("clock jumps by"));
}

} // namespace
} // namespace stationapp
