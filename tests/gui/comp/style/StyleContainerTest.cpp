// The style container: keys and button codes turned into the panel's action ids, the background
// image cut and placed or stretched, the magenta no-fill rule, and the image references it holds.
#include "StyleFixture.h"

#include "gui/comp/TStyleContainer.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/TMYSDLInput.h"

#include <guichan/actionevent.hpp>
#include <guichan/key.hpp>
#include <guichan/keyevent.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace styletest;
using guitest::RegionIs;

namespace {

// Checks how a style container turns key values into action ids and runs its own action with them,
// and how it draws and holds its background image. The key tests go from the bare table lookup to
// keyPressed, then to an event pushed through the input and GUI objects, with a recording panel
// noting what arrives. The drawing tests render into the canvas and compare pixel boxes. A key
// value carries x in its upper 16 bits and y in its lower 16, so (2, 5) is 0x20005; the shift is
// unsigned, as 0xffff would overflow an int.
int KeyValue(int x, int y) { return static_cast<int>((static_cast<uint32_t>(x) << 16) | static_cast<uint32_t>(y)); }

// A panel that notes the actions it is asked to run.
class Panel : public TStyleContainer {
public:
    Panel(gcn::Container* parent, int x, int y, int w, int h) : TStyleContainer(parent, x, y, w, h, nullptr) {}
    // Id and source are appended together, so the same index in both vectors belongs to one
    // action. The source pointers are only compared, not owned.
    void action(const gcn::ActionEvent& event) override
    {
        ids.push_back(event.getId());
        sources.push_back(event.getSource());
    }
    std::vector<std::string> ids;
    std::vector<gcn::Widget*> sources;
};

struct KeyRow {
    int x, y;
    const char* id;   // empty: no action
};

// Every key with a button, and keys without one.
const KeyRow kKeyRows[] = {
    // Number keys where the board's cells are: 3, 2, 1 in the first column, top to bottom.
    {2, 1, "btn3"}, {2, 3, "btn2"}, {2, 5, "btn1"}, {4, 1, "btn6"}, {12, 3, "btn17"}, {24, 1, "btn36"},
    {24, 3, "btn35"}, {24, 5, "btn34"}, {0, 3, "btn0"},
    // The rest of the board.
    {25, 1, "btn2to1_1"}, {25, 3, "btn2to1_2"}, {25, 5, "btn2to1_3"}, {3, 7, "btn1-18"}, {7, 7, "btnEven"},
    {11, 7, "btnBlack"}, {15, 7, "btnRed"}, {19, 7, "btnOdd"}, {23, 7, "btn19-36"}, {5, 8, "btn1st12"},
    {13, 8, "btn2nd12"}, {21, 8, "btn3rd12"},
    // Cabinet and special buttons, the code in both halves.
    {110, 110, "btnHelp"}, {111, 111, "btnDenomi"}, {112, 112, "btnPay"}, {113, 113, "btnDenomiPlus"},
    {114, 114, "btnDenomiMinus"}, {118, 118, "btnLang"}, {210, 210, "btnBigSeries"}, {212, 212, "btnOrphans"},
    {214, 214, "btnSeries58"}, {216, 216, "btnNeighb"}, {217, 217, "btnNeighb1"}, {218, 218, "btnClear"},
    {220, 220, "btnRepeat"}, {222, 222, "btnChip"}, {224, 224, "btnLock"}, {226, 226, "btnZerroGame"},
    {228, 228, "btnMem"}, {230, 230, "btnMax"}, {232, 232, "btnStart"}, {233, 233, "btnBet"},
    {234, 234, "btnChip1"}, {235, 235, "btnChip2"}, {236, 236, "btnChip3"}, {237, 237, "btnChip4"},
    {238, 238, "btnChip5"}, {239, 239, "btnChip6"}, {240, 240, "btnNeighb1"}, {241, 241, "btnJugada"},
    {242, 242, "btnApuesta"}, {243, 243, "btnRiesgo"}, {244, 244, "btnCobrar"}, {245, 245, "btnUndo"},
    // Sub-codes.
    {241, 1, "btnAutoJugadaOn"}, {241, 2, "btnAutoJugadaOff"}, {243, 1, "btnAutoRiesgoOn"},
    {243, 2, "btnAutoRiesgoOff"}, {244, 1, "btnAutoCobrarOn"}, {244, 2, "btnAutoCobrarOff"},
    {246, 1, "btnService"}, {246, 2, "btnPayout"}, {246, 3, "btnInfo"}, {246, 4, "btnGameSelect"},
    {246, 5, "btnGambleRed"}, {246, 6, "btnGambleBlack"}, {246, 7, "btnSpin"}, {246, 8, "btnAutoSpin"},
    // Nothing: ordinary keys, gaps of the grid, codes with the wrong sub-code, a sign-extended row.
    {0, 0, ""}, {0, 'a', ""}, {0, 13, ""}, {1, 1, ""}, {2, 2, ""}, {26, 1, ""}, {25, 7, ""}, {246, 9, ""},
    {246, 0, ""}, {246, 246, ""}, {217, 0, ""}, {242, 1, ""}, {115, 115, ""}, {2, 0xffff, ""}, {0xffff, 0xffff, ""},
};

TEST(StyleContainerKeys, EveryKeyOfTheTable)
{
    for (const KeyRow& row : kKeyRows)
        EXPECT_EQ(TStyleContainer::ActionIdOfKey(KeyValue(row.x, row.y)), row.id)
            << "key (" << row.x << ", " << row.y << ")";
}

// Scans 31 x 11 keys and counts the ids that are "btn" followed by digits alone. With 37 different
// ids and a count of one for each of 0 to 36, no number is missing or sits on two cells.
TEST(StyleContainerKeys, EachNumberHasOneKeyOnTheBoardGrid)
{
    std::map<std::string, int> seen;
    for (int x = 0; x <= 30; ++x)
        for (int y = 0; y <= 10; ++y) {
            const std::string id = TStyleContainer::ActionIdOfKey(KeyValue(x, y));
            // The length test comes first, so id[3] exists when it is read. "btnRed" fails at the
            // digit test, and "btn1-18" or "btn1st12" at the search for a character that is not a
            // digit.
            if (id.size() > 3 && id.compare(0, 3, "btn") == 0 && std::isdigit(static_cast<unsigned char>(id[3])) &&
                id.find_first_not_of("0123456789", 3) == std::string::npos)
                ++seen[id];
        }
    // The size is checked before the loop below, because seen[...] inserts a zero entry for a
    // number that was not found and would change it.
    EXPECT_EQ(seen.size(), 37u);
    for (int n = 0; n <= 36; ++n)
        EXPECT_EQ(seen["btn" + std::to_string(n)], 1) << n;
}

TEST(StyleContainerKeys, AKeyWithAButtonRunsThePanelsActionAtOnce)
{
    Panel panel(nullptr, 0, 0, 100, 100);
    for (const KeyRow& row : {KeyRow{11, 7, "btnBlack"}, KeyRow{1, 1, ""}, KeyRow{240, 240, "btnNeighb1"}}) {
        gcn::KeyEvent event(&panel, false, false, false, false, gcn::KeyEvent::PRESSED, false,
                            gcn::Key(KeyValue(row.x, row.y)));
        // One panel serves all the rows, so each row is judged by how much the list grew, not by
        // its total length.
        const size_t before = panel.ids.size();
        panel.keyPressed(event);
        // The event stays unconsumed in both cases, whether the key has a button or not.
        EXPECT_FALSE(event.isConsumed());
        if (*row.id == '\0') {
            EXPECT_EQ(panel.ids.size(), before);
            continue;
        }
        // An ASSERT, since back() on an empty vector is undefined; a missing action ends the test
        // here.
        ASSERT_EQ(panel.ids.size(), before + 1);
        EXPECT_EQ(panel.ids.back(), row.id);
        EXPECT_EQ(panel.sources.back(), &panel);
    }
}

// The board key as the input object delivers it, to the panel the GUI sends keys to.
TEST(StyleContainerKeys, ABoardKeyReachesThePanelThroughTheGuiObject)
{
    gcn::Container top;
    top.setDimension(gcn::Rectangle(0, 0, 200, 200));
    Panel panel(&top, 10, 10, 100, 100);
    gcn::TMYSDLInput input;
    gcn::TGui gui;
    gui.setInput(&input);
    gui.setTop(&top);
    gui.setKeyReceiver(&panel);
    SDL_Event press{};
    press.type = SDL_USEREVENT;
    press.user.code = 0x20001;
    // The two data pointers carry plain numbers, the x and the y of the key. Here they are 2 and
    // 5, the cell that the table above gives as btn1.
    press.user.data1 = reinterpret_cast<void*>(intptr_t{2});
    press.user.data2 = reinterpret_cast<void*>(intptr_t{5});
    input.pushInput(press);
    // A single logic pass takes the queued event through to the panel, and the comparison at the
    // end also fails if the action ran twice.
    gui.logic();
    gui.setKeyReceiver(nullptr);
    gui.setTop(nullptr);
    EXPECT_EQ(panel.ids, std::vector<std::string>{"btn1"});
}

TEST(StyleContainerSetup, ChildrenFlagsChangeOnTheChildrenOnly)
{
    Panel panel(nullptr, 0, 0, 100, 100);
    gcn::Container a, b;
    panel.add(&a);
    panel.add(&b);
    const gcn::Widget* children[] = {&a, &b};
    // This comes before the children are hidden and disabled, because isFocusable answers false
    // for a widget in either state and the check would then prove nothing.
    panel.SetChildrenFocusable(true);
    for (const gcn::Widget* child : children)
        EXPECT_TRUE(child->isFocusable());   // only while visible and enabled
    panel.SetChildrenVisible(false);
    panel.SetChildrenEnabled(false);
    panel.SetChildrenTabIn(false);
    for (const gcn::Widget* child : children) {
        EXPECT_FALSE(child->isVisible());
        EXPECT_FALSE(child->isEnabled());
        EXPECT_FALSE(child->isTabInEnabled());
    }
    // The panel keeps its own flags: still visible, enabled and in the tab order, and not made
    // focusable by the call for its children.
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(panel.isEnabled());
    EXPECT_FALSE(panel.isFocusable());
    EXPECT_TRUE(panel.isTabInEnabled());
    // Both children are declared after the panel and so are destroyed before it; they are taken
    // out while all three still exist.
    panel.remove(&a);
    panel.remove(&b);
}

// ---- drawing ----------------------------------------------------------------------------------

class StyleContainerDrawing : public StyleTest {
protected:
    // An image of w x h: its first cutColumns columns red, the rest green, owned by the cache's
    // counting like a loaded one (one reference, the test's).
    gcn::TImage* TwoColourImage(int w, int h, int cutColumns)
    {
        // The whole surface is filled green first and the red strip is painted over its left edge;
        // in the other order the green would cover the strip.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 200, 0, 255));
        const SDL_Rect left{0, 0, cutColumns, h};
        SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 200, 0, 0, 255));
        SDL_Texture* t = SDL_CreateTextureFromSurface(canvas->Renderer(), s);
        // The texture has its own copy of the pixels, so the surface can go at once.
        SDL_FreeSurface(s);
        auto* image = new gcn::SDLTexture(t, true);
        // This is the reference the caller has to give back with TImage::Release.
        gcn::TImage::AddRef(image);
        return image;
    }
};

