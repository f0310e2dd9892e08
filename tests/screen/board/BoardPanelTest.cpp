// The board panel: the alpha each kind of child widget is drawn with during the cross-fade, the
// widgets it leaves out, and the draw order of the betting area.
#include "BoardFixture.h"

#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "screen/board/TBoardPanel.h"

namespace boardtest {
namespace {

int AlphaOf(gcn::Graphics* graphics)
{
    auto* t = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    return t != nullptr ? t->getAlpha() : -100;
}

class RecordingButton : public TStyleButton2 {
public:
    RecordingButton() : TStyleButton2("b", gcn::Color(255, 255, 255), "") {}
    void draw(gcn::Graphics* graphics) override { alphas.push_back(AlphaOf(graphics)); }
    std::vector<int> alphas;
};

class RecordingRadio : public TStyleRadioButton {
public:
    RecordingRadio() : TStyleRadioButton("r", gcn::Color(255, 255, 255)) {}
    void draw(gcn::Graphics* graphics) override { alphas.push_back(AlphaOf(graphics)); }
    std::vector<int> alphas;
};

class RecordingLabel : public TStyleLabel {
public:
    RecordingLabel() : TStyleLabel("l", gcn::Color(255, 255, 255)) {}
    void draw(gcn::Graphics* graphics) override { alphas.push_back(AlphaOf(graphics)); }
    std::vector<int> alphas;
};

TEST(BoardPanelAlphaTest, ViewTagsChooseTheAlphaOfButtonsAndRadioButtons)
{
    RecordingButton button;
    RecordingRadio radio;
    RecordingLabel label;
    struct {
        int tag, fade, buttonAlpha;
    } rows[] = {{0, 0, 255}, {1, 0, 0}, {0, 120, 135}, {1, 120, 120}, {0, 255, 0}, {1, 255, 255}, {8, 120, 255}};
    for (const auto& r : rows) {
        button.SetViewTag(r.tag);
        EXPECT_EQ(TBoardPanel::ChildAlpha(&button, r.fade), r.buttonAlpha) << r.tag << "/" << r.fade;
    }
    EXPECT_EQ(TBoardPanel::ChildAlpha(&radio, 120), 135) << "a radio button without its own tag is in the board view";
    EXPECT_EQ(TBoardPanel::ChildAlpha(&label, 120), TBoardPanel::NOT_DRAWN);
}

class BoardPanelTest : public BoardFixture {};

TEST_F(BoardPanelTest, DrawsTheViewsWidgetsWithTheirAlphaAndLeavesOthersOut)
{
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        TBoardPanel panel(nullptr, kLeft, kTop, kWidth, kHeight);
        ASSERT_EQ(panel.GetBoard(), b);
        panel.SetVisible(true);
        RecordingButton boardButton, trackButton, otherButton, hidden;
        RecordingLabel label;
        trackButton.SetViewTag(1);
        otherButton.SetViewTag(8);
        hidden.setVisible(false);
        for (gcn::Widget* w : std::initializer_list<gcn::Widget*>{&boardButton, &trackButton, &otherButton, &hidden, &label})
            panel.add(w);
        gcn::SDLTextureGraphics graphics;
        graphics.setTarget(Renderer(), kScreenW, kScreenH);
        graphics._beginDraw();
        b->ToggleTrackMode(1);
        for (int k = 0; k < 7; ++k)
            Tick(1, 31);
        ASSERT_EQ(b->GetViewFade(), 120);
        panel.draw(&graphics);
        graphics._endDraw();
        EXPECT_EQ(boardButton.alphas, std::vector<int>{135});
        EXPECT_EQ(trackButton.alphas, std::vector<int>{120});
        EXPECT_EQ(otherButton.alphas, std::vector<int>{255});
        EXPECT_TRUE(hidden.alphas.empty());
        EXPECT_TRUE(label.alphas.empty()) << "a label on the board panel is not drawn";
        EXPECT_EQ(graphics.getAlpha(), 255);
        for (gcn::Widget* w : std::initializer_list<gcn::Widget*>{&boardButton, &trackButton, &otherButton, &hidden, &label})
            panel.remove(w);
        b->Unload();
    });
}

TEST_F(BoardPanelTest, ThePictureOfTheBoardViewComesFromItsLayers)
{
    const auto two = NumberCell(2);
    client.bets[two] = 25;
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        TBoardPanel panel(nullptr, kLeft, kTop, kWidth, kHeight);
        panel.SetVisible(true);
        gcn::SDLTextureGraphics graphics;
        graphics.setTarget(Renderer(), kScreenW, kScreenH);
        ClearFrame();
        graphics._beginDraw();
        panel.draw(&graphics);
        graphics._endDraw();
        // The background under the board (normal skin), the chip over it; nothing outside the board.
        const Rgba background = TexturePixel(Renderer(), gui->GetTargetTexture(), kLeft + 300, kTop + 190);
        EXPECT_EQ((uint32_t(background.r) << 16) | (uint32_t(background.g) << 8) | uint32_t(background.b), kSkinColours[0]);
        const Rgba outside = TexturePixel(Renderer(), gui->GetTargetTexture(), kLeft - 5, kTop - 5);
        EXPECT_EQ(outside.r + outside.g + outside.b, 0);
        THotSpot* spot = b->GetBoardSpot(two.first, two.second);
        const Rgba chip = TexturePixel(Renderer(), gui->GetTargetTexture(), kLeft + spot->GetHomeX(), kTop + spot->GetHomeY() - 20);
        EXPECT_NE((uint32_t(chip.r) << 16) | (uint32_t(chip.g) << 8) | uint32_t(chip.b), kSkinColours[0]);
        // With the racetrack fully shown the board's chips are not drawn at all.
        b->ToggleTrackMode(1);
        for (int k = 0; k < 15; ++k)
            Tick(1, 31);
        ASSERT_EQ(b->GetViewFade(), 255);
        b->GetTrackSpot(two.first, two.second)->Erase();
        ClearFrame();
        graphics._beginDraw();
        panel.draw(&graphics);
        graphics._endDraw();
        const Rgba track = TexturePixel(Renderer(), gui->GetTargetTexture(), kLeft + spot->GetHomeX(), kTop + spot->GetHomeY() - 20);
        EXPECT_EQ((uint32_t(track.r) << 16) | (uint32_t(track.g) << 8) | uint32_t(track.b), kSkinColours[4]);
        b->Unload();
    }, kScreenW, kScreenH);
}

} // namespace
} // namespace boardtest
