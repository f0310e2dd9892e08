/*
 * Turns SDL events into two queues that the widget library empties, one of key input and one of
 * mouse input. pushInput first picks out the two device events that travel as SDL user events,
 * betting-keyboard keys and touch gestures, and hands the rest to pushSDLInput, which translates
 * keys, text, mouse and wheel. A gesture key carries a counted reference from the key queue to
 * mpDequeuedGesture, so takeKeyData has to be called after the dequeue of that key and before the
 * next one. GestureStartedIn is the receiving end, where it is asked whether a gesture began
 * inside a widget.
 */
#include "gui/gcn/TMYSDLInput.h"

#include "fwk/app/TApplication.h"
#include "gui/TouchGesture.h"
#include "gui/gcn/TKeyEvent.h"

#include <guichan/exception.hpp>
#include <guichan/key.hpp>
#include <guichan/rectangle.hpp>
#include <guichan/widget.hpp>

#include <SDL.h>

#include <cstdio>

namespace gcn {

namespace {

constexpr int32_t kBoardKeyBits = wsfwk_sdl2::kBoardKeyEventBits;   // 0x20001
constexpr int32_t kGestureBits = kTouchGestureEventBits;            // 0x1010000

// Keys whose characters arrive as text input: the key press itself is not queued while text input
// is on, so that a character is not typed twice.
bool IsTextKey(int value) { return value >= ' ' && value < Key::LEFT_ALT && value != 127; }

// The code points of a UTF-8 text; a malformed byte stands for itself.
template <class F>
void ForEachCodePoint(const char* text, F&& f)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        uint32_t c = *p;
        // The lead byte tells how many continuation bytes follow, and the mask below keeps its
        // payload bits: 0x1f, 0x0f or 0x07 for one, two or three. For the bytes e2 82 ac, extra is
        // 2, c starts as 2, becomes 0x82 and ends as 0x20ac.
        int extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
        if (extra > 0)
            c &= 0x3fu >> extra;
        ++p;
        // A missing continuation byte ends the sequence early. The terminating zero is not a
        // continuation byte either, so a text cut off in the middle of a character is not read
        // past its end.
        for (int i = 0; i < extra && (*p & 0xc0) == 0x80; ++i, ++p)
            c = (c << 6) | (*p & 0x3f);
        f(static_cast<int>(c));
    }
}

} // namespace

TMYSDLInput::TMYSDLInput() = default;

TMYSDLInput::~TMYSDLInput()
{
    dropDequeued();
    for (QueuedKey& key : mKeyInputQueue)
        if (key.gesture != nullptr)
            key.gesture->Release();
}

void TMYSDLInput::pushKey(const KeyInput& input, TouchGesture* gesture) { mKeyInputQueue.push_back({input, gesture}); }

void TMYSDLInput::dropDequeued()
{
    if (mpDequeuedGesture != nullptr)
        mpDequeuedGesture->Release();
    mpDequeuedGesture = nullptr;
}

// Releases a gesture left over from the previous key before looking at the queue, so this happens
// even when the queue is empty and the call throws. The new key's reference then moves from the
// queue entry to mpDequeuedGesture without a change of the count.
KeyInput TMYSDLInput::dequeueKeyInput()
{
    dropDequeued();
    if (mKeyInputQueue.empty())
        throw Exception("The queue is empty.", "dequeueKeyInput", __FILE__, __LINE__);
    QueuedKey key = mKeyInputQueue.front();
    mKeyInputQueue.pop_front();
    mpDequeuedGesture = key.gesture;
    return key.input;
}

// Clearing the member is what passes the reference on: dropDequeued then finds nothing to release,
// and a second call for the same key returns null.
TouchGesture* TMYSDLInput::takeKeyData()
{
    TouchGesture* gesture = mpDequeuedGesture;
    mpDequeuedGesture = nullptr;
    return gesture;
}

MouseInput TMYSDLInput::dequeueMouseInput()
{
    if (mMouseInputQueue.empty())
        throw Exception("The queue is empty.", "dequeueMouseInput", __FILE__, __LINE__);
    MouseInput input = mMouseInputQueue.front();
    mMouseInputQueue.pop();
    return input;
}

