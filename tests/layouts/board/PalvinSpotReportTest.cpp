// A report for the owner of the PALVIN racetrack data: which number and split outlines overlap and
// where gaps lie between neighbouring outlines, for both wheels, from every pixel of the racetrack.
// Printed, never failing: the data is kept as written (some double-zero tips and sides do not meet);
// the test only checks that there was something to look at.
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
namespace palvin_report {

board::Polygon OutlineOf(const layouts::BoardSpot& spot)
{
    if (spot.corners.empty())
        return board::Polygon::Rectangle(spot.left, spot.top, spot.w, spot.h);
    std::vector<board::Point> points;
    for (const layouts::Corner& c : spot.corners)
        points.push_back(board::Point{c.x, c.y});
    return board::Polygon::FromPoints(points.data(), static_cast<int>(points.size()));
}

std::string NameOf(const layouts::BoardSpot& spot)
{
    auto number = [](int n) { return n == 37 ? std::string("00") : std::to_string(n); };
    if (spot.links.size() == 1)
        return "number " + number(spot.links[0]);
    return "split " + number(spot.links[0]) + "|" + number(spot.links[1]);
}

struct Coverage {
    int w = 0, h = 0;
    std::vector<int> count;
    std::vector<int> owner;    // the first spot covering the pixel
    std::vector<int> second;   // the second one
    int At(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? -1 : owner[y * w + x]; }
    bool Covered(int x, int y) const { return At(x, y) >= 0; }
};

class PalvinSpotReport : public ::testing::TestWithParam<bool> {};

TEST_P(PalvinSpotReport, OverlapsAndGapsOfTheRacetrackOutlines)
{
    const bool doubleZero = GetParam();
    const layouts::LayoutBoard table = layouts::MakeBoardPALVIN(doubleZero);
    // The numbers and splits: enabled spots of the racetrack with one or two linked pockets.
    std::vector<const layouts::BoardSpot*> spots;
    for (const layouts::BoardSpot& spot : table.trackSpots)
        if (spot.enabled && !spot.links.empty() && spot.links.size() <= 2)
            spots.push_back(&spot);
    ASSERT_GT(spots.size(), 70u) << "the pockets and their splits";

    Coverage cover;
    cover.w = table.boardW;
    cover.h = table.boardH;
    cover.count.assign(static_cast<size_t>(cover.w * cover.h), 0);
    cover.owner.assign(cover.count.size(), -1);
    cover.second.assign(cover.count.size(), -1);
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (size_t i = 0; i < spots.size(); ++i) {
        const board::Polygon outline = OutlineOf(*spots[i]);
        for (int y = 0; y < cover.h; ++y) {
            spans.clear();
            outline.RowSpans(y, 0, cover.w, spans);
            for (const auto& [from, to] : spans)
                for (int x = from; x < to; ++x) {
                    const size_t p = static_cast<size_t>(y * cover.w + x);
                    if (cover.count[p]++ == 0)
                        cover.owner[p] = static_cast<int>(i);
                    else if (cover.second[p] < 0)
                        cover.second[p] = static_cast<int>(i);
                }
        }
    }

    std::map<std::pair<int, int>, int> overlaps;
    std::map<std::pair<int, int>, int> gaps;
    constexpr int kReach = 3;   // a gap pixel has two different outlines within this many pixels across it
    for (int y = 0; y < cover.h; ++y)
        for (int x = 0; x < cover.w; ++x) {
            const size_t p = static_cast<size_t>(y * cover.w + x);
            if (cover.count[p] >= 2) {
                ++overlaps[{std::min(cover.owner[p], cover.second[p]), std::max(cover.owner[p], cover.second[p])}];
                continue;
            }
            if (cover.count[p] != 0)
                continue;
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                int a = -1, b = -1;
                for (int d = 1; d <= kReach && a < 0; ++d)
                    a = cover.At(x - d * dx, y - d * dy);
                for (int d = 1; d <= kReach && b < 0; ++d)
                    b = cover.At(x + d * dx, y + d * dy);
                if (a >= 0 && b >= 0 && a != b) {
                    ++gaps[{std::min(a, b), std::max(a, b)}];
                    break;
                }
            }
        }

    std::printf("PALVIN racetrack, %s wheel: %zu number and split outlines\n", doubleZero ? "double-zero" : "single-zero",
                spots.size());
    auto print = [&](const char* what, const std::map<std::pair<int, int>, int>& pairs) {
        std::vector<std::pair<int, std::pair<int, int>>> sorted;
        for (const auto& [pair, pixels] : pairs)
            sorted.push_back({pixels, pair});
        std::sort(sorted.rbegin(), sorted.rend());
        std::printf("  %s: %zu pairs\n", what, sorted.size());
        for (const auto& [pixels, pair] : sorted)
            std::printf("    %-16s %-16s %5d px\n", NameOf(*spots[pair.first]).c_str(),
                        NameOf(*spots[pair.second]).c_str(), pixels);
    };
    print("overlaps (pixels in both outlines)", overlaps);
    print("gaps (uncovered pixels between two outlines at most 3 px apart)", gaps);
}

INSTANTIATE_TEST_SUITE_P(Wheels, PalvinSpotReport, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "DoubleZero" : "SingleZero"; });

} // namespace palvin_report
} // namespace
