/*
 * Turns an amount into digit positions, rolls them upwards to a stored value and composes the
 * picture that Draw copies to the screen. SetValue and RollToValue multiply the amount by mScale,
 * which Fit reduces when the result has too many digits. RollStepAll, run by Update, moves the
 * digits and reads mDisplayedValue back from them, so a placed value reaches that field only with
 * the next step, except where RollToValue sets it directly. Draw compares a key of all that shapes
 * the picture and calls Compose only when it differs.
 */
#include "gui/digits/TControlCyphers2.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TextUtils.h"
#include "fwk/util/ImageCache.h"
#include "gui/TAppGuiModule.h"
#include "gui/digits/TCypher.h"
#include "gui/font/TGlyphLabel.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using wsfwk_sdl2::TCanvas;

namespace {

// A multiplier an amount may be divided by: finite and not 0.
bool CyphersUsableScale(double scale) { return std::isfinite(scale) && scale != 0.0; }

// An amount in whole units: 0 for a result that is no finite number (a multiplier of infinity or
// NaN), else truncated within the 64-bit range.
int64_t CyphersUnits(double amount)
{
    if (!std::isfinite(amount))
        return 0;
    // Just below the int64_t maximum of about 9.223e18, because converting a double outside the
    // integer's range is undefined behaviour.
    constexpr double kLimit = 9.2e18;
    return static_cast<int64_t>(std::clamp(amount, -kLimit, kLimit));
}

constexpr int32_t kLayoutPalvin2 = 3;
constexpr int32_t kLayoutQuendo = 8;
constexpr int kParamMask = 79;   // read cache, global, group and station; stored per group

int32_t ReadGap(const char* key, const char* caption, const char* description)
{
    if (gApplication == nullptr)
        return 0;
    return gApplication->ReadIntParam(key, "0", caption, description, kParamMask);
}

int32_t DecimalLength(int64_t value) { return static_cast<int32_t>(MyUtils::IntToStrBase(value, 10).size()); }

// Stops multiplying before the product could overflow, so the result is at most 10^18 however
// large n is; n of 0 or less gives 1.
int64_t PowerOfTen(int32_t n)
{
    int64_t p = 1;
    for (int32_t i = 0; i < n && p < INT64_MAX / 10; ++i)
        p *= 10;
    return p;
}

// Remembers the renderer's target and draw colour and puts both back at the end of the scope,
// early returns included, so that drawing into a texture leaves the caller's renderer state as it
// was.
struct TargetGuard {
    SDL_Renderer* renderer;
    SDL_Texture* target;
    Uint8 r, g, b, a;
    explicit TargetGuard(SDL_Renderer* rr) : renderer(rr), target(SDL_GetRenderTarget(rr))
    {
        SDL_GetRenderDrawColor(rr, &r, &g, &b, &a);
    }
    ~TargetGuard()
    {
        TCanvas::SetTarget(renderer, target);
        SDL_SetRenderDrawColor(renderer, r, g, b, a);
    }
};

} // namespace

