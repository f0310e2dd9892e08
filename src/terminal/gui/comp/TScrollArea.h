#pragma once
// A window onto a taller content container: the content is scrolled vertically by a touch drag (no
// fling), a focused child is brought into view, and a translucent bar at the right edge shows where
// the window is. Children go into the content (Add), not into the area itself; the content's own
// empty parts let touches through to what lies under the area.
//
// Scroll bar: the track is the right edge, bar width + 2 wide and the area's height; the thumb is
// bar width wide, at least 10 high, in proportion to the part of the content shown. Drawn when the
// content is taller than the area, or always when asked. A drag on the thumb moves the thumb with
// the finger, by the point where it was grabbed; a press on the track beside the thumb does
// nothing; a drag elsewhere moves the content with the finger, less the first drag-threshold pixels.
//
// Threads: everything on the GUI threads under the GUI lock (drawLogic and draw on the draw thread,
// the touch gestures and focus in the main loop's GUI step).
#include "gui/comp/TStyleContainer.h"

#include <guichan/focuslistener.hpp>
#include <guichan/rectangle.hpp>

#include <memory>
#include <set>

class TScrollArea : public TStyleContainer, public gcn::FocusListener {
public:
    static constexpr int kModeOffset = 0;
    static constexpr int kModeThumb = 1;
    static constexpr int kModePercent = 2;

    TScrollArea(gcn::Container* parent, int x, int y, int width, int height);
    ~TScrollArea() override;

    // Into the content at the widget's own position, or at (x, y); the area follows its focus.
    void Add(gcn::Widget* widget);
    void Add(gcn::Widget* widget, int x, int y);
    void Clear();
    void SetContentHeight(int height);
    int GetContentHeight() const;
    void SetWidth(int width);
    // Mode 0: the offset; 1: the thumb's position along the track (0 .. height - 2); 2: percent of
    // the content height. Kept in 0 .. content height - area height; any other mode does nothing.
    void SetScroll(int value, int mode);
    int GetScroll() const { return mScroll; }
    TStyleContainer* GetContent() const { return mContent.get(); }

    void SetAlwaysShowBar(bool on) { mAlwaysShowBar = on; }
    bool GetAlwaysShowBar() const { return mAlwaysShowBar; }
    void SetAlpha(int alpha) { mAlpha = alpha; }
    int GetAlpha() const { return mAlpha; }
    void SetDragThreshold(int pixels) { mDragThreshold = pixels; }
    int GetDragThreshold() const { return mDragThreshold; }
    // Relative to the area.
    gcn::Rectangle GetTrack() const;
    gcn::Rectangle GetThumb() const;
    bool IsThumbGrabbed() const { return mThumbGrab >= 0; }
    bool HasBar() const;

    void draw(gcn::Graphics* graphics) override;
    void drawLogic(gcn::Graphics* graphics) override;
    void focusGained(const gcn::Event& event) override;
    void focusLost(const gcn::Event& /*event*/) override {}
    void keyReleased(gcn::KeyEvent& event) override;

private:
    int MaxScroll() const;
    int ThumbHeight() const;
    int ThumbTop() const;

    int mScroll = 0;
    int mBarWidth = 15;
    int mThumbGrab = -1;      // press point below the thumb's top while the thumb is dragged
    int mThumbTopAtPress = 0;
    int mOffsetAtPress = -1;  // scroll offset when a content drag began
    bool mAlwaysShowBar = false;
    int mAlpha = 255;
    int mDragThreshold = 10;
    std::unique_ptr<TStyleContainer> mContent;
    std::set<gcn::Widget*> mChildren;
};
