/*
 * Draws a text from a cached texture, with an optional shadow and an optional slide in from a
 * screen edge. Changes of colour, font or shadow only mark the label dirty; Draw calls Render,
 * which makes a new texture if the mark is set or the text differs from the one last rendered, and
 * then aligns the label and its slide places to the new size. Show and Hide start AnimateTask,
 * which moves mRelX or mRelY step by step, and after a slide in a one-shot task calls Hide.
 */
#include "gui/label/Tlabel.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "gui/TAppGuiModule.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>

using wsfwk_sdl2::TCanvas;

using wsfwk_sdl2::TTimedTaskHandler;

namespace {

void DestroyTexture(SDL_Texture*& texture)
{
    if (texture != nullptr)
        TCanvas::DestroyTexture(texture);
    texture = nullptr;
}

void FreeSurface(SDL_Surface*& surface)
{
    if (surface != nullptr)
        SDL_FreeSurface(surface);
    surface = nullptr;
}

int ScreenParam(const char* name)
{
    if (gApplication == nullptr)
        return 0;
    wsfwk_sdl2::TAppParam* param = gApplication->GetParam(name, 15);
    return param != nullptr ? static_cast<int>(param->AsInt(0)) : 0;
}

} // namespace

Tlabel::Tlabel(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& text, TTF_Font* font,
               SDL_Color colour, const std::string& name)
    : TGuiComponent(renderer, x, y, w, h, name), mRenderedText(text), mText(text), mAnchor{x, y, w, h},
      mpFont(font), mColour(colour), mAlive(std::make_shared<Tlabel*>(this))
{
    // mRenderedText starts equal to mText, so it is the dirty mark set here that makes the first
    // Draw render the text.
    SetShadow(false, 2, SDL_Color{64, 64, 64, 255});
}

Tlabel::~Tlabel()
{
    // Goes first so that an OnShow still waiting in a deferred call finds its weak pointer
    // expired.
    mAlive.reset();
    // The tasks would otherwise run on a label that is gone: they leave the queue with it.
    const bool queued = mpTaskMan != nullptr && gApplication != nullptr &&
                        static_cast<wsfwk_sdl2::TTaskMan*>(gApplication) == mpTaskMan;
    // Tasks are taken out of the manager only if it is still the current application; otherwise
    // mpTaskMan may point to an object that is gone, and it is not touched.
    mHideTasks.RemoveFrom(queued ? mpTaskMan : nullptr);
    if (queued && mpAnimateTask != nullptr)
        mpTaskMan->RemoveTask(mpAnimateTask, true);
    mpAnimateTask = nullptr;
    DestroyTexture(mpTexture);
    DestroyTexture(mpShadowTexture);
    FreeSurface(mpSurface);
    FreeSurface(mpSurface2);
}

void Tlabel::SetColor(SDL_Color colour)
{
    mColour = colour;
    mDirty = true;
}

void Tlabel::SetFont(TTF_Font* font)
{
    mpFont = font;
    mDirty = true;
}

void Tlabel::SetShadow(bool on, int32_t offset, SDL_Color colour)
{
    mShadowOn = on;
    mShadowOffset = offset;
    mShadowColour = colour;
    mDirty = true;
}

// Codes 0 to 8 are a 3 by 3 grid, column code % 3 and row code / 3. With the anchor at 100, 50 of
// 200 by 40 and a text of 80 by 20, code 4 gives 160, 60 and code 8 gives 220, 70. Other codes
// leave the label where it is.
void Tlabel::SetAlignment(int32_t code)
{
    int x = mDstRect.x;
    int y = mDstRect.y;
    if (code >= 0 && code <= 8) {
        const int tw = mSrcRect.w;
        const int th = mSrcRect.h;
        const int column = code % 3;
        const int row = code / 3;
        x = column == 0 ? mAnchor.x : column == 1 ? mAnchor.x + mAnchor.w / 2 - tw / 2 : mAnchor.x + mAnchor.w - tw;
        y = row == 0 ? mAnchor.y : row == 1 ? mAnchor.y + mAnchor.h / 2 - th / 2 : mAnchor.y + mAnchor.h - th;
    }
    SetX(x);
    SetY(y);
    // RenderTwoLines places its lines by the alignment, so a change needs a new texture. Render
    // calls this with the unchanged code, which sets no mark and so causes no endless
    // re-rendering.
    if (code != mAlignment)
        mDirty = true;
    mAlignment = code;
}

