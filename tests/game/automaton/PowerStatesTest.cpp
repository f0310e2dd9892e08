// The master's power and service orders between rounds: which state each code sequence leads to,
// the "POWER_STATE" each leaves (stored before any command runs), the commands recorded by the
// command seam (never run), and the guards: a code must stand for two polls, and only the
// configured master's orders are followed.
#include "AutomatonFixture.h"

#include <algorithm>
#include <cstdlib>

#include "fwk/core/TAppParam.h"
#include "game/automaton/RoundStates.h"

namespace satest {
namespace {

using Names = std::vector<std::string>;

// Each test starts in New Game Init, in phase 20 of round 900, with the recorded actions and the
// journal already read out. What a test then compares was caused by its own orders alone.
class PowerStateTest : public AutomatonTest {
protected:
    void SetUp() override
    {
        AutomatonTest::SetUp();
        client->lastGameBet = 1;   // no waiting reminders between the orders
        Load();
        Master(20, 900);
        // Pushing the state directly skips startup, client preparation and registration, none of
        // which matter for the orders.
        sa->PushState(new TStateNewGameInit(sa));
        Poll(2);
        // A fatal failure in SetUp keeps the test body from running, so no order is tried from a
        // wrong starting state.
        ASSERT_EQ(StateName(), "New Game Init");
        Actions();
        app->Journal();
    }
    // Sets the code and polls until the power state is entered (two polls to accept the order,
    // one to enter).
    void Order(int code, int64_t game = 900)
    {
        Master(code, game);
        Poll(3);
    }
    std::string PowerState()
    {
        wsfwk_sdl2::TAppParam* p = app->GetParam("POWER_STATE", 15);
        // A missing parameter reads as an empty string, so a comparison fails instead of
        // dereferencing null.
        return p ? p->AsString() : std::string();
    }
    Names PowerCalls()
    {
        Names out;
        // This is a prefix test, so kinds such as "power-detached" are included and each result
        // reads as kind, space, command text.
        for (const auto& c : commands.Calls())
            if (c.kind.rfind("power", 0) == 0)
                out.push_back(c.kind + " " + c.text);
        return out;
    }
};

TEST_F(PowerStateTest, PowerSaveOneLeavesItsStateAndPostsNothing)
{
    Order(102);
    EXPECT_EQ(StateName(), "PowerSave1");
    EXPECT_EQ(PowerState(), "POWER_SAVE1");
    Poll(3);
    Master(20, 900);
    Poll(2);
    EXPECT_EQ(StateName(), "New Game Init");
    // Returning to normal play does not clear the parameter; the text of the last order stays
    // stored.
    EXPECT_EQ(PowerState(), "POWER_SAVE1");
    // The exact list shows that only New Game Init posted something; entering and leaving
    // PowerSave1 adds no action.
    EXPECT_EQ(ActionNames(), (Names{"SAGameInitExit", "SAGameInitEnter"}));
    EXPECT_TRUE(PowerCalls().empty());
}

TEST_F(PowerStateTest, PowerSaveTwoHandsOverToPowerSaveOne)
{
    Order(103);
    EXPECT_EQ(StateName(), "PowerSave2");
    EXPECT_EQ(PowerState(), "POWER_LOST_RUNNING_ON_UPS");
    // Code 102 does not lead straight from one power state to the other. PowerSave2 first gives
    // way to New Game Init, which then takes 102 as an order of its own during the next three
    // polls.
    Master(102, 900);
    Poll(2);
    EXPECT_EQ(StateName(), "New Game Init");
    Poll(3);
    EXPECT_EQ(StateName(), "PowerSave1");
    EXPECT_EQ(ActionNames(), (Names{"SAGameInitExit", "SAPowerPowerSave2Enter", "SAPowerPowerSave2Exit",
                                    "SAGameInitEnter", "SAGameInitExit"}));
}

TEST_F(PowerStateTest, MoneyCollectionStaysThroughItsCodesAndTheFinishingPhase)
{
    Order(120);
    EXPECT_EQ(StateName(), "MoneyCollect");
    // Neither a second collection code nor phase 40 of the same round ends the state; six polls
    // each give it ample time to leave if it wanted to.
    for (int code : {121, 40}) {
        Master(code, 900);
        Poll(6);
        EXPECT_EQ(StateName(), "MoneyCollect") << code;
    }
    // Phase 21 allows registration, so New Game Init is only a stop on the way and registration
    // follows two polls later.
    Master(21, 901);
    Poll(2);
    EXPECT_EQ(StateName(), "New Game Init");
    const Names names = ActionNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "SAEnterMoneyCollect"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "SAExitMoneyCollect"), 1);
    // The loop above polls twelve times and the new phase adds two, so executions 1, 6 and 11 are
    // reached but a sixteenth is not.
    EXPECT_EQ(std::count(names.begin(), names.end(), "SAOnMoneyCollect"), 3) << "executions 1, 6 and 11";
    Poll(2);
    EXPECT_EQ(StateName(), "Register In Game");
}

TEST_F(PowerStateTest, DatabaseServiceWaitsForItsCode)
{
    Order(110);
    EXPECT_EQ(StateName(), "RegularDBService");
    Poll(5);
    Master(20, 900);
    Poll(2);
    EXPECT_EQ(StateName(), "New Game Init");
    const Names names = ActionNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "SAEnterRegularDBService"), 1);
    // At most seven polls follow the entry, so two posts fit the same spacing of five executions
    // as in money collection.
    EXPECT_EQ(std::count(names.begin(), names.end(), "SAOnRegularDBService"), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), "SAExitRegularDBService"), 1);
}

