// A cash-out from end to end: the stand-alone ledger's StartPayout on the test database, the money
// acceptor with device-sim's Velto board on a pty, the hoppers paying and one running empty, and the
// balance, the meters and the money rows read back on a connection of the test's own.
#include "CashoutFixture.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "fwk/locks/TLocks.h"
#include "game/credit/MoneyCodes.h"
#include "support/db/MeterRows.h"
#include "support/game/RecordingKeyModules.h"

namespace cashouttest {
namespace {

using CashoutEndToEndTest = CashoutTest;

// The validator's link down locks the station, but "ALLOW_PAYOUT_WHILE_ERROR" keeps CASH OUT open:
// the validator takes money in and plays no part in the payout. A payout device's lock, or the
// setting at 0, keeps it shut.
TEST_F(CashoutEndToEndTest, ACashOutGoesOnUnderAMoneyInFaultOnlyWhenAllowed)
{
    TLocks& locks = client->GetLocks();
    EXPECT_TRUE(Ledger().LocksAllowCashOut(locks.GetLockLevel())) << "nothing set";
    locks.Lock(TCabinetMoneyAcceptor::LOCK_BILL_COMM_FAILED);
    ASSERT_NE(locks.GetLockLevel(), 0);
    struct Row {
        const char* allow;
        bool hopperRuns;
        bool open;
    } rows[] = {{"1", false, true}, {"0", false, false}, {"1", true, false}};
    for (const Row& r : rows) {
        app->SetParam("ALLOW_PAYOUT_WHILE_ERROR", r.allow);
        if (r.hopperRuns)
            locks.Lock(TCabinetMoneyAcceptor::LOCK_HOPPER_PAYOUT);
        EXPECT_EQ(Ledger().LocksAllowCashOut(locks.GetLockLevel()), r.open)
            << "allowed " << r.allow << ", hopper " << r.hopperRuns;
        locks.Unlock(TCabinetMoneyAcceptor::LOCK_HOPPER_PAYOUT);
    }
}

TEST_F(CashoutEndToEndTest, TheHoppersPayTheCashoutAndWhatTheyCannotPayGoesToTheHandpay)
{
    // 13.50 of cashable credit; hopper 2 holds a single coin.
    const int r = manager->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return p->transfer_credit("Test credit", 1, "RARAVIZE", kStation, 1350, credit::CT_CASHABLE);
        },
        -9);
    ASSERT_EQ(r, 0);
    client->RefreshCredits(true);
    ASSERT_EQ(Ledger().GetCredits().Sum(), 1350);
    sim.Command("stock coin 2 1");

    ASSERT_EQ(Ledger().StartPayout(-1), 0);
    EXPECT_TRUE(client->GetLocks().IsLocked(7)) << "the payout lock while the hoppers pay";
    actions->Drain();   // the cash-out action reaches the acceptor: whole units, 13.00, are ordered
    sim.WaitForReceived("coin", "REQ CMD_H1_PAY 0600", 1);
    sim.WaitForReceived("coin", "REQ CMD_H2_PAY 0200", 1);
    // Hopper 1 pays its six coins; hopper 2 one of two and runs empty.
    const int32_t done = drvcfg::kVeltoCodes[drvcfg::VB_PAY_DONE];
    const int32_t empty = drvcfg::kVeltoCodes[drvcfg::VB_EMPTY];
    ASSERT_EQ(events.WaitFor(empty).code, empty);
    ASSERT_EQ(events.WaitFor(done, 2).code, done) << "hopper 1 and the recycler's empty order";
    size_t delivered = 0;
    DeliverEvents(delivered);
    actions->Drain();

    // Booked: six coins of 2.00 and two of 0.50; the one unpaid coin given back and handed to
    // the attendant; 0.50 of the player's 13.50 never left the credit.
    EXPECT_EQ(Money(3000), 1200);
    EXPECT_EQ(Money(3002), 100);
    EXPECT_EQ(stationtest::ReadPlayerCredit(check, kStation), 100);
    EXPECT_EQ(Ledger().GetCredits().Sum(), 100);
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, 401), 1250) << "coins out: what the hoppers paid";
    ASSERT_EQ(keys->Handpays().size(), 1u);
    EXPECT_EQ(keys->Handpays()[0].amount, 50);
    EXPECT_EQ(acceptor->GetUnableToPay(2), 0);

    // The payout lock goes at the first poll 3 s after it was set, the hoppers owing nothing.
    acceptor->Poll();
    EXPECT_TRUE(client->GetLocks().IsLocked(7));
    clock.Advance(3500);
    acceptor->Poll();
    EXPECT_FALSE(client->GetLocks().IsLocked(7));
}

} // namespace
} // namespace cashouttest
