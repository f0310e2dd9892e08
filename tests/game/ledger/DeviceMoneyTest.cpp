// Money of the bill and coin channels on the real database: each unit is credited by its own
// money-conversion row, and a device payout takes the credit kinds as a cash-out may.
#include "LedgerFixture.h"

using namespace ledgertest;
using Balances = std::map<int32_t, int64_t>;

namespace {

// Restores the test database's one-unit rows the cases below change.
struct ConversionRows {
    ~ConversionRows()
    {
        for (int32_t id : {2002, 2004, 2008, 3002, 3004}) stationtest::TestDatabase::Get().SetMoneyConversion(id, 100);
    }
};

} // namespace

TEST_F(LedgerTest, EachBillAndCoinIsCreditedByItsChannelsRow)
{
    ConversionRows restore;
    auto& db = stationtest::TestDatabase::Get();
    db.SetMoneyConversion(2002, 2000);   // a bill of 20.00
    db.SetMoneyConversion(2004, 500);    // a bill of 5.00
    db.SetMoneyConversion(3002, 50);     // a coin of 0.50
    db.SetMoneyConversion(3004, 250);    // a coin of 2.50
    db.SetMoneyConversion(2008, 0);      // a channel without a row
    Ledger().EnablePayments();
    const struct {
        int32_t moneyType;
        double units;
        int64_t credits;
    } cases[] = {{2002, 1, 2000}, {2004, 1, 500}, {3002, 1, 50}, {3004, 1, 250}, {1002, 100.0, 10000}};
    int64_t total = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moneyType);
        int64_t credits = 0;
        EXPECT_EQ(Ledger().PayIN(c.moneyType, c.units, 1, &credits, true), 0);
        EXPECT_EQ(credits, c.credits);
        total += c.credits;
        EXPECT_EQ(Balance(), (Balances{{C, total}}));
    }
    // A channel without a row is refused: no record, no credit.
    const size_t rows = MoneyRows().size();
    EXPECT_LE(Ledger().PayIN(2008, 1.0, 0, nullptr, false), 0);
    EXPECT_EQ(MoneyRows().size(), rows);
    EXPECT_EQ(Balance(), (Balances{{C, total}}));
}

TEST_F(LedgerTest, AHopperPayoutTakesCashableFirstThenNonRestrictedAndNoKindGoesBelowZero)
{
    Ledger().EnablePayments();
    Give(R, 100);
    Give(C, 300);
    Give(N, 200);
    Refresh();
    ASSERT_EQ(Ledger().PayOUT(3000, 450, 0), 0);
    EXPECT_EQ(Balance(), (Balances{{R, 100}, {N, 50}}));
    EXPECT_EQ(Ledger().GetCredits(), credit::CreditArray::Of(50, 100, 0));
    // More than the cash-out credit left is refused whole: nothing moves.
    EXPECT_NE(Ledger().PayOUT(3000, 100, 0), 0);
    EXPECT_EQ(Balance(), (Balances{{R, 100}, {N, 50}}));
    ASSERT_EQ(Ledger().PayOUT(3000, 50, 0), 0);
    EXPECT_EQ(Balance(), (Balances{{R, 100}}));
}

TEST(DeviceMoneySplit, CashableFirstThenNonRestricted)
{
    const struct {
        int64_t cashable, nonRestricted, amount;
        credit::CashoutSplit want;
    } cases[] = {
        {300, 200, 450, {300, 150, 0}}, {300, 200, 100, {100, 0, 0}}, {0, 200, 150, {0, 150, 0}},
        {50, 20, 100, {50, 20, 30}},    {-10, 40, 30, {0, 30, 0}},    {10, 10, 0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto got = credit::SplitDevicePayout(credit::CreditArray::Of(c.nonRestricted, 999, c.cashable), c.amount);
        EXPECT_EQ(got.cashable, c.want.cashable) << c.amount;
        EXPECT_EQ(got.nonRestricted, c.want.nonRestricted) << c.amount;
        EXPECT_EQ(got.rest, c.want.rest) << c.amount;
    }
}
