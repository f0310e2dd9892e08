/*
 * A vertical picker that shows its items in a column and marks the one in the middle. mPosition is
 * the fractional index at the centre, while mSelectedIndex is the item reported to the owner.
 * Buttons step the selection at once through SetSelectedIndex; a touch drag moves only the
 * position, and its release picks a whole item and starts the fling towards it. The draw method
 * carries the fling on, plays the sound as items pass and reports when the selection has settled,
 * so a fling makes no progress without drawing.
 */
#include "gui/comp/TListSelect.h"

#include "fwk/app/TApplication.h"
#include "fwk/platform/TimeSource.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/font/BitmapFont.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TKeyEvent.h"
#include "gui/TouchGesture.h"
#include "fwk/platform/TCanvas.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

using wsfwk_sdl2::TCanvas;

namespace {

constexpr int32_t kLayoutOskel = 5;
constexpr int kGestureKey = 10000;
constexpr double kPi = 3.14159265358979323846;

gcn::Image* WrapTexture(SDL_Texture* texture)
{
    if (texture == nullptr)
        return nullptr;
    auto* image = new gcn::SDLTexture(texture, true);
    // This reference belongs to the item; RenderText or the item's destructor gives it back
    // through ReleaseImage.
    gcn::TImage::AddRef(image);
    return image;
}

} // namespace

TListSelectItem::~TListSelectItem() { stylecomp::ReleaseImage(mpImage); }

// A pitch of zero or less becomes 1, because ScrollBy divides by it. Without an application or its
// GUI the widget is not added to the parent and listens to nothing.
TListSelect::TListSelect(gcn::Container* parent, int x, int y, int width, int height, int itemPitch,
                         const std::string& sound)
    : mSound(sound), mItemPitch(itemPitch > 0 ? itemPitch : 1)
{
    mType = "slider";
    if (gApplication == nullptr || gApplication->GetGui() == nullptr)
        return;
    setFrameSize(4);
    setFocusable(true);
    setTabInEnabled(false);
    if (parent != nullptr)
        parent->add(this);
    setPosition(x, y);
    setSize(width, height);
    addActionListener(this);
    addKeyListener(this);
    mFling.SetEasingFunction(&TListSelect::DetentEasing);
}

TListSelect::~TListSelect()
{
    removeActionListener(this);
    removeKeyListener(this);
    mItems.clear();
}

const TListSelectItem* TListSelect::GetItem(int i) const
{
    return i >= 0 && i < GetItemCount() ? mItems[static_cast<size_t>(i)].get() : nullptr;
}

// Drops the old picture first, so when there is no renderer, text or font, or rendering fails, the
// item is left without a picture and with size 0, and draw passes over it. An item added before a
// font is set gets its picture when one of the font setters runs this again.
void TListSelect::RenderText(TListSelectItem& item)
{
    stylecomp::ReleaseImage(item.mpImage);
    item.mpImage = nullptr;
    item.mWidth = 0;
    item.mHeight = 0;
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || item.mText.empty())
        return;
    if (mpTrueTypeFont != nullptr) {
        const SDL_Color c{static_cast<Uint8>(item.mColor.r), static_cast<Uint8>(item.mColor.g),
                          static_cast<Uint8>(item.mColor.b), static_cast<Uint8>(item.mColor.a)};
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(mpTrueTypeFont, item.mText.c_str(), c)) {
            item.mpImage = WrapTexture(TCanvas::CreateTextureFromSurface(renderer, s));
            SDL_FreeSurface(s);
        }
    } else if (mpBitmapFont != nullptr) {
        int32_t w = 0;
        int32_t h = 0;
        item.mpImage = WrapTexture(mpBitmapFont->RenderText(renderer, item.mText, &w, &h, 4));
    }
    if (item.mpImage != nullptr) {
        item.mWidth = item.mpImage->getWidth();
        item.mHeight = item.mpImage->getHeight();
    }
}

std::unique_ptr<TListSelectItem> TListSelect::CreateItem(const std::string& text, gcn::Image* image,
                                                         const gcn::Color& colour)
{
    auto item = std::make_unique<TListSelectItem>();
    item->mText = text;
    item->mColor = colour;
    // Marks the items that a font change has to render again; a picture given by the caller stays
    // as it is.
    item->mFromText = image == nullptr;
    if (image != nullptr) {
        // The item takes a reference of its own, since its destructor releases one for given and
        // rendered pictures alike.
        stylecomp::AddImageRef(image);
        item->mpImage = image;
        item->mWidth = image->getWidth();
        item->mHeight = image->getHeight();
    } else {
        RenderText(*item);
    }
    return item;
}

