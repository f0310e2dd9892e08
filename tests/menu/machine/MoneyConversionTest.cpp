// The money conversion rows: the denomination read as the rows need it, the exact coefficients and
// their fixed notation, the coin rows of the channel values, and the rewrite of a range on the
// Firebird test database (read back on a connection of the test's own): the rows as stored, the
// texts bound as typed, ids that never close up, the credit type updates, and a rewrite that fails
// half-way leaving the old rows in place with one log line naming the range.
#include "CoinsFixture.h"

#include "db/TDBManager.h"
#include "support/fwk/WaitFor.h"
#include "menu/machine/MoneyConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace coinstest {
namespace {

namespace mc = machine::moneyconv;

TEST(MoneyConversionNumbers, DenominationTextsBelowOneOrNotNumbersCountAsOne)
{
    const struct {
        const char* text;
        int64_t value;
    } cases[] = {{"1", 1}, {"2", 2}, {" 5 ", 5}, {"100", 100}, {"0", 1}, {"-3", 1},
                 {"", 1},  {"abc", 1}, {"12x", 1}, {"1.5", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(mc::DenominationValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(MoneyConversionNumbers, CoefficientsAreExactAndWrittenWithSixDecimals)
{
    const struct {
        int64_t money, credits, cents;
        const char* text;
    } cases[] = {
        {1, 100, 20, "20.000000"},        // a 20 cent coin at 100 credits a unit
        {1, 100, 500, "500.000000"},      // a bill of 5 units
        {2, 5, 100, "2.500000"},          // one unit is worth 2.5 credits
        {3, 1, 5, "0.016667"},            // 0.0166666.. rounded half up
        {3, 2, 1, "0.006667"},
        {1, 1000000, 100000, "1000000000.000000"},   // no overflow on the way
    };
    for (const auto& c : cases)
        EXPECT_EQ(mc::FixedText(mc::CoefficientMicros({c.money, c.credits}, c.cents)), c.text)
            << c.money << "/" << c.credits << " " << c.cents;
    EXPECT_EQ(mc::FixedText(0), "0.000000");
    EXPECT_EQ(mc::FixedText(-500000), "-0.500000");
}

TEST(MoneyConversionNumbers, CoinRowsKeepTheirChannelIdsAndFaces)
{
    // Channel 2 rejected, 3 at 20 cents, 5 at one unit, 6 at 1.50 (integer units in the text).
    const std::vector<mc::Row> rows = mc::CoinRows({1, 100}, "EUR", {0, 0, 20, 0, 100, 150, 0, 0, 200});
    ASSERT_EQ(rows.size(), 3u) << "a ninth value is no channel";
    EXPECT_EQ(rows[0], (mc::Row{3004, 20000000, "EUR 20cent", 200000, "EUR", 11}));
    EXPECT_EQ(rows[1], (mc::Row{3008, 100000000, "EUR 1", 1000000, "EUR", 11}));
    EXPECT_EQ(rows[2].id, 3010);
    EXPECT_EQ(rows[2].description, "EUR 1");
    EXPECT_EQ(mc::CoinDescription("EUR", 50), "EUR 50cent");
    EXPECT_EQ(mc::CoinDescription("EUR", 99), "EUR 99cent");
    EXPECT_TRUE(mc::CoinRows({1, 100}, "EUR", {0, 0, 0, 0, 0, 0, 0, 0}).empty());
    EXPECT_TRUE(mc::CoinRows({1, 100}, "EUR", {-20}).empty()) << "a negative value is no coin";
}

class MoneyConversionRows : public CoinsTest {
protected:
    // Rewrites and waits for the outcome on the main loop; the outcome.
    bool RewriteAndWait(const mc::IdRange& range, std::vector<mc::Row> rows,
                        std::vector<mc::CreditTypeUpdate> updates = {})
    {
        int answers = 0;
        bool committed = false;
        mc::Rewrite(*app->GetDBManager(), range, std::move(rows), std::move(updates), [&](bool ok) {
            ++answers;
            committed = ok;
        });
        EXPECT_TRUE(PassUntil([&] { return answers > 0; })) << "no outcome on the main loop";
        EXPECT_EQ(answers, 1);
        return committed;
    }
};

TEST_F(MoneyConversionRows, CoinRowsAreStoredAsComputed)
{
    const struct {
        int64_t money, credits;
        std::string currency;
        std::vector<int64_t> cents;
        std::vector<std::string> rows;   // id|coefficient|description|value|currency|type
    } cases[] = {
        {1, 100, "EUR", {0, 0, 20, 0, 0, 0, 0, 0}, {"3004|20.000000|EUR 20cent|0.200000|EUR|11"}},
        {2, 5, "EUR", {100, 0, 0, 0, 0, 0, 0, 0}, {"3000|2.500000|EUR 1|1.000000|EUR|11"}},
        {1, 100, "EUR", {0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {1, 100, "E'U%R", {0, 0, 0, 0, 0, 0, 0, 50}, {"3014|50.000000|E'U%R 50cent|0.500000|E'U%R|11"}},
    };
    for (const auto& c : cases) {
        SeedCoinRows({3000, 3002, 3999});
        ASSERT_TRUE(RewriteAndWait(mc::kCoinIds, mc::CoinRows({c.money, c.credits}, c.currency, c.cents)));
        std::vector<std::string> got;
        for (const StoredRow& r : StoredRows(3000, 3999))
            got.push_back(std::to_string(r.id) + "|" + r.coefficient + "|" + r.description + "|" + r.value + "|" +
                          r.currency + "|" + std::to_string(r.creditType));
        EXPECT_EQ(got, c.rows) << c.money << "/" << c.credits << " " << c.currency;
    }
    // The other ranges are not touched.
    EXPECT_EQ(StoredRows(1001, 1001).size(), 1u);
    EXPECT_EQ(StoredRows(2000, 2026).size(), 14u);
}

TEST_F(MoneyConversionRows, ReadGivesBackWhatWasWrittenAndUpdatesSetCreditTypes)
{
    std::vector<mc::Row> rows = {{1001, 100000000, "Key Restricted", 1000000, "EUR", 11},
                                 {1009, 250000000, "Key Non-Restricted", 1000000, "EUR", 11},
                                 {1002, 100000000, "Key Cashable", 1000000, "EUR", 11}};
    ASSERT_TRUE(RewriteAndWait(mc::kKeyAftTicketIds, rows,
                               {{mc::kNonRestricted, {1009}}, {mc::kRestricted, {1001}}}));
    const std::vector<mc::Row> read = mc::Read(*app->GetDBManager(), mc::kKeyAftTicketIds, stationtest::BoundMs());
    ASSERT_EQ(read.size(), 3u) << "1003.. were deleted with the range";
    EXPECT_EQ(read[0], (mc::Row{1001, 100000000, "Key Restricted", 1000000, "EUR", 10}));
    EXPECT_EQ(read[1], (mc::Row{1002, 100000000, "Key Cashable", 1000000, "EUR", 11}));
    EXPECT_EQ(read[2], (mc::Row{1009, 250000000, "Key Non-Restricted", 1000000, "EUR", 12}));
    EXPECT_EQ(StoredRows(1015, 1017).size(), 3u) << "rows beyond the range stay";
}

TEST_F(MoneyConversionRows, AFailedRewriteLeavesTheOldRowsAndSaysWhich)
{
    SeedCoinRows({3000, 3002, 3006});
    stationtest::ExecuteOnOwnConnection("CREATE EXCEPTION E_COINS_TEST 'refused for the test'");
    stationtest::ExecuteOnOwnConnection("CREATE TRIGGER T_COINS_TEST FOR MONETARY_CONVERSION BEFORE INSERT AS BEGIN "
           "IF (NEW.MON_C_ID = 3004) THEN EXCEPTION E_COINS_TEST; END");
    const bool committed = RewriteAndWait(mc::kCoinIds, mc::CoinRows({1, 100}, "EUR", {10, 0, 20, 0, 0, 0, 0, 0}));
    stationtest::ExecuteOnOwnConnection("DROP TRIGGER T_COINS_TEST");
    stationtest::ExecuteOnOwnConnection("DROP EXCEPTION E_COINS_TEST");
    EXPECT_FALSE(committed);
    std::vector<int> ids;
    for (const StoredRow& r : StoredRows(3000, 3999)) {
        ids.push_back(r.id);
        EXPECT_EQ(r.currency, "OLD");
    }
    EXPECT_EQ(ids, (std::vector<int>{3000, 3002, 3006})) << "the delete and the first insert were undone";
    EXPECT_EQ(log->Count("the rows of coins (3000-3999) were not rewritten"), 1);
}

} // namespace
} // namespace coinstest
