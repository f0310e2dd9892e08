// The panel base's factories drawn for real: buttons cut out of the betting area's skins hold
// their rectangle of each skin (board or racetrack view, normal, hover and disabled), a texture
// crop holds its rectangle with the part outside transparent, radio buttons placed by screen
// position, labels in a container with a font, the shared button pictures, and the menu panel's
// buttons and message box.
#include "StyleFixture.h"

#include "gui/comp/ISkinSource.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/gcn/SDLTexture.h"
#include "support/fwk/FakePlatform.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using guitest::Colour;
using styletest::StyleTest;

// The picture size matters to the crop test as well: a 40 x 20 rectangle at (300, 230) leaves a
// 320 x 240 picture by 20 columns and 10 rows.
constexpr int kSkinW = 320;
constexpr int kSkinH = 240;

// Full-screen skins split at x 160: a colour on each side, one pair per view and look.
class SplitSkins : public ISkinSource {
public:
    SplitSkins()
    {
        // Indexed by view, look and side. The look order has to match the values of
        // ISkinSource::Look, because GetSkin casts that enum straight to the second index.
        const Colour colours[2][3][2] = {
            {{{200, 0, 0, 255}, {0, 200, 0, 255}},        // board: normal
             {{0, 0, 200, 255}, {200, 200, 0, 255}},      //        hover
             {{90, 90, 90, 255}, {250, 250, 250, 255}}},  //        disabled
            {{{120, 0, 120, 255}, {0, 120, 120, 255}},    // track: normal
             {{250, 120, 0, 255}, {0, 60, 30, 255}},      //        hover
             {{30, 30, 30, 255}, {160, 160, 160, 255}}}}; //        disabled
        for (int v = 0; v < 2; ++v)
            for (int l = 0; l < 3; ++l) {
                // Each surface is owned by this object from here until the destructor frees it;
                // GetSkin only lends it out.
                SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSkinW, kSkinH, 32, SDL_PIXELFORMAT_RGBA32);
                const Colour& left = colours[v][l][0];
                const Colour& right = colours[v][l][1];
                SDL_Rect half{0, 0, kSkinW / 2, kSkinH};
                SDL_FillRect(s, &half, SDL_MapRGBA(s->format, Uint8(left.r), Uint8(left.g), Uint8(left.b), 255));
                // Only x moves for the right half: the width is already 160, so the second fill
                // covers columns 160 to 319.
                half.x = kSkinW / 2;
                SDL_FillRect(s, &half, SDL_MapRGBA(s->format, Uint8(right.r), Uint8(right.g), Uint8(right.b), 255));
                skins[v][l] = s;
                // The colours are kept beside the surfaces so that a test can name the expected
                // pixel by the same view and look, with side 0 for left and 1 for right.
                expected[v][l][0] = left;
                expected[v][l][1] = right;
            }
    }
    ~SplitSkins() override
    {
        for (auto& view : skins)
            for (SDL_Surface*& s : view)
                SDL_FreeSurface(s);
    }
    // A view other than Track gets the board's row. The pointer stays the property of this object,
    // so a caller must not free it.
    SDL_Surface* GetSkin(View view, Look look) const override
    {
        // Checked before the table, so the disabled look disappears for both views while the other
        // looks stay available.
        if (missingDisabled && look == Look::Disabled)
            return nullptr;
        return skins[view == View::Track ? 1 : 0][static_cast<int>(look)];
    }
    SDL_Surface* skins[2][3] = {};
    Colour expected[2][3][2] = {};
    // Can be switched on after the source is installed, since GetSkin reads it at each call.
    bool missingDisabled = false;
};

