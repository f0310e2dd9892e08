/*
 * Draws one picture chosen by index and fades it with two repeating tasks that are created paused
 * and live as long as the widget. SetShown starts a fade, FadeIn or FadeOut rewinds the matching
 * task, and the task's runs then move mAlpha, which draw applies while a fade is active. List
 * entries hold references to their images, which ClearImages gives back. Draw replaces the
 * container's, so neither background nor children are painted.
 */
#include "gui/comp/TStyleImageList.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/gcn/SDLTextureGraphics.h"

#include <guichan/image.hpp>

#include <SDL_rect.h>

#include <algorithm>
#include <cmath>

using wsfwk_sdl2::TTimedTaskHandler;
using wsfwk_sdl2::TtthMember;

TStyleImageList::TStyleImageList(gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr)
{
    setFocusable(false);
    setTabInEnabled(false);
    auto makeTask = [this](void (TStyleImageList::*method)(), const char* label) -> TTimedTaskHandler* {
        auto* task = new TtthMember<TStyleImageList>(this, method, kFadeInterval, TTimedTaskHandler::MODE_FOREVER, label);
        task->SetFixedRate(true);
        // Paused before it is queued, so that no fade step can run until FadeIn or FadeOut
        // restarts it.
        task->Pause();
        // A task that could not be queued is still owned here and is deleted; the null pointer
        // then tells the fades to do without it.
        if (gApplication == nullptr || gApplication->AddTask(task, 1) == nullptr) {
            delete task;
            return nullptr;
        }
        return task;
    };
    mpFadeIn = makeTask(&TStyleImageList::fadeIn, "TStyleImageList::fadeIn, 20");
    mpFadeOut = makeTask(&TStyleImageList::fadeOut, "TStyleImageList::fadeOut, 20");
}

TStyleImageList::~TStyleImageList()
{
    ClearImages();
    if (gApplication != nullptr) {
        // The tasks call methods on this object through a raw pointer, so they must leave the
        // queue before it is gone.
        for (TTimedTaskHandler* task : {mpFadeIn, mpFadeOut}) {
            if (task != nullptr)
                gApplication->RemoveTask(task, true);
        }
    }
}

int32_t TStyleImageList::AddImage(gcn::Image* image)
{
    if (image == nullptr)
        return -1;
    return AddImage(image, gcn::Rectangle(0, 0, image->getWidth(), image->getHeight()));
}

int32_t TStyleImageList::AddImage(gcn::Image* image, const gcn::Rectangle& source)
{
    if (image == nullptr)
        return -1;
    stylecomp::AddImageRef(image);
    mImages.push_back(Entry{image, source});
    // This is the new count, not the index: the first image returns 1 and is shown with
    // ShowImage(0).
    return static_cast<int32_t>(mImages.size());
}

int32_t TStyleImageList::AddEmptyImage()
{
    mImages.push_back(Entry{nullptr, gcn::Rectangle()});
    return static_cast<int32_t>(mImages.size());
}

void TStyleImageList::ClearImages()
{
    // The index and the separate image stay as they are; an index of 0 or more shows nothing until
    // the list reaches it again.
    for (Entry& entry : mImages)
        stylecomp::ReleaseImage(entry.image);
    mImages.clear();
}

bool TStyleImageList::IsFading() const
{
    return (mpFadeIn != nullptr && mpFadeIn->IsActive()) || (mpFadeOut != nullptr && mpFadeOut->IsActive());
}

void TStyleImageList::SetShown(bool shown)
{
    // Asking for the present state does nothing, so repeated calls cannot restart a running fade.
    if (shown == mShown)
        return;
    if (shown)
        FadeIn();
    else
        FadeOut();
    // The state changes at once, while the fade is still running. FadeIn and FadeOut called
    // directly leave it unchanged.
    mShown = shown;
}

void TStyleImageList::FadeIn()
{
    // Both tasks stop first, or a fade still running the other way would keep writing mAlpha
    // against this one.
    for (TTimedTaskHandler* task : {mpFadeIn, mpFadeOut}) {
        if (task != nullptr)
            task->Pause();
    }
    mAlpha = 0;
    if (mpFadeIn != nullptr) {
        // The count must be reset because the alpha is computed from it; a leftover count would
        // start the fade part way or finished.
        mpFadeIn->SetRepeatCount(8);
        mpFadeIn->ResetCount();
        mpFadeIn->Restart();
    }
    // Visible from the first step, since a hidden widget is not drawn and the fade would not be
    // seen.
    setVisible(true);
}

void TStyleImageList::FadeOut()
{
    for (TTimedTaskHandler* task : {mpFadeIn, mpFadeOut}) {
        if (task != nullptr)
            task->Pause();
    }
    // The widget stays visible during the fade; the last step of fadeOut hides it.
    mAlpha = 255;
    if (mpFadeOut != nullptr) {
        mpFadeOut->SetRepeatCount(8);
        mpFadeOut->ResetCount();
        mpFadeOut->Restart();
    } else {
        // Without a task manager the widget hides at once.
        mAlpha = 0;
        setVisible(false);
    }
}

