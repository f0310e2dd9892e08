#include "gui/TGuiComponent.h"

#include "fwk/Platform.h"
#include "gui/TAppGuiModule.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

TGuiComponent::TGuiComponent(SDL_Renderer* /*renderer*/, int x, int y, int w, int h, const std::string& name)
    : mRelX(x), mRelY(y), mSrcRect{0, 0, w, h}, mDstRect{x, y, w, h}, mTargetX(x), mTargetY(y), mName(name)
{
}

TGuiComponent::~TGuiComponent()
{
    for (TGuiComponent* child : mChildren)
        delete child;
    mChildren.clear();
}

void TGuiComponent::Draw()
{
    try {
        if (mpParent != nullptr) {
            mDstRect.x = mRelX + mpParent->GetX();
            mDstRect.y = mRelY + mpParent->GetY();
        }
        if (mpTexture != nullptr) {
            SDL_SetTextureAlphaMod(mpTexture, static_cast<Uint8>(mAlpha & 0xff));
            SDL_Renderer* renderer = GetGuiRenderer();
            if (mAngle > 0)
                SDL_RenderCopyEx(renderer, mpTexture, &mSrcRect, &mDstRect, mAngle, nullptr, SDL_FLIP_NONE);
            else
                SDL_RenderCopy(renderer, mpTexture, &mSrcRect, &mDstRect);
        }
        // Alpha multiplies down the tree; each child's own alpha is back after the frame.
        for (TGuiComponent* child : mChildren) {
            if (!child->IsShown())
                continue;
            int own = child->mAlpha;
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
    if (state == TAnimation::FINISHED) {
        if (mFade.IsReversed())
            EndFadeOut();
        else
            EndFadeIn();
        mFade.Stop();
    }
    for (TGuiComponent* child : mChildren) {
        if (child->IsShown())
            child->Update();
    }
}

void TGuiComponent::Logic()
{
    for (TGuiComponent* child : mChildren)
        child->Logic();
}

void TGuiComponent::SetX(int x)
{
    mDstRect.x = x;
    if (mpParent != nullptr)
        mRelX = x;
}

void TGuiComponent::SetY(int y)
{
    mDstRect.y = y;
    if (mpParent != nullptr)
        mRelY = y;
}

void TGuiComponent::SetWidth(int w) { mDstRect.w = w; }
void TGuiComponent::SetHeight(int h) { mDstRect.h = h; }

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

void TGuiComponent::Show()
{
    if (!mVisible)
        OnShow();
    mVisible = true;
}

void TGuiComponent::Hide()
{
    if (mVisible)
        OnHide();
    mVisible = false;
}

void TGuiComponent::BeginFadeIn()
{
    mSavedBlendMode = GetBlendMode();
    SetBlendMode(BLEND_BLEND);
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

void TGuiComponent::FadeIn()
{
    if (mFadingIn)
        return;
    BeginFadeIn();
    int64_t now = MyUtils::GetTicks();
    mFade.SetReversed(false);
    // Turning a running fade-out around goes on from the alpha it has reached.
    if (mFade.GetStateAt(now) == TAnimation::RUNNING)
        mFade.StartAt(now - (kFadeMs - mFade.ElapsedInCycleAt(now)));
    else
        mFade.StartAt(now);
}

void TGuiComponent::FadeOut()
{
    if (mFadingOut)
        return;
    BeginFadeOut();
    int64_t now = MyUtils::GetTicks();
    mFade.SetReversed(true);
    if (mFade.GetStateAt(now) == TAnimation::RUNNING)
        mFade.StartAt(now - (kFadeMs - mFade.ElapsedInCycleAt(now)));
    else
        mFade.StartAt(now);
}

void TGuiComponent::SetBlendMode(int32_t code)
{
    if (mpTexture == nullptr)
        return;
    switch (code) {
    case BLEND_NONE: SDL_SetTextureBlendMode(mpTexture, SDL_BLENDMODE_NONE); break;
    case BLEND_BLEND: SDL_SetTextureBlendMode(mpTexture, SDL_BLENDMODE_BLEND); break;
    case BLEND_ADD: SDL_SetTextureBlendMode(mpTexture, SDL_BLENDMODE_ADD); break;
    case BLEND_MODULATE: SDL_SetTextureBlendMode(mpTexture, SDL_BLENDMODE_MOD); break;
    default: break;
    }
}

int32_t TGuiComponent::GetBlendMode() const
{
    if (mpTexture == nullptr)
        return 0;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (SDL_GetTextureBlendMode(mpTexture, &mode) != 0)
        return BLEND_OTHER;
    switch (mode) {
    case SDL_BLENDMODE_NONE: return BLEND_NONE;
    case SDL_BLENDMODE_BLEND: return BLEND_BLEND;
    case SDL_BLENDMODE_ADD: return BLEND_ADD;
    case SDL_BLENDMODE_MOD: return BLEND_MODULATE;
    default: return BLEND_OTHER;
    }
}

TGuiComponent* TGuiComponent::AddChild(TGuiComponent* child)
{
    if (child == nullptr)
        return nullptr;
    const std::string childName = child->GetName();
    if (!childName.empty() && FindChild(childName) != nullptr) {
        std::printf("application::Component \"%s\" already exists in module \"%s\".\n", childName.c_str(), mName.c_str());
        return nullptr;
    }
    child->mpParent = this;
    mChildren.push_back(child);
    if (child->Load() != 0)
        std::printf("application::load() error for %s while adding on \"%s\".\n", childName.c_str(), mName.c_str());
    return child;
}

int TGuiComponent::RemoveChild(TGuiComponent* child, int deleteFlag)
{
    if (child == nullptr)
        return 0;
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it == mChildren.end())
        return 0;
    std::printf("application::Dropping component %s from %s\n", child->GetName().c_str(), mName.c_str());
    mChildren.erase(it);
    if (deleteFlag != 0)
        delete child;
    return 1;
}

int TGuiComponent::RemoveChild(const std::string& name, int deleteFlag) { return RemoveChild(FindChild(name), deleteFlag); }

TGuiComponent* TGuiComponent::FindChild(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    for (TGuiComponent* child : mChildren) {
        if (child->mName == name)
            return child;
    }
    return nullptr;
}

bool TGuiComponent::HasChild(const TGuiComponent* child) const
{
    return child != nullptr && std::find(mChildren.begin(), mChildren.end(), child) != mChildren.end();
}

int TGuiComponent::BringChildToFront(TGuiComponent* child)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (child == nullptr || it == mChildren.end())
        return 0;
    mChildren.erase(it);
    mChildren.push_back(child);
    return 1;
}

int TGuiComponent::SendChildToBack(TGuiComponent* child)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (child == nullptr || it == mChildren.end())
        return 0;
    mChildren.erase(it);
    mChildren.insert(mChildren.begin(), child);
    return 1;
}
