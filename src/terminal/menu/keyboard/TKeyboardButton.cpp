/*
 * Keeps the look of one on-screen key and draws it. The setters store state and pass it on to the
 * labels, which are child components, or to the icon's rectangle; Draw then puts the picture
 * together each frame: place, letter case, scale, face, labels, icon. The place is held twice, as
 * mRelX and mRelY relative to the keyboard and as mDstRect, which Draw rebuilds from them and the
 * parent widget's position. Press changes pass through mpTexture and mpPendingFace, which
 * SetPressed and Draw share.
 */
#include "menu/keyboard/TKeyboardButton.h"

#include "fwk/base/Utf8.h"
#include "fwk/platform/TCanvas.h"
#include "gui/TAppGuiModule.h"
#include "gui/label/Tlabel.h"

#include <SDL.h>
#include <guichan/widget.hpp>

#include <algorithm>
#include <cmath>

using wsfwk_sdl2::TCanvas;

namespace {

constexpr SDL_Color kGreyGlyph{100, 100, 100, 255};
constexpr int kAlignCentre = 4;

int RoundHalfAway(float value) { return static_cast<int>(std::lround(value)); }

// Whether the latched modifiers show letters in upper case: Caps Lock or Shift, not both.
bool UpperFromModifiers(int mask)
{
    const bool caps = (mask & KMOD_CAPS) != 0;
    const bool shift = (mask & (KMOD_LSHIFT | KMOD_RSHIFT)) != 0;
    return caps != shift;
}

} // namespace

// The resources are kept by reference, so the keyboard's KeyboardResources must outlive the key.
TKeyboardButton::TKeyboardButton(gcn::Widget* parentWidget, SDL_Renderer* renderer, const KeyboardResources& resources,
                                 const std::string& symbol, int x, int y, int w, int h, bool disabled,
                                 const std::string& id)
    : TGuiComponent(renderer, x, y, w, h, id), mResources(resources), mSymbol(symbol), mpParentWidget(parentWidget)
{
    mpTexture = resources.keyFace;
    mSrcRect = resources.keySource;
    mpMainLabel = MakeLabel(symbol, resources.largeFont, "Main");
    mpMainLabel->SetAlignment(kAlignCentre);
    // Must be set before SetEnabled(true), which then leaves a key the layout disabled grey and
    // disabled.
    mDisabledByLayout = disabled;
    SetEnabled(true);
}

TKeyboardButton::~TKeyboardButton() = default;

// The label keeps 10 pixels free at the left and right and 5 above and below: an 80x60 key gets a
// 60x50 label. Its size is fixed here, from the key's size at the time of the call.
Tlabel* TKeyboardButton::MakeLabel(const std::string& text, TTF_Font* font, const std::string& suffix)
{
    auto* label = new Tlabel(nullptr, 10, 5, mDstRect.w - 20, mDstRect.h - 10, text, font, mTextColour,
                             mName + suffix);
    AddChild(label);
    return label;
}

SDL_Texture* TKeyboardButton::FaceForState() const
{
    if (mPressed)
        return mResources.pressedFace;
    return mResources.keyFace;   // a disabled key draws the same picture half-transparent
}

void TKeyboardButton::SetEnabled(bool enabled)
{
    mEnabled = enabled && !mDisabledByLayout;
    const SDL_Color colour = mEnabled ? mTextColour : kGreyGlyph;
    // The shift and alt labels exist only once their symbols were set.
    for (Tlabel* label : {mpMainLabel, mpShiftLabel, mpAltLabel})
        if (label != nullptr)
            label->SetColor(colour);
    mpTexture = FaceForState();
}

// Press and release between two frames: the press puts the pressed face in both mpTexture and
// mpPendingFace; the release finds a waiting face, leaves mpTexture alone and queues the normal
// one. Draw shows the pressed face and then latches the normal one for the next frame.
void TKeyboardButton::SetPressed(bool pressed)
{
    mPressed = pressed;
    if (mpPendingFace == nullptr)
        mpTexture = FaceForState();
    mpPendingFace = FaceForState();
}

