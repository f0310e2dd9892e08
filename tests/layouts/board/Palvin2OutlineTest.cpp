// The PALVIN2 racetrack outlines over every pixel of the board, both wheels: which outlines share
// pixels and where uncovered pixels lie between neighbours (printed for the owner of the data), and
// what the fitted outlines must keep: neighbouring pockets meet without a gap, no two fitted pockets
// overlap, the fitted number spots lie in their own pocket, and on the double-zero track no two
// spots share more than the odd rounded pixel. Where a border meets the band's edge at a corner
// point the odd pixel may be left out between two pockets.
#include "layouts/common/LayoutBoard.h"
#include "screen/board/BoardPolygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace palvin2_outlines {

template <class Row>
board::Polygon OutlineOf(const Row& row)
{
    if (row.corners.empty())
        return board::Polygon::Rectangle(row.left, row.top, row.w, row.h);
    std::vector<board::Point> points;
    for (const layouts::Corner& c : row.corners)
        points.push_back(board::Point{c.x, c.y});
    return board::Polygon::FromPoints(points.data(), static_cast<int>(points.size()));
}

// Which of the outlines cover each pixel of the board: the first two, and how many.
struct Cover {
    int w = 0, h = 0;
    std::vector<int> count, first, second;
    std::vector<std::string> names;
    std::vector<bool> fitted;   // an outline of the fitted data (not one the rows give as a rectangle)

    Cover(int width, int height) : w(width), h(height)
    {
        count.assign(static_cast<size_t>(w * h), 0);
        first.assign(count.size(), -1);
        second.assign(count.size(), -1);
    }
    void Add(const board::Polygon& outline, const std::string& name, bool isFitted)
    {
        const int id = static_cast<int>(names.size());
        names.push_back(name);
        fitted.push_back(isFitted);
        std::vector<std::pair<int32_t, int32_t>> spans;
        for (int y = 0; y < h; ++y) {
            spans.clear();
            outline.RowSpans(y, 0, w, spans);
            for (const auto& [from, to] : spans)
                for (int x = from; x < to; ++x) {
                    const size_t p = static_cast<size_t>(y * w + x);
                    if (count[p]++ == 0)
                        first[p] = id;
                    else if (second[p] < 0)
                        second[p] = id;
                }
        }
    }
    int At(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? -1 : first[static_cast<size_t>(y * w + x)]; }
    // Pixels in two outlines, per pair of outlines.
    std::map<std::pair<int, int>, int> Overlaps() const
    {
        std::map<std::pair<int, int>, int> out;
        for (size_t p = 0; p < count.size(); ++p)
            if (count[p] >= 2)
                ++out[{std::min(first[p], second[p]), std::max(first[p], second[p])}];
        return out;
    }
    // Uncovered pixels with two different outlines at most reach pixels away across them.
    std::map<std::pair<int, int>, int> Gaps(int reach) const
    {
        std::map<std::pair<int, int>, int> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (count[static_cast<size_t>(y * w + x)] != 0)
                    continue;
                for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                    int a = -1, b = -1;
                    for (int d = 1; d <= reach && a < 0; ++d)
                        a = At(x - d * dx, y - d * dy);
                    for (int d = 1; d <= reach && b < 0; ++d)
                        b = At(x + d * dx, y + d * dy);
                    if (a >= 0 && b >= 0 && a != b) {
                        ++out[{std::min(a, b), std::max(a, b)}];
                        break;
                    }
                }
            }
        return out;
    }
    void Print(const char* what, const std::map<std::pair<int, int>, int>& pairs) const
    {
        std::printf("  %s: %zu pairs\n", what, pairs.size());
        for (const auto& [pair, pixels] : pairs)
            std::printf("    %-14s %-14s %5d px\n", names[pair.first].c_str(), names[pair.second].c_str(), pixels);
    }
};

std::string Number(int n) { return n == 37 ? std::string("00") : std::to_string(n); }

class Palvin2Outlines : public ::testing::TestWithParam<bool> {};

