// The board panel: the alpha each kind of child widget is drawn with during the cross-fade, the
// widgets it leaves out, and the draw order of the betting area.
#include "BoardFixture.h"

#include "app/SkinSurfaces.h"
#include "gui/comp/TCurrentChipSprite.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/TGuiComponent.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "screen/board/TBoardPanel.h"

#include <functional>
#include <tuple>
#include <vector>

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
        const Rgba background = TexturePixel(Renderer(), nullptr, kLeft + 300, kTop + 190);
        EXPECT_EQ((uint32_t(background.r) << 16) | (uint32_t(background.g) << 8) | uint32_t(background.b), kSkinColours[0]);
        const Rgba outside = TexturePixel(Renderer(), nullptr, kLeft - 5, kTop - 5);
        EXPECT_EQ(outside.r + outside.g + outside.b, 0);
        THotSpot* spot = b->GetBoardSpot(two.first, two.second);
        const Rgba chip = TexturePixel(Renderer(), nullptr, kLeft + spot->GetHomeX(), kTop + spot->GetHomeY() - 20);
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
        const Rgba track = TexturePixel(Renderer(), nullptr, kLeft + spot->GetHomeX(), kTop + spot->GetHomeY() - 20);
        EXPECT_EQ((uint32_t(track.r) << 16) | (uint32_t(track.g) << 8) | uint32_t(track.b), kSkinColours[4]);
        b->Unload();
    }, kScreenW, kScreenH);
}


class RecordingTimeBar : public TStyleTimeBar {
public:
    void draw(gcn::Graphics* graphics) override { alphas.push_back(AlphaOf(graphics)); }
    std::vector<int> alphas;
};

// The board with every copy of its three draw steps recorded (texture and alpha) before it is made.
class RecordingBoard : public TestBoard {
public:
    using Copy = std::pair<SDL_Texture*, int>;
    std::vector<Copy> copies;         // into the window or the prepared picture
    std::vector<Copy> windowCopies;   // into the window only

protected:
    void CopyToBoard(SDL_Texture* texture, int alpha) override
    {
        if (texture != nullptr) {
            copies.emplace_back(texture, alpha);
            if (SDL_GetRenderTarget(GetGuiRenderer()) == nullptr)
                windowCopies.emplace_back(texture, alpha);
        }
        TBoardGraphics::CopyToBoard(texture, alpha);
    }
};

// A win animation that notes the alpha of each draw.
class RecordingAnimation : public TGuiComponent {
public:
    explicit RecordingAnimation(std::vector<int>& seen) : TGuiComponent(nullptr, 0, 0, 10, 10, "win"), mSeen(seen) {}
    void Draw() override { mSeen.push_back(GetAlpha()); }

private:
    std::vector<int>& mSeen;
};

class BoardPanelDrawTest : public BoardFixture {
protected:
    RecordingBoard* LoadedRecordingBoard()
    {
        MakeSkins(true);
        AddGameModules();
        auto* b = new RecordingBoard();
        b->SetClient(&client);
        b->Register(app.get(), "BoardGraphics1", nullptr);
        EXPECT_EQ(b->Load(nullptr), 0);
        return b;
    }
    // Runs the cross-fade towards the racetrack until the view fade is fade.
    void FadeTo(TBoardGraphics* b, int fade)
    {
        if (fade == 0)
            return;
        b->ToggleTrackMode(1);
        for (int k = 0; k < 20 && b->GetViewFade() != fade; ++k)
            Tick(1, 31);
        ASSERT_EQ(b->GetViewFade(), fade);
    }
    void DrawFrame(TBoardPanel& panel, gcn::SDLTextureGraphics& graphics)
    {
        graphics._beginDraw();
        panel.draw(&graphics);
        graphics._endDraw();
    }
    // Something in every layer of both views: a placed chip (1), a stake chip (2), a chip dragged
    // off its home (3) and a caption on the 1.
    void PaintEveryLayer(TBoardGraphics* b)
    {
        const auto one = NumberCell(1);
        const auto two = NumberCell(2);
        const auto three = NumberCell(3);
        b->SetChipValue(one.first, one.second, 5);
        b->ShowChipStakeValue(two.first, two.second, 5);
        for (THotSpot* s : {b->GetBoardSpot(three.first, three.second), b->GetTrackSpot(three.first, three.second)})
            Drag(s);
        for (TBoardButton* button : {b->GetBoardButton(1), b->GetTrackButton(1)})
            button->SetCaption("35", true, 0);
        RunDeferred();
    }
    // A chip of 5 on the spot, then dragged 30 pixels right of its home.
    void Drag(THotSpot* s)
    {
        ASSERT_NE(s, nullptr);
        s->Draw(5, "5");
        s->MoveTo(s->GetHomeX() + 30, s->GetHomeY(), false);
        RunDeferred();
        ASSERT_EQ(s->GetState(), TBoardChip::MOVING);
    }
};

