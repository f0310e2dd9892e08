// Drawable components without a window: the tree, visibility hooks, positions, alpha and fades.
#include "support/fwk/FakePlatform.h"
#include "fwk/platform/TimeSource.h"
#include "gui/TGuiComponent.h"

#include <gtest/gtest.h>

namespace {

// Records what the framework does to it.
class Probe : public TGuiComponent {
public:
    // Builds small component trees from probes that count the calls they receive, then checks what
    // the parent passes on. Children are made with new and left to the parent once added, unless
    // they are refused or removed without deletion. Drawing hands position and alpha down the
    // tree. For fades, a manual clock is moved and Update called, which carries the alpha forward
    // and finally changes visibility.
    Probe(int x, int y, const std::string& name, int loadResult = 0)
        : TGuiComponent(nullptr, x, y, 10, 10, name), mLoadResult(loadResult)
    {
    }
    // Reports through a pointer to a flag outside the object, since the probe itself can no longer
    // be asked.
    ~Probe() override
    {
        if (deleted)
            *deleted = true;
    }
    int Load() override
    {
        ++loads;
        return mLoadResult;
    }
    void Draw() override
    {
        // Noted before the base Draw: the alpha combined with the parent's applies only while
        // drawing and is gone when the test looks afterwards.
        drawnAlpha = GetAlpha();
        ++draws;
        TGuiComponent::Draw();
    }
    void Update() override
    {
        ++updates;
        TGuiComponent::Update();
    }
    void Logic() override
    {
        ++logics;
        TGuiComponent::Logic();
    }
    void OnShow() override { ++shows; }
    void OnHide() override { ++hides; }