TEST_P(Palvin2Outlines, PocketsMeetTheirNeighboursWithoutGapsOrOverlaps)
{
    const bool dz = GetParam();
    const layouts::LayoutBoard table = layouts::MakeBoardPALVIN2(dz);
    Cover pockets(table.boardW, table.boardH);
    std::map<int, int> idOf;
    for (const layouts::TrackField& f : table.trackFields) {
        if (f.index > 37)
            continue;   // the marks and the areas
        idOf[f.index] = static_cast<int>(pockets.names.size());
        pockets.Add(OutlineOf(f), "pocket " + Number(f.index), !f.corners.empty());
    }
    ASSERT_EQ(pockets.names.size(), dz ? 38u : 37u);
    const auto overlaps = pockets.Overlaps();
    const auto gaps = pockets.Gaps(3);
    std::printf("PALVIN2 racetrack, %s wheel, pockets\n", dz ? "double-zero" : "single-zero");
    pockets.Print("overlaps", overlaps);
    pockets.Print("gaps (at most 3 px wide)", gaps);
    for (const auto& [pair, pixels] : overlaps)
        if (pockets.fitted[pair.first] && pockets.fitted[pair.second]) {
            EXPECT_LE(pixels, 2) << pockets.names[pair.first] << " / " << pockets.names[pair.second];
        }
    // The wheel neighbours share their border: no gap between them, and they touch.
    const std::vector<int> wheel =
        dz ? std::vector<int>{0,  28, 9,  26, 30, 11, 7,  20, 32, 17, 5,  22, 34, 15, 3,  24, 36, 13, 1,
                              37, 27, 10, 25, 29, 12, 8,  19, 31, 18, 6,  21, 33, 16, 4,  23, 35, 14, 2}
           : std::vector<int>{0,  32, 15, 19, 4,  21, 2,  25, 17, 34, 6,  27, 13, 36, 11, 30, 8,  23, 10,
                              5,  24, 16, 33, 1,  20, 14, 31, 9,  22, 18, 29, 7,  28, 12, 35, 3,  26};
    for (size_t i = 0; i < wheel.size(); ++i) {
        const int a = idOf.at(wheel[i]), b = idOf.at(wheel[(i + 1) % wheel.size()]);
        const auto gap = gaps.find({std::min(a, b), std::max(a, b)});
        // (The odd pixel where a border meets the band's edge at a corner point.)
        if (gap != gaps.end()) {
            EXPECT_LE(gap->second, 2) << pockets.names[a] << " / " << pockets.names[b];
        }
        bool touch = false;
        for (int y = 0; y < pockets.h && !touch; ++y)
            for (int x = 0; x + 1 < pockets.w && !touch; ++x) {
                const int here = pockets.At(x, y);
                touch = (here == a && (pockets.At(x + 1, y) == b || pockets.At(x, y + 1) == b)) ||
                        (here == b && (pockets.At(x + 1, y) == a || pockets.At(x, y + 1) == a));
            }
        EXPECT_TRUE(touch) << pockets.names[a] << " and " << pockets.names[b] << " do not meet";
    }
}

TEST_P(Palvin2Outlines, SpotsLieInTheirPocketsAndApartFromEachOther)
{
    const bool dz = GetParam();
    const layouts::LayoutBoard table = layouts::MakeBoardPALVIN2(dz);
    Cover spots(table.boardW, table.boardH);
    for (const layouts::BoardSpot& s : table.trackSpots) {
        std::string name = s.links.size() == 2 ? "pair " + Number(s.links[0]) + "|" + Number(s.links[1])
                           : !s.enabled        ? "area " + std::to_string(s.links[0])
                                               : "number " + Number(s.links[0]);
        spots.Add(OutlineOf(s), name, !s.corners.empty());
        // A fitted number spot inside its own pocket (all but the odd pixel of its rounded edge).
        if (s.links.size() != 1 || !s.enabled || s.corners.empty())
            continue;
        const board::Polygon pocket = OutlineOf(*table.Track(s.links[0]));
        const board::Polygon outline = OutlineOf(s);
        std::vector<std::pair<int32_t, int32_t>> spans;
        int outside = 0, all = 0;
        for (int y = 0; y < table.boardH; ++y) {
            spans.clear();
            outline.RowSpans(y, 0, table.boardW, spans);
            for (const auto& [from, to] : spans)
                for (int x = from; x < to; ++x) {
                    ++all;
                    outside += pocket.Contains(x, y) ? 0 : 1;
                }
        }
        EXPECT_GT(all, 300) << name;
        EXPECT_LE(outside * 50, all) << name << ": " << outside << " of " << all << " pixels outside its pocket";
    }
    const auto overlaps = spots.Overlaps();
    std::printf("PALVIN2 racetrack, %s wheel, spots\n", dz ? "double-zero" : "single-zero");
    spots.Print("overlaps", overlaps);
    spots.Print("gaps (at most 3 px wide)", spots.Gaps(3));
    for (const auto& [pair, pixels] : overlaps) {
        // The single-zero strips overlap the number rectangles beside them as the rows give them.
        const bool givenRows = !spots.fitted[pair.first] && !spots.fitted[pair.second];
        if (!givenRows) {
            EXPECT_LE(pixels, 2) << spots.names[pair.first] << " / " << spots.names[pair.second];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Wheels, Palvin2Outlines, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "DoubleZero" : "SingleZero"; });

} // namespace palvin2_outlines
} // namespace
