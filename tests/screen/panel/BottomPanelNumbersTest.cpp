// The bottom panel's number rules: the colour of every winning number and the bet-field names the
// announcement draws from (0 and 00 never a dozen, every number only fields that hold it).
#include "screen/panel/TBottomPanel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

TEST(BottomPanelNumbers, ColourOfEveryNumber)
{
    const std::set<int> red = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
    for (int n = 1; n <= 36; ++n)
        EXPECT_EQ(TBottomPanel::GetNumberColor(n), red.count(n) ? 1 : 0) << n;
    EXPECT_EQ(TBottomPanel::GetNumberColor(0), 3);
    EXPECT_EQ(TBottomPanel::GetNumberColor(37), 3);
    for (int n : {-1, 38, 100})
        EXPECT_EQ(TBottomPanel::GetNumberColor(n), -1) << n;
}

TEST(BottomPanelNumbers, BetFieldNamesHoldTheNumber)
{
    struct Case {
        int number;
        std::set<std::string> names;
    } cases[] = {
        {0, {"green", "0-9", "0,1,3,.."}},
        {37, {"green", "0-9", "0,1,3,.."}},
        {9, {"red", "0-9", "0,1,3,..", "1-12"}},
        {10, {"black", "10-20", "2,4,6,..", "1-12"}},
        {20, {"black", "10-20", "2,4,6,..", "13-24"}},
        {21, {"red", "21-36", "0,1,3,..", "13-24"}},
        {36, {"red", "21-36", "2,4,6,..", "25-36"}},
    };
    std::srand(7);
    for (const Case& c : cases) {
        std::set<std::string> seen;
        for (int i = 0; i < 400; ++i) {
            const std::string name = TBottomPanel::GetBetFieldName(c.number);
            EXPECT_TRUE(c.names.count(name)) << c.number << ": " << name;
            seen.insert(name);
        }
        EXPECT_EQ(seen, c.names) << c.number << ": every field comes up";
    }
}

} // namespace