TControlCyphers2::TControlCyphers2(SDL_Renderer* renderer, int x, int y, int w, int h, int32_t digitCount,
                                   const std::string& digitImage, const std::string& groupSeparatorImage,
                                   const std::string& decimalSeparatorImage, const std::string& name)
    : TGuiComponent(renderer, x, y, w, h, name), mDigitImage(digitImage), mDigitCount(digitCount)
{
    mWholeGap = ReadGap("J_CYPHERS_GAP_WHOLE_NUMBERS", "Cyphers Gap Whole Numbers",
                        "Spacing between the shown whole digits (left of the decimal separator). A positive number "
                        "widens the spacing, a negative number narrows it.");
    mDecimalGap = ReadGap("J_CYPHERS_GAP_DECIMALS", "Cyphers Gap Decimals",
                          "Spacing between the shown decimal digits (right of the decimal separator). A positive "
                          "number widens the spacing, a negative number narrows it.");
    // The overload with an error code keeps a failing file query from throwing. Returning here
    // leaves mDigits empty, which the value methods and Compose test before doing anything.
    std::error_code error;
    if (digitImage.empty() || !std::filesystem::is_regular_file(digitImage, error)) {
        mDigitCount = 0;
        return;
    }
    SDL_Renderer* gui = GetGuiRenderer();
    // Loaded only to measure it: the strip holds its digit rows one above the other, so one window
    // is the full width and a kRows-th of the height. Each TCypher is given the image path for
    // itself.
    if (SDL_Texture* strip = MyUtils::LoadTexture(gui, digitImage)) {
        int sw = 0;
        int sh = 0;
        SDL_QueryTexture(strip, nullptr, nullptr, &sw, &sh);
        mDigitWidth = sw;
        mDigitHeight = sh / TCypher::kRows;
        TCanvas::DestroyTexture(strip);
    }
    auto loadSeparator = [gui](const std::string& path, int32_t& sw, int32_t& sh) -> SDL_Texture* {
        SDL_Texture* t = path.empty() ? nullptr : MyUtils::LoadTexture(gui, path);
        if (t != nullptr)
            SDL_QueryTexture(t, nullptr, nullptr, &sw, &sh);
        return t;
    };
    mpGroupSeparator = loadSeparator(groupSeparatorImage, mGroupWidth, mGroupHeight);
    mpDecimalSeparator = loadSeparator(decimalSeparatorImage, mDecimalWidth, mDecimalHeight);
    if (mDigitWidth <= 0 || mDigitHeight <= 0) {
        mDigitCount = 0;
        return;
    }
    for (int32_t i = 0; i < mDigitCount; ++i) {
        auto* digit = new TCypher(renderer, mDigitWidth * i, 0, mDigitWidth, mDigitHeight, "TCypher_" + std::to_string(i));
        // A digit that was not accepted as a child has no owner and is deleted here. The count is
        // cut to the digits that exist, since Fit relies on it as the number of positions.
        if (AddChild(digit) == nullptr) {
            delete digit;
            mDigitCount = i;
            break;
        }
        digit->Load();
        digit->LoadImage(digitImage);
        mDigits.push_back(digit);
    }
    mDecimals = 2;
}

// Frees only the textures held directly; the digits are children and are not deleted here.
TControlCyphers2::~TControlCyphers2()
{
    ReleaseComposed();
    for (SDL_Texture* t : {mpGroupSeparator, mpDecimalSeparator, mpPrefix, mpSuffix}) {
        if (t != nullptr)
            TCanvas::DestroyTexture(t);
    }
}

// Index 0 is the leftmost digit; an index out of range gives null.
TCypher* TControlCyphers2::GetDigit(int32_t i) const
{
    return i >= 0 && i < static_cast<int32_t>(mDigits.size()) ? mDigits[static_cast<size_t>(i)] : nullptr;
}

void TControlCyphers2::SetDigitGaps(int32_t whole, int32_t decimal)
{
    mWholeGap = whole;
    mDecimalGap = decimal;
}

// With 6 positions, 12345678 has 2 characters too many: the scale is divided by 100 and 2 decimals
// become 0. The caller must then compute its scaled amount again, here 123456. The scale is never
// raised again here; only SetScale can do that.
void TControlCyphers2::Fit(int64_t shown)
{
    const int32_t length = DecimalLength(shown);
    if (length <= mDigitCount)
        return;
    const int32_t excess = length - mDigitCount;
    mScale /= static_cast<double>(PowerOfTen(excess));
    mDecimals = std::max(0, mDecimals - excess);
}

// Fills from the rightmost position with the remainders of 10, so 307 in five positions gives 0,
// 0, 3, 0, 7. The remainders of a negative amount are negative and show as 0.
void TControlCyphers2::PlaceDigits(int64_t scaled)
{
    for (auto it = mDigits.rbegin(); it != mDigits.rend(); ++it) {
        const int64_t digit = scaled % 10;
        (*it)->SetDigit(digit < 0 ? 0 : static_cast<int32_t>(digit));
        scaled /= 10;
    }
}

void TControlCyphers2::SetValue(int64_t value, bool store)
{
    if (mDigits.empty())
        return;
    // Fitted by what the digits would show at the present scale, so that setting the same value
    // again keeps the picture (and the scale) as it is.
    Fit(CyphersUnits(static_cast<double>(value) * mScale));
    // Computed again because Fit may have reduced mScale.
    const int64_t scaled = CyphersUnits(static_cast<double>(value) * mScale);
    // Without store, mValue keeps its old amount and remains what RollStepAll rolls to;
    // RollToValue uses this for its jump.
    if (store)
        mValue = scaled;
    PlaceDigits(scaled);
}

