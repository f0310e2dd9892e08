/*
 * Lays a repeating row of child components into a render target and copies that texture to the
 * screen, computing the row's position from elapsed ticks instead of stepping it per frame. Draw
 * records the start time on its first run with items, applies a pending pause once its switch time
 * is reached, asks RowPosition where the row begins and places items from there to the right edge.
 * Cycle and RowPosition use the same arithmetic per item, a rest and then a move over the item's
 * width plus gap, so a change to one must be matched in the other.
 */
#include "gui/scroll/TScrollingComponent.h"

#include "fwk/platform/TimeSource.h"
#include "gui/TAppGuiModule.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>

#include <cmath>

using wsfwk_sdl2::TCanvas;

// Returns the progress unchanged, so an item covers its length at constant speed.
float TScrollingComponent::LinearEasing(float progress, float /*duration*/) { return progress; }

TScrollingComponent::TScrollingComponent(SDL_Renderer* renderer, int x, int y, int width, int height,
                                         const std::string& name)
    : TGuiComponent(renderer, x, y, width, height, name)
{
    // Draw tests this pointer and shows nothing when no texture could be made.
    mpTexture = wsfwk_sdl2::TAppGuiModule::CreateTargetTexture(nullptr, width, height, 0, 0, 0, 0);
}

TScrollingComponent::~TScrollingComponent()
{
    if (mpTexture != nullptr)
        TCanvas::DestroyTexture(mpTexture);
    mpTexture = nullptr;
    // The items are children: the base deletes them.
}

TGuiComponent* TScrollingComponent::AddItem(TGuiComponent* component, int32_t index, int32_t alignment)
{
    if (AddChild(component) == nullptr)
        return nullptr;
    // An item's position is its position inside the marquee's texture.
    component->SetParent(nullptr);
    Item item{component, alignment};
    // An index equal to the count appends too, so the insert below gets a valid position.
    if (index < 0 || index >= GetItemCount())
        mItems.push_back(item);
    else
        mItems.insert(mItems.begin() + index, item);
    return component;
}

void TScrollingComponent::Clear()
{
    for (const Item& item : mItems)
        RemoveChild(item.component, 1);
    // Emptied together with the children, since Draw and Cycle would otherwise follow pointers to
    // deleted items. The start time stays, so items added later join a clock that is already
    // running.
    mItems.clear();
}

TGuiComponent* TScrollingComponent::GetItem(int32_t i) const
{
    return i >= 0 && i < GetItemCount() ? mItems[static_cast<size_t>(i)].component : nullptr;
}

// Keeps the speed as milliseconds per full width: 50 percent gives 100000 / 50 = 2000, and -50
// gives -2000, whose sign RowPosition applies to the finished distance.
void TScrollingComponent::SetSpeedPercent(double percent)
{
    // No speed stands still (a period of 0) instead of dividing by it.
    mPeriod = percent == 0.0 || !std::isfinite(percent) ? 0 : std::llround(100000.0 / percent);
}

void TScrollingComponent::SetSpeedPixels(double pixels)
{
    if (mDstRect.w <= 0)
        return;   // no width to measure a speed against
    // The width is read now: 50 pixels in a width of 200 is 25 percent, a period of 4000 ms. A
    // later change of width changes the speed in pixels.
    SetSpeedPercent(100.0 * pixels / mDstRect.w);
}

void TScrollingComponent::SetGap(float pixels)
{
    mGap = pixels;
    mGapPercent = false;
}

void TScrollingComponent::SetGapPercent(float percent)
{
    mGap = percent;
    mGapPercent = true;
}

void TScrollingComponent::SetVisible(bool visible)
{
    for (const Item& item : mItems)
        item.component->SetVisible(visible);
    TGuiComponent::SetVisible(visible);
}

// A percentage is resolved at each use, so the gap follows the current width: 25 percent of 400 is
// 100 pixels.
double TScrollingComponent::GapPixels() const
{
    return mGapPercent ? static_cast<double>(mGap) * mDstRect.w * 0.01 : static_cast<double>(mGap);
}

double TScrollingComponent::Cycle() const
{
    if (mDstRect.w <= 0)
        return 0.0;
    const double gap = GapPixels();
    double cycle = 0.0;
    for (const Item& item : mItems) {
        const double length = item.component->GetWidth() + gap;
        // With a width of 400, a period of 2000 and a pause of 500, an item of length 200 takes
        // 1000 ms to move and 1500 ms in all.
        cycle += length * std::llabs(mPeriod) / mDstRect.w + static_cast<double>(mPause);
    }
    return cycle;
}

