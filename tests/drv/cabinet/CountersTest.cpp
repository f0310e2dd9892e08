// The mechanical counters: counts to go, the divisor and its mask, chunks of at most 65535, what is
// stored, clearing, and increments from several threads, against device-sim's counters/switches board.
#include "SystemDevicesFixture.h"

#include "drv/board/CntSwBatDriver.h"
#include "game/devices/DeviceEvent.h"
#include "support/fwk/WaitFor.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace cabinettest {
namespace {

// Drives the mechanical counters through the devices module and compares the requests the
// simulated board received, the counts still owed in memory and the stored MCNT parameters.
// Parameters are set before the load, because stored counts and the clear flag are acted on while
// loading. IncrementMechanicalCounter and the log number the counters from 1, while GetCountsToGo,
// ClearMechanicalCounters, the parameter names and the board's requests number them from 0, so
// counter 5 is index 4 there.
class CountersTest : public SystemDevicesTest {
protected:
    // Returns void because gtest's ASSERT macros need that of the function they leave.
    void LoadWithBoard()
    {
        sim = std::make_unique<stationtest::DeviceSim>(
            std::vector<std::pair<std::string, std::string>>{{"cnt", "cntswbat"}});
        app->SetParam("IOBOARD_TYPE", std::to_string(devices::DT_BOARD_CNTSWBAT));
        app->SetParam("IOBOARD_PORT", sim->Path("cnt"));
        ASSERT_EQ(LoadDevices(), 0);
        // Connected: the board's counters enabled by the driver's connect sequence.
        ASSERT_EQ(sim->WaitForReceived("cnt", "EN_CNT", 1, 0).size(), 1u) << "the board never connected";
        // The connect sequence and whatever the load sent lie before the mark, so Requests sees
        // only what the test itself causes, unless the test sets the mark back to 0.
        mark = sim->Received("cnt").size();
    }
    // The counter requests the board received since the mark ("INC i n", "CLR i"), waiting for count.
    std::vector<std::string> Requests(const std::string& word, size_t count)
    {
        return sim->WaitForReceived("cnt", word, count, mark);
    }