void TControlCyphers2::RollToValue(int64_t value)
{
    if (mDigits.empty())
        return;
    // Distances are measured in shown units: at a reduced scale an amount that moves by less than
    // one shown unit must not jump again and again.
    int64_t scaled = CyphersUnits(static_cast<double>(value) * mScale);
    const int64_t distance = scaled > mDisplayedValue ? scaled - mDisplayedValue : mDisplayedValue - scaled;
    if (distance == 0)
        return;
    // The 500 units are divided by the scale because SetValue multiplies them again: at scale 0.5
    // the value is lowered by 1000. Going from 0 to 10000 at scale 1 shows 9500 first; once a roll
    // step has read that back, the distance is 500, no longer above the limit, and the next call
    // sets the target.
    if (distance > kJumpDistance) {
        SetValue(CyphersUsableScale(mScale) ? value - CyphersUnits(kJumpBelow / mScale) : value, false);
        return;
    }
    // If the new amount needs another position, the number on display must move to the new scale
    // too, or the two could not be compared. With 4 positions, 9990 shown and 10050 wanted, the
    // scale falls to a tenth, the target becomes 1005 and the display 999.
    const double oldScale = mScale;
    Fit(scaled);
    if (mScale != oldScale) {
        scaled = CyphersUnits(static_cast<double>(value) * mScale);
        mDisplayedValue = CyphersUnits(static_cast<double>(mDisplayedValue) * (mScale / oldScale));
        PlaceDigits(mDisplayedValue);
    }
    mValue = scaled;
    // The digits only roll upwards: a lower amount is shown at once, never left half-way.
    if (scaled < mDisplayedValue) {
        PlaceDigits(scaled);
        mDisplayedValue = scaled;
    }
}

void TControlCyphers2::SetScale(double scale)
{
    if (scale == mScale)
        return;
    // An old multiplier of 0 (or none that is a number) cannot be divided out: the new one is only
    // stored, and the next value set shows with it.
    if (!CyphersUsableScale(mScale)) {
        mScale = scale;
        return;
    }
    // Starts from the amount on display, not from mValue, so a scale change during a roll ends the
    // roll at the amount reached so far.
    const int64_t unscaled = CyphersUnits(static_cast<double>(mDisplayedValue) / mScale);
    mScale = scale;
    SetValue(unscaled, true);
    // Brings mDisplayedValue up to date with the digits just placed, without waiting for the next
    // Update.
    RollStepAll();
}

// Digits cut off by a reduced scale are lost, so the result can be lower than the amount once set.
// A scale that cannot be divided by gives 0.
int64_t TControlCyphers2::GetUnscaledValue() const
{
    return CyphersUsableScale(mScale) ? CyphersUnits(static_cast<double>(mValue) / mScale) : 0;
}

void TControlCyphers2::Update()
{
    RollStepAll();
    TGuiComponent::Update();
}

// One animation step: moves each digit, reads the number back, passes on a carry and then sets the
// speed for the next step or stops the roll.
void TControlCyphers2::RollStepAll()
{
    if (mDigits.empty())
        return;
    int64_t displayed = 0;
    for (TCypher* digit : mDigits) {
        digit->RollStep();
        // Builds the number from the left: 3, 0, 7 becomes 3, then 30, then 307.
        displayed = displayed * 10 + digit->GetCurrentDigit();
    }
    mDisplayedValue = displayed;
    TCypher* last = mDigits.back();
    // The carry is given while the last digit is still close to its 9, so its neighbours turn
    // along with it. At 1299 the loop passes both nines and raises three targets' worth of places
    // by their neighbours: the tens go to 0 and the hundreds to 3, and it stops at the 2.
    if (last->IsNearRow() && last->GetCurrentDigit() == 9 && displayed < mValue) {
        for (size_t i = mDigits.size() - 1; i > 0 && mDigits[i]->GetCurrentDigit() == 9; --i) {
            TCypher* left = mDigits[i - 1];
            left->SetTargetDigit((left->GetTargetDigit() + 1) % 10);
        }
    }
    if (displayed < mValue) {
        last->SetSpin(true);
        const int64_t remaining = mValue - displayed;
        // Drawn once per roll, from 0 to 49, and kept until the roll ends; -1 marks that none is
        // drawn.
        if (mSpeedJitter < 0)
            mSpeedJitter = std::rand() % 50;
        // The power of 0.4 slows the roll as it nears its end. With a jitter of 20, 32 units to go
        // give a speed of about 60 and a step of 26, while 1 unit gives 30, which the lower limit
        // turns into a step of 10.
        const int32_t speed =
            static_cast<int32_t>(mSpeedJitter + 10.0 * SDL_pow(static_cast<double>(remaining), 0.4));
        mRollSpeed = speed;
        const int32_t step = std::max(speed - 34, 10);
        for (TCypher* digit : mDigits)
            digit->SetStep(step);
    } else {
        last->SetSpin(false);
        // Stops the last digit exactly on the stored value's final digit. Before a value is
        // stored, mValue is -1, whose remainder is -1, and 0 is shown.
        const int64_t lastDigit = mValue % 10;
        last->SetDigit(lastDigit < 0 ? 0 : static_cast<int32_t>(lastDigit));
        mRollSpeed = 0.0;
        mSpeedJitter = -1;
    }
}

