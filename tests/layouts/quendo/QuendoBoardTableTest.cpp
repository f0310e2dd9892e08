// The QUENDO board's tables until its painted board arrives: the stand-in cells placed in the
// QUENDO board rectangle for both wheels, each number's field found again by its spot, the outside
// fields linked to their numbers, no racetrack; the skins paint the same fields.
#include "layouts/common/LayoutBoard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

TEST(QuendoBoardTable, TheCellsLieInTheBoardRectangleOfBothWheels)
{
    for (bool dz : {false, true}) {
        SCOPED_TRACE(dz ? "double zero" : "single zero");
        layouts::LayoutBoard b;
        ASSERT_TRUE(layouts::MakeLayoutBoard(8, dz, b)) << "QUENDO has its own board tables";
        EXPECT_EQ(b.boardX, 0);
        EXPECT_EQ(b.boardY, 370);
        EXPECT_EQ(b.boardW, 1920);
        EXPECT_EQ(b.boardH, 580);
        EXPECT_EQ(b.chipW, 50);
        EXPECT_EQ(b.chipH, 50);
        EXPECT_TRUE(b.trackFields.empty());
        EXPECT_TRUE(b.trackSpots.empty());
        for (const layouts::BoardSpot& s : b.spots) {
            EXPECT_GE(s.left, 0);
            EXPECT_GE(s.top, 0);
            EXPECT_LE(s.left + s.w, b.boardW) << s.x << "," << s.y;
            EXPECT_LE(s.top + s.h, b.boardH) << s.x << "," << s.y;
            EXPECT_FALSE(s.links.empty()) << s.x << "," << s.y;
        }
        // Every number and outside bet has its field; 00 only on the double-zero wheel.
        std::set<int> indexes;
        for (const layouts::BoardField& f : b.fields)
            indexes.insert(f.index);
        for (int i = 0; i <= 49; ++i) {
            if (i != 37 || dz) {
                EXPECT_TRUE(indexes.count(i)) << i;
            }
        }
        EXPECT_EQ(indexes.count(37) != 0, dz);
    }
}

TEST(QuendoBoardTable, ANumberCellLightsItsNumberAndAnOutsideCellItsNumbers)
{
    const layouts::LayoutBoard b = layouts::MakeBoardQUENDO(false);
    // 34 stands in column x 24, row 5 (n mod 3 = 1); 3 in x 2, row 1.
    ASSERT_NE(b.Spot(24, 5), nullptr);
    EXPECT_EQ(b.Spot(24, 5)->links, std::vector<int>{34});
    EXPECT_EQ(b.Spot(2, 1)->links, std::vector<int>{3});
    ASSERT_NE(b.Spot(15, 7), nullptr);   // red
    const std::vector<int>& red = b.Spot(15, 7)->links;
    EXPECT_EQ(red.front(), 47);
    EXPECT_EQ(red.size(), 19u) << "the red field and its 18 numbers";
    EXPECT_EQ(std::count(red.begin(), red.end(), 0), 0) << "never the zero";
    // The field of 34 and its cell are the same rectangle.
    const layouts::BoardField* field = b.Field(34);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->left, b.Spot(24, 5)->left);
    EXPECT_EQ(field->top, b.Spot(24, 5)->top);
    // The double-zero wheel's zero column: 00 above, 0 below, the split between them.
    const layouts::LayoutBoard dz = layouts::MakeBoardQUENDO(true);
    EXPECT_EQ(dz.Spot(0, 1)->links, std::vector<int>{37});
    EXPECT_EQ(dz.Spot(0, 5)->links, std::vector<int>{0});
    EXPECT_EQ(dz.Spot(0, 3)->links, (std::vector<int>{37, 0}));
}

} // namespace
