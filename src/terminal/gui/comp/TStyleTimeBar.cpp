/*
 * Eases a shown percentage towards a target and draws it by laying a cover image over the unfilled
 * part of a background. SetPercent stores the target, and each opaque draw takes one easing step
 * before turning the percentage into a pixel width.
 */
#include "gui/comp/TStyleTimeBar.h"

#include "gui/gcn/SDLTextureGraphics.h"

#include <guichan/image.hpp>

#include <algorithm>

TStyleTimeBar::TStyleTimeBar()
{
    setFocusable(false);
    setTabInEnabled(false);
    Advance();
}

void TStyleTimeBar::SetPercent(int percent, bool animated)
{
    percent = std::clamp(percent, 0, 100);
    mTargetPercent = percent;
    if (!animated)
        mCurrentPercent = percent;
}

void TStyleTimeBar::Advance()
{
    const double step = (mTargetPercent - mCurrentPercent) / 60.0;
    mCurrentPercent += step;
    if ((step < 0 && mCurrentPercent < mTargetPercent) || (step > 0 && mCurrentPercent > mTargetPercent))
        mCurrentPercent = mTargetPercent;
}

void TStyleTimeBar::draw(gcn::Graphics* base)
{
    // Without opacity no easing step is taken either, so the animation stands still.
    if (!isOpaque())
        return;
    Advance();
    const int w = getWidth();
    const int h = getHeight();
    int filled = 0;
    // Easing only approaches its target, so above 99.9 the bar counts as full.
    if (mCurrentPercent > 99.9)
        filled = w;
    else if (mCurrentPercent > 0)
        filled = static_cast<int>(w * mCurrentPercent / 100.0);
    filled = std::clamp(filled, 0, w);
    mFilled = filled;
    auto* graphics = dynamic_cast<gcn::SDLTextureGraphics*>(base);
    if (graphics == nullptr)
        return;
    if (mpBackgroundImage != nullptr) {
        if (mStretch)
            graphics->drawImage(mpBackgroundImage, 0, 0, 0, 0, w, h, 0.0, true);
        else
            graphics->drawImage(mpBackgroundImage, 0, 0);
    }
    // At 25 percent of 200 pixels, filled is 50 and the cover takes the other 150, starting at x 0
    // or 50 by fill mode.
    if (mpCoverImage != nullptr && w - filled > 0) {
        const int c = mpCoverImage->getHeight();
        if (mFillMode == FILL_FROM_RIGHT)
            graphics->drawImage(mpCoverImage, 0, 0, 0, 0, w - filled, c, 0.0, mStretch);
        else if (mFillMode == FILL_FROM_LEFT)
            graphics->drawImage(mpCoverImage, filled, 0, filled, 0, w - filled, c, 0.0, mStretch);
    }
}
