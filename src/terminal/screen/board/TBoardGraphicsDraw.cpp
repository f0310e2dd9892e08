// The three draw steps of the betting area and the alpha rules of the cross-fade.
#include "screen/board/TBoardGraphics.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "gui/TGuiComponent.h"
#include "gui/comp/TCurrentChipSprite.h"
#include "screen/board/TBoardButton.h"

#include <SDL.h>

int TBoardGraphics::DrawBackground()
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr)
        return -1;
    if (mpBoardBackground != nullptr)
        SDL_RenderCopy(renderer, mpBoardBackground, nullptr, &mBoardRect);
    if (mViewFade > 0 && mpTrackBackground != nullptr) {
        SDL_SetTextureAlphaMod(mpTrackBackground, static_cast<Uint8>(mViewFade));
        SDL_RenderCopy(renderer, mpTrackBackground, nullptr, &mBoardRect);
    }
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

void TBoardGraphics::DrawViewLayers(TBoardChipSet* set, SDL_Texture* buttonLayer, int alpha)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (set == nullptr)
        return;
    const bool chipsOwnAlpha = IsTaskRunning(mpOpaqueTask) || (mKiosk && IsTaskRunning(mpKioskFadeTask));
    const auto put = [&](SDL_Texture* layer, int layerAlpha) {
        if (layer == nullptr)
            return;
        SDL_SetTextureAlphaMod(layer, static_cast<Uint8>(layerAlpha));
        SDL_RenderCopy(renderer, layer, nullptr, &mBoardRect);
    };
    put(set->chipLayer, chipsOwnAlpha ? mChipsAlpha : alpha);
    put(set->movingLayer, alpha);
    put(set->stakeLayer, mChipsAlpha);
    put(buttonLayer, alpha);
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
        DrawViewLayers(mpTrackChips.get(), mpTrackButtonLayer, mViewFade);
    if (255 - mViewFade > 0)
        DrawViewLayers(mpBoardChips.get(), mpBoardButtonLayer, 255 - mViewFade);
    if (mpEraseCursor)
        mpEraseCursor->Draw();
    return 0;
}
