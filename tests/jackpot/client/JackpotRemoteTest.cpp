// The jackpot client with a remote jackpot database: a second database on the local server reached
// through a forwarder port (so the server text is not the station's own), the controller's ping
// answered by our master simulator's clock port.
#include "JackpotFixture.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "db/TGameDBSrv.h"
#include "support/db/TcpForwarder.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"

namespace jackpottest {
namespace {

using stationtest::ActionLog;
using stationtest::TcpForwarder;
using stationtest::TestDatabase;

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : mName(name)
    {
        const char* old = std::getenv(name);
        mHad = old != nullptr;
        if (mHad)
            mOld = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (mHad)
            setenv(mName, mOld.c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    const char* mName;
    bool mHad = false;
    std::string mOld;
};

// Writes a parameter under "GLOBAL" into the second database.
void SetRemoteParam(const std::string& name, const std::string& value)
{
    TDBManager manager;
    stationtest::PointAtTestDatabase(manager);
    manager.databaseName = TestDatabase::Second().Path();
    ASSERT_EQ(manager.Load(nullptr), 0);
    manager.ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, auto&, auto&) {
            p->DeleteParam(name);
            p->_SetParam("GLOBAL", "test", name, value, name, "", 11, false);
            return 0;
        },
        -1);
    manager.Stop();
    manager.Unload();
}

class JackpotRemote : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRemoteParam("JACKPOT_ENABLE", "2");
        station.App().SetParam("JACKPOT_AVAILABLE", "2");
        station.App().CreateParam("GLOBAL", "JACKPOT_DB_SRV", link.Server(), true, "", "");
        station.App().CreateParam("GLOBAL", "JACKPOT_DB_PATH", TestDatabase::Second().Path(), true, "", "");
    }

    // The jackpot database's connect and task bound: generous where the connection must come up on a
    // busy machine, short where it must not.
    void ConnectTimeout(const std::string& ms)
    {
        station.App().CreateParam("GLOBAL", "JACKPOT_CONNECT_TIMEOUT_MS", ms, true, "", "");
    }

    // A client with the real ping (no pause before it) on the second database.
    TJackpotClient& Client()
    {
        TJackpotClient& jackpot = station.MakeClient(false);
        jackpot.SetPing({});
        return jackpot;
    }

    Station station;
    TcpForwarder link{TcpForwarder::LocalFirebirdPort()};
    stationtest::MasterSim sim;
};

