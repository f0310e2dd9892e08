// The money devices with the system devices module's boards on device-sim: the BrexaV6 board handed
// over as coin system pays a cash-out through its hoppers and hands an empty hopper's rest to a
// handpay; a door lock switches the acceptors off and its release on again; the database away
// switches them off at once and its return on again.
#include "SystemDevicesFixture.h"

#include "drv/board/CoinBoard.h"
#include "fwk/core/TAction.h"
#include "fwk/locks/TLocks.h"
#include "game/devices/DeviceEvent.h"
#include "support/fwk/WaitFor.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace cabinettest {
namespace {

class BoardMoneyTest : public SystemDevicesTest {
protected:
    stationtest::TestGameClient* MakeClient() override { return ledgerClient = new LedgerClient(); }
    void SetUp() override
    {
        SystemDevicesTest::SetUp();
        client->SetCoefficients(100, 1);   // one currency unit is 100 credits
    }
    // The BrexaV6 board on device-sim as I/O board and coin system (defaults: hopper 1 pays coins
    // of 1.00, money type 3008; no hopper 2).
    void LoadBrexaV6()
    {
        sim = std::make_unique<stationtest::DeviceSim>(
            std::vector<std::pair<std::string, std::string>>{{"brexa", "brexav6"}});
        app->SetParam("IOBOARD_TYPE", std::to_string(devices::DT_BOARD_BREXAV6));
        app->SetParam("IOBOARD_PORT", sim->Path("brexa"));
        ASSERT_EQ(LoadDevices(), 0);
        ASSERT_TRUE(stationtest::WaitFor([&] { return acceptor->IsCoinBoardOnline() && acceptor->IsHopperOnline(1); }))
            << "the BrexaV6 board's hopper 1 never came online";
    }
    // Feeds the acceptor the board's next event of the code (the count-th of its kind).
    void FeedAcceptor(int32_t code, size_t count = 1)
    {
        const stationtest::RecordingEventSink::Event e = events.WaitFor(code, count);
        ASSERT_EQ(e.code, code) << "no event " << code << " #" << count;
        SDL_Event s{};
        s.type = devices::kDeviceEventType;
        s.user.code = e.code;
        s.user.data1 = reinterpret_cast<void*>(e.data1);
        s.user.data2 = reinterpret_cast<void*>(e.data2);
        acceptor->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&s));
    }
    // The ledger's cash-out: the action it posts when a hopper handler is registered.
    void CashOut(int64_t credits)
    {
        stationtest::ActionLog log(*app, {"HOPER_CashoutButtonPressed"});
        app->PostAction("HOPER_CashoutButtonPressed", reinterpret_cast<void*>(static_cast<intptr_t>(credits)),
                        wsfwk_sdl2::AHT_ANY);
        log.Drain();
    }
    std::vector<std::string>& Calls() { return ledgerClient->ledger.calls; }

    LedgerClient* ledgerClient = nullptr;
    std::unique_ptr<stationtest::DeviceSim> sim;
};

constexpr int32_t kBxPaying = drvcfg::kBrexaV6Codes[drvcfg::BX_PAYING];
constexpr int32_t kBxDone = drvcfg::kBrexaV6Codes[drvcfg::BX_PAY_DONE];
constexpr int32_t kBxEmpty = drvcfg::kBrexaV6Codes[drvcfg::BX_EMPTY];

TEST_F(BoardMoneyTest, TheBrexaV6BoardsHoppersPayACashoutRegisteredOnceAtTheHandOver)
{
    LoadBrexaV6();
    wsfwk_sdl2::TAction* action = app->GetAction("HOPER_CashoutButtonPressed");
    ASSERT_NE(action, nullptr) << "the hand-over registers the cash-out";
    EXPECT_EQ(action->GetHandlerCount(wsfwk_sdl2::AHT_MAIN), 1u) << "one handler: one payment per cash-out";

    CashOut(350);   // 3.50: three coins of 1.00, the 0.50 stays credit
    sim->WaitForReceived("brexa", "REQ CMD_H1_PAY 0300", 1);
    FeedAcceptor(kBxPaying);
    FeedAcceptor(kBxDone);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"out 3008 300"})) << "booked in exact cents when the hopper pays";
    EXPECT_EQ(acceptor->GetHopperStatus(), "Payment done");
}