void Tlabel::Render()
{
    if (!mDirty && mText == mRenderedText)
        return;
    // Both are settled before the font test: a label without a font does nothing more until
    // SetFont or another change marks it again.
    mRenderedText = mText;
    mDirty = false;
    if (mpFont == nullptr)
        return;
    FreeSurface(mpSurface);
    if (mRenderedText.empty()) {
        DestroyTexture(mpTexture);
        DestroyTexture(mpShadowTexture);
        if (mpTextureListener != nullptr)
            mpTextureListener->TextureChanged(mpTexture);
        return;
    }
    if (mTwoLines && mRenderedText.find(' ') != std::string::npos)
        RenderTwoLines();
    else
        RenderOneLine();
    SetAlignment(mAlignment);
    // The home and away places follow the new size; re-placing is not a change that needs
    // another rendering.
    if (mSlideOn)
        SetSlideFor(mSlideDirection, false);
}

// Splits at the first space, so "A B C" becomes "A" and "B C". The lines are rendered apart and
// copied into one target texture, as wide as the wider line and as high as both: 60 by 20 and 100
// by 20 give 100 by 40, with the first line at x 20 when centred.
void Tlabel::RenderTwoLines()
{
    const size_t space = mRenderedText.find(' ');
    const std::string first = mRenderedText.substr(0, space);
    const std::string second = mRenderedText.substr(space + 1);
    // An empty line (a text that begins or ends with its space) renders as no line at all.
    mpSurface = first.empty() ? nullptr : TTF_RenderUTF8_Blended(mpFont, first.c_str(), mColour);
    mpSurface2 = second.empty() ? nullptr : TTF_RenderUTF8_Blended(mpFont, second.c_str(), mColour);
    const int w1 = mpSurface != nullptr ? mpSurface->w : 0;
    const int h1 = mpSurface != nullptr ? mpSurface->h : 0;
    const int w2 = mpSurface2 != nullptr ? mpSurface2->w : 0;
    const int h2 = mpSurface2 != nullptr ? mpSurface2->h : 0;
    SDL_Renderer* renderer = GetGuiRenderer();
    SDL_Texture* line1 = mpSurface != nullptr ? TCanvas::CreateTextureFromSurface(renderer, mpSurface) : nullptr;
    SDL_Texture* line2 = mpSurface2 != nullptr ? TCanvas::CreateTextureFromSurface(renderer, mpSurface2) : nullptr;
    for (SDL_Texture* t : {line1, line2})
        if (t != nullptr)
            SDL_SetTextureAlphaMod(t, static_cast<Uint8>(mAlpha));

    DestroyTexture(mpTexture);
    const int width = std::max(w1, w2);
    const int height = h1 + h2;
    if (width > 0 && height > 0)
        mpTexture = wsfwk_sdl2::TAppGuiModule::CreateTargetTexture(nullptr, width, height, 0, 0, 0, 0);
    if (mpTexture != nullptr) {
        SDL_SetTextureAlphaMod(mpTexture, static_cast<Uint8>(mAlpha));
        // Draw leads here in the middle of a frame, so the target in use is put back after the
        // copies; otherwise the drawing that follows would land in the label's texture.
        SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer);
        TCanvas::SetTarget(renderer, mpTexture);
        auto place = [&](SDL_Texture* line, int lineWidth, int lineHeight, int y) {
            if (line == nullptr)
                return;
            SDL_Rect to{0, y, lineWidth, lineHeight};
            if (mAlignment < 0 || mAlignment > 8) {
                to.w = width;   // stretched over the whole width
            } else if (mAlignment % 3 == 1) {
                to.x = (width - lineWidth) / 2;
            } else if (mAlignment % 3 == 2) {
                to.x = width - lineWidth;
            }
            TCanvas::Copy(renderer, line, nullptr, &to);
        };
        place(line1, w1, h1, 0);
        place(line2, w2, h2, h1);
        TCanvas::SetTarget(renderer, previousTarget);
    }
    DestroyTexture(line1);
    DestroyTexture(line2);
    FreeSurface(mpSurface);
    FreeSurface(mpSurface2);
    mSrcRect = SDL_Rect{0, 0, width, height};
    mDstRect.w = width;
    mDstRect.h = height;
}