void TStyleImageList::fadeIn()
{
    // Alpha follows the run count: 1 gives 40, 6 gives 240, and 7 gives 280, which is capped at
    // 255 and ends the fade within the eight runs.
    const int64_t alpha = static_cast<int64_t>(mpFadeIn->GetRunCount()) * kFadeStep;
    mAlpha = static_cast<int32_t>(std::min<int64_t>(alpha, 255));
    if (alpha >= 255) {
        mpFadeIn->Pause();
        mAlpha = 255;
    }
}

void TStyleImageList::fadeOut()
{
    // The mirror of fadeIn: count 1 gives 215, 6 gives 15, and 7 gives -25, which is raised to 0
    // and hides the widget.
    const int64_t alpha = 255 - static_cast<int64_t>(mpFadeOut->GetRunCount()) * kFadeStep;
    mAlpha = static_cast<int32_t>(std::max<int64_t>(alpha, 0));
    if (alpha <= 0) {
        mpFadeOut->Pause();
        mAlpha = 0;
        setVisible(false);
    }
}

void TStyleImageList::draw(gcn::Graphics* graphics)
{
    // Cleared first, so a draw that shows nothing leaves no rectangle from an earlier picture.
    mDrawn = gcn::Rectangle(0, 0, 0, 0);
    auto* textured = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    // Read once, so that setting the alpha and restoring it below go together.
    const bool fading = IsFading();
    if (fading && textured != nullptr)
        textured->setAlpha(mAlpha);
    const int w = getWidth();
    const int h = getHeight();
    if (mIndex == kSeparateImage && mpImage != nullptr) {
        const int iw = mpImage->getWidth();
        const int ih = mpImage->getHeight();
        if (!mScaleToFit || iw <= 0 || ih <= 0) {
            mDrawn = gcn::Rectangle(0, 0, iw, ih);
            graphics->drawImage(mpImage, 0, 0);
        } else {
            // The cap of 1.0 means pictures shrink but never grow. An image of 200 x 100 in a
            // widget of 100 x 80 gets the factor 0.5 and is drawn 100 x 50 at (0, 15).
            const double s = std::min(1.0, std::min(static_cast<double>(w) / iw, static_cast<double>(h) / ih));
            const int sw = static_cast<int>(std::lround(iw * s));
            const int sh = static_cast<int>(std::lround(ih * s));
            mDrawn = gcn::Rectangle((w - sw) >> 1, (h - sh) >> 1, sw, sh);
            if (textured != nullptr)
                textured->drawImage(mpImage, 0, 0, mDrawn.x, mDrawn.y, sw, sh, 0.0, true);
        }
    } else if (mIndex >= 0 && mIndex < static_cast<int32_t>(mImages.size())) {
        // An index past the entries, or an entry without an image, shows nothing.
        const Entry& entry = mImages[static_cast<size_t>(mIndex)];
        const gcn::Rectangle& src = entry.source;
        if (entry.image != nullptr && src.width > 0 && src.height > 0) {
            if (!mScaleToFit) {
                mDrawn = gcn::Rectangle(0, 0, src.width, src.height);
                graphics->drawImage(entry.image, src.x, src.y, 0, 0, src.width, src.height);
            } else {
                // The entry's source rectangle is fitted, not the whole image: 60 x 30 in a widget
                // of 90 x 90 stays at factor 1 and lands at (15, 30).
                const float s = std::min(1.0f, std::min(static_cast<float>(w) / static_cast<float>(src.width),
                                                        static_cast<float>(h) / static_cast<float>(src.height)));
                const int sw = static_cast<int>(std::lround(static_cast<float>(src.width) * s));
                const int sh = static_cast<int>(std::lround(static_cast<float>(src.height) * s));
                mDrawn = gcn::Rectangle((w - sw) / 2, (h - sh) / 2, sw, sh);
                if (textured != nullptr)
                    textured->drawImage2(entry.image, SDL_Rect{src.x, src.y, src.width, src.height},
                                         SDL_Rect{mDrawn.x, mDrawn.y, sw, sh}, 0.0);
            }
        }
    }
    // A picture shown here often carries a number or a word: a check sees where it went.
    if (textured != nullptr && mDrawn.width > 0)
        textured->noteText("", SDL_Rect{mDrawn.x, mDrawn.y, mDrawn.width, mDrawn.height}, nullptr, 1.0, true);
    // The graphics is shared with the widgets drawn next, which would otherwise inherit the fade's
    // alpha.
    if (fading && textured != nullptr)
        textured->setAlpha(255);
}
