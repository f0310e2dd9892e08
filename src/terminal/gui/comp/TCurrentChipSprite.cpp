/*
 * Draws a small animation centred on a point, by one of two paths fixed at construction. With an
 * atlas, MoveTo positions and shows the sprite and Draw passes on to it; without one, Draw copies
 * the current texture and then advances the frame index by elapsed time. Both paths treat a
 * negative coordinate as hidden.
 */
#include "gui/comp/TCurrentChipSprite.h"

#include "fwk/app/TApplication.h"
#include "fwk/platform/TimeSource.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/TStyleSprite.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>

using wsfwk_sdl2::TCanvas;

TCurrentChipSprite::TCurrentChipSprite(int32_t width, int32_t height, int32_t frameIntervalMs)
    : mWidth(width), mHeight(height), mFrameInterval(frameIntervalMs)
{
}

TCurrentChipSprite::TCurrentChipSprite(int32_t width, int32_t height, const std::string& atlasName)
    : mWidth(width), mHeight(height), mFrameInterval(40)
{
    mpSprite = std::make_unique<TStyleSprite>(nullptr, GetGuiRenderer(), 0, 0, width, height, atlasName,
                                              TSpriteAnimation::MODE_LOOP, "CurrentChipSprite");
    mpSprite->setVisible(false);
}

TCurrentChipSprite::~TCurrentChipSprite()
{
    for (SDL_Texture* frame : mFrames) {
        if (frame != nullptr)
            TCanvas::DestroyTexture(frame);
    }
    mFrames.clear();
}

void TCurrentChipSprite::AddFrame(SDL_Texture* frame) { mFrames.push_back(frame); }

void TCurrentChipSprite::MoveTo(int32_t x, int32_t y, int32_t cellColumn, int32_t cellRow)
{
    mX = x;
    mY = y;
    mCellColumn = cellColumn;
    mCellRow = cellRow;
    if (!mpSprite)
        return;
    SDL_Rect rect = mpSprite->GetRect();
    // The point is the centre, the rectangle starts at its corner: a 40 x 40 sprite moved to (100,
    // 60) starts at (80, 40).
    rect.x = x - mWidth / 2;
    rect.y = y - mHeight / 2;
    mpSprite->SetRect(rect);
    if (x < 0 || y < 0) {
        mpSprite->setVisible(false);
    } else {
        mpSprite->setVisible(true);
        mpSprite->Reset();
    }
}

void TCurrentChipSprite::Draw()
{
    if (mpSprite) {
        if (mpSprite->IsShown())
            mpSprite->Draw();
        return;
    }
    DrawFrame();
    const uint32_t now = MyUtils::GetTicks();
    // The unsigned difference stays right when the tick counter wraps past zero. The test is
    // strict: at an interval of 40, the frame changes after 41 ms at the earliest, and by one
    // frame however late the draw is.
    if (now - mLastTick > static_cast<uint32_t>(mFrameInterval)) {
        mLastTick = now;
        ++mFrameIndex;
    }
}

void TCurrentChipSprite::DrawFrame()
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || mX < 0 || mY < 0 || mFrames.empty())
        return;
    // Draw increments without a limit, and the wrap happens here: with three frames, index 3
    // becomes 0 before the vector is read.
    if (mFrameIndex < 0 || mFrameIndex >= static_cast<int32_t>(mFrames.size()))
        mFrameIndex = 0;
    SDL_Texture* frame = mFrames[static_cast<size_t>(mFrameIndex)];
    if (frame == nullptr)
        return;
    SDL_Rect rect{mX - mWidth / 2, mY - mHeight / 2, mWidth, mHeight};
    TCanvas::Copy(renderer, frame, nullptr, &rect);
}
