// The master's central counters: what the mechanical counters 1 to 4, 7 and 8 are given also
// goes to the master of the current wheel, once the booking's transaction has committed.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "MeterFixture.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"

using namespace metertest;

namespace {

stationtest::MasterSim& Sim()
{
    static stationtest::MasterSim sim;
    return sim;
}

class CentralCounters : public MeterTest {
protected:
    void SetUp() override
    {
        noCounterSystem = true;
        MeterTest::SetUp();
        registry = new TRNGManager();
        registry->Register(app.get(), "RNGManager1", nullptr);
        TGameDBSrv::Instance wheel;
        wheel.ID = "WHEEL_M";
        wheel.TYPE = "RNG";
        wheel.STATUS = "ONLINE";
        wheel.MAC_ADDRESS = "02:00:00:00:00:21";
        wheel.PHYSICAL_IP = "127.0.0.1";
        wheel.LISTEN_PORT = Sim().GamePort();
        wheel.SUPPORTED_FEATURES = {"RNG"};
        registry->MergeRNGList({wheel});
        registry->SelectRNG("WHEEL_M");
        ASSERT_TRUE(Until([&] { return whclient_IsConnected(registry->GetCurrentLink().get()); }));
    }

    // Moves the link's clock on in small steps until the condition holds (at most 10 s of real time).
    bool Until(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + stationtest::Bound();
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            clock.Advance(60);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return true;
    }

    // The counters the master was told of after since, as "[counter, value]" texts.
    std::vector<std::string> Told(int64_t since)
    {
        std::vector<std::string> told;
        for (const auto& call : Sim().Calls("IncCounters", since))
            told.push_back(call.params);
        return told;
    }

    // Sends a counter of our own through the link and waits until the master has it: everything
    // queued before it has reached the master by then.
    void Flush(int64_t since)
    {
        ASSERT_EQ(whclient_IncCounters(registry->GetCurrentLink().get(), 99, 1, false), 0);
        ASSERT_TRUE(Until([&] {
            const auto told = Told(since);
            return !told.empty() && told.back() == "[99, 1]";
        }));
    }

    TRNGManager* registry = nullptr;
};

TEST_F(CentralCounters, CountersOneToFourSevenAndEightReachTheMaster)
{
    StartCounterSystem();
    const int64_t since = Sim().LastSeq();
    ASSERT_EQ(counters->IncrementPayINCounters(100, 1002), 0);
    ASSERT_EQ(counters->IncrementCounter(300, 1), 0);   // counter 5: the cabinet's only
    ASSERT_EQ(counters->IncrementBetsCounters(40), 0);
    ASSERT_EQ(counters->IncrementJackpotWinCounters(1, 2500), 0);
    Drain();
    Flush(since);
    EXPECT_EQ(Told(since), (std::vector<std::string>{"[1, 100]", "[3, 40]", "[7, 25]", "[8, 1]", "[99, 1]"}));
}

TEST_F(CentralCounters, RolledBackBookingTellsTheMasterNothing)
{
    StartCounterSystem();
    const int64_t since = Sim().LastSeq();
    manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv*, Stmt&, Tr&) {
        counters->IncrementPayINCounters(100, 1002);
        throw RollbackTransaction("pay-in refused");
    });
    ASSERT_EQ(counters->IncrementBetsCounters(40), 0);
    Flush(since);
    EXPECT_EQ(Told(since), (std::vector<std::string>{"[3, 40]", "[99, 1]"}));
}

TEST_F(CentralCounters, SwitchedOffTheCabinetCountsAlone)
{
    app->GetOrSet("MCNT_CENTRAL_ENABLE", "0", "", "", 0x23, true)->SetValue("0");
    StartCounterSystem();
    EXPECT_FALSE(counters->AreCentralCountersEnabled());
    const int64_t since = Sim().LastSeq();
    ASSERT_EQ(counters->IncrementBetsCounters(40), 0);
    Flush(since);
    EXPECT_EQ(Told(since), (std::vector<std::string>{"[99, 1]"}));
    EXPECT_EQ(devices->Pulses(), (std::vector<stationtest::Pulse>{{3, 40}}));
}

} // namespace
