// The player pop-ups drawn for real on a 1920 x 1080 frame with the generated artwork: the
// denomination chooser of the KORVA layout (its three buttons where the placement puts them) and
// the kiosk ticket order panel (its background, Clear, the inactive Confirm and the chosen spins).
// The frames are written to screenshots/ for a person to look at.
#include "support/gui/comp/WidgetTest.h"

#include "fwk/app/TApplication.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/gcn/TImage.h"
#include "screen/panels/TKioskTicketsPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"

#include <memory>

namespace {

using guitest::Colour;

constexpr int kW = 1920;
constexpr int kH = 1080;
// The generated button pictures (tools/asset-gen): normal, disabled and the kiosk set's pressed look.
constexpr Colour kNormal{0x2f, 0x6f, 0xb0, 255};
constexpr Colour kDisabled{0x70, 0x70, 0x70, 255};
constexpr Colour kKioskPressed{0xd0, 0xd0, 0xd0, 255};

class PopupDraw : public displaytest::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (IsSkipped())
            return;
        TPanelBase::ResetShared();
        savedLayout = LayoutVariant;
        LayoutVariant = 7;
        app->CreateParam("DENOMINATION_MODE", "1", 1, "", "");
        app->CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
    }
    void TearDown() override
    {
        LayoutVariant = savedLayout;
        TPanelBase::ResetShared();
        WidgetTest::TearDown();
    }
    // The inside of a button's picture (its border and caption left out).
    static SDL_Rect Corner(const gcn::Widget* w, int dx = 0, int dy = 0)
    {
        int x = 0, y = 0;
        w->getAbsolutePosition(x, y);
        return SDL_Rect{x + 4 + dx, y + 4 + dy, 8, 8};
    }
    int32_t savedLayout = 0;
};

TEST_F(PopupDraw, TheChooserShowsItsThreeDenominationsWhereTheKorvaPlacementPutsThem)
{
    WithTree(
        [&] {
            TVirtualCreditSelect chooser(top.get(), 0, 0, kW, kH, false);
            chooser.SetVisible(true);
            const guitest::Shot shot = DrawTree();
            shot.Save("denomination_chooser");
            const int xs[3] = {612, 886, 1160};
            for (int i = 0; i < 3; ++i) {
                TStyleButton2* b = chooser.mpDenominationButtons[size_t(i)];
                EXPECT_EQ(b->getX(), xs[i]);
                EXPECT_TRUE(guitest::RegionIs(shot, Corner(b), kNormal, 3)) << i;
                // The caption is drawn inside the button.
                const SDL_Rect inside{xs[i] + 10, 526 + 10, 128, 60};
                EXPECT_GT(guitest::InkBox(shot, kNormal, 40, &inside).w, 20) << i;
            }
            EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{1400, 700, 50, 50}, Colour{0, 0, 0, 255}))
                << "nothing beside the buttons and the background";
            TPanelBase::ResetShared();   // the shared pictures go while their renderer lives
        },
        kW, kH);
}

TEST_F(PopupDraw, TheKioskPanelShowsItsOrderScreen)
{
    WithTree(
        [&] {
            TKioskTicketsPanel kiosk(top.get(), 320, 28, 1280, 1024);
            gcn::TImage* background = gcn::TImage::LoadCached("KioskPanel.png", true, 1);
            ASSERT_NE(background, nullptr);
            kiosk.SetBackgroundImage(background);
            gcn::TImage::Release(background);
            kiosk.SetVisible(true);
            const guitest::Shot shot = DrawTree();
            shot.Save("kiosk_order_panel");
            EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{330, 40, 40, 40}, Colour{22, 30, 45, 255}, 4))
                << "the panel's background";
            EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{100, 100, 40, 40}, Colour{0, 0, 0, 255}))
                << "nothing outside the panel";
            EXPECT_TRUE(guitest::RegionIs(shot, Corner(kiosk.GetClearButton()), kNormal, 3));
            EXPECT_TRUE(guitest::RegionIs(shot, Corner(kiosk.GetConfirmButton()), kDisabled, 3))
                << "no combination: Confirm inactive";
            EXPECT_TRUE(guitest::RegionIs(shot, Corner(kiosk.GetGameButton(0)), kKioskPressed, 3)) << "one spin chosen";
            EXPECT_TRUE(guitest::RegionIs(shot, Corner(kiosk.GetGameButton(1)), kNormal, 3));
            const SDL_Rect total{320 + 379, 28 + 862, 215, 36};
            EXPECT_GT(guitest::InkBox(shot, Colour{22, 30, 45, 255}, 40, &total).w, 20) << "the total's value";
            TPanelBase::ResetShared();
        },
        kW, kH);
}

} // namespace