TEST_F(PowerStateTest, ShutdownStoresThePowerStateThenRunsItsCommandsOnce)
{
    Order(106);
    EXPECT_EQ(StateName(), "ShutdownRaravize");
    // Entering the state runs no command yet. This check reads the command recorder and not the
    // journal, which therefore still holds the store entry for the comparison below.
    EXPECT_TRUE(PowerCalls().empty());
    Poll(5);
    // The journal keeps stores and commands in one sequence, so this list proves that the store
    // came first. Five polls with no further entries prove that the commands are not repeated.
    EXPECT_EQ(app->Journal(),
              (Names{"store POWER_STATE=SHUTDOWN_RARAVIZE", "power-detached /bin/true", "power-detached /bin/true",
                     "power-detached /bin/true +1000ms"}));
    EXPECT_EQ(PowerState(), "SHUTDOWN_RARAVIZE");
    const Names names = ActionNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "SAPowerShutdownRaravizeEnter"), 1);
}

TEST_F(PowerStateTest, RestartDisconnectsTheDatabaseAndKeepsReschedulingTheReboot)
{
    Order(100);
    EXPECT_EQ(StateName(), "RestartRaravize");
    EXPECT_EQ(PowerState(), "RESTART_RARAVIZE");
    // Reading the journal empties it, which drops the store made on entry so that the next list
    // holds step 1 only.
    app->Journal();
    Poll();   // step 1
    EXPECT_EQ(app->Journal(), (Names{"power-detached /bin/true", "power-detached /bin/true +1000ms"}));
    Poll();   // step 2, then a minute's wait
    app->Journal();
    Poll(5);
    EXPECT_TRUE(app->Journal().empty()) << "nothing while the minute runs";
    // Polling alone does not move the time on, as the five polls above show; the wait ends only
    // when the clock is advanced by the full 60000 ms.
    Skip(60000);
    Poll();   // step 3, then five seconds
    EXPECT_EQ(app->Journal().size(), 2u);
    Skip(5000);
    Poll();   // the master link is up: the restart script
    EXPECT_EQ(app->Journal(), (Names{"power-detached /bin/true"}));
}

TEST_F(PowerStateTest, StationRestartEndsTheProgramWithEscapeWithoutClosingTheDatabase)
{
    Order(101);
    EXPECT_EQ(StateName(), "RestartStation");
    EXPECT_EQ(PowerState(), "RESTART_STATION");
    app->Journal();
    Poll();
    // The key press comes after both commands, so the commands are already recorded when the
    // program is told to end.
    EXPECT_EQ(app->Journal(), (Names{"power-detached /bin/true", "power-detached /bin/true +1000ms", "key 27"}));
}

TEST_F(PowerStateTest, ACodeSeenOnceDoesNothing)
{
    // One poll is one short of the two a code must stand for. The three polls at phase 20 would be
    // enough to show a power state if the code had been accepted.
    for (int code : {100, 101, 102, 103, 106, 110, 120, 121}) {
        SCOPED_TRACE(code);
        Master(code, 900);
        Poll();
        Master(20, 900);
        Poll(3);
        EXPECT_EQ(StateName(), "New Game Init");
    }
    EXPECT_TRUE(app->Journal().empty());
    EXPECT_TRUE(PowerCalls().empty());
}

TEST_F(PowerStateTest, OrdersFromAnotherMasterAreRefused)
{
    const char* before = std::getenv("STATION_MASTER_HOST");
    // The value is copied at once because the pointer from getenv may become invalid when setenv
    // changes the variable.
    const std::string saved = before ? before : "";
    setenv("STATION_MASTER_HOST", "127.0.0.9", 1);
    Master(106, 900);
    // Five polls are two more than Order needs, so a late acceptance would show as well.
    Poll(5);
    // The environment belongs to the whole process, so the earlier host is put back for the tests
    // that follow.
    setenv("STATION_MASTER_HOST", saved.c_str(), 1);
    EXPECT_EQ(StateName(), "New Game Init");
    EXPECT_TRUE(app->Journal().empty());
    EXPECT_NE(PowerState(), "SHUTDOWN_RARAVIZE");
}

TEST_F(PowerStateTest, TheRealRunnerRefusesPowerCommandsWhileRebootingIsDisabled)
{
    MyUtils::SetCommandRunner(nullptr);
    // This has to be a fatal assertion placed before the call: if rebooting were not disabled, the
    // test stops here and the real runner is never asked to run anything.
    ASSERT_TRUE(MyUtils::RebootDisabledByEnvironment());
    EXPECT_EQ(MyUtils::Commands().RunPowerCommand({"/bin/true"}, false), -1);
    MyUtils::SetCommandRunner(&commands);
}

TEST_F(PowerStateTest, CommandsAreSettingsSplitIntoArgumentVectors)
{
    // Leading, trailing and repeated blanks, tabs included, must not produce empty arguments.
    EXPECT_EQ(PowerCommands::Split("  /sbin/shutdown\t-r  +1 "), (Names{"/sbin/shutdown", "-r", "+1"}));
    EXPECT_TRUE(PowerCommands::Split("").empty());
    // A default that starts with a slash names its program directly and does not depend on a
    // search through PATH.
    for (const auto& s : PowerCommands::Settings())
        EXPECT_EQ(s.def[0], '/') << s.key << ": an absolute path";
}

} // namespace
} // namespace satest
