// The history-button bar: where both constructors put their buttons, what a button shows for its
// entry (captions, the win it keeps, pictures by colour, size and a win of 0, the colour shift),
// clearing, and on a real window that a pressed button of layout 8 keeps its value-0 picture and
// its press reaches the bar's parent as "historyButton".
#include "screen/widgets/TStyleNumberBar2.h"

#include "DrawRecorder.h"
#include "fwk/app/TApplication.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleContainer.h"
#include "gui/gcn/TImage.h"
#include "support/gui/comp/WidgetTest.h"

#include <guichan/actionevent.hpp>
#include <guichan/mouseevent.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using drawrec::SizedImage;

namespace {

// A panel that notes the action ids its children send it.
class Panel : public TStyleContainer {
public:
    Panel() : TStyleContainer(nullptr, 0, 0, 400, 100, nullptr) {}
    // Notes id and sender together, so entry i of ids and entry i of sources belong to the same
    // press, in the order the presses arrived.
    void action(const gcn::ActionEvent& event) override
    {
        ids.push_back(event.getId());
        sources.push_back(event.getSource());
    }
    std::vector<std::string> ids;
    std::vector<gcn::Widget*> sources;
};

// Sets the layout variant for one test and puts the previous one back.
class VariantScope {
public:
    // The initialiser list saves the old variant before the body overwrites it. The destructor
    // puts it back also when an ASSERT returns early, so later tests do not inherit the value.
    explicit VariantScope(int32_t variant) : mSaved(LayoutVariant) { LayoutVariant = variant; }
    ~VariantScope() { LayoutVariant = mSaved; }

private:
    int32_t mSaved;
};

struct Box {
    int x, y, w, h;
    bool operator==(const Box&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and prints a failed Box as, for example,
// "37,10 30x20" instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Box& b) { return os << b.x << "," << b.y << " " << b.w << "x" << b.h; }

Box BoxOf(const TStyleButton2& b) { return {b.getX(), b.getY(), b.getWidth(), b.getHeight()}; }

TEST(NumberBar2Test, BothConstructorsPlaceTheirButtonsInARow)
{
    Panel panel;
    // capacity 4, gap 3, gap after the newest 7, buttons 30 x 20 in a bar 40 high.
    TStyleNumberBar2 trueType(4, 3, 7, 30, 20, 99, 99, false, gcn::Color(1, 2, 3), &panel, 5, 6, 300, 40, nullptr);
    ASSERT_EQ(trueType.GetButtonCount(), 4);
    EXPECT_EQ(trueType.GetCapacity(), 4);
    // x steps by width plus gap: 0 + 30 + 7 = 37 after the newest, then 37 + 30 + 3 = 70 and 70 +
    // 30 + 3 = 103. y is (40 - 20) / 2 = 10. Positions are relative to the bar, so its own 5, 6
    // does not appear.
    const std::vector<Box> expected = {{0, 10, 30, 20}, {37, 10, 30, 20}, {70, 10, 30, 20}, {103, 10, 30, 20}};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(BoxOf(*trueType.GetButton(j)), expected[static_cast<size_t>(j)]) << j;
        EXPECT_EQ(trueType.GetButton(j)->getParent(), &trueType);
        EXPECT_EQ(trueType.GetButton(j)->getActionEventId(), "historyButton");
        EXPECT_EQ(trueType.GetButton(j)->mClickSound, "button_press.wav");
        EXPECT_TRUE(trueType.GetButton(j)->isVisible());
    }

    // The glyph bar's newest button is 40 x 36, centred by its own height.
    TStyleNumberBar2 glyph(3, 3, 7, 30, 20, 40, 36, 0, 0, false, &panel, 0, 50, 300, 40, "Fonts/JackpotTitleSmall");
    ASSERT_EQ(glyph.GetButtonCount(), 3);
    // The wider newest button pushes the others along: 0 + 40 + 7 = 47, then 47 + 30 + 3 = 80. Its
    // y is (40 - 36) / 2 = 2, while the small ones stay at 10.
    EXPECT_EQ(BoxOf(*glyph.GetButton(0)), (Box{0, 2, 40, 36}));
    EXPECT_EQ(BoxOf(*glyph.GetButton(1)), (Box{47, 10, 30, 20}));
    EXPECT_EQ(BoxOf(*glyph.GetButton(2)), (Box{80, 10, 30, 20}));

    // Placed by the layout: all at the corner, unsized.
    TStyleNumberBar2 manual(3, 3, 7, 30, 20, 0, 0, true, gcn::Color(1, 2, 3), &panel, 0, 0, 300, 40, nullptr);
    // With the flag set to true, the constructor makes the buttons but gives them neither place
    // nor size. The check on the width asks just that it is not the 30 passed in, whatever a new
    // button starts with.
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(manual.GetButton(j)->getX(), 0);
        EXPECT_EQ(manual.GetButton(j)->getY(), 0);
        EXPECT_NE(manual.GetButton(j)->getWidth(), 30);
    }

