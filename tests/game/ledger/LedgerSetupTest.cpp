// The stand-alone ledger's set-up, its payment gates, the attendant key's quick turn and the
// credits read from the balance meters.
#include <gtest/gtest.h>

#include "LedgerFixture.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/WaitFor.h"
#include "game/credit/MoneyCodes.h"
#include "fwk/locks/TLocks.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"

using namespace ledgertest;
using credit::CreditArray;
using L = TStandaloneBalanceManager;

namespace {

// Tests on this fixture call LoadLedger() themselves, so each can set parameters, add money rows
// or unregister a module first and then check what the load returns or leaves behind.
class LedgerLoad : public LedgerTest {
protected:
    void SetUp() override
    {
        noLoad = true;
        LedgerTest::SetUp();
    }
};

TEST_F(LedgerLoad, NeedsItsModulesButNotTheSystemDevices)
{
    struct Case {
        const char* missing;
        int result;
    };
    const Case cases[] = {{TSystemDevices::ModuleName, 0},
                          {TMoneyAcceptor::ModuleName, -1},
                          {TCounterSystem::ModuleName, -1},
                          {"LangMessages1", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // Each case unregisters a module, so without the restart the later cases would also lack
        // the earlier ones, and a -1 could no longer be tied to the module in the trace.
        Restart();
        app->FindModule(c.missing)->Unregister();
        EXPECT_EQ(LoadLedger(), c.result);
    }
}

TEST_F(LedgerLoad, ComparesTheMetersWithTheMoneyRowsOnceAndChangesNothing)
{
    // Rows of money the meters never counted (made past the station, as another program would).
    Give(credit::CT_CASHABLE, 250, 9);
    {
        // The log capture has to exist before LoadLedger(), since the comparison is written during
        // the load. The difference is meters minus money rows, 0 - 250 = -250, and must appear
        // exactly once.
        stationtest::CapturedLog log;
        ASSERT_EQ(LoadLedger(), 0);
        EXPECT_EQ(log.Count("Meters: Total Win (54) less Total Bet (53) counts 0 credits, the station's money rows "
                            "250 (difference -250)"),
                  1);
        EXPECT_EQ(log.Count("Meters: Total In (51)"), 0) << "the meters that agree are not named";
    }
    EXPECT_EQ(Row(54), -999) << "nothing is booked to make them agree";
    EXPECT_EQ(Balance(), (std::map<int32_t, int64_t>{{11, 250}}));
}

TEST_F(LedgerLoad, APayinBeforeACompleteLoadBooksNothing)
{
    // Never loaded, then a load that found the game client and the counters but stopped at a
    // missing module: a pay-in, even of money already taken, is refused and leaves no row.
    int64_t credits = -7;
    EXPECT_FALSE(Ledger().IsLedgerLoaded());
    EXPECT_EQ(Ledger().PayIN(1002, 2.5, 1, &credits, false), -1);
    Restart();
    app->FindModule("LangMessages1")->Unregister();
    ASSERT_EQ(LoadLedger(), -1);
    // IsLedgerLoaded() stands for a load that ran to its end, so one that stopped partway leaves
    // it false and the pay-ins below are refused just as before the first load.
    EXPECT_FALSE(Ledger().IsLedgerLoaded());
    EXPECT_EQ(Ledger().PayIN(1002, 2.5, 1, &credits, false), -1);
    EXPECT_EQ(Ledger().PayIN(2000, 1.0, 1, &credits, true), -1);
    EXPECT_TRUE(MoneyRows().empty());
    EXPECT_EQ(Ledger().GetCredits().Sum(), 0);
    // The -7 is a marker put in before the first call; finding it unchanged shows that a refused
    // PayIN() does not write to the credits it is handed.
    EXPECT_EQ(credits, -7);
}

TEST_F(LedgerLoad, OutOfOrderLocksTheStationAndClosesBothGates)
{
    app->SetParam("OUT_OF_ORDER", "1");
    ASSERT_EQ(LoadLedger(), 0);
    EXPECT_TRUE(client->GetLocks().IsLocked(L::LOCK_OUT_OF_ORDER));
    // Pay-in is closed by default after a load, so payments are enabled first; the closed gates
    // below can then be put down to the lock.
    Ledger().EnablePayments();
    EXPECT_FALSE(Ledger().CanPayIn());
    EXPECT_FALSE(Ledger().CanPayOut());
}

TEST_F(LedgerLoad, ReadsTheConversionAndTheStationsAlarms)
{
    // All four values are in place before the load, which reads them. They all differ, so a swap
    // of the two coefficients or of the two alarms would fail the checks.
    app->SetParam("BILL_CREDIT_TO_CURRENCY", "100");
    app->SetParam("BILL_CURRENCY_TO_CREDIT", "2");
    StoreParam("PAY_IN_ALARM", "300");
    StoreParam("PAY_OUT_ALARM", "4000");
    ASSERT_EQ(LoadLedger(), 0);
    int64_t creditCoefficient = 0, moneyCoefficient = 0;
    client->GetCoefficients(&creditCoefficient, &moneyCoefficient);
    EXPECT_EQ(creditCoefficient, 100);
    EXPECT_EQ(moneyCoefficient, 2);
    EXPECT_EQ(Ledger().GetPayinAlarm(), 300);
    EXPECT_EQ(Ledger().GetPayoutAlarm(), 4000);
}

TEST_F(LedgerTest, GatesOpenOnlyWhenTheyChange)
{
    // After the load with the defaults: pay-in closed (posted once at load), payout open.
    EXPECT_FALSE(Ledger().IsPayinEnabled());
    EXPECT_TRUE(Ledger().IsPayoutEnabled());
    Ledger().EnablePayments();
    // Payout was open already, so only the pay-in change is posted; the second call changes
    // neither gate and posts nothing.
    EXPECT_EQ(Drain(), (Actions{{"OnPayinEnable", 0}}));
    Ledger().EnablePayments();
    EXPECT_EQ(Drain(), Actions{});
    app->SetParam("ALLOW_PAYOUT_WHILE_ERROR", "0");
    Ledger().DisablePaymentsOnError();
    EXPECT_EQ(Drain(), (Actions{{"OnPayinDisable", 0}, {"OnPayoutDisable", 0}}));
}

TEST_F(LedgerTest, LocksAndDemoCloseTheGates)
{
    Ledger().EnablePayments();
    ASSERT_TRUE(Ledger().CanPayIn());
    ASSERT_TRUE(Ledger().CanPayOut());
    TLocks& locks = client->GetLocks();
    struct Case {
        const char* name;
        uint32_t lock;   // 0: demo mode instead
        bool closes;
    };
    locks.AddLock(40, L::LOCK_DOORS, TLocks::ADD_REPLACE, "Doors", 1, "door open");
    locks.AddLock(41, L::LOCK_GENERAL, TLocks::ADD_REPLACE, "General", 1, "general");
    const Case cases[] = {{"mechanical counters", L::LOCK_COUNTERS, true},
                          {"doors", L::LOCK_DOORS, true},
                          {"out of order", L::LOCK_OUT_OF_ORDER, true},
                          {"general lock: payments go on", L::LOCK_GENERAL, false},
                          {"demo", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lock)
            locks.Lock(c.lock);
        else
            app->GetParam("DEMO", 3)->SetValue("1");
        EXPECT_EQ(Ledger().CanPayIn(), !c.closes);
        EXPECT_EQ(Ledger().CanPayOut(), !c.closes);
        // Undo the case's lock or demo mode so that the next one starts with open gates. The
        // general lock row depends on it: it expects both open right after the out-of-order lock
        // was set.
        if (c.lock)
            locks.SetLockState(c.lock, false, true);
        else
            app->GetParam("DEMO", 3)->SetValue("0");
    }
}

TEST_F(LedgerTest, APaymentBlockingLockDisablesTheClient)
{
    TLocks& locks = client->GetLocks();
    locks.Lock(TAnyGameClient::LOCK_USER);   // not one that blocks payments
    EXPECT_EQ(Drain(), Actions{});
    locks.Unlock(TAnyGameClient::LOCK_USER);
    // Discards whatever the unlock posted, so that the next Drain() shows the out-of-order lock's
    // effect alone.
    Drain();
    locks.Lock(L::LOCK_OUT_OF_ORDER);
    const int level = locks.GetLockLevel();
    EXPECT_EQ(Drain(), (Actions{{"ClientLockDisablePay", level}}));
    EXPECT_FALSE(client->IsEnabled());
}

// The database away locks the station with the database lock: no money comes in that the database
// cannot record (payouts stay open: the coins a hopper pays are booked), and the client is disabled
// as by every payment-blocking lock. An attendant's unlock does not clear it while the database is
// away; the return does, and enables the client, unless a lock set before the loss still holds.
TEST_F(LedgerTest, TheDatabaseAwayLocksTheStationUntilItIsBack)
{
    Ledger().EnablePayments();
    TLocks& locks = client->GetLocks();
    Drain();
    ASSERT_TRUE(manager->CloseDatabase(stationtest::BoundMs()));   // not connected, as in an outage
    app->PostAction("OnDatabaseLost");
    EXPECT_EQ(Drain(), (Actions{{"ClientLockDisablePay", TAnyGameClient::kDatabaseLostLevel}}));
    EXPECT_TRUE(locks.IsLocked(TAnyGameClient::LOCK_DATABASE_LOST));
    EXPECT_EQ(locks.GetLockLevel(), TAnyGameClient::kDatabaseLostLevel);
    EXPECT_FALSE(client->IsEnabled());
    EXPECT_FALSE(Ledger().CanPayIn());
    EXPECT_TRUE(Ledger().CanPayOut());
    locks.UnlockTop();
    EXPECT_TRUE(locks.IsLocked(TAnyGameClient::LOCK_DATABASE_LOST)) << "cleared while the database is away";

    ASSERT_TRUE(manager->ReopenDatabase(stationtest::BoundMs()));
    app->PostAction("OnDatabaseBack");
    Drain();
    EXPECT_EQ(locks.GetLockLevel(), 0);
    EXPECT_TRUE(client->IsEnabled());
    EXPECT_TRUE(Ledger().CanPayIn());

    // A lock set before the loss outlasts it.
    locks.Lock(TAnyGameClient::LOCK_GENERAL);
    Drain();
    // This round only posts the two actions; the database itself stays open after the reopen
    // above, so the return can clear its lock.
    app->PostAction("OnDatabaseLost");
    Drain();
    app->PostAction("OnDatabaseBack");
    Drain();
    EXPECT_FALSE(locks.IsLocked(TAnyGameClient::LOCK_DATABASE_LOST));
    EXPECT_TRUE(locks.IsLocked(TAnyGameClient::LOCK_GENERAL));
    EXPECT_FALSE(client->IsEnabled()) << "the general lock keeps the client disabled";
}

TEST_F(LedgerTest, AQuickKeyTurnUnlocksOnlyWithTheRightToUnlock)
{
    TLocks& locks = client->GetLocks();
    locks.AddLock(30, L::LOCK_ONLINE, TLocks::ADD_REPLACE, "Online system lock", 1, "online");
    locks.AddLock(31, L::LOCK_HOPPER_ERROR, TLocks::ADD_REPLACE, "Hopper error", 1, "hopper");
    // The door locks sit in a group of their own at levels 1 and 2, which makes 602 the top one; a
    // quick turn removes just that and leaves 601.
    locks.AddGroup(32, "Doors", L::LOCK_DOORS, TLocks::ADD_REPLACE);
    TLocks* doors = locks.GetGroupById(L::LOCK_DOORS);
    ASSERT_NE(doors, nullptr);
    doors->AddLock(1, 601, TLocks::ADD_REPLACE, "Big door", 1, "big door");
    doors->AddLock(2, 602, TLocks::ADD_REPLACE, "Logic door", 1, "logic door");
    struct Case {
        const char* name;
        uint32_t heldMs;
        bool right;
        bool unlocks;
    };
    // The limit itself still counts as quick, so the comparison includes it. The right alone is
    // not enough: 2000 ms with the right unlocks nothing.
    const Case cases[] = {{"quick turn with the right", 500, true, true},
                          {"quick turn without the right", 500, false, false},
                          {"long turn", 2000, true, false},
                          {"exactly the limit", L::kQuickTurnMs, true, true}};
    const uint32_t cleared[] = {TAnyGameClient::LOCK_USER, TAnyGameClient::LOCK_GENERAL, L::LOCK_ONLINE,
                                L::LOCK_HOPPER_ERROR, 602};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t id : cleared)
            (id == 602 ? doors : &locks)->Lock(id);
        doors->Lock(601);
        keys->SetRemovedKeyMayUnlock(c.right);
        app->PostAction("OnAdminKeyIn");
        Drain();
        // The key-in is drained before the clock moves and the key-out is posted after it, so the
        // time between them is exactly heldMs.
        clock.Advance(c.heldMs);
        app->PostAction("OnAdminKeyOut");
        Drain();
        for (uint32_t id : cleared)
            EXPECT_EQ((id == 602 ? doors : &locks)->IsLocked(id), !c.unlocks) << id;
        EXPECT_TRUE(doors->IsLocked(601)) << "only the top door lock goes";
        // SetLockState clears both door locks without a key. The other four may stay locked after
        // a case that unlocks nothing, and the next case locks them again anyway.
        for (uint32_t id : {601u, 602u})
            doors->SetLockState(id, false, true);
    }
}

