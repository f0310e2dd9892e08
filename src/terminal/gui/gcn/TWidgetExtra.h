#pragma once
// What the station's widgets add to the widget library's widget: the per-frame drawing-logic step,
// the mouse hit mode and the view tag. Widgets that need either derive from this beside their library class;
// the station's GUI object (gcn::TGui) finds it on any widget of the tree.
namespace gcn {

class Graphics;

// Which part of a widget a mouse event can hit.
enum MouseHitMode : int {
    HIT_WIDGET_AND_CHILDREN = 0,   // the default
    HIT_CHILDREN_ONLY = 1,
    HIT_NOTHING = 2,               // also what a hidden widget counts as
};

class TWidgetExtra {
public:
    virtual ~TWidgetExtra() = default;
    // Per-frame work on the draw thread, just before the tree is drawn; the GUI object runs it on
    // every visible widget of the tree, parents before their children, with the widget's clip area
    // pushed as for drawing. Containers need not pass it on.
    virtual void drawLogic(Graphics* graphics) {}

    void setMouseHitMode(int mode) { mMouseHitMode = mode; }
    int getMouseHitMode() const { return mMouseHitMode; }

    // The board view a widget of the player screen belongs to: 0 (the board view, the value after
    // construction) or 1 (the racetrack view); the board panel fades each view's widgets with it.
    void SetViewTag(int tag) { mViewTag = tag; }
    int GetViewTag() const { return mViewTag; }

protected:
    int mMouseHitMode = HIT_WIDGET_AND_CHILDREN;
    int mViewTag = 0;
};

} // namespace gcn