    // A capacity above the ring's is the ring's.
    TStyleNumberBar2 big(80, 0, 0, 10, 10, 0, 0, true, gcn::Color(1, 2, 3), nullptr, 0, 0, 300, 40, nullptr);
    EXPECT_EQ(big.GetButtonCount(), TStyleNumberBar::kEntries);

    // The buttons report to the bar's parent.
    trueType.GetButton(2)->Activate();
    glyph.GetButton(0)->Activate();
    EXPECT_EQ(panel.ids, (std::vector<std::string>{"historyButton", "historyButton"}));
    EXPECT_EQ(panel.sources[0], trueType.GetButton(2));
}

TEST(NumberBar2Test, CaptionShiftsStayOnlyOutsideTheFlatLayouts)
{
    // Expected shift of a pressed caption by variant: 1 turns it off for both kinds of bar, 8 for
    // the TrueType bar alone, and 0 and 3 keep it at 1.
    struct Row {
        int32_t variant;
        int trueTypeShift, glyphShift;
    } rows[] = {{0, 1, 1}, {1, 0, 0}, {8, 0, 1}, {3, 1, 1}};
    for (const Row& row : rows) {
        VariantScope scope(row.variant);
        TStyleNumberBar2 t(2, 0, 0, 10, 10, 0, 0, false, gcn::Color(1, 2, 3), nullptr, 0, 0, 100, 20, nullptr);
        TStyleNumberBar2 g(2, 0, 0, 10, 10, 10, 10, 0, 0, false, nullptr, 0, 0, 100, 20, "Fonts/JackpotTitleSmall");
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(t.GetButton(j)->mPressShiftX, row.trueTypeShift) << row.variant;
            EXPECT_EQ(t.GetButton(j)->mPressShiftY, row.trueTypeShift) << row.variant;
            EXPECT_EQ(g.GetButton(j)->mPressShiftY, row.glyphShift) << row.variant;
        }
    }
}

// One bar with eighteen named pictures: lower case is small, 20 x 20, and upper case large, 30 x
// 30; a leading z marks the set for a win of 0 and a leading p the pressed set. A name in an
// expectation thus tells size, state and colour at once.
class NumberBar2ImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.SetImageRed(&red);
        bar.SetImageGreen(&green);
        bar.SetImageBlack(&black);
        bar.SetImageRedLarge(&redL);
        bar.SetImageGreenLarge(&greenL);
        bar.SetImageBlackLarge(&blackL);
        bar.SetImageZeroRed(&zRed);
        bar.SetImageZeroGreen(&zGreen);
        bar.SetImageZeroBlack(&zBlack);
        bar.SetImageZeroRedLarge(&zRedL);
        bar.SetImageZeroGreenLarge(&zGreenL);
        bar.SetImageZeroBlackLarge(&zBlackL);
        bar.SetImagePressedRed(&pRed);
        bar.SetImagePressedGreen(&pGreen);
        bar.SetImagePressedBlack(&pBlack);
        bar.SetImagePressedRedLarge(&pRedL);
        bar.SetImagePressedGreenLarge(&pGreenL);
        bar.SetImagePressedBlackLarge(&pBlackL);
    }
    static std::string NameOf(const gcn::Image* image)
    {
        return image == nullptr ? "none" : static_cast<const SizedImage*>(image)->Name();
    }
    SizedImage red{20, 20, "red"}, green{20, 20, "green"}, black{20, 20, "black"};
    SizedImage redL{30, 30, "RED"}, greenL{30, 30, "GREEN"}, blackL{30, 30, "BLACK"};
    SizedImage zRed{20, 20, "zred"}, zGreen{20, 20, "zgreen"}, zBlack{20, 20, "zblack"};
    SizedImage zRedL{30, 30, "ZRED"}, zGreenL{30, 30, "ZGREEN"}, zBlackL{30, 30, "ZBLACK"};
    SizedImage pRed{20, 20, "pred"}, pGreen{20, 20, "pgreen"}, pBlack{20, 20, "pblack"};
    SizedImage pRedL{30, 30, "PRED"}, pGreenL{30, 30, "PGREEN"}, pBlackL{30, 30, "PBLACK"};
    // Buttons 30 x 20 in a bar 40 high: centred at y 10.
    TStyleNumberBar2 bar{5, 2, 4, 30, 20, 0, 0, false, gcn::Color(255, 255, 255), nullptr, 0, 0, 300, 40, nullptr};
};