TEST_F(LedgerLoad, TheForcedHandpayThresholdIsComparedExactly)
{
    struct Case {
        const char* cents;
        const char* creditsPerUnit;
        int64_t credits;
        bool above;
    };
    // The threshold is in cents, the amount in credits, and only a larger amount is above it:
    // 10000 cents is 100.00, or 100 credits at one a unit, so 101 is above and 100 is not. Cutting
    // 50 cents down to whole units would give 0, and 0 turns the threshold off, as the last row
    // shows.
    const Case cases[] = {
        {"10000", "1", 100, false},  {"10000", "1", 101, true},
        // 123.45 in money at 100 credits each: 12345 credits, not 12300.
        {"12345", "100", 12301, false}, {"12345", "100", 12345, false}, {"12345", "100", 12346, true},
        // Under one unit of money the threshold still holds.
        {"50", "100", 50, false},    {"50", "100", 51, true},
        {"0", "100", 1000000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cents) + " cents, " + c.creditsPerUnit + " credits per unit, " +
                     std::to_string(c.credits) + " credits");
        Restart();
        app->SetParam("PAYOUT_FORCE_HANDPAY_TRESHOLD_CENTS", c.cents);
        app->SetParam("BILL_CREDIT_TO_CURRENCY", c.creditsPerUnit);
        ASSERT_EQ(LoadLedger(), 0);
        EXPECT_EQ(Ledger().IsAboveForcedHandpayThreshold(c.credits), c.above);
    }
}

