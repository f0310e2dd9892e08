/*
 * Draws and updates a tree of textured rectangles from the root down. Draw derives a child's
 * screen position and alpha from its parent, Update advances the built-in fade, and Logic just
 * passes the call on. FadeIn and FadeOut only set a fade up; later Update calls move the alpha and
 * finish it through EndFadeIn or EndFadeOut. The three walks iterate mChildren directly, so a
 * child must not add, remove or reorder its siblings from inside them.
 */
#include "gui/TGuiComponent.h"

#include "fwk/platform/TimeSource.h"
#include "gui/ComponentList.h"
#include "gui/TAppGuiModule.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

using wsfwk_sdl2::TCanvas;

TGuiComponent::TGuiComponent(SDL_Renderer* /*renderer*/, int x, int y, int w, int h, const std::string& name)
    : mRelX(x), mRelY(y), mSrcRect{0, 0, w, h}, mDstRect{x, y, w, h}, mTargetX(x), mTargetY(y), mName(name)
{
}

TGuiComponent::~TGuiComponent()
{
    // The base destructor does not take a child out of its parent's list, so a child deleted
    // elsewhere must be removed from here first or it would be deleted twice.
    for (TGuiComponent* child : mChildren)
        delete child;
    mChildren.clear();
}

void TGuiComponent::Draw()
{
    try {
        // The parent has its own position before it draws its children, so offsets add up from the
        // root: a parent at 100 and mRelX 20 give 120.
        if (mpParent != nullptr) {
            mDstRect.x = mRelX + mpParent->GetX();
            mDstRect.y = mRelY + mpParent->GetY();
        }
        if (mpTexture != nullptr) {
            SDL_SetTextureAlphaMod(mpTexture, static_cast<Uint8>(mAlpha & 0xff));
            SDL_Renderer* renderer = GetGuiRenderer();
            if (mAngle > 0)
                TCanvas::CopyEx(renderer, mpTexture, &mSrcRect, &mDstRect, mAngle, nullptr, SDL_FLIP_NONE);
            else
                TCanvas::Copy(renderer, mpTexture, &mSrcRect, &mDstRect);
        }
        // Alpha multiplies down the tree; each child's own alpha is back after the frame.
        for (TGuiComponent* child : mChildren) {
            if (!child->IsShown())
                continue;
            int own = child->mAlpha;
            // An own alpha of 200 under a parent at 128 gives 200 * 128 / 255, cut to 100. The
            // parent's alpha is already scaled by its own parent at this point, so the factors
            // accumulate over the levels.
            child->SetAlpha(static_cast<int>(static_cast<float>(own) * (static_cast<float>(mAlpha) / 255.0f)));
            child->Draw();
            child->SetAlpha(own);
        }
    } catch (...) {
        // A component that fails to draw skips the rest of its frame; the screen goes on.
    }
}

void TGuiComponent::Update()
{
    int64_t now = MyUtils::GetTicks();
    int32_t state = mFade.GetStateAt(now);
    if (state == TAnimation::RUNNING)
        SetAlpha(static_cast<int>(mFade.GetValueAt(now)));
    // The End call comes before Stop because EndFadeOut still reads the fade's value.
    if (state == TAnimation::FINISHED) {
        if (mFade.IsReversed())
            EndFadeOut();
        else
            EndFadeIn();
        mFade.Stop();
    }
    for (TGuiComponent* child : mChildren) {
        // The fade of a hidden child stands still, which is why BeginFadeIn has to show the
        // component first.
        if (child->IsShown())
            child->Update();
    }
}

void TGuiComponent::Logic()
{
    for (TGuiComponent* child : mChildren)
        child->Logic();
}

// With a parent, x is an offset from it: mDstRect.x holds the bare offset until the next Draw adds
// the parent's position.
void TGuiComponent::SetX(int x)
{
    wsfwk_sdl2::screenchanges::Assign(mDstRect.x, x);
    if (mpParent != nullptr)
        mRelX = x;
}

void TGuiComponent::SetY(int y)
{
    wsfwk_sdl2::screenchanges::Assign(mDstRect.y, y);
    if (mpParent != nullptr)
        mRelY = y;
}

