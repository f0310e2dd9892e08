// The data grid over rows made in memory: selection and paging at the ends, the key value handed to
// the selection callback, the columns (rest-of-strip width, refused alignments, automatic columns),
// touch drag and fling on the manual clock, and what it draws: rows in their colours, colour rules,
// the bold row, the trailing blank row, the header's lines, its pressed look and its cached captions.
#include "StyleFixture.h"
#include "DataCells.h"

#include "support/gui/CountedGesture.h"

#include "db/TDBDataSet.h"
#include "gui/comp/TDBGrid.h"
#include "gui/gcn/TKeyEvent.h"

#include <guichan/actionlistener.hpp>
#include <guichan/key.hpp>
#include <guichan/keyinput.hpp>
#include <guichan/mouseevent.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace styletest {
namespace {

// Rows "R00", "R01", ... under K, their number under N and an empty STATE.
void FillGridRows(TDBDataSet& data, int count)
{
    std::vector<TDBDataSet::Row> rows;
    for (int i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "R%02d", i);
        rows.push_back({TextCell(key), NumberCell(i), TextCell("")});
    }
    data.SetRows({{"K", "K"}, {"N", "N"}, {"STATE", "STATE"}}, std::move(rows));
}

class GridListTest : public StyleTest {
protected:
    static constexpr int kHeader = 40;
    static constexpr int kRow = 24;
    // 120 pixels of list: five rows.
    static constexpr int kGridHeight = kHeader + 5 * kRow;

    void MakeGrid(int rows)
    {
        FillGridRows(data, rows);
        grid = std::make_unique<TDBGrid>(&top, &data, kHeader, kRow, 0, 0, 300, kGridHeight, &font);
        grid->AddSimpleColumn("Key", "K", 100, gcn::Graphics::LEFT, false);
        grid->AddSimpleColumn("Num", "N", -1, gcn::Graphics::RIGHT, false);
        data.SetSelectionColumn("K");
        grid->SetSelectionCallback(
            [this](void* user, const TDBDataSet::FieldValue* key) {
                EXPECT_EQ(user, this);
                calls.push_back(key != nullptr ? std::optional<std::string>(key->text) : std::nullopt);
                return 0L;
            },
            this);
    }
    void TearDown() override
    {
        grid.reset();
        StyleTest::TearDown();
    }

    // One gesture step on the list, starting at list-relative y; whether the list took it.
    bool Gesture(int phase, int startY, int totalY, double speedY = 0.0, int startX = 50)
    {
        TDBGridListBox* list = grid->GetListPart();
        int ax = 0, ay = 0;
        list->getAbsolutePosition(ax, ay);
        auto* g = new guitest::CountedGesture(deletions);
        g->phase = phase;
        g->startX = ax + startX;
        g->startY = ay + startY;
        g->totalY = totalY;
        g->speedY = speedY;
        gcn::TKeyEvent event(list, false, false, false, false, gcn::KeyInput::RELEASED, false, gcn::Key(10000), g);
        list->keyReleased(event);
        g->Release();
        return event.isConsumed();
    }
    // A press and a release after totalY pixels at speedY, without moves in between.
    void Flick(int totalY, double speedY)
    {
        Gesture(TouchGesture::PRESSED, 60, 0);
        Gesture(TouchGesture::RELEASED, 60, totalY, speedY);
    }

    TDBDataSet data;
    std::unique_ptr<TDBGrid> grid;
    std::vector<std::optional<std::string>> calls;
    int deletions = 0;
    MyUtils::InstalledClock clock{100000};
};

