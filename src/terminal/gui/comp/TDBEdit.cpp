/*
 * Couples an editable text field to its parameter in both directions. A key that passes the filter
 * goes to the base text field first, and the resulting text is then written into the parameter; in
 * the other direction ShowParamValue fetches the value and puts it through SetText. Notices of
 * changes from outside only collect bits in mMarkedFlags, which ApplyMarkedChanges takes out from
 * logic or drawLogic, so widgets are touched only there. The background is chosen anew after
 * edits, focus changes and refreshes, and draw and drawFrame replace the base class's painting.
 */
#include "gui/comp/TDBEdit.h"

#include "fwk/core/TAppParam.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TImage.h"

#include <guichan/font.hpp>
#include <guichan/graphics.hpp>
#include <guichan/key.hpp>
#include <guichan/keyevent.hpp>
#include <guichan/mouseevent.hpp>

#include <algorithm>

namespace {

// Bits of the flags passed to UpdateRestrictions. They may arrive together: 9 asks for both the
// value and the caption's visibility to be refreshed.
constexpr int kEditFlagValue = 1;
constexpr int kEditFlagRestrictions = 8;

// The frame's colour one step darker or lighter, each channel kept within 0..255.
gcn::Color EditFrameShifted(const gcn::Color& c, int by)
{
    auto channel = [by](int v) { return std::clamp(v + by, 0, 255); };
    return gcn::Color(channel(c.r), channel(c.g), channel(c.b), c.a);
}

} // namespace

TDBEdit::TDBEdit(wsfwk_sdl2::TAppParam* param) : gcn::TextField("")
{
    setWidth(150);
    setFrameSize(static_cast<unsigned>(mFrameSize));
    SetParam(param);
    setBackgroundColor(gcn::Color(kPlainColour));
    addFocusListener(this);
    mpLockImage = gcn::TImage::LoadCached("lock_locked_warn.png", true, 1);
}

TDBEdit::~TDBEdit()
{
    // The field is registered as its own focus listener, so it takes itself off the list before
    // its parts are gone.
    removeFocusListener(this);
    stylecomp::ReleaseImage(mpLockImage);
}

bool TDBEdit::ParamChanged() const
{
    wsfwk_sdl2::TAppParam* param = GetParam();
    return param != nullptr && param->IsEdited();
}

unsigned TDBEdit::GetBackgroundColour() const
{
    // Packs the channels as 0xRRGGBB so the result compares directly with the colour constants:
    // 255, 207, 117 gives 0xFFCF75. Alpha is dropped.
    const gcn::Color c = getBackgroundColor();
    return (static_cast<unsigned>(c.r) << 16) | (static_cast<unsigned>(c.g) << 8) | static_cast<unsigned>(c.b);
}

void TDBEdit::ColourByState(bool focused)
{
    // An edited value outranks focus, so a changed field keeps its changed colour while the user
    // is typing in it.
    setBackgroundColor(gcn::Color(ParamChanged() ? kChangedColour : focused ? kFocusedColour : kPlainColour));
}

bool TDBEdit::IsKeyAllowed(int key) const
{
    // Editing keys are let through before the mode is looked at; otherwise the digit modes would
    // block deleting and moving the caret.
    switch (key) {
    case gcn::Key::ENTER:
    case gcn::Key::BACKSPACE:
    case gcn::Key::DELETE:
    case gcn::Key::LEFT:
    case gcn::Key::RIGHT: return true;
    default: break;
    }
    const bool digit = key >= '0' && key <= '9';
    switch (mInputMode) {
    case 1: return digit;
    case 2:
        // A point needs something before the caret and no other point in the text: with "12" and
        // the caret at 2 it passes, at caret 0 or in "1.2" it does not.
        if (key == '.')
            return getCaretPosition() != 0 && getText().find('.') == std::string::npos;
        return digit;
    case 3: return digit || (key >= 'a' && key <= 'f') || (key >= 'A' && key <= 'F');
    default: return true;
    }
}

void TDBEdit::keyPressed(gcn::KeyEvent& event)
{
    if (!IsKeyAllowed(event.getKey().getValue()))
        return;
    // The base class handles the key first, so getText below already contains its effect.
    gcn::TextField::keyPressed(event);
    if (!mAutoStore)
        return;
    if (GetRestrictionState() != RS_EDITABLE) {
        ShowRestrictionMessage();
        return;
    }
    if (wsfwk_sdl2::TAppParam* param = GetParam())
        param->SetValue(getText());
}

void TDBEdit::keyReleased(gcn::KeyEvent& event)
{
    if (!IsKeyAllowed(event.getKey().getValue()) || !mAutoStore || GetParam() == nullptr ||
        GetRestrictionState() != RS_EDITABLE)
        return;
    // The press has already written the value, so the comparison with the stored one is up to date
    // here.
    ColourByState(true);
}

void TDBEdit::focusGained(const gcn::Event& /*event*/)
{
    if (GetParam() == nullptr)
        return;
    // ShowParamValue colours by mHasFocus, which is still false at this point; the focused colour
    // therefore has to be set after it.
    ShowParamValue();
    ColourByState(true);
    mHasFocus = true;
    setFrameSize(static_cast<unsigned>(mFocusedFrameSize));
    setCaretPosition(static_cast<unsigned>(getText().size()));
}

