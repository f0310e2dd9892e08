/*
 * A slider over a row of positions, which may carry items with a caption, a value and an id, and
 * which can be bound to an application parameter. Presses, drags, arrow steps and parameter
 * refreshes end in MoveTo, which places the thumb, stores the index, writes the parameter and
 * tells the listeners. Setters that change the look mark the layout dirty, and drawLogic then
 * measures the track and places thumb, arrows and value before draw paints them. User input is
 * checked against the restriction state and the parameter's limits before MoveTo is reached, since
 * MoveTo itself neither clamps nor refuses.
 */
#include "gui/comp/TStyleSlider.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "gui/TouchGesture.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TImage.h"
#include "gui/gcn/TKeyEvent.h"

#include <guichan/actionevent.hpp>
#include <guichan/font.hpp>
#include <guichan/graphics.hpp>
#include <guichan/mouseevent.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Touch gestures arrive as key events with this key value; keyReleased ignores other keys.
constexpr int kGestureKey = 10000;
constexpr int kOskelLayout = 5;
// Between an arrow and the value's box; and between the box's edge and the value's text.
constexpr int kValueBoxGap = 2;
constexpr int kValueInset = 3;
// The thumb's bar in a value box: a fifth of the box's height, at least 5 pixels (its picture's
// border takes 2 at either edge).
constexpr int kThumbBarShare = 5;
constexpr int kThumbBarLeast = 5;

gcn::Image* Cached(const char* name)
{
    // The caller owns a reference to the result: the constructor gives it back once a setter has
    // its own, and the lock image is kept until the destructor.
    return name == nullptr ? nullptr : gcn::TImage::LoadCached(name, true, 1);
}

// Hands the images to the setter (which takes references of its own) and gives ours back.
void Release(std::initializer_list<gcn::Image*> images)
{
    for (gcn::Image* image : images)
        stylecomp::ReleaseImage(image);
}

// Alpha is left out of the comparison. draw uses black as the mark of a caption colour not
// remembered yet.
bool IsBlack(const gcn::Color& c) { return c.r == 0 && c.g == 0 && c.b == 0; }

} // namespace

TStyleSlider::TStyleSlider(gcn::Container* parent, const std::string& caption, int x, int y, int width, int height,
                           int steps, bool /*ignored*/, wsfwk_sdl2::TAppParam* param, bool matchByValue)
    : TStyleContainer(parent, x, y, width, height, nullptr)
    , mCaption(caption)
{
    mType = "slider";
    setActionEventId(caption);
    SetParam(param);
    addMouseListener(this);

    gcn::Image* background = Cached("sliderBackground.png");
    SetBackgroundImage(background);
    Release({background});
    {
        gcn::Image *n = Cached("sliderButtonN.png"), *p = Cached("sliderButtonP.png"), *d = Cached("sliderButtonD.png");
        SetThumbImages(n, p, d, nullptr);
        Release({n, p, d});
    }
    for (bool left : {true, false}) {
        gcn::Image* n = Cached(left ? "sliderLeftN.png" : "sliderRightN.png");
        gcn::Image* p = Cached(left ? "sliderLeftP.png" : "sliderRightP.png");
        gcn::Image* d = Cached(left ? "sliderLeftD.png" : "sliderRightD.png");
        SetArrowImages(left, n, p, d, nullptr);
        Release({n, p, d});
    }
    moveToTop(mpThumb);
    // A count of 0 becomes one position. The track has not been measured yet; the first drawLogic
    // does that and places the thumb anew.
    SetStepCount(steps);

    // Added after the thumb was raised, so the value is drawn over the thumb. The arrows are
    // raised later still and lie on top of both.
    mpValueLabel = new TStyleLabel("", gcn::Color(255, 255, 255));
    // The value's box stays within the slider (5 pixels taller on two layouts, its text was cut by it).
    mpValueLabel->setSize(width, height);
    mpValueLabel->setAlignment(gcn::Graphics::CENTER);
    mpValueLabel->setVisible(mShowValue);
    mpValueLabel->SetTextMode(5);
    mpValueLabel->SetShadow(true, 2, gcn::Color(0, 0, 0));
    add(mpValueLabel, 0, 0);

    // The ids follow the layout's button colours, not the direction. action swaps them back in the
    // same way, so the left arrow steps down in both cases; change the two places together.
    const bool oskel = LayoutVariant == kOskelLayout;
    mpLeftArrow->setActionEventId(oskel ? "btnBlack" : "btnRed");
    mpRightArrow->setActionEventId(oskel ? "btnRed" : "btnBlack");
    for (TStyleButton2* arrow : {mpLeftArrow, mpRightArrow}) {
        arrow->mRepeatDelay = 1000;
        arrow->mRepeatInterval = 150;
        moveToTop(arrow);
    }

    mMatchByValue = matchByValue ? 1 : 0;
    SetValueVisible(true);
    SetArrowsVisible(false);
    setFocusable(true);
    setTabInEnabled(true);
    mpLockImage = Cached("lock_locked_warn.png");
}

