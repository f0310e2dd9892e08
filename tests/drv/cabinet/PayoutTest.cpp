// Payouts through the Velto board of device-sim: the split over the recycler and the hoppers, the
// orders sent, the bookings of what the devices report paying, the empty hopper with its handpay
// or its wait for refill, and the hopper payout lock.
#include "MoneyAcceptorFixture.h"
#include "fwk/locks/TLocks.h"
#include "game/credit/IAdminKeyAccess.h"
#include "support/fwk/WaitFor.h"

namespace cabinettest {
namespace {

// The attendant key system as far as the payout needs it: the handpays it was asked for.
class HandpayRecorder : public wsfwk_sdl2::TAppModule, public IAdminKeyAccess {
public:
    int32_t Load(void*) override { return 0; }
    int StartHandpay(int64_t amount, int32_t kind, const std::string&) override
    {
        handpays.push_back(std::to_string(amount) + "/" + std::to_string(kind));
        return 1;
    }
    bool RemovedKeyMayUnlockStation() override { return false; }
    std::vector<std::string> handpays;
};

// The Velto board's codes, as its driver pushes them.
constexpr int32_t kPaying = drvcfg::kVeltoCodes[drvcfg::VB_PAYING];
constexpr int32_t kEmpty = drvcfg::kVeltoCodes[drvcfg::VB_EMPTY];

class PayoutTest : public MoneyInTest {
protected:
    void SetUp() override
    {
        MoneyInTest::SetUp();
        keys = new HandpayRecorder();
        keys->Register(app.get(), IAdminKeyAccess::ModuleName, nullptr);
        client->SetCoefficients(100, 1);   // one currency unit is 100 credits
        app->SetParam("COIN_SYS_PORT", sim.Path("coin"));
        StoreType("COIN_SYS_TYPE", devices::DT_COIN_VELTO);
    }
    // Hopper 1 pays coins of c1 (way 2), hopper 2 of c2 (way 3, or none for 0); channels 1 and 2
    // carry those coins (their money types); the recycler takes bill channel 1 of 10.00 when asked.
    TCabinetMoneyAcceptor& Load(int c1, int c2, bool recycler)
    {
        app->SetParam("COIN_WAY_2", std::to_string(c1));
        app->SetParam("COIN_WAY_3", std::to_string(c2));
        app->SetParam("HOPER_2_WAY", c2 ? "3" : "100");
        app->SetParam("COIN_1_VALUE", std::to_string(c1));
        app->SetParam("COIN_2_VALUE", std::to_string(c2));
        for (int n = 3; n <= 8; ++n) app->SetParam("COIN_" + std::to_string(n) + "_VALUE", "0");
        app->SetParam("BILL_1_VALUE", "10");
        app->SetParam("BILL_RECYCLE_CHANNEL", recycler ? "1" : "0");
        TCabinetMoneyAcceptor& m = LoadModule();
        EXPECT_TRUE(stationtest::WaitFor([&] { return m.IsCoinBoardOnline() && m.IsHopperOnline(1); }, 10000));
        return m;
    }
    // Sets a status byte of the board and waits until the module reads it.
    void StatusByte(int at, int value, const std::function<bool()>& seen)
    {
        sim.Command("set coin byte " + std::to_string(at) + " " + std::to_string(value));
        ASSERT_TRUE(stationtest::WaitFor(seen, 10000)) << "status byte " << at << " = " << value;
    }
    // Feeds the module the board's next event of the code (the count-th of its kind).
    void Feed(int32_t code, size_t count)
    {
        const stationtest::RecordingEventSink::Event e = events.WaitFor(code, count);
        ASSERT_EQ(e.code, code) << "no event " << code << " #" << count;
        Event(e.code, e.data1, e.data2);
    }