void TListSelect::AddItem(const std::string& text, gcn::Image* image, const gcn::Color& colour)
{
    mItems.push_back(CreateItem(text, image, colour));
}

void TListSelect::InsertItem(int index, const std::string& text, gcn::Image* image, const gcn::Color& colour)
{
    // An index past the end appends and a negative one inserts at the front. The selection keeps
    // its number, not its item: with 2 selected, an insert at 0 makes 2 the item that was 1. The
    // same goes for RemoveItem.
    index = std::clamp(index, 0, GetItemCount());
    mItems.insert(mItems.begin() + index, CreateItem(text, image, colour));
}

void TListSelect::RemoveItem(int index)
{
    if (index >= 0 && index < GetItemCount())
        mItems.erase(mItems.begin() + index);
}

void TListSelect::Clear()
{
    mItems.clear();
    mPosition = 0.0f;
    mSelectedIndex = -1;
}

// Jumps without animation and does not clamp, so the caller passes a valid index. Both callbacks
// run one after the other, and only when the index changes; the members already hold the new value
// by then.
void TListSelect::SetSelectedIndex(int index)
{
    const int previous = mSelectedIndex;
    mSelectedIndex = index;
    mPosition = static_cast<float>(index);
    if (index != previous) {
        if (mOnSelectionChanged)
            mOnSelectionChanged(index);
        if (mOnSelectionSettled)
            mOnSelectionSettled(index);
    }
    // Keeps draw from playing the scroll sound for a selection that was set directly.
    mLastSoundIndex = index;
}

// At the last item the index stays the same, so no callback runs: with 4 items and 3 selected,
// min(4, 3) is 3.
void TListSelect::SelectNext() { SetSelectedIndex(std::min(mSelectedIndex + 1, GetItemCount() - 1)); }

void TListSelect::SelectPrevious() { SetSelectedIndex(std::max(mSelectedIndex - 1, 0)); }

void TListSelect::Step(int direction)
{
    if (direction > 0)
        SelectNext();
    else
        SelectPrevious();
}

// Moving down by positive pixels shows earlier items: with a pitch of 40, 20 pixels take position
// 2.0 to 1.5. The selected index is left alone, so a drag reports nothing until its release.
void TListSelect::ScrollBy(int pixels)
{
    mPosition -= static_cast<float>(pixels) / static_cast<float>(mItemPitch);
    mPosition = std::max(mPosition, 0.0f);
    mPosition = std::min(mPosition, static_cast<float>(GetItemCount() - 1));
}

void TListSelect::SetTrueTypeFont(TTF_Font* font)
{
    mpBitmapFont = nullptr;
    mpTrueTypeFont = font;
    for (auto& item : mItems) {
        if (item->mFromText)
            RenderText(*item);
    }
}

// Pass closeTrueType only when nothing else uses that font, as it is closed here. The pictures
// already rendered do not need it, and those made from text are rendered again with the new font.
void TListSelect::SetBitmapFont(BitmapFont* font, bool closeTrueType)
{
    if (closeTrueType && mpTrueTypeFont != nullptr)
        TTF_CloseFont(mpTrueTypeFont);
    mpTrueTypeFont = nullptr;
    mpBitmapFont = font;
    for (auto& item : mItems) {
        if (item->mFromText)
            RenderText(*item);
    }
}

void TListSelect::SetKeyLight(uint8_t state)
{
    // Compares the requested state, not the one shown: if only the action id has changed since,
    // the same state posts nothing.
    if (state == mKeyLightState)
        return;
    mKeyLightState = state;
    uint32_t shown = state;
    // State 0 leaves the choice to the widget: 1 while its action id is not the disabled one, else
    // 0. Other states are posted as they are.
    if (state == 0)
        shown = getActionEventId() != stylecomp::kDisabledActionId ? 1u : 0u;
    stylecomp::PostKeyLight(shown, mKeyIndex);
}

bool TListSelect::IsShown() { return stylecomp::IsVisibleInAll(this); }