TEST_F(LedgerTest, CreditsAreTheBalanceMeters)
{
    Give(credit::CT_CASHABLE, 500);
    Give(credit::CT_RESTRICTED, 20);
    Give(credit::CT_NON_RESTRICTED, 7);
    // The arguments of Of() run non-restricted, restricted, cashable, so the three meters land as
    // 7, 20 and 500; their sum, 527, becomes the credit mark.
    EXPECT_EQ(Refresh(), CreditArray::Of(7, 20, 500));
    EXPECT_EQ(Drain(), (Actions{{"VirtualCreditSelectShow", 0}})) << "credit arrived on an empty station";
    EXPECT_EQ(Ledger().GetCreditMark(), 527);
    // The mark is already 527, not 0, so going to 528 credits posts no second action.
    Give(credit::CT_CASHABLE, 1);
    EXPECT_EQ(Refresh(), CreditArray::Of(7, 20, 501));
    EXPECT_EQ(Drain(), Actions{}) << "once until the mark is back at 0";
}

TEST_F(LedgerTest, AFailedMeterReadLeavesTheCreditsAsTheyWere)
{
    InstallFaults();
    Give(credit::CT_CASHABLE, 50);
    ASSERT_EQ(Refresh(), CreditArray::Of(0, 0, 50));
    Give(credit::CT_RESTRICTED, 9);
    Give(credit::CT_CASHABLE, 5);
    // Restricted has gone to 9 and can be read, but the failed cashable read must hold back the
    // whole update: 0, 0, 50 stays rather than 0, 9, 50. With the fault taken away by kind 0, both
    // changes arrive together.
    FailReads(*manager, credit::CT_CASHABLE);
    EXPECT_EQ(Refresh(), CreditArray::Of(0, 0, 50)) << "no kind of -1, and no half-read credits";
    FailReads(*manager, 0);
    EXPECT_EQ(Refresh(), CreditArray::Of(0, 9, 55));
}

