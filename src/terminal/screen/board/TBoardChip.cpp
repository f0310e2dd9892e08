/*
 * Paints one chip's picture, stake ring and text into a layer of the shared chip set, and wipes
 * them again. Each paint goes through Paint, which erases the old picture, picks the layer and
 * state from the kind of paint and the position, and copies the picture before the text. Erase
 * depends on the rectangle and state the last paint left behind. Changes of value, drag position
 * or scale are stored first and then go through Invalidate, so that Redraw repeats the paint
 * matching the state. Attach has to come first, because a chip without a set paints nothing.
 */
#include "screen/board/TBoardChip.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "gui/TAppGuiModule.h"
#include "screen/board/BoardGeometry.h"
#include "screen/board/TBoardChipSet.h"
#include "screen/board/TargetScope.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdio>

using wsfwk_sdl2::TCanvas;

namespace {

enum PaintKind { PAINT_PLAIN = 0, PAINT_SCALED = 1, PAINT_STAKE = 2 };

// A shared picture copied see-through for one copy, opaque again afterwards.
class SeeThrough {
public:
    // With on false the guard holds null, and both its ends then do nothing.
    SeeThrough(SDL_Texture* texture, bool on) : mTexture(on ? texture : nullptr)
    {
        if (mTexture != nullptr)
            SDL_SetTextureAlphaMod(mTexture, TBoardChip::kOverWinningNumberAlpha);
    }
    ~SeeThrough()
    {
        if (mTexture != nullptr)
            SDL_SetTextureAlphaMod(mTexture, 255);
    }
    // A copy would set the alpha back to 255 when it ends, while the first guard is still in use.
    SeeThrough(const SeeThrough&) = delete;
    SeeThrough& operator=(const SeeThrough&) = delete;

private:
    SDL_Texture* mTexture;
};

// Halves are cut to whole pixels: w = 45 covers cx - 22 to cx + 22, w = 44 covers cx - 22 to cx +
// 21.
SDL_Rect Centred(int32_t cx, int32_t cy, int32_t w, int32_t h) { return {cx - w / 2, cy - h / 2, w, h}; }

} // namespace

TBoardChip::TBoardChip()
{
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        std::printf("TTF_Init: %s\n", TTF_GetError());
}

TBoardChip::~TBoardChip()
{
    // This is the only strong reference, so redraws still queued find their weak pointer expired
    // and leave the chip alone.
    mAlive.reset();
    // The glide task calls this chip: it must never run after it.
    if (mpSnapTask != nullptr) {
        if (gApplication != nullptr)
            gApplication->RemoveTask(mpSnapTask, true);
        mpSnapTask = nullptr;
    }
}

void TBoardChip::SetPosition(int32_t x, int32_t y)
{
    // Nothing is repainted here. mChipRect keeps the place of the last paint, so the next Erase
    // still hits the old pixels.
    mHomeX = mX = x;
    mHomeY = mY = y;
}

void TBoardChip::Attach(TBoardChipSet* set)
{
    mpSet = set;
    if (set != nullptr) {
        // Splits 0xRRGGBB: 0xFF8000 gives r 255, g 128, b 0.
        mTextColour = {static_cast<Uint8>((set->textColour >> 16) & 0xff), static_cast<Uint8>((set->textColour >> 8) & 0xff),
                       static_cast<Uint8>(set->textColour & 0xff), 255};
    }
    mChipRect = Centred(mHomeX, mHomeY, gChipWidth, gChipHeight);
}

void TBoardChip::Offset(int32_t dx, int32_t dy)
{
    // A drag under way ends at the new home: home (100, 50), chip at (300, 80), Offset(10, 0)
    // leaves both at (110, 50).
    mHomeX += dx;
    mHomeY += dy;
    mX = mHomeX;
    mY = mHomeY;
}

void TBoardChip::ResetPosition()
{
    // Jumps home without a glide or a repaint. A glide still running finds the chip at home on its
    // next step and pauses.
    mX = mHomeX;
    mY = mHomeY;
}

void TBoardChip::Reset()
{
    // State, value and text stay as they are, because Erase and Redraw still need to know what is
    // on the layer.
    ResetPosition();
    mEraseBeforeDraw = true;
    mScale = 1.0;
    mAngle = 0.0;
    mGrowing = true;
    mOverWinningNumber = false;
}

void TBoardChip::SetValue(int32_t value, const std::string& text)
{
    mValue = value;
    mText = text;
    Invalidate();
}