// One frame of the betting area: which pictures are copied, in which order, with which alpha, for
// the view fade at 0, midway and 255, with opaque chips, transparent chips and during the kiosk
// fade. A view whose alpha is 0 is skipped, not drawn transparent.
enum FrameChips { OPAQUE_CHIPS, TRANSPARENT_CHIPS, KIOSK_FADE };
struct FrameRow {
    int fade;
    FrameChips chips;
};
std::ostream& operator<<(std::ostream& os, const FrameRow& r)
{
    static const char* const kNames[] = {"opaque", "transparent", "kiosk fade"};
    return os << "fade " << r.fade << ", " << kNames[r.chips];
}

class BoardPanelFrameTest : public BoardPanelDrawTest, public ::testing::WithParamInterface<FrameRow> {};

TEST_P(BoardPanelFrameTest, CopiesFollowTheViewFadeAndTheChipsAlpha)
{
    const FrameRow r = GetParam();
    client.kiosk = r.chips == KIOSK_FADE;
    OnRenderThread([&] {
        RecordingBoard* b = LoadedRecordingBoard();
        TBoardPanel panel(nullptr, kLeft, kTop, kWidth, kHeight);
        ASSERT_EQ(panel.GetBoard(), b);
        panel.SetVisible(true);
        if (r.chips == TRANSPARENT_CHIPS)
            b->SetChipsTransparent(5000);
        if (r.chips == KIOSK_FADE) {
            b->OnKioskTicketClearChips();
            for (int k = 0; k < 4; ++k)
                Tick(1, 31);
        }
        FadeTo(b, r.fade);
        PaintEveryLayer(b);
        const int chips = b->GetChipsAlpha();
        if (r.chips == OPAQUE_CHIPS) {
            EXPECT_EQ(chips, 255);
        } else if (r.chips == TRANSPARENT_CHIPS) {
            EXPECT_EQ(chips, TBoardGraphics::kTransparentAlpha);
        } else {
            EXPECT_LT(chips, 255);
            EXPECT_GT(chips, 0);
        }
        TBoardChipSet* boardSet = b->GetBoardChipSet();
        TBoardChipSet* trackSet = b->GetTrackChipSet();
        ASSERT_TRUE(boardSet && trackSet && b->GetBoardButtonLayer() && b->GetTrackButtonLayer());
        const bool chipsOwn = r.chips != OPAQUE_CHIPS;
        std::vector<RecordingBoard::Copy> expected = {{b->GetBoardBackground(), TBoardGraphics::kKeepAlpha}};
        if (r.fade > 0)
            expected.insert(expected.end(), {{b->GetTrackBackground(), r.fade},
                                             {trackSet->chipLayer, chipsOwn ? chips : r.fade},
                                             {trackSet->movingLayer, r.fade},
                                             {trackSet->stakeLayer, chips},
                                             {b->GetTrackButtonLayer(), r.fade}});
        if (r.fade < 255)
            expected.insert(expected.end(), {{boardSet->chipLayer, chipsOwn ? chips : 255 - r.fade},
                                             {boardSet->movingLayer, 255 - r.fade},
                                             {boardSet->stakeLayer, chips},
                                             {b->GetBoardButtonLayer(), 255 - r.fade}});
        gcn::SDLTextureGraphics graphics;
        graphics.setTarget(Renderer(), kScreenW, kScreenH);
        b->copies.clear();
        DrawFrame(panel, graphics);
        EXPECT_EQ(b->copies, expected);
        b->Unload();
    }, kScreenW, kScreenH);
}

