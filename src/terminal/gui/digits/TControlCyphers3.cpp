/*
 * Shows an integer that glides to its target while every decimal position rolls separately. A font
 * call builds a strip of digit rows plus the separator textures. Draw then asks ValueAt for the
 * value at the current tick, splits it into digits, restarts the roll of positions whose digit
 * changed, and copies one strip window per visible position. Two kinds of clock run side by side,
 * mStartTick for the value and Roll::start for a position, and 0 means at rest in both. Draw
 * paints nothing without a strip, and SetReversedStrip has to come before the font call, because
 * the row order is fixed there.
 */
#include "gui/digits/TControlCyphers3.h"

#include "fwk/platform/TimeSource.h"
#include "gui/TAppGuiModule.h"
#include "gui/font/BitmapFont.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <utility>

using wsfwk_sdl2::TCanvas;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Remembers the bound render target and restores it on every way out of the scope, including the
// early returns of the font methods.
struct RenderTargetGuard {
    SDL_Renderer* renderer;
    SDL_Texture* target;
    explicit RenderTargetGuard(SDL_Renderer* r) : renderer(r), target(SDL_GetRenderTarget(r)) {}
    ~RenderTargetGuard() { TCanvas::SetTarget(renderer, target); }
};

// The returned texture is still bound as the render target, so the caller can draw into it at once
// but needs a RenderTargetGuard to get the old target back. The caller owns it. An empty size or a
// failed creation gives null.
SDL_Texture* NewTarget(SDL_Renderer* renderer, int w, int h)
{
    if (w <= 0 || h <= 0)
        return nullptr;
    SDL_Texture* t = TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (t == nullptr)
        return nullptr;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    TCanvas::SetTarget(renderer, t);
    // A new target texture has undefined contents, so it is cleared to alpha 0. The renderer's
    // draw colour stays changed afterwards.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    TCanvas::Clear(renderer);
    return t;
}

} // namespace

TControlCyphers3::TControlCyphers3(SDL_Renderer* renderer, int x, int y, int w, int h, int, int, const std::string& name)
    : TGuiComponent(renderer, x, y, w, h, name)
{
}

TControlCyphers3::~TControlCyphers3() { ReleaseTextures(); }

void TControlCyphers3::ReleaseTextures()
{
    // The pointers are nulled so that this can run again from the next font call or the
    // destructor. Textures obtained earlier through GetStrip or the separator getters are gone
    // after it.
    for (SDL_Texture** t : {&mpStrip, &mpDecimalSeparator, &mpGroupSeparator}) {
        if (*t != nullptr)
            TCanvas::DestroyTexture(*t);
        *t = nullptr;
    }
}

// Quick at first, then slowing: a quarter of the time gives sqrt(0.25) = 0.5, half of the way.
double TControlCyphers3::SquareRootEase(double progress, double /*elapsedMs*/) { return std::sqrt(progress); }

// Blends mFrom and mTarget by the eased progress. From 0 to 100 with 1000 of 4000 elapsed, p is
// 0.25, the square root ease makes it 0.5 and the result is 50. Once the time is over p stays at
// 1, so an easing has to return 1 there for the display to settle on the target.
double TControlCyphers3::ValueAt(uint32_t t) const
{
    if (mStartTick == 0)
        return static_cast<double>(mTarget);
    // The unsigned 32-bit difference stays right when the tick counter wraps past zero.
    const double elapsed = static_cast<double>(static_cast<uint32_t>(t - mStartTick));
    const double p = std::clamp(elapsed / mDuration, 0.0, 1.0);
    const double e = mEasing(p, elapsed);
    return static_cast<double>(mTarget) * e + mFrom * (1.0 - e);
}

void TControlCyphers3::SetValue(int64_t value)
{
    // Setting the same value again leaves a running count undisturbed.
    if (value == mTarget)
        return;
    const uint32_t now = MyUtils::GetTicks();
    // Must run before mTarget and mStartTick change, since ValueAt reads both. A count interrupted
    // midway thus goes on from the value on screen instead of jumping.
    mFrom = ValueAt(now);
    mTarget = value;
    mCountingUp = static_cast<double>(mTarget) > mFrom;
    mStartTick = now;
}

// Overrides the starting value of a running count, so it belongs after SetValue, which sets mFrom
// itself. At rest ValueAt ignores mFrom.
void TControlCyphers3::SetFrom(double value)
{
    mFrom = value;
    mCountingUp = value < static_cast<double>(mTarget);
}

// Ends the count at once. The next Draw sees start 0 in every roll and rolls from the digit last
// stored there to the digit of the target.
void TControlCyphers3::Finish()
{
    mStartTick = 0;
    mFrom = static_cast<double>(mTarget);
    for (Roll& r : mRolls)
        r.start = 0;
}