TEST_F(NumberBar2ImagesTest, PicturesFollowColourSizeAndAWinOfZero)
{
    // What the rows pin down: button 0 takes the large set, button 1 the small one; a win of
    // exactly 0 takes the zero set, while -1 does not; layout 8 keeps the zero picture for the
    // pressed state too, where layouts 0 and 1 switch to the pressed one; 40 has no colour, so it
    // gets no picture at all.
    struct Row {
        int32_t variant;
        int number, value;
        bool newest;   // button 0 (large) or button 1 (small)
        const char *normal, *pressed;
    } rows[] = {
        {0, 1, 50, true, "RED", "PRED"},       {0, 1, 50, false, "red", "pred"},
        {0, 0, 50, true, "GREEN", "PGREEN"},   {0, 37, 5, false, "green", "pgreen"},
        {0, 2, 50, true, "BLACK", "PBLACK"},   {0, 2, -1, false, "black", "pblack"},
        {0, 1, 0, true, "ZRED", "PRED"},       {0, 1, 0, false, "zred", "pred"},
        {0, 0, 0, false, "zgreen", "pgreen"},  {0, 11, 0, true, "ZBLACK", "PBLACK"},
        {8, 1, 0, true, "ZRED", "ZRED"},       {8, 29, 0, false, "zblack", "zblack"},
        {8, 37, 0, true, "ZGREEN", "ZGREEN"},  {8, 12, 30, false, "red", "pred"},
        {1, 12, 0, false, "zred", "pred"},     {0, 40, 5, true, "none", "none"},
        {8, 40, 0, false, "none", "none"},
    };
    for (const Row& row : rows) {
        // The bar already exists when the variant changes, so the choice of pictures cannot be
        // fixed at construction. Clear then drops the previous row's numbers from the shared bar.
        VariantScope scope(row.variant);
        bar.Clear();
        bar.PushNumber(row.number, row.value);
        if (!row.newest)
            bar.PushNumber(5, 9);
        const TStyleButton2& button = *bar.GetButton(row.newest ? 0 : 1);
        const std::string where = "variant " + std::to_string(row.variant) + ", " + std::to_string(row.number) +
                                  " win " + std::to_string(row.value) + (row.newest ? " newest" : " older");
        EXPECT_EQ(NameOf(button.GetImageNormal()), row.normal) << where;
        EXPECT_EQ(NameOf(button.GetImagePressed()), row.pressed) << where;
        EXPECT_EQ(button.mUserState, row.value) << where;
    }
}

TEST_F(NumberBar2ImagesTest, CaptionsWinsAndTheColourShiftFollowEachPush)
{
    bar.SetShift(3);
    for (int n : {4, 37, 12, 0, 7})   // newest last
        bar.PushNumber(n, n * 10);
    const std::vector<std::string> captions = {"7", "0", "12", "00", "4"};
    // Older buttons: red 3 down, black 3 up, green centred; the newest stays where it was put.
    const std::vector<int> ys = {10, 10, 13, 10, 7};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(bar.GetButton(j)->GetCaption(), captions[static_cast<size_t>(j)]) << j;
        EXPECT_EQ(bar.GetButton(j)->getY(), ys[static_cast<size_t>(j)]) << j;
        // A TrueType caption is drawn inside its button and moves with it.
        EXPECT_EQ(bar.GetButton(j)->GetCaptionOffsetY(), 0) << j;
    }
    EXPECT_EQ(bar.GetButton(3)->mUserState, 370);

    // A sixth push drops the oldest from the buttons.
    bar.PushNumber(2, 0);
    // The buttons now hold 2, 7, 0, 12 and 37, and 4 has left. As 7 is no longer the newest, it
    // takes the red shift it was spared before: 10 + 3 = 13.
    EXPECT_EQ(bar.GetButton(4)->GetCaption(), "00");
    EXPECT_EQ(bar.GetButton(1)->getY(), 13) << "7 is red";

    bar.Clear();
    EXPECT_EQ(bar.GetCount(), 0);
    // Clearing empties the buttons along with the ring. The state goes to -1 and not 0, because 0
    // is a real value, the win that selects the zero pictures.
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(bar.GetButton(j)->GetCaption(), "");
        EXPECT_EQ(bar.GetButton(j)->mUserState, -1);
        EXPECT_EQ(bar.GetButton(j)->GetImageNormal(), nullptr);
        EXPECT_EQ(bar.GetButton(j)->GetImagePressed(), nullptr);
    }
}

