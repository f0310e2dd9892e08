// The QUENDO extended statistics window with QUENDO's generated artwork (a few full-screen frames)
// on a stepped sprite clock: its states (hidden, opening, open, closing) and the contents' fades,
// the close buttons, the number blocks as the bottom panel fills them, an atlas without frames, and
// the open window drawn (written to the test's screenshots folder). No database: the data is given
// as the bottom panel gives it.
#include "support/fwk/TempDir.h"
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include "fwk/util/ImageCache.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "layouts/quendo/TStatisticsFrame_QUENDO.h"
#include "screen/widgets/TStyleNumberBlock.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace quendo_statistics {

// One frame of the sprites at their default speed.
// One frame of the sprites at their default speed (1000/42 frames a second), with a little to spare
// so that a step is never a hair short of a frame.
constexpr uint32_t kFrameMs = 43;

class QuendoStatisticsWindow : public guitest::RenderThreadTest {
protected:
    void SetUp() override
    {
        RenderThreadTest::SetUp();
        if (IsSkipped())
            return;
        TPanelBase::ResetShared();
        app->CreateParam("ScreenW", "1920", 1, "", "");
        app->CreateParam("ScreenH", "1080", 1, "", "");
        ASSERT_TRUE(guitest::UseLayoutResources("QUENDO"));
    }
    void TearDown() override
    {
        TPanelBase::ResetShared();
        RenderThreadTest::TearDown();
    }

    // The window over a 1920 x 1080 top container, handed to the body, on the render thread.
    void WithWindow(const std::function<void(TStatisticsFrame_QUENDO&, gcn::SDLTextureGraphics&, gcn::Container&)>& body,
                    const std::string& resources = "")
    {
        OnRenderThread(
            [&] {
                gcn::SDLTextureGraphics graphics;
                graphics.setTarget(Renderer(), 1920, 1080);
                gcn::SDLTextureLoader loader;
                loader.SetRenderer(Renderer());
                gcn::Image::setImageLoader(&loader);
                gcn::Container top;
                top.setDimension(gcn::Rectangle(0, 0, 1920, 1080));
                top.setOpaque(false);
                gcn::TGui gui;
                gui.setGraphics(&graphics);
                gui.setTop(&top);
                {
                    TStatisticsFrame_QUENDO frame(&top, resources.empty() ? MyUtils::GetResourcePath() : resources, 0, 0,
                                                  1920, 1080, 200);
                    body(frame, graphics, top);
                }
                gui.setTop(nullptr);
                TPanelBase::ResetShared();
                gcn::TImage::ClearCache();
                gcn::Image::setImageLoader(nullptr);
            },
            1920, 1080);
    }

    static int ContentAlpha(TStatisticsFrame_QUENDO& f) { return f.GetCloseLabel()->GetAlpha(); }
};

TEST_F(QuendoStatisticsWindow, BuiltHiddenOverTheScreenWithItsBlocksAndCloseButtons)
{
    WithWindow([&](TStatisticsFrame_QUENDO& f, gcn::SDLTextureGraphics&, gcn::Container&) {
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.getX(), 0);
        EXPECT_EQ(f.getY(), 0);
        EXPECT_EQ(f.getWidth(), 1920);
        EXPECT_EQ(f.getHeight(), 1080);
        EXPECT_GT(f.GetOpenSprite()->GetFrameCount(), 1);
        EXPECT_EQ(f.GetCloseSprite()->GetFrameCount(), f.GetOpenSprite()->GetFrameCount());
        // The closing plays the opening's frames in reverse: the same frames, shared.
        const int n = f.GetOpenSprite()->GetFrameCount();
        EXPECT_EQ(f.GetCloseSprite()->GetFrame(0), f.GetOpenSprite()->GetFrame(n - 1));
        EXPECT_EQ(f.GetCloseSprite()->GetFrame(n - 1), f.GetOpenSprite()->GetFrame(0));
        EXPECT_NE(f.GetBackground()->GetImageDisabled(), nullptr) << "the last frame, rendered once";
        EXPECT_FALSE(f.GetBackground()->isVisible());
        EXPECT_EQ(ContentAlpha(f), 0);
        const std::vector<TStyleButton2*>& close = f.GetCloseButtons();
        ASSERT_EQ(close.size(), 3u);
        EXPECT_EQ(close[0]->getWidth(), 1920);
        EXPECT_EQ(close[0]->getHeight(), 1080);
        for (TStyleButton2* b : close)
            EXPECT_EQ(b->getActionEventId(), "btnCloseStatistics");
        EXPECT_EQ(f.GetCloseLabel()->GetText(), "TOUCH ANYWHERE TO CLOSE");
        // The blocks as the table sets them.
        TStyleNumberBlock* last = f.GetHistoryBlock();
        EXPECT_EQ(last->mFirstIndex, 34);
        EXPECT_EQ(last->mCount, 68);
        EXPECT_EQ(last->mColumns, 2);
        EXPECT_EQ(last->mRowGap, 20);
        EXPECT_EQ(last->mColourShift, 10);
        for (TStyleNumberBlock* b : {f.GetHotBlock(), f.GetColdBlock()}) {
            EXPECT_EQ(b->mCount, 5);
            EXPECT_EQ(b->mShowText, 1);
            EXPECT_EQ(b->mText2OffsetX, 30);
            EXPECT_EQ(b->mText2OffsetY, 66);
            EXPECT_EQ(b->mColumnGap, 7);
        }
    });
}