// A width or height of -1 leaves that size open. An open source size runs to the image's edge; an
// open destination size is that of the cut piece, or with stretch the rest of the panel.
struct GeometryCase {
    const char* name;
    gcn::Rectangle source;
    gcn::Rectangle destination;
    bool stretch;
    SDL_Rect drawn;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class BackgroundGeometry : public StyleContainerDrawing, public ::testing::WithParamInterface<GeometryCase> {};

// A 100 x 50 image (its first 10 columns red) in a 300 x 200 panel.
TEST_P(BackgroundGeometry, TheImageIsCutAndPlaced)
{
    const GeometryCase& c = GetParam();
    gcn::TImage* image = TwoColourImage(100, 50, 10);
    {
        // The inner block destroys the panel, and with it the panel's hold on the image, before
        // the test releases its own reference.
        Panel panel(&top, 0, 0, 300, 200);
        panel.SetBackgroundImage(image, c.source);
        panel.SetBackgroundDestRect(c.destination);
        panel.SetStretchBackground(c.stretch);
        const guitest::Shot shot = Draw();
        shot.Save(std::string("container_") + c.name);
        // The box also shows that the panel paints no fill of its own: that would give 300 x 200
        // instead of the image's size.
        const SDL_Rect ink = guitest::InkBox(shot, kBlack);
        EXPECT_EQ(ink.x, c.drawn.x) << ink;
        EXPECT_EQ(ink.y, c.drawn.y) << ink;
        EXPECT_EQ(ink.w, c.drawn.w) << ink;
        EXPECT_EQ(ink.h, c.drawn.h) << ink;
        // Only a cut that starts at column 10 or later removes the whole red strip, so the uncut
        // case skips the colour check.
        if (c.source.x >= 10) {
            EXPECT_TRUE(RegionIs(shot, c.drawn, Colour{0, 200, 0, 255}, 4)) << "the red columns are cut off";
        }
    }
    gcn::TImage::Release(image);
}

// The left cut leaves 100 - 10 = 90 columns. Stretched from (5, 5) in the 300 x 200 panel, the
// open sizes become 295 and 195, while a given width of 40 stays 40. The last case doubles a 40 x
// 20 piece to 80 x 40 without the stretch flag. The names become test names and screenshot names,
// so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundGeometry,
    ::testing::Values(
        GeometryCase{"WholeImageAtItsSize", {0, 0, -1, -1}, {0, 0, -1, -1}, false, {0, 0, 100, 50}},
        GeometryCase{"CutFromTheLeftAndMoved", {10, 0, -1, -1}, {5, 5, -1, -1}, false, {5, 5, 90, 50}},
        GeometryCase{"CutAndStretchedToThePanel", {10, 0, -1, -1}, {5, 5, -1, -1}, true, {5, 5, 295, 195}},
        GeometryCase{"StretchOnlyWhereTheSizeIsOpen", {10, 0, -1, -1}, {5, 5, 40, -1}, true, {5, 5, 40, 195}},
        GeometryCase{"SourceRectangleScaledIntoTheDestination", {20, 10, 40, 20}, {50, 60, 80, 40}, false,
                     {50, 60, 80, 40}}),
    [](const ::testing::TestParamInfo<GeometryCase>& info) { return info.param.name; });

