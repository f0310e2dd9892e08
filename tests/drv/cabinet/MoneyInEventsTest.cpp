// The money acceptor's bill events against a recording ledger: escrow, stacked and returned, a
// stacked bill whose pay-in never opened, the channels whose money the station does not take, and
// the value (never the channel) the stacked actions carry.
#include <SDL.h>

#include <cstdlib>

#include "MoneyAcceptorFixture.h"
#include "fwk/locks/TLocks.h"
#include "game/credit/IAttendantLedger.h"
#include "game/devices/DeviceEvent.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

namespace cabinettest {
namespace {

TEST_F(MoneyInTest, ABillInEscrowIsBookedPendingThenConfirmedWhenStacked)
{
    // A note of 10.00 on channel 2, its row worth 1000 credits: the stacked action carries its
    // value, 10, never its channel.
    stationtest::ScopedMoneyRows rows({{2002, 1000}});
    app->SetParam("BILL_2_VALUE", "10");
    LoadModule();
    EXPECT_EQ(Event(kEscrow, 2002), 1);
    EXPECT_EQ(Event(kStacked, 2002), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"in 2002 1 0", "confirm 7"}));
    EXPECT_EQ(actions->Drain(), (std::vector<std::pair<std::string, int64_t>>{{"BillAcceptedNotConfirmed", 0},
                                                                              {"BillStacked", 10}}));
    EXPECT_EQ(module->GetBillAcceptorStatus(), "Ready");
}

// A channel is taken only when its value is above 0 and its row credits exactly that value here
// (the rows are every station's: another station's setup may have written one for another value).
// A channel not taken credits nothing: its note is given back from escrow, a note or coin already
// in the cash box locks the station for the attendant.
struct NotTakenCase {
    const char* name;
    const char* value;   // BILL_3_VALUE and COIN_3_VALUE (1.00 each is worth 100 credits here)
    double rowCredits;   // rows 2004 and 3004; 0: no row
};

class NotTaken : public MoneyInTest, public ::testing::WithParamInterface<NotTakenCase> {};

TEST_P(NotTaken, NothingIsCreditedAndTheNoteGoesBack)
{
    const NotTakenCase& c = GetParam();
    stationtest::ScopedMoneyRows rows({{2004, c.rowCredits}, {3004, c.rowCredits}});
    app->SetParam("BILL_3_VALUE", c.value);
    app->SetParam("COIN_3_VALUE", std::string(c.value) + "00");
    LoadWithCoinBoard();
    EXPECT_FALSE(module->IsBillChannelTaken(3));
    EXPECT_FALSE(module->IsCoinChannelTaken(3));

    EXPECT_EQ(Event(kEscrow, 2004), 1);
    EXPECT_EQ(module->GetBillAcceptorStatus(), "BILL RETURNED");
    EXPECT_FALSE(module->IsBillInEscrow());
    EXPECT_EQ(log.Count("Returning bill(MCID=2004) - reason:CHANNEL NOT TAKEN."), 1);
    // Already stacked (a board's quick acceptance) or stacked without escrow: in the cash box.
    EXPECT_EQ(Event(kEscrow, 2004, 1), 1);
    EXPECT_EQ(Event(kStacked, 2004), 1);
    EXPECT_TRUE(Locks().IsLocked(1)) << "the attendant settles the note";
    EXPECT_EQ(Event(devices::kClassCoin | devices::kCoinAccepted, 3004, 1), 1);
    EXPECT_EQ(module->GetCoinAcceptorStatus(), "Coin Accepted Not Paid!");
    EXPECT_TRUE(Locks().IsLocked(11001));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"not paid 2004", "not paid 3004"}))
        << "nothing is credited, but what is in the cash box is recorded";
    // The attendant's unlock names what lies in the box unpaid; once released, the locks say again
    // what they say for any other cause.
    EXPECT_EQ(Locks().GetLockEntry(TAnyGameClient::LOCK_GENERAL).description, "Bill accepted not paid: channel 3");
    EXPECT_EQ(Locks().GetLockEntry(11001).description, "Coin accepted not paid: channel 3");
    EXPECT_EQ(Locks().GetLockEntry(Locks().GetTopLockId()).description, "Coin accepted not paid: channel 3");
    Locks().Unlock(11001);
    Locks().Unlock(TAnyGameClient::LOCK_GENERAL);
    module->Poll();
    EXPECT_EQ(Locks().GetLockEntry(TAnyGameClient::LOCK_GENERAL).description, "General lock");
    EXPECT_EQ(Locks().GetLockEntry(11001).description, "Coin accepted not paid");
    EXPECT_EQ(actions->Drain(), (std::vector<std::pair<std::string, int64_t>>{
                                    {"BillReturned", 0}, {"BillStacked", std::atoll(c.value)},
                                    {"CoinStacked", std::atoll(c.value) * 100}}));
}

INSTANTIATE_TEST_SUITE_P(
    Channels, NotTaken,
    ::testing::Values(NotTakenCase{"value_0", "0", 100}, NotTakenCase{"no_row", "1", 0},
                      // Another station's setup wrote the row for 0.20 and 20.00 at once: 20 credits.
                      NotTakenCase{"row_of_another_value", "1", 20}),
    [](const ::testing::TestParamInfo<NotTakenCase>& info) { return std::string(info.param.name); });