TStyleSlider::TStyleSlider(gcn::Container* parent, int x, int y, int width, int height, wsfwk_sdl2::TAppParam* param,
                           bool ignored, bool matchByValue)
    : TStyleSlider(parent, "", x, y, width, height, 0, ignored, param, matchByValue)
{
    // Starts with a single position and an empty caption. Arrows show, unlike with the other
    // constructor.
    SetArrowsVisible(true);
}

TStyleSlider::~TStyleSlider()
{
    SetParam(nullptr);   // no change of the parameter reaches the slider any more
    removeMouseListener(this);
    // The slider stops listening to its children before it deletes them.
    for (TStyleButton2* arrow : {mpLeftArrow, mpRightArrow})
        if (arrow != nullptr)
            arrow->removeActionListener(this);
    if (mpThumb != nullptr)
        mpThumb->removeMouseListener(this);
    // The slider made its children: it takes them down too.
    for (gcn::Widget* child : std::initializer_list<gcn::Widget*>{mpThumb, mpValueLabel, mpLeftArrow, mpRightArrow}) {
        if (child == nullptr)
            continue;
        // Taken out first, so the container keeps no pointer to a deleted child.
        remove(child);
        delete child;
    }
    stylecomp::ReleaseImage(mpLockImage);
}

// ---------------------------------------------------------------- values and limits

std::string TStyleSlider::ValueAt(int index) const
{
    // Without items the position itself is the value: index 3 gives "3".
    if (mItems.empty())
        return std::to_string(index);
    if (index < 0 || index >= GetItemCount())
        return std::string();
    return mItems[static_cast<size_t>(index)].mValue;
}

std::string TStyleSlider::Constrained(const std::string& value) const
{
    // An unbound slider has no limits. Callers take a value as allowed when it comes back
    // unchanged.
    wsfwk_sdl2::TAppParam* param = GetParam();
    return param == nullptr ? value : param->GetLimits().Constrain(value);
}

bool TStyleSlider::EditRefused()
{
    // Concerns bound sliders only: without a parameter nothing is refused here, not even on a
    // disabled slider.
    return GetParam() != nullptr && (GetRestrictionState() != RS_EDITABLE || !isEnabled());
}