void TControlCyphers3::SetSeparatorStyle(int32_t style)
{
    if (style == mSeparatorStyle)
        return;
    // Each texture trades places together with its rectangle, so the sizes stay matched and no
    // font is needed to change the style.
    std::swap(mDecimalRect, mGroupRect);
    std::swap(mpDecimalSeparator, mpGroupSeparator);
    mSeparatorStyle = style;
}

// Takes over both textures, either of which may be null. Style 1 makes the comma the decimal
// separator and the dot the group separator.
void TControlCyphers3::BuildSeparators(SDL_Texture* comma, SDL_Rect commaRect, SDL_Texture* dot, SDL_Rect dotRect)
{
    mpGroupSeparator = comma;
    mGroupRect = commaRect;
    mpDecimalSeparator = dot;
    mDecimalRect = dotRect;
    if (mSeparatorStyle == 1) {
        std::swap(mDecimalRect, mGroupRect);
        std::swap(mpDecimalSeparator, mpGroupSeparator);
    }
}

void TControlCyphers3::SetBitmapFont(BitmapFont* font)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (font == nullptr || renderer == nullptr || font->GetTexture() == nullptr)
        return;
    // Only reached with a usable font, so a rejected call keeps the previous strip.
    ReleaseTextures();
    mCellWidth = font->GetMaxGlyphWidth();
    mCellHeight = font->GetMaxGlyphHeight();
    RenderTargetGuard guard(renderer);
    // Eleven rows for ten digits: the extra 0 lets a window between 9 and 0 show the lower part of
    // one and the upper part of the other without wrapping.
    mpStrip = NewTarget(renderer, mCellWidth, mCellHeight * 11);
    if (mpStrip == nullptr)
        return;
    SDL_Texture* page = font->GetTexture();
    // Centres the glyph in its cell. A digit the font lacks leaves its row transparent.
    auto place = [&](int digit, int row) {
        const BitmapFont::Glyph* g = font->FindChar('0' + digit);
        if (g == nullptr)
            return;
        SDL_Rect from{g->x, g->y, g->width, g->height};
        SDL_Rect to{(mCellWidth - g->width) / 2, row * mCellHeight + (mCellHeight - g->height) / 2, g->width, g->height};
        TCanvas::Copy(renderer, page, &from, &to);
    };
    for (int j = 0; j <= 9; ++j)
        place(j, mReversedStrip ? 10 - j : j);
    // The second 0 goes after the 9 in rolling order, which is row 10 normally and row 0 in a
    // reversed strip, where digit j sits in row 10 - j.
    place(0, mReversedStrip ? 0 : 10);
    auto glyphTexture = [&](char c, SDL_Rect& rect) -> SDL_Texture* {
        const BitmapFont::Glyph* g = font->FindChar(c);
        rect = SDL_Rect{0, 0, 0, 0};
        if (g == nullptr)
            return nullptr;
        SDL_Texture* t = NewTarget(renderer, g->width, g->height);
        if (t == nullptr)
            return nullptr;
        SDL_Rect from{g->x, g->y, g->width, g->height};
        TCanvas::Copy(renderer, page, &from, nullptr);
        rect = SDL_Rect{0, 0, g->width, g->height};
        return t;
    };
    SDL_Rect commaRect;
    SDL_Rect dotRect;
    // The separators come after the digits because NewTarget binds each new texture, and place
    // draws into whatever is bound.
    SDL_Texture* comma = glyphTexture(',', commaRect);
    SDL_Texture* dot = glyphTexture('.', dotRect);
    BuildSeparators(comma, commaRect, dot, dotRect);
}

