#pragma once
// A drawable component showing a marquee: an endless row of item components (text labels,
// pictures) that slides through the component's rectangle at a steady speed, optionally resting at
// every item. The row repeats. Each frame the items that reach into the rectangle are drawn into
// the component's own render-target texture, which is then copied to the screen, so items are
// clipped at its edges. The movement follows the clock (the time seam), not the frame count.
// Draw thread; items are added and cleared from GUI code under the application's GUI lock.
#include "gui/TGuiComponent.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TScrollingComponent : public TGuiComponent {
public:
    // Vertical placement of an item: 0 centred (plus the item's own y), 2 at the bottom, else the top.
    struct Item {
        TGuiComponent* component = nullptr;
        int32_t alignment = 0;
    };
    // (progress 0..1, moving time in seconds) -> eased progress.
    using Easing = std::function<float(float progress, float duration)>;
    static float LinearEasing(float progress, float duration);

    // Makes the marquee's render target: runs where the GUI renderer may be used.
    TScrollingComponent(SDL_Renderer* renderer, int x, int y, int width, int height, const std::string& name);
    ~TScrollingComponent() override;

    void Draw() override;

    // Adds the component as a child (which this component then deletes) and inserts it before
    // index, or appends it for a negative index or one past the end. The component, or null when
    // it could not become a child (a child of that name exists); the caller then keeps it.
    TGuiComponent* AddItem(TGuiComponent* component, int32_t index, int32_t alignment);
    // Removes and deletes every item.
    void Clear();
    TGuiComponent* GetItem(int32_t i) const;
    int32_t GetItemCount() const { return static_cast<int32_t>(mItems.size()); }

    // Percent of the component's width per second; negative moves leftwards; 0 stands still.
    void SetSpeedPercent(double percent);
    void SetSpeedPixels(double pixels);
    void SetGap(float pixels);
    void SetGapPercent(float percent);
    void SetOffset(int32_t pixels) { mStartOffset = pixels; }
    // A rest before each item moves on; negative stops the row. A change while the row runs waits
    // for the end of the current cycle, so the row never jumps.
    void SetPause(double seconds);
    void SetEasing(Easing easing) { mEasing = easing ? std::move(easing) : Easing(&LinearEasing); }
    // The items' visibility, then its own.
    void SetVisible(bool visible);

    int64_t GetPeriod() const { return mPeriod; }
    int64_t GetPause() const { return mPause; }
    int64_t GetPendingPause() const { return mPendingPause; }
    uint32_t GetSwitchTime() const { return mSwitchTime; }
    uint32_t GetStartTime() const { return mStartTime; }
    // The row's position (pixels, start offset included) at the tick count, as the next draw would
    // place it; the start time must be set (after the first draw).
    double RowPosition(uint32_t now) const;

private:
    double GapPixels() const;
    // The cycle of one pass over every item, in ms.
    double Cycle() const;

    float mGap = 100.0f;
    bool mGapPercent = false;
    int32_t mStartOffset = 0;
    int64_t mPeriod = 1000;
    int64_t mPause = 0;
    int64_t mPendingPause = 0;
    uint32_t mSwitchTime = 0;
    uint32_t mStartTime = 0;
    std::vector<Item> mItems;
    Easing mEasing{&LinearEasing};
};