bool TStyleSlider::SelectItemWithValue(const std::string& value)
{
    if (mItems.empty()) {
        // The position of that number, or the first one when no position holds it.
        int target = 0;
        for (int i = 0; i <= mMaxIndex; ++i)
            if (std::to_string(i) == value)
                target = i;
        MoveTo(target, true, false);
        return true;
    }
    // The first item with that value wins. If none has it, the slider stays where it is and the
    // caller gets false.
    for (int i = 0; i < GetItemCount(); ++i) {
        if (mItems[static_cast<size_t>(i)].mValue == value) {
            MoveTo(i, true, false);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- position

void TStyleSlider::SetIndex(int index, bool moveThumb, bool fire)
{
    if (EditRefused())
        return;
    // A position beyond the ends would leave the readers of the current item outside the list.
    MoveTo(std::clamp(index, 0, mMaxIndex), moveThumb, fire);
}

void TStyleSlider::MoveTo(int index, bool moveThumb, bool fire)
{
    // While a drag is on (mDragOffset at 0 or more) keyReleased keeps the thumb under the finger,
    // so it is not pulled to the exact position here.
    if (moveThumb && mDragOffset < 0 && mpThumb != nullptr)
        mpThumb->setX(ThumbXForIndex(index));
    if (index != mIndex) {
        // Stored before the parameter is written: a refresh that comes back from SetValue with the
        // same item finds the index unchanged and does not write again.
        mIndex = index;
        wsfwk_sdl2::TAppParam* param = GetParam();
        // A refused edit still moves the slider, so a parameter changed elsewhere can be shown on
        // a restricted slider without being written back.
        if (param != nullptr && !mItems.empty() && !EditRefused() && index >= 0 && index < GetItemCount())
            param->SetValue(mItems[static_cast<size_t>(index)].mValue);
        if (mOnChange)
            mOnChange(mIndex);
    }
    // Independent of a change: with fire set, the action goes out even if the index stayed the
    // same.
    if (fire)
        distributeActionEvent();
}

int TStyleSlider::ThumbXForIndex(int index) const
{
    const int half = mpThumb != nullptr ? mpThumb->getWidth() / 2 : 0;
    // With track start 50, length 200 and a thumb 20 wide, a single position gives 50 + 100 - 10 =
    // 140.
    if (mMaxIndex <= 0)   // a single position: the thumb stands in the middle of the track
        return mTrackStart + mTrackLength / 2 - half;
    // The thumb's middle stands on the position: with that track and five positions a step is 50
    // pixels, so index 2 gives 100 + 50 - 10 = 140.
    return static_cast<int>(static_cast<float>(index) * mPixelsPerStep + static_cast<float>(mTrackStart) -
                            static_cast<float>(half));
}

void TStyleSlider::UpdateScale()
{
    // Items, once there are any, decide the range; the count from SetStepCount holds only without
    // them.
    if (!mItems.empty())
        mMaxIndex = GetItemCount() - 1;
    // A single position has no step, and the test avoids a division by zero.
    mPixelsPerStep = mMaxIndex > 0 ? static_cast<float>(mTrackLength) / static_cast<float>(mMaxIndex) : 0.0f;
    // The index is the same, so this only moves the thumb: nothing is written and mOnChange stays
    // silent.
    MoveTo(mIndex, true, false);
}

void TStyleSlider::SetStepCount(int n)
{
    if (n < 1)
        n = 1;
    mMaxIndex = n - 1;
    // Wraps an index beyond the new count: 7 with five positions becomes 2. It is set directly, so
    // neither the parameter nor mOnChange hears of it.
    mIndex = mIndex % n;
    UpdateScale();
}

void TStyleSlider::StepBy(int delta)
{
    if (EditRefused())
        return;
    int i = mIndex;
    // Holds the last constrained value, the fallback at an end of the row. It starts with the
    // current item's, in case the very first step leaves the row.
    std::string c = Constrained(ValueAt(i));
    // At most one round: with no allowed position the slider stays where it is.
    for (int examined = 0; examined <= mMaxIndex; ++examined) {
        // Forbidden positions are skipped. Take values 1, 2, 5, 10, 20 with limits that turn 10
        // and 20 into 5: a step up from 5 examines 10 and 20 and then leaves the row. Without
        // wrapping, the last constrained value 5 is selected and the slider stays; with wrapping
        // it goes on at 1.
        i += delta;
        if (i > mMaxIndex || i < 0) {
            if (!mWrapAround) {
                SelectItemWithValue(c);
                return;
            }
            i = i < 0 ? mMaxIndex : 0;
        }
        const std::string v = ValueAt(i);
        c = Constrained(v);
        if (c == v) {
            MoveTo(i, true, false);
            return;
        }
    }
}

void TStyleSlider::SelectNext() { StepBy(1); }
void TStyleSlider::SelectPrevious() { StepBy(-1); }

void TStyleSlider::Step(int direction)
{
    if (direction > 0)
        SelectNext();
    else
        SelectPrevious();
    // Played after every step, also when the slider could not move.
    stylecomp::PlaySound(mSound);
}

// ---------------------------------------------------------------- items

int TStyleSlider::AddItem(const std::string& caption, const std::string& value, int id)
{
    mItems.push_back(TStyleSliderItem{caption, value, id});
    // A longer list changes the step width, so the thumb moves although the selected index stays.
    UpdateScale();
    return 0;
}

int TStyleSlider::SelectValue(const std::string& value, int id)
{
    // Without items there is nothing to match, and the position is left alone.
    if (mItems.empty())
        return -1;
    // The first round searches. If nothing matches, the item is added and the second round finds
    // it, so an unlisted value can still be shown: "75" appears with the caption "*75", or id 75
    // as "_75" when matching by id.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < GetItemCount(); ++i) {
            const TStyleSliderItem& item = mItems[static_cast<size_t>(i)];
            if (mMatchByValue != 0 ? item.mValue == value : item.mId == id) {
                MoveTo(i, true, false);
                return 0;
            }
        }
        AddItem(mMatchByValue != 0 ? "*" + value : "_" + std::to_string(id), value, id);
    }
    return 0;
}

int TStyleSlider::SetItemCaption(const std::string& caption, const std::string& value, int id)
{
    for (TStyleSliderItem& item : mItems) {
        if (mMatchByValue != 0 ? item.mValue == value : item.mId == id) {
            item.mCaption = caption;
            return 0;
        }
    }
    return -1;
}

int TStyleSlider::SetItemValue(int index, const std::string& value, int id)
{
    if (index < 0 || index >= GetItemCount())
        return -1;
    // Changes the list only: the bound parameter is not written, even if this item is the selected
    // one.
    mItems[static_cast<size_t>(index)].mValue = value;
    mItems[static_cast<size_t>(index)].mId = id;
    return 0;
}

std::string TStyleSlider::GetSelectedValue() const
{
    return mItems.empty() ? std::string() : mItems[static_cast<size_t>(mIndex)].mValue;
}

// Without items the position serves as the id.
int TStyleSlider::GetSelectedId() const { return mItems.empty() ? mIndex : mItems[static_cast<size_t>(mIndex)].mId; }

void TStyleSlider::RefreshFromParameter()
{
    wsfwk_sdl2::TAppParam* param = GetParam();
    // Both forms of the value are passed, as mMatchByValue decides which of them is compared.
    if (param != nullptr)
        SelectValue(param->GetValue(), static_cast<int>(param->AsInt(0)));
}

// ---------------------------------------------------------------- restrictions

void TStyleSlider::UpdateRestrictions(wsfwk_sdl2::TAppParam* param, int flags)
{
    // The base goes first, so the state read below is the one it leaves behind.
    TDBParamControl::UpdateRestrictions(param, flags);
    // The two bits are independent: 8 takes over the restriction state, which also decides whether
    // arrows and thumb show, and 1 takes over the parameter's value.
    if ((flags & 8) != 0) {
        SetVisibleWithCaptions(GetRestrictionState() != RS_HIDDEN);
        mLayoutDirty = true;
    }
    if ((flags & 1) != 0)
        RefreshFromParameter();
}

void TStyleSlider::SetVisibleWithCaptions(bool visible)
{
    // The caption labels are not children of the slider, so they do not vanish with it and are
    // switched by hand.
    setVisible(visible);
    if (mpCaptionLine1 != nullptr)
        mpCaptionLine1->setVisible(visible);
    if (mpCaptionLine2 != nullptr)
        mpCaptionLine2->setVisible(visible);
}

bool TStyleSlider::IsDrawable()
{
    return GetRestrictionState() != RS_HIDDEN && stylecomp::IsVisibleInAll(this);
}

// ---------------------------------------------------------------- appearance

void TStyleSlider::SetCaption(const std::string& text)
{
    TStyleLabel* l1 = mpCaptionLine1;
    TStyleLabel* l2 = mpCaptionLine2;
    if (l1 == nullptr)
        return;
    const int Y = getY();
    const int H = getHeight();
    l1->setAlignment(gcn::Graphics::RIGHT);
    l1->SetText(text + " ", 0);
    // Measured without the trailing space, which only keeps the right-aligned text off the edge.
    // Without a font the width is 0 and the caption stays on one line.
    const int w = l1->getFont() != nullptr ? l1->getFont()->getWidth(text) : 0;
    if (w <= l1->getWidth()) {
        l1->setY(Y + H / 2 - l1->getHeight() / 2);
        if (l2 != nullptr)
            l2->SetText("", 0);
        return;
    }
    // Split at the middle space (counted after the first character).
    std::vector<size_t> spaces;
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] == ' ')
            spaces.push_back(i);
    // n is the number of words, and the first line gets the larger half. "Maximum stake per game"
    // has 3 spaces, so n = 4 and k = 2: it breaks at the second space into "Maximum stake" and
    // "per game". With three words the first line gets two. Without a space there is no split, and
    // the second line is emptied.
    const size_t n = spaces.size() + 1;
    const size_t k = (n + 1) / 2;
    const bool split = k >= 1 && k <= spaces.size();
    const size_t s = split ? spaces[k - 1] : text.size();
    if (l2 != nullptr) {
        l2->setAlignment(gcn::Graphics::RIGHT);
        l2->SetText(split ? MyUtils::TrimCopy(text.substr(s + 1)) + " " : std::string(), 0);
        l2->setY(Y + H / 2 - 2);
    }
    l1->SetText(MyUtils::TrimCopy(text.substr(0, s)) + " ", 0);
    // The two labels overlap by 4 pixels around the slider's middle. With Y = 100, H = 40 and
    // labels 20 high, the first spans 102 to 122 and the second starts at 118.
    l1->setY(Y + H / 2 - l1->getHeight() + 2);
}

