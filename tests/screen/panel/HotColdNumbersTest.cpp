// The hot and the cold numbers a player is shown, from the database's list of the numbers that
// came up (least frequent first): the coldest first with the pockets that never came before every
// other, the hottest first, and no number in both lists however short the history.
#include "screen/panel/HotColdNumbers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* what;
    std::vector<int> leastFirst;
    bool doubleZero;
    int hot, cold;
    std::vector<int> expectedHot, expectedCold;
};

TEST(HotColdNumbers, TheColdestAndTheHottestFirstAndNeverTheSameNumber)
{
    std::vector<int> allButThree;   // every pocket but 3, 12 and 26 came, 0 the rarest, 36 the most often
    for (int n = 0; n <= 36; ++n)
        if (n != 3 && n != 12 && n != 26)
            allButThree.push_back(n);
    std::vector<int> all, coldThirty;
    for (int n = 0; n <= 36; ++n)
        all.push_back(n);
    for (int n = 0; n < 30; ++n)
        coldThirty.push_back(n);
    const Case cases[] = {
        {"a long history: the rarest cold, the most frequent hot", all, false, 3, 3, {36, 35, 34}, {0, 1, 2}},
        {"pockets that never came are the coldest, from the highest down", allButThree, false, 2, 5, {36, 35},
         {26, 12, 3, 0, 1}},
        {"a short history: the hottest was once the head of the cold list", {4, 22, 9}, false, 8, 8, {9, 22, 4},
         {36, 35, 34, 33, 32, 31, 30, 29}},
        {"00 is a pocket of the double-zero wheel", {17}, true, 1, 2, {17}, {37, 36}},
        {"00 that came counts on either wheel", {37, 5}, false, 2, 1, {5, 37}, {36}},
        {"nothing came yet: neither hot nor cold numbers", {}, false, 5, 2, {}, {}},
        {"hot and cold taking every pocket between them", all, false, 30, 30, {36, 35, 34, 33, 32, 31, 30}, coldThirty},
        {"repeats and numbers off the wheel are left out", {5, 5, 40, -1, 6}, false, 2, 0, {6, 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const hotcold::HotAndCold got = hotcold::Split(c.leastFirst, c.doubleZero, c.hot, c.cold);
        EXPECT_EQ(got.hot, c.expectedHot);
        EXPECT_EQ(got.cold, c.expectedCold);
        EXPECT_LE(static_cast<int>(got.hot.size()), c.hot);
        EXPECT_LE(static_cast<int>(got.cold.size()), c.cold);
        const std::set<int> cold(got.cold.begin(), got.cold.end());
        for (int number : got.hot)
            EXPECT_EQ(cold.count(number), 0u) << number << " is both hot and cold";
    }
}

} // namespace