void TKeyboardButton::SetShiftSymbol(const std::string& text)
{
    mShiftSymbol = text;
    // Set before ApplyAlign, which moves the main glyph to the bottom of the key when there is a
    // shift symbol above it.
    mHasShiftSymbol = true;
    if (mpShiftLabel == nullptr)
        mpShiftLabel = MakeLabel(text, mResources.smallFont, "Shift");
    else
        mpShiftLabel->SetText(text);
    ApplyAlign();
}

void TKeyboardButton::SetAltSymbol(const std::string& text)
{
    mAltSymbol = text;
    mHasAltSymbol = true;
    if (mpAltLabel == nullptr)
        mpAltLabel = MakeLabel(text, mResources.smallFont, "Alt");
    else
        mpAltLabel->SetText(text);
    ApplyAlign();
}

void TKeyboardButton::SetAlign(int align)
{
    mAlign = align;
    ApplyAlign();
}

// With ALIGN_LEFT and a shift symbol the main glyph goes bottom-left (6), shift top-left (0) and
// alt top-right (2); ALIGN_RIGHT mirrors this to 8, 2 and 0. An alt symbol alone does not move the
// main glyph.
void TKeyboardButton::ApplyAlign()
{
    // Alignment codes: 0 top-left, 2 top-right, 3 middle-left, 4 centre, 5 middle-right,
    // 6 bottom-left, 7 bottom-centre, 8 bottom-right.
    const int column = mAlign < 0 ? 0 : mAlign == 0 ? 1 : 2;
    static constexpr int kMainAlone[] = {3, 4, 5};
    static constexpr int kMainUnderShift[] = {6, 7, 8};
    mpMainLabel->SetAlignment(mHasShiftSymbol ? kMainUnderShift[column] : kMainAlone[column]);
    const bool right = mAlign > 0;
    if (mpShiftLabel != nullptr)
        mpShiftLabel->SetAlignment(right ? 2 : 0);
    if (mpAltLabel != nullptr)
        mpAltLabel->SetAlignment(right ? 0 : 2);
}

void TKeyboardButton::SetFont(TTF_Font* font) { mpMainLabel->SetFont(font); }

void TKeyboardButton::SetTextColour(SDL_Color colour)
{
    mTextColour = colour;
    mpMainLabel->SetColor(colour);
}

void TKeyboardButton::ShowCase(bool upper)
{
    // Both cases are made from mSymbol, not from the text on show, so switching back and forth
    // loses nothing.
    mpMainLabel->SetText(upper ? MyUtils::ToUpper(mSymbol) : MyUtils::ToLower(mSymbol));
    mUpperCase = upper;
}

// Sets the starting case only; Draw follows the modifiers from then on. SetModifierSource has to
// come first if the latched modifiers are to count here, as without a source the letter starts in
// lower case.
void TKeyboardButton::SetLetter(bool letter)
{
    const bool upper = mpModifierSource != nullptr && (*mpModifierSource & (KMOD_CAPS | KMOD_LSHIFT | KMOD_RSHIFT));
    if (letter)
        ShowCase(upper);
    mLetter = letter;
    mUpperCase = upper;
}

void TKeyboardButton::SetIcon(SDL_Texture* icon, SDL_Texture* disabledIcon, float scale, float angle)
{
    mpIcon = icon;
    int w = 0;
    int h = 0;
    if (icon != nullptr)
        SDL_QueryTexture(icon, nullptr, nullptr, &w, &h);
    mIconSource = SDL_Rect{0, 0, w, h};
    mpMainLabel->SetVisible(false);
    // The largest scale at which the whole icon fits the key. A 40x40 icon on an 80x60 key gives
    // min(2, 1.5) = 1.5; with scale 0.5 it is drawn 30x30. A missing or empty picture gives 0
    // instead of a division by zero.
    const float fit = w > 0 && h > 0 ? std::min(static_cast<float>(mDstRect.w) / static_cast<float>(w),
                                                static_cast<float>(mDstRect.h) / static_cast<float>(h))
                                     : 0.0f;
    mIconScale = scale * fit;
    // Needs mIconSource and mIconScale, so it comes after both. The disabled icon is drawn with
    // the same source and target rectangles and should have the same size.
    LayoutIcon();
    mIconAngle = angle;
    mpIconDisabled = disabledIcon;
}

void TKeyboardButton::SetKeyScale(float scale)
{
    mKeyScale = scale;
    LayoutIcon();
}