void TStyleSlider::SetCaptionColor(const gcn::Color& colour)
{
    if (mpCaptionLine1 == nullptr)
        return;
    mpCaptionLine1->SetColor(colour);
    if (mpCaptionLine2 != nullptr)
        mpCaptionLine2->SetColor(colour);
}

void TStyleSlider::SetValueVisible(bool on)
{
    mShowValue = on;
    if (mpValueLabel != nullptr)
        mpValueLabel->setVisible(on);
    // The thumb's shape depends on whether the value shows, so the layout has to be done again.
    mLayoutDirty = true;
}

void TStyleSlider::SetArrowsVisible(bool on)
{
    // A wish only: drawLogic shows the arrows if the slider can also be edited.
    mShowArrows = on;
    mLayoutDirty = true;
}

void TStyleSlider::SetEnabled(bool on)
{
    // Arrows and thumb are shown only on an enabled slider, so their visibility must be worked out
    // again.
    mLayoutDirty = true;
    setEnabled(on);
}

TStyleButton2* TStyleSlider::MakeButton(TStyleButton2* button, gcn::Image* normal, gcn::Image* pressed,
                                        gcn::Image* disabled, gcn::Image* highlight, int x, int yCentre)
{
    // The same function creates a button and gives an existing one new images, so the caller must
    // store the returned pointer.
    const bool created = button == nullptr;
    if (created) {
        button = new TStyleButton2("", gcn::Color(255, 255, 255), "");
    }
    if (normal != nullptr)
        button->setSize(normal->getWidth(), normal->getHeight());
    button->SetImageNormal(normal);
    button->SetImagePressed(pressed);
    // Without a highlight image the pressed one takes its place.
    button->SetImageHighlight(highlight != nullptr ? highlight : pressed);
    button->SetImageDisabled(disabled);
    // yCentre is the height to centre in, not a middle line: 60 and a button 40 high give 10.
    const int y = (yCentre - button->getHeight()) / 2;
    if (created)
        add(button, x, y);
    else
        button->setPosition(x, y);
    return button;
}

