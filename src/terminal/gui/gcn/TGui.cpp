/*
 * Routes keys and mouse positions to widgets and runs a logic pass over the widget tree before
 * each drawing. A key goes to the global listeners, then to the focused widget or else the key
 * receiver, and last to tabbing; consuming it ends that path. Mouse lookup and the logic pass both
 * walk the children recursively, the lookup from the last child back and the pass from the first
 * on. The key receiver is a borrowed pointer, cleared through a death listener when its widget
 * goes.
 */
#include "gui/gcn/TGui.h"

#include "gui/TouchGesture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TKeyEvent.h"
#include "gui/gcn/TMYSDLInput.h"
#include "gui/gcn/TWidgetExtra.h"

#include <guichan/basiccontainer.hpp>
#include <guichan/exception.hpp>
#include <guichan/focushandler.hpp>
#include <guichan/graphics.hpp>
#include <guichan/input.hpp>
#include <guichan/key.hpp>
#include <guichan/keyinput.hpp>
#include <guichan/widget.hpp>

#include <list>
#include <vector>

namespace gcn {

namespace {

// The children of a library container, in the order they were added. The library keeps them
// protected and offers no way to walk them.
struct ChildrenOf : BasicContainer {
    // Naming the protected member through the derived struct is what grants access. The resulting
    // pointer to member belongs to BasicContainer, so it works on any container, and no ChildrenOf
    // object is ever made.
    static const std::list<Widget*>& Get(BasicContainer* container) { return container->*(&ChildrenOf::mWidgets); }
};

// Gives the gesture reference of one key back when the key has been handed out, however that ends.
struct GestureReference {
    TouchGesture* gesture;
    ~GestureReference()
    {
        if (gesture != nullptr)
            gesture->Release();
    }
};

// An invisible widget reports HIT_NOTHING, which in findHit rules out its whole subtree. Widgets
// without TWidgetExtra count as ordinary hit targets.
int HitModeOf(Widget* widget)
{
    if (!widget->isVisible())
        return HIT_NOTHING;
    const auto* extra = dynamic_cast<TWidgetExtra*>(widget);
    return extra != nullptr ? extra->getMouseHitMode() : HIT_WIDGET_AND_CHILDREN;
}

} // namespace

TGui::TGui() = default;

// Deregisters from the receiver, which may outlive this object and would otherwise notify a
// destroyed listener.
TGui::~TGui() { setKeyReceiver(nullptr); }

void TGui::setKeyReceiver(Widget* widget)
{
    if (mpKeyReceiver == widget)
        return;
    // The old receiver is touched only while the library still knows it as a widget.
    if (mpKeyReceiver != nullptr && Widget::widgetExists(mpKeyReceiver))
        mpKeyReceiver->removeDeathListener(this);
    mpKeyReceiver = widget;
    if (mpKeyReceiver != nullptr)
        mpKeyReceiver->addDeathListener(this);
}

void TGui::death(const Event& event)
{
    if (event.getSource() == mpKeyReceiver)
        mpKeyReceiver = nullptr;
}

void TGui::handleKeyInput()
{
    auto* stationInput = dynamic_cast<TMYSDLInput*>(mInput);
    while (!mInput->isKeyQueueEmpty()) {
        const KeyInput keyInput = mInput->dequeueKeyInput();
        // Asked for directly after the dequeue, so that the data belongs to this key. The holder
        // gives the reference back at the end of the iteration, also on the continue below or an
        // exception.
        GestureReference reference{stationInput != nullptr ? stationInput->takeKeyData() : nullptr};

        mShiftPressed = keyInput.isShiftPressed();
        mMetaPressed = keyInput.isMetaPressed();
        mControlPressed = keyInput.isControlPressed();
        mAltPressed = keyInput.isAltPressed();
        // Each stage gets an event of its own, because the source differs and consumption is read
        // separately.
        auto makeEvent = [&](Widget* source) {
            return TKeyEvent(source, mShiftPressed, mControlPressed, mAltPressed, mMetaPressed, keyInput.getType(),
                             keyInput.isNumericPad(), keyInput.getKey(), reference.gesture);
        };

        TKeyEvent toGlobalListeners = makeEvent(nullptr);
        distributeKeyEventToGlobalKeyListeners(toGlobalListeners);
        if (toGlobalListeners.isConsumed())
            continue;

        Widget* focused = mFocusHandler->getFocused();
        // A focused widget that can no longer take focus loses it here, so this same key can
        // already go to the key receiver.
        if (focused != nullptr && !focused->isFocusable()) {
            mFocusHandler->focusNone();
            focused = nullptr;
        }
        Widget* source = nullptr;
        if (focused != nullptr)
            source = getKeyEventSource();
        else if (mpKeyReceiver != nullptr && Widget::widgetExists(mpKeyReceiver) && mpKeyReceiver->isVisible())
            source = mpKeyReceiver;

        bool consumed = false;
        if (source != nullptr) {
            TKeyEvent keyEvent = makeEvent(source);
            distributeKeyEvent(keyEvent);
            consumed = keyEvent.isConsumed();
        }

        // Tabbing comes last: a widget that consumes the tab key keeps the focus where it is.
        if (!consumed && mTabbing && keyInput.getKey().getValue() == Key::TAB &&
            keyInput.getType() == KeyInput::PRESSED) {
            if (keyInput.isShiftPressed())
                mFocusHandler->tabPrevious();
            else
                mFocusHandler->tabNext();
        }
    }
}

// Recurses depth first, and a hit in a child wins over the widget itself. The widget's own box is
// no precondition for looking at children; only the children area is.
Widget* TGui::findHit(Widget* widget, int x, int y)
{
    const int mode = HitModeOf(widget);
    if (mode == HIT_NOTHING)
        return nullptr;
    int ax = 0;
    int ay = 0;
    widget->getAbsolutePosition(ax, ay);
    const bool selfHit =
        mode == HIT_WIDGET_AND_CHILDREN && Rectangle(ax, ay, widget->getWidth(), widget->getHeight()).isPointInRect(x, y);
    if (auto* container = dynamic_cast<BasicContainer*>(widget)) {
        const Rectangle area = container->getChildrenArea();
        // The children area is relative to the widget. With the widget at (100, 50) and an area of
        // (2, 2, 96, 96), children are tried for x from 102 to 197 and y from 52 to 147.
        if (Rectangle(ax + area.x, ay + area.y, area.width, area.height).isPointInRect(x, y)) {
            const std::list<Widget*>& children = ChildrenOf::Get(container);
            // Backwards, because later children are drawn over earlier ones and the topmost must
            // get the event.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if (Widget* hit = findHit(*it, x, y))
                    return hit;
        }
    }
    return selfHit ? widget : nullptr;
}

Widget* TGui::getWidgetAt(int x, int y)
{
    if (mTop == nullptr)
        return nullptr;
    Widget* hit = findHit(mTop, x, y);
    // Falls back to the top widget even for a point outside it, so the result is null only without
    // a top widget.
    return hit != nullptr ? hit : mTop;
}

void TGui::drawLogicOf(Widget* widget)
{
    if (auto* extra = dynamic_cast<TWidgetExtra*>(widget))
        extra->drawLogic(mGraphics);
    auto* container = dynamic_cast<BasicContainer*>(widget);
    if (container == nullptr)
        return;
    // A copy: the step may add or remove widgets.
    const std::list<Widget*>& live = ChildrenOf::Get(container);
    const std::vector<Widget*> children(live.begin(), live.end());
    // Once a step changed the list, the later children may be gone: each is looked up before use.
    bool changed = false;
    mGraphics->pushClipArea(container->getChildrenArea());
    for (Widget* child : children) {
        if ((changed && !Widget::widgetExists(child)) || !child->isVisible())
            continue;
        // The nested clip areas give each child's step the same relative coordinates as its
        // drawing. Every push needs its pop before the next sibling.
        mGraphics->pushClipArea(child->getDimension());
        drawLogicOf(child);
        mGraphics->popClipArea();
        changed = changed || live.size() != children.size();
    }
    mGraphics->popClipArea();
}

void TGui::drawLogic()
{
    if (mTop == nullptr || mGraphics == nullptr || !mTop->isVisible())
        return;
    // The pass has its own begin and end, leaving the clip stack empty for the library's drawing,
    // which begins again.
    mGraphics->_beginDraw();
    mGraphics->pushClipArea(mTop->getDimension());
    drawLogicOf(mTop);
    mGraphics->popClipArea();
    mGraphics->_endDraw();
}

void TGui::draw()
{
    try {
        drawLogic();
        Gui::draw();
    } catch (...) {
        // An exception skips the outstanding pops, so the leftover clip areas are dropped before
        // it is passed on.
        if (auto* graphics = dynamic_cast<SDLTextureGraphics*>(mGraphics))
            graphics->resetClipStack();
        throw;
    }
}

} // namespace gcn