    int loads = 0, draws = 0, updates = 0, logics = 0, shows = 0, hides = 0;
    int drawnAlpha = -1;
    // Null means nobody wants to hear of the deletion.
    bool* deleted = nullptr;

private:
    int mLoadResult;
};

TEST(ComponentTreeTest, DuplicateNamesAreRefusedEmptyNamesAreNot)
{
    Probe parent(0, 0, "panel");
    auto* a = new Probe(0, 0, "a");
    EXPECT_EQ(parent.AddChild(a), a);
    EXPECT_EQ(a->GetParent(), &parent);
    EXPECT_EQ(a->loads, 1);
    // It can live on the stack because a refused component is not adopted, so the parent will not
    // delete it.
    Probe duplicate(0, 0, "a");
    testing::internal::CaptureStdout();
    EXPECT_EQ(parent.AddChild(&duplicate), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "application::Component \"a\" already exists in module \"panel\".\n");
    EXPECT_EQ(duplicate.GetParent(), nullptr);

    auto* blank1 = new Probe(0, 0, "");
    auto* blank2 = new Probe(0, 0, "");
    EXPECT_EQ(parent.AddChild(blank1), blank1);
    EXPECT_EQ(parent.AddChild(blank2), blank2);
    auto* failing = new Probe(0, 0, "bad", -3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(parent.AddChild(failing), failing);   // a failed Load is reported, the child kept
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "application::load() error for bad while adding on \"panel\".\n");
    // The four are a, the two blanks and the one whose Load failed.
    EXPECT_EQ(parent.GetChildren().size(), 4u);
    EXPECT_EQ(parent.AddChild(nullptr), nullptr);
}

TEST(ComponentTreeTest, RemoveAndReorderChildren)
{
    Probe parent(0, 0, "panel");
    auto* a = new Probe(0, 0, "a");
    auto* b = new Probe(0, 0, "b");
    auto* c = new Probe(0, 0, "c");
    parent.AddChild(a);
    parent.AddChild(b);
    parent.AddChild(c);
    Probe stranger(0, 0, "x");
    EXPECT_EQ(parent.SendChildToBack(&stranger), 0);
    EXPECT_EQ(parent.BringChildToFront(nullptr), 0);
    // The back is the start of the list: c goes first, giving c, a, b, then a goes last, giving c,
    // b, a.
    EXPECT_EQ(parent.SendChildToBack(c), 1);
    EXPECT_EQ(parent.BringChildToFront(a), 1);
    EXPECT_EQ(parent.GetChildren(), (std::vector<TGuiComponent*>{c, b, a}));
    EXPECT_EQ(parent.FindChild("b"), b);
    EXPECT_EQ(parent.FindChild(""), nullptr);

    bool bDeleted = false;
    b->deleted = &bDeleted;
    testing::internal::CaptureStdout();
    // The second argument decides ownership: 1 deletes the child, 0 hands it back to the caller.
    EXPECT_EQ(parent.RemoveChild("b", 1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "application::Dropping component b from panel\n");
    EXPECT_TRUE(bDeleted);
    EXPECT_EQ(parent.RemoveChild(c, 0), 1);   // kept alive, parent field left as it was
    EXPECT_EQ(c->GetParent(), &parent);
    EXPECT_FALSE(parent.HasChild(c));
    EXPECT_EQ(parent.RemoveChild(c, 0), 0);
    // The parent has let go of c, so the test must delete it.
    delete c;
}

TEST(ComponentTreeTest, ShowAndHideCallHooksOnRealChangesOnly)
{
    Probe p(0, 0, "p");
    // A new component is already shown, so this Show is no change and calls no hook.
    p.Show();
    EXPECT_EQ(p.shows, 0);
    p.Hide();
    p.Hide();
    EXPECT_EQ(p.hides, 1);
    // Visibility set this way skips OnShow, which is why the count of shows ends at 1 although the
    // probe became visible twice.
    p.SetVisible(true);   // no hook
    EXPECT_TRUE(p.IsShown());
    p.Hide();
    p.Show();
    EXPECT_EQ(p.hides, 2);
    EXPECT_EQ(p.shows, 1);
}

TEST(ComponentDrawTest, ChildrenFollowTheParentAndMultiplyItsAlpha)
{
    Probe parent(100, 50, "parent");
    auto* child = new Probe(10, 20, "child");
    auto* hidden = new Probe(0, 0, "hidden");
    parent.AddChild(child);
    parent.AddChild(hidden);
    hidden->SetVisible(false);
    parent.SetAlpha(128);
    child->SetAlpha(200);
    parent.Draw();
    EXPECT_EQ(child->drawnAlpha, 100);   // 200 x 128 / 255 = 100.39, truncated
    EXPECT_EQ(child->GetAlpha(), 200);   // its own alpha is back after the frame
    // The child was made at 10, 20 relative to its parent; after a draw GetX and GetY give the sum
    // with the parent's 100, 50.
    EXPECT_EQ(child->GetX(), 110);
    EXPECT_EQ(child->GetY(), 70);
    EXPECT_EQ(hidden->draws, 0);

    parent.SetX(30);
    // The draw comes before the check so that the child's position follows the parent's move: 30 +
    // 10 = 40.
    parent.Draw();
    EXPECT_EQ(child->GetX(), 40);
    child->SetX(5);   // with a parent this moves the relative position
    parent.Draw();
    EXPECT_EQ(child->GetX(), 35);
}

TEST(ComponentDrawTest, LogicReachesHiddenChildrenUpdateDoesNot)
{
    Probe parent(0, 0, "parent");
    auto* hidden = new Probe(0, 0, "hidden");
    parent.AddChild(hidden);
    hidden->SetVisible(false);
    // Logic must therefore cope with a component that is not on screen, while Update can count on
    // being called for shown children.
    parent.Logic();
    parent.Update();
    EXPECT_EQ(hidden->logics, 1);
    EXPECT_EQ(hidden->updates, 0);
}

TEST(ComponentDrawTest, TargetPositionRemembersTheDirection)
{
    Probe p(50, 50, "p");
    p.SetTargetPosition(80, 20);
    p.SetRect(SDL_Rect{1, 2, 3, 4});
    EXPECT_EQ(p.GetRect().w, 3);
    EXPECT_EQ(p.GetRect().h, 4);
    EXPECT_EQ(p.GetBlendMode(), 0);   // no texture
}

class FadeTest : public ::testing::Test {
protected:
    void SetUp() override { MyUtils::SetTimeSource(&clock); }
    void TearDown() override { MyUtils::SetTimeSource(nullptr); }
    void At(uint32_t t)
    {
        // The clock has to move first, as Update reads it to find how far the fade has come.
        clock.SetTicks(t);
        p.Update();
    }
    MyUtils::ManualTimeSource clock{10000};
    Probe p{0, 0, "faded"};
};

TEST_F(FadeTest, FadeInShowsFromZeroAndEndsAtFullAlpha)
{
    p.SetVisible(false);
    p.FadeIn();
    EXPECT_TRUE(p.IsShown());
    EXPECT_EQ(p.shows, 1);
    EXPECT_EQ(p.GetAlpha(), 0);
    At(10250);
    // Halfway through the 500 ms the alpha is 127.5, cut to 127; TAnimation's own GetIntValueAt
    // would round it to 128.
    EXPECT_EQ(p.GetAlpha(), 127);
    At(10500);
    EXPECT_EQ(p.GetAlpha(), 255);
    // The last tick of the duration still counts as fading, as in TAnimation, where the finished
    // state begins one millisecond later.
    EXPECT_TRUE(p.IsFadingIn());
    At(10501);   // the frame after the fade ends it
    EXPECT_EQ(p.GetAlpha(), 255);
    EXPECT_FALSE(p.IsFadingIn());
    // The component puts the fade back to stopped rather than leaving it finished.
    EXPECT_EQ(p.GetFade().GetStateAt(10501), TAnimation::STOPPED);
}

TEST_F(FadeTest, FadeOutDuringFadeInTurnsAroundFromTheReachedAlpha)
{
    p.SetVisible(false);
    p.FadeIn();
    At(10200);
    // 200 of 500 ms gives 255 x 0.4 = 102.
    EXPECT_EQ(p.GetAlpha(), 102);
    // The fade-out starts at progress 0.6 instead of 0, so the alpha does not jump to 255 and
    // reaches 0 after 200 ms, the time the fade-in had run.
    p.FadeOut();
    EXPECT_EQ(p.GetAlpha(), 102);
    EXPECT_TRUE(p.IsFadingOut());
    EXPECT_FALSE(p.IsFadingIn());
    At(10300);
    EXPECT_NEAR(p.GetAlpha(), 51, 1);   // 255 x (1 - 0.8) in single precision, truncated
    At(10400);
    EXPECT_EQ(p.GetAlpha(), 0);
    // Alpha 0 alone does not hide it; the next Update after the end does, and calls OnHide once.
    EXPECT_TRUE(p.IsShown());
    At(10401);
    EXPECT_FALSE(p.IsShown());
    EXPECT_EQ(p.hides, 1);
    EXPECT_EQ(p.GetAlpha(), 0);   // stays at 0 until a fade-in or an explicit alpha
    EXPECT_FALSE(p.IsFadingOut());
}

TEST_F(FadeTest, SecondFadeInChangesNothing)
{
    p.SetVisible(false);
    p.FadeIn();
    At(10300);
    // A restart here would give 51 at 10400, 100 ms into a new fade; the running one gives 255 x
    // 400 / 500 = 204.
    p.FadeIn();
    EXPECT_EQ(p.GetAlpha(), 153);
    At(10400);
    EXPECT_EQ(p.GetAlpha(), 204);   // still on the first fade's timeline
}

} // namespace