// A bill channel saved in the gaming machine setup takes effect at once (no restart is asked for):
// set to REJECT, its note is given back although its row stays for the other stations; set to
// another value with its row, the note is credited by that value.
TEST_F(MoneyInTest, ASavedBillChannelTakesEffectWithoutARestart)
{
    stationtest::ScopedMoneyRows rows({{2004, 2000}});
    app->SetParam("BILL_3_VALUE", "20");
    LoadModule();
    ASSERT_TRUE(module->IsBillChannelTaken(3));

    app->SetParam("BILL_3_VALUE", "0");
    module->RenewBillChannels();
    EXPECT_FALSE(module->IsBillChannelTaken(3)) << "rejected: its row stays, nothing is credited by it";
    EXPECT_EQ(Event(kEscrow, 2004), 1);
    EXPECT_EQ(module->GetBillAcceptorStatus(), "BILL RETURNED");
    EXPECT_TRUE(Calls().empty()) << "nothing was offered to the ledger";

    stationtest::ScopedMoneyRows saved({{2004, 5000}});
    app->SetParam("BILL_3_VALUE", "50");
    module->RenewBillChannels();
    EXPECT_TRUE(module->IsBillChannelTaken(3));
    actions->Drain();
    EXPECT_EQ(Event(kEscrow, 2004), 1);
    EXPECT_EQ(Event(kStacked, 2004), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"in 2004 1 0", "confirm 7"}));
    EXPECT_EQ(actions->Drain(), (std::vector<std::pair<std::string, int64_t>>{{"BillAcceptedNotConfirmed", 0},
                                                                              {"BillStacked", 50}}));

    // The value saved but its row not written (the rewrite failed): not taken until they agree.
    app->SetParam("BILL_3_VALUE", "100");
    module->RenewBillChannels();
    EXPECT_FALSE(module->IsBillChannelTaken(3));
}

// The ID003 validator is told to refuse the denominations of the channels not taken: their notes
// never reach escrow (device-sim's validator rejects them, as a real one gives a disabled note back).
TEST_F(MoneyInTest, TheValidatorRefusesTheNotesOfChannelsNotTaken)
{
    stationtest::ScopedMoneyRows rows({{2000, 500}, {2004, 2000}});
    stationtest::DeviceSim sim({{"bill", "id003"}});
    app->SetParam("BILL_ACC_PORT", sim.Path("bill"));
    StoreType("BILL_ACC_TYPE", devices::DT_BILL_ID003);
    // Channel 1: 5.00, its row 500; channel 2: 10.00, its row 100 (another value); channel 3:
    // 20.00, its row 2000; the rest 0.
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"BILL_1_VALUE", "5"}, {"BILL_2_VALUE", "10"}, {"BILL_3_VALUE", "20"}})
        app->SetParam(key, value);
    LoadModule();
    const std::vector<std::string> enables = sim.WaitForReceived("bill", "ENABLE_DENOMINATIONS", 2);
    ASSERT_GE(enables.size(), 2u);
    // The inhibit byte: every denomination but 1 and 3 (bits 0 and 2) refused.
    EXPECT_EQ(enables.back().substr(std::string("ENABLE_DENOMINATIONS ").size(), 2), "FA") << enables.back();
}

// A coin's stacked action carries its value in cents.
TEST_F(MoneyInTest, TheStackedCoinsActionCarriesItsValue)
{
    stationtest::ScopedMoneyRows rows({{3002, 50}, {3004, 200}});
    app->SetParam("COIN_2_VALUE", "50");
    app->SetParam("COIN_3_VALUE", "200");
    LoadWithCoinBoard();
    constexpr int32_t kCoin = devices::kClassCoin | devices::kCoinAccepted;
    EXPECT_EQ(Event(kCoin, 3002, 1), 1);
    EXPECT_EQ(Event(kCoin, 3004, 1), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"in 3002 1 1 stacked", "in 3004 1 1 stacked"}));
    EXPECT_EQ(actions->Drain(), (std::vector<std::pair<std::string, int64_t>>{{"CoinStacked", 50}, {"CoinStacked", 200}}));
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
    app->SetParam("BILL_3_VALUE", "1");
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
    app->SetParam("BILL_1_VALUE", "1");
    LoadModule();
    ledgerClient->ledger.forcedAnswer = -1;
    EXPECT_EQ(Event(kStacked, 2000), 1);   // no escrow event ran at all
    EXPECT_EQ(Calls(), (std::vector<std::string>{"in 2000 1 1 stacked"}));
    bool logged = false;
    for (const auto& [level, text] : log.Lines())
        logged = logged || (level == 0x605 && text.find("(MCID=2000) of value 1 could not be credited") != std::string::npos);
    EXPECT_TRUE(logged) << ::testing::PrintToString(log.Lines());
}

TEST_F(MoneyInTest, EscrowWaitsForThePlayerAndTheValidatorsReturnClearsIt)
{
    stationtest::DeviceSim sim({{"bill", "id003"}});
    app->SetParam("BILL_ACC_PORT", sim.Path("bill"));
    StoreType("BILL_ACC_TYPE", devices::DT_BILL_ID003);
    app->SetParam("WAIT_BILL_ESCROW_CONFIRMATION_SEC", "10");
    app->SetParam("BILL_2_VALUE", "1");
    app->SetParam("BILL_4_VALUE", "1");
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
    app->SetParam("COIN_2_VALUE", "100");
    app->SetParam("COIN_3_VALUE", "100");
    LoadWithCoinBoard();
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
    EXPECT_EQ(actions->Drain(), (std::vector<std::pair<std::string, int64_t>>{{"CoinStacked", 100}, {"CoinStacked", 100}}));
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
    app->SetParam("BILL_2_VALUE", "1");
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
