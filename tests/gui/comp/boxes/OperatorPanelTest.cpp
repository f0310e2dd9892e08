// An operator panel built from the list widgets and boxes together, drawn for real and checked by
// the pixels that show a fault when one widget's drawing goes wrong among the others: a hidden list
// row not drawn and the rows below it closed up, the captions of a slider whose value is not stored
// in red beside one in its own colour, the time bar's cover on the unfilled part, an odometer in
// its counting colour, the selected list-select item in the highlight band, the popup at the last
// touch point instead of its home place, and a confirmation box made before the other widgets still
// drawn over them once shown.
#include "support/gui/FakeHumanInputDevices.h"
#include "support/gui/comp/WidgetTest.h"

#include "fwk/core/TAppParam.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TConfirmationBox.h"
#include "gui/comp/TListSelect.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleContainer.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/TImage.h"

#include <SDL_ttf.h>

#include <functional>

namespace {

using guitest::Colour;
using guitest::RegionIs;
using guitest::Shot;

constexpr int kW = 960;
constexpr int kH = 540;

// Pixels of the region for which the test holds.
int Count(const Shot& shot, const SDL_Rect& r, const std::function<bool(const Colour&)>& test)
{
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            n += test(shot.At(x, y)) ? 1 : 0;
    return n;
}

bool Reddish(const Colour& c) { return c.r > 180 && c.g < 80 && c.b < 80; }
bool Greenish(const Colour& c) { return c.g > 150 && c.r < 110 && c.b < 110; }
bool Whitish(const Colour& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

class OperatorPanelTest : public displaytest::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (IsSkipped())
            return;
        stylecomp::SetSoundPlayer([](const std::string&) {});
        app->CreateParam("ScreenW", std::to_string(kW), 1, "", "");
        app->CreateParam("JURISDICTION", "MALTA", 1, "", "");
        volume = app->CreateParam("PANEL_VOLUME", "20", 1, "", "");
        brightness = app->CreateParam("PANEL_BRIGHTNESS", "20", 1, "", "");
        volume->MarkStored();
        brightness->MarkStored();
        hid = new guitest::FakeHumanInputDevices(1);
        hid->Register(app.get(), "HID1", nullptr, -1);
        hid->Load(nullptr);
    }
    void TearDown() override
    {
        stylecomp::SetSoundPlayer(nullptr);
        WidgetTest::TearDown();
    }
    // A frame at t ms after the start: the deferred draw calls, then the tree.
    Shot FrameAt(uint32_t t)
    {
        clock.SetTicks(kStart + t);
        RunDeferred();
        return DrawTree();
    }

    static constexpr uint32_t kStart = 90000;
    wsfwk_sdl2::TAppParam* volume = nullptr;
    wsfwk_sdl2::TAppParam* brightness = nullptr;
    guitest::FakeHumanInputDevices* hid = nullptr;   // owned by the application
};