INSTANTIATE_TEST_SUITE_P(Rows, BoardPanelFrameTest,
                         ::testing::Values(FrameRow{0, OPAQUE_CHIPS}, FrameRow{120, OPAQUE_CHIPS},
                                           FrameRow{255, OPAQUE_CHIPS}, FrameRow{0, TRANSPARENT_CHIPS},
                                           FrameRow{120, TRANSPARENT_CHIPS}, FrameRow{255, TRANSPARENT_CHIPS},
                                           FrameRow{0, KIOSK_FADE}, FrameRow{120, KIOSK_FADE},
                                           FrameRow{255, KIOSK_FADE}));

// A layer is copied only while something may be in it. Through a round in the shown view (the
// board, then the racetrack): each kind of content brings its layer back into the frame, clearing
// takes it out again, and a layer left out, or not marked, is fully transparent, so the picture is
// the same as with every layer copied.
enum ViewLayer { CHIPS = 1, MOVING = 2, STAKE = 4, CAPTIONS = 8 };
class BoardPanelLayerTest : public BoardPanelDrawTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BoardPanelLayerTest, OnlyLayersThatMayHoldPixelsAreCopied)
{
    const bool racetrack = GetParam();
    const auto one = NumberCell(1);
    const auto two = NumberCell(2);
    const auto three = NumberCell(3);
    OnRenderThread([&] {
        SetStationParam("WIN_CHIP_ANIMATION", "1");
        SetStationParam("SCREEN_DPI", "10");   // a slow fall: the losing chip stays on the board
        RecordingBoard* b = LoadedRecordingBoard();
        TBoardPanel panel(nullptr, kLeft, kTop, kWidth, kHeight);
        panel.SetVisible(true);
        gcn::SDLTextureGraphics graphics;
        graphics.setTarget(Renderer(), kScreenW, kScreenH);
        FadeTo(b, racetrack ? 255 : 0);
        TBoardChipSet* set = racetrack ? b->GetTrackChipSet() : b->GetBoardChipSet();
        auto spot = [&](std::pair<int, int> cell) {
            return racetrack ? b->GetTrackSpot(cell.first, cell.second) : b->GetBoardSpot(cell.first, cell.second);
        };
        auto button = [&](int n) { return racetrack ? b->GetTrackButton(n) : b->GetBoardButton(n); };
        const std::pair<int, SDL_Texture*> layers[] = {{CHIPS, set->chipLayer},
                                                        {MOVING, set->movingLayer},
                                                        {STAKE, set->stakeLayer},
                                                        {CAPTIONS, racetrack ? b->GetTrackButtonLayer() : b->GetBoardButtonLayer()}};
        auto marked = [&](int bit, SDL_Texture* layer) {
            if (bit != CAPTIONS)
                return set->MayHoldPixels(layer);
            for (int n = 0; n < TBoardGraphics::kButtons; ++n) {
                if (button(n) != nullptr && button(n)->HoldsCaptionPixels())
                    return true;
            }
            return false;
        };
        struct Step {
            const char* what;
            std::function<void()> act;
            int frames;   // drawn one after the other, 100 ms apart
            int copied;   // the layers in each frame
            int inked;    // the layers holding pixels after the step
        } steps[] = {
            {"loaded, no bets", [] {}, 1, 0, 0},
            {"a chip placed", [&] { b->SetChipValue(one.first, one.second, 5); }, 1, CHIPS, CHIPS},
            {"a chip dragged", [&] { Drag(spot(three)); }, 1, CHIPS | MOVING, CHIPS | MOVING},
            {"a caption shown", [&] { button(1)->SetCaption("35", true, 0); }, 1, CHIPS | MOVING | CAPTIONS,
             CHIPS | MOVING | CAPTIONS},
            {"the caption taken away", [&] { button(1)->SetCaption("", true, 0); }, 1, CHIPS | MOVING, CHIPS | MOVING},
            // Erasing one chip leaves the layer marked: only a whole clear makes it known empty.
            {"one chip cleared", [&] { b->ClearChip(one.first, one.second); }, 1, CHIPS | MOVING, MOVING},
            {"all chips cleared", [&] { b->ClearAllChips(); }, 1, 0, 0},
            {"a stake chip", [&] { b->ShowChipStakeValue(two.first, two.second, 5); }, 1, STAKE, STAKE},
            {"a winning chip", [&] { b->ShowChipWinValue(one.first, one.second, 35); }, 1, CHIPS | STAKE, CHIPS | STAKE},
            {"all chips cleared again", [&] { b->ClearAllChips(); }, 1, 0, 0},
            {"bets closed",
             [&] {
                 client.bets[one] = 5;
                 client.bets[two] = 5;
                 client.wins[one] = 180;
                 b->OnBetsClosed();
             },
             1, CHIPS, CHIPS},
            // Each frame clears both layers and the chips repaint at their new places; the repaints
            // wait for the draw queue here (the test's thread is not the draw thread), so each frame
            // finds the layers cleared: left out, and transparent. Afterwards they hold the chips.
            {"wins shown, chips falling and spinning", [&] { b->ShowWins(1); }, 3, 0, CHIPS | STAKE},
            {"next round",
             [&] {
                 client.bets.clear();
                 client.wins.clear();
                 b->OnBetsOpen();
                 b->ClearAllChips();
             },
             1, 0, 0},
        };
        auto everyInkedLayerIsMarked = [&](const char* what) {
            for (const auto& [bit, layer] : layers) {
                if (InkedPixels(layer) > 0) {
                    EXPECT_TRUE(marked(bit, layer)) << what << ": layer " << bit << " holds pixels but is not marked";
                }
            }
        };
        for (const Step& step : steps) {
            step.act();
            RunDeferred();
            everyInkedLayerIsMarked(step.what);
            for (int frame = 0; frame < step.frames; ++frame) {
                b->copies.clear();
                DrawFrame(panel, graphics);
                // The layers copied, whether into the window or into the prepared picture (made
                // from the same copies when the board stood still for a frame).
                std::vector<SDL_Texture*> copied;
                for (const auto& c : b->copies) {
                    if (c.first != b->GetBoardBackground() && c.first != b->GetTrackBackground() &&
                        c.first != b->GetPreparedPicture())
                        copied.push_back(c.first);
                }
                std::vector<SDL_Texture*> expected;
                for (const auto& [bit, layer] : layers) {
                    if ((step.copied & bit) != 0)
                        expected.push_back(layer);
                    else
                        EXPECT_EQ(InkedPixels(layer), 0) << step.what << ": layer " << bit << " is left out but holds pixels";
                }
                EXPECT_EQ(copied, expected) << step.what << ", frame " << frame;
                clock.Advance(100);
                RunDeferred();
                everyInkedLayerIsMarked(step.what);
            }
            for (const auto& [bit, layer] : layers)
                EXPECT_EQ(InkedPixels(layer) > 0, (step.inked & bit) != 0) << step.what << ": layer " << bit;
        }
        b->Unload();
    }, kScreenW, kScreenH);
}

