#pragma once
// The station's widget-library GUI object: the library's gcn::Gui with what the station's widgets
// rely on and the library lacks.
//  - Key input keeps its data pointer: a gesture key reaches the listeners as a gcn::TKeyEvent
//    carrying the gesture record, and its reference is released once the key has been handed out,
//    whoever used it (a global listener, the focused widget, nobody).
//  - Keys reach the focused widget and its parents, as in the library. When no widget has the key
//    focus they go to the key receiver instead (setKeyReceiver: the shown panel), and bubble up
//    from it the same way, so a panel without a focusable child still gets the betting keyboard's
//    keys and the touch gestures. Global key listeners get every key first, as in the library.
//  - A mouse event goes to the widget found by the hit-mode lookup (gcn::TWidgetExtra).
//  - draw runs the per-frame drawLogic pass over the visible tree before drawing it.
//
// logic runs in the main loop's GUI step, draw on the draw thread; they take turns on the
// application's GUI lock.
#include <guichan/deathlistener.hpp>
#include <guichan/gui.hpp>

namespace gcn {

class TGui : public Gui, public DeathListener {
public:
    TGui();
    ~TGui() override;

    // The drawLogic pass, then the library's drawing. On an exception the graphics' clip stack is
    // emptied before it goes on to the caller, so the next frame starts clean.
    void draw() override;
    // The drawLogic pass alone.
    virtual void drawLogic();

    // The widget that gets the keys while no widget has the key focus (null: nobody).
    void setKeyReceiver(Widget* widget);
    Widget* getKeyReceiver() const { return mpKeyReceiver; }

    // The receiver of a mouse event at (x, y): the hit-mode lookup from the top widget.
    Widget* getMouseReceiverAt(int x, int y) { return getWidgetAt(x, y); }

    void death(const Event& event) override;

protected:
    void handleKeyInput() override;
    Widget* getWidgetAt(int x, int y) override;

    // The deepest widget hit at absolute (x, y) within widget, or null.
    Widget* findHit(Widget* widget, int x, int y);
    void drawLogicOf(Widget* widget);

    Widget* mpKeyReceiver = nullptr;
};

} // namespace gcn
