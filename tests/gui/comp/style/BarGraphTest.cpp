// The bar graph: its scale and bar width by size and row count, and what it draws (frame and axes
// alone without rows, bars of the value in thousandths times the scale, labels staggered on two
// lines), from rows made in memory.
#include "StyleFixture.h"
#include "DataCells.h"

#include "db/TDBDataSet.h"
#include "gui/comp/TDBBarGraph.h"

namespace styletest {
namespace {

// Rows of (label, value) under the columns "NAME" and "AMOUNT".
void Fill(TDBDataSet& data, const std::vector<std::pair<std::string, int32_t>>& rows)
{
    std::vector<TDBDataSet::Row> made;
    for (const auto& [label, value] : rows)
        made.push_back({TextCell(label), NumberCell(value)});
    data.SetRows({{"NAME", "NAME"}, {"AMOUNT", "AMOUNT"}}, std::move(made));
}

class BarGraphTest : public StyleTest {
protected:
    void Tall()
    {
        canvas = std::make_unique<guitest::Canvas>(320, 300);
        ASSERT_TRUE(canvas->Ok());
        graphics.setTarget(canvas->Renderer(), 320, 300);
        loader.SetRenderer(canvas->Renderer());
        top.setDimension(gcn::Rectangle(0, 0, 320, 300));
    }
};

TEST_F(BarGraphTest, ScaleAndBarWidthFollowTheSizeAndTheRows)
{
    struct Case {
        int w, h;
        int64_t rows;
        int scale, barWidth;
    } cases[] = {
        {250, 250, 4, 2, 50},
        {250, 150, 1, 1, 200},
        {250, 50, 4, 100, 50},    // too low for a plot: the scale 100
        {250, 250, 300, 2, 0},    // more rows than pixels
        {250, 250, 0, 2, 10},
        {40, 250, 4, 2, 10},      // no room between the axes
    };
    TDBDataSet data;
    for (const Case& c : cases) {
        TDBBarGraph graph(&data, nullptr, 0, 0, c.w, c.h);
        EXPECT_EQ(graph.Scale(), c.scale) << c.w << " x " << c.h;
        EXPECT_EQ(graph.BarWidth(c.rows), c.barWidth) << c.w << " x " << c.h << ", " << c.rows << " rows";
    }
}

TEST_F(BarGraphTest, DrawsTheFrameAxesBarsAndStaggeredLabels)
{
    Tall();
    const Colour grey{0xA3, 0xA3, 0xA3, 255};
    const Colour white{255, 255, 255, 255};
    const Colour green{0xA3, 0xFF, 0xA3, 255};
    TDBDataSet data;
    TDBBarGraph graph(&data, &top, 0, 0, 250, 250);
    graph.SetLabelField("NAME");
    graph.SetValueField("AMOUNT");

    // No rows: frame and axes on the grey field, nothing else.
    guitest::Shot empty = Draw();
    EXPECT_TRUE(guitest::RegionIs(empty, SDL_Rect{0, 0, 250, 1}, kBlack, 0));
    EXPECT_TRUE(guitest::RegionIs(empty, SDL_Rect{249, 0, 1, 250}, kBlack, 0));
    EXPECT_TRUE(guitest::RegionIs(empty, SDL_Rect{20, 20, 1, 220}, kBlack, 0)) << "the upright axis";
    EXPECT_TRUE(guitest::RegionIs(empty, SDL_Rect{10, 230, 220, 1}, kBlack, 0)) << "the base axis";
    EXPECT_TRUE(guitest::RegionIs(empty, SDL_Rect{21, 1, 227, 228}, grey, 0)) << "nothing in the plot";

    graphics.setFont(&font);
    Fill(data, {{"A", 1500}, {"B", 20000}, {"C", 0}, {"D", 60000}});
    guitest::Shot shot = Draw();
    shot.Save("bar_graph");
    // Scale 2, base 220, bars 50 wide from x 30: 1500 is 3 pixels, 20000 is 40.
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{30, 217, 50, 3}, white, 0));
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{45, 205, 30, 12}, grey, 0)) << "no higher";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{80, 180, 2, 40}, white, 0)) << "the outer bar";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{82, 182, 46, 36}, green, 0)) << "the inner bar";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{195, 102, 33, 116}, green, 0)) << "D's bar, 120 high (its label over its left part)";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{182, 95, 46, 4}, grey, 0));
    // Labels centred on x + 8: the first, third, ... at y 100, the others 10 lower.
    const SDL_Rect aArea{30, 90, 50, 40};
    const SDL_Rect bArea{80, 90, 50, 40};
    const SDL_Rect a = guitest::InkBox(shot, grey, 8, &aArea);
    const SDL_Rect b = guitest::InkBox(shot, grey, 8, &bArea);
    EXPECT_EQ(a.y, 100);
    EXPECT_EQ(b.y, 110);
    EXPECT_EQ(a.x + a.w / 2, 38);
    EXPECT_EQ(b.x + b.w / 2, 88);
}

} // namespace
} // namespace styletest