void TStyleSlider::SetThumbImages(gcn::Image* normal, gcn::Image* pressed, gcn::Image* disabled,
                                  gcn::Image* highlight)
{
    const bool created = mpThumb == nullptr;
    mpThumb = MakeButton(mpThumb, normal, pressed, disabled, highlight, 0, getHeight());
    // Remembered because drawLogic may flatten the thumb to a bar and needs this height to undo
    // it.
    mThumbNaturalHeight = mpThumb->getHeight();
    mLayoutDirty = true;
    mpThumb->setX(ThumbXForIndex(0));
    if (created) {
        mpThumb->setMouseHitMode(gcn::HIT_NOTHING);   // presses on the thumb reach the slider
        mpThumb->addMouseListener(this);
    }
    UpdateScale();
}

void TStyleSlider::SetArrowImages(bool left, gcn::Image* normal, gcn::Image* pressed, gcn::Image* disabled,
                                  gcn::Image* highlight)
{
    // A reference to the member, so a newly made button is stored in the slider itself.
    TStyleButton2*& arrow = left ? mpLeftArrow : mpRightArrow;
    const bool created = arrow == nullptr;
    arrow = MakeButton(arrow, normal, pressed, disabled, highlight, 0, getHeight());
    // Flush with the right edge: a slider 300 wide and an arrow 40 wide give 260.
    if (!left)
        arrow->setX(getWidth() - arrow->getWidth());
    // Registered once, at creation; doing it at each change of images could make one press step
    // several times.
    if (created)
        arrow->addActionListener(this);
    UpdateScale();
}

// ---------------------------------------------------------------- element

void TStyleSlider::SetSelected(bool selected)
{
    for (TStyleButton2* b : {mpThumb, mpLeftArrow, mpRightArrow})
        if (b != nullptr)
            b->SetSelected(selected);
}

// SetSelected keeps the three buttons alike, so the thumb answers for them.
bool TStyleSlider::IsSelected() { return mpThumb != nullptr && mpThumb->IsSelected(); }

// ---------------------------------------------------------------- frame