// Shapes the fling so that it lingers at whole items and hurries between them. The sine power
// covers about 0.54 of the way in the first tenth of the time and then slows down. The result is
// again a fraction of the way from start to target.
float TListSelect::DetentEasing(const TAnimation& animation, float progress)
{
    const double a = animation.GetFrom();
    const double b = animation.GetTo();
    const double s = std::pow(std::sin(0.5 * kPi * progress), 0.33);
    const double v = a + (b - a) * s;
    if (b == a)
        return static_cast<float>(v);
    // m is the midpoint between two items and e the distance from it, -0.5 to 0.5. At a whole item
    // g is 1 and the value stays; at the midpoint g is 0. In between it is pulled to the nearer
    // item: 2.25 gives e = -0.25, g of about 0.74 and a result near 2.13.
    const double m = std::floor(v) + 0.5;
    const double e = v - m;
    const double g = std::pow(1.0 - std::cos(kPi * e), 0.25);
    const double detent = e < 0 ? m - g / 2 : m + g / 2;
    return static_cast<float>((detent - a) / (b - a));
}

void TListSelect::Settled()
{
    if (mOnSelectionSettled)
        mOnSelectionSettled(mSelectedIndex);
}

void TListSelect::keyReleased(gcn::KeyEvent& event)
{
    if (event.getKey().getValue() != kGestureKey)
        return;
    const TouchGesture* g = gcn::TKeyEvent::GestureOf(event);
    if (g == nullptr)
        return;
    const int n = GetItemCount();
    const int A = mArrowBandHeight;
    int X = 0;
    int Y = 0;
    getAbsolutePosition(X, Y);
    // Leaves out the arrow bands and a margin: with a height of 300 and bands of 30 it runs from
    // 40 to 250. Only the start of the gesture is tested, so a drag may leave the area and still
    // scroll.
    const gcn::Rectangle area(X, Y + A + 10, getWidth(), getHeight() - 2 * (A + 10) - 10);
    if (!area.isPointInRect(g->startX, g->startY))
        return;
    event.consume();
    const int64_t now = MyUtils::GetTicks();
    if (g->phase == TouchGesture::PRESSED) {
        if (mFling.GetStateAt(now) == TAnimation::RUNNING) {
            // Touching a running fling catches the list where it is seen; mPosition already holds
            // the fling's end.
            mPosition = std::clamp(mFling.GetValueAt(now), 0.0f, static_cast<float>(std::max(0, n - 1)));
            mFling.Finish();
        }
        mTouchDragging = true;
    } else if (g->phase == TouchGesture::RELEASED) {
        if (mTouchDragging && n > 0) {
            ScrollBy(g->moveY);
            double d = -(g->speedY) * static_cast<double>(kFlingMs) * 0.001 / (2.0 * getHeight());
            // Lets the target reach n, one past the last item: with 10 items at position 7, d is
            // at most 3 and the target 10. The selection is clamped to 9, and draw ends the fling
            // when it gets there.
            d = std::clamp(static_cast<double>(static_cast<float>(d)), -static_cast<double>(mPosition),
                           static_cast<double>(n) - mPosition);
            const float target = std::round(mPosition + static_cast<float>(d));
            // Takes its start from mPosition, so it has to come before mPosition is set to the
            // end. The time grows with the distance: half the list's items take half of kFlingMs.
            mFling.Retarget(mPosition, target, static_cast<int64_t>(std::fabs(d) * kFlingMs / n), 0);
            const float clamped = std::clamp(target, 0.0f, static_cast<float>(n - 1));
            mPosition = clamped;
            const int index = static_cast<int>(clamped);
            if (index != mSelectedIndex) {
                // The change is reported at the release, before the movement is seen; the settled
                // callback follows from draw when the fling is over.
                mSelectedIndex = index;
                if (mOnSelectionChanged)
                    mOnSelectionChanged(index);
            }
            mFling.Start();
        }
        mTouchDragging = false;
    } else if (mTouchDragging) {
        ScrollBy(g->moveY);
    }
}

void TListSelect::action(const gcn::ActionEvent& event)
{
    if (!isEnabled())
        return;
    std::string id = event.getId();
    // In this layout the two buttons swap their directions.
    if (LayoutVariant == kLayoutOskel) {
        if (id == "btnBlack")
            id = "btnRed";
        else if (id == "btnRed")
            id = "btnBlack";
    }
    if (id == "btnBlack")
        Step(1);
    else if (id == "btnRed")
        Step(-1);
    else
        stylecomp::PlaySound(mSound);
}