class PanelFactories : public StyleTest {
protected:
    void SetUp() override
    {
        StyleTest::SetUp();
        // GoogleTest runs TearDown even after a skipped set-up, so TearDown has to cope with a
        // source that was never installed.
        if (IsSkipped())
            return;
        // Shared panel state is reset before the source goes in, so a test does not start from
        // what an earlier one left behind.
        TPanelBase::ResetShared();
        TPanelBase::SetSkinSource(&skins);
    }
    void TearDown() override
    {
        // The panel base holds a pointer to this fixture's own member, so it is detached before
        // the fixture is destroyed. The steps undo SetUp in reverse order.
        TPanelBase::SetSkinSource(nullptr);
        TPanelBase::ResetShared();
        StyleTest::TearDown();
    }
    // The picture copied to the top-left corner of a black frame, read back.
    guitest::Shot Picture(gcn::Image* image)
    {
        // The black background makes transparent pixels read as black. A null image, or one that
        // is not an SDLTexture, gives a wholly black shot instead of a crash.
        canvas->Clear(styletest::kBlack);
        auto* texture = dynamic_cast<gcn::SDLTexture*>(image);
        if (texture != nullptr) {
            // The target has the picture's own size, so nothing is scaled and one picture pixel
            // lands on one frame pixel.
            SDL_Rect to{0, 0, texture->getWidth(), texture->getHeight()};
            SDL_RenderCopy(canvas->Renderer(), texture->getTexture(), nullptr, &to);
        }
        return canvas->Capture();
    }

    SplitSkins skins;
    MyUtils::InstalledClock clock{5000};
};

TEST_F(PanelFactories, SkinCutButtonsHoldTheirRectangleOfEachSkin)
{
    // The panel stands at (20, 10), so screen position (150, 100) becomes (130, 90) inside it. The
    // skin is still cut at the screen position: columns 150 to 169, with the split at 160 in the
    // middle.
    TPanelBase panel(&top, 20, 10, 300, 200);
    // 20 x 12 at screen (150, 100): 10 columns on each side of the split.
    TStyleButton2* board =
        panel.AddScreenButton("btnBoard", "", 150, 100, 20, 12, "", nullptr, 0, 0, gcn::Color(255, 255, 255), 1);
    // Same rectangle as the board button and added after it, so in the drawn frame this one is
    // expected to cover the other.
    TStyleRadioButton* track = panel.AddTrackRadioButton("btnTrack", "", "grpView", 150, 100, 20, 12, nullptr, 0, 0,
                                                         gcn::Color(255, 255, 255), 1);
    EXPECT_EQ(board->getX(), 130) << "screen position less the panel's";
    EXPECT_EQ(board->getY(), 90);
    EXPECT_EQ(track->getX(), 130);
    // The skin factory fills the normal, pressed and disabled pictures and leaves the highlight
    // empty.
    EXPECT_EQ(board->GetImageHighlight(), nullptr);

    struct Look {
        const char* what;
        gcn::Image* image;
        // Indices into SplitSkins::expected, not enum values.
        int view, look;
    } looks[] = {
        {"board normal", board->GetImageNormal(), 0, 0},
        {"board pressed: the hover skin", board->GetImagePressed(), 0, 1},
        {"board disabled", board->GetImageDisabled(), 0, 2},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.what);
        ASSERT_NE(l.image, nullptr);
        EXPECT_EQ(l.image->getWidth(), 20);
        EXPECT_EQ(l.image->getHeight(), 12);
        const guitest::Shot shot = Picture(l.image);
        EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{0, 0, 10, 12}, skins.expected[l.view][l.look][0]));
        EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{10, 0, 10, 12}, skins.expected[l.view][l.look][1]));
        // Picture starts from black, so a crop wider than the 20 columns asked for would show
        // colour in this strip.
        EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{20, 0, 10, 12}, styletest::kBlack)) << "nothing beyond";
    }
    // The radio button took the racetrack view's skins; draw it through the panel to see them.
    panel.SetVisible(true);
    // The radio button is checked through the whole drawing path, at its screen position and not
    // its position in the panel: the rectangle starts at 150 and the colour changes at 160.
    const guitest::Shot drawn = Draw();
    EXPECT_TRUE(guitest::RegionIs(drawn, SDL_Rect{150, 100, 10, 12}, skins.expected[1][1][0], 4))
        << "a new radio button is selected: the hover skin";
    EXPECT_TRUE(guitest::RegionIs(drawn, SDL_Rect{160, 100, 10, 12}, skins.expected[1][1][1], 4));
    drawn.Save("skin_cut_buttons");
}