void TStyleSlider::drawLogic(gcn::Graphics* /*graphics*/)
{
    if (!IsDrawable())
        return;
    // Done before the layout test, so a refresh that marks the layout dirty is laid out in this
    // same pass.
    ApplyPendingRefresh();
    if (mLayoutDirty) {
        const int thumbWidth = mpThumb != nullptr ? mpThumb->getWidth() : 0;
        const int leftWidth = mpLeftArrow != nullptr ? mpLeftArrow->getWidth() : 0;
        // With arrows 40 and a thumb 30 wide the track starts at 40 + 20 = 60, without arrows at
        // 15 + 1 = 16. The same margin is kept on the right, so a slider 300 wide has a track of
        // 180 or 268 pixels.
        mTrackStart = mShowArrows ? leftWidth + (2 * thumbWidth) / 3 : thumbWidth / 2 + 1;
        mTrackLength = getWidth() - 2 * mTrackStart;
        // Short tracks lose the thumb first: 40 pixels still show the track but no thumb.
        const bool thumbShown = mTrackLength >= 50;
        mShowTrack = mTrackLength >= 30;
        const bool editable = isEnabled() && GetRestrictionState() == RS_EDITABLE;
        if (mpLeftArrow != nullptr)
            mpLeftArrow->setVisible(editable && mShowArrows);
        if (mpRightArrow != nullptr)
            mpRightArrow->setVisible(editable && mShowArrows);
        if (mpThumb != nullptr)
            mpThumb->setVisible(editable && thumbShown);
        // The value stands between the arrows where they show: under them its ends could not be read.
        // There the track's box is drawn from arrow to arrow and the value stands inside it, a few
        // pixels in from its edges: a value wider than the box is shrunk into it, not drawn over its
        // edges onto the panel.
        // In that box the thumb runs as a bar right under the value's line: as a block of the box's
        // height it stood on the value's letters ("999.999.999 Credits", "Balance MONEY/CREDIT"
        // read through it). Line and bar keep to the box's top, as the setup pages stack their
        // selectors closer than they are high and the next one's box covers this one's foot.
        const bool arrows = editable && mShowArrows && mpLeftArrow != nullptr && mpRightArrow != nullptr;
        int valueY = 0;
        int valueHeight = getHeight();
        if (mpThumb != nullptr) {
            gcn::Image* track = GetBackgroundImage();
            const int boxHeight = track != nullptr ? std::min(getHeight(), track->getHeight()) : getHeight();
            const int boxTop = (getHeight() - boxHeight) / 2;
            const gcn::Font* font = mpValueLabel != nullptr && mpValueLabel->getFont() != nullptr
                                        ? mpValueLabel->getFont()
                                        : getFont();
            const int line = font != nullptr ? font->getHeight() : boxHeight / 2;
            const int bar = std::max(kThumbBarLeast, boxHeight / kThumbBarShare);
            // The bar is used only if line, bar and 2 spare pixels fit. A box of 40 has a bar of
            // 8: a line of 24 needs 34 and fits, with the value at 2 and the bar from 25 to 33
            // when the slider is 40 high too. A line of 32 needs 42, so the thumb gets its natural
            // height back.
            if (arrows && mShowValue && thumbShown && line + bar + 2 <= boxHeight) {
                // The line's own room above the capitals keeps them off the box's top edge; the
                // bar takes the room of the descenders' last pixel.
                valueY = boxTop + 2;
                valueHeight = line;
                mpThumb->setHeight(bar);
                mpThumb->setY(valueY + line - 1);
            } else if (mThumbNaturalHeight > 0) {
                mpThumb->setHeight(mThumbNaturalHeight);
                mpThumb->setY((getHeight() - mThumbNaturalHeight) / 2);
            }
        }
        if (mpValueLabel != nullptr) {
            // Gap 2 plus inset 3 make 5: arrows 40 wide in a slider of 300 leave the value 210
            // pixels, starting at 45.
            const int inset = arrows ? kValueBoxGap + kValueInset : 0;
            const int left = arrows ? leftWidth + inset : 0;
            const int right = arrows ? mpRightArrow->getWidth() + inset : 0;
            const int width = std::max(0, getWidth() - left - right);
            // Compared first, so that an unchanged box does not cause a new rendering of the text.
            if (mpValueLabel->getX() != left || mpValueLabel->getWidth() != width ||
                mpValueLabel->getY() != valueY || mpValueLabel->getHeight() != valueHeight) {
                mpValueLabel->setPosition(left, valueY);
                mpValueLabel->setWidth(width);
                mpValueLabel->setHeight(valueHeight);
                mpValueLabel->Invalidate();   // a new box alone waits for the next rendering
            }
        }
        // Comes after the track was measured, as the step width and the thumb's place are worked
        // out from it.
        UpdateScale();
        mLayoutDirty = false;
    }
    // Without items the position is shown counted from 1, although ValueAt gives the same position
    // counted from 0.
    if (mShowValue && mpValueLabel != nullptr)
        mpValueLabel->SetText(mItems.empty() ? std::to_string(mIndex + 1)
                                             : mItems[static_cast<size_t>(mIndex)].mCaption,
                              0);
}