TEST_F(JackpotRemote, ControllerPingDecidesWhetherTheRemoteDatabaseIsUsed)
{
    struct Case {
        const char* name;
        bool reachable;      // the ping's port listens
        double delaySec;     // the controller's answer comes this late
        bool connected;
    } cases[] = {
        {"up", true, 0, true},
        {"down", false, 0, false},
        {"slow", true, 1.5, false},   // later than the ping's 1000 ms
    };
    ConnectTimeout(std::to_string(stationtest::BoundMs(10000)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Control("delay", c.delaySec > 0 ? "[\"GetTimestamp\", 1.5]" : "[\"GetTimestamp\", 0]");
        ScopedEnv ping("STATION_JACKPOT_PING", c.reachable ? "127.0.0.1:" + std::to_string(sim.ClockPort())
                                                           : std::string("127.0.0.1:1"));
        ActionLog actions(station.App(), {"JackpotConnectOK", "JackpotConnectFAIL"});
        TJackpotClient& jackpot = Client();
        ASSERT_EQ(jackpot.Load(nullptr), 0);
        EXPECT_FALSE(jackpot.IsLocalJackpot());
        if (c.connected) {
            EXPECT_TRUE(station.Settle([&] { return jackpot.AreParamsLoaded(); })) << "the parameters";
        }
        EXPECT_EQ(jackpot.IsAvailable(), c.connected);
        EXPECT_EQ(jackpot.GetEnabledLevels(), c.connected ? 2 : 0);
        const auto posted = actions.DrainNames();
        EXPECT_EQ(posted, std::vector<std::string>{c.connected ? "JackpotConnectOK" : "JackpotConnectFAIL"});
        if (c.connected) {
            ASSERT_NE(jackpot.GetJackpotDBManager(), nullptr);
            EXPECT_EQ(jackpot.GetJackpotDBManager(), station.App().FindModule("JackpotDBManager1"));
            EXPECT_EQ(jackpot.GetJackpotDBManager()->databaseName, TestDatabase::Second().Path())
                << "the path of \"JACKPOT_DB_PATH\"";
            const std::string mode = jackpot.GetJackpotDBManager()->ExecuteSync<TGameDBSrv, std::string>(
                [](TGameDBSrv* p, auto&, auto&) { return p->GetParamString("GLOBAL", "J_LEVEL1_MODE"); },
                std::string("?"), 5000);
            EXPECT_EQ(mode, "1") << "created in the jackpot database";
            EXPECT_EQ(station.JackpotParam("J_LEVEL1_MODE"), "") << "not in the station's";
        }
        jackpot.Unregister();
    }
}

// A read of the parameters that the jackpot database does not answer keeps the levels it knows
// and is asked again until it is answered; that answer then replaces them.
TEST_F(JackpotRemote, AnUnansweredParameterReadKeepsTheLevelsAndIsAskedAgain)
{
    MyUtils::InstalledClock clock;
    stationtest::CapturedLog log;
    ScopedEnv ping("STATION_JACKPOT_PING", "127.0.0.1:" + std::to_string(sim.ClockPort()));
    ConnectTimeout(std::to_string(stationtest::BoundMs(5000)));
    TJackpotClient& jackpot = Client();
    ASSERT_EQ(jackpot.Load(nullptr), 0);
    ASSERT_TRUE(station.Settle([&] { return jackpot.AreParamsLoaded(); }));
    ASSERT_EQ(jackpot.GetEnabledLevels(), 2);

    SetRemoteParam("JACKPOT_ENABLE", "1");
    link.SetMode(TcpForwarder::Mode::Silent);
    jackpot.LoadMainParams();
    ASSERT_TRUE(station.Settle([&] { return log.Count("parameters could not be read") == 1; }))
        << "the read that was not answered";
    EXPECT_EQ(jackpot.GetEnabledLevels(), 2) << "the levels known stay";

    link.SetMode(TcpForwarder::Mode::Pass);
    clock.Advance(TJackpotClient::kParamsRetryMs + 100);
    station.Pump();
    const bool answered = station.Settle([&] { return jackpot.GetEnabledLevels() == 1; });
    for (const auto& [level, text] : log.Lines())
        if (!answered && text.find("ackpot") != std::string::npos)
            ADD_FAILURE() << text;
    ASSERT_TRUE(answered) << "asked again and answered";
    EXPECT_EQ(log.Count("parameters could not be read"), 1);
    jackpot.Unregister();
}

TEST_F(JackpotRemote, LinkCutDuringTheLoadPlaysNoLevel)
{
    ScopedEnv ping("STATION_JACKPOT_PING", "127.0.0.1:" + std::to_string(sim.ClockPort()));
    ActionLog actions(station.App(), {"JackpotConnectOK", "JackpotConnectFAIL"});
    ConnectTimeout("800");
    link.SetMode(TcpForwarder::Mode::Silent);
    TJackpotClient& jackpot = Client();
    ASSERT_EQ(jackpot.Load(nullptr), 0);
    EXPECT_EQ(jackpot.GetEnabledLevels(), 0);
    EXPECT_FALSE(jackpot.IsAvailable());
    EXPECT_EQ(jackpot.GetClientName(), "") << "no bet can leave without a name";
    EXPECT_EQ(jackpot.OnPlayerBetDelayed(false), -1);
    EXPECT_EQ(actions.DrainNames(), std::vector<std::string>{"JackpotConnectFAIL"});
    link.SetMode(TcpForwarder::Mode::Pass);
}

} // namespace
} // namespace jackpottest