    stationtest::DeviceSim sim{{"coin", "velto"}};
    HandpayRecorder* keys = nullptr;
};

TEST_F(PayoutTest, TheAmountIsSplitOverTheRecyclerFirstThenTheLargerCoin)
{
    TCabinetMoneyAcceptor& m = Load(200, 50, true);
    ASSERT_EQ(m.GetRecyclerBillValue(), 1000);
    using Split = std::array<int64_t, 4>;   // hopper 1, hopper 2, recycler, rest
    auto split = [&](int64_t amount, bool ignoreStock) {
        const TCabinetMoneyAcceptor::PayoutSplit s = m.SplitPayout(amount, ignoreStock);
        return Split{s.count[0], s.count[1], s.count[2], s.rest};
    };
    // No bills in the recycler: 12.50 is six coins of 2.00 and one of 0.50.
    EXPECT_EQ(split(1250, true), (Split{6, 1, 0, 0}));
    EXPECT_EQ(split(1225, true), (Split{6, 0, 0, 25})) << "what no coin pays is the rest";
    // Five bills stored, two of them still owed to an earlier payout: three go out.
    StatusByte(24, 5, [&] { return m.GetRecyclerBillCount() == 5; });
    StatusByte(25, 2, [&] { return m.GetRecyclerPayoutRemain() == 2; });
    EXPECT_EQ(split(5000, true), (Split{10, 0, 3, 0}));
    // 300 bills asked, 255 stored and free: one order carries at most 255.
    StatusByte(25, 0, [&] { return m.GetRecyclerPayoutRemain() == 0; });
    StatusByte(24, 255, [&] { return m.GetRecyclerBillCount() == 255; });
    EXPECT_EQ(split(300000, true), (Split{225, 0, 255, 0}));
    StatusByte(24, 0, [&] { return m.GetRecyclerBillCount() == 0; });
    // The stock counts unless it is ignored: hopper 1's excess goes to hopper 2.
    sim.Command("stock coin 1 3");
    ASSERT_TRUE(stationtest::WaitFor([&] { return m.GetHopperStock(1) == 3; }, 10000));
    EXPECT_EQ(split(1000, false), (Split{3, 8, 0, 0}));
    EXPECT_EQ(split(1000, true), (Split{5, 0, 0, 0}));
    // The larger coin's hopper offline: no coins at all, and the whole cash-out goes to a handpay.
    StatusByte(18, 0x1F & ~0x02, [&] { return !m.IsHopperOnline(1); });
    EXPECT_EQ(split(1000, true), (Split{0, 0, 0, 1000}));
    EXPECT_EQ(m.PayViaHopper(1000, true, true), -5);
    EXPECT_EQ(keys->handpays, (std::vector<std::string>{"0/1"}));
    EXPECT_EQ(m.PayViaHopper(0, true, true), 0);
    EXPECT_EQ(m.PayViaHopper(-5, true, true), 0);
    EXPECT_EQ(keys->handpays.size(), 1u);
}

TEST_F(PayoutTest, EqualCoinsAndAQuarterCoinSplitAsTheirValuesSay)
{
    TCabinetMoneyAcceptor& equal = Load(100, 100, false);
    EXPECT_EQ(equal.SplitPayout(1000, true).count, (std::array<int64_t, 3>{10, 0, 0}));
    TCabinetMoneyAcceptor& quarter = Load(250, 0, false);
    const TCabinetMoneyAcceptor::PayoutSplit s = quarter.SplitPayout(1200, true);
    EXPECT_EQ(s.count, (std::array<int64_t, 3>{4, 0, 0}));
    EXPECT_EQ(s.rest, 200);
    // Not allowed a rest: nothing is ordered and the cash-out becomes a handpay.
    EXPECT_EQ(quarter.PayViaHopper(1200, true, false), -4);
    EXPECT_EQ(keys->handpays, (std::vector<std::string>{"0/1"}));
}

TEST_F(PayoutTest, ACashoutOrdersWholeUnitsAndBooksWhatTheHoppersReportInExactCents)
{
    TCabinetMoneyAcceptor& m = Load(200, 50, false);
    const size_t from = sim.Received("coin").size();
    // 13.50 in credits: the hoppers get whole currency units, 13.00, six coins of 2.00 and two of 0.50.
    m.PayCredits("HOPER_CashoutButtonPressed", reinterpret_cast<void*>(intptr_t{1350}), nullptr);
    sim.WaitForReceived("coin", "REQ CMD_H1_PAY 0600", 1, from);
    sim.WaitForReceived("coin", "REQ CMD_H2_PAY 0200", 1, from);
    sim.WaitForReceived("coin", "REQ CMD_BILL_DISPENSE_BILLS 00", 1, from);
    Feed(kPaying, 1);
    Feed(kPaying, 2);
    // Hopper 2's two coins of 0.50 book 1.00 exactly; three of them would book 1.50.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"out 3000 1200", "out 3002 100"}));
    Calls().clear();
    Event(kPaying, 2, 3);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"out 3002 150"}));
    EXPECT_TRUE(keys->handpays.empty());
}

TEST_F(PayoutTest, AnEmptyHopperHandsItsUnpaidCoinsToAHandpayOnce)
{
    app->SetParam("HOPER_EMPTY_DO_HANDPAY", "1");
    TCabinetMoneyAcceptor& m = Load(100, 0, false);
    sim.Command("stock coin 1 3");
    EXPECT_EQ(m.PayViaHopper(500, true, true), 0);
    Feed(kPaying, 1);
    Feed(kEmpty, 1);
    // Five booked when the hopper started, two of them given back for the attendant to pay.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"out 3000 500", "abort 200 11"}));
    EXPECT_FALSE(Locks().IsLocked(7));
    EXPECT_EQ(m.GetUnableToPay(1), 0);
    EXPECT_EQ(m.GetHopperStatus(), "Hopper empty");
}

