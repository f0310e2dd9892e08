// The keyboard's showing, hiding and docking: the slides, "ToggleKeyboard", the hexadecimal mode
// and the drawing.
#include "menu/keyboard/TKeyboard.h"

#include "fwk/platform/TimeSource.h"

#include <SDL.h>
#include <guichan/basiccontainer.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Tied to Ease: 1 + 10 * 0.7 = 8, the base of its logarithm, so the curve reaches 1 just as the
// slide ends. It is also kSlideMs in seconds; change them together.
constexpr double kSlideSeconds = 0.7;

int RoundToInt(float value) { return static_cast<int>(std::lround(value)); }

// Seconds since the tick, wrap-safe.
double SecondsSince(uint32_t start) { return static_cast<double>(MyUtils::GetTicks() - start) * 0.001; }

// Links a key id of the layout to the modifier bit whose latch it shows.
struct ModifierLook {
    const char* id;
    int mask;
};
constexpr ModifierLook kModifierLooks[] = {
    {"KeyboardBtnCapsLock", KMOD_CAPS},   {"KeyboardBtnLeftShift", KMOD_LSHIFT},
    {"KeyboardBtnRightShift", KMOD_RSHIFT}, {"KeyboardBtnAlt", KMOD_LALT},
    {"KeyboardBtnAltGr", KMOD_RALT},      {"KeyboardBtnLeftCtrl", KMOD_LCTRL},
    {"KeyboardBtnRightCtrl", KMOD_RCTRL}, {"KeyboardBtnWindows", KMOD_LGUI},
    {"KeyboardBtnFn", KMOD_MODE},
};

// The keys besides the digits and a-f that work in the hexadecimal mode.
constexpr const char* kHexEditingKeys[] = {"KeyboardBtnLeftArrow", "KeyboardBtnRightArrow", "KeyboardBtnBackspace",
                                           "KeyboardBtnTab", "KeyboardBtnReturn"};

// Tests the key's main code, so letters count by their lower-case code whatever is latched. The
// editing keys are recognised by name.
bool WorksInHex(const TKeyboardButton& key)
{
    const int32_t code = key.GetCode();
    if ((code >= '0' && code <= '9') || (code >= 'a' && code <= 'f'))
        return true;
    return std::find(std::begin(kHexEditingKeys), std::end(kHexEditingKeys), key.GetName()) !=
           std::end(kHexEditingKeys);
}

} // namespace

double TKeyboard::Ease(double seconds)
{
    if (seconds >= kSlideSeconds)
        return 1.0;
    // Fast at first, then slower: 0.1 s gives log 2 / log 8 = 1/3 of the way, 0.3 s gives 2/3.
    return std::log(1.0 + 10.0 * seconds) / std::log(8.0);
}

void TKeyboard::StartSlide(int from, int to, uint32_t start)
{
    mSlideFrom = from;
    mSlideTo = to;
    mSlideStart = start;
    mSliding = true;
}

// With a -> b as the running path, a plain reversal has c = b and d = a. The exponents are then -1
// and 1, and the offset is (8 / (1 + 10t) - 1) / 10. Turned around at t = 0.1, a third of the way,
// it gives 0.3, where the way back has two thirds behind it.
double TKeyboard::SlideTimeOffset(int c, int d) const
{
    // A path without length (a keyboard of height 0) has nowhere to be on: its start.
    if (c == d)
        return 0.0;
    const double t = std::min(SecondsSince(mSlideStart), kSlideSeconds);
    const double a = mSlideFrom;
    const double b = mSlideTo;
    const double offset =
        (std::pow(1.0 + 10.0 * t, (a - b) / (c - d)) * std::pow(8.0, (b - d) / (c - d)) - 1.0) / 10.0;
    // Paths other than the plain reversal can ask for a moment outside the slide: its nearest end.
    if (!(offset >= 0.0))
        return 0.0;
    return std::min(offset, kSlideSeconds);
}

void TKeyboard::TurnAround(int from, int to)
{
    // Reads the old path and start time, so it must come before they are overwritten.
    const double offset = SlideTimeOffset(from, to);
    // Dating the start back by the offset lets drawLogic go on with its usual clock; an offset of
    // 0.3 s looks like a slide begun 300 ms ago. Unsigned wrap-around cancels out in SecondsSince.
    mSlideStart = MyUtils::GetTicks() - static_cast<uint32_t>(std::lround(1000.0 * offset));
    mSlideFrom = from;
    mSlideTo = to;
}