TEST_F(GridListTest, SelectionAndPagingFollowTheRowAndClampAtTheEnds)
{
    MakeGrid(30);
    ASSERT_EQ(grid->GetVisibleRowCount(), 5);
    enum Op { Row, Prev, Next, PrevPage, NextPage, First, Last };
    struct Case {
        int64_t selected, top;   // before
        Op op;
        int64_t row;             // for Row
        int64_t wantSelected, wantTop;
    } cases[] = {
        {-1, 0, Row, -5, 0, 0},          // below 0: the first row
        {-1, 0, Row, 99, 29, 25},        // past the end: the last row, at the bottom of the page
        {4, 0, Next, 0, 5, 1},           // down across the page: one row on
        {5, 1, Prev, 0, 4, 1},           // up within the page: the page stays
        {5, 5, Prev, 0, 4, 4},           // up across the page top
        {10, 8, NextPage, 0, 15, 11},
        {15, 11, PrevPage, 0, 10, 10},
        {27, 25, NextPage, 0, 29, 25},   // clamped to the last row
        {2, 0, PrevPage, 0, 0, 0},       // clamped to the first row
        {3, 0, Last, 0, 29, 25},
        {29, 25, First, 0, 0, 0},
    };
    for (const Case& c : cases) {
        grid->SelectRow(c.selected);
        grid->SetTopRow(c.top);
        switch (c.op) {
        case Row: grid->SelectRow(c.row); break;
        case Prev: grid->SelectPreviousRow(); break;
        case Next: grid->SelectNextRow(); break;
        case PrevPage: grid->SelectPreviousPage(); break;
        case NextPage: grid->SelectNextPage(); break;
        case First: grid->SelectFirstRow(); break;
        case Last: grid->SelectLastRow(); break;
        }
        EXPECT_EQ(grid->GetSelectedRow(), c.wantSelected) << "from " << c.selected << " / " << c.top << ", op " << c.op;
        EXPECT_EQ(grid->GetTopRow(), c.wantTop) << "from " << c.selected << " / " << c.top << ", op " << c.op;
    }
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::optional<std::string>("R00")) << "every selection calls back with its key";
}

TEST_F(GridListTest, PagingOnSmallResults)
{
    struct Case {
        int rows;
        int64_t lastSelected, lastTop;   // after SelectLastRow
        int64_t pageSelected;            // after SelectFirstRow, SelectNextPage
    } cases[] = {
        {0, -1, 0, -1},
        {1, 0, 0, 0},
        {5, 4, 0, 4},    // exactly a page
        {6, 5, 1, 5},    // a page and one row
    };
    for (const Case& c : cases) {
        calls.clear();
        MakeGrid(c.rows);
        grid->SelectLastRow();
        EXPECT_EQ(grid->GetSelectedRow(), c.lastSelected) << c.rows << " rows";
        EXPECT_EQ(grid->GetTopRow(), c.lastTop) << c.rows << " rows";
        grid->SelectFirstRow();
        EXPECT_EQ(grid->GetTopRow(), 0) << c.rows << " rows";
        grid->SelectNextPage();
        EXPECT_EQ(grid->GetSelectedRow(), c.pageSelected) << c.rows << " rows";
        ASSERT_EQ(calls.size(), 3u);
        if (c.rows == 0)
            EXPECT_EQ(calls.back(), std::nullopt) << "no row: the callback gets no key value";
        else
            EXPECT_EQ(calls.back(), std::optional<std::string>(c.rows == 1 ? "R00" : "R0" + std::to_string(c.pageSelected)));
    }
}

TEST_F(GridListTest, APressSelectsTheRowUnderItAndFiresTheListsAction)
{
    MakeGrid(30);
    struct Counter : gcn::ActionListener {
        void action(const gcn::ActionEvent&) override { ++count; }
        int count = 0;
    } listener;
    TDBGridListBox* list = grid->GetListPart();
    list->addActionListener(&listener);
    grid->SetTopRow(3);
    gcn::MouseEvent press(list, false, false, false, false, gcn::MouseEvent::PRESSED, gcn::MouseEvent::LEFT, 30,
                          2 * kRow + 5, 1);
    list->mousePressed(press);
    EXPECT_EQ(grid->GetSelectedRow(), 5) << "the third row of the page";
    EXPECT_EQ(calls.back(), std::optional<std::string>("R05"));
    EXPECT_EQ(listener.count, 1);
    gcn::MouseEvent right(list, false, false, false, false, gcn::MouseEvent::PRESSED, gcn::MouseEvent::RIGHT, 30, 5, 1);
    list->mousePressed(right);
    EXPECT_EQ(grid->GetSelectedRow(), 5) << "the right button selects nothing";
    // A key without a key field: the callback still comes, without a value.
    data.SetSelectionColumn("NO_SUCH");
    gcn::KeyEvent down(list, false, false, false, false, gcn::KeyInput::PRESSED, false, gcn::Key(gcn::Key::DOWN));
    list->keyPressed(down);
    EXPECT_TRUE(down.isConsumed());
    EXPECT_EQ(grid->GetSelectedRow(), 6);
    EXPECT_EQ(calls.back(), std::nullopt);
    list->removeActionListener(&listener);
}

