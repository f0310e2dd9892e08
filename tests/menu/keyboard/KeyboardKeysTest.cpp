// Touching the keyboard: the codes and modifier masks a key sends under the latched modifiers, the
// events a finger sliding over the keys makes, touches that hit no key, the pressed face of a quick
// tap, the letters' case and the control keys.
#include "KeyboardFixture.h"

#include "fwk/app/TAppModule.h"
#include "gui/label/Tlabel.h"

#include <SDL.h>

namespace keyboardtest {
namespace {

// Every test here starts with the three-row layout loaded but the keyboard not yet toggled into
// view; those that look at pixels or control keys call ShowAtRest first.
class KeyboardKeys : public ThreeRowKeyboard {
protected:
    // Goes straight to HandleKey, without coordinates or hit testing, so it works while the
    // keyboard is not shown. The assertion leaves only Tap on an unknown id; the calling test
    // carries on.
    void Tap(const std::string& id)
    {
        TKeyboardButton* key = keyboard->FindKey(id);
        ASSERT_NE(key, nullptr) << id;
        keyboard->HandleKey(key, true);
        keyboard->HandleKey(key, false);
    }
    // Shows the keyboard and lets the slide end.
    void ShowAtRest()
    {
        // The clock is manual, so no time passes between the frames except the full slide time
        // given here. The second frame then draws the keyboard at its final position, and only
        // after that is getY of use for picking pixels.
        keyboard->Toggle();
        Frame();
        clock.Advance(TKeyboard::kSlideMs);
        Frame();
    }
};

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters and digits.
struct SendCase {
    const char* name;
    std::vector<const char*> latched;   // modifier keys touched first
    const char* key;
    int32_t sent;                       // 0: nothing is sent
    uint16_t mod;
};

// Makes GoogleTest show the case's name instead of the bytes of the struct.
void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

class KeySends : public KeyboardKeys, public ::testing::WithParamInterface<SendCase> {};

TEST_P(KeySends, TheCodeAndMaskFollowTheLatchedModifiers)
{
    // The modifiers are tapped in the listed order, each one down and up, before the key under
    // test. Listing a modifier twice therefore latches and unlatches it.
    const SendCase& c = GetParam();
    for (const char* modifier : c.latched)
        Tap(modifier);
    // TakeKeys also empties the queue, so the later check sees nothing but the events of the key
    // itself.
    EXPECT_TRUE(TakeKeys().empty()) << "modifiers only latch";
    Tap(c.key);
    // The listeners run from the main queue, so without this pass the actions list would still be
    // empty.
    app->Pass();
    if (c.sent == 0) {
        EXPECT_TRUE(TakeKeys().empty());
        EXPECT_TRUE(actions.empty());
        return;
    }
    // Both events must carry the same code and mask: the latched modifiers still apply at the
    // release. The whole list is compared, so an extra event fails too.
    EXPECT_EQ(TakeKeys(), (std::vector<SentKey>{{true, c.sent, c.mod, true}, {false, c.sent, c.mod, true}}));
    EXPECT_EQ(actions, (std::vector<std::string>{"pressed " + std::to_string(c.sent),
                                                 "released " + std::to_string(c.sent)}));
}

// The mask reports the latches, not the resulting case: Caps and Shift together send a lower-case
// 'a' with both bits set. A key with its own shift glyph sends another code with mask 0, while
// Digit1, which has none, sends '1' with KMOD_LSHIFT.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeySends,
    ::testing::Values(
        SendCase{"ShiftedDigitWithShiftGlyph", {"KeyboardBtnLeftShift"}, "KeyboardBtnDigit3", 248, 0},
        SendCase{"ShiftedDigitWithoutShiftGlyph", {"KeyboardBtnLeftShift"}, "KeyboardBtnDigit1", '1', KMOD_LSHIFT},
        SendCase{"CapsAndShiftCancel", {"KeyboardBtnCapsLock", "KeyboardBtnLeftShift"}, "KeyboardBtnA", 'a',
                 KMOD_LSHIFT | KMOD_CAPS},
        SendCase{"CapsAlone", {"KeyboardBtnCapsLock"}, "KeyboardBtnA", 'A', KMOD_CAPS},
        SendCase{"ShiftAlone", {"KeyboardBtnLeftShift"}, "KeyboardBtnA", 'A', KMOD_LSHIFT},
        SendCase{"ShiftTwiceIsOff", {"KeyboardBtnLeftShift", "KeyboardBtnLeftShift"}, "KeyboardBtnA", 'a', 0},
        SendCase{"UpArrow", {}, "KeyboardBtnUpArrow", SDLK_UP, 0},
        SendCase{"PageDown", {}, "KeyboardBtnPageDown", SDLK_PAGEDOWN, 0},
        SendCase{"ShiftedBackSlash", {"KeyboardBtnLeftShift"}, "KeyboardBtnBackSlash", SDLK_SEPARATOR, 0},
        SendCase{"CapsDoesNotTouchDigits", {"KeyboardBtnCapsLock"}, "KeyboardBtnDigit3", '3', KMOD_CAPS},
        SendCase{"UnknownNameSendsNothing", {}, "KeyboardBtnNonsense", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses Press and Lift at real coordinates, so unlike Tap it also covers finding the key under the
// finger. The key must stay pressed after the lift, because the latch and not the finger holds it
// down.
TEST_F(KeyboardKeys, ShiftLatchesAndLooksPressedUntilTouchedAgain)
{
    const SDL_Point shift = Centre("KeyboardBtnLeftShift");
    TKeyboardButton* key = keyboard->FindKey("KeyboardBtnLeftShift");
    Press(shift.x, shift.y);
    Lift(shift.x, shift.y);
    EXPECT_EQ(keyboard->GetModifierState(), KMOD_LSHIFT);
    EXPECT_TRUE(key->IsPressed()) << "latched";
    Press(shift.x, shift.y);
    Lift(shift.x, shift.y);
    EXPECT_EQ(keyboard->GetModifierState(), 0);
    EXPECT_FALSE(key->IsPressed());
    EXPECT_TRUE(TakeKeys().empty());
}

TEST_F(KeyboardKeys, ASlideFromKeyToKeyReleasesTheFirstAndPressesTheNext)
{
    const SDL_Point q = Centre("KeyboardBtnQ");
    const SDL_Point w = Centre("KeyboardBtnW");
    EXPECT_TRUE(Press(q.x, q.y));
    EXPECT_TRUE(keyboard->FindKey("KeyboardBtnQ")->IsPressed());
    // Three pixels from the centre is still inside the 50-wide key. That this drag sends nothing
    // is proved by the event list below, which has room for only one press of Q.
    EXPECT_TRUE(Drag(q.x + 3, q.y)) << "within the same key nothing changes";
    EXPECT_TRUE(Drag(w.x, w.y));
    EXPECT_FALSE(keyboard->FindKey("KeyboardBtnQ")->IsPressed());
    EXPECT_TRUE(Lift(w.x, w.y));
    EXPECT_FALSE(keyboard->FindKey("KeyboardBtnW")->IsPressed());
    // The order matters: Q is released before W is pressed, so two keys are never down together.
    EXPECT_EQ(TakeKeys(), (std::vector<SentKey>{{true, 'q', 0, true},
                                                {false, 'q', 0, true},
                                                {true, 'w', 0, true},
                                                {false, 'w', 0, true}}));
    // A second finger while one is down is not a touch of its own.
    Press(q.x, q.y);
    // The lift happens over W, yet the release goes to Q, the key held since the first press. W
    // sends nothing at all.
    Press(w.x, w.y);
    Lift(w.x, w.y);
    EXPECT_EQ(TakeKeys(), (std::vector<SentKey>{{true, 'q', 0, true}, {false, 'q', 0, true}}));
}

// A touch that finds no key must still be consumed, but may not press, send or post anything.
TEST_F(KeyboardKeys, TouchesOnNoKeyAreSwallowed)
{
    const SDL_Point fn = Centre("KeyboardBtnFn");
    struct Spot {
        const char* name;
        int x, y;
    };
    const Spot spots[] = {
        {"the disabled key", fn.x, fn.y},
        {"the gap between two keys", 61, 20},
        {"the gap between two rows", 30, 46},
        {"the margin", 2, 2},
        {"right of the rows", 1000, 20},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(keyboard->KeyAt(s.x, s.y), nullptr);
        EXPECT_TRUE(Press(s.x, s.y));
        EXPECT_EQ(keyboard->GetPressedKey(), nullptr);
        EXPECT_TRUE(Lift(s.x, s.y));
    }
    // Built by hand because Touch can only send the left button. It is aimed at the centre of Q, a
    // working key, so the button is the sole reason nothing is pressed.
    gcn::MouseEvent right(keyboard.get(), false, false, false, false, gcn::MouseEvent::PRESSED,
                          gcn::MouseEvent::RIGHT, Centre("KeyboardBtnQ").x, Centre("KeyboardBtnQ").y, 1);
    keyboard->mousePressed(right);
    EXPECT_TRUE(right.isConsumed()) << "other buttons are consumed too, and do nothing";
    // Runs the queues before the checks, so an action posted by mistake would show up in the list.
    app->Pass();
    EXPECT_TRUE(TakeKeys().empty());
    EXPECT_TRUE(actions.empty());
}

// Press and lift both happen between two frames, so by the next drawing the key is already up. The
// pending face keeps the press visible for that one frame.
TEST_F(KeyboardKeys, AQuickTapShowsThePressedFaceForExactlyOneFrame)
{
    ShowAtRest();
    TKeyboardButton* q = keyboard->FindKey("KeyboardBtnQ");
    const int x = q->GetRelativeX() + 4;
    // Captured pixels are in screen coordinates, so the keyboard's own y is added; Press and Lift
    // take points relative to the keyboard.
    const int y = keyboard->getY() + q->GetRelativeY() + 4;
    // Captures the canvas afresh on each call, so it has to follow the Frame it is meant to
    // examine.
    auto faceColour = [&] { return canvas->Capture().At(x, y); };
    const guitest::Colour normal = faceColour();
    const SDL_Point centre = Centre("KeyboardBtnQ");
    Press(centre.x, centre.y);
    Lift(centre.x, centre.y);
    Frame();
    const guitest::Colour tapped = faceColour();
    // The tolerance of 8 asks for a clear change of colour, while the checks for the normal face
    // allow only 2.
    EXPECT_FALSE(guitest::Near(tapped, normal, 8)) << "the pressed face drawn once: " << tapped << " vs " << normal;
    Frame();
    EXPECT_TRUE(guitest::Near(faceColour(), normal, 2)) << "then the normal face";
    Frame();
    EXPECT_TRUE(guitest::Near(faceColour(), normal, 2));
    EXPECT_EQ(q->GetPendingFace(), nullptr);
}

TEST_F(KeyboardKeys, LettersShowUpperCaseWhileExactlyOneOfCapsAndShiftIsLatched)
{
    ShowAtRest();
    Tlabel* q = keyboard->FindKey("KeyboardBtnQ")->GetMainLabel();
    struct Step {
        const char* touch;
        const char* shown;
    };
    // The steps build on each other: Caps on gives Q, Shift added gives q, Caps off leaves Shift
    // alone and gives Q, Shift off gives q. Reordering them changes the expected text.
    const Step steps[] = {{"KeyboardBtnCapsLock", "Q"}, {"KeyboardBtnLeftShift", "q"}, {"KeyboardBtnCapsLock", "Q"},
                          {"KeyboardBtnLeftShift", "q"}};
    for (const Step& s : steps) {
        Tap(s.touch);
        Frame();
        EXPECT_EQ(q->GetText(), s.shown) << "after " << s.touch;
    }
}

// The service console's component, as "GUIConsole1".
class ConsoleStandIn : public TGuiComponent, public wsfwk_sdl2::TAppModule {
public:
    // Starts hidden, so the first touch on the console key has to open it and the second has to
    // close it.
    ConsoleStandIn() : TGuiComponent(nullptr, 0, 0, 10, 10, "console") { SetVisible(false); }
    // Both base classes have a Load of their own: this one overrides the component's, the next one
    // the module's.
    int Load() override { return 0; }
    int32_t Load(void* /*startData*/) override { return 0; }
};

TEST_F(KeyboardKeys, TheControlKeysCloseMoveAndOpenTheConsole)
{
    auto* console = new ConsoleStandIn();
    ASSERT_EQ(console->Register(app.get(), "GUIConsole1", nullptr), 0);
    ShowAtRest();
    const SDL_Point consoleKey = Centre("KeyboardConsoleBtn");
    Press(consoleKey.x, consoleKey.y);
    Lift(consoleKey.x, consoleKey.y);
    EXPECT_TRUE(console->IsShown());
    Press(consoleKey.x, consoleKey.y);
    Lift(consoleKey.x, consoleKey.y);
    EXPECT_FALSE(console->IsShown());

    const SDL_Point move = Centre("KeyboardMoveBtn");
    Press(move.x, move.y);
    Lift(move.x, move.y);
    // The docking side changes at the touch itself; the position follows once the slide time has
    // passed and a frame is drawn.
    EXPECT_FALSE(keyboard->IsDockedAtBottom());
    EXPECT_EQ(keyboard->GetMoveKey()->GetIconFlip(), SDL_FLIP_NONE);
    clock.Advance(TKeyboard::kSlideMs);
    Frame();
    EXPECT_EQ(keyboard->getY(), 0) << "at the top edge";
    EXPECT_FALSE(keyboard->IsDockSwapRunning());
    EXPECT_EQ(keyboard->GetMoveKey()->GetRelativeY(), keyboard->GetRowsBottom() - 56) << "the move key went down";
    EXPECT_EQ(keyboard->GetCloseKey()->GetRelativeY(), keyboard->GetMargin()) << "the close key went up";

    // Read only after the move, since the close and move keys have changed places and an earlier
    // position would miss.
    const SDL_Point close{keyboard->GetCloseKey()->GetRelativeX() + 5, keyboard->GetCloseKey()->GetRelativeY() + 5};
    Press(close.x, close.y);
    Lift(close.x, close.y);
    // The touch only starts the slide; the keyboard becomes invisible when the slide has ended.
    EXPECT_EQ(keyboard->GetSlideState(), TKeyboard::SLIDING_OUT);
    clock.Advance(TKeyboard::kSlideMs);
    Frame();
    EXPECT_FALSE(keyboard->isVisible());
    // Docked at the top it leaves upwards: with a height of 300, y would end at -300, which puts
    // its lower edge at the top of the screen.
    EXPECT_EQ(keyboard->getY(), -keyboard->getHeight()) << "out above the screen";
    // The queue has not been read since the test began, so this covers the console, move and close
    // keys together.
    EXPECT_TRUE(TakeKeys().empty()) << "control keys send no key events";
}

} // namespace
} // namespace keyboardtest