void TMYSDLInput::pushInput(const SDL_Event& event)
{
    if (event.type == SDL_USEREVENT && (event.user.code & kBoardKeyBits) == kBoardKeyBits) {
        const auto column = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event.user.data1));
        // The row is cut to 16 bits and sign-extended. Column 3 and row 2 give 0x30002; a negative
        // row fills the upper half with ones and hides the column.
        const auto row = static_cast<int16_t>(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(event.user.data2)));
        const auto value = static_cast<int32_t>((column << 16) | static_cast<uint32_t>(static_cast<int32_t>(row)));
        KeyInput input(Key(value), KeyInput::PRESSED);
        input.setShiftPressed(true);
        input.setControlPressed(true);
        input.setAltPressed(true);
        input.setMetaPressed(true);
        input.setNumericPad(false);
        pushKey(input);
        return;
    }
    if (event.type == SDL_USEREVENT && (event.user.code & kGestureBits) == kGestureBits) {
        auto* gesture = static_cast<TouchGesture*>(event.user.data1);
        if (gesture == nullptr) {
            std::printf("TMYSDLInput: gesture event 0x%x without a gesture record ignored\n",
                        static_cast<unsigned>(event.user.code));
            return;
        }
        KeyInput input(Key(kGestureKeyValue), KeyInput::RELEASED);
        input.setShiftPressed(false);
        input.setControlPressed(false);
        input.setAltPressed(false);
        input.setMetaPressed(false);
        input.setNumericPad(false);
        // The queue takes a reference of its own, which keeps the record alive until the key is
        // dequeued, however long after this event that is.
        gesture->AddRef();
        pushKey(input, gesture);
        return;
    }
    pushSDLInput(event);
}

int TMYSDLInput::convertMouseButton(int button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return MouseInput::LEFT;
    case SDL_BUTTON_RIGHT: return MouseInput::RIGHT;
    case SDL_BUTTON_MIDDLE: return MouseInput::MIDDLE;
    default: return button;
    }
}

// Named keys are matched first because many of them, such as the arrows and function keys, have
// scancode-derived codes that the test at the end turns into -1. What is left is a character: the
// A key gives 97 with or without Shift, since SDL's key code names the key and not the typed
// letter.
int TMYSDLInput::convertKeyValue(const SDL_Keysym& keysym)
{
    switch (keysym.sym) {
    case SDLK_TAB: return Key::TAB;
    case SDLK_LALT: return Key::LEFT_ALT;
    case SDLK_RALT: return Key::RIGHT_ALT;
    case SDLK_LSHIFT: return Key::LEFT_SHIFT;
    case SDLK_RSHIFT: return Key::RIGHT_SHIFT;
    case SDLK_LCTRL: return Key::LEFT_CONTROL;
    case SDLK_RCTRL: return Key::RIGHT_CONTROL;
    case SDLK_LGUI: return Key::LEFT_SUPER;
    case SDLK_RGUI: return Key::RIGHT_SUPER;
    case SDLK_INSERT: return Key::INSERT;
    case SDLK_HOME: return Key::HOME;
    case SDLK_PAGEUP: return Key::PAGE_UP;
    case SDLK_PAGEDOWN: return Key::PAGE_DOWN;
    case SDLK_DELETE: return Key::DELETE;
    case SDLK_END: return Key::END;
    case SDLK_ESCAPE: return Key::ESCAPE;
    case SDLK_CAPSLOCK: return Key::CAPS_LOCK;
    case SDLK_BACKSPACE: return Key::BACKSPACE;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_F4: return Key::F4;
    case SDLK_F5: return Key::F5;
    case SDLK_F6: return Key::F6;
    case SDLK_F7: return Key::F7;
    case SDLK_F8: return Key::F8;
    case SDLK_F9: return Key::F9;
    case SDLK_F10: return Key::F10;
    case SDLK_F11: return Key::F11;
    case SDLK_F12: return Key::F12;
    case SDLK_F13: return Key::F13;
    case SDLK_F14: return Key::F14;
    case SDLK_F15: return Key::F15;
    case SDLK_PRINTSCREEN: return Key::PRINT_SCREEN;
    case SDLK_SCROLLLOCK: return Key::SCROLL_LOCK;
    case SDLK_PAUSE: return Key::PAUSE;
    case SDLK_NUMLOCKCLEAR: return Key::NUM_LOCK;
    case SDLK_MODE: return Key::ALT_GR;
    case SDLK_LEFT: return Key::LEFT;
    case SDLK_RIGHT: return Key::RIGHT;
    case SDLK_UP: return Key::UP;
    case SDLK_DOWN: return Key::DOWN;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::ENTER;
    case SDLK_KP_0: return '0';
    case SDLK_KP_1: return '1';
    case SDLK_KP_2: return '2';
    case SDLK_KP_3: return '3';
    case SDLK_KP_4: return '4';
    case SDLK_KP_5: return '5';
    case SDLK_KP_6: return '6';
    case SDLK_KP_7: return '7';
    case SDLK_KP_8: return '8';
    case SDLK_KP_9: return '9';
    case SDLK_KP_PERIOD: return '.';
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_EQUALS: return '=';
    default: break;
    }
    // Keys without a character have scancode-derived codes.
    if ((keysym.sym & SDLK_SCANCODE_MASK) != 0)
        return -1;
    return static_cast<int>(keysym.sym);
}

