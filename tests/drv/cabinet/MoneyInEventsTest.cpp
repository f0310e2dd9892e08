// The money acceptor's bill events against a recording ledger: escrow, stacked and returned, and
// a stacked bill whose pay-in never opened.
#include <SDL.h>

#include "MoneyAcceptorFixture.h"
#include "game/credit/IAttendantLedger.h"
#include "game/devices/DeviceEvent.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

namespace cabinettest {
namespace {

// A ledger that records the acceptor's pay-ins and answers as told.
class BillLedger : public stationtest::RecordingBalanceManager, public IAttendantLedger {
public:
    int64_t payInAnswer = 7;      // a pending pay-in's id, or <= 0 refused
    int64_t forcedAnswer = 0;     // an already-stacked booking: 0 booked, else failed
    int64_t confirmAnswer = 100;
    std::vector<std::string> calls;

    int64_t GetCashoutAmount(bool) override { return 0; }
    int64_t payOutAnswer = 0;
    int64_t PayOUT(int32_t type, int64_t credits, int32_t, const credit::JoinedWork&) override
    {
        calls.push_back("out " + std::to_string(type) + " " + std::to_string(credits));
        return payOutAnswer;
    }
    int64_t PayIN(int32_t type, double money, int32_t confirm, int64_t* credits, bool forced,
                  const credit::JoinedWork&) override
    {
        calls.push_back("in " + std::to_string(type) + " " + std::to_string(static_cast<int>(money)) + " " +
                        std::to_string(confirm) + (forced ? " stacked" : ""));
        if (credits) *credits = 500;
        return confirm ? forcedAnswer : payInAnswer;
    }
    int64_t ConfirmPayIN(int64_t id, bool, const credit::JoinedWork&) override
    {
        calls.push_back("confirm " + std::to_string(id));
        return confirmAnswer;
    }
};

class LedgerClient : public stationtest::TestGameClient {
public:
    TBalanceManager* GetBalanceManager() override { return &ledger; }
    BillLedger ledger;
};

class MoneyInTest : public MoneyAcceptorTest {
protected:
    stationtest::TestGameClient* MakeClient() override { return ledgerClient = new LedgerClient(); }
    void SetUp() override
    {
        MoneyAcceptorTest::SetUp();
        actions = std::make_unique<stationtest::ActionLog>(
            *app, std::vector<std::string>{"BillReturned", "BillStacked", "BillAcceptedNotConfirmed",
                                           "BillWaitingUserEscrowConfirm", "CoinStacked"});
    }
    void TearDown() override
    {
        actions.reset();
        MoneyAcceptorTest::TearDown();
    }
    int Event(int32_t code, intptr_t d1, intptr_t d2 = 0)
    {
        SDL_Event e{};
        e.type = devices::kDeviceEventType;
        e.user.code = code;
        e.user.data1 = reinterpret_cast<void*>(d1);
        e.user.data2 = reinterpret_cast<void*>(d2);
        return module->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&e));
    }
    std::vector<std::string>& Calls() { return ledgerClient->ledger.calls; }
    MyUtils::InstalledClock clock;
    LedgerClient* ledgerClient = nullptr;
    std::unique_ptr<stationtest::ActionLog> actions;
};

constexpr int32_t kEscrow = devices::kClassBill | devices::kBillEscrow;
constexpr int32_t kStacked = devices::kClassBill | devices::kBillStacked;
constexpr int32_t kReturned = devices::kClassBill | devices::kBillReturned;

TEST_F(MoneyInTest, ABillInEscrowIsBookedPendingThenConfirmedWhenStacked)
{
    LoadModule();
    EXPECT_EQ(Event(kEscrow, 2002), 1);
    EXPECT_EQ(Event(kStacked, 2002), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"in 2002 1 0", "confirm 7"}));
    EXPECT_EQ(actions->Drain(), (std::vector<std::pair<std::string, int64_t>>{{"BillAcceptedNotConfirmed", 0},
                                                                              {"BillStacked", 2}}));
    EXPECT_EQ(module->GetBillAcceptorStatus(), "Ready");
}

TEST_F(MoneyInTest, ATicketCodeIsNeverTakenForABill)
{
    LoadModule();
    EXPECT_EQ(Event(devices::kClassBill | devices::kTicketEscrow | 0x1000, 0), 0);
    EXPECT_EQ(Event(devices::kClassBill | devices::kTicketReturned, 0), 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(MoneyInTest, AStackedBillWithoutAnOpenPayinIsBookedOnceAsAlreadyStacked)
{
    LoadModule();
    ledgerClient->ledger.payInAnswer = -1;   // the pending pay-in is refused: no escrow payment id
    EXPECT_EQ(Event(kEscrow, 2004), 1);
    EXPECT_EQ(Event(kStacked, 2004), 1);     // ... but the validator stacked the bill all the same
    EXPECT_EQ(Event(kStacked, 2004), 1);     // the device repeats its event
    EXPECT_EQ(Calls(), (std::vector<std::string>{"in 2004 1 0", "in 2004 1 1 stacked"}));
    // The next bill is a bill of its own again.
    ledgerClient->ledger.payInAnswer = 8;
    Calls().clear();
    EXPECT_EQ(Event(kEscrow, 2004), 1);
    EXPECT_EQ(Event(kStacked, 2004), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"in 2004 1 0", "confirm 8"}));
}

