#pragma once
// What the station's widgets add to the widget library's widget: the per-frame drawing-logic step
// and the mouse hit mode. Widgets that need either derive from this beside their library class;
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

protected:
    int mMouseHitMode = HIT_WIDGET_AND_CHILDREN;
};

} // namespace gcn
