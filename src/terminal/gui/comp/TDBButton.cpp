/*
 * An on/off switch bound to an application parameter. A click passes through the mouse handlers to
 * action, which flips the state through SetChecked and writes the matching value to the parameter;
 * changes in the other direction are marked by UpdateRestrictions and taken over by
 * ApplyMarkedChanges in logic or before drawing. User input counts only while the restriction
 * state is editable. The caption beside the switch lives in up to two separate labels, which
 * follow the switch's visibility.
 */
#include "gui/comp/TDBButton.h"

#include "fwk/core/TAppParam.h"
#include "fwk/util/ImageCache.h"
#include "fwk/util/SysUtils.h"
#include "fwk/base/TextUtils.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TImage.h"

#include <guichan/font.hpp>
#include <guichan/graphics.hpp>
#include <guichan/mouseevent.hpp>

#include <cmath>
#include <vector>

namespace {

constexpr int kSwitchFlagValue = 1;
constexpr int kSwitchFlagCaption = 2;
constexpr int kSwitchFlagRestrictions = 8;

// Returns null for a missing file. If either the on or the off picture is missing, draw paints a
// colour gradient instead.
gcn::Image* SwitchImageIfPresent(const char* name)
{
    if (!MyUtils::FileExists(MyUtils::GetResourcePath() + name, true, true))
        return nullptr;
    return gcn::TImage::LoadCached(name, true, 1);
}

// share of a + (1 - share) of b, per channel, rounded.
gcn::Color SwitchMix(const gcn::Color& a, const gcn::Color& b, float share)
{
    // With share 0.85, channel values 119 and 255 give 101.15 + 38.25 = 139.4, rounded to 139.
    auto channel = [share](int x, int y) { return static_cast<int>(std::lround(share * x + (1.0f - share) * y)); };
    return gcn::Color(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b));
}

} // namespace

TDBButton::TDBButton(wsfwk_sdl2::TAppParam* param, const std::string& caption) : mHeldCaption(caption)
{
    mpLockImage = gcn::TImage::LoadCached("lock_locked_warn.png", true, 1);
    mChecked = param != nullptr && !param->IsNull() && param->AsInt(0) == 1;
    mpOnImage = SwitchImageIfPresent("ButtonOn.png");
    mpOffImage = SwitchImageIfPresent("ButtonOff.png");
    setBaseColor(gcn::Color(0, 0, 0));
    setFrameSize(4);
    setAlignment(gcn::Graphics::CENTER);
    setActionEventId("");
    setFocusable(true);
    setTabInEnabled(true);
    addActionListener(this);
    SetParam(param);
}

TDBButton::~TDBButton()
{
    removeActionListener(this);
    for (gcn::Image* image : {mpLockImage, mpOnImage, mpOffImage})
        stylecomp::ReleaseImage(image);
}

int TDBButton::SetOnOffValues(const std::string& onCaption, const std::string& onValue, const std::string& offCaption,
                              const std::string& offValue)
{
    mOnCaption = onCaption;
    mOnValue = onValue;
    mOffCaption = offCaption;
    mOffValue = offValue;
    // Shows the caption for the present state at once but writes nothing to the parameter.
    setCaption(mChecked ? mOnCaption : mOffCaption);
    return 0;
}

int TDBButton::SetChecked(bool on)
{
    mChecked = on;
    setCaption(on ? mOnCaption : mOffCaption);
    // Without a parameter the switch still changes its own state and caption.
    if (wsfwk_sdl2::TAppParam* param = GetParam())
        param->SetValue(on ? mOnValue : mOffValue);
    return 0;
}

void TDBButton::action(const gcn::ActionEvent& event)
{
    // The button listens to itself, so events from other sources are ignored. The restriction is
    // tested again here because an action event need not come from the mouse handlers.
    if (event.getSource() != this || GetRestrictionState() != RS_EDITABLE)
        return;
    SetChecked(!IsChecked());
}

void TDBButton::mousePressed(gcn::MouseEvent& event)
{
    // Returning before the base class sees the press keeps the button from becoming pressed, so a
    // restricted switch shows its message and fires no action.
    if (GetRestrictionState() != RS_EDITABLE) {
        ShowRestrictionMessage();
        return;
    }
    // A touch brings no hover before its press.
    mHasMouse = true;
    gcn::Button::mousePressed(event);
}