void TStyleSlider::draw(gcn::Graphics* graphics)
{
    if (!IsDrawable())
        return;
    if (getFont() != nullptr)
        graphics->setFont(getFont());
    if (mpCaptionLine1 != nullptr) {
        // The labels' own colours are remembered before the lines below can turn them red for an
        // edited parameter.
        if (IsBlack(mCaptionColor1)) {
            mCaptionColor1 = mpCaptionLine1->getForegroundColor();
            if (mpCaptionLine2 != nullptr)
                mCaptionColor2 = mpCaptionLine2->getForegroundColor();
        }
        wsfwk_sdl2::TAppParam* param = GetParam();
        const bool modified = param != nullptr && param->IsEdited();
        const gcn::Color red(255, 0, 0, 255);
        mpCaptionLine1->SetColor(modified ? red : mCaptionColor1);
        if (mpCaptionLine2 != nullptr)
            mpCaptionLine2->SetColor(modified ? red : mCaptionColor2);
        // The labels are rendered anew only when the edited state changes, not at every frame.
        if (modified != mShowedModified) {
            mpCaptionLine1->Invalidate();
            if (mpCaptionLine2 != nullptr)
                mpCaptionLine2->Invalidate();
        }
        mShowedModified = modified;
    }
    auto* textureGraphics = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    gcn::Image* track = GetBackgroundImage();
    if (mShowTrack && track != nullptr && textureGraphics != nullptr) {
        const int y = (getHeight() - track->getHeight()) / 2;
        const bool arrows = mpLeftArrow != nullptr && mpLeftArrow->isVisible() && mpRightArrow != nullptr &&
                            mpRightArrow->isVisible();
        // Neither arrows nor thumb show in this state, so the track runs over the whole width less
        // 10 pixels on either side.
        if (!isEnabled() || GetRestrictionState() == RS_RESTRICTED) {
            textureGraphics->drawImage(track, 0, 0, 10, y, getWidth() - 20, track->getHeight(), 0.0, true);
        } else if (arrows) {
            // The value's box: from arrow to arrow, the thumb's way inside it.
            const int left = mpLeftArrow->getWidth() + kValueBoxGap;
            // With arrows 40 wide in a slider of 300 the box starts at 42 and is 216 wide; it ends
            // at 258, 2 pixels before the right arrow.
            const int width = getWidth() - left - mpRightArrow->getWidth() - kValueBoxGap;
            textureGraphics->drawImage(track, 0, 0, left, y, width, track->getHeight(), 0.0, true);
        } else {
            textureGraphics->drawImage(track, 0, 0, mTrackStart, y, mTrackLength, track->getHeight(), 0.0, true);
        }
    }
    // Drawn after the track, which would otherwise cover the thumb, the value and the arrows.
    drawChildren(graphics);
    if (GetRestrictionState() == RS_RESTRICTED && mpLockImage != nullptr && mpValueLabel != nullptr) {
        gcn::Rectangle b;
        // The lock follows the end of the value's text, so it moves with the length of the value.
        mpValueLabel->getTextBounds(b, 0, 1, 0, TStyleLabel::kLastBox);
        graphics->drawImage(mpLockImage, b.x + b.width, (getHeight() - mpLockImage->getHeight()) / 2);
    }
}

// ---------------------------------------------------------------- input

int TStyleSlider::IndexAtTrackPixel(float p) const
{
    if (mTrackLength <= 0)
        return 0;
    // The reverse of ThumbXForIndex, to the nearest position: with five positions on 200 pixels,
    // pixel 120 gives 2.4 and so 2, pixel 130 gives 2.6 and so 3.
    const float i = std::round(static_cast<float>(mMaxIndex) * p / static_cast<float>(mTrackLength));
    // A point beside the track counts as its nearer end.
    return std::clamp(static_cast<int>(i), 0, mMaxIndex);
}