void TMYSDLInput::pushSDLInput(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int value = convertKeyValue(event.key.keysym);
        if (value < 0)
            return;
        const Uint16 mod = event.key.keysym.mod;
        const bool pressed = event.type == SDL_KEYDOWN;
        // A real keyboard's character comes again as text input; the on-screen keyboard's key events are
        // made by the station and bring no text input, so their characters are taken from the key itself.
        if (pressed && IsTextKey(value) && (mod & (KMOD_CTRL | KMOD_ALT)) == 0 &&
            !wsfwk_sdl2::TApplication::IsOnScreenKeyboardEvent(event) && SDL_IsTextInputActive() == SDL_TRUE)
            return;
        // Releases are queued even for keys whose press was left to text input. Typing Shift and A
        // with text input on queues a pressed 'A' from the text event and a released 'a' from
        // here, so presses and releases need not pair up by value.
        KeyInput input(Key(value), pressed ? KeyInput::PRESSED : KeyInput::RELEASED);
        input.setShiftPressed((mod & KMOD_SHIFT) != 0);
        input.setControlPressed((mod & KMOD_CTRL) != 0);
        input.setAltPressed((mod & KMOD_ALT) != 0);
        input.setMetaPressed((mod & KMOD_GUI) != 0);
        const SDL_Keycode sym = event.key.keysym.sym;
        // SDL orders the keypad codes 1 to 9 and then 0, so the range from SDLK_KP_1 to SDLK_KP_0
        // covers all ten digits.
        input.setNumericPad((sym >= SDLK_KP_1 && sym <= SDLK_KP_0) || sym == SDLK_KP_PERIOD || sym == SDLK_KP_DIVIDE ||
                            sym == SDLK_KP_MULTIPLY || sym == SDLK_KP_MINUS || sym == SDLK_KP_PLUS ||
                            sym == SDLK_KP_EQUALS || sym == SDLK_KP_ENTER);
        pushKey(input);
        return;
    }
    case SDL_TEXTINPUT: {
        // A text event has no modifier field, so Shift is read from the keyboard state at the time
        // of handling. One event can hold several characters, and each becomes a pressed key of
        // its own.
        const SDL_Keymod mod = SDL_GetModState();
        ForEachCodePoint(event.text.text, [&](int c) {
            KeyInput input(Key(c), KeyInput::PRESSED);
            input.setShiftPressed((mod & KMOD_SHIFT) != 0);
            input.setControlPressed(false);
            input.setAltPressed(false);
            input.setMetaPressed(false);
            input.setNumericPad(false);
            pushKey(input);
        });
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
        mMouseDown = pressed;
        mMouseInputQueue.push(MouseInput(static_cast<unsigned>(convertMouseButton(event.button.button)),
                                         pressed ? MouseInput::PRESSED : MouseInput::RELEASED, event.button.x,
                                         event.button.y, static_cast<int>(event.button.timestamp)));
        return;
    }
    case SDL_MOUSEMOTION:
        mMouseInputQueue.push(MouseInput(MouseInput::EMPTY, MouseInput::MOVED, event.motion.x, event.motion.y,
                                         static_cast<int>(event.motion.timestamp)));
        return;
    case SDL_MOUSEWHEEL: {
        int y = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            y = -y;
        // A purely horizontal scroll has y 0 and is dropped. The size of y is not passed on: a y
        // of 3 queues one upward step.
        if (y == 0)
            return;
        mMouseInputQueue.push(MouseInput(MouseInput::EMPTY, y > 0 ? MouseInput::WHEEL_MOVED_UP : MouseInput::WHEEL_MOVED_DOWN,
                                         event.wheel.mouseX, event.wheel.mouseY,
                                         static_cast<int>(event.wheel.timestamp)));
        return;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
            mMouseInWindow = false;
            // Widgets under the pointer lose it, unless a drag goes on outside the window.
            if (!mMouseDown)
                mMouseInputQueue.push(MouseInput(MouseInput::EMPTY, MouseInput::MOVED, -1, -1,
                                                 static_cast<int>(event.window.timestamp)));
        } else if (event.window.event == SDL_WINDOWEVENT_ENTER) {
            mMouseInWindow = true;
        }
        return;
    default: return;
    }
}

// Only the start point counts, so a finger that began inside the widget and ended elsewhere still
// matches. For a widget at 100, 50 of 40 by 20, a start at 110, 60 gives the record. This method
// adds no reference for the caller.
TouchGesture* TKeyEvent::GestureStartedIn(const KeyEvent& event, Widget& widget)
{
    if (event.getKey().getValue() != kGestureKeyValue)
        return nullptr;
    // The key value alone does not prove a gesture: text input can queue the character with code
    // point 10000 as well, hence the null check.
    TouchGesture* g = GestureOf(event);
    if (g == nullptr)
        return nullptr;
    int x = 0, y = 0;
    widget.getAbsolutePosition(x, y);
    return Rectangle(x, y, widget.getWidth(), widget.getHeight()).isPointInRect(g->startX, g->startY) ? g : nullptr;
}

} // namespace gcn