TEST_F(PayoutTest, AHandpayThatCannotStartLeavesTheCreditAndWaitsForTheRefill)
{
    app->SetParam("HOPER_EMPTY_DO_HANDPAY", "1");
    TCabinetMoneyAcceptor& m = Load(100, 0, false);
    // The ledger refuses to give the credits back.
    ledgerClient->ledger.abortAnswer = 0;
    sim.Command("stock coin 1 1");
    m.PayViaHopper(300, true, true);
    Feed(kPaying, 1);
    Feed(kEmpty, 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"out 3000 300", "abort 200 11"}));
    EXPECT_EQ(log.Count("Error starting handpay for 2.00. Credit LOST!!!"), 1);
    EXPECT_TRUE(Locks().IsLocked(7));
    sim.WaitForReceived("coin", "REQ CMD_H1_SET_STOCK 0000", 1);
    // A board that never clears its count: nothing is given back.
    Calls().clear();
    Locks().Unlock(7);
    sim.Command("stock coin 1 1");
    m.PayViaHopper(300, true, true);
    Feed(kPaying, 4);   // after the first payout's three orders (hopper 2 and the recycler with 0)
    events.WaitFor(kEmpty, 2);
    sim.Command("mute coin 1");
    m.SetPayoutClearPause([](unsigned) {});   // its 5000 checks need not take their 5 s
    Feed(kEmpty, 2);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"out 3000 300"}));
    EXPECT_EQ(log.Count("Possible credit lost!"), 1);
    EXPECT_TRUE(Locks().IsLocked(7));
}

TEST_F(PayoutTest, WithoutHandpayAnEmptyHopperHoldsLockSevenUntilItsCoinsArePaid)
{
    TCabinetMoneyAcceptor& m = Load(100, 0, false);
    sim.Command("stock coin 1 0");
    m.PayViaHopper(200, true, true);
    Feed(kPaying, 1);
    Feed(kEmpty, 1);
    EXPECT_TRUE(Locks().IsLocked(7));
    sim.WaitForReceived("coin", "REQ CMD_H1_SET_STOCK 0000", 1);
    // The poll sets the lock again while the hopper owes coins.
    Locks().Unlock(7);
    m.Poll();
    EXPECT_TRUE(Locks().IsLocked(7)) << "two coins still owed";
    // The rest is cancelled on the board: the lock goes at the first poll 3 s after it was set.
    m.ResetPayout(1, 0);
    ASSERT_TRUE(stationtest::WaitFor([&] { return m.GetUnableToPay(1) == 0; }, 10000));
    clock.Advance(2000);
    m.Poll();
    EXPECT_TRUE(Locks().IsLocked(7));
    clock.Advance(1500);
    m.Poll();
    EXPECT_FALSE(Locks().IsLocked(7));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"out 3000 200"}));
}

// A recycler that stops with notes still to pay, none of them failed, hands their value to the
// attendant's handpay: the payout was booked whole when the recycler started paying.
TEST_F(PayoutTest, ARecyclerThatStopsWithNotesStillToPayHandsThemToTheAttendant)
{
    TCabinetMoneyAcceptor& m = Load(100, 0, true);   // the recycler pays notes of 10.00
    ASSERT_EQ(m.GetRecyclerBillValue(), 1000);
    StatusByte(27, 0, [&] { return m.GetRecyclerUnableToPay() == 0; });
    StatusByte(25, 2, [&] { return m.GetRecyclerPayoutRemain() == 2; });
    // Its stop clears what was left to pay, as the board does once the rest is cancelled.
    m.SetPayoutClearPause([&](unsigned) {
        sim.Command("set coin byte 25 0");
        EXPECT_TRUE(stationtest::WaitFor([&] { return m.GetUnableToPay(3) == 0; }, 10000)) << "the rest cleared";
    });
    const int32_t done = drvcfg::kVeltoCodes[drvcfg::VB_PAY_DONE];
    Event(done, 3);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"abort 2000 11"})) << "two notes of 10.00 given back for the handpay";
    EXPECT_EQ(log.Count("Recycler did not pay 2 banknotes (2 still to pay, 0 failed)."), 1);
    EXPECT_FALSE(Locks().IsLocked(1));
    sim.WaitForReceived("coin", "REQ CMD_BILL_DISPENSE_EMERGENCY_STOP", 1);
    // A stop with nothing left to pay hands nothing over.
    Event(done, 3);
    EXPECT_EQ(Calls().size(), 1u);
}

// A give-back the ledger refuses leaves the credits booked as paid out and the station locked for
// the attendant (the ledger's part); the recycler's rest that cannot be handed over locks it too.
TEST_F(PayoutTest, ARecyclerRestThatCannotBeHandedOverLocksTheStation)
{
    TCabinetMoneyAcceptor& m = Load(100, 0, true);
    ledgerClient->ledger.abortAnswer = 0;
    StatusByte(25, 1, [&] { return m.GetRecyclerPayoutRemain() == 1; });
    m.SetPayoutClearPause([&](unsigned) {
        sim.Command("set coin byte 25 0");
        EXPECT_TRUE(stationtest::WaitFor([&] { return m.GetUnableToPay(3) == 0; }, 10000)) << "the rest cleared";
    });
    Event(drvcfg::kVeltoCodes[drvcfg::VB_PAY_DONE], 3);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"abort 1000 11"}));
    EXPECT_TRUE(Locks().IsLocked(1));
}

} // namespace
} // namespace cabinettest