// The states on the stepped clock: each row is a step (what is done, then one draw) and what then
// holds.
TEST_F(QuendoStatisticsWindow, StatesOnTheSpriteClock)
{
    WithWindow([&](TStatisticsFrame_QUENDO& f, gcn::SDLTextureGraphics& graphics, gcn::Container&) {
        const int n = f.GetOpenSprite()->GetFrameCount();
        ASSERT_EQ(n, 3) << "the generated atlas";
        enum Do { NONE, TOGGLE, CLOSE_PRESSED };
        struct Step {
            const char* what;
            Do action;
            uint32_t advanceMs;
            bool visible, closing, background;
            int alpha;   // the contents' after the draw; -1: not checked
        };
        const Step steps[] = {
            {"shown: the first frame, contents not yet", TOGGLE, 0, true, false, false, 0},
            {"second frame", NONE, kFrameMs, true, false, false, 255 * 1 / 3 - 50},
            {"last frame: the background rests", NONE, kFrameMs, true, false, true, 255 * 2 / 3 - 50},
            {"open, still", NONE, 10 * kFrameMs, true, false, true, 255},
            {"open, no timeout", NONE, 100 * kFrameMs, true, false, true, 255},
            {"touched: closing from its first frame", CLOSE_PRESSED, 0, true, true, false, 175},
            {"closing", NONE, kFrameMs, true, true, false, static_cast<int>(255.0 * (1.0 - 1.0 / 3)) - 80},
            {"a touch while closing is ignored", CLOSE_PRESSED, 0, true, true, false,
             static_cast<int>(255.0 * (1.0 - 1.0 / 3)) - 80},
            {"the statistics button restarts the closing", TOGGLE, 0, true, true, false, 175},
            {"closing", NONE, kFrameMs, true, true, false, -1},
            {"closed at the last frame", NONE, kFrameMs, false, true, false, -1},
            {"shown again", TOGGLE, 0, true, false, false, 0},
            {"a touch while opening closes", CLOSE_PRESSED, 0, true, true, false, 175},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            if (s.action == TOGGLE) {
                EXPECT_EQ(f.Toggle(), 1);
            } else if (s.action == CLOSE_PRESSED) {
                f.action(gcn::ActionEvent(f.GetCloseButtons()[0], "btnCloseStatistics"));
            }
            clock.Advance(s.advanceMs);
            ClearFrame();
            if (f.isVisible())
                f.draw(&graphics);
            EXPECT_EQ(f.isVisible(), s.visible);
            EXPECT_EQ(f.IsClosing(), s.closing);
            EXPECT_EQ(f.GetBackground()->isVisible(), s.background);
            if (s.alpha >= 0) {
                EXPECT_EQ(ContentAlpha(f), s.alpha);
            }
            EXPECT_EQ(f.GetAlpha(), 255) << "the panel's alpha is back after every draw";
        }
        // Other ids are ignored, the scrolling ones too.
        f.Show();
        ASSERT_FALSE(f.IsClosing());
        for (const char* id : {"btnSwipeDown", "btnSwipeUp", "btnChip2", ""})
            f.action(gcn::ActionEvent(&f, id));
        EXPECT_FALSE(f.IsClosing());
        EXPECT_TRUE(f.isVisible());
    });
}

TEST_F(QuendoStatisticsWindow, ShowingUnderAHiddenPanelSetsOnlyItsOwnFlag)
{
    WithWindow([&](TStatisticsFrame_QUENDO& f, gcn::SDLTextureGraphics&, gcn::Container& top) {
        top.setVisible(false);
        EXPECT_EQ(f.Toggle(), 1);
        EXPECT_FALSE(f.IsClosing());
        EXPECT_FALSE(f.IsShowing()) << "no fade of the panel base";
        // Still unseen: the next toggle shows (prepares the opening) again rather than closing.
        EXPECT_EQ(f.Toggle(), 1);
        EXPECT_FALSE(f.IsClosing());
        // Its own flag was set: seen as soon as the panel is.
        top.setVisible(true);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.GetOpenSprite()->GetCurrentFrame(), 0);
    });
}