struct FillCase {
    const char* name;
    gcn::Color background;
    bool opaque;
    bool filled;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class BackgroundFill : public StyleContainerDrawing, public ::testing::WithParamInterface<FillCase> {};

TEST_P(BackgroundFill, MagentaAtFullAlphaMeansNoFill)
{
    const FillCase& c = GetParam();
    Panel panel(&top, 20, 20, 100, 60);
    panel.setBackgroundColor(c.background);
    panel.setOpaque(c.opaque);
    const guitest::Shot shot = Draw();
    const SDL_Rect ink = guitest::InkBox(shot, kBlack, 8);
    // With no fill expected the ink box is empty, and there is no colour or edge left to check.
    if (!c.filled) {
        EXPECT_EQ(ink.w, 0) << ink;
        return;
    }
    // Fills are drawn at the graphics' alpha, the colour's own alpha aside.
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{20, 20, 100, 60}, Colour{c.background.r, c.background.g, c.background.b, 255}));
    // The panel stands 20 pixels in from the canvas corner, so a fill that spills over any of its
    // four sides shows up here.
    EXPECT_TRUE(guitest::NothingOutside(shot, SDL_Rect{20, 20, 100, 60}, kBlack));
}

// The first two rows differ only in the alpha, 255 against 128, and the last two only in the
// opaque flag, so each pair pins one condition.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundFill,
    ::testing::Values(FillCase{"OpaqueMagentaFillsNothing", gcn::Color(255, 0, 255, 255), true, false},
                      FillCase{"MagentaWithAnotherAlphaFills", gcn::Color(255, 0, 255, 128), true, true},
                      FillCase{"AnotherColourFills", gcn::Color(0, 0, 255, 255), true, true},
                      FillCase{"NotOpaqueFillsNothing", gcn::Color(0, 0, 255, 255), false, false}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

TEST_F(StyleContainerDrawing, TheContainerHoldsOneReferenceWhileTheImageIsSet)
{
    gcn::TImage* image = gcn::TImage::LoadCached("sliderButtonN.png");
    gcn::TImage* other = gcn::TImage::LoadCached("sliderButtonP.png");
    ASSERT_NE(image, nullptr);
    ASSERT_NE(other, nullptr);
    {
        Panel panel(nullptr, 0, 0, 100, 100);
        panel.SetBackgroundImage(image);
        // One reference is the test's from LoadCached and one is the panel's. Setting the same
        // image again must leave it at 2, so the panel may not simply add another.
        EXPECT_EQ(image->getRefCount(), 2);
        panel.SetBackgroundImage(image);
        EXPECT_EQ(image->getRefCount(), 2) << "the same image again";
        panel.SetBackgroundImage(other, 4, 6);
        EXPECT_EQ(image->getRefCount(), 1);
        EXPECT_EQ(other->getRefCount(), 2);
        EXPECT_EQ(panel.GetBackgroundDestRect().x, 4);
        EXPECT_EQ(panel.GetBackgroundDestRect().y, 6);
        panel.SetBackgroundImage(nullptr);
        EXPECT_EQ(other->getRefCount(), 1);
        // The image is set once more so that the panel is destroyed while holding it; the count
        // after the block shows that the destructor releases it.
        panel.SetBackgroundImage(other);
    }
    EXPECT_EQ(other->getRefCount(), 1) << "given back with the container";
    gcn::TImage::Release(image);
    gcn::TImage::Release(other);
}

} // namespace