TEST_F(BoardMoneyTest, AnEmptyBrexaV6HopperHandsItsRestToAHandpay)
{
    app->SetParam("HOPER_EMPTY_DO_HANDPAY", "1");
    LoadBrexaV6();
    sim->Command("stock brexa 1 1");
    CashOut(300);
    sim->WaitForReceived("brexa", "REQ CMD_H1_PAY 0300", 1);
    FeedAcceptor(kBxPaying);
    FeedAcceptor(kBxEmpty);
    // Three booked when the hopper started, the two it could not pay given back for the attendant.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"out 3008 300", "abort 200 11"}));
    EXPECT_EQ(acceptor->GetUnableToPay(1), 0);
    EXPECT_FALSE(Locks().IsLocked(7)) << "the handpay took over: no wait for a refill";
    // The same report once more finds nothing unpaid: no second handpay.
    FeedAcceptor(kBxEmpty);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"out 3008 300", "abort 200 11"}));
}

// A port under /dev/ that does not exist yet starts the board: its driver keeps looking for it. The
// cash-out is registered, and while the board is offline it goes whole to the attendant.
TEST_F(BoardMoneyTest, ABoardOnAPortNotThereYetHandsTheCashoutToTheAttendant)
{
    app->SetParam("IOBOARD_TYPE", std::to_string(devices::DT_BOARD_BREXAV6));
    app->SetParam("IOBOARD_PORT", "/dev/pts/999999");
    ASSERT_EQ(LoadDevices(), 0);
    wsfwk_sdl2::TAction* action = app->GetAction("HOPER_CashoutButtonPressed");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetHandlerCount(wsfwk_sdl2::AHT_MAIN), 1u);
    CashOut(300);
    EXPECT_EQ(attendant->handpays, (std::vector<std::string>{"0/" + std::to_string(IAdminKeyAccess::HANDPAY_CASHOUT)}));
    EXPECT_TRUE(Calls().empty()) << "nothing booked as paid by a hopper";
}

// A port switched off or refused starts no board.
class BoardNotStartedTest : public BoardMoneyTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BoardNotStartedTest, NoCashoutIsRegistered)
{
    app->SetParam("IOBOARD_TYPE", std::to_string(devices::DT_BOARD_BREXAV6));
    app->SetParam("IOBOARD_PORT", GetParam());
    ASSERT_EQ(LoadDevices(), 0);
    ASSERT_EQ(devices->GetBrexaV6(), nullptr) << "port " << GetParam();
    wsfwk_sdl2::TAction* action = app->GetAction("HOPER_CashoutButtonPressed");
    EXPECT_TRUE(action == nullptr || action->GetHandlerCount(wsfwk_sdl2::AHT_MAIN) == 0)
        << "no hoppers to pay with: the ledger's cash-out goes to the attendant";
}

INSTANTIATE_TEST_SUITE_P(Ports, BoardNotStartedTest, ::testing::Values("DISABLED", "/tmp/brexa"));

// The big door opened on the BrexaV6 board locks the station at the door check; the acceptors' next
// poll switches the board's coin acceptor and the serial validator off, and the poll after the door
// closed on again.
TEST_F(BoardMoneyTest, ADoorLockSwitchesTheAcceptorsOffAndItsReleaseOnAgain)
{
    SetGlobal("LOCK_IF_BIG_DOOR_OPEN", "1");
    stationtest::DeviceSim bills({{"bill", "id003"}});
    app->SetParam("BILL_ACC_PORT", bills.Path("bill"));
    StoreType("BILL_ACC_TYPE", devices::DT_BILL_ID003);
    LoadBrexaV6();
    bills.WaitForReceived("bill", "INHIBIT 00", 1);   // the validator is set up and takes bills
    acceptor->Poll();
    ASSERT_EQ(acceptor->GetBillAcceptorStatus(), "Ready");

    const size_t coinFrom = sim->Received("brexa").size();
    const size_t billFrom = bills.Received("bill").size();
    sim->Command("door brexa 1 open");
    ASSERT_TRUE(stationtest::WaitFor([&] { return devices->GetDoorStatus(false) == TCabinetSystemDevices::kBigDoor; }))
        << "the board's status never showed the door open";
    // The board reports its doors in its status; the module's poll checks them.
    EXPECT_TRUE(devices->SaveDoorStatus(true));
    ASSERT_TRUE(Locks().GetGroup(5)->IsLocked(TCabinetSystemDevices::kBigDoorLock)) << "the big door's lock";
    acceptor->Poll();
    EXPECT_EQ(acceptor->GetCoinAcceptorStatus(), "Inhibit");
    EXPECT_EQ(acceptor->GetBillAcceptorStatus(), "Inhibit");
    sim->WaitForReceived("brexa", "REQ CMD_COIN_ACC_DISABLE", 1, coinFrom);
    bills.WaitForReceived("bill", "INHIBIT 01", 1, billFrom);

    sim->Command("door brexa 1 close");
    ASSERT_TRUE(stationtest::WaitFor([&] { return devices->GetDoorStatus(false) == 0; }));
    EXPECT_TRUE(devices->SaveDoorStatus(true));
    ASSERT_EQ(Locks().GetLockLevel(), 0);
    acceptor->Poll();
    EXPECT_EQ(acceptor->GetCoinAcceptorStatus(), "Ready");
    sim->WaitForReceived("brexa", "REQ CMD_COIN_ACC_ENABLE", 1, coinFrom);
    bills.WaitForReceived("bill", "INHIBIT 00", 1, billFrom);
}