void TKeyboard::Toggle()
{
    const uint32_t now = MyUtils::GetTicks();
    const int s = ScreenHeight();
    const int h = getHeight();
    if (!isVisible()) {
        // Visible at once, so that a second Toggle before the next frame turns this slide around
        // instead of starting another.
        setVisible(true);
        if (auto* parent = dynamic_cast<gcn::BasicContainer*>(getParent()))
            parent->moveToTop(this);
        if (mDockedAtBottom)
            StartSlide(s, s - h, now);
        else
            StartSlide(-h, 0, now);
        return;
    }
    if (!mSliding) {
        StartSlide(getY(), mDockedAtBottom ? s : -h, now);
        return;
    }
    // Direction and target tell which slide is running. Docked at the bottom, up is coming in,
    // down to s is leaving, and any other way down is the crossing from the top edge, which now
    // leaves at the bottom. Docked at the top, up to 0 is the crossing, other ways up are leaving,
    // and down is coming in.
    const bool upwards = mSlideTo < mSlideFrom;
    if (mDockedAtBottom) {
        if (upwards)
            TurnAround(s - h, s);
        else if (mSlideTo == s)
            TurnAround(s, s - h);
        else
            TurnAround(0, s);
    } else {
        if (upwards && mSlideTo == 0)
            TurnAround(s - h, -h);
        else if (upwards)
            TurnAround(-h, 0);
        else
            TurnAround(0, -h);
    }
}