void TControlCyphers3::SetTTFFont(TTF_Font* font, SDL_Color colour)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (font == nullptr || renderer == nullptr)
        return;
    ReleaseTextures();
    int width = 0;
    for (int j = 0; j <= 9; ++j) {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        // The cell is as wide as the widest inked extent among the digits, not the widest advance.
        if (TTF_GlyphMetrics(font, static_cast<Uint16>('0' + j), &minx, &maxx, &miny, &maxy, &advance) == 0)
            width = std::max(width, maxx - minx);
    }
    // The rows are as tall as the component, and the drawing steps through them by that height.
    mCellWidth = width;
    mCellHeight = mDstRect.h;
    auto glyph = [&](char c) -> SDL_Texture* {
        SDL_Surface* s = TTF_RenderGlyph_Blended(font, static_cast<Uint16>(c), colour);
        if (s == nullptr)
            return nullptr;
        SDL_Texture* t = TCanvas::CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        if (t != nullptr)
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    };
    RenderTargetGuard guard(renderer);
    mpStrip = NewTarget(renderer, mCellWidth, mCellHeight * 11);
    if (mpStrip == nullptr)
        return;
    auto place = [&](int digit, int row) {
        // Each digit gets a short-lived texture that is destroyed once it is copied into the
        // strip.
        SDL_Texture* t = glyph(static_cast<char>('0' + digit));
        if (t == nullptr)
            return;
        int gw = 0, gh = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &gw, &gh);
        TCanvas::SetTarget(renderer, mpStrip);
        SDL_Rect to{(mCellWidth - gw) / 2, row * mCellHeight + (mCellHeight - gh) / 2, gw, gh};
        TCanvas::Copy(renderer, t, nullptr, &to);
        TCanvas::DestroyTexture(t);
    };
    for (int j = 0; j <= 9; ++j)
        place(j, mReversedStrip ? 10 - j : j);
    place(0, mReversedStrip ? 0 : 10);
    auto separator = [&](char c, SDL_Rect& rect) {
        SDL_Texture* t = glyph(c);
        rect = SDL_Rect{0, 0, 0, 0};
        if (t != nullptr)
            SDL_QueryTexture(t, nullptr, nullptr, &rect.w, &rect.h);
        return t;
    };
    SDL_Rect commaRect;
    SDL_Rect dotRect;
    SDL_Texture* comma = separator(',', commaRect);
    SDL_Texture* dot = separator('.', dotRect);
    BuildSeparators(comma, commaRect, dot, dotRect);
}

// Fraction of a roll's time that has passed, from 0 to 1. A roll at rest counts as finished, which
// makes PositionAt return its digit.
double TControlCyphers3::Progress(const Roll& roll, uint32_t t) const
{
    if (roll.start == 0)
        return 1.0;
    const double x = static_cast<double>(static_cast<uint32_t>(t - roll.start)) / mDigitTime;
    return std::clamp(x, 0.0, 1.0);
}

double TControlCyphers3::PositionAt(int i, uint32_t t) const
{
    const Roll& r = mRolls[i];
    const double x = Progress(r, t);
    const double h = r.phase;
    // Half a cosine wave from 0 to 1. The phase moves the starting point along the curve: with h =
    // 0 the roll starts slowly at c = 0, with h = 0.5 it starts at the steepest point, where c is
    // 0.5.
    const double c = 0.5 * (1.0 - std::cos(kPi * (x * (1.0 - h) + h)));
    const double f = r.from;
    const double d = r.digit;
    // Going up to a smaller digit passes through 9 and 0. From 8 to 2 the path is 8 + 4c: 10 at c
    // = 0.5, folded to 0, and 12 at the end, folded to 2.
    if (mCountingUp) {
        if (d - f < -0.001)
            return std::fmod(f + c * (d + 10.0 - f), 10.0);
    } else if (d - f > 0.001) {
        // Going down to a larger digit passes below 0. From 1 to 8 the path is 1 - 3c: -0.5 at c =
        // 0.5 becomes 9.5, and -2 becomes 8. Rounding noise just under 0 is set to 0 rather than
        // sent to the far end of the strip.
        double p = f - c * (10.0 + f - d);
        if (p < -0.001)
            p += 10.0;
        else if (p < 0.0)
            p = 0.0;
        return p;
    }
    return f * (1.0 - c) + d * c;
}

void TControlCyphers3::DrawDecimalSeparator(int /*x*/, int /*y*/, double /*angle*/)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || mpDecimalSeparator == nullptr)
        return;
    SDL_Rect to{-mDecimalRect.w / 2, -mDecimalRect.h / 2, mDecimalRect.w, mDecimalRect.h};
    TCanvas::Copy(renderer, mpDecimalSeparator, nullptr, &to);
}

