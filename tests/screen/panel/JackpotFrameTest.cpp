// The jackpot win overlay drawn for real with the generated atlases and font: the amount fading in
// from the intro's frame index 26, the loop at full alpha after the intro, the fade-out from where
// the amount stands when Hide comes, the reset, a second win, and the bottom panel base's jackpot
// slots driving it; and the generated jackpot film playing in a video panel. The sprites step by the manual clock: one frame per 42 ms.
#include "support/gui/comp/WidgetTest.h"

#include "fwk/core/TAppParam.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleSprite.h"
#include "screen/panel/TBottomPanel.h"
#include "screen/panels/TJackpotFrame.h"
#include "screen/panels/TVideoControl2.h"
#include "screen/panels/TVideoPanel.h"
#include "support/fwk/WaitFor.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSpriteFrameMs = 42;   // the sprites' default rate: 1000/42 frames per second

class JackpotFrameTest : public displaytest::WidgetTest {
protected:
    // The panels share the pictures the first one loaded: fresh for each test, given back while the
    // renderer lives.
    void WithTree(const std::function<void()>& body)
    {
        WidgetTest::WithTree([&] {
            TPanelBase::ResetShared();
            body();
            TPanelBase::ResetShared();
        });
    }
    // The overlay over the whole tree with both atlases loaded.
    std::unique_ptr<TJackpotFrame> MakeFrame()
    {
        auto frame = std::make_unique<TJackpotFrame>(top.get(), MyUtils::GetResourcePath(), 0, 0,
                                                     guitest::kWidth, guitest::kHeight);
        frame->SetVisible(false);
        frame->GetIntro()->GoToFrame(0, 0);   // waits for the atlas loaders
        frame->GetLoop()->GoToFrame(0, 0);
        return frame;
    }
    // One drawn frame, then the sprites' time moves on by one of their frames.
    void DrawOnce(TJackpotFrame& frame)
    {
        frame.draw(graphics.get());
        clock.Advance(kSpriteFrameMs);
    }
};

TEST_F(JackpotFrameTest, AmountFadesInFromIntroFrame26ThenTheLoopTakesOverAtFullAlpha)
{
    WithTree([&] {
        auto frame = MakeFrame();
        ASSERT_GT(frame->GetIntro()->GetFrameCount(), TJackpotFrame::kAmountFromFrame);
        frame->SetWinValue("1.234,56 EUR");
        EXPECT_EQ(frame->GetAmountLabel()->GetText(), "1.234,56 EUR");
        frame->Show();
        EXPECT_TRUE(frame->isVisible()) << "shown at once, without a fade of the panel";

        int previousAlpha = 0;
        bool loopReached = false;
        for (int i = 0; i < 200 && !loopReached; ++i) {
            const bool introRunning = !frame->GetIntro()->IsFinished();
            DrawOnce(*frame);
            const int alpha = frame->GetAmountAlpha();
            if (introRunning) {
                const int index = frame->GetIntro()->GetCurrentFrame();
                const int expected = index < TJackpotFrame::kAmountFromFrame ? previousAlpha
                                                                             : std::min(previousAlpha + 10, 255);
                ASSERT_EQ(alpha, expected) << "intro frame " << index;
                if (index < TJackpotFrame::kAmountFromFrame) {
                    ASSERT_EQ(alpha, 0) << "intro frame " << index;
                }
            } else {
                loopReached = true;
                EXPECT_EQ(alpha, 255);
                EXPECT_EQ(frame->GetLoop()->GetAlpha(), 255);
            }
            previousAlpha = alpha;
        }
        ASSERT_TRUE(loopReached) << "the intro never ended";
        // Show while the loop runs changes nothing.
        frame->Show();
        DrawOnce(*frame);
        EXPECT_EQ(frame->GetAmountAlpha(), 255);
        EXPECT_TRUE(frame->GetIntro()->IsFinished());
        frame.reset();
    });
}

struct HideCase {
    const char* name;
    int hideAtAlpha;                  // the amount's alpha when Hide comes
    std::vector<int> loopAlphas;      // the loop's alpha in each drawn frame after Hide
};

class JackpotFrameHide : public JackpotFrameTest, public ::testing::WithParamInterface<HideCase> {};

TEST_P(JackpotFrameHide, FadesOutFromWhereTheAmountStandsThenResets)
{
    const HideCase& c = GetParam();
    WithTree([&] {
        auto frame = MakeFrame();
        frame->SetWinValue("500 EUR");
        frame->Show();
        for (int i = 0; i < 200 && (i == 0 || frame->GetAmountAlpha() != c.hideAtAlpha); ++i)
            DrawOnce(*frame);
        ASSERT_EQ(frame->GetAmountAlpha(), c.hideAtAlpha);
        frame->Hide();
        EXPECT_TRUE(frame->isVisible()) << "visible until the fade-out has ended";

        std::vector<int> loopAlphas;
        for (int i = 0; i < 30 && frame->isVisible(); ++i) {
            DrawOnce(*frame);
            loopAlphas.push_back(frame->GetLoop()->GetAlpha());
        }
        EXPECT_EQ(loopAlphas, c.loopAlphas);
        EXPECT_FALSE(frame->isVisible());
        EXPECT_FALSE(frame->IsFadingOut());
        EXPECT_EQ(frame->GetAmountAlpha(), 0);
        EXPECT_EQ(frame->GetIntro()->GetCurrentFrame(), 0);
        EXPECT_FALSE(frame->GetIntro()->IsFinished());

        // A second win plays the intro from its start, the amount from 0.
        frame->Show();
        DrawOnce(*frame);
        EXPECT_EQ(frame->GetIntro()->GetCurrentFrame(), 0);
        EXPECT_EQ(frame->GetAmountAlpha(), 0);
        frame.reset();
    });
}

