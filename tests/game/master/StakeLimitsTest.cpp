// The stake-limits record: the type range of its accessors, negative values and what Clear keeps.
#include <gtest/gtest.h>

#include "game/bets/TStakeLimits.h"

namespace {

// Checks the stake-limits record on its own, without a database or a master. Filled gives each bet
// type values that follow from its number, 100 * t as limit and t as minimum, so a value read from
// the wrong slot shows at once. The tests then read, overwrite or clear that record.
TStakeLimits Filled() {
    TStakeLimits s;
    for (int t = 1; t <= TStakeLimits::kBetTypes; ++t) {
        s.SetLimit(t, 100 * t);
        s.SetMinimal(t, t);
    }
    s.playboardMin = 7;
    s.playboardMax = 1500;
    s.maxBetsCount = 70;
    s.maxWin = 9000;
    s.chipValues = {0, 1, 2, 5, 10, 33333};
    return s;
}

struct TypeCase {
    int type;
    int64_t limit, minimal, limitChecked, minimalChecked;
};

TEST(StakeLimits, AccessorsAnswerZeroOutsideTheBetTypes) {
    const TStakeLimits s = Filled();
    // Types 1 and 11 are the two ends of the range, so 11 answers 100 * 11 = 1100, while -1, 0 and
    // 12 answer 0 from the checked accessors too.
    const TypeCase cases[] = {
        {0, 0, 0, 0, 0},       {1, 100, 1, 100, 1},   {11, 1100, 11, 1100, 11},
        {12, 0, 0, 0, 0},      {-1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(s.GetLimit(c.type), c.limit);
        EXPECT_EQ(s.GetMinimal(c.type), c.minimal);
        EXPECT_EQ(s.GetLimitChecked(c.type), c.limitChecked);
        EXPECT_EQ(s.GetMinimalChecked(c.type), c.minimalChecked);
    }
}

TEST(StakeLimits, SettersStoreNegativesAsZeroAndIgnoreTypeZero) {
    TStakeLimits s = Filled();
    s.SetLimit(2, -5);
    s.SetMinimal(3, -1);
    s.SetLimit(0, 77);
    s.SetMinimal(12, 77);
    EXPECT_EQ(s.GetLimit(2), 0);
    EXPECT_EQ(s.GetMinimal(3), 0);
    EXPECT_EQ(s.GetLimit(0), 0);
    for (int t = 1; t <= TStakeLimits::kBetTypes; ++t) {
        // Type 2 was set to 0 above; the other limits must be untouched by the write to type 0.
        if (t != 2) {
            EXPECT_EQ(s.GetLimit(t), 100 * t) << t;
        }
    }
}

TEST(StakeLimits, ClearZeroesPerTypeValuesAndChipsButKeepsTableValues) {
    TStakeLimits s = Filled();
    // Without chips beforehand, the 0 after Clear would prove nothing.
    ASSERT_EQ(s.HasChipValues(), 1);
    s.Clear();
    for (int t = 1; t <= TStakeLimits::kBetTypes; ++t) {
        EXPECT_EQ(s.GetLimit(t), 0);
        EXPECT_EQ(s.GetMinimal(t), 0);
    }
    EXPECT_EQ(s.HasChipValues(), 0);
    EXPECT_EQ(s.playboardMin, 7);
    EXPECT_EQ(s.playboardMax, 1500u);
    EXPECT_EQ(s.maxBetsCount, 70);
    EXPECT_EQ(s.maxWin, 9000u);
}

TEST(StakeLimits, AnySingleChipCountsAsChipValues) {
    TStakeLimits s;
    EXPECT_EQ(s.HasChipValues(), 0);
    s.chipValues[5] = 33333;
    EXPECT_EQ(s.HasChipValues(), 1);
}

}  // namespace
