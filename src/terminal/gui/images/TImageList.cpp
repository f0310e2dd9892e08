/*
 * Draws one texture picked by index and runs its slide in, timed stay and slide out. ShowImage
 * puts the list at its away place and starts the repeating AnimateTask, which steps it home; on
 * arrival a one-shot task is queued that calls Hide, and the same AnimateTask then carries the
 * list away and clears the picture. SetSlide must come first, since without it no slide starts.
 * mRelX and mRelY hold the moving position, which Draw scales and adds to the parent's when there
 * is one.
 */
#include "gui/images/TImageList.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/util/ImageCache.h"
#include "gui/TAppGuiModule.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using wsfwk_sdl2::TCanvas;

using wsfwk_sdl2::TTimedTaskHandler;

TImageList::TImageList(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name)
    : TGuiComponent(renderer, x, y, w, h, name)
{
    mRelX = x;
    mRelY = y;
}

TImageList::~TImageList()
{
    // The tasks would otherwise run on a list that is gone: they leave the queues with it.
    mHideTasks.RemoveFrom(gApplication);
    if (gApplication != nullptr && mpAnimateTask != nullptr)
        gApplication->RemoveTask(mpAnimateTask, true);
    mpAnimateTask = nullptr;
    mpTexture = nullptr;   // the list's images are not its own
}

void TImageList::AddImage(const std::string& fileName)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr) {
        std::printf("Component %s: The renderer was not yes set!!!\n", mName.c_str());
        return;
    }
    if (fileName.empty()) {
        std::printf("The image name is empy\n");
        return;
    }
    // A failed load still takes a slot, so later images keep the index their call order gives
    // them. The image goes to whatever list is in use, including a shared one.
    mImages->push_back(MyUtils::LoadTexture(renderer, fileName));
}

void TImageList::AddTexture(SDL_Texture* texture) { mImages->push_back(texture); }

// Null switches back to the list's own images. The pointer is kept, so the given vector has to
// outlive its use here. The picture now showing stays until ShowImage is called with another
// index.
void TImageList::SetImageSource(std::vector<SDL_Texture*>* images) { mImages = images != nullptr ? images : &mOwnImages; }

bool TImageList::IsAnimating() const
{
    return mpAnimateTask != nullptr && mpAnimateTask->GetState() == TTimedTaskHandler::STATE_RUNNING;
}

void TImageList::ShowImage(int32_t index, int32_t timeUntilHide)
{
    const int32_t count = static_cast<int32_t>(mImages->size());
    // An index equal to the count clears the picture and a larger one is ignored: with 3 images, 0
    // to 2 show, 3 and -1 clear, 4 does nothing. Asking for the current index also does nothing,
    // so it does not restart the time until hide.
    if (index > count || index == mCurrentIndex)
        return;
    mCurrentIndex = index;
    if (index < 0 || index >= count) {
        mpTexture = nullptr;
        return;
    }
    mpTexture = (*mImages)[static_cast<size_t>(index)];
    int w = 0;
    int h = 0;
    if (mpTexture != nullptr)
        SDL_QueryTexture(mpTexture, nullptr, nullptr, &w, &h);
    mSrcRect = SDL_Rect{0, 0, w, h};
    // A slide already running is left to finish with the new picture in it, and its earlier time
    // until hide stays in force.
    if (mSlide && timeUntilHide != 0 && !IsAnimating()) {
        mTimeUntilHide = timeUntilHide;
        MoveTo(mAwayRect.x, mAwayRect.y);
        mSlidingIn = true;
        StartAnimation();
    }
}

void TImageList::ShowImage(int32_t index, int32_t timeUntilHide, SDL_Texture* attached, int32_t offsetX,
                           int32_t offsetY)
{
    const int32_t count = static_cast<int32_t>(mImages->size());
    if (index > count || index == mCurrentIndex)
        return;
    if (index < 0 || index >= count) {
        mCurrentIndex = index;
        mpTexture = nullptr;
        mpAttached = nullptr;
        mAttachedX = 0;
        mAttachedY = 0;
        return;
    }
    mpAttached = attached;
    mAttachedX = offsetX;
    mAttachedY = offsetY;
    // mCurrentIndex has to be unchanged up to here; were it set earlier, this call would take the
    // index for the current one and return without showing anything.
    ShowImage(index, timeUntilHide);
}

// Home is the rectangle as it stands at this call, so the list has to be placed before. With a
// width of 200 and a screen 1920 wide, direction 0 puts the away x at 1920 and direction 1 at
// -200, each just out of sight.
void TImageList::SetSlide(int32_t direction)
{
    mSlide = true;
    mSlideDirection = direction;
    mHomeRect = mDstRect;
    mAwayRect = mDstRect;
    int32_t screenW = 0;
    int32_t screenH = 0;
    if (gApplication != nullptr) {
        if (auto* p = gApplication->GetParam("ScreenW", 15))
            screenW = static_cast<int32_t>(p->AsInt(0));
        if (auto* p = gApplication->GetParam("ScreenH", 15))
            screenH = static_cast<int32_t>(p->AsInt(0));
    }
    switch (direction) {
    case 0: mAwayRect.x = screenW; break;
    case 1: mAwayRect.x = -mDstRect.w; break;
    case 2: mAwayRect.y = screenH; break;
    case 3: mAwayRect.y = -mDstRect.h; break;
    default: break;
    }
}

void TImageList::MoveTo(int x, int y)
{
    mRelX = x;
    mRelY = y;
    // Without a parent the list is placed by its own rectangle.
    if (mpParent == nullptr) {
        mDstRect.x = x;
        mDstRect.y = y;
    }
}