int TBoardChip::ChooseImage(const int32_t values[6], int32_t value)
{
    // With values {1, 5, 10, 0, 0, 0}, 7 gives index 1 (at least 5, below 10) and 50 gives 2,
    // since the 0 after 10 ends the list.
    for (int i = 0; i < 6; ++i) {
        if (value >= values[i] && (i == 5 || values[i + 1] == 0 || value < values[i + 1]))
            return i;
    }
    return -1;
}

int TBoardChip::NearestRingFrame(const double* angles, int count, double angle)
{
    int best = -1;
    double bestDistance = 0.0;
    for (int j = 0; j < count; ++j) {
        // Plain distance, without wrapping at 360: among 0, 90, 180 and 270 the angle 350 picks
        // 270, not 0. A tie such as 135 keeps 90.
        const double d = std::fabs(angles[j] - angle);
        if (best < 0 || d < bestDistance) {
            best = j;
            bestDistance = d;
        }
    }
    return best;
}

SDL_Texture* TBoardChip::LayerOf(int32_t state) const
{
    if (mpSet == nullptr)
        return nullptr;
    switch (state) {
    case PLACED:
    case SCALED: return mpSet->chipLayer;
    case STAKE: return mpSet->stakeLayer;
    case MOVING: return mpSet->movingLayer;
    default: return nullptr;
    }
}

void TBoardChip::Draw(int32_t value, const std::string& text) { Paint(value, text, PAINT_PLAIN); }
void TBoardChip::DrawScaled(int32_t value, const std::string& text) { Paint(value, text, PAINT_SCALED); }
void TBoardChip::DrawOnStakeLayer(int32_t value, const std::string& text) { Paint(value, text, PAINT_STAKE); }

void TBoardChip::Paint(int32_t value, const std::string& text, int kind)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || mpSet == nullptr || mpSet->chipLayer == nullptr)
        return;
    // Must run before mChipRect and mState change below, since both tell Erase where the old
    // picture is.
    if (mEraseBeforeDraw)
        Erase();
    // With erasing on, a value of 0 removes the chip. With it off, the old picture stays.
    if (value == 0)
        return;

    SDL_Texture* target = nullptr;
    SDL_Texture* const* images = mpSet->boardImages;
    if (kind == PAINT_SCALED) {
        mChipRect = Centred(mX, mY, static_cast<int32_t>(gChipWidth * mScale), static_cast<int32_t>(gChipHeight * mScale));
        target = mpSet->chipLayer;
        mState = SCALED;
    } else {
        mChipRect = Centred(mX, mY, gChipWidth, gChipHeight);
        if (kind == PAINT_STAKE) {
            target = mpSet->stakeLayer;
            images = mpSet->stakeImages;
            mState = STAKE;
        } else if (mX == mHomeX && mY == mHomeY) {
            // Only a chip exactly at home goes to the chip layer. Away from home it has another
            // layer, so wiping it along its way does not cut holes into the placed chips.
            target = mpSet->chipLayer;
            mState = PLACED;
        } else {
            target = mpSet->movingLayer;
            mState = MOVING;
        }
    }
    if (target == nullptr)
        return;

    const int index = ChooseImage(mpSet->chipValues, value);
    mpSet->MarkPainted(target);
    {
        TargetScope scope(renderer, target);
        if (index >= 0) {
            if (kind == PAINT_SCALED) {
                // Without a winning picture the first stake picture stands in, upright and opaque.
                SDL_Texture* image = mpSet->scaledImages[index];
                if (image != nullptr) {
                    SeeThrough seeThrough(image, mOverWinningNumber);
                    TCanvas::CopyEx(renderer, image, nullptr, &mChipRect, PaintAngle(), nullptr, SDL_FLIP_NONE);
                }
                else if (mpSet->stakeImages[0] != nullptr)
                    TCanvas::Copy(renderer, mpSet->stakeImages[0], nullptr, &mChipRect);
            } else {
                // A denomination whose picture is missing falls back to the first one.
                SDL_Texture* image = images[index] != nullptr ? images[index] : images[0];
                if (image != nullptr)
                    TCanvas::Copy(renderer, image, nullptr, &mChipRect);
                if (kind == PAINT_PLAIN && !mpSet->ringFrames.empty() && mMaximum > 0) {
                    // A stake of 25 against a maximum of 100 gives 90 degrees. The check for
                    // mMaximum > 0 above keeps this from dividing by zero.
                    const double angle = 360.0 * value / mMaximum;
                    const int frame = NearestRingFrame(mpSet->ringAngles.data(), static_cast<int>(mpSet->ringAngles.size()), angle);
                    // Frame 0 stands for 0 degrees, so a small stake nearest to it gets no ring.
                    if (frame > 0 && frame < static_cast<int>(mpSet->ringFrames.size()) && mpSet->ringFrames[frame] != nullptr) {
                        const SDL_Rect ring = Centred(mChipRect.x + mChipRect.w / 2, mChipRect.y + mChipRect.h / 2,
                                                      mpSet->ringWidth, mpSet->ringHeight);
                        TCanvas::Copy(renderer, mpSet->ringFrames[frame], nullptr, &ring);
                    }
                }
            }
        }
    }
    // After the picture, so that the text lies on top, and after mState is set, which DrawText
    // reads for the see-through case.
    DrawText(text, target);
    // Stored last because Erase above clears both. Redraw repeats the paint from them.
    mValue = value;
    mText = text;
}