SDL_Texture* TControlCyphers2::RenderText(const std::string& text, int width, const std::string& labelName) const
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr)
        return nullptr;
    TGlyphLabel label(renderer, mDstRect.x, mDstRect.y, width, 200, "", MyUtils::GetResourcePath() + mFontName,
                      labelName);
    label.SetAlignment(4);
    label.SetText(text);
    label.Render();
    SDL_Texture* rendered = label.GetTexture();
    if (rendered == nullptr)
        return nullptr;
    int w = 0;
    int h = 0;
    SDL_QueryTexture(rendered, nullptr, nullptr, &w, &h);
    // The rendered texture comes from a label that lives only in this method, so the caller gets a
    // copy, which it must destroy.
    SDL_Texture* copy = TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (copy == nullptr)
        return nullptr;
    TargetGuard guard(renderer);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    TCanvas::SetTarget(renderer, copy);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    TCanvas::Clear(renderer);
    SDL_BlendMode previous;
    SDL_GetTextureBlendMode(rendered, &previous);
    // Copies the pixels with their alpha unchanged; blending them onto the transparent target
    // would alter the soft edges of the glyphs. The label's own mode is put back afterwards.
    SDL_SetTextureBlendMode(rendered, SDL_BLENDMODE_NONE);
    TCanvas::Copy(renderer, rendered, nullptr, nullptr);
    SDL_SetTextureBlendMode(rendered, previous);
    return copy;
}

void TControlCyphers2::SetAffix(bool prefix, const std::string& text, const std::string& fontName)
{
    std::string& stored = prefix ? mPrefixText : mSuffixText;
    SDL_Texture*& texture = prefix ? mpPrefix : mpSuffix;
    if (text != stored) {
        if (texture != nullptr)
            TCanvas::DestroyTexture(texture);
        texture = nullptr;
        if (!fontName.empty())
            mFontName = fontName;
        if (!text.empty() && !mFontName.empty()) {
            // The space keeps the suffix apart from the last digit.
            texture = prefix ? RenderText(text, 1000, "TControlCyphers2::mpPrefix")
                             : RenderText(" " + text, 500, "TControlCyphers2::mpSuffix");
            stored = text;
        }
    }
    // Counted on each call, even for an unchanged text, because the compose key holds this number
    // in place of the texts and textures; the next Draw therefore composes again.
    ++mAffixGeneration;
    std::string& otherText = prefix ? mSuffixText : mPrefixText;
    SDL_Texture*& other = prefix ? mpSuffix : mpPrefix;
    if (other != nullptr)
        TCanvas::DestroyTexture(other);
    other = nullptr;
    otherText.clear();
}

void TControlCyphers2::SetPrefix(const std::string& text, const std::string& fontName) { SetAffix(true, text, fontName); }

void TControlCyphers2::SetSuffix(const std::string& text, const std::string& fontName) { SetAffix(false, text, fontName); }

void TControlCyphers2::ReleaseComposed()
{
    if (mpComposed != nullptr)
        TCanvas::DestroyTexture(mpComposed);
    mpComposed = nullptr;
    mComposedKey.clear();
}

std::vector<int32_t> TControlCyphers2::ComposeKey() const
{
    std::vector<int32_t> key;
    key.reserve(mDigits.size() + 12);
    // The 64-bit number is split into two halves so that a change in either one is noticed.
    key.push_back(static_cast<int32_t>(mDisplayedValue));
    key.push_back(static_cast<int32_t>(mDisplayedValue >> 32));
    key.push_back(mDecimals);
    key.push_back(mWholeGap);
    key.push_back(mDecimalGap);
    key.push_back(mAllPositions ? 1 : 0);
    key.push_back(static_cast<int32_t>(mAffixGeneration));
    key.push_back(LayoutVariant);
    // During a roll the windows move while the number read from them can stay the same, so their
    // positions belong to the key. Dimming and highlighting do not, as Draw applies them to the
    // finished texture.
    for (const TCypher* digit : mDigits)
        key.push_back(digit->GetWindowTop());
    return key;
}

