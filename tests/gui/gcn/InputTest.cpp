// The input object: board keys and gestures from the drivers' user events, and the SDL keyboard,
// text and mouse events as the widget library's input.
#include "support/gui/CountedGesture.h"

#include "fwk/app/TApplication.h"
#include "gui/gcn/TMYSDLInput.h"

#include <guichan/key.hpp>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using gcn::KeyInput;
using gcn::MouseInput;
using gcn::TMYSDLInput;
using guitest::CountedGesture;

namespace {

// Builds an event in which both data pointers carry plain numbers: data1 is a small number or the
// address of a gesture, data2 the row. The rest of the event is zero.
SDL_Event UserEvent(int32_t code, uintptr_t data1, uintptr_t data2)
{
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    e.user.code = code;
    e.user.data1 = reinterpret_cast<void*>(data1);
    e.user.data2 = reinterpret_cast<void*>(data2);
    return e;
}

TEST(BoardKeyInputTest, DeviceEventsBecomeKeys)
{
    // BOARD_KEY expects a pressed key with all four modifiers on, GESTURE a released key with none
    // and the record attached, and LIBRARY an event that leaves both queues empty.
    enum Expect { BOARD_KEY, GESTURE, LIBRARY };
    const struct {
        const char* what;
        int32_t code;
        uintptr_t data2;
        Expect expect;
        // For a board key, data1 (3 here) fills the high half, and the low 16 bits of data2 are
        // sign-extended and merged in by OR. Row 7 gives 0x30007, and 0x10005 loses its upper part
        // and gives 0x30005. Row 0x8000 extends to 0xffff8000, whose set upper bits cover the 3,
        // and 0xffff becomes -1 the same way.
        int32_t value;
    } rows[] = {
        {"keyboard key pressed", 0x20001, 7, BOARD_KEY, 0x30007},
        {"keyboard with model bits", 0x21001, 7, BOARD_KEY, 0x30007},
        {"keyboard, not a press", 0x20002, 7, LIBRARY, 0},
        {"gesture", 0x1010000, 0, GESTURE, 10000},
        {"both patterns: a board key", 0x1030001, 7, BOARD_KEY, 0x30007},
        {"row 0x8000 sign-extends", 0x20001, 0x8000, BOARD_KEY, static_cast<int32_t>(0xffff8000u)},
        {"row 0xffff is -1", 0x20001, 0xffff, BOARD_KEY, -1},
        {"only the low 16 bits of the row", 0x20001, 0x10005, BOARD_KEY, 0x30005},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int deletions = 0;
        // Made for every row, even where it is not sent, so the count check at the end also shows
        // that other events leave it alone.
        auto* gesture = new CountedGesture(deletions);
        TMYSDLInput input;
        const uintptr_t data1 = row.expect == GESTURE ? reinterpret_cast<uintptr_t>(gesture) : 3;
        input.pushInput(UserEvent(row.code, data1, row.data2));
        if (row.expect == LIBRARY) {
            EXPECT_TRUE(input.isKeyQueueEmpty());
            EXPECT_TRUE(input.isMouseQueueEmpty());
        } else {
            ASSERT_FALSE(input.isKeyQueueEmpty());
            const KeyInput key = input.dequeueKeyInput();
            // Has to follow the dequeue it belongs to, and come before the next one, which would
            // release the record.
            TouchGesture* carried = input.takeKeyData();
            EXPECT_EQ(key.getKey().getValue(), row.value);
            const bool board = row.expect == BOARD_KEY;
            EXPECT_EQ(key.getType(), board ? static_cast<int>(KeyInput::PRESSED) : static_cast<int>(KeyInput::RELEASED));
            EXPECT_EQ(key.isShiftPressed(), board);
            EXPECT_EQ(key.isControlPressed(), board);
            EXPECT_EQ(key.isAltPressed(), board);
            EXPECT_EQ(key.isMetaPressed(), board);
            EXPECT_EQ(carried, board ? nullptr : gesture);
            EXPECT_TRUE(input.isKeyQueueEmpty());
            if (carried != nullptr) {
                // One reference is the driver's, the other came with the key and now belongs to
                // the caller, who must release it.
                EXPECT_EQ(gesture->RefCount(), 2) << "the queued key held a reference of its own";
                carried->Release();
            }
        }
        EXPECT_EQ(gesture->RefCount(), 1) << "the driver's reference is left";
        gesture->Release();
        EXPECT_EQ(deletions, 1);
    }
}

TEST(BoardKeyInputTest, AGestureLivesWhileItsKeyWaitsAndIsReleasedOnceByEachHolder)
{
    // The key is dequeued and its reference taken over by the caller.
    {
        int deletions = 0;
        auto* gesture = new CountedGesture(deletions);
        TMYSDLInput input;
        input.pushInput(UserEvent(0x1010000, reinterpret_cast<uintptr_t>(gesture), 0));
        // pushInput took a reference of its own, so giving up the first one here leaves the record
        // alive with the queue.
        gesture->Release();   // the application, after offering the event
        EXPECT_EQ(deletions, 0) << "the waiting key keeps the record";
        input.dequeueKeyInput();
        TouchGesture* taken = input.takeKeyData();
        ASSERT_EQ(taken, gesture);
        EXPECT_EQ(input.takeKeyData(), nullptr) << "the reference is handed out once";
        taken->Release();
        EXPECT_EQ(deletions, 1);
    }
    // Dequeued by a library GUI that does not take it: released at the next dequeue.
    {
        int deletions = 0;
        auto* gesture = new CountedGesture(deletions);
        TMYSDLInput input;
        input.pushInput(UserEvent(0x1010000, reinterpret_cast<uintptr_t>(gesture), 0));
        // A second key, needed because the untaken gesture is only released when something is
        // dequeued after it.
        input.pushInput(UserEvent(0x20001, 1, 1));
        gesture->Release();
        // The gesture's key is out of the queue, but the input object still holds the record in
        // case takeKeyData is called.
        input.dequeueKeyInput();
        EXPECT_EQ(deletions, 0);
        input.dequeueKeyInput();
        EXPECT_EQ(deletions, 1);
    }
    // Still queued when the input object goes.
    {
        int deletions = 0;
        auto* gesture = new CountedGesture(deletions);
        {
            // The inner scope destroys the input object with both keys waiting, while the counter
            // and the gesture live on to be checked.
            TMYSDLInput input;
            input.pushInput(UserEvent(0x1010000, reinterpret_cast<uintptr_t>(gesture), 0));
            input.pushInput(UserEvent(0x1010000, reinterpret_cast<uintptr_t>(gesture), 0));
            // One reference from creation and one for each queued key, although both keys carry
            // the same record. The destructor must give back both.
            EXPECT_EQ(gesture->RefCount(), 3);
        }
        EXPECT_EQ(gesture->RefCount(), 1);
        gesture->Release();
        EXPECT_EQ(deletions, 1);
    }
    // A gesture event without a record queues nothing.
    {
        TMYSDLInput input;
        // Captured only to keep any message out of the test's output; the text is not checked.
        testing::internal::CaptureStdout();
        input.pushInput(UserEvent(0x1010000, 0, 0));
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(input.isKeyQueueEmpty());
    }
}

// Fills in only the type, key code and modifiers. The window id stays 0, and the on-screen
// keyboard case below overwrites it.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

TEST(SdlInputTest, KeysAndTextBecomeLibraryKeys)
{
    // These keys are delivered whatever the state of text input: they are function, editing and
    // keypad keys, or a letter with control, which SDL does not report as text. Both enter keys
    // give ENTER and differ only in the numeric pad flag.
    const struct {
        const char* what;
        SDL_Event event;
        int value;
        int type;
        bool shift, control, numericPad;
    } rows[] = {
        {"function key", KeyEvent(SDL_KEYDOWN, SDLK_F5), gcn::Key::F5, KeyInput::PRESSED, false, false, false},
        {"arrow released", KeyEvent(SDL_KEYUP, SDLK_LEFT), gcn::Key::LEFT, KeyInput::RELEASED, false, false, false},
        {"return", KeyEvent(SDL_KEYDOWN, SDLK_RETURN), gcn::Key::ENTER, KeyInput::PRESSED, false, false, false},
        {"keypad enter", KeyEvent(SDL_KEYDOWN, SDLK_KP_ENTER), gcn::Key::ENTER, KeyInput::PRESSED, false, false, true},
        {"keypad digit released", KeyEvent(SDL_KEYUP, SDLK_KP_7), '7', KeyInput::RELEASED, false, false, true},
        {"escape", KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE), gcn::Key::ESCAPE, KeyInput::PRESSED, false, false, false},
        {"letter with control", KeyEvent(SDL_KEYDOWN, SDLK_c, KMOD_LCTRL), 'c', KeyInput::PRESSED, false, true, false},
        {"shifted tab", KeyEvent(SDL_KEYDOWN, SDLK_TAB, KMOD_LSHIFT), gcn::Key::TAB, KeyInput::PRESSED, true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new object for each row, so that nothing left over from one row can satisfy the next.
        TMYSDLInput input;
        input.pushInput(row.event);
        ASSERT_FALSE(input.isKeyQueueEmpty());
        const KeyInput key = input.dequeueKeyInput();
        EXPECT_EQ(key.getKey().getValue(), row.value);
        EXPECT_EQ(key.getType(), row.type);
        EXPECT_EQ(key.isShiftPressed(), row.shift);
        EXPECT_EQ(key.isControlPressed(), row.control);
        EXPECT_EQ(key.isNumericPad(), row.numericPad);
    }

    TMYSDLInput input;
    input.pushInput(KeyEvent(SDL_KEYDOWN, SDLK_VOLUMEUP));
    EXPECT_TRUE(input.isKeyQueueEmpty()) << "a key without a library value";
    // Text input is a global SDL state that this test does not control here, so the check runs
    // only when it is on. SDL then follows such a key press with a text event, and queueing both
    // would give each character twice.
    if (SDL_IsTextInputActive() == SDL_TRUE) {
        input.pushInput(KeyEvent(SDL_KEYDOWN, SDLK_a));
        input.pushInput(KeyEvent(SDL_KEYDOWN, SDLK_SPACE, KMOD_LSHIFT));
        EXPECT_TRUE(input.isKeyQueueEmpty()) << "characters come as text, not twice";
    }

    // The on-screen keyboard's keys bring no text input after them: their characters come from the key
    // events themselves, whether or not text input is on.
    for (const bool textInput : {false, true}) {
        SCOPED_TRACE(textInput ? "text input on" : "text input off");
        if (textInput)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
        TMYSDLInput screenKeys;
        // The key code is the character itself, so 'F' arrives as a capital with no shift modifier
        // and must come out unchanged.
        for (const int c : {int{'a'}, int{'F'}, int{' '}}) {
            SDL_Event down = KeyEvent(SDL_KEYDOWN, c);
            // The marker in the window id is the only thing that sets these events apart from
            // those of a real keyboard.
            down.key.windowID = wsfwk_sdl2::TApplication::KEY_FROM_ON_SCREEN_KEYBOARD;
            screenKeys.pushInput(down);
            ASSERT_FALSE(screenKeys.isKeyQueueEmpty()) << "character " << c;
            const KeyInput key = screenKeys.dequeueKeyInput();
            EXPECT_EQ(key.getKey().getValue(), c);
            EXPECT_EQ(key.getType(), static_cast<int>(KeyInput::PRESSED));
        }
    }

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // UTF-8 sequences of one, two and three bytes in a single event. The bytes c4 83 give (4 << 6)
    // + 3 = 0x103, so the queue must hold three keys, one per character and not one per byte.
    std::strcpy(text.text.text, "a\xc4\x83\xe2\x82\xac");   // a, a with breve, euro sign
    input.pushInput(text);
    for (int expected : {int{'a'}, 0x103, 0x20ac}) {
        ASSERT_FALSE(input.isKeyQueueEmpty());
        const KeyInput key = input.dequeueKeyInput();
        EXPECT_EQ(key.getKey().getValue(), expected);
        EXPECT_EQ(key.getType(), static_cast<int>(KeyInput::PRESSED));
    }
    EXPECT_TRUE(input.isKeyQueueEmpty());
}

TEST(SdlInputTest, MouseButtonsMotionAndWheel)
{
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 12;
    down.button.y = 34;
    // Copied from the press, so the release keeps the position 12, 34 and changes only type and
    // button.
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    up.button.button = SDL_BUTTON_RIGHT;
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 5;
    motion.motion.y = 6;
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    wheel.wheel.mouseX = 7;
    wheel.wheel.mouseY = 8;
    SDL_Event flipped = wheel;
    // The wheel value stays -1, but the flipped direction reverses its meaning, so the same number
    // must come out as up.
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    const struct {
        SDL_Event event;
        unsigned type, button;
        int x, y;
    } rows[] = {
        {down, MouseInput::PRESSED, MouseInput::LEFT, 12, 34},
        {up, MouseInput::RELEASED, MouseInput::RIGHT, 12, 34},
        {motion, MouseInput::MOVED, MouseInput::EMPTY, 5, 6},
        {wheel, MouseInput::WHEEL_MOVED_DOWN, MouseInput::EMPTY, 7, 8},
        {flipped, MouseInput::WHEEL_MOVED_UP, MouseInput::EMPTY, 7, 8},
    };
    // All events are pushed before the first is taken out, so the second loop also checks that
    // they leave in the order they came.
    TMYSDLInput input;
    for (const auto& row : rows)
        input.pushInput(row.event);
    for (const auto& row : rows) {
        ASSERT_FALSE(input.isMouseQueueEmpty());
        const MouseInput m = input.dequeueMouseInput();
        EXPECT_EQ(m.getType(), row.type);
        EXPECT_EQ(m.getButton(), row.button);
        EXPECT_EQ(m.getX(), row.x);
        EXPECT_EQ(m.getY(), row.y);
    }
    EXPECT_TRUE(input.isMouseQueueEmpty());
    // Mouse events must not leave anything in the key queue.
    EXPECT_TRUE(input.isKeyQueueEmpty());
}

} // namespace