TEST_F(PanelFactories, AMissingSkinLeavesItsPictureEmpty)
{
    // Set before the button is made, because the factory asks for the skins while building it.
    skins.missingDisabled = true;
    TPanelBase panel(&top, 0, 0, 300, 200);
    TStyleButton2* button =
        panel.AddTrackButton("btnX", "", 0, 0, 30, 30, "", nullptr, 0, 0, gcn::Color(255, 255, 255), 1);
    EXPECT_NE(button->GetImageNormal(), nullptr);
    EXPECT_EQ(button->GetImageDisabled(), nullptr);
    // With the source gone the factory still returns a button, only without a normal picture, so
    // callers need no special case.
    TPanelBase::SetSkinSource(nullptr);
    TStyleButton2* none = panel.AddScreenButton("btnY", "", 0, 0, 30, 30, "", nullptr, 0, 0, gcn::Color(0, 0, 0), 1);
    EXPECT_EQ(none->GetImageNormal(), nullptr) << "no skins at all";
}

TEST_F(PanelFactories, ATextureCropHoldsItsRectangleAndTransparencyBeyond)
{
    // A texture made from the board's normal skin: columns from 160 on have the right-hand colour,
    // and column 300 lies well inside them.
    SDL_Texture* source = SDL_CreateTextureFromSurface(canvas->Renderer(), skins.skins[0][0]);
    ASSERT_NE(source, nullptr);
    gcn::SDLTexture image(source, true);
    // 40 x 20 from (300, 230): 10 x 10 of the right half, the rest outside the picture.
    std::unique_ptr<gcn::TImage> crop(TPanelBase::CropTexture(&image, 300, 230, 40, 20, 1));
    // The crop belongs to the caller, who has to delete it; here the unique_ptr does.
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->getWidth(), 40);
    EXPECT_EQ(crop->getHeight(), 20);
    EXPECT_EQ(crop->getBlendMode(), 1);
    const guitest::Shot shot = Picture(crop.get());
    // Source columns 300 to 319 and rows 230 to 239 exist, so 320 - 300 = 20 columns and 240 - 230
    // = 10 rows carry colour.
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{0, 0, 20, 10}, skins.expected[0][0][1]));
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{20, 0, 20, 20}, styletest::kBlack)) << "transparent beyond";
    // Together with the strip to the right, this covers the whole part of the crop that lies
    // outside the source.
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{0, 10, 20, 10}, styletest::kBlack));
    EXPECT_EQ(TPanelBase::CropTexture(nullptr, 0, 0, 10, 10, 1), nullptr);
}

TEST_F(PanelFactories, RadioButtonsByTheParentsPositionAndLabelsInAContainer)
{
    TStyleContainer holder(&top, 50, 40, 260, 190, nullptr);
    // The panel sits at (10, 5) in the holder, so (100, 80) becomes (90, 75). The holder's own
    // (50, 40) does not enter into it.
    TPanelBase panel(&holder, 10, 5, 240, 180);
    const TPanelBase::ButtonImageSet& set = TPanelBase::GetPlayerSelectImages();
    TStyleRadioButton* radio = panel.AddRadioButtonAt("btn2", "2", "grpGames", 100, 80, 50, 20, &set, &font, 3, 4,
                                                      gcn::Color(255, 255, 255));
    EXPECT_EQ(radio->getParent(), &panel);
    EXPECT_EQ(radio->getX(), 90) << "the parent's coordinates less the panel's position in it";
    EXPECT_EQ(radio->getY(), 75);
    EXPECT_EQ(radio->getGroup(), "grpGames");
    EXPECT_EQ(radio->getActionEventId(), "btn2");
    EXPECT_EQ(radio->getFont(), &font);
    EXPECT_EQ(radio->mCaptionOffsetX, 3);
    EXPECT_EQ(radio->mCaptionOffsetY, 4);

    // The same rule with the panel directly in the top container: 150 - 100 = 50 and 80 - 50 = 30.
    TPanelBase placed(&top, 100, 50, 200, 150);
    TStyleRadioButton* at = placed.AddRadioButtonAt("btn1", "1", "grpA", 150, 80, 20, 20, nullptr, nullptr, 0, 0,
                                                    gcn::Color(1, 2, 3));
    EXPECT_EQ(at->getX(), 50);
    EXPECT_EQ(at->getY(), 30);

    panel.SetVisible(true);
    TStyleContainer inner(&panel, 0, 0, 100, 100, nullptr);
    TStyleLabel* label = TPanelBase::AddLabel(&inner, "Fee", 5, 6, 70, 20, gcn::Color(1, 2, 3), &font);
    EXPECT_EQ(label->getParent(), &inner);
    EXPECT_EQ(label->getFont(), &font);
    // The label was asked for 20 and comes out 21 high; layouts that stack labels depend on the
    // real height.
    EXPECT_EQ(label->getHeight(), 21);
    EXPECT_TRUE(label->isVisible());
    // Without a container nothing is created, so callers must expect null here.
    EXPECT_EQ(TPanelBase::AddLabel(nullptr, "None", 0, 0, 10, 10, gcn::Color(1, 2, 3)), nullptr);
}