// Lays the number out from right to left in an oversized working texture, then copies the used
// part into mpComposed. On an early return mpComposed stays null and Draw shows nothing.
void TControlCyphers2::Compose()
{
    ReleaseComposed();
    SDL_Renderer* renderer = GetGuiRenderer();
    const int64_t shown = mDisplayedValue;
    if (shown < 0 || renderer == nullptr || mDigits.empty())
        return;
    const int32_t k = mDecimals;
    const int32_t n = static_cast<int32_t>(mDigits.size());
    int32_t length = DecimalLength(shown);
    // At least one whole digit is shown: 5 with 2 decimals needs 3 positions and reads 0.05.
    if (length <= k)
        length = k + 1;
    if (mAllPositions)
        length = n;
    const int32_t q = k > 0 ? 1 : 0;
    // One separator per full three whole digits that still have a digit to their left: with 2
    // decimals, 9 positions give 2 and 8 positions give 1.
    int32_t groups = (length - k - 1) / 3;
    auto size = [](SDL_Texture* t, int& w, int& h) {
        w = 0;
        h = 0;
        if (t != nullptr)
            SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    };
    int pw, ph, sw, sh;
    size(mpPrefix, pw, ph);
    size(mpSuffix, sw, sh);
    const int32_t dw = mDigitWidth;
    const int32_t dh = mDigitHeight;
    const int32_t gw = mpGroupSeparator != nullptr ? mGroupWidth : 0;
    const int32_t gh = mpGroupSeparator != nullptr ? mGroupHeight : 0;
    const int32_t cw = mpDecimalSeparator != nullptr ? mDecimalWidth : 0;
    const int32_t ch = mpDecimalSeparator != nullptr ? mDecimalHeight : 0;
    // Leaves room for one digit more than needed; what remains unused on the left is cut off
    // below.
    const int32_t width = (length + 1) * dw + pw + (length + 1 - k - groups) * (mWholeGap / 2) +
                          (k - 1) * (mDecimalGap / 2) + groups * gw + q * cw + sw;
    // The decimal separator hangs a third of its height below the digits: digits of 90 and a
    // separator of 30 give a height of 100, with the separator starting at 70.
    const int32_t height = q == 1 ? dh + ch / 3 : dh;
    if (width <= 0 || height <= 0)
        return;

    SDL_Texture* working = TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (working == nullptr)
        return;
    int32_t x = width;
    {
        TargetGuard guard(renderer);
        SDL_SetTextureBlendMode(working, SDL_BLENDMODE_BLEND);
        TCanvas::SetTarget(renderer, working);
        if (LayoutVariant == kLayoutQuendo)
            SDL_SetRenderDrawColor(renderer, 255, 255, 255, 0);
        else
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        TCanvas::Clear(renderer);
        if (mpSuffix != nullptr) {
            SDL_Rect r{x - sw, 0, sw, sh};
            TCanvas::Copy(renderer, mpSuffix, nullptr, &r);
            x -= sw;
        }
        int32_t drawn = 0;
        for (int32_t i = n - 1; i >= 0 && drawn < length; --i, ++drawn) {
            // Position counted from the right, 0 being the last digit. With 2 decimals the decimal
            // separator comes before position 2 and the group separators before positions 5 and 8.
            const int32_t p = n - 1 - i;
            if (p > 0) {
                if (q == 1 && p == k) {
                    // The separator overlaps the digits on both sides: at a width of 10 it is
                    // drawn 7 to the left, then x goes back 3, so the digits end up only 4 apart.
                    x -= static_cast<int32_t>(0.7 * cw);
                    SDL_Rect r{x, height - ch, cw, ch};
                    if (mpDecimalSeparator != nullptr)
                        TCanvas::Copy(renderer, mpDecimalSeparator, nullptr, &r);
                    x += static_cast<int32_t>(0.3 * cw);
                } else if (groups > 0 && p > k && length - k > 3 && (p - k) % 3 == 0) {
                    x -= static_cast<int32_t>(0.7 * gw);
                    SDL_Rect r{x, q == 1 ? height - gh : height + gh / 3 - gh, gw, gh};
                    if (mpGroupSeparator != nullptr)
                        TCanvas::Copy(renderer, mpGroupSeparator, nullptr, &r);
                    x += static_cast<int32_t>(0.3 * gw);
                    --groups;
                } else {
                    x -= p < k ? mDecimalGap / 2 : mWholeGap / 2;
                }
            }
            TCypher* digit = mDigits[static_cast<size_t>(i)];
            const SDL_Rect source = digit->GetSrcRect();
            x -= source.w;
            SDL_Rect r{x, 0, dw, dh};
            if (digit->GetTexture() != nullptr)
                TCanvas::Copy(renderer, digit->GetTexture(), &source, &r);
        }
        if (mpPrefix != nullptr) {
            x -= pw;
            SDL_Rect r{x, 0, pw, ph};
            TCanvas::Copy(renderer, mpPrefix, nullptr, &r);
        }
    }
    // The crop below must take over colour and alpha as they are, not blend them a second time.
    SDL_SetTextureBlendMode(working, SDL_BLENDMODE_NONE);
    // The left edge is known only after the layout; the clamp keeps the cropped texture at least
    // one pixel wide.
    x = std::clamp(x, 0, width - 1);
    mpComposed = TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, width - x, height);
    if (mpComposed != nullptr) {
        TargetGuard guard(renderer);
        SDL_SetTextureBlendMode(mpComposed, SDL_BLENDMODE_BLEND);
        TCanvas::SetTarget(renderer, mpComposed);
        SDL_SetRenderDrawColor(renderer, 255, 255, 255, 0);
        TCanvas::Clear(renderer);
        SDL_Rect source{x, 0, width - x, height};
        TCanvas::Copy(renderer, working, &source, nullptr);
        ++mComposeCount;
    }
    TCanvas::DestroyTexture(working);
    mComposedKey = ComposeKey();
}