TEST_F(LedgerTest, NothingIsReadWhileTheCreditPollIsOff)
{
    Give(credit::CT_CASHABLE, 50);
    client->DisableCreditPoll();
    EXPECT_EQ(Ledger().getClientCredits(true), 1);
    EXPECT_EQ(Ledger().GetCredits(), CreditArray());
}

TEST_F(LedgerTest, CreditOnAnUnlockedStationIsToldToTheMaster)
{
    MyUtils::SetTimeSource(nullptr);   // the link keeps its pace on the real clock
    AddWheel();
    whclient_SetPollInterval(rng->GetCurrentLink().get(), 250);   // as the round automaton sets it
    Give(credit::CT_CASHABLE, 50);
    const int64_t since = sim->LastSeq();
    Refresh();
    // The flag goes with the next poll of the current wheel (twice the credit flag plus the bet flag).
    bool told = false;
    // The first poll may have been built before the flag was up, so up to 20 are looked at in
    // turn. Credit without a bet gives 2 * 1 + 0 = 2. The size check guards the index when the
    // wait ends with fewer than n calls.
    for (size_t n = 1; n <= 20 && !told; ++n) {
        const auto polls = sim->WaitForCalls("GetGameState", n, since);
        told = polls.size() >= n && polls[n - 1].params == "[2]";
    }
    EXPECT_TRUE(told);
}

} // namespace
