#pragma once
// What a selectable input widget carries beside its widget-library bases, so that a panel can walk
// through its inputs with the cabinet's buttons instead of the touch screen: pick the previous or
// next usable element, press it, or step its value. Each widget answers from its own state; the
// widget is owned and deleted as a widget, never through this interface.
#include <string>

class TActionElement {
public:
    virtual void SetSelected(bool selected) = 0;
    virtual bool IsSelected() = 0;
    // Visible itself and in all its parents.
    virtual bool IsShown() = 0;
    // Reacts to input now.
    virtual bool IsEnabled() = 0;
    // Its value may not be changed by this operator.
    virtual bool IsLocked() = 0;
    // What a touch would do: fire the widget's action event.
    virtual void Activate() = 0;
    // Moves the value: above 0 forwards, otherwise backwards. Nothing here.
    virtual void Step(int /*direction*/) {}

    // "button", "slider", or empty; panels apply the value-step keys to "slider" elements.
    std::string mType;

protected:
    ~TActionElement() = default;
};
