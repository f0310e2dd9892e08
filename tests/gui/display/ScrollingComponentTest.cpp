// The marquee: where the row stands over time (speed, gap, pauses and their change at the end of a
// cycle, easing, start offset, direction), which items are drawn where and with which vertical
// place, clipping to the component, and rows that cannot move (no speed, no length, no width).
#include "support/gui/RenderThread.h"
#include "support/gui/Screenshot.h"

#include "gui/scroll/TScrollingComponent.h"

#include <cmath>
#include <utility>

using guitest::Colour;
using guitest::operator<<;

namespace {

const Colour kBlack{0, 0, 0, 255};

using Draws = std::vector<std::pair<int, int>>;   // (item, x) in drawing order

// An item that notes where it is drawn (and fills its rectangle when it has a colour).
class Item : public TGuiComponent {
public:
    Item(int id, int w, int h, int y, Draws* draws, std::vector<int>* ys = nullptr)
        : TGuiComponent(nullptr, 0, y, w, h, ""), mId(id), mDraws(draws), mYs(ys)
    {
    }
    void Draw() override
    {
        if (mDraws != nullptr)
            mDraws->push_back({mId, GetX()});
        if (mYs != nullptr)
            mYs->push_back(GetY());
        if (mFill) {
            SDL_SetRenderDrawColor(GetGuiRenderer(), 250, 250, 250, 255);
            SDL_RenderFillRect(GetGuiRenderer(), &mDstRect);
            SDL_SetRenderDrawColor(GetGuiRenderer(), 0, 0, 0, 0);
        }
    }
    bool mFill = false;

private:
    int mId;
    Draws* mDraws;
    std::vector<int>* mYs;
};

class MarqueeTest : public guitest::RenderThreadTest {
protected:
    // A marquee 1000 x 48 with items 100 and 300 wide, gap 100, moving left at a fifth of its width
    // per second: lengths 200 and 400, moving times 1000 and 2000 ms, a cycle of 3000 ms.
    std::unique_ptr<TScrollingComponent> Marquee()
    {
        auto m = std::make_unique<TScrollingComponent>(nullptr, 0, 0, 1000, 48, "ticker");
        m->AddItem(new Item(0, 100, 20, 0, &draws), -1, 0);
        m->AddItem(new Item(1, 300, 20, 0, &draws), -1, 0);
        m->SetGap(100);
        m->SetSpeedPercent(-20);
        return m;
    }
    // Draws at the start and again ms later; what the second draw drew.
    Draws At(TScrollingComponent& m, uint32_t ms)
    {
        draws.clear();
        m.Draw();
        draws.clear();
        clock.Advance(ms);
        m.Draw();
        return draws;
    }
    Draws draws;
};

const Draws kAtStart{{0, 0}, {1, 200}, {0, 600}, {1, 800}};
const Draws kAtMinus100{{1, 100}, {0, 500}, {1, 700}};

struct Position {
    const char* name;
    double pauseSeconds;
    int offset;
    double speedPercent;
    uint32_t ms;
    Draws drawn;
};

TEST_F(MarqueeTest, TheRowFollowsTheClock)
{
    const Position cases[] = {
        {"at the start", 0, 0, -20, 0, kAtStart},
        {"500 ms: the first item has gone by half its length", 0, 0, -20, 500, kAtMinus100},
        {"one cycle later the row is back", 0, 0, -20, 3000, kAtStart},
        {"a cycle and a half", 0, 0, -20, 3500, kAtMinus100},
        {"resting at the first item", 1.0, 0, -20, 500, kAtStart},
        {"moving after the rest", 1.0, 0, -20, 1500, kAtMinus100},
        {"a negative pause stands at the offset", -1.0, 50, -20, 1700, {{0, 50}, {1, 250}, {0, 650}, {1, 850}}},
        {"moving right leaves the left empty", 0, 0, 20, 500, {{0, 100}, {1, 300}, {0, 700}, {1, 900}}},
        {"no speed stands still", 0, 0, 0, 1234, kAtStart},
    };
    OnRenderThread([&] {
        for (const Position& c : cases) {
            SCOPED_TRACE(c.name);
            auto m = Marquee();
            m->SetSpeedPercent(c.speedPercent);
            m->SetPause(c.pauseSeconds);
            m->SetOffset(c.offset);
            EXPECT_EQ(At(*m, c.ms), c.drawn);
        }
    });
}

TEST_F(MarqueeTest, SpeedsGapsAndEasing)
{
    OnRenderThread([&] {
        auto m = Marquee();
        EXPECT_EQ(m->GetPeriod(), -5000);
        m->SetSpeedPixels(-200);   // a fifth of 1000 pixels
        EXPECT_EQ(m->GetPeriod(), -5000);
        m->SetSpeedPercent(30);
        EXPECT_EQ(m->GetPeriod(), 3333);
        m->SetSpeedPercent(-20);
        m->SetGapPercent(10);   // 100 pixels of 1000
        EXPECT_EQ(At(*m, 500), kAtMinus100);

        auto eased = Marquee();
        eased->SetEasing([](float progress, float duration) {
            EXPECT_FLOAT_EQ(duration, 1.0f);   // the first item moves for one second
            return progress * progress;
        });
        EXPECT_EQ(At(*eased, 500), (Draws{{0, -50}, {1, 150}, {0, 550}, {1, 750}}));

        // Without width there is no speed to measure: the period stays.
        TScrollingComponent none(nullptr, 0, 0, 0, 10, "none");
        none.SetSpeedPixels(50);
        EXPECT_EQ(none.GetPeriod(), 1000);
    });
}

// A new pause waits for the end of the running cycle, so the row never jumps.
TEST_F(MarqueeTest, APauseChangeWaitsForTheEndOfTheCycle)
{
    OnRenderThread([&] {
        auto m = Marquee();
        draws.clear();
        m->Draw();
        const uint32_t start = m->GetStartTime();
        clock.Advance(500);
        m->SetPause(1.0);
        EXPECT_EQ(m->GetSwitchTime(), start + 3000);
        EXPECT_EQ(m->GetPendingPause(), 1000);
        EXPECT_EQ(m->GetPause(), 0);
        clock.Advance(2499);   // 2999: the old rule, the second item almost through
        EXPECT_EQ(std::lround(m->RowPosition(clock.Ticks())), -600);
        clock.Advance(1);   // 3000: the new cycle with its rest
        draws.clear();
        m->Draw();
        EXPECT_EQ(m->GetPause(), 1000);
        EXPECT_EQ(m->GetSwitchTime(), 0u);
        EXPECT_EQ(m->GetStartTime(), start + 3000);
        EXPECT_EQ(draws, kAtStart);
        clock.Advance(1500);
        draws.clear();
        m->Draw();
        EXPECT_EQ(draws, kAtMinus100);

        // A negative pause stops the row at the cycle's end.
        m->SetPause(-2.0);
        EXPECT_EQ(m->GetPendingPause(), -1);
    });
}

// Items are placed vertically by their alignment and get their own y back after drawing.
TEST_F(MarqueeTest, ItemsArePlacedVerticallyAndRestored)
{
    OnRenderThread([&] {
        TScrollingComponent m(nullptr, 0, 0, 1000, 48, "ticker");
        std::vector<int> ys;
        Item* centred = new Item(0, 100, 20, 3, nullptr, &ys);
        Item* bottom = new Item(1, 100, 20, 5, nullptr, &ys);
        Item* top = new Item(2, 100, 20, 7, nullptr, &ys);
        m.AddItem(centred, -1, 0);
        m.AddItem(bottom, -1, 2);
        m.AddItem(top, 99, 1);
        m.SetSpeedPercent(0);
        m.Draw();
        ASSERT_GE(ys.size(), 3u);
        EXPECT_EQ(ys[0], 17);   // (48 - 20) / 2 + its own 3
        EXPECT_EQ(ys[1], 28);   // 48 - 20
        EXPECT_EQ(ys[2], 0);
        EXPECT_EQ(centred->GetY(), 3);
        EXPECT_EQ(bottom->GetY(), 5);
        EXPECT_EQ(top->GetY(), 7);
        EXPECT_EQ(centred->GetParent(), nullptr);
    });
}

TEST_F(MarqueeTest, ItemsAreInsertedWhereAsked)
{
    OnRenderThread([&] {
        auto m = Marquee();
        Item* first = new Item(2, 50, 20, 0, &draws);
        EXPECT_EQ(m->AddItem(first, 0, 0), first);
        ASSERT_EQ(m->GetItemCount(), 3);
        EXPECT_EQ(m->GetItem(0), first);
        EXPECT_EQ(m->GetItem(3), nullptr);
        auto named = std::make_unique<TGuiComponent>(nullptr, 0, 0, 10, 10, "same");
        EXPECT_NE(m->AddItem(new TGuiComponent(nullptr, 0, 0, 10, 10, "same"), -1, 0), nullptr);
        EXPECT_EQ(m->AddItem(named.get(), -1, 0), nullptr) << "a child of that name exists; the caller keeps it";
        EXPECT_EQ(m->GetItemCount(), 4);
        m->SetVisible(false);
        EXPECT_FALSE(first->IsShown());
        EXPECT_FALSE(m->IsShown());
        m->Clear();
        EXPECT_EQ(m->GetItemCount(), 0);
        EXPECT_TRUE(m->GetChildren().empty());
    });
}

// Items are clipped at the component's edges; a marquee without items draws nothing at all.
TEST_F(MarqueeTest, DrawingIsClippedToTheComponent)
{
    OnRenderThread([&] {
        const SDL_Rect area{20, 40, 100, 24};
        TScrollingComponent m(nullptr, area.x, area.y, area.w, area.h, "ticker");
        ClearFrame();
        m.Draw();
        EXPECT_EQ(guitest::InkBox(guitest::Capture(Renderer()), kBlack).w, 0);

        auto* item = new Item(0, 80, 40, 0, nullptr);
        item->mFill = true;
        m.AddItem(item, -1, 1);
        m.SetOffset(60);   // reaches 40 pixels past the right edge, and 16 below
        m.SetPause(-1);
        ClearFrame();
        m.Draw();
        const guitest::Shot shot = guitest::Capture(Renderer());
        shot.Save("marquee-clipped");
        EXPECT_TRUE(guitest::NothingOutside(shot, area, kBlack));
        EXPECT_EQ(guitest::InkBox(shot, kBlack).x, 80);
        EXPECT_EQ(guitest::InkBox(shot, kBlack).w, 40);
        EXPECT_EQ(guitest::InkBox(shot, kBlack).h, 24);
    });
}

// Rows that cannot move stand at their start and drawing ends: items of no width with no gap, a
// marquee of no width.
TEST_F(MarqueeTest, RowsWithoutLengthStandStill)
{
    OnRenderThread([&] {
        TScrollingComponent m(nullptr, 0, 0, 200, 20, "ticker");
        m.AddItem(new Item(0, 0, 10, 0, &draws), -1, 0);
        m.AddItem(new Item(1, 0, 10, 0, &draws), -1, 0);
        m.SetGap(0);
        m.SetPause(0);
        EXPECT_TRUE(At(m, 700).empty()) << "items of no width reach into nothing; the drawing ends";
        EXPECT_TRUE(std::isfinite(m.RowPosition(clock.Ticks())));
        EXPECT_EQ(m.RowPosition(clock.Ticks()), 0.0);

        TScrollingComponent narrow(nullptr, 0, 0, 0, 20, "narrow");
        narrow.AddItem(new Item(0, 10, 10, 0, &draws), -1, 0);
        draws.clear();
        narrow.Draw();
        EXPECT_TRUE(draws.empty());
    });
}

} // namespace