void TImageList::StartAnimation()
{
    if (mpAnimateTask == nullptr && gApplication != nullptr) {
        auto* task = new wsfwk_sdl2::TtthMember<TImageList>(this, &TImageList::AnimateTask, kSlideIntervalMs,
                                                            TTimedTaskHandler::MODE_FOREVER, "TImageList::AnimateTask, 30");
        if (gApplication->AddTask(task, 1) == nullptr) {
            delete task;
            return;
        }
        mpAnimateTask = task;
    }
    if (mpAnimateTask != nullptr)
        mpAnimateTask->Restart();
}

void TImageList::Hide()
{
    if (!mSlide) {
        TGuiComponent::Hide();
        return;
    }
    // Sliding out starts from home on the sliding axis, even if the slide in had not finished; the
    // other coordinate is kept.
    if (mSlideDirection == 0 || mSlideDirection == 1)
        MoveTo(mHomeRect.x, mRelY);
    else
        MoveTo(mRelX, mHomeRect.y);
    mSlidingIn = false;
    StartAnimation();
}

void TImageList::OnHideTask(TTimedTaskHandler* task, void* /*data*/)
{
    // The task manager deletes a one-shot task right after its run: it is no longer this list's.
    mHideTasks.Ran(task);
    Hide();
}

void TImageList::AnimateTask()
{
    int x = mRelX;
    int y = mRelY;
    const bool horizontal = mSlideDirection == 0 || mSlideDirection == 1;
    int target = 0;
    if (mSlidingIn) {
        target = horizontal ? mHomeRect.x : mHomeRect.y;
    } else {
        int attachedWidth = 0;
        if (mpAttached != nullptr)
            SDL_QueryTexture(mpAttached, nullptr, nullptr, &attachedWidth, nullptr);
        // The horizontal ways out are adjusted so that the attached texture leaves the screen too.
        // With an away x of 1920 and an offset of -20 the target is 1940, which puts the
        // attachment's left edge at 1920.
        switch (mSlideDirection) {
        case 0: target = mAwayRect.x - mAttachedX; break;
        case 1: target = mAwayRect.x - mAttachedX - attachedWidth; break;
        case 2: target = mAwayRect.y; break;
        default: target = mAwayRect.y; break;
        }
    }
    const bool arrived = slidetasks::StepTowards(horizontal ? x : y, target, kSlideStep);
    MoveTo(x, y);
    if (!arrived)
        return;
    if (mpAnimateTask != nullptr)
        mpAnimateTask->Pause();
    if (mSlidingIn) {
        mHideTasks.Add(gApplication, this, &TImageList::OnHideTask, mTimeUntilHide,
                       "TImageList::Hide, mTimeUntilHide");
    } else {
        // Index -1 also resets mCurrentIndex, so the same image can be shown again later.
        ShowImage(-1, 0, nullptr, 0, 0);
    }
}

void TImageList::Draw()
{
    // Reset first, so a draw that ends early or fails reports an empty rectangle.
    mDrawn = SDL_Rect{0, 0, 0, 0};
    try {
        if (mpParent != nullptr) {
            mDstRect.x = static_cast<int>(static_cast<float>(mRelX) * mScaleX + static_cast<float>(mpParent->GetX()));
            mDstRect.y = static_cast<int>(static_cast<float>(mRelY) * mScaleY + static_cast<float>(mpParent->GetY()));
        }
        SDL_Rect r = mDstRect;
        if (mFit && mSrcRect.w > 0 && mSrcRect.h > 0) {
            // Shrinks to fit with the aspect ratio kept and never enlarges. A 400 by 200 image in
            // a 200 by 200 box has f 0.5 and becomes 200 by 100; alignment 3 then moves it down by
            // 100.
            const double f = std::min(1.0, std::min(static_cast<double>(r.w) / mSrcRect.w, static_cast<double>(r.h) / mSrcRect.h));
            const int fw = static_cast<int>(std::lround(mSrcRect.w * f));
            const int fh = static_cast<int>(std::lround(mSrcRect.h * f));
            if (mFitAlignment == 1)
                r.x += r.w - fw;
            else if (mFitAlignment == 3)
                r.y += r.h - fh;
            r.w = fw;
            r.h = fh;
        }
        r.w = static_cast<int>(std::lround(mScaleX * static_cast<float>(r.w)));
        r.h = static_cast<int>(std::lround(mScaleY * static_cast<float>(r.h)));
        SDL_Renderer* renderer = GetGuiRenderer();
        if (renderer == nullptr)
            return;
        if (mpAttached != nullptr) {
            int aw = 0;
            int ah = 0;
            SDL_QueryTexture(mpAttached, nullptr, nullptr, &aw, &ah);
            SDL_SetTextureAlphaMod(mpAttached, static_cast<Uint8>(mAlpha & 0xff));
            SDL_Rect a{r.x + mAttachedX, r.y + mAttachedY, aw, ah};
            TCanvas::Copy(renderer, mpAttached, nullptr, &a);
        }
        if (mpTexture != nullptr) {
            SDL_SetTextureAlphaMod(mpTexture, static_cast<Uint8>(mAlpha & 0xff));
            if (mAngle <= 0)
                TCanvas::Copy(renderer, mpTexture, &mSrcRect, &r);
            else
                TCanvas::CopyEx(renderer, mpTexture, &mSrcRect, &r, mAngle, nullptr, SDL_FLIP_NONE);
            mDrawn = r;
        }
    } catch (...) {
        // A failed drawing skips this list's frame; the screen goes on.
    }
}