void TStyleSlider::mousePressed(gcn::MouseEvent& event)
{
    if (GetRestrictionState() != RS_EDITABLE) {
        ShowRestrictionMessage();
        return;
    }
    if (EditRefused())   // disabled while bound
        return;
    int sx = 0, sy = 0, ax = 0, ay = 0;
    if (event.getSource() != nullptr)
        event.getSource()->getAbsolutePosition(sx, sy);
    getAbsolutePosition(ax, ay);
    // The event counts from its source, which may be a child: a source at 150, a slider at 100 and
    // an event at 10 give x = 60.
    const int x = event.getX() + sx - ax;
    if (mpThumb != nullptr)
        mpThumb->mousePressed(event);
    // The arrows report through action. Returning before mPressed is set keeps this press from
    // starting a drag or being completed by mouseReleased.
    if (mShowArrows && (x < mTrackStart || x >= mTrackStart + mTrackLength))
        return;
    mPressed = true;
    // A press on the thumb leaves the index alone, so taking hold of it does not make the value
    // jump.
    if (mpThumb != nullptr && x >= mpThumb->getX() && x < mpThumb->getX() + mpThumb->getWidth()) {
        if (mFireOnPress)
            distributeActionEvent();
    } else {
        const int i = IndexAtTrackPixel(static_cast<float>(x - mTrackStart));
        const std::string v = ValueAt(i);
        const std::string c = Constrained(v);
        // A forbidden position leads to the item holding the constrained value instead, and in
        // that case no action is sent.
        if (c == v)
            MoveTo(i, true, mFireOnPress);
        else
            SelectItemWithValue(c);
    }
    requestFocus();
}

void TStyleSlider::mouseReleased(gcn::MouseEvent& event)
{
    if (GetRestrictionState() != RS_EDITABLE)
        return;
    // The index stays the same, so this serves to place the thumb and to send the action for a
    // press the slider had accepted.
    MoveTo(mIndex, true, mPressed && mFireOnRelease);
    mDragOffset = -1;
    if (mPressed) {
        mPressed = false;
        stylecomp::PlaySound(mSound);
        if (mpThumb != nullptr)
            mpThumb->mouseReleased(event);
        // Called at the end of each accepted press, even if the index did not change.
        if (mOnChange)
            mOnChange(mIndex);
    }
}

void TStyleSlider::keyReleased(gcn::KeyEvent& event)
{
    if (event.getKey().getValue() != kGestureKey)
        return;
    // A gesture counts only after mousePressed has accepted the press that began it.
    if (!isEnabled() || GetRestrictionState() != RS_EDITABLE || !mPressed)
        return;
    const TouchGesture* g = gcn::TKeyEvent::GestureOf(event);
    if (g == nullptr)
        return;
    int X = 0, Y = 0;
    getAbsolutePosition(X, Y);
    if (g->phase == TouchGesture::PRESSED) {
        if (mShowArrows && (g->startX <= X + mTrackStart || g->startX >= X + mTrackStart + mTrackLength))
            return;
        // Where the touch began, in pixels along the track. A value of 0 or more means a drag is
        // on, and -1 ends it.
        mDragOffset = std::max(0, g->startX - X - mTrackStart);
    } else if (g->phase == TouchGesture::RELEASED) {
        mDragOffset = -1;
    } else if (mDragOffset >= 0) {
        // The movement is added to the starting point and kept on the track: begun at 60 and moved
        // by 55 gives 115, which on 200 pixels with five positions is 2.3 and so index 2.
        const int p = std::clamp(mDragOffset + g->totalX, 0, std::max(0, mTrackLength));
        const int i = IndexAtTrackPixel(static_cast<float>(p));
        const int thumbX = mTrackStart + p - (mpThumb != nullptr ? mpThumb->getWidth() / 2 : 0);
        // Within one position the thumb still follows the finger, while the index stays.
        if (i == mIndex) {
            if (mpThumb != nullptr)
                mpThumb->setX(thumbX);
        } else {
            const std::string v = ValueAt(i);
            // Over a forbidden position neither thumb nor index moves, so the thumb waits at its
            // last allowed place.
            if (Constrained(v) == v) {
                if (mpThumb != nullptr)
                    mpThumb->setX(thumbX);
                // The thumb already stands under the finger, so it is not moved again. The
                // parameter and mOnChange follow the drag; the action waits for the release.
                MoveTo(i, false, false);
            }
        }
    }
}

void TStyleSlider::action(const gcn::ActionEvent& event)
{
    if (GetRestrictionState() != RS_EDITABLE || !isEnabled())
        return;
    const std::string& id = event.getId();
    const bool oskel = LayoutVariant == kOskelLayout;
    if (id == "btnBlack" || id == "btnRed") {
        // Undoes the swap of the constructor: normally "btnBlack" is the right arrow and steps up,
        // in the other layout "btnRed" is.
        if ((id == "btnBlack") != oskel)
            SelectNext();
        else
            SelectPrevious();
        stylecomp::PlaySound(mSound);
    }
}