INSTANTIATE_TEST_SUITE_P(Frame, JackpotFrameHide,
                         ::testing::Values(HideCase{"BeforeTheAmount", 0, {0}},
                                           HideCase{"AmountHalfIn", 120, {100, 80, 60, 40, 20, 0}},
                                           HideCase{"AmountFull", 255,
                                                    {235, 215, 195, 175, 155, 135, 115, 95, 75, 55, 35, 15, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JackpotFrameTest, ShowDuringTheFadeOutGoesOnWhereItWas)
{
    WithTree([&] {
        auto frame = MakeFrame();
        frame->Show();
        for (int i = 0; i < 200 && !frame->GetIntro()->IsFinished(); ++i)
            DrawOnce(*frame);
        DrawOnce(*frame);
        frame->Hide();
        DrawOnce(*frame);
        DrawOnce(*frame);
        EXPECT_EQ(frame->GetAmountAlpha(), 215);
        frame->Show();
        DrawOnce(*frame);
        EXPECT_FALSE(frame->IsFadingOut());
        EXPECT_EQ(frame->GetAmountAlpha(), 255) << "back to the loop at full alpha, nothing rewound";
        EXPECT_TRUE(frame->GetIntro()->IsFinished());
        frame.reset();
    });
}

TEST_F(JackpotFrameTest, TheGeneratedJackpotFilmPlaysInAVideoPanel)
{
    WithTree([&] {
        TVideoPanel film(top.get(), 0, 0, guitest::kWidth, guitest::kHeight);
        ASSERT_EQ(film.LoadVideo(MyUtils::GetResourcePath() + "JackpotWin.mp4", 0, 0, guitest::kWidth,
                                 guitest::kHeight),
                  0);
        TVideoControl2* control = film.GetVideoControl();
        ASSERT_TRUE(stationtest::WaitFor([&] { return control->GetFramesPerSecond() == 25; }));
        control->Show();
        EXPECT_TRUE(stationtest::WaitFor([&] {
            clock.Advance(40);
            control->Present();
            return control->GetShownPictures() >= 10;
        })) << "pictures of the film";
        control->CloseVideo();
    });
}

// A layout's panel that gives the base its overlay, as the QUENDO bottom panel does.
class FramePanel : public TBottomPanel {
public:
    explicit FramePanel(gcn::Container* parent) : TBottomPanel(parent, 0, 0, guitest::kWidth, guitest::kHeight)
    {
        setVisible(true);
    }
    bool IsAfterGameDone() override { return true; }
    void SetFrame(TJackpotFrame* frame) { mpJackpotFrame = frame; }
    using TBottomPanel::mShowInCredits;
};

TEST_F(JackpotFrameTest, BaseJackpotSlotsSetTheAmountShowItAfterSixSecondsAndHideIt)
{
    WithTree([&] {
        app->CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
        {
            auto panel = std::make_unique<FramePanel>(top.get());
            // No sound in this show: the value the panel registered, or a new one.
            wsfwk_sdl2::TAppParam* delay = app->GetParam("JACKPOT_MASTER_AUDIO_DELAY", 15);
            if (delay != nullptr && delay != &wsfwk_sdl2::TAppParam::NullParam)
                delay->SetValue("-3");
            else
                app->CreateParam("JACKPOT_MASTER_AUDIO_DELAY", "-3", 1, "", "");
            panel->mShowInCredits = false;
            auto frame = std::make_unique<TJackpotFrame>(panel.get(), MyUtils::GetResourcePath(), 0, 0,
                                                         guitest::kWidth, guitest::kHeight);
            frame->SetVisible(false);
            panel->SetFrame(frame.get());

            panel->OnJackpotWon("JackpotWon", reinterpret_cast<void*>(intptr_t{250000}));
            EXPECT_EQ(frame->GetAmountLabel()->GetText(), "EUR 2500.00");
            EXPECT_FALSE(frame->isVisible());
            int shownAt = -1, fadingAt = -1;
            for (int t = 1; t <= 30000; t += 1) {
                clock.Advance(1);
                app->ProcessTask(0);
                if (shownAt < 0 && frame->isVisible())
                    shownAt = t;
                if (fadingAt < 0 && frame->IsFadingOut())
                    fadingAt = t;
            }
            EXPECT_EQ(shownAt, 6001);
            EXPECT_EQ(fadingAt, 6001 + 22501);
            panel->SetFrame(nullptr);
            frame.reset();
            panel.reset();
        }
    });
}

} // namespace
