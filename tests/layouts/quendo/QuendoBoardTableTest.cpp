// The QUENDO board's tables for both wheels: every cell and field inside the board rectangle, each
// number's field around its spot, the outside fields linked to their numbers, the racetrack's
// fields and spots; the skins paint the same fields.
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
        // The racetrack: a field per pocket and the nine inside the oval; a spot for each of them.
        EXPECT_EQ(b.trackFields.size(), dz ? 38u + 9u : 37u + 9u);
        EXPECT_EQ(b.trackSpots.size(), dz ? 47u : 46u);
        EXPECT_EQ(b.spots.size(), dz ? 183u : 181u);
        for (const layouts::TrackField& f : b.trackFields) {
            EXPECT_GE(f.left, 0) << f.index;
            EXPECT_GE(f.top, 0) << f.index;
            EXPECT_LE(f.left + f.w, b.boardW) << f.index;
            EXPECT_LE(f.top + f.h, b.boardH) << f.index;
        }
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
    // The field of 34 holds its cell's rectangle: what is touched is what is seen.
    const layouts::BoardField* field = b.Field(34);
    ASSERT_NE(field, nullptr);
    const layouts::BoardSpot* cell = b.Spot(24, 5);
    EXPECT_GE(cell->left, field->left);
    EXPECT_GE(cell->top, field->top);
    EXPECT_LE(cell->left + cell->w, field->left + field->w);
    EXPECT_LE(cell->top + cell->h, field->top + field->h);
    // The double-zero wheel's zero column: 00 above, 0 below, the split between them.
    const layouts::LayoutBoard dz = layouts::MakeBoardQUENDO(true);
    EXPECT_EQ(dz.Spot(0, 1)->links, std::vector<int>{37});
    EXPECT_EQ(dz.Spot(0, 5)->links, std::vector<int>{0});
    EXPECT_EQ(dz.Spot(0, 3)->links, (std::vector<int>{0, 37}));
}

} // namespace