INSTANTIATE_TEST_SUITE_P(Views, BoardPanelLayerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "racetrack" : "board"; });

TEST_F(BoardPanelDrawTest, OnlyTheFirstWinningButtonsAnimationOfEachShownViewIsDrawn)
{
    OnRenderThread([&] {
        RecordingBoard* b = LoadedRecordingBoard();
        TBoardPanel panel(nullptr, kLeft, kTop, kWidth, kHeight);
        panel.SetVisible(true);
        std::vector<int> board1, board2, board3, track2;
        b->GetBoardButton(1)->SetWinAnimation(new RecordingAnimation(board1));
        b->GetBoardButton(2)->SetWinAnimation(new RecordingAnimation(board2));
        b->GetBoardButton(3)->SetWinAnimation(new RecordingAnimation(board3));
        b->GetTrackButton(2)->SetWinAnimation(new RecordingAnimation(track2));
        b->GetBoardButton(2)->SetWin(false);
        b->GetBoardButton(3)->SetWin(false);
        b->GetTrackButton(2)->SetWin(false);
        gcn::SDLTextureGraphics graphics;
        graphics.setTarget(Renderer(), kScreenW, kScreenH);
        DrawFrame(panel, graphics);
        EXPECT_TRUE(board1.empty()) << "not winning";
        EXPECT_EQ(board2, std::vector<int>{255});
        EXPECT_TRUE(board3.empty()) << "only the first winning button per view";
        EXPECT_TRUE(track2.empty()) << "the racetrack view is not shown";
        FadeTo(b, 120);
        DrawFrame(panel, graphics);
        EXPECT_EQ(board2, (std::vector<int>{255, 135}));
        EXPECT_EQ(track2, std::vector<int>{120});
        for (int k = 0; k < 10; ++k)
            Tick(1, 31);
        ASSERT_EQ(b->GetViewFade(), 255);
        DrawFrame(panel, graphics);
        EXPECT_EQ(board2, (std::vector<int>{255, 135})) << "the board view at alpha 0 is skipped";
        EXPECT_EQ(track2, (std::vector<int>{120, 255}));
        EXPECT_TRUE(board3.empty());
        b->Unload();
    }, kScreenW, kScreenH);
}