TEST(NumberBar2Test, GlyphCaptionsMoveWithTheColourShift)
{
    TStyleNumberBar2 bar(3, 2, 4, 30, 20, 40, 36, 0, 0, false, nullptr, 0, 0, 300, 40, "Fonts/JackpotTitleSmall");
    bar.SetShift(4);
    for (int n : {2, 1, 0})
        bar.PushNumber(n, 1);
    // Button 1 holds 1, red: 10 + 4 = 14. Button 2 holds 2, black: 10 - 4 = 6. With glyph captions
    // the caption offset must carry the same signed shift as the button, whereas a TrueType bar
    // leaves it at 0.
    EXPECT_EQ(bar.GetButton(1)->getY(), 14);
    EXPECT_EQ(bar.GetButton(1)->GetCaptionOffsetY(), 4) << "red";
    EXPECT_EQ(bar.GetButton(2)->getY(), 6);
    EXPECT_EQ(bar.GetButton(2)->GetCaptionOffsetY(), -4) << "black";
    EXPECT_EQ(bar.GetButton(0)->getY(), 2) << "the newest keeps its place";
}

class NumberBar2WindowTest : public displaytest::WidgetTest {};

TEST_F(NumberBar2WindowTest, APressedButtonOfLayout8KeepsItsValueZeroPicture)
{
    VariantScope scope(8);
    std::vector<std::string> sounds;
    // The player holds a reference to the local list, so it must be taken out again at the end of
    // the test, before sounds is destroyed.
    stylecomp::SetSoundPlayer([&](const std::string& name) { sounds.push_back(name); });
    const std::string zeroPath = Picture("zero", 30, 30, SDL_Color{20, 200, 20, 255});
    const std::string pressedPath = Picture("pressed", 30, 30, SDL_Color{200, 20, 200, 255});
    const std::string normalPath = Picture("normal", 30, 30, SDL_Color{200, 20, 20, 255});
    WithTree([&] {
        auto font = std::make_unique<gcn::SDLTrueTypeFont>(guitest::GeneratedResourceDir() + "/AppFont.ttf", 12);
        gcn::TImage* zero = gcn::TImage::load(zeroPath, true, 1);
        gcn::TImage* pressed = gcn::TImage::load(pressedPath, true, 1);
        gcn::TImage* normal = gcn::TImage::load(normalPath, true, 1);
        ASSERT_TRUE(zero != nullptr && pressed != nullptr && normal != nullptr);
        for (gcn::TImage* image : {zero, pressed, normal})
            gcn::TImage::AddRef(image);   // the test's own
        {
            // The inner block ends the lives of bar and panel before the test gives up its own
            // references to the pictures, so that the bar does not outlast a picture it points to.
            Panel panel;
            panel.setSize(guitest::kWidth, guitest::kHeight);
            top->add(&panel);
            TStyleNumberBar2 bar(3, 2, 4, 30, 30, 0, 0, false, gcn::Color(255, 255, 255), &panel, 10, 20, 140, 40,
                                 font.get());
            bar.SetImageRedLarge(normal);
            bar.SetImageZeroRedLarge(zero);
            bar.SetImagePressedRedLarge(pressed);
            bar.PushNumber(3, 0);
            TStyleButton2& button = *bar.GetButton(0);

            guitest::Shot shot = DrawTree();
            EXPECT_EQ(button.GetLastStateImage(), zero);
            // The button's corner lies at 10, 20 + (40 - 30) / 2, that is 10, 25 in the window.
            // The 4 x 4 sample starts 2 in from it, near the picture's edge.
            EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{12, 27, 4, 4}, guitest::Colour{20, 200, 20, 255}, 8));

            gcn::MouseEvent press(&button, false, false, false, false, gcn::MouseEvent::PRESSED,
                                  gcn::MouseEvent::LEFT, 5, 5, 1);
            button.mousePressed(press);
            shot = DrawTree();
            // The look proves that the press took effect; without this check, an ignored press
            // would also leave the zero picture in place.
            EXPECT_EQ(button.GetLastLook(), TStyleButton2::Look::Pressed);
            EXPECT_EQ(button.GetLastStateImage(), zero);
            EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{12, 27, 4, 4}, guitest::Colour{20, 200, 20, 255}, 8));
            gcn::MouseEvent release(&button, false, false, false, false, gcn::MouseEvent::RELEASED,
                                    gcn::MouseEvent::LEFT, 5, 5, 1);
            button.mouseReleased(release);
            // The action is looked at after the release, with both events at 5, 5 inside the
            // button. The full list is compared, so a second report or a second sound would fail.
            EXPECT_EQ(panel.ids, std::vector<std::string>{"historyButton"});
            EXPECT_EQ(sounds, std::vector<std::string>{"button_press.wav"});

            // A number the player won with shows the pressed picture while pressed.
            bar.PushNumber(5, 40);
            // The reference still names button 0, which now shows 5 with a win of 40. As that is
            // not 0, layout 8 goes on to the pressed picture.
            button.mousePressed(press);
            DrawTree();
            EXPECT_EQ(button.GetLastStateImage(), pressed);
            button.mouseReleased(release);
            top->remove(&panel);
        }
        for (gcn::TImage* image : {zero, pressed, normal})
            gcn::TImage::Release(image);
    });
    stylecomp::SetSoundPlayer(nullptr);
}

} // namespace