// The last-numbers block shows the numbers before the panel's 34: nothing with 34 known, from the
// 35th on as many as there are, the 102nd newest last.
TEST_F(QuendoStatisticsWindow, TheLastNumbersBlockShowsTheNumbersBeforeThePanelsBar)
{
    WithWindow([&](TStatisticsFrame_QUENDO& f, gcn::SDLTextureGraphics&, gcn::Container&) {
        TStyleNumberBlock* block = f.GetHistoryBlock();
        auto shown = [&] {
            std::vector<int> numbers;
            for (int k = block->mFirstIndex; k < block->mFirstIndex + block->mCount; ++k)
                if (block->GetEntry(k).number >= 0)
                    numbers.push_back(block->GetEntry(k).number);
            return numbers;
        };
        struct Case {
            int count;
            size_t shown;
        };
        for (const Case& c : {Case{34, 0}, Case{35, 1}, Case{102, 68}, Case{150, 68}}) {
            SCOPED_TRACE(c.count);
            f.ClearData();
            // Oldest first; number k % 37.
            for (int k = 0; k < c.count; ++k)
                f.AddWinNumber(k % 37, std::to_string(1000 + k));
            const std::vector<int> numbers = shown();
            ASSERT_EQ(numbers.size(), c.shown);
            if (!numbers.empty()) {
                // Entry 34 is the 35th newest.
                EXPECT_EQ(numbers.front(), (c.count - 35) % 37);
            }
        }
    });
}

// An atlas without frames: the window opens at once with its contents, shows no background, and
// closes at once.
TEST_F(QuendoStatisticsWindow, AnAtlasWithoutFramesOpensAndClosesAtOnce)
{
    stationtest::TempDir empty;
    WithWindow(
        [&](TStatisticsFrame_QUENDO& f, gcn::SDLTextureGraphics& graphics, gcn::Container&) {
            EXPECT_EQ(f.GetOpenSprite()->GetFrameCount(), 0);
            EXPECT_EQ(f.GetBackground()->GetImageDisabled(), nullptr);
            f.Show();
            f.draw(&graphics);
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(ContentAlpha(f), 255);
            EXPECT_FALSE(f.GetBackground()->isVisible());
            f.Hide();
            f.draw(&graphics);
            EXPECT_FALSE(f.isVisible()) << "never stays over the screen";
        },
        empty.path() + "/");
}

// The open window drawn: the last frame under the numbers, the hot and cold tiles.
TEST_F(QuendoStatisticsWindow, TheOpenWindowIsDrawn)
{
    WithWindow([&](TStatisticsFrame_QUENDO& f, gcn::SDLTextureGraphics& graphics, gcn::Container&) {
        for (int k = 0; k < 150; ++k)
            f.AddWinNumber((k * 7) % 37, std::to_string(1000 + k));
        f.FillHotCold({33, 2, 14, 8, 25, 19, 30, 4, 11, 17, 29, 6}, {4, 4, 11, 17, 29, 6, 33});
        f.Show();
        for (int i = 0; i < 6; ++i) {
            clock.Advance(kFrameMs);
            ClearFrame();
            f.draw(&graphics);
        }
        ASSERT_TRUE(f.GetBackground()->isVisible());
        const guitest::Shot shot = guitest::Capture(Renderer());
        shot.Save("QUENDO_statistics_open");
        const guitest::Colour backdrop = shot.At(60, 60);
        const SDL_Rect lastNumbers{173, 367, 1564, 120};
        const SDL_Rect inked = guitest::InkBox(shot, backdrop, 8, &lastNumbers);
        EXPECT_GT(inked.w, 1400) << "34 tiles a line";
        EXPECT_GT(inked.h, 80) << "two lines";
        const SDL_Rect hot{309, 500, TStatisticsFrame_QUENDO::kHotColdRowW, 102};
        EXPECT_GT(guitest::InkBox(shot, backdrop, 8, &hot).w, 310) << "five hot numbers, the fifth whole";
        // The titles beside their rows, not under them.
        for (TStyleButton2* title : {f.GetHotTitle(), f.GetColdTitle()})
            for (TStyleNumberBlock* row : {f.GetHotBlock(), f.GetColdBlock()})
                EXPECT_FALSE(title->getDimension().isIntersecting(row->getDimension()))
                    << "the title at " << title->getX() << " lies under the tiles at " << row->getX();
        // The animation's last frame behind the numbers is plain: nothing of its own (a frame's
        // number 800 pixels high covered the window) where no number stands.
        for (const SDL_Rect& plain : {SDL_Rect{300, 640, 1300, 400}, SDL_Rect{300, 60, 1300, 280}})
            EXPECT_EQ(guitest::InkBox(shot, backdrop, 8, &plain).w, 0) << "something drawn at " << plain.x << "," << plain.y;
    });
}

} // namespace quendo_statistics
} // namespace