// Renders the text twice, in its own and in the shadow colour; the shadow texture is made even
// while the shadow is off. If the first rendering fails, the text texture goes and the old size
// stays.
void Tlabel::RenderOneLine()
{
    SDL_Renderer* renderer = GetGuiRenderer();
    mpSurface = TTF_RenderUTF8_Blended(mpFont, mRenderedText.c_str(), mColour);
    if (mpSurface == nullptr) {
        DestroyTexture(mpTexture);
    } else {
        mSrcRect.w = mpSurface->w;
        mSrcRect.h = mpSurface->h;
        DestroyTexture(mpTexture);
        mpTexture = TCanvas::CreateTextureFromSurface(renderer, mpSurface);
        if (mpTexture != nullptr)
            SDL_SetTextureAlphaMod(mpTexture, static_cast<Uint8>(mAlpha));
        FreeSurface(mpSurface);

        mpSurface = TTF_RenderUTF8_Blended(mpFont, mRenderedText.c_str(), mShadowColour);
        DestroyTexture(mpShadowTexture);
        if (mpSurface != nullptr) {
            mpShadowTexture = TCanvas::CreateTextureFromSurface(renderer, mpSurface);
            if (mpShadowTexture != nullptr)
                SDL_SetTextureAlphaMod(mpShadowTexture, static_cast<Uint8>(mAlpha));
        }
        FreeSurface(mpSurface);
        mDstRect.w = mSrcRect.w;
        mDstRect.h = mSrcRect.h;
    }
}

void Tlabel::Draw()
{
    // Comes before any drawing, because the shadow and the text below both use the textures and
    // sizes it sets. The shadow is then drawn first so that the text covers it.
    Render();
    if (mShadowOn && mpShadowTexture != nullptr) {
        SDL_Rect shadow = mDstRect;
        if (mpParent != nullptr) {
            shadow.x = mRelX + mpParent->GetX();
            shadow.y = mRelY + mpParent->GetY();
        }
        // The shadow always lies lower; a negative offset moves it left.
        shadow.x += mShadowOffset;
        shadow.y += std::abs(mShadowOffset);
        SDL_SetTextureAlphaMod(mpShadowTexture, static_cast<Uint8>(mAlpha));
        if (mAngle < 0.0)
            TCanvas::Copy(GetGuiRenderer(), mpShadowTexture, &mSrcRect, &shadow);
        else
            TCanvas::CopyEx(GetGuiRenderer(), mpShadowTexture, &mSrcRect, &shadow, mAngle, nullptr, SDL_FLIP_NONE);
    }
    TGuiComponent::Draw();
}

void Tlabel::SetSlide(int32_t direction) { SetSlideFor(direction, true); }

