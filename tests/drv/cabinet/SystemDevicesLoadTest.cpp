// The system devices module's load: the board by its type, the load order with the money acceptor,
// the SAS module's start data, and the BrexaV6 board's record and hand-over, against device-sim.
#include "SystemDevicesFixture.h"

#include "drv/board/CoinBoard.h"
#include "drv/link/DriverConfig.h"
#include "fwk/core/TAction.h"
#include "game/devices/CabinetLights.h"
#include "game/devices/DeviceEvent.h"
#include "sas/TStationSAS.h"
#include "support/db/TestDatabase.h"
#include "support/drv/PtyPeer.h"
#include "support/fwk/WaitFor.h"
#include "support/sas/SasHost.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace cabinettest {
namespace {

// Offers two simulated boards, "cnt" and "brexa", each on a port of its own. A test names one
// through UseBoard, calls LoadDevices, and then judges the load by the log lines, the status
// writes and the state of the modules.
class SystemDevicesLoadTest : public SystemDevicesTest {
protected:
    void SetUp() override
    {
        SystemDevicesTest::SetUp();
        sim = std::make_unique<stationtest::DeviceSim>(
            std::vector<std::pair<std::string, std::string>>{{"cnt", "cntswbat"}, {"brexa", "brexav6"}});
    }
    // NO_BOARD belongs to the whole process, so it is removed here, where it also goes after a
    // failed assertion. Left set, it would keep the board out of later tests.
    void TearDown() override
    {
        ::unsetenv("NO_BOARD");
        SystemDevicesTest::TearDown();
    }
    // Only stores the parameters, so it has to come before LoadDevices.
    void UseBoard(int32_t type, const std::string& port)
    {
        app->SetParam("IOBOARD_TYPE", std::to_string(type));
        app->SetParam("IOBOARD_PORT", port);
    }
    // Index of the first log line containing the text; -1 when none.
    int LineOf(const std::string& part) const
    {
        // Works on one copy of the log, so the index is a position in load order and two results
        // can be compared to tell which step came first.
        const auto lines = log.Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].second.find(part) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    bool Wrote(const std::string& entry) const
    {
        const auto w = StatusWrites();
        return std::find(w.begin(), w.end(), entry) != w.end();
    }