TEST_F(GridListTest, ColumnsTakeTheRestOfTheStripRefuseOddAlignmentsAndFollowTheDataSet)
{
    MakeGrid(3);
    EXPECT_EQ(grid->GetHeaderButton(1)->getX(), 100);
    EXPECT_EQ(grid->GetHeaderButton(1)->getWidth(), 198) << "the strip is the grid less its frame";
    EXPECT_EQ(grid->AddSimpleColumn("Beyond", "N", 50, gcn::Graphics::LEFT, false), 0);
    EXPECT_EQ(grid->GetHeaderButton(2)->getX(), 298) << "after the column that took the rest";
    EXPECT_EQ(grid->AddSimpleColumn("Odd", "N", 50, 3, false), -1);
    EXPECT_EQ(grid->GetColumns().size(), 3u);
    for (int column : {0, 4})
        EXPECT_THROW(grid->SetColumnCaption(column, "x"), std::out_of_range) << column;
    grid->SetColumnCaption(1, "First");
    EXPECT_EQ(grid->GetHeaderButton(0)->getCaption(), "First");

    // Automatic columns: one per data-set column, its alias as caption and field.
    TDBGrid automatic(&top, &data, kHeader, kRow, 0, 0, 700, kGridHeight, &font);
    automatic.mAutoColumns = 1;
    EXPECT_EQ(automatic.mColumnsReady, 0);
    ASSERT_EQ(automatic.Open(), 0);
    ASSERT_EQ(automatic.GetColumns().size(), 3u);
    EXPECT_EQ(automatic.GetHeaderButton(2)->getCaption(), "STATE");
    EXPECT_EQ(automatic.GetColumns()[2].field, "STATE");
    EXPECT_EQ(automatic.GetColumns()[2].width, 200);
    EXPECT_EQ(automatic.GetCellText(1, 0), "R01");
    EXPECT_EQ(automatic.mColumnsReady, 1);
    TDBDataSet none;
    TDBGrid empty(&top, &none, kHeader, kRow, 0, 0, 300, kGridHeight, &font);
    empty.mAutoColumns = 1;
    EXPECT_EQ(empty.Open(), -1) << "no columns to show";
    TDBGrid frameOnly(&top, nullptr, kHeader, kRow, 0, 0, 300, kGridHeight, &font);
    EXPECT_EQ(frameOnly.Open(), -1);
    EXPECT_EQ(frameOnly.AddSimpleColumn("Key", "K", 100, 0, false), -1);
    EXPECT_EQ(frameOnly.SelectNextRow(), -1);
}

TEST_F(GridListTest, ADragScrollsOneRowPerRowBoundaryCrossed)
{
    MakeGrid(30);
    grid->SetTopRow(10);
    // Pressed on the fifth row of the page (110 / 24 = 4), then up: 100 (4), 90 (3), 65 (2), 40 (1), 30 (1).
    ASSERT_TRUE(Gesture(TouchGesture::PRESSED, 110, 0));
    for (int total : {-10, -20, -45, -70, -80})
        Gesture(TouchGesture::MOVING_UP, 110, total);
    EXPECT_EQ(grid->GetTopRow(), 13) << "three boundaries crossed";
    for (int phase : {TouchGesture::MOVING_LEFT, TouchGesture::MOVING_RIGHT})
        Gesture(phase, 110, -200);
    EXPECT_EQ(grid->GetTopRow(), 13) << "sideways moves scroll nothing";
    Gesture(TouchGesture::MOVING_DOWN, 110, -60);   // 50: row 2
    EXPECT_EQ(grid->GetTopRow(), 12);
    Gesture(TouchGesture::RELEASED, 110, -60, 50.0);
    EXPECT_FALSE(grid->GetListPart()->IsFlinging()) << "too slow for a fling";

    // The page stops at its ends.
    grid->SetTopRow(25);
    Gesture(TouchGesture::PRESSED, 110, 0);
    Gesture(TouchGesture::MOVING_UP, 110, -30);
    EXPECT_EQ(grid->GetTopRow(), 25) << "the last page";
    grid->SetTopRow(0);
    Gesture(TouchGesture::PRESSED, 10, 0);
    Gesture(TouchGesture::MOVING_DOWN, 10, 30);
    EXPECT_EQ(grid->GetTopRow(), 0);
    // A gesture that began outside the list is not the list's.
    EXPECT_FALSE(Gesture(TouchGesture::PRESSED, 10, 0, 0.0, 400));
}

