/*
 * Moves a window down a vertical digit strip until it rests on the wanted row. SetTexture or
 * LoadImage measures the strip, SetTargetDigit turns a digit into a window top, and repeated
 * RollStep calls bring mSrcRect.y there. The texture has to come before digits and step, because
 * Measure sets the row height they depend on and resets the step.
 */
#include "gui/digits/TCypher.h"

#include "fwk/util/ImageCache.h"
#include "gui/TAppGuiModule.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>

#include <cstdio>

using wsfwk_sdl2::TCanvas;

TCypher::TCypher(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name)
    : TGuiComponent(renderer, x, y, w, h, name)
{
    mSrcRect = SDL_Rect{0, 0, 0, h};
}

TCypher::~TCypher()
{
    if (mpTexture != nullptr)
        TCanvas::DestroyTexture(mpTexture);
}

void TCypher::LoadImage(const std::string& path)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || path.empty())
        std::printf("The image not found or renderer is null\n");
    SetTexture(renderer != nullptr && !path.empty() ? MyUtils::LoadTexture(renderer, path) : nullptr);
}

void TCypher::SetTexture(SDL_Texture* texture)
{
    // Handing over the texture already held must not destroy it; it is only measured again.
    if (mpTexture != nullptr && mpTexture != texture)
        TCanvas::DestroyTexture(mpTexture);
    mpTexture = texture;
    Measure();
}

void TCypher::Measure()
{
    int w = 0;
    int h = 0;
    if (mpTexture != nullptr)
        SDL_QueryTexture(mpTexture, nullptr, nullptr, &w, &h);
    mImageWidth = w;
    mImageHeight = h;
    mSrcRect.w = w;
    mSrcRect.h = mDstRect.h;
    // A strip wider than the component is cropped equally on both sides.
    if (w > mDstRect.w)
        mSrcRect.x = (w - mDstRect.w) / 2;
    mStep = h / 100;
    mRowHeight = h / kRows;
    if (mStep < 1)
        mStep = 1;
}

int32_t TCypher::TargetOf(int32_t digit) const
{
    if (digit < 0 || digit > 9)
        digit = 0;
    // Zero means the bottom row, which a window moving down reaches right after 9.
    if (digit == 0 && mImageHeight != 0)
        return Bottom();
    return digit * mRowHeight;
}

int32_t TCypher::DigitAt(int32_t top) const
{
    if (top == Bottom() || mRowHeight <= 0)
        return 0;
    return (top / mRowHeight) % 10;
}

void TCypher::SetTargetDigit(int32_t digit) { mTargetY = TargetOf(digit); }

void TCypher::SetDigit(int32_t digit)
{
    mTargetY = TargetOf(digit);
    mSrcRect.y = mTargetY;
}

bool TCypher::IsNearRow() const { return mRowHeight > 0 && mSrcRect.y % mRowHeight < mStep; }

void TCypher::SetStep(int32_t step)
{
    if (step > mRowHeight)
        step = mRowHeight - 1;
    if (step < 1)
        step = 1;
    mStep = step;
}

void TCypher::RollStep()
{
    int32_t y = mSrcRect.y;
    const int32_t t = mTargetY;
    if (mImageHeight == 0 || (y == t && !mSpinning))
        return;
    int32_t move = mStep;
    // The last step is shortened to land exactly on the target, since only equality stops the
    // roll.
    if (!mSpinning && t > y && y > t - mStep)
        move = t - y;
    y += move;
    mLastMove = move;
    // The bottom 0 looks like the top one. With bottom 400 and step 4, 398 would become 402 and
    // continues at 4.
    if (y > Bottom())
        y = mStep;
    mSrcRect.y = y;
}