// The database away switches the acceptors off at once, without waiting for the poll, with the
// devices' own commands: the board's money in and the serial validator refuse money at the device.
// Its return switches them on again at once, unless what kept them off before still holds (a door
// lock here), which the first poll after it is gone ends.
TEST_F(BoardMoneyTest, TheDatabaseAwaySwitchesTheAcceptorsOffAtOnceAndItsReturnOnAgain)
{
    SetGlobal("LOCK_IF_BIG_DOOR_OPEN", "1");
    stationtest::DeviceSim bills({{"bill", "id003"}});
    app->SetParam("BILL_ACC_PORT", bills.Path("bill"));
    StoreType("BILL_ACC_TYPE", devices::DT_BILL_ID003);
    LoadBrexaV6();
    acceptor->Poll();
    // What device-sim's devices answer about their money in: "enabled" / "inhibited".
    const auto atDevices = [&](const std::string& state) {
        return stationtest::WaitFor([&] {
            return sim->Command("acceptor brexa") == "ok " + state && bills.Command("acceptor bill") == "ok " + state;
        });
    };
    const auto post = [&](const char* action) {
        stationtest::ActionLog seen(*app, {action});
        app->PostAction(action, nullptr, wsfwk_sdl2::AHT_ANY);
        seen.Drain();
    };
    ASSERT_TRUE(atDevices("enabled")) << "the acceptors never took money";

    post("OnDatabaseLost");
    EXPECT_EQ(acceptor->GetCoinAcceptorStatus(), "Inhibit");
    EXPECT_EQ(acceptor->GetBillAcceptorStatus(), "Inhibit");
    EXPECT_TRUE(atDevices("inhibited")) << "the devices never heard the disable commands";
    EXPECT_EQ(sim->Command("coin brexa 5"), "ok rejected: the coin acceptor is inhibited");
    EXPECT_TRUE(stationtest::WaitFor([&] { return log.Count(":ccTalk:coin: Coin Inhibited") == 1; }))
        << "the board's refusal never reached the station";
    post("OnDatabaseBack");
    EXPECT_EQ(acceptor->GetCoinAcceptorStatus(), "Ready");
    EXPECT_TRUE(atDevices("enabled")) << "the acceptors were not switched on again";
    EXPECT_EQ(sim->Command("coin brexa 5"), "ok");

    // Kept off by an open door before the loss: still off after the return, on once the door closed.
    sim->Command("door brexa 1 open");
    ASSERT_TRUE(stationtest::WaitFor([&] { return devices->GetDoorStatus(false) == TCabinetSystemDevices::kBigDoor; }));
    EXPECT_TRUE(devices->SaveDoorStatus(true));
    acceptor->Poll();
    ASSERT_TRUE(atDevices("inhibited"));
    post("OnDatabaseLost");
    post("OnDatabaseBack");
    EXPECT_EQ(acceptor->GetCoinAcceptorStatus(), "Inhibit");
    sim->Command("door brexa 1 close");
    ASSERT_TRUE(stationtest::WaitFor([&] { return devices->GetDoorStatus(false) == 0; }));
    EXPECT_TRUE(devices->SaveDoorStatus(true));
    EXPECT_EQ(sim->Command("acceptor brexa"), "ok inhibited") << "nothing switched them on before the poll";
    acceptor->Poll();
    EXPECT_TRUE(atDevices("enabled"));
}

} // namespace
} // namespace cabinettest
