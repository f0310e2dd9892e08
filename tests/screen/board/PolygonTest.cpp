// The board's point-in-outline rule, the chip's home on a new spot and the spot's rectangle.
#include "screen/board/BoardGeometry.h"
#include "screen/board/BoardPolygon.h"
#include "screen/board/THotSpot.h"

#include <gtest/gtest.h>

namespace {

using board::Point;
using board::Polygon;

// One outline, one point and the expected answer. The empty outline stands for the rectangle, so
// that the border rows need not repeat its corners.
struct WindingCase {
    const char* what;
    std::vector<Point> outline;   // empty: the rectangle (100, 100) 50 x 40
    int x, y;
    bool inside;
};

class WindingTest : public ::testing::TestWithParam<WindingCase> {};

TEST_P(WindingTest, DecidesLikeTheBoard)
{
    const WindingCase& c = GetParam();
    const Polygon p = c.outline.empty() ? Polygon::Rectangle(100, 100, 50, 40)
                                        : Polygon::FromPoints(c.outline.data(), static_cast<int>(c.outline.size()));
    EXPECT_EQ(p.Contains(c.x, c.y), c.inside) << c.what;
}

const std::vector<Point> kTriangle{{0, 0}, {10, 0}, {0, 10}};
// A bow tie crossing itself at (5, 5); and a star-like outline winding twice round its centre.
const std::vector<Point> kBowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
// The square is walked twice, so its inside has winding number 2. An even-odd rule would call that
// outside; the non-zero rule calls it inside.
const std::vector<Point> kTwice{{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {20, 0}, {20, 20}, {0, 20}};

// Left and top edges belong to the shape, right and bottom edges do not: the rectangle owns x from
// 100 to 149 and y from 100 to 139. The slant follows the same rule, so (5, 5) is out. In the bow
// tie, row 2 meets the diagonals at x = 2 and x = 8, and (5, 2) lies in the gap between the lobes.
INSTANTIATE_TEST_SUITE_P(
    Outlines, WindingTest,
    ::testing::Values(WindingCase{"top-left corner", {}, 100, 100, true},
                      WindingCase{"last pixel inside", {}, 149, 139, true},
                      WindingCase{"right edge", {}, 150, 120, false},
                      WindingCase{"bottom edge", {}, 120, 140, false},
                      WindingCase{"left of the left edge", {}, 99, 120, false},
                      WindingCase{"above the top edge", {}, 120, 99, false},
                      WindingCase{"triangle inside", kTriangle, 2, 2, true},
                      WindingCase{"triangle beyond the slant", kTriangle, 6, 6, false},
                      WindingCase{"on the slanted edge", kTriangle, 5, 5, false},
                      WindingCase{"triangle apex row", kTriangle, 0, 9, true},
                      WindingCase{"bow tie, left lobe", kBowTie, 1, 5, true},
                      WindingCase{"bow tie, above the crossing", kBowTie, 5, 2, false},
                      WindingCase{"wound twice (non-zero rule)", kTwice, 10, 10, true}));

// Neighbours that share a border must neither both claim a point on it nor both refuse it. The
// column x = 150 belongs to the right rectangle, and the row y = 140 to the lower one.
TEST(SharedBorderTest, APointOnTheBorderBelongsToOneRectangleOnly)
{
    const Polygon left = Polygon::Rectangle(100, 100, 50, 40);
    const Polygon right = Polygon::Rectangle(150, 100, 50, 40);
    const Polygon below = Polygon::Rectangle(100, 140, 50, 40);
    for (int y = 100; y < 140; ++y) {
        EXPECT_FALSE(left.Contains(150, y));
        EXPECT_TRUE(right.Contains(150, y));
    }
    for (int x = 100; x < 150; ++x) {
        EXPECT_FALSE(left.Contains(x, 140));
        EXPECT_TRUE(below.Contains(x, 140));
    }
}

TEST(HotSpotPlacementTest, ChipHomeIsTheCentroidWithTheAreaStartingAtOne)
{
    // The geometry is shared by the spots and has to be set before they use it. Its last two
    // numbers serve as the chip's width and height further down.
    board::SetGeometry(0, 0, 400, 200, 0, 50, 46);
    THotSpot spot(1, 1, 0, 0, 50, 50);
    // The true centre is 25. An area sum that starts at one makes the divisor slightly too large,
    // so the quotient falls just below 25 and is cut to 24.
    EXPECT_EQ(spot.GetHomeX(), 24);
    EXPECT_EQ(spot.GetHomeY(), 24);
    EXPECT_EQ(spot.GetX(), 24);
    spot.SetChipTopLeft(10, 20);
    // The home is the chip's centre, so half the chip is added to the corner: 10 + 50/2 = 35 and
    // 20 + 46/2 = 43.
    EXPECT_EQ(spot.GetHomeX(), 35);
    EXPECT_EQ(spot.GetHomeY(), 43);
    // Relative to the rectangle's corner.
    THotSpot moved(1, 1, 100, 60, 20, 20);
    // The position is added to the spot's corner, 100 + 5 and 60 + 7. It already means the centre,
    // so no half chip is added, unlike in SetChipTopLeft.
    moved.SetPosition(5, 7);
    EXPECT_EQ(moved.GetHomeX(), 105);
    EXPECT_EQ(moved.GetHomeY(), 67);
}

TEST(HotSpotPlacementTest, ADegenerateOutlineDoesNotDivideByZero)
{
    // Two points enclose no area and their sums are zero. The start value of one keeps the divisor
    // from being zero, and the centroid comes out as (0, 0).
    const Point line[2] = {{0, 0}, {10, 0}};
    const Point c = Polygon::FromPoints(line, 2).Centroid();
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
}

TEST(HotSpotRectTest, ASpotBuiltFromPointsHasTheirBoundingBox)
{
    const Point quad[4] = {{30, 40}, {90, 35}, {80, 100}, {25, 70}};
    THotSpot spot(3, 9, 0, 0, 0, 0, quad, 4);
    const BoardRect r = spot.GetRect();
    // The points span x from 25 to 90 and y from 35 to 100, 65 each way. The zero rectangle passed
    // to the constructor has no influence.
    EXPECT_EQ(r.left, 25);
    EXPECT_EQ(r.top, 35);
    EXPECT_EQ(r.width, 65);
    EXPECT_EQ(r.height, 65);
    EXPECT_TRUE(spot.Contains(50, 60));
    // A null button is refused with -1 and leaves no entry in the list.
    EXPECT_EQ(spot.AddButton(nullptr), -1);
    EXPECT_TRUE(spot.GetButtons().empty());
}

} // namespace

namespace {

// Row runs agree with the test per pixel, for rectangles, slants, crossings and random outlines.
TEST(RowSpansTest, RunsAreExactlyThePixelsTheTestAccepts)
{
    std::vector<std::vector<Point>> outlines = {
        {{100, 100}, {150, 100}, {150, 140}, {100, 140}},
        {{0, 0}, {10, 0}, {0, 10}},
        {{0, 0}, {10, 10}, {10, 0}, {0, 10}},
        {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {20, 0}, {20, 20}, {0, 20}},
        {{-7, 3}, {13, -9}, {5, 2}, {21, 17}, {-3, 11}},
    };
    // The fixed seed yields the same random outlines in each run, so a failure can be repeated.
    uint32_t seed = 99;
    auto next = [&seed](int range) {
        // Unsigned arithmetic may wrap here without harm. The low eight bits are dropped because
        // they vary least in such a generator. With range 60 the result lies between -30 and 29.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range)) - range / 2;
    };
    for (int k = 0; k < 40; ++k) {
        std::vector<Point> random;
        // Gives outlines of 3 to 8 points. The braces around the two next calls guarantee that x
        // is drawn before y.
        const int count = 3 + k % 6;
        for (int i = 0; i < count; ++i)
            random.push_back({next(60), next(60)});
        outlines.push_back(random);
    }
    // Reused for all rows, so RowSpans has to replace the contents on each call; runs left from an
    // earlier row would show up as wrong pixels.
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const auto& o : outlines) {
        const Polygon p = Polygon::FromPoints(o.data(), static_cast<int>(o.size()));
        int32_t bx, by, bw, bh;
        p.BoundingBox(&bx, &by, &bw, &bh);
        // Goes two rows past the box on both sides, where no run may appear.
        for (int y = by - 2; y <= by + bh + 2; ++y) {
            // The window starts two pixels left of the box and its end, bx + bw + 3, is not
            // included. That makes bw + 5 columns, the size of the vector below.
            p.RowSpans(y, bx - 2, bx + bw + 3, spans);
            std::vector<bool> fromSpans(static_cast<size_t>(bw + 5), false);
            for (const auto& s : spans) {
                // Runs are half-open and must not be empty. They also have to stay inside the
                // window, since x - (bx - 2) is used directly as an index.
                ASSERT_LT(s.first, s.second);
                for (int x = s.first; x < s.second; ++x)
                    fromSpans[static_cast<size_t>(x - (bx - 2))] = true;
            }
            for (int x = bx - 2; x < bx + bw + 3; ++x)
                ASSERT_EQ(fromSpans[static_cast<size_t>(x - (bx - 2))], p.Contains(x, y)) << "outline " << &o << " at " << x << "," << y;
        }
    }
}

} // namespace
