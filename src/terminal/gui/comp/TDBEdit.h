#pragma once
// The text field of the setup panels, bound to one configuration parameter: it shows the value,
// filters keys by an input mode (0 any text, 1 digits, 2 decimal number, 3 hexadecimal; Enter,
// Backspace, Delete, Left and Right always pass), writes every accepted key's text into the
// parameter's value at once (the panel stores it later), and colours its background: 0xFFCF75
// while the value differs from the stored one, 0xCCF3FF focused, white otherwise. A restricted
// parameter (state 1) refuses edits with the restriction message and draws the lock icon; a hidden
// one (state 2) hides the caption label and leaves key navigation. Frame 2 pixels, 3 with focus.
//
// Threads: key, mouse and focus events, logic and drawLogic on the GUI threads under the GUI lock.
// Parameter changes may be told on the thread that stores; the listener only marks what changed
// and the field catches up in logic or drawLogic.
#include "db/TDBParamControl.h"
#include "gui/comp/TActionElement.h"
#include "gui/gcn/TWidgetExtra.h"

#include <guichan/color.hpp>
#include <guichan/focuslistener.hpp>
#include <guichan/widgets/textfield.hpp>

#include <atomic>
#include <string>

namespace gcn {
class Image;
}
class TStyleLabel;

class TDBEdit : public gcn::TextField,
                public wsfwk_sdl2::TDBParamControl,
                public gcn::FocusListener,
                public gcn::TWidgetExtra,
                public TActionElement {
public:
    static constexpr unsigned kChangedColour = 0xFFCF75;
    static constexpr unsigned kFocusedColour = 0xCCF3FF;
    static constexpr unsigned kPlainColour = 0xFFFFFF;

    explicit TDBEdit(wsfwk_sdl2::TAppParam* param);
    ~TDBEdit() override;

    void draw(gcn::Graphics* graphics) override;
    void drawFrame(gcn::Graphics* graphics) override;
    void drawLogic(gcn::Graphics* graphics) override;
    void logic() override;
    void mousePressed(gcn::MouseEvent& event) override;
    void keyPressed(gcn::KeyEvent& event) override;
    void keyReleased(gcn::KeyEvent& event) override;
    void focusGained(const gcn::Event& event) override;
    void focusLost(const gcn::Event& event) override;

    virtual bool IsDisplayed();
    virtual void SetVisible(bool visible);
    // The text; a bound parameter takes it as its value.
    virtual void SetText(const std::string& text);
    void UpdateRestrictions(wsfwk_sdl2::TAppParam* param, int flags) override;

    void SetSelected(bool selected) override;
    bool IsSelected() override { return isFocused(); }
    bool IsShown() override { return IsDisplayed(); }
    bool IsEnabled() override { return isEnabled(); }
    bool IsLocked() override { return GetRestrictionState() != RS_EDITABLE; }
    void Activate() override {}

    // Whether the key value passes the input mode at the caret.
    bool IsKeyAllowed(int key) const;
    // The caption label's text, followed by one blank; nothing without a label.
    void SetCaption(const std::string& text);
    void SetInputMode(int mode) { mInputMode = mode; }
    int GetInputMode() const { return mInputMode; }
    void SetAutoStore(bool on) { mAutoStore = on; }
    void SetCaretToEndOnPress(bool on) { mCaretToEndOnPress = on; }
    int ShowParamValue();
    void SetCaptionLabel(TStyleLabel* label) { mpCaptionLabel = label; }
    TStyleLabel* GetCaptionLabel() const { return mpCaptionLabel; }
    unsigned GetBackgroundColour() const;
    bool HasFocusFlag() const { return mHasFocus; }
    gcn::Image* GetLockImage() const { return mpLockImage; }

private:
    // The background for an unfocused or focused field by the parameter's state.
    void ColourByState(bool focused);
    bool ParamChanged() const;
    // What the listener marked, applied on a GUI thread.
    void ApplyMarkedChanges();

    gcn::Image* mpLockImage = nullptr;
    bool mAutoStore = true;
    TStyleLabel* mpCaptionLabel = nullptr;
    int mFocusedFrameSize = 3;
    int mFrameSize = 2;
    int mInputMode = 1;
    bool mHasFocus = false;
    bool mCaretToEndOnPress = false;
    std::atomic<int> mMarkedFlags{0};
};