TEST_F(PanelFactories, ALabelGoesWithItsContainer)
{
    TPanelBase panel(&top, 0, 0, 100, 100);
    // Held by pointer so that the container can die while its parent panel lives on.
    auto inner = std::make_unique<TStyleContainer>(&panel, 0, 0, 50, 50, nullptr);
    TPanelBase::AddLabel(inner.get(), "Gone", 0, 0, 10, 10, gcn::Color(1, 2, 3));
    inner.reset();   // the address sanitizer build sees a label left behind or deleted twice
    // Drawing after the container's death walks the panel's remaining children, which would reach
    // a container or label still listed there.
    panel.SetVisible(true);
    Draw();
    SUCCEED();
}

TEST_F(PanelFactories, TheSharedButtonPicturesAreLoadedOnce)
{
    TPanelBase first(&top, 0, 0, 10, 10);
    // A copy of the set, so the pointers seen now can be compared with those found after a second
    // panel is built.
    const TPanelBase::ButtonImageSet small = TPanelBase::GetSmallButtonImages();
    const TPanelBase::ButtonImageSet select = TPanelBase::GetPlayerSelectImages();
    for (gcn::TImage* image : {small.normal, small.highlight, small.pressed, small.disabled, select.normal,
                               select.highlight, select.pressed, select.disabled})
        ASSERT_NE(image, nullptr);
    EXPECT_EQ(select.normal->getWidth(), 148);
    TPanelBase second(&top, 0, 0, 10, 10);
    // Equal pointers, not merely equal pictures: the second panel reuses the first one's set.
    EXPECT_EQ(TPanelBase::GetSmallButtonImages().normal, small.normal);
}

TEST_F(PanelFactories, TheSharedButtonSetsAreGivenBackWithTheLastPanelAndLoadedAgain)
{
    auto first = std::make_unique<TPanelBase>(&top, 0, 0, 10, 10);
    ASSERT_NE(TPanelBase::GetBigButtonImages().normal, nullptr);
    ASSERT_NE(TPanelBase::GetLongButtonImages().disabled, nullptr);
    // This was the only panel, so its end releases the shared pictures. The getters remain
    // callable and hand out null pointers.
    first.reset();
    EXPECT_EQ(TPanelBase::GetBigButtonImages().normal, nullptr) << "forgotten, not left dangling";
    EXPECT_EQ(TPanelBase::GetSmallButtonImages().pressed, nullptr);
    // A new first panel starts the cycle again, and the getters return usable pictures.
    TPanelBase later(&top, 0, 0, 10, 10);
    ASSERT_NE(TPanelBase::GetBigButtonImages().normal, nullptr);
    EXPECT_EQ(TPanelBase::GetBigButtonImages().normal->getWidth(), 140);
    EXPECT_NE(TPanelBase::Common().keyProgrammPanelImage, nullptr) << "the artwork has it";
    // Both names refer to one picture object, so it must be released only once.
    EXPECT_EQ(TPanelBase::Common().logPanelImage, TPanelBase::Common().setupPanelImage);
}

} // namespace
