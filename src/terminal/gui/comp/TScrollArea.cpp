/*
 * Shows a window onto a taller container and moves that container up and down. One offset,
 * mScroll, is changed by touch drags, by focus moving between children and by callers of
 * SetScroll; drawLogic turns it into the content's negative y. The bar is computed from the same
 * offset whenever it is drawn or hit, so the two agree. A press notes either where the thumb was
 * grabbed or the offset at that moment, and later moves of the gesture are measured from that
 * note, so they have no effect without it.
 */
#include "gui/comp/TScrollArea.h"

#include "gui/TouchGesture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TKeyEvent.h"

#include <guichan/color.hpp>
#include <guichan/event.hpp>
#include <guichan/graphics.hpp>
#include <guichan/key.hpp>
#include <guichan/keyevent.hpp>

#include <algorithm>
#include <cmath>

TScrollArea::TScrollArea(gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr)
{
    setTabInEnabled(true);
    setFocusable(true);
    // The content starts with height 0, so nothing scrolls until SetContentHeight is called;
    // adding children does not make it grow.
    mContent = std::make_unique<TStyleContainer>(this, 0, 0, width, 0, nullptr);
    mContent->setOpaque(false);
    mContent->setMouseHitMode(gcn::HIT_CHILDREN_ONLY);
}

TScrollArea::~TScrollArea()
{
    // The children are not owned and may outlive the area, so they must forget it as a focus
    // listener. The content is emptied and taken out before its unique_ptr destroys it.
    for (gcn::Widget* child : mChildren)
        child->removeFocusListener(this);
    mContent->clear();
    remove(mContent.get());
}

void TScrollArea::Add(gcn::Widget* widget)
{
    if (widget != nullptr)
        Add(widget, widget->getX(), widget->getY());
}

void TScrollArea::Add(gcn::Widget* widget, int x, int y)
{
    if (widget == nullptr)
        return;
    mContent->add(widget, x, y);
    // Adding the same widget again must not register the listener twice, hence the check on the
    // set's insert.
    if (mChildren.insert(widget).second)
        widget->addFocusListener(this);
}

void TScrollArea::Clear()
{
    for (gcn::Widget* child : mChildren)
        child->removeFocusListener(this);
    mContent->clear();
    mChildren.clear();
}

void TScrollArea::SetContentHeight(int height) { mContent->setHeight(height); }

int TScrollArea::GetContentHeight() const { return mContent->getHeight(); }

void TScrollArea::SetWidth(int width)
{
    setWidth(width);
    mContent->setWidth(width);
}

int TScrollArea::MaxScroll() const { return std::max(0, GetContentHeight() - getHeight()); }

void TScrollArea::SetScroll(int value, int mode)
{
    switch (mode) {
    // With a content of 500 in an area of 200, a value of 400 ends at 300.
    case kModeOffset:
        // A content no taller than the area stays at 0.
        mScroll = std::max(0, std::min(GetContentHeight() - getHeight(), value));
        break;
    case kModeThumb: {
        // With a height of 202 the track has 200 steps; position 50 of a largest offset of 300
        // gives 75. An area too low to have a track goes to 0, which also avoids dividing by zero.
        const int track = getHeight() - 2;
        if (track <= 0) {
            mScroll = 0;
            break;
        }
        const int p = std::max(0, std::min(track, value));
        mScroll = static_cast<int>(
            std::roundf(static_cast<float>(MaxScroll()) * static_cast<float>(p) / static_cast<float>(track)));
        break;
    }
    // The percentage is of the whole content, not of the scroll range: 90 percent of 500 is 450,
    // which the offset mode then limits to 300 in an area of 200.
    case kModePercent: SetScroll(value * GetContentHeight() / 100, kModeOffset); break;
    default: break;
    }
}

void TScrollArea::drawLogic(gcn::Graphics* /*graphics*/)
{
    // The children's own step is run by the GUI object; here only the clamp and the content's place.
    mScroll = std::max(0, std::min(GetContentHeight() - getHeight(), mScroll));
    mContent->setY(-mScroll);
}

int TScrollArea::ThumbHeight() const
{
    const int h = getHeight();
    const int content = GetContentHeight();
    // An empty content counts as fully shown, which avoids dividing by zero. A height of 202 over
    // a content of 505 gives a thumb of 80.
    const float shown = content > 0 ? std::min(1.0f, static_cast<float>(h) / static_cast<float>(content)) : 1.0f;
    return std::max(10, static_cast<int>(std::roundf(static_cast<float>(h - 2) * shown)));
}

int TScrollArea::ThumbTop() const
{
    const int max = MaxScroll();
    const float part = max > 0 ? static_cast<float>(mScroll) / static_cast<float>(max) : 0.0f;
    // The thumb keeps one pixel free at both ends. With height 202, thumb 80 and the content
    // scrolled halfway, the top is 120 / 2 + 1 = 61.
    return static_cast<int>(std::roundf(static_cast<float>(getHeight() - 2 - ThumbHeight()) * part)) + 1;
}

