#pragma once
// The key event the station's GUI object distributes: the library's key event with the key's data
// pointer, which for a gesture key (value kGestureKeyValue) is the gesture record. The record is
// valid during the call only; a listener that keeps it takes a reference of its own.
#include <guichan/keyevent.hpp>

class TouchGesture;

namespace gcn {

class TKeyEvent : public KeyEvent {
public:
    TKeyEvent(Widget* source, bool shift, bool control, bool alt, bool meta, unsigned int type, bool numericPad,
              const Key& key, TouchGesture* gesture)
        : KeyEvent(source, shift, control, alt, meta, type, numericPad, key), mpData(gesture)
    {
    }
    // The key's data pointer: the gesture record of a gesture key, null for ordinary keys.
    void* getData() const { return mpData; }
    TouchGesture* getGesture() const { return mpData; }

    // The gesture record of any key event (null unless it is a gesture key of the station's GUI).
    static TouchGesture* GestureOf(const KeyEvent& event)
    {
        const auto* own = dynamic_cast<const TKeyEvent*>(&event);
        return own != nullptr ? own->mpData : nullptr;
    }

    // The gesture record of a gesture key whose touch began inside the widget (its screen
    // rectangle); null for other keys and for gestures that began elsewhere.
    static TouchGesture* GestureStartedIn(const KeyEvent& event, Widget& widget);

private:
    TouchGesture* mpData;
};

} // namespace gcn