void TListSelect::draw(gcn::Graphics* base)
{
    if (!isVisible())
        return;
    auto* graphics = dynamic_cast<gcn::SDLTextureGraphics*>(base);
    const int n = GetItemCount();
    float P = mPosition;
    const int64_t now = MyUtils::GetTicks();
    const int32_t state = mFling.GetStateAt(now);
    if (state == TAnimation::RUNNING) {
        float v = mFling.GetValueAt(now);
        if (v < 0.0002f)
            v = 0.0f;
        if (v > static_cast<float>(n - 1) - 0.0002f)
            v = static_cast<float>(n - 1);
        // Arriving at the first or last item ends the fling early, even if its target lies beyond.
        if (!(v > 0.0f && v < static_cast<float>(n - 1))) {
            mFling.Finish();
            mFling.Stop();
            Settled();
        }
        P = std::clamp(v, 0.0f, static_cast<float>(std::max(0, n - 1)));
    } else if (state == TAnimation::FINISHED) {
        mFling.Stop();
        Settled();
    }
    const int r = static_cast<int>(std::lround(P));
    // One sound for each drawing in which the nearest item has changed, however many items went by
    // since the last one.
    if (r != mLastSoundIndex && !mSound.empty()) {
        stylecomp::PlaySound(mSound);
        mLastSoundIndex = r;
    }
    // The fling, callbacks and sound above also run with another kind of graphics; only the
    // painting needs this one.
    if (graphics == nullptr)
        return;
    const int W = getWidth();
    const int H = getHeight();
    const int p = mItemPitch;
    const int A = mArrowBandHeight;
    const gcn::Color remembered = graphics->getColor();
    graphics->setColor(gcn::Color(0, 0, 0, 255));
    graphics->fillRectangle(gcn::Rectangle(0, 0, W, H));
    graphics->setColor(gcn::Color(64, 64, 64, 255));
    graphics->fillRectangle(gcn::Rectangle(1, (H - p) / 2, W - 2, p));
    graphics->setColor(remembered);
    for (int i = 0; i < n; ++i) {
        const TListSelectItem& item = *mItems[static_cast<size_t>(i)];
        // The top of item i, with position P centred: for a height of 300, a pitch of 40 and P =
        // 2, item 2 starts at 130, exactly on the grey band, and item 3 at 170.
        const int y = static_cast<int>(std::lround(H * 0.5f + p * (static_cast<float>(i) - P - 0.5f)));
        if (y < -p || y > H)
            continue;
        // An item without a picture has nothing to draw.
        if (item.mpImage == nullptr)
            continue;
        const int gap = (p - item.mHeight) / 2;
        // Trims the picture to the widget. With a pitch of 40, a picture 30 high and y = -20, the
        // gap is 5, so 15 lines are cut off and the other 15 are drawn from 0. At the bottom, h is
        // limited in the same way.
        const int cut = -std::min(y + gap, 0);
        const int h = std::min(item.mHeight - cut, H - y - gap);
        if (h <= 0)
            continue;
        graphics->drawImage(item.mpImage, 0, cut, (W - item.mWidth) / 2, y + gap + cut, item.mWidth, h);
    }
    // Painted after the items, to cover those that scroll under the arrow bands.
    graphics->setColor(gcn::Color(0, 0, 0, 255));
    graphics->fillRectangle(gcn::Rectangle(1, 1, W - 2, A));
    graphics->fillRectangle(gcn::Rectangle(1, H - A - 1, W - 2, A));
    graphics->setColor(remembered);
    graphics->setColor(gcn::Color(255, 255, 255, 255));
    const int o = (A - 15) / 2;
    // Four passes, each shifted by a pixel, make the arrow lines thicker. Each arrow is 15 high
    // and centred in its band: a band of 35 puts the upper tip at 10 and its base at 25.
    for (int j = -2; j <= 1; ++j) {
        graphics->drawLine((W + 15) / 2 + j, o + 15, W / 2 + j, o);
        graphics->drawLine((W - 15) / 2 + j, o + 15, W / 2 + j, o);
        graphics->drawLine((W - 15) / 2 + j, H - 15 - o, W / 2 + j, H - o);
        graphics->drawLine((W + 15) / 2 + j, H - 15 - o, W / 2 + j, H - o);
    }
    graphics->setColor(gcn::Color(164, 164, 164, 255));
    graphics->drawLine(1, A, W - 1, A);
    graphics->drawLine(1, H - A - 1, W - 1, H - A - 1);
    // The frame comes last so that nothing covers it. Its colour follows mSelected, a flag of the
    // whole widget and not the selected item.
    graphics->setColor(mSelected ? gcn::Color(255, 0, 0, 255) : gcn::Color(255, 255, 255, 255));
    graphics->drawRectangle(gcn::Rectangle(0, 0, W, H));
}
