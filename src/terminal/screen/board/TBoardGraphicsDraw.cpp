// The three draw steps of the betting area and the alpha rules of the cross-fade.
#include "screen/board/TBoardGraphics.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "gui/TGuiComponent.h"
#include "gui/comp/TCurrentChipSprite.h"
#include "screen/board/TBoardButton.h"

#include <SDL.h>

void TBoardGraphics::CopyToBoard(SDL_Texture* texture, int alpha)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || texture == nullptr)
        return;
    if (alpha != kKeepAlpha)
        SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(alpha));
    SDL_RenderCopy(renderer, texture, nullptr, &mBoardRect);
}

int TBoardGraphics::DrawBackground()
{
    if (GetGuiRenderer() == nullptr)
        return -1;
    CopyToBoard(mpBoardBackground, kKeepAlpha);
    if (mViewFade > 0)
        CopyToBoard(mpTrackBackground, mViewFade);
    return 0;
}

void TBoardGraphics::DrawWinAnimations()
{
    auto drawFirst = [](TBoardButton* const* buttons, int alpha) {
        for (int i = 0; i <= 37; ++i) {
            TBoardButton* b = buttons[i];
            if (b != nullptr && b->GetWinAnimation() != nullptr && b->GetState() == TBoardButton::WIN) {
                b->GetWinAnimation()->SetAlpha(alpha);
                b->GetWinAnimation()->Draw();
                return;
            }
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

void TBoardGraphics::DrawViewLayers(TBoardChipSet* set, SDL_Texture* buttonLayer, bool captions, int alpha)
{
    if (set == nullptr)
        return;
    // A layer known to be empty would blend nothing: its copy (a board-sized fill) is left out.
    const bool chipsOwnAlpha = IsTaskRunning(mpOpaqueTask) || (mKiosk && IsTaskRunning(mpKioskFadeTask));
    if (set->MayHoldPixels(set->chipLayer))
        CopyToBoard(set->chipLayer, chipsOwnAlpha ? mChipsAlpha : alpha);
    if (set->MayHoldPixels(set->movingLayer))
        CopyToBoard(set->movingLayer, alpha);
    if (set->MayHoldPixels(set->stakeLayer))
        CopyToBoard(set->stakeLayer, mChipsAlpha);
    if (captions)
        CopyToBoard(buttonLayer, alpha);
}

int TBoardGraphics::DrawChipLayers()
{
    if (GetGuiRenderer() == nullptr)
        return -1;
    if (mWinAnimationStart != 0)
        AnimateWinChips();
    if (mpChipCursor)
        mpChipCursor->Draw();
    if (mViewFade > 0)
        DrawViewLayers(mpTrackChips.get(), mpTrackButtonLayer, CaptionLayerMayHoldPixels(mTrackButtons), mViewFade);
    if (255 - mViewFade > 0)
        DrawViewLayers(mpBoardChips.get(), mpBoardButtonLayer, CaptionLayerMayHoldPixels(mBoardButtons), 255 - mViewFade);
    if (mpEraseCursor)
        mpEraseCursor->Draw();
    return 0;
}
