// The three draw steps of the betting area, the alpha rules of the cross-fade and the prepared
// picture of the board.
#include "screen/board/TBoardGraphics.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TCanvas.h"
#include "gui/TGuiComponent.h"
#include "gui/comp/TCurrentChipSprite.h"
#include "screen/board/TBoardButton.h"

#include <SDL.h>

using wsfwk_sdl2::TCanvas;

namespace {

// The first button of a view among 0 to 37 that shows its win animation; null when none does.
TBoardButton* FirstAnimatedWin(TBoardButton* const* buttons)
{
    for (int i = 0; i <= 37; ++i) {
        TBoardButton* b = buttons[i];
        if (b != nullptr && b->GetWinAnimation() != nullptr && b->GetState() == TBoardButton::WIN)
            return b;
    }
    return nullptr;
}

} // namespace

void TBoardGraphics::CopyToBoard(SDL_Texture* texture, int alpha)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || texture == nullptr)
        return;
    if (alpha != kKeepAlpha)
        SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(alpha));
    // While the prepared picture is made, the copies go into it, at its origin.
    const SDL_Rect prepared{0, 0, mBoardRect.w, mBoardRect.h};
    TCanvas::Copy(renderer, texture, nullptr, mPreparing ? &prepared : &mBoardRect);
}

void TBoardGraphics::PlanBackground(std::vector<BoardCopy>& plan) const
{
    plan.push_back({mpBoardBackground, kKeepAlpha});
    if (mViewFade > 0)
        plan.push_back({mpTrackBackground, mViewFade});
}

int TBoardGraphics::DrawBackground()
{
    if (GetGuiRenderer() == nullptr)
        return -1;
    std::vector<BoardCopy> plan;
    PlanBackground(plan);
    for (const BoardCopy& copy : plan)
        CopyToBoard(copy.texture, copy.alpha);
    return 0;
}

bool TBoardGraphics::HasWinAnimationToDraw() const
{
    return (255 - mViewFade > 0 && FirstAnimatedWin(mBoardButtons) != nullptr) ||
           (mViewFade > 0 && FirstAnimatedWin(mTrackButtons) != nullptr);
}

void TBoardGraphics::DrawWinAnimations()
{
    auto drawFirst = [](TBoardButton* const* buttons, int alpha) {
        if (TBoardButton* b = FirstAnimatedWin(buttons)) {
            b->GetWinAnimation()->SetAlpha(alpha);
            b->GetWinAnimation()->Draw();
        }
    };
    if (255 - mViewFade > 0)
        drawFirst(mBoardButtons, 255 - mViewFade);
    if (mViewFade > 0)
        drawFirst(mTrackButtons, mViewFade);
}

bool TBoardGraphics::CaptionLayerMayHoldPixels(TBoardButton* const* buttons)
{
    for (int i = 0; i < kButtons; ++i) {
        if (buttons[i] != nullptr && buttons[i]->HoldsCaptionPixels())
            return true;
    }
    return false;
}

void TBoardGraphics::PlanViewLayers(std::vector<BoardCopy>& plan, TBoardChipSet* set, SDL_Texture* buttonLayer,
                                    bool captions, int alpha, bool everyLayer) const
{
    if (set == nullptr)
        return;
    // A layer known to be empty would blend nothing: its copy (a board-sized fill) is left out.
    const bool chipsOwnAlpha = IsTaskRunning(mpOpaqueTask) || (mKiosk && IsTaskRunning(mpKioskFadeTask));
    if (everyLayer || set->MayHoldPixels(set->chipLayer))
        plan.push_back({set->chipLayer, chipsOwnAlpha ? mChipsAlpha : alpha});
    if (everyLayer || set->MayHoldPixels(set->movingLayer))
        plan.push_back({set->movingLayer, alpha});
    if (everyLayer || set->MayHoldPixels(set->stakeLayer))
        plan.push_back({set->stakeLayer, mChipsAlpha});
    if (everyLayer || captions)
        plan.push_back({buttonLayer, alpha});
}

void TBoardGraphics::PlanChipLayers(std::vector<BoardCopy>& plan, bool everyLayer) const
{
    if (mViewFade > 0)
        PlanViewLayers(plan, mpTrackChips.get(), mpTrackButtonLayer, CaptionLayerMayHoldPixels(mTrackButtons),
                       mViewFade, everyLayer);
    if (255 - mViewFade > 0)
        PlanViewLayers(plan, mpBoardChips.get(), mpBoardButtonLayer, CaptionLayerMayHoldPixels(mBoardButtons),
                       255 - mViewFade, everyLayer);
}

int TBoardGraphics::DrawChipLayers()
{
    if (GetGuiRenderer() == nullptr)
        return -1;
    if (mWinAnimationStart != 0)
        AnimateWinChips();
    if (mpChipCursor)
        mpChipCursor->Draw();
    std::vector<BoardCopy> plan;
    PlanChipLayers(plan, false);
    for (const BoardCopy& copy : plan)
        CopyToBoard(copy.texture, copy.alpha);
    if (mpEraseCursor)
        mpEraseCursor->Draw();
    return 0;
}

