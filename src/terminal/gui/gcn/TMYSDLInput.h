#pragma once
// The input object the GUI gives to the widget library: SDL2 keyboard, text, mouse and wheel events
// become the library's key and mouse input, and two kinds of device events of the station become
// key input as well:
//  - a betting-keyboard key (user event with both bits of 0x20001) becomes a pressed key whose
//    value is its grid position, BoardKeyCode (column << 16) | row, with all four modifiers set;
//  - a touch gesture (user event with all bits of 0x1010000) becomes a released key of value
//    kGestureKeyValue that carries the gesture record.
// The keyboard test comes first, so an event with both patterns is a board key.
//
// A queued gesture key holds one reference of its record. The reference moves with the key when it
// is dequeued; takeKeyData hands it to the caller (the station's GUI object releases it after the
// key has been distributed). A reference nobody took is released at the next dequeue, and the
// references of keys still queued when the object goes are released by the destructor.
//
// Main thread: pushInput runs inside the system GUI's Ioctl, the queues are read by the widget
// library's logic step.
#include <guichan/input.hpp>
#include <guichan/keyinput.hpp>
#include <guichan/mouseinput.hpp>

#include <cstdint>
#include <deque>
#include <queue>

union SDL_Event;
struct SDL_Keysym;
class TouchGesture;

namespace gcn {

// The key value of a betting-keyboard key: (column << 16) | row.
using BoardKeyCode = int32_t;
constexpr BoardKeyCode MakeBoardKeyCode(int column, int row) { return static_cast<BoardKeyCode>((static_cast<uint32_t>(column) << 16) | static_cast<uint32_t>(row)); }
// The key value that carries a gesture record.
constexpr int kGestureKeyValue = 10000;

class TMYSDLInput : public Input {
public:
    TMYSDLInput();
    ~TMYSDLInput() override;
    TMYSDLInput(const TMYSDLInput&) = delete;
    TMYSDLInput& operator=(const TMYSDLInput&) = delete;

    virtual void pushInput(const SDL_Event& event);
    void _pollInput() override {}

    bool isKeyQueueEmpty() override { return mKeyInputQueue.empty(); }
    KeyInput dequeueKeyInput() override;
    bool isMouseQueueEmpty() override { return mMouseInputQueue.empty(); }
    MouseInput dequeueMouseInput() override;

    // The gesture record of the key dequeued last (null for other keys), with the reference the
    // queue held for it: the caller releases it.
    TouchGesture* takeKeyData();

protected:
    // The library's part: keyboard, text, mouse, wheel and window events.
    void pushSDLInput(const SDL_Event& event);
    static int convertMouseButton(int button);
    // The library's key value of an SDL key, or -1 for a key it has no value for.
    static int convertKeyValue(const SDL_Keysym& keysym);
    void pushKey(const KeyInput& input, TouchGesture* gesture = nullptr);
    void dropDequeued();

    struct QueuedKey {
        KeyInput input;
        TouchGesture* gesture;   // one reference held while queued
    };
    std::deque<QueuedKey> mKeyInputQueue;
    std::queue<MouseInput> mMouseInputQueue;
    TouchGesture* mpDequeuedGesture = nullptr;   // the reference of the key dequeued last, until taken
    bool mMouseDown = false;
    bool mMouseInWindow = true;
};

} // namespace gcn