void TControlCyphers3::Draw()
{
    mDrawnDigits.clear();
    SDL_Renderer* renderer = GetGuiRenderer();
    if (mpStrip == nullptr || renderer == nullptr || mCellHeight <= 0)
        return;
    int baseX = mDstRect.x;
    int baseY = mDstRect.y;
    if (mpParent != nullptr) {
        baseX = mRelX + mpParent->GetX();
        baseY = mRelY + mpParent->GetY();
    }
    const int W = GetWidth();
    const int H = GetHeight();
    const int P = mPitch != 0 ? mPitch : mCellWidth;
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    const uint32_t now = MyUtils::GetTicks();
    // Rolls follow the rounded value, so a position moves only when its whole digit changes.
    const int64_t v = std::llround(ValueAt(now));

    int64_t power = 1;
    for (int i = 0; i < kPositions; ++i) {
        const int64_t next = power * 10;
        // C++ keeps the sign in a remainder, so next is added to hold the digit between 0 and 9
        // for negative values too. For 1234 and i = 2, 234 / 100 gives 2. With eighteen positions
        // next reaches 10^18, which still fits in int64_t; a nineteenth would overflow.
        const int32_t digit = static_cast<int32_t>(((v % next) + next) % next / power);
        Roll& r = mRolls[i];
        if (r.start == 0 || r.digit != digit) {
            // Position and progress are read before the roll is overwritten, so the new roll
            // starts from where the old one stands.
            const double where = PositionAt(i, now);
            const double x = Progress(r, now);
            // A finished or resting roll gives phase 0 and a slow start. One interrupted at x =
            // 0.25 or 0.75 gives 0.25, and at the midpoint 0.5.
            r.phase = r.start == 0 ? 0.0f : static_cast<float>(0.5 - std::abs(0.5 - x));
            r.from = static_cast<float>(where);
            r.start = now;
            r.digit = digit;
        }
        if (i < kPositions - 1)
            power = next;
    }
    const double k = static_cast<double>(H) / mCellHeight;
    int first = -1;
    // Runs from the highest position down to find the leading digit. The units position is always
    // shown: with two decimals the value 5 gives three digits, 0, 0 and 5.
    for (int i = kPositions - 1; i >= 0; --i) {
        const double pos = PositionAt(i, now);
        if (first < 0 && pos != 0.0)
            first = i;
        if (i == mDecimals && first < 0)
            first = i;
        if (first < 0 && !mLeadingZeros)
            continue;
        SDL_Rect source{0, static_cast<int>(std::lround(pos * mCellHeight)), mCellWidth, mCellHeight};
        if (mReversedStrip)
            source.y = static_cast<int>(std::lround((10.0 - pos) * mCellHeight));
        // Centre of the cell counted from the right edge. With W = 200, P = 20 and a gap of 2,
        // position 0 is centred at 190 and position 1 at 168.
        const int cx = W - (i + 1) * (P + mGap) + mGap + P / 2;
        const int dw = static_cast<int>(mCellWidth * k);
        SDL_Rect to{cx - dw / 2, 0, dw, H};
        // A leading digit between 0 and 1 is cut so that the 0 beside it stays hidden. With pos =
        // 0.25 and a cell of 40, only the top 10 pixels of the 1 are drawn, at the bottom of the
        // display; a reversed strip shows its lowest 10 at the top.
        if (i == first && i > mDecimals && pos < 1.0 && !mLeadingZeros) {
            const int cut = static_cast<int>(source.h * pos);
            if (!mReversedStrip) {
                to.y = static_cast<int>(H * (1.0 - pos));
                source.y += source.h - cut;
            }
            source.h = cut;
            to.h = static_cast<int>(source.h * k);
        }
        if (i < mDecimals) {
            const int w2 = static_cast<int>(to.w * mDecimalScale);
            const int h2 = static_cast<int>(to.h * mDecimalScale);
            to.x += (to.w - w2) / 2;
            // Placement 0 aligns the shrunken decimals with the top, 1 centres them and 2 aligns
            // them with the bottom.
            to.y += static_cast<int>(mDecimalPlacement * (to.h - h2) / 2);
            to.w = w2;
            to.h = h2;
        }
        to.x += baseX;
        to.y += baseY;
        SDL_SetTextureAlphaMod(mpStrip, static_cast<Uint8>(mAlpha & 0xff));
        TCanvas::Copy(renderer, mpStrip, &source, &to);
        mDrawnDigits.push_back(to);
        // Sits in the gap to the right of digit i, so with two decimals it follows positions 5, 8
        // and so on. Skipped leading positions never get here, hence no separator stands in front
        // of the number.
        if (i - mDecimals > 0 && (i - mDecimals) % 3 == 0 && mpGroupSeparator != nullptr) {
            const int sw = static_cast<int>(std::lround(mGroupRect.w * k));
            const int sh = static_cast<int>(std::lround(mGroupRect.h * k));
            SDL_Rect s{baseX + W - (P + mGap) * i + (mGap - sw) / 2, baseY + H - sh, sw, sh};
            TCanvas::Copy(renderer, mpGroupSeparator, nullptr, &s);
        }
    }
    if (mDecimals != 0 && mpDecimalSeparator != nullptr) {
        const int sw = static_cast<int>(std::lround(mDecimalRect.w * k));
        const int sh = static_cast<int>(std::lround(mDecimalRect.h * k));
        SDL_Rect s{baseX + W - (P + mGap) * mDecimals + (mGap - sw) / 2, baseY + H - sh, sw, sh};
        TCanvas::Copy(renderer, mpDecimalSeparator, nullptr, &s);
    }
    mShown = v;
}