void TGuiComponent::SetWidth(int w) { wsfwk_sdl2::screenchanges::Assign(mDstRect.w, w); }
void TGuiComponent::SetHeight(int h) { wsfwk_sdl2::screenchanges::Assign(mDstRect.h, h); }

void TGuiComponent::SetRect(SDL_Rect rect)
{
    SetX(rect.x);
    SetY(rect.y);
    SetWidth(rect.w);
    SetHeight(rect.h);
}

void TGuiComponent::SetTargetPosition(int x, int y)
{
    mTargetX = x;
    mTargetY = y;
    mTargetRight = x > GetX();
    mTargetBelow = y > GetY();
}

// OnShow runs only on a real change and before mVisible is set, so the hook still sees the
// component as hidden. Hide mirrors this.
void TGuiComponent::Show()
{
    if (!mVisible)
        OnShow();
    SetVisible(true);
}

void TGuiComponent::Hide()
{
    if (mVisible)
        OnHide();
    SetVisible(false);
}

void TGuiComponent::BeginFadeIn()
{
    mSavedBlendMode = GetBlendMode();
    SetBlendMode(BLEND_BLEND);
    // Alpha drops to 0 before Show, so the component does not appear at its old alpha first.
    SetAlpha(0);
    Show();
    mFadingIn = true;
    mFadingOut = false;
}

void TGuiComponent::EndFadeIn()
{
    SetBlendMode(mSavedBlendMode);
    SetAlpha(255);
    mFadingIn = false;
}

void TGuiComponent::BeginFadeOut()
{
    mSavedBlendMode = GetBlendMode();
    SetBlendMode(BLEND_BLEND);
    SetAlpha(static_cast<int>(mFade.GetValue()));
    mFadingOut = true;
    mFadingIn = false;
}

void TGuiComponent::EndFadeOut()
{
    Hide();
    SetBlendMode(mSavedBlendMode);
    SetAlpha(static_cast<int>(mFade.GetValue()));
    mFadingOut = false;
    mFadingIn = false;
}

void TGuiComponent::StartFade(bool out)
{
    int64_t now = MyUtils::GetTicks();
    mFade.SetReversed(out);
    // Turning a running fade around goes on from the alpha it has reached.
    if (mFade.GetStateAt(now) == TAnimation::RUNNING)
        mFade.StartAt(now - (kFadeMs - mFade.ElapsedInCycleAt(now)));
    else
        mFade.StartAt(now);
}

void TGuiComponent::FadeIn()
{
    // Repeated calls leave a running fade in alone, so StartFade is not restarted in the same
    // direction.
    if (mFadingIn)
        return;
    BeginFadeIn();
    StartFade(false);
}

void TGuiComponent::FadeOut()
{
    if (mFadingOut)
        return;
    BeginFadeOut();
    StartFade(true);
}

void TGuiComponent::SetBlendMode(int32_t code)
{
    // The old mode must be read before Apply, since afterwards the comparison would no longer show
    // the change.
    const bool changed = mpTexture != nullptr && GetBlendMode() != code;
    blendcode::Apply(mpTexture, code);
    if (changed)
        wsfwk_sdl2::screenchanges::Mark();
}

int32_t TGuiComponent::GetBlendMode() const
{
    if (mpTexture == nullptr)
        return 0;
    return blendcode::Of(mpTexture);
}

TGuiComponent* TGuiComponent::AddChild(TGuiComponent* child)
{
    return componentlist::Add(mChildren, child, this, mName);
}

int TGuiComponent::RemoveChild(TGuiComponent* child, int deleteFlag)
{
    return componentlist::Remove(mChildren, child, deleteFlag, mName);
}

int TGuiComponent::RemoveChild(const std::string& name, int deleteFlag) { return RemoveChild(FindChild(name), deleteFlag); }

TGuiComponent* TGuiComponent::FindChild(const std::string& name) const
{
    return componentlist::Find(mChildren, name);
}

bool TGuiComponent::HasChild(const TGuiComponent* child) const { return componentlist::Contains(mChildren, child); }

int TGuiComponent::BringChildToFront(TGuiComponent* child)
{
    return componentlist::MoveToFront(mChildren, child);
}

int TGuiComponent::SendChildToBack(TGuiComponent* child)
{
    return componentlist::MoveToBack(mChildren, child);
}