TEST_F(GridListTest, AFlingEasesOutOverItsTimeAndStopsAtTheEnds)
{
    MakeGrid(1000);
    TDBGridListBox* list = grid->GetListPart();
    // Where a flick starts a fling: faster than 100 px/s over more than a row.
    struct Start {
        int totalY;
        double speedY;
        bool fling;
    } starts[] = {{100, 100.0, false}, {kRow, 1000.0, false}, {kRow + 1, 101.0, true}, {-100, -100.5, true}};
    for (const Start& s : starts) {
        Flick(s.totalY, s.speedY);
        EXPECT_EQ(list->IsFlinging(), s.fling) << s.totalY << " px at " << s.speedY;
    }

    // Down at 1000 px/s from row 500: 1200 px at most, less and less per ms.
    struct Step {
        uint32_t ms;
        int64_t top;
        bool running;
    } steps[] = {{0, 500, true}, {600, 123, true}, {1200, 63, false}};
    grid->SetTopRow(500);
    const uint32_t start = MyUtils::GetTicks();
    Flick(100, 1000.0);
    ASSERT_TRUE(list->IsFlinging());
    for (const Step& s : steps) {
        clock.SetTicks(start + s.ms);
        list->FlingStep();
        EXPECT_EQ(grid->GetTopRow(), s.top) << "at " << s.ms << " ms";
        EXPECT_EQ(list->IsFlinging(), s.running) << "at " << s.ms << " ms";
    }
    // Over after its time: the selection moves the page again.
    grid->SelectRow(300);
    clock.Advance(500);
    list->FlingStep();
    EXPECT_EQ(grid->GetTopRow(), 296);

    // Toward the first row: stops at 0 and ends.
    grid->SetTopRow(10);
    Flick(100, 1000.0);
    clock.Advance(600);
    list->FlingStep();
    EXPECT_EQ(grid->GetTopRow(), 0);
    EXPECT_FALSE(list->IsFlinging());
    // Toward the end: stops on the last page and ends.
    grid->SetTopRow(990);
    Flick(-100, -1000.0);
    clock.Advance(600);
    list->FlingStep();
    EXPECT_EQ(grid->GetTopRow(), 995);
    EXPECT_FALSE(list->IsFlinging());
    // A press stops a fling.
    Flick(-100, -1000.0);
    Gesture(TouchGesture::PRESSED, 60, 0);
    EXPECT_FALSE(list->IsFlinging());
}

TEST_F(GridListTest, DrawsRowsInTheirColoursWithATrailingBlankRow)
{
    std::vector<TDBDataSet::Row> rows;
    rows.push_back({TextCell("AAAAAAAAAAAAAAAAA"), NumberCell(1), TextCell("")});   // wider than its column
    rows.push_back({TextCell("BB"), NumberCell(2), TextCell("HOT")});
    rows.push_back({TextCell("CC"), NumberCell(3), TextCell("")});
    data.SetRows({{"K", "K"}, {"N", "N"}, {"STATE", "STATE"}}, std::move(rows));
    grid = std::make_unique<TDBGrid>(&top, &data, kHeader, kRow, 0, 0, 300, kGridHeight, &font);
    grid->AddSimpleColumn("Key", "K", 100, gcn::Graphics::LEFT, false);
    grid->AddSimpleColumn("Num", "N", -1, gcn::Graphics::RIGHT, false);
    const Colour red{255, 0, 0, 255};
    grid->AddRowColor("STATE", "HOT", gcn::Color(255, 0, 0));
    grid->AddRowColor("STATE", "", gcn::Color(0, 255, 0));   // an empty text never matches
    grid->SelectRow(1);

    const guitest::Shot shot = Draw();
    shot.Save("grid_rows");
    const Colour rowBg{0xFC, 0xFC, 0xFC, 255};
    const Colour selectedBg{0xFF, 0xFF, 0xD0, 255};
    const Colour grey{0xA3, 0xA3, 0xA3, 255};
    // Rows from list y 4 (screen 44), 24 high; text 2 below the row's top, cells of 10 x 20.
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{6, 48, 88, 16}, kBlack)) << "row 0's key up to its column's edge";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{101, 48, 80, 18}, rowBg)) << "and not over the next column";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{150, 72, 40, 18}, selectedBg)) << "the selected row";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{6, 72, 18, 16}, red)) << "the rule's colour over the selection text";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{6, 96, 18, 16}, kBlack)) << "row 2 in black";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{286, 96, 8, 16}, kBlack)) << "its number at the right";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{102, 120, 180, 18}, rowBg)) << "a blank row after the last";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{150, 142, 40, 16}, grey)) << "and nothing below it";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{150, 140, 40, 1}, kBlack)) << "the blank row's bottom line";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{100, 48, 1, 60}, kBlack)) << "the line between the columns";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{0, 0, 300, 1}, kBlack)) << "the frame";
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{299, 0, 1, kGridHeight}, kBlack));
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{0, kGridHeight - 1, 300, 1}, kBlack));

    // The bold row: only the row it names; the font is normal again after it.
    for (int64_t bold : {3, 2}) {
        font.boldTexts.clear();
        grid->GetListPart()->mBoldRow = bold;
        Draw();
        const std::vector<std::string> want = bold == 3 ? std::vector<std::string>{"CC", "3"}
                                                        : std::vector<std::string>{"BB", "2"};
        EXPECT_EQ(font.boldTexts, want) << "bold row " << bold;
        EXPECT_FALSE(font.bold);
    }
}