void TDBEdit::focusLost(const gcn::Event& /*event*/)
{
    ColourByState(false);
    setFrameSize(static_cast<unsigned>(mFrameSize));
    mHasFocus = false;
}

// Also the way a refreshed value gets into the field, so a refresh writes the same text back into
// the parameter. The colour set here ignores focus; ShowParamValue corrects that afterwards with
// ColourByState.
void TDBEdit::SetText(const std::string& text)
{
    setText(text);
    if (wsfwk_sdl2::TAppParam* param = GetParam()) {
        param->SetValue(text);
        setBackgroundColor(gcn::Color(ParamChanged() ? kChangedColour : kPlainColour));
    }
}

int TDBEdit::ShowParamValue()
{
    if (wsfwk_sdl2::TAppParam* param = GetParam())
        SetText(param->GetValue());
    ColourByState(mHasFocus);
    return 0;
}

void TDBEdit::SetCaption(const std::string& text)
{
    if (mpCaptionLabel != nullptr)
        mpCaptionLabel->SetText(text + " ", 0);
}

bool TDBEdit::IsDisplayed() { return GetRestrictionState() != RS_HIDDEN && isVisible(); }

void TDBEdit::SetVisible(bool visible)
{
    setVisible(visible);
    if (mpCaptionLabel != nullptr)
        mpCaptionLabel->setVisible(visible);
}

void TDBEdit::SetSelected(bool selected)
{
    // Deselecting does nothing by itself: the field loses focus when another widget takes it.
    if (selected)
        requestFocus();
}

void TDBEdit::UpdateRestrictions(wsfwk_sdl2::TAppParam* param, int flags)
{
    TDBParamControl::UpdateRestrictions(param, flags);
    // Bits are added, not assigned, so a value notice (1) followed by a restriction notice (8)
    // before the next pass leaves 9 and neither is lost.
    mMarkedFlags.fetch_or(flags);
}

void TDBEdit::ApplyMarkedChanges()
{
    ApplyPendingRefresh();
    // Reading and clearing are one atomic step; a bit set by another thread after it stays for the
    // next pass.
    const int flags = mMarkedFlags.exchange(0);
    // The caption goes with its editor: a restriction change never shows the caption of an editor
    // its panel keeps hidden.
    if ((flags & kEditFlagRestrictions) != 0 && mpCaptionLabel != nullptr)
        mpCaptionLabel->setVisible(isVisible() && GetRestrictionState() != RS_HIDDEN);
    if ((flags & kEditFlagValue) != 0)
        ShowParamValue();
}

void TDBEdit::logic() { ApplyMarkedChanges(); }

void TDBEdit::drawLogic(gcn::Graphics* /*graphics*/) { ApplyMarkedChanges(); }

void TDBEdit::mousePressed(gcn::MouseEvent& event)
{
    // The base class puts the caret where the mouse is, so moving it to the end must come second.
    gcn::TextField::mousePressed(event);
    if (mCaretToEndOnPress)
        setCaretPosition(static_cast<unsigned>(getText().size()));
}

void TDBEdit::draw(gcn::Graphics* graphics)
{
    graphics->setColor(getBackgroundColor());
    graphics->fillRectangle(gcn::Rectangle(0, 0, getWidth(), getHeight()));
    gcn::Font* font = getFont();
    graphics->setColor(getForegroundColor());
    graphics->setFont(font);
    // The text is centred vertically, for example at y 3 for a height of 20 and a font height of
    // 14, and moves left by the scroll offset. The caret below uses the same offset, so both stay
    // together.
    graphics->drawText(mText, 1 - mXScroll, (getHeight() - font->getHeight()) / 2);
    if (isFocused())
        drawCaret(graphics, font->getWidth(mText.substr(0, mCaretPosition)) - mXScroll);
    if (GetRestrictionState() == RS_RESTRICTED && mpLockImage != nullptr)
        graphics->drawImage(mpLockImage, getWidth() - mpLockImage->getWidth(),
                            (getHeight() - mpLockImage->getHeight()) / 2);
}

void TDBEdit::drawFrame(gcn::Graphics* graphics)
{
    const int f = static_cast<int>(getFrameSize());
    const int w = getWidth() + 2 * f;
    const int h = getHeight() + 2 * f;
    // Nested outlines run from light outside to dark inside. Each step starts from the already
    // clamped colour: a channel of 240 gives 255, 223, 191 for a frame of 2, not 304, 272, 240.
    gcn::Color c = EditFrameShifted(getBaseColor(), 0x40);
    for (int i = 0; i <= f; ++i) {
        graphics->setColor(c);
        graphics->drawLine(i, i, w - i, i);
        graphics->drawLine(i, i, i, h - i);
        graphics->drawLine(w - i, i, w - i, h - i);
        graphics->drawLine(i, h - i, w - i, h - i);
        c = EditFrameShifted(c, -0x20);
    }
}
