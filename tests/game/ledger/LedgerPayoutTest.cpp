// Payouts of the stand-alone ledger against the database: the player's cash-out routed to the
// forced handpay, the hoppers, the host or the attendant; payouts booked with their money type
// as the database knows it and the meters; credits a device could not pay given back and turned
// into a handpay, counted once.
#include <gtest/gtest.h>

#include "LedgerFixture.h"
#include "fwk/core/TActionHandler.h"
#include "game/credit/MoneyCodes.h"
#include "game/meters/CounterId.h"
#include "support/fwk/CapturedLog.h"

using namespace ledgertest;
using credit::CreditArray;
using Handpay = stationtest::RecordingAdminKeyAccess::Handpay;
using L = TStandaloneBalanceManager;

namespace {

using Balances = std::map<int32_t, int64_t>;

// Each case puts the station into one state, starts one cash-out and checks every way, not just
// the expected one: handpay, hopper with its lock, host with its lock, and the two refusal
// messages. A cash-out that started two ways at once would fail here.
TEST_F(LedgerTest, ACashoutGoesToTheFirstWayThatCanPayIt)
{
    // The order matters: the result check expects -1 from NOTHING_RESTRICTED on, so a way that
    // pays has to be added before it and a refusal after it.
    enum Way { FORCED_HANDPAY, HOPPER, ONLINE, HANDPAY, NOTHING_RESTRICTED, NOTHING };
    struct Case {
        const char* name;
        const char* thresholdCents;
        bool hopper;
        bool online;
        int64_t cashable;
        int64_t restricted;
        int64_t amount;
        Way way;
        int64_t value;   // what the hopper or the host is asked to pay
    };
    // An amount of -1 asks for everything. The threshold of 10000 cents equals 100 credits here:
    // 101 goes to the attendant, 100 still to the hopper. It is held against what can be paid in
    // cash: with 90 cashable and 30 restricted the sum is 120, yet the hopper is asked for 90. A
    // threshold of "0" switches the rule off. Only the host is asked for restricted credit too, as
    // in 50 + 20 = 70.
    const Case cases[] = {
        {"above the forced-handpay threshold", "10000", true, true, 200, 0, 101, FORCED_HANDPAY, 0},
        {"at the threshold the hopper pays", "10000", true, true, 200, 0, 100, HOPPER, 100},
        {"everything, above the threshold", "10000", true, true, 150, 0, -1, FORCED_HANDPAY, 0},
        {"everything, below the threshold", "10000", true, true, 90, 30, -1, HOPPER, 90},
        {"everything through the hopper", "0", true, false, 50, 20, -1, HOPPER, 50},
        {"no hopper: the host takes all the credit", "0", false, true, 50, 20, -1, ONLINE, 70},
        {"no device: the attendant", "0", false, false, 50, 20, 30, HANDPAY, 0},
        {"only restricted credit and no host", "0", true, false, 0, 20, -1, NOTHING_RESTRICTED, 0},
        {"only restricted credit: the host may take it", "0", true, true, 0, 20, -1, ONLINE, 20},
        {"no credit", "0", true, true, 0, 0, -1, NOTHING, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartAs(std::to_string(++n));
        client->GetLocks().AddLock(40, L::LOCK_HOPPER_PAYOUT, TLocks::ADD_REPLACE, "Hopper payout lock", 1, "hopper");
        client->GetLocks().AddLock(41, L::LOCK_ONLINE_TRANSACTION, TLocks::ADD_REPLACE, "Online transaction", 1, "host");
        app->SetParam("PAYOUT_FORCE_HANDPAY_TRESHOLD_CENTS", c.thresholdCents);
        ASSERT_EQ(LoadLedger(), 0);
        // The hopper is asked for 90 or 50 although its unit value is 100, so these cases check
        // the amount requested and not what coins could make it up.
        stationtest::RecordingMoneyAcceptor::Setup setup;
        setup.hopper1 = c.hopper;
        setup.unitValue[1] = c.hopper ? 100 : 0;
        acceptor->Configure(setup);
        std::vector<int64_t> online;
        if (c.online)
            app->AddActionListener("ONLINE_CashoutButtonPressed", new wsfwk_sdl2::TahLambda([&](const std::string&, void* v) {
                                       // The amount travels in the pointer value itself, so it is
                                       // cast back to a number and must not be dereferenced.
                                       online.push_back(static_cast<int64_t>(reinterpret_cast<intptr_t>(v)));
                                   }),
                                   wsfwk_sdl2::AHT_MAIN);
        if (c.cashable) Give(C, c.cashable);
        if (c.restricted) Give(R, c.restricted);
        Refresh();
        // Credit arriving on an empty station queues actions of its own; they are dropped here so
        // that the next Drain() returns what the cash-out caused.
        Drain();
        const int result = Ledger().StartPayout(c.amount);
        const Actions actions = Drain();
        EXPECT_EQ(result, c.way >= NOTHING_RESTRICTED ? -1 : 0);
        // Both handpay ways start the same request, with amount 0 even when only 101 or 30 credits
        // were asked for. Only the setup of the case tells them apart.
        const std::vector<Handpay> handpay = {{0, IAdminKeyAccess::HANDPAY_CASHOUT, ""}};
        EXPECT_EQ(keys->Handpays(), (c.way == FORCED_HANDPAY || c.way == HANDPAY) ? handpay : std::vector<Handpay>{});
        EXPECT_EQ(acceptor->CashoutRequests(), c.way == HOPPER ? std::vector<int64_t>{c.value} : std::vector<int64_t>{});
        EXPECT_EQ(client->GetLocks().IsLocked(L::LOCK_HOPPER_PAYOUT), c.way == HOPPER);
        EXPECT_EQ(online, c.way == ONLINE ? std::vector<int64_t>{c.value} : std::vector<int64_t>{});
        EXPECT_EQ(client->GetLocks().IsLocked(L::LOCK_ONLINE_TRANSACTION), c.way == ONLINE);
        // The two messages are searched for rather than compared with the whole list, so other
        // actions of a cash-out do not disturb the check.
        const bool restrictedMessage =
            std::find(actions.begin(), actions.end(), std::make_pair(std::string("MessageCannotHandpayRestricted"), int64_t{0})) !=
            actions.end();
        const bool zeroMessage =
            std::find(actions.begin(), actions.end(), std::make_pair(std::string("MessageCannotPayoutZero"), int64_t{0})) !=
            actions.end();
        EXPECT_EQ(restrictedMessage, c.way == NOTHING_RESTRICTED);
        EXPECT_EQ(zeroMessage, c.way == NOTHING);
        // Balance() leaves out kinds that hold nothing, so a kind with no credit must not be
        // entered here as zero.
        Balances given;
        if (c.cashable) given[C] = c.cashable;
        if (c.restricted) given[R] = c.restricted;
        EXPECT_EQ(Balance(), given) << "starting a cash-out books nothing";
    }
}

TEST_F(LedgerTest, PayoutsAreBookedUnderTheDatabasesMoneyType)
{
    struct Case {
        int32_t moneyType;
        int32_t creditType;
        int32_t bookedAs;
        int32_t balance;                // the balance meter the money leaves
        std::vector<int32_t> electronic;   // the electronic-out meters booked besides the totals
    };
    // Transfers to another system are booked as the key's money type, and counted as electronic.
    const Case cases[] = {
        {1016, C, 1002, C, {meters::ElectronicTotalOut, meters::ElectronicOutCashable}},
        {1015, N, 1009, N, {meters::ElectronicTotalOut, meters::ElectronicOutNonRestricted}},
        {1017, R, 1001, R, {meters::ElectronicTotalOut, meters::ElectronicOutRestricted}},
        {1002, C, 1002, C, {}},
        {3004, C, 3004, C, {}},
    };
    int n = 0;
    // Each case starts with 100 in one kind and pays out 40. For 1016 the row is written as 1002,
    // the cashable balance drops to 60, and the electronic total and its cashable meter show 40
    // beside the three general ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moneyType);
        RestartAs(std::to_string(++n));
        Give(c.balance, 100);
        Refresh();
        Drain();
        EXPECT_EQ(Ledger().PayOUT(c.moneyType, 40, c.creditType), 0);
        EXPECT_EQ(MoneyRows(), (std::vector<Money>{{c.bookedAs, "OUT", 40, true}}));
        EXPECT_EQ(Balance(), (Balances{{c.balance, 60}}));
        for (int32_t meter : {meters::TotalOut, meters::Attendant2Out, meters::Owner2Out})
            EXPECT_EQ(Row(meter), 40) << meter;
        for (int32_t meter : {meters::ElectronicTotalOut, meters::ElectronicOutCashable, meters::ElectronicOutRestricted,
                              meters::ElectronicOutNonRestricted}) {
            const bool booked = std::find(c.electronic.begin(), c.electronic.end(), meter) != c.electronic.end();
            // Row() gives -999 for a meter that has no row, so this also proves that the other
            // electronic meters were not even written with zero.
            EXPECT_EQ(Row(meter), booked ? 40 : -999) << meter;
        }
        EXPECT_EQ(Ledger().GetCredits().Sum(), 60);
        // The ledger remembers the money type it was asked for, 1016 for example, while the
        // database row carries 1002.
        EXPECT_EQ(Ledger().GetLastMoneyType(), c.moneyType);
        // The 60 credits left keep OnAllCreditPayOUT from being announced.
        EXPECT_EQ(Drain(), (Actions{{"OnPayOutCompleted", 40}}));
    }
}

// The payout's request line names the credit type each part is booked in: a hopper's coins (asked
// with no credit type) come off the cashable credit and then the non-restricted one, one line
// each; a host transfer asked with none is booked in its money type's kind.
TEST_F(LedgerTest, APayoutsRequestLineNamesTheCreditTypeItBooks)
{
    struct Case {
        const char* what;
        int32_t moneyType;
        int64_t cashable, nonRestricted;   // the credit before
        int64_t amount;
        std::vector<std::string> lines;    // the request lines' ends
    };
    // The second case shows the split: of 60 coins, 30 use up the cashable credit and the other 30
    // come off the 50 non-restricted, which leaves 20.
    const Case cases[] = {
        {"coins from the cashable credit", 3004, 100, 0, 40, {"credit=40, c_type=11)."}},
        {"coins from both kinds", 3004, 30, 50, 60, {"credit=30, c_type=11).", "credit=30, c_type=12)."}},
        {"a cashable host transfer", 1004, 100, 0, 40, {"credit=40, c_type=11)."}},
        {"a non-restricted host transfer", 1011, 0, 100, 40, {"credit=40, c_type=12)."}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartAs("ctype" + std::to_string(++n));
        if (c.cashable) Give(C, c.cashable);
        if (c.nonRestricted) Give(N, c.nonRestricted);
        Refresh();
        stationtest::CapturedLog log;
        ASSERT_EQ(Ledger().PayOUT(c.moneyType, c.amount, 0), 0);
        const std::string head = "PayOUT request(ip=" + Station() + ", RegGameId=0, MCID=" + std::to_string(c.moneyType) + ", ";
        // Counting the common head first makes sure that no further request line was written
        // besides the expected ones, which are then looked up one by one.
        EXPECT_EQ(log.Count(head), static_cast<int>(c.lines.size()));
        for (const std::string& line : c.lines)
            EXPECT_EQ(log.Count(head + line), 1) << line;
        EXPECT_EQ(log.Count("c_type=0)"), 0);
        EXPECT_EQ(Ledger().GetCredits().Sum(), c.cashable + c.nonRestricted - c.amount);
    }
}

TEST_F(LedgerTest, APayoutOfAWholeKindClearsTheBoardAndTheLastOneEndsTheCredit)
{
    Give(C, 100);
    Give(R, 10);
    Refresh();
    ASSERT_EQ(Ledger().AddBet(15), 0);   // 10 restricted and 5 cashable on the table
    // The board may have been cleared during the setup already, so the calls are compared with
    // this count and not with zero.
    const int before = client->clearAllBetsCalls;
    ASSERT_EQ(Ledger().PayOUT(1002, 50, C), 0);
    EXPECT_EQ(client->clearAllBetsCalls, before) << "half of the cashable credit: the bets stay";
    EXPECT_EQ(Ledger().GetBets(true).Sum(), 15);
    // This takes the last 50 cashable credits, 5 of which are staked. The bets have to leave the
    // table before the payout can use them, and the restricted part of the bet goes with them.
    ASSERT_EQ(Ledger().PayOUT(1002, 50, C), 0);
    EXPECT_GT(client->clearAllBetsCalls, before) << "all of it: the board goes first";
    EXPECT_TRUE(Ledger().GetBets(true).IsZero());
    Drain();
    // The 10 restricted credits are the last on the station, so the end of the credit is announced
    // right after the payout itself.
    ASSERT_EQ(Ledger().PayOUT(1001, 10, R), 0);
    EXPECT_EQ(Drain(), (Actions{{"OnPayOutCompleted", 10}, {"OnAllCreditPayOUT", 0}}));
    EXPECT_EQ(Ledger().GetCreditMark(), 0);
    // The next credit shows the denomination selector again.
    Give(C, 5);
    Refresh();
    EXPECT_EQ(Drain(), (Actions{{"VirtualCreditSelectShow", 0}}));
}

TEST_F(LedgerTest, APayoutThatCannotBeBookedChangesNothing)
{
    InstallFaults();
    Give(C, 100);
    Refresh();
    Drain();
    // The two refusals come from different places: the lock stops the payout with -4, a failing
    // database write gives -2. The lock has to be lifted in between, or the second call would end
    // at the lock again.
    client->GetLocks().Lock(L::LOCK_OUT_OF_ORDER);
    EXPECT_EQ(Ledger().PayOUT(1002, 40, C), -4);
    client->GetLocks().SetLockState(L::LOCK_OUT_OF_ORDER, false, true);
    RefuseWrites(*manager, C);   // the balance cannot be written
    EXPECT_EQ(Ledger().PayOUT(1002, 40, C), -2);
    RefuseWrites(*manager, 0);
    EXPECT_TRUE(MoneyRows().empty());
    EXPECT_EQ(Balance(), (Balances{{C, 100}}));
    // No row at all means that the meter was rolled back together with the payout.
    EXPECT_EQ(Row(meters::TotalOut), -999);
    EXPECT_EQ(Ledger().GetCredits(), CreditArray::Of(0, 0, 100));
    const Actions actions = Drain();
    // One error for each refused payout, both with the amount asked for. Only these are counted,
    // since the lock may add actions of its own.
    EXPECT_EQ(std::count(actions.begin(), actions.end(), std::make_pair(std::string("OnErrorPayOUT"), int64_t{40})), 2);
}

TEST_F(LedgerTest, CreditsAHopperCouldNotPayGoToAHandpayAndAreCountedOnce)
{
    Give(C, 100);
    Refresh();
    // The hopper books the whole cash-out, pays 60 and gives the rest back.
    ASSERT_EQ(Ledger().PayOUT(3000, 100, C), 0);
    // Giving back 40 returns them to the balance and also takes them off Total Out, 100 - 40 = 60.
    // Without that the handpay below would bring the meter to 140.
    EXPECT_EQ(Ledger().AbortPaidCreditsAndStartHandpay(40, C), 1);
    EXPECT_EQ(Balance(), (Balances{{C, 40}}));
    EXPECT_EQ(Ledger().GetCredits(), CreditArray::Of(0, 0, 40));
    // Unlike a cash-out started by the player, this handpay carries its amount.
    EXPECT_EQ(keys->Handpays(), (std::vector<Handpay>{{40, IAdminKeyAccess::HANDPAY_CASHOUT, ""}}));
    EXPECT_EQ(Row(meters::TotalOut), 60);
    // The attendant pays the 40 by hand.
    ASSERT_EQ(Ledger().PayOUT(1002, 40, C), 0);
    EXPECT_EQ(Row(meters::TotalOut), 100) << "the money that left the station, once";
    EXPECT_EQ(Balance(), Balances{});
    // Nothing to give back counts as success and starts no second handpay.
    EXPECT_EQ(Ledger().AbortPaidCreditsAndStartHandpay(0, C), 1);
    EXPECT_EQ(keys->Handpays().size(), 1u);
}

TEST_F(LedgerTest, CreditsThatCannotBeGivenBackLockTheStationForTheAttendant)
{
    InstallFaults();
    Give(C, 100);
    Refresh();
    ASSERT_EQ(Ledger().PayOUT(3000, 100, C), 0);
    Drain();
    // The refusal begins only after the payout is booked, so it is the give-back alone that fails.
    RefuseWrites(*manager, C);
    EXPECT_EQ(Ledger().AbortPaidCreditsAndStartHandpay(40, C), 0);
    RefuseWrites(*manager, 0);
    // The credits are not back on the balance, so no handpay may be started for them. The general
    // lock calls the attendant instead, and Total Out stays at the full 100.
    EXPECT_TRUE(keys->Handpays().empty());
    EXPECT_TRUE(client->GetLocks().IsLocked(L::LOCK_GENERAL));
    EXPECT_EQ(Drain(), (Actions{{"OnErrorPayOUT", 40}, {"ClientLockDisablePay", 2}}));
    EXPECT_EQ(Row(meters::TotalOut), 100);
}

} // namespace

namespace {

// A booking that meets a row held by another connection is run again by the DB thread: what it
// announces and counts happens once, after the commit.
TEST_F(LedgerTest, MoneyBookingsRetriedAfterALockConflictHappenOnce)
{
    struct Case {
        const char* name;
        // The ledger is passed in because the station is restarted for each case after this table
        // has been built.
        std::function<int64_t(TStandaloneBalanceManager&)> book;
        std::vector<Money> rows;
        CounterId meter;
        Actions actions;
    };
    // Both bookings touch the cashable balance, the row that is held. Starting from 50 keeps the
    // lists of actions short: the pay-in does not meet an empty station, and the payout leaves 20.
    const Case cases[] = {
        {"pay-in", [](TStandaloneBalanceManager& l) { return l.PayIN(1002, 1.0, 1, nullptr, false); },
         {{1002, "IN", 100, true}}, meters::TotalIn, {{"OnPayInCompleted", 100}}},
        {"payout", [](TStandaloneBalanceManager& l) { return l.PayOUT(1002, 30, C); },
         {{1002, "OUT", 30, true}}, meters::TotalOut, {{"OnPayOutCompleted", 30}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartAs(std::to_string(++n));
        Ledger().EnablePayments();
        Give(C, 50);
        Refresh();
        Drain();
        Events();
        // Taken only after Give() and Refresh(), because the setup writes the same row.
        RowHolder holder(Station(), C);
        int conflicts = 0;
        // Called between two attempts. The row is let go only here, so the first attempt must fail
        // and a later one can succeed.
        manager->retryPause = [&] {
            ++conflicts;
            holder.Release();
            return 1u;
        };
        EXPECT_EQ(c.book(Ledger()), 0);
        // Without a conflict the checks below would pass without any retry having been tested.
        EXPECT_GE(conflicts, 1);
        EXPECT_EQ(MoneyRows(), c.rows);
        EXPECT_EQ(Row(c.meter), c.rows.front().credits);
        EXPECT_EQ(Drain(), c.actions);
        const auto events = Events();
        // A booking closes its game events with an empty string, so the number of empty strings is
        // the number of sets written.
        EXPECT_EQ(std::count(events.begin(), events.end(), std::string()), 1) << "one set of game events";
    }
}

} // namespace
