// Movements of several money types at once against the database: every kind of an AFT transfer or
// an attendant payout, and a win the credit never held paid out by hand, in one transaction with
// the work that joins it, so that nothing of a movement is ever booked without the rest.
#include <gtest/gtest.h>

#include "LedgerFixture.h"
#include "db/RollbackTransaction.h"
#include "game/credit/MoneyCodes.h"

using namespace ledgertest;
using credit::Booking;
using credit::PayinPart;
using credit::PayoutPart;

namespace {

using Balances = std::map<int32_t, int64_t>;
constexpr int32_t kNoConversion = 1007;   // a money type the database has no conversion row for

TEST_F(LedgerTest, AMovementOfSeveralKindsIsBookedWholeOrNotAtAll)
{
    struct Case {
        const char* name;
        bool in;
        std::vector<PayinPart> payins;
        std::vector<PayoutPart> payouts;
        bool joinedRefuses;           // the joined work rolls the booking back
        Booking::End end;
        std::vector<Money> rows;      // after the movement
        Balances balance;
        int64_t joinedWith;           // the credits the joined work saw booked (-1: never booked)
    };
    const Case cases[] = {
        {"three kinds in", true, {{1004, 3.0}, {1003, 2.0}, {1011, 1.0}}, {}, false, Booking::End::Booked,
         {{1004, "IN", 300, true}, {1003, "IN", 200, true}, {1011, "IN", 100, true}}, {{10, 200}, {11, 1300}, {12, 100}},
         600},
        {"the last kind in refused", true, {{1004, 3.0}, {1003, 2.0}, {kNoConversion, 1.0}}, {}, false,
         Booking::End::Refused, {}, {{11, 1000}}, -1},
        {"three kinds in, the joined work refused", true, {{1004, 3.0}, {1003, 2.0}, {1011, 1.0}}, {}, true,
         Booking::End::NotBooked, {}, {{11, 1000}}, -1},
        {"three kinds out", false, {}, {{1004, 300, 0}, {1009, 100, 0}, {1002, 50, 0}}, false, Booking::End::Booked,
         {{1004, "OUT", 300, true}, {1009, "OUT", 100, true}, {1002, "OUT", 50, true}}, {{11, 650}, {12, 100}}, 450},
        {"the second kind out refused", false, {}, {{1004, 300, 0}, {kNoConversion, 100, 0}, {1002, 50, 0}}, false,
         Booking::End::Refused, {}, {{11, 1000}, {12, 200}}, -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartAs("mv" + std::to_string(++n));
        Ledger().EnablePayments();
        Give(C, 1000);
        if (!c.in)
            Give(N, 200);
        Refresh();
        Drain();
        int64_t joinedWith = -1;
        int joinedRuns = 0;
        const credit::JoinedWork joined = [&](int64_t credits) {
            ++joinedRuns;
            joinedWith = credits;
            counters->IncrementCounter(700, credits);   // a meter that only this work books
            if (c.joinedRefuses)
                throw RollbackTransaction("refused by the test");
        };
        const Booking booking = c.in ? Ledger().PayINParts(c.payins, joined) : Ledger().PayOUTParts(c.payouts, joined);
        EXPECT_EQ(booking.end, c.end);
        EXPECT_EQ(MoneyRows(), c.rows);
        EXPECT_EQ(Balance(), c.balance);
        EXPECT_EQ(Refresh().Sum(), Ledger().GetCredits().Sum());
        if (c.end == Booking::End::Booked) {
            EXPECT_EQ(booking.credits, c.joinedWith);
            EXPECT_EQ(joinedWith, c.joinedWith);
            EXPECT_EQ(Row(700), c.joinedWith) << "the joined meter with the money";
            EXPECT_EQ(Row(c.in ? 51 : 52), c.joinedWith) << "the money meters of every kind";
        } else {
            EXPECT_EQ(Row(700), -999) << "nothing of the joined work stays";
            EXPECT_EQ(Row(c.in ? 51 : 52), -999) << "no money meter";
        }
    }
}

// A win the credit never held, paid out by the attendant: in as the win (its transfer from the game
// account, the attendant-paid progressive meter) and out as cashable attendant money, with the
// payout of the credit asked beside it, in one transaction; the player's credit only loses what
// was paid of it.
TEST_F(LedgerTest, AWinPaidByHandGoesInAndOutInOneTransaction)
{
    Ledger().EnablePayments();
    Give(C, 500);
    Refresh();
    Drain();
    int64_t joinedWith = -1;
    const credit::WinByHand win{"Jackpot Win", 1200, C};
    const Booking booking = Ledger().PayOUTParts({{1002, 300, 0}}, [&](int64_t credits) { joinedWith = credits; }, {win});
    ASSERT_TRUE(booking.Booked());
    EXPECT_EQ(booking.credits, 1500);
    EXPECT_EQ(joinedWith, 1500);
    EXPECT_EQ(MoneyRows(), (std::vector<Money>{{1002, "OUT", 300, true}, {1002, "OUT", 1200, true}}));
    EXPECT_EQ(Transfers(0), (std::vector<Transfer>{{"Jackpot Win", "RARAVIZE", "ST", 1200, C}}));
    EXPECT_EQ(Balance(), (Balances{{11, 200}})) << "only the payout of the credit came off it";
    EXPECT_EQ(Ledger().GetCredits().Sum(), 200);
    EXPECT_EQ(Row(564), 1200) << "Attendant Paid Progressive Win";
    EXPECT_EQ(Row(52), 1500) << "money out";
    EXPECT_EQ(Row(563), -999) << "not paid by the machine";

    // Without credit of the player's own: the win alone.
    RestartAs("byhand2");
    Ledger().EnablePayments();
    Refresh();
    Drain();
    ASSERT_TRUE(Ledger().PayOUTParts({}, {}, {credit::WinByHand{"External Bonus", 70, C}}).Booked());
    EXPECT_EQ(MoneyRows(), (std::vector<Money>{{1002, "OUT", 70, true}}));
    EXPECT_EQ(Balance(), Balances{});
    EXPECT_EQ(Row(562), 70) << "Attendant Paid External Bonus Win";
}

} // namespace