void TBoardChip::Erase()
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr)
        return;
    if (mState != ERASED) {
        SDL_Rect rect = mChipRect;
        // A scaled chip may also be turned and reach past its upright rectangle, so 48 x 48 is
        // wiped as 52 x 52.
        if (mState == SCALED) {
            rect.x -= kScaledEraseMargin;
            rect.y -= kScaledEraseMargin;
            rect.w += 2 * kScaledEraseMargin;
            rect.h += 2 * kScaledEraseMargin;
        }
        SDL_Texture* target = LayerOf(mState);
        // A target that is not null implies a chip set, as LayerOf returns null without one.
        if (target != nullptr && mpSet->clearTexture != nullptr) {
            TargetScope scope(renderer, target);
            TCanvas::Copy(renderer, mpSet->clearTexture, nullptr, &rect);
        }
    }
    mState = ERASED;
    mValue = 0;
    mText.clear();
}

int TBoardChip::DrawText(const std::string& text, SDL_Texture* target)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || mpSet == nullptr || mpSet->font == nullptr)
        return -1;
    if (text.empty() || target == nullptr)
        return 0;
    SDL_Texture* texture = nullptr;
    int w = 0;
    int h = 0;
    if (mpSet->texts) {
        const uint32_t colour = (uint32_t{mTextColour.r} << 16) | (uint32_t{mTextColour.g} << 8) | mTextColour.b;
        const ChipTextCache::Entry e = mpSet->texts->Get(mpSet->font, text, colour);
        texture = e.texture;
        w = e.w;
        h = e.h;
    } else {
        SDL_Surface* surface = TTF_RenderUTF8_Blended(mpSet->font, text.c_str(), mTextColour);
        if (surface != nullptr) {
            texture = TCanvas::CreateTextureFromSurface(renderer, surface);
            w = surface->w;
            h = surface->h;
            SDL_FreeSurface(surface);
        }
    }
    if (texture == nullptr)
        return 0;
    w = static_cast<int>(w * mScale);
    h = static_cast<int>(h * mScale);
    int x = mX - w / 2 + mpSet->textOffsetX;
    int y = mY - h / 2 + mpSet->textOffsetY;
    // Shrinks about the same centre: 64 x 20 becomes 32 x 10, with x moved by 16 and y by 5.
    if (w > kMaxTextWidth) {
        const int shrunk = h * kMaxTextWidth / w;
        x += (w - kMaxTextWidth) / 2;
        y += (h - shrunk) / 2;
        w = kMaxTextWidth;
        h = shrunk;
    }
    mTextRect = {x, y, w, h};
    mpSet->MarkPainted(target);
    {
        TargetScope scope(renderer, target);
        SeeThrough seeThrough(texture, mOverWinningNumber && mState == SCALED);
        TCanvas::CopyEx(renderer, texture, nullptr, &mTextRect, PaintAngle(), nullptr, SDL_FLIP_NONE);
    }
    // A texture from the cache belongs to the cache. Only one rendered for this call is destroyed
    // here.
    if (!mpSet->texts)
        TCanvas::DestroyTexture(texture);
    return 0;
}