// Radio buttons follow their view tag like buttons, but a radio button of neither view keeps the
// alpha the graphics object has; time bars are always opaque; the widgets of a hidden view are
// still drawn, at alpha 0.
TEST_F(BoardPanelDrawTest, RadioButtonsAndTimeBarsOnThePanel)
{
    OnRenderThread([&] {
        RecordingBoard* b = LoadedRecordingBoard();
        TBoardPanel panel(nullptr, kLeft, kTop, kWidth, kHeight);
        panel.SetVisible(true);
        RecordingRadio firstOther, boardRadio, trackRadio, otherRadio;
        RecordingButton trackButton, otherButton;
        RecordingTimeBar bar;
        firstOther.SetViewTag(8);
        trackRadio.SetViewTag(1);
        otherRadio.SetViewTag(8);
        trackButton.SetViewTag(1);
        otherButton.SetViewTag(8);
        const std::initializer_list<gcn::Widget*> children = {&firstOther, &boardRadio,  &trackRadio, &trackButton,
                                                              &otherRadio, &otherButton, &bar};
        for (gcn::Widget* w : children)
            panel.add(w);
        gcn::SDLTextureGraphics graphics;
        graphics.setTarget(Renderer(), kScreenW, kScreenH);
        FadeTo(b, 120);
        graphics.setAlpha(77);
        DrawFrame(panel, graphics);
        EXPECT_EQ(firstOther.alphas, std::vector<int>{77}) << "tag 8 leaves the alpha as it was";
        EXPECT_EQ(boardRadio.alphas, std::vector<int>{135});
        EXPECT_EQ(trackRadio.alphas, std::vector<int>{120});
        EXPECT_EQ(trackButton.alphas, std::vector<int>{120});
        EXPECT_EQ(otherRadio.alphas, std::vector<int>{255}) << "255 after the widget before it";
        EXPECT_EQ(otherButton.alphas, std::vector<int>{255});
        EXPECT_EQ(bar.alphas, std::vector<int>{255});
        for (int k = 0; k < 10; ++k)
            Tick(1, 31);
        ASSERT_EQ(b->GetViewFade(), 255);
        DrawFrame(panel, graphics);
        EXPECT_EQ(boardRadio.alphas, (std::vector<int>{135, 0})) << "drawn, at alpha 0";
        EXPECT_EQ(trackRadio.alphas, (std::vector<int>{120, 255}));
        EXPECT_EQ(bar.alphas, (std::vector<int>{255, 255}));
        for (gcn::Widget* w : children)
            panel.remove(w);
        b->Unload();
    }, kScreenW, kScreenH);
}

