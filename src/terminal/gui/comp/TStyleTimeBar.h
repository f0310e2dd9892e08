#pragma once
// The widget set's percentage bar: one image over the whole width (the filled look), the unfilled
// part covered by a second image (the empty look), the filled part growing from the left or the
// right edge. The shown percentage moves a sixtieth of the distance left per drawn frame towards
// the value last set, or jumps there. The images are the caller's (no references taken).
// Draw thread for drawing; SetPercent from the panels' GUI logic under the GUI lock.
#include <guichan/widgets/container.hpp>

namespace gcn {
class Image;
}

class TStyleTimeBar : public gcn::Container {
public:
    enum FillMode { FILL_UNSET = 0, FILL_FROM_RIGHT = 1, FILL_FROM_LEFT = 2 };

    TStyleTimeBar();

    void draw(gcn::Graphics* graphics) override;

    void SetPercent(int percent, bool animated);
    void SetBackgroundImage(gcn::Image* image) { mpBackgroundImage = image; }
    void SetCoverImage(gcn::Image* image) { mpCoverImage = image; }
    void SetFillFromRight() { mFillMode = FILL_FROM_RIGHT; }
    void SetFillFromLeft() { mFillMode = FILL_FROM_LEFT; }
    void SetStretch(bool stretch) { mStretch = stretch; }
    // One easing step.
    void Advance();

    double GetCurrentPercent() const { return mCurrentPercent; }
    int GetTargetPercent() const { return mTargetPercent; }
    // The filled width of the last draw.
    int GetFilledWidth() const { return mFilled; }

private:
    gcn::Image* mpBackgroundImage = nullptr;
    gcn::Image* mpCoverImage = nullptr;
    double mCurrentPercent = 0.0;
    int mTargetPercent = 0;
    int mFillMode = FILL_UNSET;
    bool mStretch = false;
    int mFilled = 0;
};