    // Destroyed with the fixture, after TearDown, so the boards still answer while the devices
    // unload.
    std::unique_ptr<stationtest::DeviceSim> sim;
    std::unique_ptr<sashost::SasHost> sasHost; // outlives the devices' unload in TearDown
};

// ---- the board by its type ----------------------------------------------------------------------------

enum class Board { None, CntSwBat, BrexaV6 };
// One row: the configured type, whether NO_BOARD is set, and the driver that should result.
struct BoardCase {
    const char* name;
    int32_t type;
    bool noBoard;
    Board expected;
};

class BoardTypeTable : public SystemDevicesLoadTest, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(BoardTypeTable, TheTypeChoosesTheDriverAndTheMoneyAcceptorLoadsBeforeAnyButTheBrexaV6Board)
{
    const BoardCase& c = GetParam();
    if (c.noBoard) ::setenv("NO_BOARD", "1", 1);
    // Any type other than exactly the BrexaV6 one gets the "cnt" port. That includes type 0, whose
    // port must appear in the log, and the row with both bits set.
    UseBoard(c.type, sim->Path(c.type == devices::DT_BOARD_BREXAV6 ? "brexa" : "cnt"));
    ASSERT_EQ(LoadDevices(), 0);
    EXPECT_EQ(devices->GetCntSwBat() != nullptr, c.expected == Board::CntSwBat);
    EXPECT_EQ(devices->GetBrexaV6() != nullptr, c.expected == Board::BrexaV6);
    const int acceptorLine = LineOf("NOT LOADING Coin Acceptor driver");
    ASSERT_GE(acceptorLine, 0) << "the money acceptor is loaded in every case";
    switch (c.expected) {
    case Board::None:
        // The no_board row also ends here: it configures the CntSwBat type, yet the log must show
        // Type=0, so NO_BOARD overrides the type before the line is written.
        EXPECT_GE(LineOf("NOT LOADING I/O BOARD. Type=0, Port=" + sim->Path("cnt")), 0);
        EXPECT_FALSE(Wrote("counters.type=CntSwBat"));
        break;
    case Board::CntSwBat:
        // A missing board line would give -1 and fail this comparison, since acceptorLine is at
        // least 0.
        EXPECT_LT(acceptorLine, LineOf("Loading I/O BOARD CntSwBat driver on"));
        EXPECT_GE(LineOf("CntSwBat driver loaded."), 0);
        for (const char* f : {"counters", "switches", "buttons"}) {
            EXPECT_TRUE(Wrote(std::string(f) + ".type=CntSwBat")) << f;
            EXPECT_TRUE(Wrote(std::string(f) + ".port=" + sim->Path("cnt"))) << f;
        }
        break;
    case Board::BrexaV6:
        // The order is reversed for this board: it loads first, because the money acceptor takes
        // its coin board from it.
        EXPECT_GT(acceptorLine, LineOf("Loading BrexaV6 Communication driver on"));
        EXPECT_TRUE(Wrote("uid.type=BrexaV6"));
        EXPECT_TRUE(Wrote("coin.type=CCTalk@BRXv6"));
        EXPECT_TRUE(Wrote("hopper.port=" + sim->Path("brexa")));
        break;
    }
}

// The types are bits that can be combined; with both set, CntSwBat wins.
INSTANTIATE_TEST_SUITE_P(Boards, BoardTypeTable,
                         ::testing::Values(BoardCase{"none", 0, false, Board::None},
                                           BoardCase{"cntswbat", devices::DT_BOARD_CNTSWBAT, false, Board::CntSwBat},
                                           BoardCase{"brexav6", devices::DT_BOARD_BREXAV6, false, Board::BrexaV6},
                                           BoardCase{"both", devices::DT_BOARD_CNTSWBAT | devices::DT_BOARD_BREXAV6,
                                                     false, Board::CntSwBat},
                                           BoardCase{"no_board", devices::DT_BOARD_CNTSWBAT, true, Board::None}),
                         [](const ::testing::TestParamInfo<BoardCase>& info) { return std::string(info.param.name); });

TEST_F(SystemDevicesLoadTest, APortTooLongForItsBufferLeavesTheBoardAbsent)
{
    // This path has 29 characters, over the limit of 23 that the log line names. The port is
    // refused rather than shortened, and the load as a whole still returns 0.
    UseBoard(devices::DT_BOARD_CNTSWBAT, "/dev/serial/by-id/usb-board-0");
    ASSERT_EQ(LoadDevices(), 0);
    EXPECT_FALSE(devices->HasBoard());
    EXPECT_GE(LineOf("IOBOARD_PORT \"/dev/serial/by-id/usb-board-0\" is longer than 23 characters"), 0);
    EXPECT_GE(LineOf("NOT LOADING Coin Acceptor driver"), 0) << "the money acceptor still loads";
}

TEST_F(SystemDevicesLoadTest, ACntSwBatBoardThatCannotStartReportsItsLinkLost)
{
    stationtest::PtyCandidates none;   // the port search finds no board
    UseBoard(devices::DT_BOARD_CNTSWBAT, "AUTO");
    ASSERT_EQ(LoadDevices(), 0);
    EXPECT_FALSE(devices->HasBoard());
    // The load result stays 0, so the failure shows through this event, posted exactly once, and
    // the log.
    EXPECT_EQ(events.Count(drvcfg::kCntSwBatCodes[drvcfg::CS_COMM_LOST]), 1u);
    EXPECT_GE(LineOf("CntSwBat driver LOAD FAILED on \"AUTO\""), 0);
    EXPECT_EQ(devices->Unload(), 0);
    EXPECT_EQ(devices->Unload(), 0) << "a second unload does nothing";
}

TEST_F(SystemDevicesLoadTest, ACntSwBatBoardOnAPortThatDoesNotOpenKeepsTrying)
{
    // Unlike a failed AUTO search, a named port that does not open still leaves a loaded driver,
    // so HasBoard stays true until the unload.
    UseBoard(devices::DT_BOARD_CNTSWBAT, "/dev/pts/999999");
    ASSERT_EQ(LoadDevices(), 0);
    EXPECT_TRUE(devices->HasBoard()) << "the driver's connect state tries the port again";
    // A negative index means that no such line was logged.
    EXPECT_LT(LineOf("LOAD FAILED"), 0);
    EXPECT_EQ(devices->Unload(), 0);
    EXPECT_FALSE(devices->HasBoard());
}

// ---- the SAS module ----------------------------------------------------------------------------------------

TEST_F(SystemDevicesLoadTest, TheSasModuleGetsItsStartDataWithThePortCutTo19)
{
    app->SetParam("ONLINE_SYSTEM_TYPE", std::to_string(0x201000));
    app->SetParam("ONLINE_SYSTEM_PORT", "/dev/serial/by-id/usb-sas-adapter");
    app->SetParam("ONLINE_SYSTEM_ADDRESS", "3");
    app->SetParam("ONLINE_SYSTEM_TIMEOUT_MS", "0");
    ASSERT_EQ(LoadDevices(), 0);
    const SASStartData& d = sas->GetStartData();
    // The first 18 characters are "/dev/serial/by-id/", so a cut to 19 keeps just the "u" of the
    // adapter's name. The SAS port is shortened, where a board port that is too long is refused.
    EXPECT_EQ(std::string(d.port), "/dev/serial/by-id/u");
    EXPECT_EQ(d.address, 3);
    EXPECT_EQ(d.portSpeed, 19200);
    EXPECT_EQ(d.commTimeoutMs, 5000) << "a time-out of 0 becomes 5000";
    EXPECT_EQ(d.responseTimeoutMs, 50);
    EXPECT_TRUE(Wrote("sas.type=SAS 6.0.2"));
}

TEST_F(SystemDevicesLoadTest, AFailingSasLoadFailsTheLoadAndStartStillStartsTheLink)
{
    // A line of its own, never the board's: the link reads and chirps on it.
    sasHost = std::make_unique<sashost::SasHost>();
    ASSERT_TRUE(sasHost->IsOpen()) << sasHost->Error();
    app->SetParam("ONLINE_SYSTEM_TYPE", std::to_string(0x101000));
    app->SetParam("ONLINE_SYSTEM_PORT", sasHost->Path());
    app->SetParam("ONLINE_SYSTEM_ADDRESS", "0");
    // Address 0 makes the load return -1. With address 1 the next LoadDevices builds a new module,
    // and Start below acts on that one.
    EXPECT_EQ(LoadDevices(), -1);
    app->SetParam("ONLINE_SYSTEM_ADDRESS", "1");
    ASSERT_EQ(LoadDevices(), 0);
    EXPECT_EQ(devices->Start(), 0);
    // Load alone hands over the start data; the link is checked after Start.
    EXPECT_TRUE(sas->IsPortOpen()) << "the SAS port opened through the serial seam";
    EXPECT_EQ(sas->Poll(), 0);
    EXPECT_TRUE(Wrote("sas.status=LINK DOWN")) << "the port is open, no host has polled yet";
    EXPECT_GE(LineOf("System device SAS Open OK"), 0);
}

TEST_F(SystemDevicesLoadTest, OnlyTheSasTypesLoadTheSasModule)
{
    // 4096 is 0x1000, a bit that the types 0x101000 and 0x201000 used above also contain, so that
    // bit alone must not select SAS.
    app->SetParam("ONLINE_SYSTEM_TYPE", "4096");
    app->SetParam("ONLINE_SYSTEM_PORT", "/dev/ttyS0");
    ASSERT_EQ(LoadDevices(), 0);
    EXPECT_GE(LineOf("NOT LOADING Online system. Type=4096, Port=/dev/ttyS0"), 0);
    EXPECT_EQ(std::string(sas->GetStartData().port), "");
}

TEST_F(SystemDevicesLoadTest, TheSasPortOnTheBoardAdapterIsNeverTheBoardsOwnPort)
{
    struct Row {
        const char* boardPort;
        const char* sasPort;
    };
    // The expected port is the board's number less 2: ttyUSB3 gives ttyUSB1 and ttyUSB2 gives
    // ttyUSB0. For ttyUSB1 and ttyUSB0 the result would be negative, and "DISABLED" has no number,
    // so these give AUTO.
    for (const Row r : {Row{"/dev/ttyUSB3", "/dev/ttyUSB1"}, Row{"/dev/ttyUSB5", "/dev/ttyUSB3"},
                        Row{"/dev/ttyUSB2", "/dev/ttyUSB0"}, Row{"/dev/ttyUSB1", "AUTO"}, Row{"/dev/ttyUSB0", "AUTO"},
                        Row{"DISABLED", "AUTO"}})
        EXPECT_EQ(TCabinetMoneyAcceptor::DerivePortFromBrexaV6([&] { return std::string(r.boardPort); },
                                                               [](unsigned) {}, 2),
                  r.sasPort)
            << r.boardPort;
    // The load itself: no BrexaV6 board, so "DISABLED"; SAS_FORCE_ENABLED puts SAS on the adapter.
    ::setenv("SAS_FORCE_ENABLED", "1", 1);
    // The result is kept and asserted after the variable is removed, because a failing ASSERT
    // returns at once and would leave SAS_FORCE_ENABLED set for later tests.
    const int32_t loaded = LoadDevices();
    ::unsetenv("SAS_FORCE_ENABLED");
    ASSERT_EQ(loaded, 0);
    EXPECT_EQ(devices->GetSasPort(), "AUTO");
    EXPECT_GE(LineOf("leaves no port below it; AUTO"), 0);
}

// ---- the BrexaV6 board ----------------------------------------------------------------------------------------

TEST_F(SystemDevicesLoadTest, TheBrexaV6RecordFromTheDefaultsAndTheHandOver)
{
    // Channel 3 with a value of 20 becomes 2000, and its id is 2004. This row concerns that same
    // note, which the recycler checks below expect.
    stationtest::ScopedMoneyRows rows({{2004, 2000}});   // the note of 20.00 on channel 3 is taken
    UseBoard(devices::DT_BOARD_BREXAV6, sim->Path("brexa"));
    app->SetParam("MCNT_TOGGLE_TIME", "10");
    app->SetParam("BILL_RECYCLE_CHANNEL", "3");
    app->SetParam("BILL_3_VALUE", "20");
    // Starts recording before the load, since the load itself posts the two actions.
    stationtest::ActionLog posted(*app, {"SetRGBIllumination", "SetButtonsPWM"});
    ASSERT_EQ(LoadDevices(), 0);
    const drvcfg::BrexaV6Config* c = devices->GetBrexaV6Config();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(std::equal(drvcfg::kBrexaV6Codes.begin(), drvcfg::kBrexaV6Codes.end(), c->codes));
    // The ids checked here fit a step of 2 per channel: coin index 7 gives 3000 + 14 = 3014 and
    // bill index 13 gives 2000 + 26 = 2026. Bill index 14 has no id and holds 0.
    EXPECT_EQ(c->coinMcids[0], 3000);
    EXPECT_EQ(c->coinMcids[7], 3014);
    EXPECT_EQ(c->billMcids[13], 2026);
    EXPECT_EQ(c->billMcids[14], 0);
    EXPECT_EQ(c->settings.setting, 100);
    EXPECT_EQ(c->settings.settingByte, 0xD0);
    EXPECT_EQ(c->settings.counterPulseTime, 10) << "no lower limit on this board";
    EXPECT_EQ(c->settings.counterSenseConnect, 0);
    EXPECT_EQ((std::vector<int>{c->settings.pwmMax[0], c->settings.pwmMax[1], c->settings.pwmMax[2]}),
              (std::vector<int>{100, 100, 75}));
    EXPECT_EQ(c->settings.recycleChannel, 3);
    // The arrays count from 0 and the parameters from 1, so index 2 is BILL_3_VALUE and index 4 is
    // COIN_5_VALUE.
    EXPECT_EQ(c->settings.billEnabled[2], 1);
    EXPECT_EQ(c->settings.coinEnabled[4], 1) << "COIN_5_VALUE 100 by default";
    EXPECT_EQ(std::string(c->firmware), "/og/FIRMWARE/BrexaV6.0.hex");
    EXPECT_EQ(std::string(c->port), sim->Path("brexa"));

    EXPECT_EQ(acceptor->GetHopperCoin(1), 100);
    // Hopper 1 pays the coin of 100, which is coin channel 5 by default: 3000 + 2 * 4 = 3008.
    // Hopper 2 has no coin and reports 0.
    EXPECT_EQ(acceptor->GetHopperMcid(1), 3008);
    EXPECT_EQ(acceptor->GetHopperCoin(2), 0);
    EXPECT_EQ(acceptor->GetRecyclerBillValue(), 2000);
    EXPECT_EQ(acceptor->GetRecyclerMcid(), 2004);
    EXPECT_EQ(acceptor->GetCoinKind(), TCabinetMoneyAcceptor::CoinKind::BrexaV6);
    EXPECT_EQ(acceptor->GetCoinBoard(), devices->GetBrexaV6());
    EXPECT_EQ(acceptor->GetCoinAcceptorStatus(), "Driver loaded");
    EXPECT_EQ(hid->GetAdminKeyReaderType(), devices::DT_BOARD_BREXAV6);
    EXPECT_EQ(Param("UID_TYPE"), "8396800");

    const auto actions = posted.Drain();
    ASSERT_EQ(actions.size(), 2u);
    // The action carries the table's address as an integer, so this compares identity, not
    // contents. The table must therefore outlive the posted action.
    EXPECT_EQ(actions[0].second, static_cast<int64_t>(reinterpret_cast<intptr_t>(&devices::StartupIllumination)));
    EXPECT_EQ(actions[1].second, static_cast<int64_t>(reinterpret_cast<intptr_t>(&devices::DefaultButtonTable)));
    // The two tables reached the board through the money acceptor's handlers.
    sim->WaitForReceived("brexa", "REQ CMD_ILLUMINATION_SLIDE_SET", 1);
    sim->WaitForReceived("brexa", "REQ CMD_BTN_PWM_SLIDE_SET", 1);

    // Shut down in the station's order: the board goes first, the money acceptor lets go of it.
    EXPECT_EQ(devices->Unload(), 0);
    EXPECT_EQ(acceptor->GetCoinBoard(), nullptr);
}

TEST_F(SystemDevicesLoadTest, TheBoardReportsWithTheCodesOfTheRecordKeptForTheRun)
{
    UseBoard(devices::DT_BOARD_BREXAV6, sim->Path("brexa"));
    ASSERT_EQ(LoadDevices(), 0);
    // Taken before any traffic, so that the last check can tell whether the record has moved
    // during the run.
    const drvcfg::BrexaV6Config* kept = devices->GetBrexaV6Config();
    // LoadDevices returns before the link is necessarily up, so the test waits before it expects
    // events. The third device event must carry 2, which is hopper 2 when the coin acceptor counts
    // as 0.
    ASSERT_TRUE(stationtest::WaitFor([&] { return board::IsLinkUp(devices->GetBrexaV6()); })) << "the board's link";
    // The board's ccTalk devices come up in order: coin acceptor, hopper 1, hopper 2, ...
    EXPECT_EQ(events.WaitFor(kept->codes[drvcfg::BX_CCTALK_UP], 3).data1, 2);
    sim->Command("coin brexa 5");
    // The simulator counts coins from 1, so coin 5 must arrive with the id at index 4.
    EXPECT_EQ(events.WaitFor(kept->codes[drvcfg::BX_COIN]).data1, kept->coinMcids[4]);
    EXPECT_EQ(devices->GetBrexaV6Config(), kept) << "the record stays where the driver reads it";
}

// The parameter's text and the flag expected in the record; the flag is the inverse of the
// parameter.
struct HoldCase {
    const char* fastAcceptance;
    int hold;
};
class HoldFlagTable : public SystemDevicesLoadTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldFlagTable, FastAcceptanceDecidesTheHoldFlagAtStart)
{
    UseBoard(devices::DT_BOARD_BREXAV6, sim->Path("brexa"));
    app->SetParam("BILL_CCTALK_ALLOW_FAST_ACCEPTANCE", GetParam().fastAcceptance);
    ASSERT_EQ(LoadDevices(), 0);
    EXPECT_EQ(devices->GetBrexaV6Config()->settings.holdInEscrow, GetParam().hold);
}