TEST_F(MoneyInTest, AStackedBillThatCannotBeCreditedIsLoggedWithItsValue)
{
    LoadModule();
    ledgerClient->ledger.forcedAnswer = -1;
    EXPECT_EQ(Event(kStacked, 2000), 1);   // no escrow event ran at all
    EXPECT_EQ(Calls(), (std::vector<std::string>{"in 2000 1 1 stacked"}));
    bool logged = false;
    for (const auto& [level, text] : log.Lines())
        logged = logged || (level == 0x605 && text.find("(MCID=2000) of value 0 could not be credited") != std::string::npos);
    EXPECT_TRUE(logged) << ::testing::PrintToString(log.Lines());
}

TEST_F(MoneyInTest, EscrowWaitsForThePlayerAndTheValidatorsReturnClearsIt)
{
    stationtest::DeviceSim sim({{"bill", "id003"}});
    app->SetParam("BILL_ACC_PORT", sim.Path("bill"));
    StoreType("BILL_ACC_TYPE", devices::DT_BILL_ID003);
    app->SetParam("WAIT_BILL_ESCROW_CONFIRMATION_SEC", "10");
    LoadModule();
    ASSERT_EQ(module->GetEscrowConfirmationWait(), 10);
    clock.Advance(5000);
    EXPECT_EQ(Event(kEscrow, 2002), 1);
    EXPECT_TRUE(module->IsBillInEscrow());
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(actions->Drain(), (std::vector<std::pair<std::string, int64_t>>{{"BillWaitingUserEscrowConfirm", 10}}));
    // The play button confirms; the key event is not consumed.
    EXPECT_EQ(Event(devices::kClassKeyboard | devices::kKeyboardKey, 241, 241), 0);
    EXPECT_FALSE(module->IsBillInEscrow());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"in 2002 1 0"}));
    // A second bill within 3 s is taken without asking.
    clock.Advance(2000);
    EXPECT_EQ(Event(kEscrow, 2002), 1);
    EXPECT_EQ(Calls().size(), 2u);
    // A bill already stacked is never held.
    clock.Advance(5000);
    EXPECT_EQ(Event(kEscrow, 2006, 1), 1);
    EXPECT_FALSE(module->IsBillInEscrow());
    // A held bill the validator returns on its own clears the escrow.
    EXPECT_EQ(Event(kEscrow, 2002), 1);
    EXPECT_TRUE(module->IsBillInEscrow());
    EXPECT_EQ(Event(kReturned, 2002), 1);
    EXPECT_FALSE(module->IsBillInEscrow());
    EXPECT_FALSE(module->GetReturnTask() && module->GetReturnTask()->IsActive());
}

TEST_F(MoneyInTest, ACoinIsBookedAtOnceOrLocksTheStationAndIsStillCounted)
{
    LoadModule();
    constexpr int32_t kCoin = devices::kClassCoin | devices::kCoinAccepted;
    ledgerClient->ledger.forcedAnswer = 0;
    EXPECT_EQ(Event(kCoin, 3002, 1), 1);
    EXPECT_EQ(module->GetCoinAcceptorStatus(), "Coin Accepted.");
    EXPECT_FALSE(Locks().IsLocked(11001));
    ledgerClient->ledger.forcedAnswer = -1;
    EXPECT_EQ(Event(kCoin, 3004, 1), 1);
    EXPECT_EQ(module->GetCoinAcceptorStatus(), "Coin Accepted Not Paid!");
    EXPECT_TRUE(Locks().IsLocked(11001));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"in 3002 1 1 stacked", "in 3004 1 1 stacked"}));
    EXPECT_EQ(actions->Drain(), (std::vector<std::pair<std::string, int64_t>>{{"CoinStacked", 2}, {"CoinStacked", 3}}));
}

TEST_F(MoneyInTest, ADevicesPaymentIsBookedInExactCents)
{
    stationtest::DeviceSim sim({{"coin", "velto"}});
    app->SetParam("COIN_SYS_PORT", sim.Path("coin"));
    app->SetParam("COIN_WAY_2", "250");     // hopper 1 (way 2) pays coins of 2.50
    app->SetParam("COIN_3_VALUE", "250");
    StoreType("COIN_SYS_TYPE", devices::DT_COIN_VELTO);
    client->SetCoefficients(100, 1);        // one currency unit is 100 credits
    LoadModule();
    ASSERT_TRUE(stationtest::WaitFor([&] { return module->IsCoinBoardOnline(); }, 10000));
    ASSERT_EQ(module->GetHopperCoin(1), 250);
    ASSERT_EQ(module->GetHopperMcid(1), 3004);
    constexpr int32_t kPaying = devices::kClassCoin | devices::kCoinPaying;
    EXPECT_EQ(Event(kPaying, 1, 5), 1);      // five coins of 2.50: 12.50, not 12
    EXPECT_EQ(Event(kPaying, 1, 0), 1);      // nothing for no coins
    EXPECT_EQ(Event(kPaying, 2, 3), 1);      // hopper 2 has no coin configured: not booked
    EXPECT_EQ(Calls(), (std::vector<std::string>{"out 3004 1250"}));
    EXPECT_EQ(module->GetHopperStatus(), "Error DBPayout!");
    // A booking the ledger refuses cancels the device's payment.
    Calls().clear();
    ledgerClient->ledger.payOutAnswer = -2;
    EXPECT_EQ(Event(kPaying, 1, 3), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"out 3004 750"}));
    EXPECT_EQ(module->GetHopperStatus(), "Error DBPayout!");
    EXPECT_FALSE(sim.WaitForReceived("coin", "REQ CMD_H1_UnPAY 0300", 1, 0).empty()) << ::testing::PrintToString(sim.Received("coin"));
}

} // namespace
} // namespace cabinettest