TEST_F(GridListTest, HeaderLinesPressedLookAndCachedCaptions)
{
    FillGridRows(data, 0);
    grid = std::make_unique<TDBGrid>(&top, &data, kHeader, kRow, 0, 0, 300, kGridHeight, &font);
    grid->AddColumn("Line1", "Two", "K", 100, gcn::Graphics::LEFT, false);
    grid->AddSimpleColumn("Num", "N", -1, gcn::Graphics::RIGHT, false);
    const Colour teal{0x56, 0x92, 0x92, 255};
    const SDL_Rect upper{1, 1, 100, 20};
    const SDL_Rect lower{1, 21, 100, 20};
    const SDL_Rect second{101, 1, 198, 40};

    const guitest::Shot shot = Draw();
    shot.Save("grid_header");
    // Two lines half a font height above and below the middle (20): 0 and 20 in the button.
    const SDL_Rect line1 = guitest::InkBox(shot, teal, 8, &upper);
    const SDL_Rect line2 = guitest::InkBox(shot, teal, 8, &lower);
    EXPECT_EQ(line1.y, 1);
    EXPECT_EQ(line1.x, 5);
    EXPECT_EQ(line1.w, 50);
    EXPECT_EQ(line2.y, 21);
    EXPECT_EQ(line2.w, 30);
    // One line in the middle, right-aligned 4 from the edge.
    SDL_Rect num = guitest::InkBox(shot, teal, 8, &second);
    EXPECT_EQ(num.y, 11);
    EXPECT_EQ(num.x + num.w, 101 + 198 - 4);

    // Drawn again from the cached renderings; a new caption is rendered once.
    const int renders = font.renders;
    Draw();
    EXPECT_EQ(font.renders, renders);
    grid->SetColumnCaption(2, "Count");
    guitest::Shot renamed = Draw();
    EXPECT_EQ(font.renders, renders + 1);
    num = guitest::InkBox(renamed, teal, 8, &second);
    EXPECT_EQ(num.w, 50) << "the new caption";

    // Pressed: the caption one pixel right and down.
    THeaderButton* button = grid->GetHeaderButton(1);
    gcn::MouseEvent enter(button, false, false, false, false, gcn::MouseEvent::ENTERED, gcn::MouseEvent::LEFT, 5, 5, 1);
    gcn::MouseEvent press(button, false, false, false, false, gcn::MouseEvent::PRESSED, gcn::MouseEvent::LEFT, 5, 5, 1);
    button->mouseEntered(enter);
    button->mousePressed(press);
    const SDL_Rect pressed = guitest::InkBox(Draw(), teal, 8, &second);
    EXPECT_EQ(pressed.y, 12);
    EXPECT_EQ(pressed.x + pressed.w, 101 + 198 - 3);
}

} // namespace
} // namespace styletest