// The board drawn from its prepared picture: made once the board stood still for a frame, then one
// copy per frame with the same pixels as the step-by-step drawing; a chip placed or taken and a
// caption are drawn again into it at once, only where they changed, and a new skin has it made
// anew.
TEST_F(BoardPanelDrawTest, TheBoardComesFromOnePreparedPictureUntilSomethingOnItChanges)
{
    const auto one = NumberCell(1);
    const auto two = NumberCell(2);
    OnRenderThread([&] {
        RecordingBoard* b = LoadedRecordingBoard();
        TBoardPanel panel(nullptr, kLeft, kTop, kWidth, kHeight);
        panel.SetVisible(true);
        gcn::SDLTextureGraphics graphics;
        graphics.setTarget(Renderer(), kScreenW, kScreenH);
        const SDL_Rect area{kLeft, kTop, kWidth, kHeight};
        auto window = [&] {
            std::vector<uint32_t> pixels(static_cast<size_t>(area.w) * area.h);
            SDL_RenderReadPixels(Renderer(), &area, SDL_PIXELFORMAT_RGBA32, pixels.data(), area.w * 4);
            return pixels;
        };
        // Frames drawn until the board copies only its prepared picture; the window's pixels of
        // the first (step-by-step) frame and of the last.
        auto settle = [&](const char* what) {
            ClearFrame();
            b->copies.clear();
            DrawFrame(panel, graphics);
            ASSERT_FALSE(b->copies.empty());
            EXPECT_EQ(b->copies.front(), (RecordingBoard::Copy{b->GetBoardBackground(), TBoardGraphics::kKeepAlpha}))
                << what << ": the first frame after a change is drawn step by step";
            const std::vector<uint32_t> stepByStep = window();
            const uint64_t builds = b->GetPreparedBuilds();
            for (int frame = 0; frame < 2; ++frame) {
                ClearFrame();
                b->copies.clear();
                DrawFrame(panel, graphics);
            }
            EXPECT_EQ(b->GetPreparedBuilds(), builds + 1) << what << ": made once";
            ASSERT_NE(b->GetPreparedPicture(), nullptr);
            EXPECT_EQ(b->copies, (std::vector<RecordingBoard::Copy>{{b->GetPreparedPicture(), TBoardGraphics::kKeepAlpha}}))
                << what;
            EXPECT_TRUE(window() == stepByStep) << what << ": the prepared picture shows what the steps draw";
        };
        // A change of the layers: the next frame is still one copy of the picture, patched where
        // the layers changed, with the pixels the steps draw.
        auto patched = [&](const char* what) {
            const uint64_t builds = b->GetPreparedBuilds();
            const uint64_t patches = b->GetPreparedPatches();
            ClearFrame();
            b->windowCopies.clear();
            DrawFrame(panel, graphics);
            EXPECT_EQ(b->windowCopies,
                      (std::vector<RecordingBoard::Copy>{{b->GetPreparedPicture(), TBoardGraphics::kKeepAlpha}}))
                << what << ": one copy in the frame of the change";
            EXPECT_EQ(b->GetPreparedBuilds(), builds) << what << ": not made whole";
            EXPECT_EQ(b->GetPreparedPatches(), patches + 1) << what;
            const SDL_Rect patch = b->GetLastPatchArea();
            EXPECT_GT(patch.w * patch.h, 0) << what;
            EXPECT_LT(patch.w * patch.h * 8, kWidth * kHeight) << what << ": about a cell, not the board";
            const std::vector<uint32_t> shown = window();
            ClearFrame();
            b->DrawBackground();
            b->DrawChipLayers();
            EXPECT_TRUE(window() == shown) << what << ": the patched picture shows what the steps draw";
            return shown;
        };
        b->SetChipValue(one.first, one.second, 5);
        b->GetBoardButton(1)->SetCaption("35", true, 0);
        RunDeferred();
        settle("a chip and a caption");
        const std::vector<uint32_t> oneChip = window();
        b->ShowChipStakeValue(two.first, two.second, 5);
        RunDeferred();
        EXPECT_FALSE(patched("a stake chip") == oneChip) << "the stake chip is in the picture";
        b->SetChipValue(two.first, two.second, 5);
        RunDeferred();
        patched("a second chip");
        b->GetBoardButton(2)->SetCaption("17", true, 0);
        RunDeferred();
        patched("a caption");
        b->SetChipValue(one.first, one.second, 0);
        RunDeferred();
        const std::vector<uint32_t> taken = patched("a chip taken");
        EXPECT_FALSE(taken == oneChip);

        // Another skin: the board loaded again over it.
        b->Unload();
        SDL_FillRect(gScreenNormalSurface, nullptr, SDL_MapRGB(gScreenNormalSurface->format, 0x10, 0x80, 0x30));
        ASSERT_EQ(b->Load(nullptr), 0);
        settle("a new skin");
        const Rgba background = TexturePixel(Renderer(), nullptr, kLeft + 300, kTop + 190);
        EXPECT_EQ((uint32_t(background.r) << 16) | (uint32_t(background.g) << 8) | uint32_t(background.b), 0x108030u);

        // A chip cursor on the board is drawn between the background and the layers: step by step.
        b->MoveCursorToCell(two.first, two.second);
        if (b->GetChipCursor() != nullptr && b->GetChipCursor()->IsShown()) {
            b->copies.clear();
            DrawFrame(panel, graphics);
            EXPECT_EQ(b->copies.front(), (RecordingBoard::Copy{b->GetBoardBackground(), TBoardGraphics::kKeepAlpha}));
        }
        b->Unload();
    }, kScreenW, kScreenH);
}

} // namespace
} // namespace boardtest