bool TBoardGraphics::Prepare(const std::vector<BoardCopy>& plan, const SDL_Rect* area)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (mpPrepared != nullptr) {
        int w = 0, h = 0;
        SDL_QueryTexture(mpPrepared, nullptr, nullptr, &w, &h);
        if (w != mBoardRect.w || h != mBoardRect.h) {
            TCanvas::DestroyTexture(mpPrepared);
            mpPrepared = nullptr;
        }
    }
    if (mpPrepared == nullptr) {
        mpPrepared = TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, mBoardRect.w,
                                            mBoardRect.h);
        if (mpPrepared == nullptr)
            return false;
        // Opaque like the board background it starts with: copied over the window, not blended.
        SDL_SetTextureBlendMode(mpPrepared, SDL_BLENDMODE_NONE);
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    TCanvas::SetTarget(renderer, mpPrepared);
    // The window's clip is its own: the prepared picture's is set and taken off here.
    if (area != nullptr)
        SDL_RenderSetClipRect(renderer, area);
    mPreparing = true;
    for (const BoardCopy& copy : plan)
        CopyToBoard(copy.texture, copy.alpha);
    mPreparing = false;
    if (area != nullptr)
        SDL_RenderSetClipRect(renderer, nullptr);
    TCanvas::SetTarget(renderer, previous);
    if (area == nullptr)
        ++mPreparedBuilds;
    return true;
}

bool TBoardGraphics::PatchPrepared(const std::vector<uint64_t>& key, const std::vector<BoardCopy>& plan)
{
    if (!mPreparedFresh || mpPrepared == nullptr || key.size() != mPreparedFor.size() || key.size() < 2 ||
        key[0] != mPreparedFor[0] || key[1] != mPreparedFor[1])
        return false;
    SDL_Rect area{0, 0, 0, 0};
    for (size_t i = 2; i + 2 < key.size(); i += 3) {
        // Another picture or alpha: not a change of the same copies.
        if (key[i] != mPreparedFor[i] || key[i + 2] != mPreparedFor[i + 2])
            return false;
        if (key[i + 1] == mPreparedFor[i + 1])
            continue;
        auto* texture = reinterpret_cast<SDL_Texture*>(static_cast<uintptr_t>(key[i]));
        int w = 0, h = 0;
        SDL_Rect changed{0, 0, 0, 0};
        // Copied whole onto the board: its pixels are the board's.
        if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w != mBoardRect.w || h != mBoardRect.h ||
            !TCanvas::ChangedSince(texture, mPreparedFor[i + 1], &changed))
            return false;
        if (SDL_RectEmpty(&area))
            area = changed;
        else if (!SDL_RectEmpty(&changed))
            SDL_UnionRect(&area, &changed, &area);
    }
    const SDL_Rect board{0, 0, mBoardRect.w, mBoardRect.h};
    SDL_Rect patch{0, 0, 0, 0};
    if (SDL_IntersectRect(&area, &board, &patch) == SDL_TRUE && !Prepare(plan, &patch))
        return false;
    mLastPatchArea = patch;
    ++mPreparedPatches;
    return true;
}

int TBoardGraphics::DrawBoard()
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr)
        return -1;
    // Something drawn between the backgrounds and the layers, or layers repainted in every frame:
    // step by step.
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    SDL_BlendMode backgroundMode = SDL_BLENDMODE_BLEND;
    if (mpBoardBackground != nullptr)
        SDL_GetTextureBlendMode(mpBoardBackground, &backgroundMode);
    if (mWinAnimationStart != 0 || (mpChipCursor && mpChipCursor->IsShown()) || scaleX != 1.0f || scaleY != 1.0f ||
        backgroundMode != SDL_BLENDMODE_NONE || mBoardRect.w <= 0 || mBoardRect.h <= 0) {
        mPreparedFor.clear();
        mPreparedFresh = false;
        DrawBackground();
        return DrawChipLayers();
    }

    std::vector<BoardCopy> plan;
    PlanBackground(plan);
    std::vector<BoardCopy> made = plan;
    PlanChipLayers(plan, false);
    PlanChipLayers(made, true);
    // What the picture is made of: each copy's texture, content version and alpha (the empty
    // layers' too, so that a first chip is a change of the same copies), and the board's size.
    std::vector<uint64_t> key{static_cast<uint64_t>(mBoardRect.w), static_cast<uint64_t>(mBoardRect.h)};
    for (const BoardCopy& copy : made) {
        Uint8 alpha = 255;
        if (copy.alpha == kKeepAlpha && copy.texture != nullptr)
            SDL_GetTextureAlphaMod(copy.texture, &alpha);
        key.push_back(reinterpret_cast<uintptr_t>(copy.texture));
        key.push_back(TCanvas::VersionOf(copy.texture));
        key.push_back(copy.alpha == kKeepAlpha ? alpha : static_cast<uint64_t>(copy.alpha));
    }
    if (key != mPreparedFor) {
        // Layers changed where the canvas knows: patched now. Otherwise changed in this frame (a
        // fade moves it in every frame): drawn step by step, and prepared once it stands still.
        mPreparedFresh = PatchPrepared(key, plan);
        mPreparedFor = std::move(key);
    } else if (!mPreparedFresh) {
        mPreparedFresh = Prepare(plan, nullptr);
    }

    // The hidden chip cursor draws nothing; it is asked all the same, as in the steps.
    if (mpChipCursor)
        mpChipCursor->Draw();
    if (mPreparedFresh) {
        CopyToBoard(mpPrepared, kKeepAlpha);
    } else {
        for (const BoardCopy& copy : plan)
            CopyToBoard(copy.texture, copy.alpha);
    }
    if (mpEraseCursor)
        mpEraseCursor->Draw();
    return 0;
}