void TKeyboard::SwitchDock()
{
    const int s = ScreenHeight();
    const int h = getHeight();
    // Flipped first: everything below works with the new edge.
    mDockedAtBottom = !mDockedAtBottom;
    if (mpMoveKey != nullptr)
        mpMoveKey->SetIconFlip(mDockedAtBottom ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    const uint32_t now = MyUtils::GetTicks();
    if (!isVisible())
        setY(mDockedAtBottom ? s : -h);
    else if (mSliding)
        TurnAround(mDockedAtBottom ? 0 : s - h, mDockedAtBottom ? s - h : 0);
    else
        StartSlide(getY(), mDockedAtBottom ? s - h : 0, now);
    // Runs on its own clock, even if the keyboard is hidden; a first draw after the 0.7 s puts the
    // keys straight at their final places.
    mDockSwapRunning = true;
    mDockSwapStart = now;
}

int TKeyboard::GetSlideState() const
{
    return SlideStateOf(isVisible(), mSliding, mSlideFrom, mSlideTo, ScreenHeight(), getHeight());
}

int TKeyboard::SlideStateOf(bool visible, bool sliding, int from, int to, int s, int h)
{
    if (!visible)
        return HIDDEN;
    if (!sliding)
        return SHOWN;
    // With s = 1080 and h = 300, upward paths are 1080 -> 780 coming in at the bottom, 780 -> 0
    // switching edges and 780 -> -300 leaving at the top.
    if (to < from) {
        if (to == 0)
            return from == s - h ? SWITCHING_EDGES : SLIDING_IN;
        if (to == -h)
            return SLIDING_OUT;
        if (to == s - h)
            return SLIDING_IN;
        return OTHER;
    }
    // The downward ones are 780 -> 1080 leaving, 0 -> 780 switching edges and -300 -> 0 coming in
    // at the top.
    if (to == s)
        return SLIDING_OUT;
    if (to == s - h)
        return from == 0 ? SWITCHING_EDGES : SLIDING_IN;
    if (to == 0)
        return SLIDING_IN;
    return OTHER;
}

void TKeyboard::OnToggleKeyboard(const std::string& /*name*/, void* data, void* /*user*/)
{
    // A keyboard whose last load failed has no keys to show.
    if (!IsLoaded())
        return;
    // The number travels in the pointer itself, which is never dereferenced.
    const intptr_t value = reinterpret_cast<intptr_t>(data);
    const int state = GetSlideState();
    switch (value) {
    case 0:
        Toggle();
        break;
    case 1:
        // Asks only when the keyboard is hidden or leaving, so a repeated show request does not
        // hide it again; -1 below works the same way round.
        if (state == HIDDEN || state == SLIDING_OUT)
            Toggle();
        break;
    case -1:
        if (state != HIDDEN && state != SLIDING_OUT)
            Toggle();
        break;
    case 2:
        ShowHex();
        break;
    case -2:
        ShowNormal();
        break;
    default:
        break;
    }
}

void TKeyboard::ShowHex()
{
    // Saved before the mask is overwritten, for ShowNormal to put back.
    mSavedModifierState = mModifierState;
    // Caps Lock is disabled with the rest, and the three control keys are not in mKeys, so they
    // keep working.
    for (TKeyboardButton* key : mKeys)
        if (!WorksInHex(*key))
            key->SetEnabled(false);
    mModifierState = KMOD_CAPS;
    SetModifierLook();
}

void TKeyboard::ShowNormal()
{
    // Keys the layout disabled stay disabled, as SetEnabled does not override that.
    for (TKeyboardButton* key : mKeys)
        if (!key->IsEnabled())
            key->SetEnabled(true);
    mModifierState = mSavedModifierState;
    SetModifierLook();
}

void TKeyboard::SetModifierLook()
{
    for (const ModifierLook& look : kModifierLooks)
        if (TKeyboardButton* key = FindKey(look.id))
            key->SetPressed((mModifierState & look.mask) != 0);
}

void TKeyboard::drawLogic(gcn::Graphics* /*graphics*/)
{
    if (!mSliding)
        return;
    setVisible(true);
    const double t = SecondsSince(mSlideStart);
    const float p = static_cast<float>(Ease(t));
    const int y = RoundToInt(static_cast<float>(mSlideTo) * p + (1.0f - p) * static_cast<float>(mSlideFrom));
    setY(y);
    // Ease is exactly 1 here, so y is the target itself. With s = 1080 and h = 300, resting at
    // 1080 or -300 hides the keyboard, while 780 or 0 leaves it visible.
    if (t >= kSlideSeconds) {
        mSliding = false;
        setVisible(-getHeight() < y && y < ScreenHeight());
    }
}

void TKeyboard::SwapStep()
{
    if (!mDockSwapRunning || mpMoveKey == nullptr || mpCloseKey == nullptr)
        return;
    const double t = SecondsSince(mDockSwapStart);
    float p = static_cast<float>(Ease(t));
    // p is the move key's share of the way to the bottom: it runs from 0 to 1 when docking at the
    // top and from 1 to 0 when docking at the bottom. The close key goes the opposite way.
    if (mDockedAtBottom)
        p = 1.0f - p;
    const float top = static_cast<float>(mMargin);
    const float bottom = static_cast<float>(mRowsBottom - mpMoveKey->GetHeight());
    mpMoveKey->SetY(RoundToInt(bottom * p + (1.0f - p) * top));
    mpCloseKey->SetY(RoundToInt(bottom * (1.0f - p) + top * p));
    // A parabola that is 0 at both ends and 1 at p = 0.5, so the close key steps left while the
    // two pass each other. With a margin of 8 and a width of 60 it is 68 pixels aside half-way.
    const float aside = 4.0f * (0.25f - (p - 0.5f) * (p - 0.5f));
    const int w = mpCloseKey->GetWidth();
    mpCloseKey->SetX(getWidth() - w - mMargin - RoundToInt(static_cast<float>(mMargin + w) * aside));
    if (t >= kSlideSeconds)
        mDockSwapRunning = false;
}

void TKeyboard::draw(gcn::Graphics* graphics)
{
    // The swap comes first so that this frame shows the new places; the control keys are drawn
    // last, so the close key passes over the other keys.
    SwapStep();
    TStyleContainer::draw(graphics);
    for (TKeyboardButton* key : mKeys)
        if (key->IsShown())
            key->Draw();
    for (TKeyboardButton* control : {mpMoveKey, mpCloseKey, mpConsoleKey})
        if (control != nullptr && control->IsShown())
            control->Draw();
}

bool TKeyboard::isModalFocused() const { return isVisible(); }

bool TKeyboard::isModalMouseInputFocused() const { return isVisible(); }