ChipTextCache::Entry ChipTextCache::Get(_TTF_Font* font, const std::string& text, uint32_t colour)
{
    // The font is not part of the key, so one cache must serve one font only.
    const auto key = std::make_pair(text, colour);
    auto it = mEntries.find(key);
    if (it != mEntries.end())
        return it->second;
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || font == nullptr)
        return {};
    const SDL_Color c{static_cast<Uint8>((colour >> 16) & 0xff), static_cast<Uint8>((colour >> 8) & 0xff),
                      static_cast<Uint8>(colour & 0xff), 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), c);
    if (surface == nullptr)
        return {};
    Entry e;
    e.texture = TCanvas::CreateTextureFromSurface(renderer, surface);
    e.w = surface->w;
    e.h = surface->h;
    SDL_FreeSurface(surface);
    if (e.texture == nullptr)
        return {};
    // A full cache is emptied as a whole, which destroys textures handed out earlier. Use an entry
    // before the next Get.
    if (mEntries.size() >= kMaxEntries)
        Clear();
    mEntries.emplace(key, e);
    return e;
}

void ChipTextCache::Clear()
{
    for (auto& entry : mEntries) {
        if (entry.second.texture != nullptr)
            TCanvas::DestroyTexture(entry.second.texture);
    }
    mEntries.clear();
}

void TBoardChip::Redraw()
{
    if (!mRedrawPending)
        return;
    // Cleared before painting, so that a request made during the paint counts as a new one.
    mRedrawPending = false;
    const int32_t value = mValue;
    // Copied because Paint may call Erase, which clears mText. A reference to the member would
    // arrive empty.
    const std::string text = mText;
    switch (mState) {
    case PLACED:
    case MOVING: Draw(value, text); break;
    case SCALED: DrawScaled(value, text); break;
    case STAKE: DrawOnStakeLayer(value, text); break;
    default: Erase(); break;
    }
}

void TBoardChip::Invalidate()
{
    mRedrawPending = true;
    // Without an application there is no draw queue, so the repaint happens at once.
    if (gApplication == nullptr) {
        Redraw();
        return;
    }
    std::weak_ptr<int> alive = mAlive;
    gApplication->DeferToDraw([this, alive] {
        if (!alive.expired())
            Redraw();
    });
}

void TBoardChip::MoveTo(int32_t x, int32_t y, bool forceRedraw)
{
    bool changed = forceRedraw;
    if (x != -1) {
        changed = changed || x != mX;
        mX = x;
    } else {
        // A coordinate of -1 is kept, but being away from home counts as a change and causes a
        // repaint.
        changed = changed || mX != mHomeX;
    }
    if (y != -1) {
        changed = changed || y != mY;
        mY = y;
    } else {
        changed = changed || mY != mHomeY;
    }
    if (x == -1 && y == -1 && gApplication != nullptr) {
        // The task is made once and then paused and restarted. If AddTask refuses it, it still
        // belongs to the chip and is deleted here.
        if (mpSnapTask == nullptr) {
            mpSnapTask = new wsfwk_sdl2::TtthMember<TBoardChip>(this, &TBoardChip::AnimateChipToSnapPosition, kSnapPeriodMs,
                                                                 wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                                                                 "TBoardChip::AnimateChipToSnapPosition, 50");
            if (gApplication->AddTask(mpSnapTask, 0) == nullptr) {
                delete mpSnapTask;
                mpSnapTask = nullptr;
            }
        }
        if (mpSnapTask != nullptr)
            mpSnapTask->Restart();
    }
    if (changed)
        Invalidate();
}

namespace {

int32_t StepToward(int32_t value, int32_t home, int32_t step)
{
    // Stops at home without overshooting: from 100 to 190 in steps of 40 it goes 140, 180, 190.
    if (value < home)
        return value + step < home ? value + step : home;
    if (value > home)
        return value - step > home ? value - step : home;
    return value;
}

} // namespace

void TBoardChip::AnimateChipToSnapPosition()
{
    mX = StepToward(mX, mHomeX, kSnapStep);
    mY = StepToward(mY, mHomeY, kSnapStep);
    // The last step repaints too: now at home, a moving chip goes from the moving layer back to
    // the chip layer.
    Invalidate();
    if (mX == mHomeX && mY == mHomeY && mpSnapTask != nullptr)
        mpSnapTask->Pause();
}

void TBoardChip::AnimateStep(bool spin, bool pulse)
{
    mAngle = spin ? mAngle + 10.0 : 0.0;
    if (pulse) {
        // Starting from 1.0, the 14th step reaches 1.21 and turns the pulse round. It then shrinks
        // until it is back at 1.0 or below.
        mScale += mGrowing ? 0.015 : -0.015;
        if (mGrowing && mScale >= 1.2)
            mGrowing = false;
        else if (!mGrowing && mScale <= 1.0)
            mGrowing = true;
    } else {
        mScale = 1.0;
    }
    Invalidate();
}