gcn::Rectangle TScrollArea::GetTrack() const
{
    return gcn::Rectangle(getWidth() - mBarWidth - 2, 0, mBarWidth + 2, getHeight());
}

gcn::Rectangle TScrollArea::GetThumb() const
{
    return gcn::Rectangle(getWidth() - mBarWidth - 1, ThumbTop(), mBarWidth, ThumbHeight());
}

bool TScrollArea::HasBar() const { return GetContentHeight() > getHeight() || mAlwaysShowBar; }

void TScrollArea::draw(gcn::Graphics* graphics)
{
    if (!isVisible())
        return;
    auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    // The area's alpha is scaled by the one already set, so nested fades multiply: 128 inside 128
    // gives 64. The outer value is put back at the end for whatever is drawn next.
    const int outer = textures != nullptr ? textures->getAlpha() : 255;
    if (textures != nullptr)
        textures->setAlpha(static_cast<int>(mAlpha * outer / 255.0));
    TStyleContainer::draw(graphics);
    if (HasBar()) {
        const int a = textures != nullptr ? textures->getAlpha() : 255;
        if (textures != nullptr)
            textures->setAlpha(static_cast<int>(a / 255.0 * 200));
        graphics->setColor(gcn::Color(0, 0, 0, 255));
        graphics->fillRectangle(GetTrack());
        if (textures != nullptr)
            textures->setAlpha(static_cast<int>(a / 255.0 * (IsThumbGrabbed() ? 160 : 100)));
        graphics->setColor(gcn::Color(255, 255, 255, 255));
        graphics->fillRectangle(GetThumb());
    }
    if (textures != nullptr)
        textures->setAlpha(outer);
}

void TScrollArea::focusGained(const gcn::Event& event)
{
    gcn::Widget* child = event.getSource();
    // Scrolls by the least amount that shows the child. A child at y 250 with height 40, in an
    // area of 200 at offset 0, moves the offset to 90.
    if (mChildren.count(child) == 0)
        return;
    if (mScroll > child->getY())
        SetScroll(child->getY(), kModeOffset);
    else if (mScroll + getHeight() < child->getY() + child->getHeight())
        SetScroll(child->getY() + child->getHeight() - getHeight(), kModeOffset);
}

void TScrollArea::keyReleased(gcn::KeyEvent& event)
{
    const TouchGesture* g = gcn::TKeyEvent::GestureStartedIn(event, *this);
    if (g == nullptr)
        return;
    int ax = 0, ay = 0;
    getAbsolutePosition(ax, ay);
    event.consume();
    if (g->phase == TouchGesture::PRESSED) {
        mThumbGrab = -1;
        mOffsetAtPress = -1;
        // Both notes are already cleared here, so a drag over content that fits is consumed but
        // moves nothing.
        if (GetContentHeight() <= getHeight())
            return;
        const int px = g->startX - ax;
        const int py = g->startY - ay;
        if (GetTrack().isPointInRect(px, py)) {
            const gcn::Rectangle thumb = GetThumb();
            if (thumb.isPointInRect(px, py)) {
                mThumbGrab = py - thumb.y;
                mThumbTopAtPress = thumb.y;
            }
        } else {
            mOffsetAtPress = mScroll;
        }
        return;
    }
    if (g->phase == TouchGesture::RELEASED) {
        mThumbGrab = -1;
        mOffsetAtPress = -1;
        return;
    }
    if (!g->IsMoving())
        return;
    const int dy = g->totalY;
    if (std::abs(dy) < mDragThreshold)
        return;
    // Taking the threshold off the distance keeps the content from jumping when the drag begins.
    // With a threshold of 10, a drag of -25 from offset 100 gives 100 + 25 - 10 = 115.
    const int dead = dy < 0 ? mDragThreshold : -mDragThreshold;
    if (IsThumbGrabbed()) {
        // The thumb's top goes where the finger holds it (grab point less the grab offset); its
        // travel (1 .. height - 1 - thumb) is spread over the track positions of mode 1.
        const int travel = getHeight() - 2 - ThumbHeight();
        const int top = mThumbTopAtPress + dy + dead - 1;
        const int track = getHeight() - 2;
        // With height 202 and a thumb of 80, the thumb can travel 120 pixels over 200 track steps,
        // so a top of 60 becomes position 100, the middle.
        SetScroll(travel > 0 ? static_cast<int>(std::lround(static_cast<double>(top) * track / travel)) : 0,
                  kModeThumb);
    } else if (mOffsetAtPress >= 0) {
        SetScroll(mOffsetAtPress - dy - dead, kModeOffset);
    }
}