// 0 holds the note in escrow; 7 shows that a nonzero value other than 1 also clears the flag.
INSTANTIATE_TEST_SUITE_P(Hold, HoldFlagTable,
                         ::testing::Values(HoldCase{"0", 1}, HoldCase{"1", 0}, HoldCase{"7", 0}));

TEST_F(SystemDevicesLoadTest, ABrexaV6BoardThatCannotStartKeepsTheHandlersAndWritesNoUid)
{
    UseBoard(devices::DT_BOARD_BREXAV6, "not a port");
    stationtest::ActionLog posted(*app, {"SetRGBIllumination", "SetButtonsPWM"});
    ASSERT_EQ(LoadDevices(), 0);
    // The driver is dropped on failure although the load returns 0, so callers have to check for
    // null.
    EXPECT_EQ(devices->GetBrexaV6(), nullptr);
    EXPECT_EQ(acceptor->GetCoinAcceptorStatus(), "Velto COM Error");
    EXPECT_EQ(Param("UID_TYPE"), "");
    EXPECT_FALSE(Wrote("uid.type=BrexaV6"));
    EXPECT_EQ(hid->GetAdminKeyReaderType(), 0);
    EXPECT_EQ(posted.Drain().size(), 2u) << "the two initial tables are posted all the same";
    // The handlers must exist without a board too, because actions such as the two tables are
    // still posted.
    for (const char* action : {"KeyLightSet", "SetRGBIllumination", "SetRGBSemaphore", "SetButtonsPWM"})
    {
        wsfwk_sdl2::TAction* a = app->GetAction(action);
        EXPECT_TRUE(a && a->GetHandlerCount(wsfwk_sdl2::AHT_MAIN) > 0) << action;
    }
}

TEST_F(SystemDevicesLoadTest, TheHandOverRegistersTheEmptyHopperHandpaySetting)
{
    UseBoard(devices::DT_BOARD_BREXAV6, sim->Path("brexa"));
    // Set before the load, because the value reaches the money acceptor during LoadDevices. The
    // key's spelling has to match the one the module reads.
    app->SetParam("HOPER_EMPTY_DO_HANDPAY", "1");
    ASSERT_EQ(LoadDevices(), 0);
    EXPECT_EQ(acceptor->GetEmptyHopperHandpay(), 1);
}

} // namespace
} // namespace cabinettest