TEST_F(OperatorPanelTest, EveryWidgetDrawsItsStateAmongTheOthers)
{
    WithTree([&] {
        clock.SetTicks(kStart);
        gcn::SDLTrueTypeFont font(guitest::GeneratedResourceDir() + "/AppFont.ttf", 16);
        TTF_Font* itemFont = TTF_OpenFont((guitest::GeneratedResourceDir() + "/AppFont.ttf").c_str(), 18);
        ASSERT_NE(itemFont, nullptr);

        // Made first, so it lies under every later widget until Show brings it up: its OK button
        // at (40, 380), Cancel at (555, 380), the message above them from y 350.
        TConfirmationBox confirm(top.get(), 40 - 629, 380 - 530, 1920, 1080, "Clear the meters?", "OnPanelConfirmed");
        // The panel's lower part, made after the box and so above it until the box is shown.
        TStyleContainer backdrop(top.get(), 0, 340, kW, kH - 340, nullptr);
        backdrop.setBackgroundColor(gcn::Color(90, 20, 90));
        const Colour purple{90, 20, 90, 255};

        // A list box whose rows are told apart by their background colours; row 1 hidden.
        TStyleListBox rows(top.get(), 240, 10, 200, 160, 1, 4, 0, 5);
        const gcn::Color rowColours[4] = {gcn::Color(200, 60, 60), gcn::Color(40, 200, 40), gcn::Color(60, 60, 220),
                                          gcn::Color(220, 220, 40)};
        for (int r = 0; r < 4; ++r) {
            rows.SetCellFont(0, r, &font);
            rows.SetCellText(0, r, "Row " + std::to_string(r), 0);
            rows.SetCellBackground(0, r, rowColours[r]);
        }
        const int oldHeight = rows.GetCellHeight(0, 2);
        const int y0 = rows.GetCellY(0, 0);
        rows.SetRowVisible(1, false);
        rows.Show();

        // Two bound sliders with their caption lines on the left, as the setup panels make them.
        TStyleLabel volumeCaption("", gcn::Color(255, 255, 255));
        TStyleLabel brightnessCaption("", gcn::Color(255, 255, 255));
        TStyleSlider volumeSlider(top.get(), 750, 10, 200, 50, volume, false, true);
        TStyleSlider brightnessSlider(top.get(), 750, 70, 200, 50, brightness, false, true);
        struct Bound {
            TStyleSlider* slider;
            TStyleLabel* caption;
            int y;
            const char* text;
        } bound[] = {{&volumeSlider, &volumeCaption, 10, "Volume"}, {&brightnessSlider, &brightnessCaption, 70, "Light"}};
        for (const Bound& b : bound) {
            b.caption->setFont(&font);
            b.caption->setDimension(gcn::Rectangle(600, b.y, 150, font.getHeight()));
            top->add(b.caption);
            b.slider->mpCaptionLine1 = b.caption;
            b.slider->GetValueLabel()->setFont(&font);
            for (int v = 10; v <= 50; v += 10)
                b.slider->AddItem(std::to_string(v), std::to_string(v), v);
            b.slider->SetCaption(b.text);
        }

        TStyleTimeBar bar;
        gcn::TImage* full = gcn::TImage::LoadCached("RNG_Timebar_FULL.png");
        gcn::TImage* empty = gcn::TImage::LoadCached("RNG_Timebar_EMPTY.png");
        bar.setDimension(gcn::Rectangle(600, 150, 300, 20));
        bar.SetBackgroundImage(full);
        bar.SetCoverImage(empty);
        bar.SetStretch(true);
        bar.SetFillFromLeft();
        bar.SetPercent(50, false);
        top->add(&bar);

        TStyleOdoValueLabel credit("", 600, 190, 300, 40, gcn::Color(255, 255, 255));
        credit.setFont(&font);
        credit.SetAnimation(1, 0, true, true);
        top->add(&credit);

        TListSelect list(top.get(), 460, 10, 120, 300, 40, "");
        list.SetTrueTypeFont(itemFont);
        for (int i = 0; i < 8; ++i)
            list.AddItem(std::to_string(i * 10), nullptr, gcn::Color(255, 255, 255));
        list.SetSelectedIndex(3);

        TPopupMessageBox popup(top.get(), 0, 100, 200, 60, 1, 5, full, &font, 0, 5);

        // The first frames lay the sliders out and bind them; then the panel changes.
        FrameAt(0);
        FrameAt(20);
        volumeSlider.Step(1);   // 20 -> 30, written but not stored
        ASSERT_EQ(volume->GetValue(), "30");
        credit.SetValue(100000, 100, true);   // counting up from nothing
        hid->SetLastTouchX(300);
        hid->SetLastTouchY(300);
        popup.ShowPopup("", "Saved", "", 4000);
        confirm.Show();
        FrameAt(40);
        const Shot shot = FrameAt(400);   // the popup has faded in
        shot.Save("operator_panel");

        // The hidden row: no pixel of its colour anywhere in the box; the rows below close up by
        // their old height from the first row's place.
        const SDL_Rect box{240, 10, 200, 160};
        EXPECT_EQ(Count(shot, box, [](const Colour& c) { return c.g > 170 && c.r < 80 && c.b < 80; }), 0)
            << "a hidden row is not drawn";
        const int height = (160 - 2 * 5) / 3;
        EXPECT_TRUE(RegionIs(shot, SDL_Rect{246, 10 + y0 + 2, 6, 4}, Colour{200, 60, 60, 255}, 6));
        EXPECT_TRUE(RegionIs(shot, SDL_Rect{246, 10 + y0 + oldHeight + 2, 6, 4}, Colour{60, 60, 220, 255}, 6))
            << "row 2 moved up into the hidden row's place";
        EXPECT_TRUE(RegionIs(shot, SDL_Rect{246, 10 + y0 + 2 * oldHeight + height - 6, 6, 4},
                             Colour{220, 220, 40, 255}, 6))
            << "row 3 after it, with the shared height";

        // The caption of the unstored value in red, the stored one in its own white.
        const SDL_Rect volumeArea{600, volumeCaption.getY(), 150, volumeCaption.getHeight()};
        const SDL_Rect lightArea{600, brightnessCaption.getY(), 150, brightnessCaption.getHeight()};
        EXPECT_GT(Count(shot, volumeArea, Reddish), 10) << "not stored: red";
        EXPECT_EQ(Count(shot, volumeArea, Whitish), 0);
        EXPECT_GT(Count(shot, lightArea, Whitish), 10) << "stored: its own colour";
        EXPECT_EQ(Count(shot, lightArea, Reddish), 0);

        // Half the bar filled from the left: the full picture left, the cover right of x 750.
        EXPECT_TRUE(RegionIs(shot, SDL_Rect{606, 156, 10, 8}, Colour{0x30, 0xb0, 0x40, 255}, 6)) << "filled part";
        EXPECT_TRUE(RegionIs(shot, SDL_Rect{756, 156, 10, 8}, Colour{0x30, 0x30, 0x30, 255}, 6)) << "cover";

        // The odometer counts up in its up colour.
        EXPECT_LT(credit.GetCurrent(), credit.GetValue());
        const SDL_Rect creditArea{600, 190, 300, 40};
        EXPECT_GT(Count(shot, creditArea, Greenish), 10) << "counting up: green";
        EXPECT_EQ(Count(shot, creditArea, Whitish), 0);

        // The selected item in the middle of the highlight band (grey where it has no ink).
        const int bandTop = 10 + (300 - 40) / 2;
        const SDL_Rect band{461, bandTop, 118, 40};
        EXPECT_TRUE(RegionIs(shot, SDL_Rect{463, bandTop + 2, 6, 6}, Colour{64, 64, 64, 255}, 3));
        const SDL_Rect ink = guitest::InkBox(shot, Colour{64, 64, 64, 255}, 60, &band);
        EXPECT_GT(ink.w, 8) << ink;
        EXPECT_TRUE(guitest::AlignedIn(ink, band, guitest::Align::Centre, 3)) << ink;

        // The popup centred above the touch point (left 300 - 100, top 300 - 60 - 30), not at home.
        EXPECT_EQ(popup.getX(), 200);
        EXPECT_EQ(popup.getY(), 210);
        EXPECT_TRUE(RegionIs(shot, SDL_Rect{206, 216, 8, 6}, Colour{0x30, 0xb0, 0x40, 255}, 6)) << "at the touch";
        EXPECT_TRUE(RegionIs(shot, SDL_Rect{4, 104, 8, 6}, Colour{0, 0, 0, 255}, 2)) << "nothing at home";

        // The confirmation box over the panel: its buttons' pictures, the message's ink above them.
        EXPECT_TRUE(RegionIs(shot, SDL_Rect{40 + 4, 380 + 4, 5, 5}, Colour{0x1d, 0x44, 0x70, 255}, 6)) << "OK";
        EXPECT_TRUE(RegionIs(shot, SDL_Rect{555 + 4, 380 + 4, 5, 5}, Colour{0x2f, 0x6f, 0xb0, 255}, 6)) << "Cancel";
        EXPECT_TRUE(RegionIs(shot, SDL_Rect{300, 500, 10, 10}, purple, 2)) << "the panel beside the box";
        const SDL_Rect message{0, 350, 756, 30};
        EXPECT_GT(guitest::InkBox(shot, purple, 60, &message).w, 40) << "the message over the panel";

        confirm.Hide();
        for (TStyleLabel* l : {&volumeCaption, &brightnessCaption})
            top->remove(l);
        top->remove(&bar);
        top->remove(&credit);
        gcn::TImage::Release(full);
        gcn::TImage::Release(empty);
        list.SetTrueTypeFont(nullptr);
        TTF_CloseFont(itemFont);
    }, kW, kH);
}

} // namespace
