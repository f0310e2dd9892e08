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
    EXPECT_EQ(Event(devices::kClassBill | devices::kTicketEscrow | 0x1000, 0), 1);
    EXPECT_EQ(module->GetBillAcceptorStatus(), "GOT TICKET");
    EXPECT_EQ(Event(devices::kClassBill | devices::kTicketReturned, 0), 1);
    EXPECT_EQ(module->GetBillAcceptorStatus(), "TICKET RETURNED");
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

TEST_F(MoneyInTest, EscrowCallsFromAnotherThreadRunOnTheMainThread)
{
    app->SetParam("WAIT_BILL_ESCROW_CONFIRMATION_SEC", "10");
    StoreType("BILL_ACC_TYPE", devices::DT_BILL_ID003);   // a pay-in device: the confirmation window is read
    app->SetParam("BILL_ACC_PORT", "DISABLED");
    LoadModule();
    ASSERT_EQ(module->GetEscrowConfirmationWait(), 10);
    clock.Advance(5000);
    EXPECT_EQ(Event(kEscrow, 2002), 1);
    ASSERT_TRUE(module->IsBillInEscrow());
    {
        // The host link confirms from its own thread: nothing is booked there.
        stationtest::WaitingThread host("the host link's confirmation", [&] { EXPECT_EQ(module->ConfirmEscrow(), 0); });
        host.Join();
    }
    EXPECT_TRUE(module->IsBillInEscrow());
    EXPECT_TRUE(Calls().empty());
    app->ExecuteDeferredMethods();   // the main loop's next pass
    EXPECT_FALSE(module->IsBillInEscrow());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"in 2002 1 0"}));
}

} // namespace
} // namespace cabinettest