void TScrollingComponent::SetPause(double seconds)
{
    const int64_t pause = seconds < 0.0 ? -1 : std::llround(1000.0 * seconds);
    if (mItems.empty()) {
        mPause = std::llround(1000.0 * seconds);
        return;
    }
    // Before the first draw no cycle is running, so the pause can change without a jump.
    if (mStartTime == 0) {
        mPause = pause;
        return;
    }
    const double cycle = Cycle();
    const uint32_t now = MyUtils::GetTicks();
    if (!(cycle > 0.0) || !std::isfinite(cycle)) {
        // A row that does not move has no cycle to finish: the pause applies at once.
        mPause = pause;
        return;
    }
    const double elapsed = static_cast<uint32_t>(now - mStartTime);
    // Rounds up to the next cycle boundary: start 1000, cycle 3000 and now 8000 give 7000 elapsed,
    // two full cycles, so the switch falls at 1000 + 3 * 3000 = 10000. Draw makes the change
    // there.
    mSwitchTime = mStartTime + static_cast<uint32_t>(std::floor((std::floor(elapsed / cycle) + 1.0) * cycle));
    mPendingPause = pause;
}

double TScrollingComponent::RowPosition(uint32_t now) const
{
    double d = 0.0;
    const double cycle = Cycle();
    // A negative pause, no speed or a cycle of no length (items of no width and no gap) keeps the
    // row at its start.
    if (mPause >= 0 && mPeriod != 0 && cycle > 0.0 && std::isfinite(cycle)) {
        // Unsigned subtraction keeps the elapsed time right when the tick counter wraps.
        const double t = std::fmod(static_cast<double>(static_cast<uint32_t>(now - mStartTime)), cycle);
        const double gap = GapPixels();
        double mark = 0.0;
        for (const Item& item : mItems) {
            const double length = item.component->GetWidth() + gap;
            const double moving = length * std::llabs(mPeriod) / mDstRect.w;
            // Finds the item whose rest and move contain t. With two items of length 200, a pause
            // of 500 and a move of 1000, t = 2500 passes the first (d = 200, mark = 1500) and is
            // halfway through the second's move, so linear easing gives d = 300.
            if (static_cast<double>(mPause) + moving > t - mark) {
                if (t - mark > static_cast<double>(mPause) && moving > 0.0)
                    d += mEasing(static_cast<float>((t - mark - mPause) / moving),
                                 static_cast<float>(std::fabs(moving / 1000.0))) *
                         length;
                break;
            }
            d += length;
            mark = std::trunc(mark + static_cast<double>(mPause) + moving);
        }
    }
    if (mPeriod < 0)
        d = -d;
    return d + mStartOffset;
}

void TScrollingComponent::Draw()
{
    if (mItems.empty() || mpTexture == nullptr)
        return;
    SDL_Rect destination = mDstRect;
    if (mpParent != nullptr) {
        destination.x = mRelX + mpParent->GetX();
        destination.y = mRelY + mpParent->GetY();
    }
    const uint32_t now = MyUtils::GetTicks();
    if (mStartTime == 0)
        mStartTime = now;
    // The signed difference keeps this test right across a wrap of the tick counter. The start
    // moves to the switch time, not to now, so a late frame loses no time of the new cycle.
    if (mSwitchTime != 0 && static_cast<int32_t>(now - mSwitchTime) >= 0) {
        mStartTime = mSwitchTime;
        mPause = mPendingPause;
        mPendingPause = 0;
        mSwitchTime = 0;
    }
    const double d = RowPosition(now);

    SDL_Renderer* renderer = GetGuiRenderer();
    // The caller's render target and draw colour are put back after use, as later drawing on this
    // renderer depends on both.
    SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer);
    TCanvas::SetTarget(renderer, mpTexture);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    TCanvas::Clear(renderer);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);

    const int width = mDstRect.w;
    const int height = mDstRect.h;
    const double gap = GapPixels();
    const size_t count = mItems.size();
    int x = static_cast<int>(std::lround(d));
    size_t i = 0;
    // A row whose items and gaps add up to no advance would never leave the rectangle: a whole
    // round without progress ends the drawing.
    int roundStart = x;
    size_t sinceRound = 0;
    while (x < width) {
        const Item& item = mItems[i];
        TGuiComponent* c = item.component;
        const int w = c->GetWidth();
        // An item wholly left of the rectangle is not drawn, but x still advances past it.
        if (x + w > 0) {
            c->SetX(x);
            // Centring adds the item's own y, so it must be restored after drawing or the item
            // would drift further with each frame. A height of 40, an item height of 20 and a y of
            // 3 draw it at 13.
            const int rememberedY = c->GetY();
            if (item.alignment == 0)
                c->SetY((height - c->GetHeight()) / 2 + rememberedY);
            else if (item.alignment == 2)
                c->SetY(height - c->GetHeight());
            else
                c->SetY(0);
            c->Draw();
            c->SetY(rememberedY);
        }
        x = static_cast<int>(x + w + gap);
        i = (i + 1) % count;
        if (++sinceRound == count) {
            if (x <= roundStart)
                break;
            roundStart = x;
            sinceRound = 0;
        }
    }

    // The target must be switched back before the copy, because a texture cannot be drawn while it
    // is the render target.
    TCanvas::SetTarget(renderer, previousTarget);
    SDL_SetTextureAlphaMod(mpTexture, static_cast<Uint8>(mAlpha));
    TCanvas::Copy(renderer, mpTexture, nullptr, &destination);
}