// Home is where the label stands now, and its relative position goes to the away place at once.
// Away depends on the size for directions 1 and 3: a width of 120 gives x -120, so Render repeats
// this after a new rendering. It passes markDirty false, since a mark set there would make each
// Draw render again.
void Tlabel::SetSlideFor(int32_t direction, bool markDirty)
{
    mSlideOn = true;
    mSlideDirection = direction;
    mHomeRect = mDstRect;
    mAwayRect = mDstRect;
    const int screenW = ScreenParam("ScreenW");
    const int screenH = ScreenParam("ScreenH");
    switch (direction) {
    case 0: mAwayRect.x = screenW; break;
    case 1: mAwayRect.x = -mDstRect.w; break;
    case 2: mAwayRect.y = screenH; break;
    case 3: mAwayRect.y = -mDstRect.h; break;
    default: break;
    }
    mRelX = mAwayRect.x;
    mRelY = mAwayRect.y;
    if (markDirty)
        mDirty = true;
}

void Tlabel::EnsureAnimateTask()
{
    if (mpAnimateTask != nullptr || gApplication == nullptr)
        return;
    mpAnimateTask = new wsfwk_sdl2::TtthMember<Tlabel>(this, &Tlabel::AnimateTask, kSlideIntervalMs,
                                                       TTimedTaskHandler::MODE_FOREVER, "Tlabel::AnimateTask, 30");
    // Remembered because the hide task and the destructor have to use the manager that holds the
    // animation task.
    mpTaskMan = gApplication;
    mpTaskMan->AddTask(mpAnimateTask, 0);
}

void Tlabel::Show(int32_t timeUntilHide)
{
    if (mVisible)
        return;
    // The deferred call may run after the label is destroyed, so it holds a weak pointer and looks
    // before it calls.
    std::weak_ptr<Tlabel*> alive = mAlive;
    auto onShow = [alive] {
        if (auto self = alive.lock())
            (*self)->OnShow();
    };
    if (gApplication != nullptr)
        gApplication->DeferToDraw(std::function<void()>(onShow), false);
    else
        onShow();
    mVisible = true;
    if (mSlideOn && timeUntilHide > 0) {
        mTimeUntilHide = timeUntilHide;
        mRelX = mAwayRect.x;
        mRelY = mAwayRect.y;
        mSlidingIn = true;
        EnsureAnimateTask();
        if (mpAnimateTask != nullptr)
            mpAnimateTask->Restart();
    }
}

void Tlabel::Hide()
{
    if (!mVisible)
        return;
    // The hook runs as the slide out begins. mVisible then stays true until AnimateTask arrives,
    // so a Show in between has no effect.
    OnHide();
    if (!mSlideOn) {
        mVisible = false;
        return;
    }
    mRelX = mHomeRect.x;
    mRelY = mHomeRect.y;
    mSlidingIn = false;
    EnsureAnimateTask();
    if (mpAnimateTask != nullptr)
        mpAnimateTask->Restart();
}

void Tlabel::OnHideTask(TTimedTaskHandler* task, void* /*data*/)
{
    // The task manager deletes a one-shot task right after its run: it is no longer this label's.
    mHideTasks.Ran(task);
    Hide();
}

void Tlabel::AnimateTask()
{
    // Directions 0 and 1 move x, 2 and 3 move y, by the step towards home (sliding in) or away,
    // never past it; any other direction has nowhere to go.
    const bool known = mSlideDirection >= 0 && mSlideDirection <= 3;
    const bool horizontal = mSlideDirection < 2;
    int& at = horizontal ? mRelX : mRelY;
    const SDL_Rect& goal = mSlidingIn ? mHomeRect : mAwayRect;
    const int target = horizontal ? goal.x : goal.y;
    if (known && !slidetasks::StepTowards(at, target, kSlideStep))
        return;
    // Reached on arrival, or at once for an unknown direction. The task is paused and not removed,
    // so Restart can use it for the next slide.
    mpAnimateTask->Pause();
    if (!mSlidingIn) {
        mVisible = false;   // the hide hook ran when the slide out began
        return;
    }
    // The stay is counted from the arrival, not from the call of Show.
    mHideTasks.Add(mpTaskMan, this, &Tlabel::OnHideTask, mTimeUntilHide, "Tlabel::Hide, mTimeUntilHide");
}