void TDBButton::mouseReleased(gcn::MouseEvent& event)
{
    if (GetRestrictionState() != RS_EDITABLE)
        return;
    gcn::Button::mouseReleased(event);
    // Cleared only after the base call, because guichan's button fires its action on release only
    // while it has the mouse.
    mHasMouse = false;
}

int TDBButton::ShowParamValue()
{
    wsfwk_sdl2::TAppParam* param = GetParam();
    if (param == nullptr)
        return 0;
    const std::string value = param->GetValue();
    // The caption and state follow the stored value. A value equal to neither leaves both as they
    // were, and if both values are the same text, on wins.
    if (value == mOnValue) {
        setCaption(mOnCaption);
        mChecked = true;
    } else if (value == mOffValue) {
        setCaption(mOffCaption);
        mChecked = false;
    }
    return 0;
}

void TDBButton::UpdateRestrictions(wsfwk_sdl2::TAppParam* param, int flags)
{
    TDBParamControl::UpdateRestrictions(param, flags);
    // Flags are only collected here, so several updates before the next logic or draw step merge
    // into one.
    mMarkedFlags.fetch_or(flags);
}

void TDBButton::ApplyMarkedChanges()
{
    ApplyPendingRefresh();
    // Reading and clearing in one atomic step loses no flag: one set after the exchange waits for
    // the next call.
    const int flags = mMarkedFlags.exchange(0);
    if ((flags & kSwitchFlagRestrictions) != 0) {
        const bool shown = GetRestrictionState() != RS_HIDDEN;
        for (TStyleLabel* line : {mpCaptionLine1, mpCaptionLine2})
            if (line != nullptr)
                line->setVisible(shown);
    }
    // The caption depends on the value, so either flag leads to the same refresh.
    if ((flags & (kSwitchFlagValue | kSwitchFlagCaption)) != 0)
        ShowParamValue();
}

void TDBButton::logic() { ApplyMarkedChanges(); }

void TDBButton::drawLogic(gcn::Graphics* /*graphics*/) { ApplyMarkedChanges(); }

bool TDBButton::IsDisplayed() { return GetRestrictionState() != RS_HIDDEN && isVisible(); }

void TDBButton::SetVisible(bool visible)
{
    setVisible(visible);
    for (TStyleLabel* line : {mpCaptionLine1, mpCaptionLine2})
        if (line != nullptr)
            line->setVisible(visible);
}

// Finds the blank nearest the middle by count of blanks, not by length. "Max bet per round" has
// blanks at 3, 7 and 11; (3 + 1) / 2 picks the second, so the split at 7 gives "Max bet" and "per
// round". Text without a blank returns npos. The scan starts at 1, so a leading blank is not
// counted.
size_t TDBButton::SplitPosition(const std::string& text)
{
    std::vector<size_t> blanks;
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] == ' ')
            blanks.push_back(i);
    const size_t middle = (blanks.size() + 1) / 2;
    const size_t from = middle == 0 ? 0 : blanks[middle - 1];
    return text.find(' ', from);
}

// Writes the text into the labels beside the switch, on one line if it fits and otherwise split
// over two. Without a first label nothing happens. The text is right-aligned, so the added blank
// keeps a gap at the right edge, and it is included in the measurement.
void TDBButton::SetCaption(const std::string& text)
{
    TStyleLabel* line1 = mpCaptionLine1;
    if (line1 == nullptr)
        return;
    const int half = getHeight() >> 1;
    line1->setAlignment(gcn::Graphics::RIGHT);
    line1->SetText(text + " ", 0);
    const gcn::Font* font = line1->getFont();
    if (font == nullptr || font->getWidth(text + " ") <= line1->getWidth()) {
        // Centres the single line on the switch: at y 100 with height 60 and a label height of 20,
        // it goes to 100 + 30 - 10 = 120. The second line is emptied to clear what an earlier,
        // longer caption left.
        line1->setY(getY() + half - (line1->getHeight() >> 1));
        if (mpCaptionLine2 != nullptr)
            mpCaptionLine2->SetText("", 0);
        return;
    }
    const size_t split = SplitPosition(text);
    if (mpCaptionLine2 != nullptr) {
        mpCaptionLine2->setAlignment(gcn::Graphics::RIGHT);
        // Text that cannot be split stays whole on the first line, and this line gets just the
        // blank.
        mpCaptionLine2->SetText(
            (split == std::string::npos ? std::string() : MyUtils::TrimCopy(text.substr(split + 1))) + " ", 0);
        mpCaptionLine2->setY(getY() + half);
    }
    line1->SetText((split == std::string::npos ? text : text.substr(0, split)) + " ", 0);
    // The two lines meet at the switch's middle with a 2 pixel overlap: with the same sizes the
    // first starts at 112 and the second at 130.
    line1->setY(getY() + half - line1->getHeight() + 2);
}