void TControlCyphers2::Draw()
{
    if (!mVisible)
        return;
    // The null test matters by itself: after a failed Compose, the next Draw tries again even if
    // the key is unchanged.
    if (mpComposed == nullptr || mComposedKey != ComposeKey())
        Compose();
    if (mpComposed == nullptr)
        return;
    if (LayoutVariant == kLayoutPalvin2) {
        // Colour modulation multiplies the texture's colours: black darkens the digits fully, and
        // red lets only their red part through.
        if (mHighlighted)
            SDL_SetTextureColorMod(mpComposed, 255, 0, 0);
        else
            SDL_SetTextureColorMod(mpComposed, 0, 0, 0);
    }
    SDL_SetTextureAlphaMod(mpComposed, mDimmed ? 50 : 255);
    int cw = 0;
    int ch = 0;
    SDL_QueryTexture(mpComposed, nullptr, nullptr, &cw, &ch);

    // The display follows its parent's moves.
    const int32_t parentX = mpParent != nullptr ? mpParent->GetX() : 0;
    const int32_t parentY = mpParent != nullptr ? mpParent->GetY() : 0;
    if (mpParent != nullptr) {
        // The first draw under a parent only notes its position, so no shift results. Later, a
        // parent going from 100 to 130 moves the display by 30.
        if (mLastParentX == INT32_MIN) {
            mLastParentX = parentX;
            mLastParentY = parentY;
        }
        mDstRect.x += parentX - mLastParentX;
        mDstRect.y += parentY - mLastParentY;
    }
    mLastParentX = parentX;
    mLastParentY = parentY;

    int x = mDstRect.x;
    int y = mDstRect.y;
    const int w = mDstRect.w;
    const int h = mDstRect.h;
    if (mFit && cw > 0 && ch > 0) {
        // The smaller ratio keeps the proportions, and a number is never enlarged: 400 by 100 in a
        // rectangle of 200 by 80 gives 0.5, so 200 by 50.
        const double f = std::min(static_cast<double>(w) / cw, static_cast<double>(h) / ch);
        if (f < 1.0) {
            cw = static_cast<int>(std::lround(cw * f));
            ch = static_cast<int>(std::lround(ch * f));
        }
    }
    // The remainder of 3 picks left, centre or right, and the height is centred for each code from
    // 0 to 8. A code outside that range leaves the number at the rectangle's top left corner.
    if (mAlignment >= 0 && mAlignment <= 8) {
        const int column = mAlignment % 3;
        if (column == 1)
            x += (w - cw) / 2;
        else if (column == 2)
            x += w - cw;
        y += (h - ch) / 2;
    }
    mComposedWidth = cw;
    mComposedHeight = ch;
    mDrawnRect = SDL_Rect{x, y, cw, ch};
    TCanvas::Copy(GetGuiRenderer(), mpComposed, nullptr, &mDrawnRect);
}