    std::unique_ptr<stationtest::DeviceSim> sim;
    size_t mark = 0;
};

TEST_F(CountersTest, ADividedCounterAdvancesOncePerDivisorAndKeepsTheRemainder)
{
    LoadWithBoard();
    // At divisor 100 the 250 counts give two pulses and leave 50 owed. The -1 does not mean the
    // call had no effect: the two pulses went out.
    EXPECT_EQ(devices->IncrementMechanicalCounter(1, 250), -1) << "the remainder ends with a refused request";
    EXPECT_EQ(Requests("INC", 1), (std::vector<std::string>{"INC 0 2"}));
    EXPECT_EQ(Param("MCNT_0_CTG"), "50");
    // The stored 50 joins the new 60: 110 gives one more pulse and leaves 10.
    EXPECT_EQ(devices->IncrementMechanicalCounter(1, 60), -1);
    EXPECT_EQ(Requests("INC", 2), (std::vector<std::string>{"INC 0 2", "INC 0 1"}));
    EXPECT_EQ(Param("MCNT_0_CTG"), "10");
}

TEST_F(CountersTest, AnUndividedCounterGoesInChunksOfAtMost65535)
{
    LoadWithBoard();
    // Counter 5 is not divided, so each count is one pulse: 70000 goes out as 65535 and then the
    // remaining 4465. With no remainder the call returns 0.
    EXPECT_EQ(devices->IncrementMechanicalCounter(5, 70000), 0);
    EXPECT_EQ(Requests("INC", 2), (std::vector<std::string>{"INC 4 65535", "INC 4 4465"}));
    EXPECT_EQ(Param("MCNT_4_CTG"), "0");
    EXPECT_EQ(devices->GetCountsToGo(4), 0);
    EXPECT_EQ(sim->Command("counters cnt"), "ok 0 0 0 0 70000 0 0 0") << "the board's counter got every pulse";
}

TEST_F(CountersTest, BadCountersChangeNothingAndADivisorBelowOneWorksAsOne)
{
    // A divisor of 0 is read as 1, so counter 1, divided by 100 in the other tests, sends its 5
    // counts below as 5 pulses.
    app->SetParam("MCNT_DIVISOR", "0");
    LoadWithBoard();
    EXPECT_EQ(devices->GetDivisor(), 1);
    // Valid counters are 1 to 8, so these lie just outside both ends and below zero.
    for (int32_t counter : {0, 9, -1}) EXPECT_EQ(devices->IncrementMechanicalCounter(counter, 10), -1) << counter;
    EXPECT_EQ(devices->IncrementMechanicalCounter(1, -5), -1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(devices->GetCountsToGo(i), 0) << i;
    // Clearing takes an index from 0 to 7, so 8 is the first one refused.
    EXPECT_EQ(devices->ClearMechanicalCounters(8), -1);
    EXPECT_EQ(devices->IncrementMechanicalCounter(1, 5), 0);
    // The list is compared whole, which also shows that the refused calls above sent nothing.
    EXPECT_EQ(Requests("INC", 1), (std::vector<std::string>{"INC 0 5"}));
}

TEST_F(CountersTest, StoredCountsAreSentAtStartAndNegativeOnesReadAsZero)
{
    // Index 4 is the undivided counter 5, so its 300 go out whole. Index 5 is the counter the log
    // calls 6.
    app->SetParam("MCNT_4_CTG", "300");
    app->SetParam("MCNT_5_CTG", "-40");
    LoadWithBoard();
    // The flush at load went before the mark: look from the start.
    mark = 0;
    EXPECT_EQ(Requests("INC", 1), (std::vector<std::string>{"INC 4 300"}));
    EXPECT_EQ(devices->GetCountsToGo(5), 0);
    EXPECT_EQ(log.LevelOf("Mechanical counter 6: stored counts to go -40 read as 0"), LOG_ERROR);
}

TEST_F(CountersTest, AChunkTheBoardRefusesIsStillOwedAndStored)
{
    sim = std::make_unique<stationtest::DeviceSim>(
        std::vector<std::pair<std::string, std::string>>{{"cnt", "cntswbat"}});
    app->SetParam("IOBOARD_TYPE", std::to_string(devices::DT_BOARD_CNTSWBAT));
    app->SetParam("IOBOARD_PORT", "/dev/pts/999999");   // the driver finds no board: every request is refused
    ASSERT_EQ(LoadDevices(), 0);
    ASSERT_TRUE(stationtest::WaitFor([&] { return !cntswbat::CntSwBat_Info(devices->GetCntSwBat()).connected; }))
        << "the driver never found its board missing";
    // The counts are added to what is owed before the board is asked, so a refused request returns
    // -2 and still leaves all 1200 owed and stored for a later try.
    EXPECT_EQ(devices->IncrementMechanicalCounter(5, 1200), -2) << "the board is not connected";
    EXPECT_EQ(devices->GetCountsToGo(4), 1200);
    EXPECT_EQ(Param("MCNT_4_CTG"), "1200");
    // An increment of 0 adds nothing and only tries again to send what is owed.
    EXPECT_EQ(devices->IncrementMechanicalCounter(5, 0), -2);
    EXPECT_EQ(devices->GetCountsToGo(4), 1200) << "nothing lost, nothing counted twice";
}

// In demo mode the counters stand still: nothing is owed, sent or stored, and what was owed before
// goes out once demo mode ends.
TEST_F(CountersTest, InDemoModeThePulsesAreNotEvenOwed)
{
    LoadWithBoard();
    ASSERT_EQ(client->Load(nullptr), 0);
    EXPECT_EQ(devices->IncrementMechanicalCounter(5, 30), 0);
    app->GetParam("DEMO", 3)->SetValue("1");
    ASSERT_TRUE(client->IsDemo());
    EXPECT_EQ(devices->IncrementMechanicalCounter(5, 40), -1);
    EXPECT_EQ(devices->IncrementMechanicalCounter(1, 0), -1) << "not even a flush";
    EXPECT_EQ(devices->GetCountsToGo(4), 0);
    app->GetParam("DEMO", 3)->SetValue("0");
    // Only the 30 from before and these 2 may reach the board, which makes the 32 checked below.
    EXPECT_EQ(devices->IncrementMechanicalCounter(5, 2), 0);
    EXPECT_EQ(Requests("INC", 2), (std::vector<std::string>{"INC 4 30", "INC 4 2"}));
    EXPECT_EQ(sim->Command("counters cnt"), "ok 0 0 0 0 32 0 0 0") << "the demo's 40 never reached the counter";
}

TEST_F(CountersTest, WithoutABoardThePulsesStayOwedAndNothingIsStored)
{
    // No board type is set here. That differs from a configured board that does not answer: the
    // result is -1 instead of -2, and the counts are kept in memory but not stored.
    ASSERT_EQ(LoadDevices(), 0);
    EXPECT_EQ(devices->IncrementMechanicalCounter(5, 30), -1);
    EXPECT_EQ(devices->GetCountsToGo(4), 30);
    EXPECT_EQ(Param("MCNT_4_CTG"), "");
}

TEST_F(CountersTest, ClearingTheEightCountersErasesWhatIsOwedAndSaysSoAtError)
{
    // 70 is below the divisor, so the load sends nothing for it and the whole amount is still
    // there to be erased.
    app->SetParam("MCNT_1_CTG", "70");
    LoadWithBoard();
    const std::string origin = "command RESET_MECHANICAL_CTG from 'BACKOFFICE'";
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(devices->ClearMechanicalCounters(i, origin), 0) << i;
    // This is read before ResetCountersError, whose CLR_CNT_ER begins with the same letters.
    EXPECT_EQ(Requests("CLR", 8), (std::vector<std::string>{"CLR 0", "CLR 1", "CLR 2", "CLR 3", "CLR 4", "CLR 5",
                                                             "CLR 6", "CLR 7"}));
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(Param("MCNT_" + std::to_string(i) + "_CTG"), "0") << i;
    EXPECT_EQ(log.LevelOf("Mechanical counter 2: 70 counts to go erased (asked by " + origin + ")"), LOG_ERROR);
    EXPECT_EQ(devices->ResetCountersError(), 0);
    // The connect sequence's own EN_CNT lies before the mark, so this one comes from the reset.
    EXPECT_EQ(Requests("EN_CNT", 1), (std::vector<std::string>{"EN_CNT"}));
    EXPECT_EQ(Requests("CLR_CNT_ER", 1), (std::vector<std::string>{"CLR_CNT_ER"}));
}

TEST_F(CountersTest, TheClearFlagClearsOnceAtLoadAndIsWrittenBack)
{
    app->SetParam("MCNT_CLEAR_CTG", "1");
    app->SetParam("MCNT_2_CTG", "500");
    LoadWithBoard();
    mark = 0;
    // The space after CLR keeps CLR_CNT_ER out of the count of eight.
    EXPECT_EQ(Requests("CLR ", 8).size(), 8u);
    EXPECT_EQ(devices->GetCountsToGo(2), 0);
    // Written back as 0, the flag does not clear the counters again at the next load.
    EXPECT_EQ(Param("MCNT_CLEAR_CTG"), "0");
}

TEST_F(CountersTest, IncrementsFromThreeThreadsAreCountedExactlyOnce)
{
    LoadWithBoard();
    constexpr int kPerThread = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) devices->IncrementMechanicalCounter(1, 1);
        });
    for (auto& t : threads) t.join();
    // 1200 counts at divisor 100: twelve pulses went to the board, nothing stays owed.
    int64_t sent = 0;
    // The pulse count starts after the six characters of "INC 0 ".
    for (const std::string& line : Requests("INC 0 ", 12)) sent += std::stoll(line.substr(6));
    // Pulses sent times the divisor plus the counts left must give back all 1200. A lost update
    // between threads would make the sum too small, a double one too large.
    EXPECT_EQ(sent * 100 + devices->GetCountsToGo(0), 3 * kPerThread);
    EXPECT_EQ(Param("MCNT_0_CTG"), std::to_string(devices->GetCountsToGo(0)));
}

} // namespace
} // namespace cabinettest