void TKeyboardButton::LayoutIcon()
{
    if (mpIcon == nullptr)
        return;
    const float w = mKeyScale * static_cast<float>(mIconSource.w) * mIconScale;
    const float h = mKeyScale * static_cast<float>(mIconSource.h) * mIconScale;
    // Centred on the unscaled key, so the icon shrinks towards the same middle as the face: 30x30
    // on an 80x60 key sits at (25, 15).
    mIconRect = SDL_Rect{RoundHalfAway((static_cast<float>(mDstRect.w) - w) / 2.0f),
                         RoundHalfAway((static_cast<float>(mDstRect.h) - h) / 2.0f), RoundHalfAway(w),
                         RoundHalfAway(h)};
}

void TKeyboardButton::SetX(int x)
{
    mDstRect.x = x;
    // Draw rebuilds mDstRect from mRelX, so without this the key would jump back at the next
    // frame.
    if (mpParent != nullptr || mpParentWidget != nullptr)
        mRelX = x;
}

void TKeyboardButton::SetY(int y)
{
    mDstRect.y = y;
    if (mpParent != nullptr || mpParentWidget != nullptr)
        mRelY = y;
}

void TKeyboardButton::Draw()
{
    // The waiting face is already the one in use, so nothing waits any more and the next
    // SetPressed may change the face at once.
    if (mpPendingFace == mpTexture)
        mpPendingFace = nullptr;
    // Worked out anew each frame because the keyboard moves while it slides.
    if (mpParentWidget != nullptr) {
        mDstRect.x = mRelX + mpParentWidget->getX();
        mDstRect.y = mRelY + mpParentWidget->getY();
    }
    const SDL_Rect remembered = mDstRect;
    try {
        if (mLetter && mpModifierSource != nullptr) {
            const bool upper = UpperFromModifiers(*mpModifierSource);
            // The label's text is set only when the case really changes, not in each frame.
            if (upper != mUpperCase)
                ShowCase(upper);
        }
        // Shrinks the face about its centre: an 80x60 key at scale 0.5 moves by (20, 15) and
        // becomes 40x30.
        if (mKeyScale != 1.0f) {
            const float w = static_cast<float>(mDstRect.w);
            const float h = static_cast<float>(mDstRect.h);
            mDstRect.x += RoundHalfAway(w * (1.0f - mKeyScale) / 2.0f);
            mDstRect.y += RoundHalfAway(h * (1.0f - mKeyScale) / 2.0f);
            mDstRect.w = RoundHalfAway(w * mKeyScale);
            mDstRect.h = RoundHalfAway(h * mKeyScale);
        }
        SDL_Renderer* renderer = GetGuiRenderer();
        const int alpha = mEnabled ? mAlpha : kDisabledAlpha;
        if (mpTexture != nullptr) {
            // The alpha belongs to the texture, and the keys share their face textures, so each
            // key sets it before drawing; otherwise a disabled key's 128 would carry over to the
            // next one.
            SDL_SetTextureAlphaMod(mpTexture, static_cast<Uint8>(alpha));
            TCanvas::Copy(renderer, mpTexture, &mSrcRect, &mDstRect);
        }
        for (TGuiComponent* child : mChildren)
            if (child->IsShown())
                child->Draw();
        SDL_Texture* icon = mEnabled ? mpIcon : mpIconDisabled;
        if (icon != nullptr) {
            // Starts from the unscaled place because mIconRect already contains the key scale and
            // its centring.
            const SDL_Rect to{remembered.x + mIconRect.x, remembered.y + mIconRect.y, mIconRect.w, mIconRect.h};
            const SDL_Point centre{mIconRect.w / 2, mIconRect.h / 2};
            SDL_SetTextureAlphaMod(icon, static_cast<Uint8>(alpha));
            TCanvas::CopyEx(renderer, icon, &mIconSource, &to, mIconAngle, &centre, mIconFlip);
        }
    } catch (...) {
        // A key that cannot draw skips the rest of its frame; the face latch below still moves on.
    }
    // Undoes the scaling, also after an exception; otherwise a scaled key's mDstRect would stay
    // shrunk for LayoutIcon and the label sizes.
    mDstRect = remembered;
    if (mpPendingFace != nullptr)
        mpTexture = mpPendingFace;
}
