#pragma once
// The value selector of the operator menu: a horizontal track with a thumb that is pressed or
// dragged to a position, optional arrow buttons at both ends, the selected value's caption in the
// middle and a one- or two-line caption in two labels of the owner's panel. Its positions are a
// list of items (caption, value text, id) or plain numbers. Bound to a parameter, it shows the
// parameter's value, writes the selected item's value the moment the selection changes, follows
// changes made elsewhere, shows its captions in red while the value is not stored, skips positions
// whose values the parameter's limits exclude, and follows the parameter's restriction state:
// editable, read-only (drawn with a lock; a touch shows the restriction message) or hidden.
//
// A bound slider that is not editable (read-only, hidden or disabled) never writes its parameter
// and never moves by touch, drag, arrows, keys, Step, SelectNext/SelectPrevious or SetIndex; it
// still follows the parameter's own changes.
//
// Threads: draw and drawLogic on the draw thread; mouse, key and action events in the main loop's
// GUI step; they take turns on the application's GUI lock. Parameter listeners run on the thread
// that changes the parameter.
#include "db/TDBParamControl.h"
#include "gui/comp/TActionElement.h"
#include "gui/comp/TStyleContainer.h"

#include <guichan/color.hpp>
#include <guichan/mouselistener.hpp>

#include <functional>
#include <string>
#include <vector>

class TStyleButton2;
class TStyleLabel;
namespace gcn {
class Image;
}

struct TStyleSliderItem {
    std::string mCaption;
    std::string mValue;
    int mId = -1;
};

class TStyleSlider : public TStyleContainer,
                     private gcn::MouseListener,
                     public TActionElement,
                     public wsfwk_sdl2::TDBParamControl {
public:
    TStyleSlider(gcn::Container* parent, const std::string& caption, int x, int y, int width, int height, int steps,
                 bool ignored, wsfwk_sdl2::TAppParam* param, bool matchByValue);
    // The setup panels' form: no caption, no steps, arrows shown.
    TStyleSlider(gcn::Container* parent, int x, int y, int width, int height, wsfwk_sdl2::TAppParam* param,
                 bool ignored, bool matchByValue);
    ~TStyleSlider() override;

    // ---- library overrides
    void draw(gcn::Graphics* graphics) override;
    void drawLogic(gcn::Graphics* graphics) override;
    void drawFrame(gcn::Graphics* /*graphics*/) override {}
    bool isFocused() const override { return mPressed; }
    void action(const gcn::ActionEvent& event) override;
    void mousePressed(gcn::MouseEvent& event) override;
    void mouseReleased(gcn::MouseEvent& event) override;
    void keyReleased(gcn::KeyEvent& event) override;
    virtual void SetVisibleWithCaptions(bool visible);
    virtual bool IsDrawable();
    void UpdateRestrictions(wsfwk_sdl2::TAppParam* param, int flags) override;

    // ---- element
    void SetSelected(bool selected) override;
    bool IsSelected() override;
    bool IsShown() override { return IsDrawable(); }
    bool IsEnabled() override { return isEnabled(); }
    bool IsLocked() override { return GetRestrictionState() != RS_EDITABLE; }
    void Activate() override { distributeActionEvent(); }
    void Step(int direction) override;

    // ---- items and selection
    int AddItem(const std::string& caption, const std::string& value, int id);
    int SelectValue(const std::string& value, int id);
    int SetItemCaption(const std::string& caption, const std::string& value, int id);
    // The value and id of the item at index (its caption stays); -1 for no such item.
    int SetItemValue(int index, const std::string& value, int id);
    std::string GetSelectedValue() const;
    int GetSelectedId() const;
    int GetValue() const { return mIndex; }
    int GetItemCount() const { return static_cast<int>(mItems.size()); }
    const TStyleSliderItem& GetItem(int i) const { return mItems.at(static_cast<size_t>(i)); }
    void SelectNext();
    void SelectPrevious();
    void SetWrapAround(bool on) { mWrapAround = on; }
    void SetStepCount(int n);
    int GetStepCount() const { return mMaxIndex + 1; }
    // The one place where the position changes (held within the positions); refused while a bound
    // slider is not editable.
    void SetIndex(int index, bool moveThumb, bool fire);
    void RefreshFromParameter();

    // ---- appearance
    void SetCaption(const std::string& text);
    void SetCaptionColor(const gcn::Color& colour);
    void SetValueVisible(bool on);
    void SetArrowsVisible(bool on);
    void SetEnabled(bool on);
    void SetThumbImages(gcn::Image* normal, gcn::Image* pressed, gcn::Image* disabled, gcn::Image* highlight);
    void SetArrowImages(bool left, gcn::Image* normal, gcn::Image* pressed, gcn::Image* disabled,
                        gcn::Image* highlight);
    void SetFireOnPress(bool on) { mFireOnPress = on; }
    bool GetFireOnPress() const { return mFireOnPress; }
    void SetFireOnRelease(bool on) { mFireOnRelease = on; }
    bool GetFireOnRelease() const { return mFireOnRelease; }
    bool IsPressed() const { return mPressed; }
    int ThumbXForIndex(int index) const;

    // ---- inspection
    TStyleButton2* GetThumb() const { return mpThumb; }
    TStyleButton2* GetArrow(bool left) const { return left ? mpLeftArrow : mpRightArrow; }
    TStyleLabel* GetValueLabel() const { return mpValueLabel; }
    int GetTrackStart() const { return mTrackStart; }
    int GetTrackLength() const { return mTrackLength; }
    bool IsTrackShown() const { return mShowTrack; }

    gcn::Image* mpLockImage = nullptr;
    int mMatchByValue = 0;
    TStyleLabel* mpCaptionLine1 = nullptr;
    TStyleLabel* mpCaptionLine2 = nullptr;
    int mUserTag = 0;
    std::function<void(int)> mOnChange;
    std::string mSound = "slider_change.wav";

private:
    void UpdateScale();
    // Moves to index (writing the parameter when allowed); no editability test.
    void MoveTo(int index, bool moveThumb, bool fire);
    // A bound slider that may not change its parameter now.
    bool EditRefused();
    std::string ValueAt(int index) const;
    std::string Constrained(const std::string& value) const;
    void StepBy(int delta);
    // Settles on the first item holding value (position 0 without items); false when none does.
    bool SelectItemWithValue(const std::string& value);
    int IndexAtTrackPixel(float p) const;
    TStyleButton2* MakeButton(TStyleButton2* button, gcn::Image* normal, gcn::Image* pressed, gcn::Image* disabled,
                              gcn::Image* highlight, int x, int yCentre);

    TStyleLabel* mpValueLabel = nullptr;
    TStyleButton2* mpThumb = nullptr;
    TStyleButton2* mpLeftArrow = nullptr;
    TStyleButton2* mpRightArrow = nullptr;
    std::string mCaption;
    int mMaxIndex = 0;
    float mPixelsPerStep = 0.0f;
    bool mPressed = false;
    bool mWrapAround = true;
    bool mShowValue = true;
    bool mShowArrows = false;
    bool mShowTrack = true;
    bool mLayoutDirty = true;
    int mThumbNaturalHeight = 0;   // the thumb picture's, for a slider without a value box
    bool mFireOnPress = false;
    bool mFireOnRelease = true;
    int mIndex = 0;
    int mDragOffset = -1;
    int mTrackStart = 0;
    int mTrackLength = 0;
    bool mShowedModified = false;
    std::vector<TStyleSliderItem> mItems;
    gcn::Color mCaptionColor1{0, 0, 0, 255};
    gcn::Color mCaptionColor2{0, 0, 0, 255};
};
