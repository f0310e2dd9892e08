// The TrueType text label: placement in its anchor, rendering only on change, empty texts, the
// shadow, the two-line layout, the show and hide hooks, and the slide with its two tasks on the
// manual clock, including a label destroyed while its tasks wait (ASan).
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include "gui/label/Tlabel.h"
#include "fwk/core/TTimedTaskHandler.h"

#include <SDL_ttf.h>

using guitest::Colour;
using guitest::operator<<;

namespace {

const SDL_Color kRed{255, 0, 0, 255};
const SDL_Color kGreen{0, 255, 0, 255};

// The box of the pixels close to a colour (w 0 when there are none).
SDL_Rect ColourBox(const guitest::Shot& shot, const Colour& colour, int tolerance = 60)
{
    int x0 = shot.Width(), y0 = shot.Height(), x1 = -1, y1 = -1;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            if (guitest::Near(shot.At(x, y), colour, tolerance)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

class Listener : public TTextureListener {
public:
    void TextureChanged(SDL_Texture* texture) override { calls.push_back(texture); }
    std::vector<SDL_Texture*> calls;
};

// Counts its show and hide hooks.
class HookLabel : public Tlabel {
public:
    using Tlabel::Tlabel;
    void OnShow() override { ++shows; }
    void OnHide() override { ++hides; }
    int shows = 0;
    int hides = 0;
};

class TextLabelTest : public guitest::RenderThreadTest {
protected:
    static void SetUpTestSuite() { TTF_Init(); }
    TTF_Font* Font()
    {
        if (font == nullptr)
            font = TTF_OpenFont((guitest::GeneratedResourceDir() + "/AppFont.ttf").c_str(), 18);
        EXPECT_NE(font, nullptr) << TTF_GetError();
        return font;
    }
    void TearDown() override
    {
        if (font != nullptr)
            TTF_CloseFont(font);
        guitest::RenderThreadTest::TearDown();
    }
    // Runs queue 0 every 31 ms (the tasks run when more than their interval has passed) until the
    // condition holds; the number of passes, or -1 after limit passes.
    int RunTasksUntil(const std::function<bool()>& condition, int limit = 1000)
    {
        for (int passes = 0; passes < limit; ++passes) {
            if (condition())
                return passes;
            clock.Advance(31);
            app->ProcessTask(0);
        }
        return -1;
    }
    TTF_Font* font = nullptr;
};

struct Place {
    int32_t code;
    int x, y;
};

// A text 30 x 20 in the anchor (100, 50, 200, 40); halves round toward zero.
TEST_F(TextLabelTest, TheTextIsPlacedInTheAnchor)
{
    const Place cases[] = {{4, 185, 60}, {8, 270, 70}, {0, 100, 50}, {2, 270, 50}, {6, 100, 70}, {9, 100, 70}, {-1, 100, 70}};
    Tlabel label(nullptr, 100, 50, 200, 40, "x", nullptr, kRed, "label");
    label.SetSrcRect({0, 0, 30, 20});
    for (const Place& c : cases) {
        SCOPED_TRACE(c.code);
        label.SetAlignment(c.code);
        EXPECT_EQ(label.GetX(), c.x);
        EXPECT_EQ(label.GetY(), c.y);
        EXPECT_EQ(label.GetAlignment(), c.code);
    }
    // With a parent the relative position follows.
    TGuiComponent parent(nullptr, 0, 0, 400, 300, "parent");
    auto* child = new Tlabel(nullptr, 100, 50, 200, 40, "x", nullptr, kRed, "child");
    parent.AddChild(child);
    child->SetSrcRect({0, 0, 30, 20});
    child->SetAlignment(4);
    EXPECT_EQ(child->GetRelX(), 185);
    EXPECT_EQ(child->GetRelY(), 60);
}

TEST_F(TextLabelTest, RendersAtTheFirstDrawAndThenOnlyOnChange)
{
    OnRenderThread([&] {
        Tlabel label(nullptr, 10, 10, 140, 60, "Credit 12", Font(), kRed, "label");
        EXPECT_EQ(label.GetTexture(), nullptr);
        label.Draw();
        ASSERT_NE(label.GetTexture(), nullptr);
        int w = 0, h = 0;
        TTF_SizeUTF8(Font(), "Credit 12", &w, &h);
        EXPECT_EQ(label.GetWidth(), w);
        EXPECT_EQ(label.GetHeight(), h);
        EXPECT_EQ(label.GetY(), 10 + 60 / 2 - h / 2) << "middle left by default";
        SDL_Texture* first = label.GetTexture();

        label.SetText("Credit 12");
        label.SetAlignment(3);
        label.Draw();
        EXPECT_EQ(label.GetTexture(), first) << "nothing changed";

        struct Change {
            const char* name;
            std::function<void()> apply;
        } changes[] = {
            {"text", [&] { label.SetText("Credit 13"); }},
            {"colour", [&] { label.SetColor(kGreen); }},
            {"font", [&] { label.SetFont(Font()); }},
            {"shadow", [&] { label.SetShadow(true, 2, kGreen); }},
            {"alignment", [&] { label.SetAlignment(5); }},
        };
        for (const Change& c : changes) {
            SCOPED_TRACE(c.name);
            // A texture made again may reuse the address: render and compare a fresh one by size
            // and by the rendered text's pixels instead.
            SDL_Texture* before = label.GetTexture();
            SDL_SetTextureUserData(before, reinterpret_cast<void*>(1));
            c.apply();
            label.Draw();
            ASSERT_NE(label.GetTexture(), nullptr);
            EXPECT_EQ(SDL_GetTextureUserData(label.GetTexture()), nullptr) << "rendered again";
        }
    });
}

// An empty text releases both textures and tells the listener; the label keeps its last size and
// place.
TEST_F(TextLabelTest, AnEmptyTextReleasesTheTextures)
{
    OnRenderThread([&] {
        Listener listener;
        Tlabel label(nullptr, 10, 10, 140, 60, "Bet 5", Font(), kRed, "label");
        label.SetTextureListener(&listener);
        label.Draw();
        ASSERT_NE(label.GetTexture(), nullptr);
        ASSERT_NE(label.GetShadowTexture(), nullptr);
        const SDL_Rect before = label.GetRect();
        label.SetText("");
        label.Draw();
        EXPECT_EQ(label.GetTexture(), nullptr);
        EXPECT_EQ(label.GetShadowTexture(), nullptr);
        ASSERT_EQ(listener.calls.size(), 1u);
        EXPECT_EQ(listener.calls[0], nullptr);
        EXPECT_EQ(label.GetRect().w, before.w);
        EXPECT_EQ(label.GetRect().h, before.h);
        EXPECT_EQ(label.GetRect().x, before.x);
        label.Draw();
        EXPECT_EQ(listener.calls.size(), 1u);
    });
}

// The shadow always lies lower; a negative offset moves it left: offset -3 -> 3 left, 3 down.
TEST_F(TextLabelTest, TheShadowLiesLowerByItsOffset)
{
    struct Case {
        int offset, dx, dy;
    } cases[] = {{-3, -3, 3}, {2, 2, 2}};
    OnRenderThread([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.offset);
            Tlabel label(nullptr, 20, 20, 120, 40, "HHH", Font(), kRed, "label");
            label.SetShadow(true, c.offset, kGreen);
            ClearFrame();
            label.Draw();
            const guitest::Shot shot = guitest::Capture(Renderer());
            const SDL_Rect text = ColourBox(shot, {255, 0, 0, 255});
            const SDL_Rect shadow = ColourBox(shot, {0, 255, 0, 255});
            ASSERT_GT(text.w, 0);
            ASSERT_GT(shadow.w, 0);
            if (c.dx < 0)
                EXPECT_EQ(shadow.x, text.x + c.dx);
            else
                EXPECT_EQ(shadow.x + shadow.w, text.x + text.w + c.dx);
            EXPECT_EQ(shadow.y + shadow.h, text.y + text.h + c.dy);
        }
    });
}

// Two lines broken at the first space: the later spaces stay in the second line, and alignment 5
// puts the shorter line at the right of the wider texture.
TEST_F(TextLabelTest, TwoLinesBreakAtTheFirstSpace)
{
    OnRenderThread(
        [&] {
            int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
            TTF_SizeUTF8(Font(), "one", &w1, &h1);
            TTF_SizeUTF8(Font(), "two three", &w2, &h2);
            Tlabel label(nullptr, 0, 0, 200, 80, "one two three", Font(), kRed, "label");
            label.mTwoLines = true;
            label.SetAlignment(5);
            label.Render();
            EXPECT_EQ(label.GetWidth(), std::max(w1, w2));
            EXPECT_EQ(label.GetHeight(), h1 + h2);
            EXPECT_EQ(label.GetX(), 200 - std::max(w1, w2));
            ClearFrame();
            label.Draw();
            const guitest::Shot shot = guitest::Capture(Renderer());
            shot.Save("label-two-lines");
            const SDL_Rect top{0, label.GetY(), 200, h1};
            const SDL_Rect firstLine = guitest::InkBox(shot, {0, 0, 0, 255}, 8, &top);
            EXPECT_GE(firstLine.x, 200 - w1 - 1);
            EXPECT_NEAR(firstLine.x + firstLine.w, 200, 3);

            Tlabel single(nullptr, 0, 0, 200, 80, "single", Font(), kRed, "single");
            single.mTwoLines = true;
            single.Render();
            EXPECT_EQ(single.GetHeight(), TTF_FontHeight(Font()));

            Tlabel edge(nullptr, 0, 0, 200, 80, "trailing ", Font(), kRed, "edge");
            edge.mTwoLines = true;
            edge.Render();   // an empty second line is no line
            EXPECT_EQ(edge.GetHeight(), h1);
        },
        200, 80);
}

TEST_F(TextLabelTest, ShowAndHideCallTheirHooksOnlyOnAChange)
{
    HookLabel label(nullptr, 0, 0, 40, 20, "x", nullptr, kRed, "label");
    label.Hide();
    EXPECT_EQ(label.hides, 1);
    label.Hide();
    EXPECT_EQ(label.hides, 1);
    EXPECT_FALSE(label.IsShown());
    label.Show(0);
    EXPECT_TRUE(label.IsShown());
    EXPECT_EQ(label.shows, 0) << "handed to the draw thread";
    app->ExecuteDeferredDrawMethods(nullptr);
    EXPECT_EQ(label.shows, 1);
    label.Show(500);
    app->ExecuteDeferredDrawMethods(nullptr);
    EXPECT_EQ(label.shows, 1);
    EXPECT_EQ(label.GetAnimateTask(), nullptr) << "no slide without SetSlide";
}

struct Slide {
    int32_t direction;
    SDL_Rect rect;
    int away;      // the moving coordinate's away value
    int runs;      // step runs from away to home
};

// With direction 1 a 30-pixel label set up at x 100 slides from -30 to 100 in 65 steps of 2 pixels,
// stays for the given time, and slides back out; the hide hook runs when the slide out begins.
TEST_F(TextLabelTest, TheSlideTimeline)
{
    const Slide cases[] = {{1, {100, 10, 30, 20}, -30, 65}, {3, {40, 10, 30, 20}, -20, 15}};
    for (const Slide& c : cases) {
        SCOPED_TRACE(c.direction);
        TGuiComponent parent(nullptr, 0, 0, 400, 300, "parent");
        auto* label = new HookLabel(nullptr, c.rect.x, c.rect.y, c.rect.w, c.rect.h, "x", nullptr, kRed, "label");
        parent.AddChild(label);
        label->SetVisible(false);
        label->SetSlide(c.direction);
        const bool horizontal = c.direction < 2;
        auto moving = [&] { return horizontal ? label->GetRelX() : label->GetRelY(); };
        const int home = horizontal ? c.rect.x : c.rect.y;
        EXPECT_EQ(moving(), c.away);

        label->Show(600);
        EXPECT_TRUE(label->IsShown());
        EXPECT_TRUE(label->IsSlidingIn());
        ASSERT_NE(label->GetAnimateTask(), nullptr);
        std::vector<int> path;
        const int in = RunTasksUntil([&] {
            path.push_back(moving());
            return moving() == home;
        });
        EXPECT_EQ(in, c.runs);
        for (size_t i = 1; i < path.size(); ++i)
            EXPECT_EQ(path[i] - path[i - 1], 2) << "step " << i;
        EXPECT_FALSE(label->GetAnimateTask()->IsActive()) << "paused at home";
        EXPECT_EQ(label->GetPendingHideTasks(), 1u);

        // It stays home for the time given, then slides out.
        const uint32_t arrived = clock.Ticks();
        const int stay = RunTasksUntil([&] { return label->hides == 1; });
        EXPECT_GT(clock.Ticks() - arrived, 600u);
        EXPECT_LE(clock.Ticks() - arrived, 600u + 2 * 31u);
        EXPECT_GT(stay, 0);
        EXPECT_EQ(label->GetPendingHideTasks(), 0u);
        EXPECT_TRUE(label->IsShown()) << "visible while sliding out";
        EXPECT_FALSE(label->IsSlidingIn());
        const int out = RunTasksUntil([&] { return !label->IsShown(); });
        EXPECT_EQ(out, c.runs);
        EXPECT_EQ(moving(), c.away);
        EXPECT_EQ(label->hides, 1);

        // The step task lives as long as the label and leaves the queue with it.
        parent.RemoveChild(label, 1);
        app->ProcessTask(0);
        EXPECT_EQ(app->GetTaskCount(0), 0u);
    }
}

// A label drawn every frame while it slides is rendered once: placing the slide again after that
// rendering is no reason to render again (which would put the label back to its away place at
// every frame, so that it never arrived).
TEST_F(TextLabelTest, ADrawnLabelSlidesAllTheWayIn)
{
    OnRenderThread([&] {
        TGuiComponent parent(nullptr, 0, 0, 160, 120, "parent");
        auto* label = new Tlabel(nullptr, 100, 10, 60, 30, "Hi", Font(), kRed, "label");
        parent.AddChild(label);
        label->SetVisible(false);
        label->SetSlide(1);
        label->Draw();   // renders: the slide follows the text's size
        const int width = label->GetWidth();
        EXPECT_EQ(label->GetAwayRect().x, -width);
        SDL_Texture* rendered = label->GetTexture();
        label->Show(500);
        const int passes = RunTasksUntil([&] {
            label->Draw();
            return label->GetRelX() == 100;
        });
        EXPECT_EQ(passes, (100 + width + 1) / 2);
        EXPECT_EQ(label->GetTexture(), rendered) << "not rendered again while sliding";
    });
}

// A label destroyed while its one-shot hide task waits, or while it slides, takes its tasks out of
// the queue; they never run on it (ASan sees a use after the release).
TEST_F(TextLabelTest, ALabelDestroyedInsideTheDelayTakesItsTasksAlong)
{
    struct Case {
        const char* name;
        bool waitForArrival;
    } cases[] = {{"inside the hide delay", true}, {"while sliding in", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = std::make_unique<HookLabel>(nullptr, 100, 10, 30, 20, "x", nullptr, kRed, "label");
        TGuiComponent parent(nullptr, 0, 0, 400, 300, "parent");
        HookLabel* raw = label.get();
        parent.AddChild(label.release());
        raw->SetVisible(false);
        raw->SetSlide(1);
        raw->Show(300);
        if (c.waitForArrival) {
            ASSERT_GE(RunTasksUntil([&] { return raw->GetPendingHideTasks() == 1; }), 0);
        } else {
            clock.Advance(31);
            app->ProcessTask(0);
        }
        EXPECT_GE(app->GetTaskCount(0), 1u);
        parent.RemoveChild(raw, 1);
        for (int i = 0; i < 30; ++i) {
            clock.Advance(31);
            app->ProcessTask(0);
        }
        EXPECT_EQ(app->GetTaskCount(0), 0u);
    }
}

} // namespace