void TDBButton::draw(gcn::Graphics* graphics)
{
    const int f = static_cast<int>(getFrameSize());
    const int w = getWidth();
    const int h = getHeight();
    if (mpOnImage != nullptr && mpOffImage != nullptr) {
        graphics->drawImage(mChecked ? mpOnImage : mpOffImage, f, f);
    } else {
        gcn::Color top = mChecked ? gcn::Color(0x00FF00) : gcn::Color(0xFF0000);
        gcn::Color bottom = mChecked ? gcn::Color(0x059C4C) : gcn::Color(0x731D0A);
        if (!isEnabled()) {
            // Disabled colours are 85 percent grey, leaving a trace of green or red so that the
            // state can still be told.
            top = SwitchMix(gcn::Color(0x777777), top, 0.85f);
            bottom = SwitchMix(gcn::Color(0x666666), bottom, 0.85f);
        }
        for (int i = 0; i < h; ++i) {
            // The share of the bottom colour grows from 0 in the first row. For a switch that is
            // on and 50 high, row 25 has share 0.5 and the colour (3, 206, 38).
            const float t = static_cast<float>(i) / static_cast<float>(h);
            graphics->setColor(SwitchMix(bottom, top, t));
            graphics->drawLine(0, i, w - 1, i);
        }
    }
    gcn::Font* font = getFont();
    graphics->setFont(font);
    graphics->setColor(isPressed() ? gcn::Color(0xFAFAFA) : gcn::Color(0, 0, 0));
    // The x given to drawText is the centre, right edge or left edge of the text, depending on the
    // alignment, so it must be chosen to match.
    const int x = getAlignment() == gcn::Graphics::CENTER ? w / 2 : getAlignment() == gcn::Graphics::RIGHT ? w : 0;
    graphics->drawText(getCaption(), x, h / 2 - (font->getHeight() >> 1), getAlignment());
    if (GetRestrictionState() == RS_RESTRICTED && mpLockImage != nullptr)
        graphics->drawImage(mpLockImage, (w - mpLockImage->getWidth()) / 2, (h - mpLockImage->getHeight()) / 2);
    if (mSelected) {
        graphics->setColor(mChecked ? gcn::Color(0xFF0000) : gcn::Color(0xFFFF00));
        graphics->drawRectangle(gcn::Rectangle(0, 0, w, h));
    }
}

void TDBButton::drawFrame(gcn::Graphics* graphics)
{
    const int f = static_cast<int>(getFrameSize());
    const int w = getWidth() + 2 * f;
    const int h = getHeight() + 2 * f;
    const gcn::Color inner = isPressed() ? gcn::Color(0, 0, 0) : isFocused() ? gcn::Color(0x101010) : gcn::Color(0x202020);
    for (int i = 0; i < f; ++i) {
        // The share of the inner colour rises inwards: with a frame of 4 the rings get 0.25, 0.5,
        // 0.75 and 1. For a button 100 wide they are 108, 106, 104 and 102 wide, and while it is
        // pressed all are black.
        const float t = static_cast<float>(i + 1) / static_cast<float>(f);
        graphics->setColor(SwitchMix(inner, gcn::Color(0, 0, 0), t));
        graphics->drawRectangle(gcn::Rectangle(i, i, w - 2 * i, h - 2 * i));
    }
}
