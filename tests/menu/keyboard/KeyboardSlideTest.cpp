// Showing, hiding and docking the keyboard on the manual clock: the eased slide, a slide turned
// around, the slide states, "ToggleKeyboard", the move key, the hexadecimal mode, and a screenshot
// of the keyboard shown at the bottom for a person to look at.
#include "KeyboardFixture.h"

#include "support/gui/Resources.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace keyboardtest {
namespace {

// Drives the keyboard's slides on a clock that moves only when a test advances it, so each
// position can be predicted. Requests arrive as a direct Toggle, as the move key or as a
// "ToggleKeyboard" action through Post; Frame then moves the keyboard to where the clock says it
// should be. After a request a test usually draws one frame at 0 ms before it advances the clock.
// Most expectations are built from kScreenH and the height h, as the resting places are kScreenH
// and kScreenH - h at the bottom, -h and 0 at the top.
class KeyboardSlide : public ThreeRowKeyboard {
protected:
    void SetUp() override
    {
        ThreeRowKeyboard::SetUp();
        // A failed assertion in the base SetUp returns only from that function, so the keyboard
        // can still be null here.
        if (keyboard)
            h = keyboard->getHeight();
    }
    // Sends the number itself in the pointer argument, with no memory behind it, and delivers it
    // at once. 1 shows, -1 hides, 0 toggles, 2 starts hexadecimal entry and -2 ends it.
    void Post(intptr_t value)
    {
        app->PostAction("ToggleKeyboard", reinterpret_cast<void*>(value), wsfwk_sdl2::AHT_ANY);
        app->Pass();
    }
    // Frames every step ms for ms; the keyboard's y after each.
    std::vector<int> Run(uint32_t ms, uint32_t step = 50)
    {
        std::vector<int> ys;
        // The clock moves before each frame, so the last frame is drawn at the full time: 700 ms
        // in steps of 50 gives 14 positions. A time that is no multiple of the step is rounded up.
        for (uint32_t t = 0; t < ms; t += step) {
            clock.Advance(step);
            Frame();
            ys.push_back(keyboard->getY());
        }
        return ys;
    }
    // The loaded keyboard's height, which is also the length of a slide; to be read again after
    // building another keyboard.
    int h = 0;
};

TEST_F(KeyboardSlide, ASlideEasesLogarithmicallyAndEndsOnItsTarget)
{
    keyboard->Toggle();
    EXPECT_TRUE(keyboard->isVisible());
    // The first frame, with no time gone by, must not move the keyboard yet.
    Frame();
    EXPECT_EQ(keyboard->getY(), kScreenH) << "at 0 ms";
    clock.Advance(350);
    Frame();
    // The part of the way covered: 0 at kScreenH, 1 at kScreenH - h.
    const double share = static_cast<double>(kScreenH - keyboard->getY()) / h;
    // The curve is log(1 + 10t) / log(8) with t in seconds: 0.35 s gives log(4.5) / log(8) =
    // 0.723. The tolerance leaves room for rounding to whole pixels.
    EXPECT_NEAR(share, std::log(4.5) / std::log(8.0), 0.01) << "about 72 % half-way in time";
    EXPECT_EQ(keyboard->GetSlideState(), TKeyboard::SLIDING_IN);
    clock.Advance(350);
    Frame();
    EXPECT_EQ(keyboard->getY(), kScreenH - h) << "exactly on the target at 700 ms";
    EXPECT_EQ(keyboard->GetSlideState(), TKeyboard::SHOWN);
    EXPECT_DOUBLE_EQ(TKeyboard::Ease(0.0), 0.0);
    // 1 + 10 x 0.7 = 8, so the curve reaches 1 just at the end of the slide; later times stay at
    // 1.
    EXPECT_DOUBLE_EQ(TKeyboard::Ease(0.7), 1.0);
    EXPECT_DOUBLE_EQ(TKeyboard::Ease(5.0), 1.0);
}

TEST_F(KeyboardSlide, ASlideTurnedAroundGoesOnFromWhereItIs)
{
    // Turns around early, half-way and late. Each round ends hidden at the bottom, which is where
    // the next one has to start.
    for (uint32_t at : {100u, 350u, 600u}) {
        SCOPED_TRACE(at);
        keyboard->Toggle();
        Frame();
        clock.Advance(at);
        Frame();
        const int before = keyboard->getY();
        keyboard->Toggle();
        EXPECT_EQ(keyboard->GetSlideState(), TKeyboard::SLIDING_OUT);
        Frame();
        // The way back starts at the time that matches the present position; converting position
        // to time and back may cost one pixel.
        EXPECT_LE(std::abs(keyboard->getY() - before), 1);
        // A full slide time is enough, since the way back begins part of the way through its own
        // slide.
        const std::vector<int> ys = Run(TKeyboard::kSlideMs);
        for (size_t i = 1; i < ys.size(); ++i)
            EXPECT_GE(ys[i], ys[i - 1]) << "never back up";
        EXPECT_FALSE(keyboard->isVisible());
        EXPECT_EQ(keyboard->getY(), kScreenH);
    }
}

TEST_F(KeyboardSlide, ToggleKeyboardShowsAndHidesOnlyWhenItMeansAChange)
{
    struct Step {
        const char* what;
        intptr_t value;
        uint32_t advance;   // ms after the step, with a frame
        int state;
    };
    // The steps build on each other, so their order matters. The value 99 means nothing to the
    // keyboard; those steps only let time pass until the slide has ended.
    const Step steps[] = {
        {"-1 while hidden", -1, 0, TKeyboard::HIDDEN},
        {"1 shows", 1, 100, TKeyboard::SLIDING_IN},
        {"1 again while sliding in", 1, 0, TKeyboard::SLIDING_IN},
        {"arrived", 99, TKeyboard::kSlideMs, TKeyboard::SHOWN},
        {"1 while shown", 1, 0, TKeyboard::SHOWN},
        {"-1 hides", -1, 100, TKeyboard::SLIDING_OUT},
        {"-1 again while sliding out", -1, 0, TKeyboard::SLIDING_OUT},
        {"1 while sliding out turns it around", 1, 0, TKeyboard::SLIDING_IN},
        {"0 toggles", 0, 0, TKeyboard::SLIDING_OUT},
        {"gone", 99, TKeyboard::kSlideMs, TKeyboard::HIDDEN},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Read before the request, to show below that a needless one does not restart the slide.
        const int fromBefore = keyboard->GetSlideFrom();
        const int toBefore = keyboard->GetSlideTo();
        const int stateBefore = keyboard->GetSlideState();
        Post(s.value);
        // Picks the requests that ask for the state already there. 0 is left out because it always
        // means a change, 99 because it is no request.
        if (stateBefore == s.state && s.value != 0 && s.value != 99) {
            EXPECT_EQ(keyboard->GetSlideFrom(), fromBefore) << "left alone";
            EXPECT_EQ(keyboard->GetSlideTo(), toBefore) << "left alone";
        }
        clock.Advance(s.advance);
        Frame();
        EXPECT_EQ(keyboard->GetSlideState(), s.state);
    }
}

TEST_F(KeyboardSlide, TheSlideStateFollowsThePath)
{
    // With s for the screen height, the resting places are s and s - h at the bottom, -h and 0 at
    // the top.
    const int s = kScreenH;
    struct PathCase {
        bool visible, sliding;
        int from, to;
        int state;
    };
    // Invisible means HIDDEN whatever the path, and visible without a slide means SHOWN. Otherwise
    // the path decides: between the two shown places it switches edges, towards a place off the
    // screen it slides out, from there to a shown place it slides in. A target of 10 is no resting
    // place and gives OTHER.
    const PathCase cases[] = {
        {false, true, s, s - h, TKeyboard::HIDDEN},
        {true, false, s, s - h, TKeyboard::SHOWN},
        {true, true, s - h, 0, TKeyboard::SWITCHING_EDGES},
        {true, true, s, 0, TKeyboard::SLIDING_IN},
        {true, true, s, -h, TKeyboard::SLIDING_OUT},
        {true, true, s, s - h, TKeyboard::SLIDING_IN},
        {true, true, s, 10, TKeyboard::OTHER},
        {true, true, s - h, s, TKeyboard::SLIDING_OUT},
        {true, true, 0, s - h, TKeyboard::SWITCHING_EDGES},
        {true, true, -h, s - h, TKeyboard::SLIDING_IN},
        {true, true, -h, 0, TKeyboard::SLIDING_IN},
        {true, true, -h, 10, TKeyboard::OTHER},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        EXPECT_EQ(TKeyboard::SlideStateOf(c.visible, c.sliding, c.from, c.to, s, h), c.state);
    }
}

TEST_F(KeyboardSlide, TheMoveKeyWhileHiddenOnlyChangesTheEdge)
{
    // Only the press is sent, and it is enough to change the edge.
    keyboard->HandleKey(keyboard->GetMoveKey(), true);
    EXPECT_FALSE(keyboard->IsDockedAtBottom());
    EXPECT_FALSE(keyboard->isVisible());
    // The hidden place moves along with the edge, so the next slide comes in from above and not
    // across the screen.
    EXPECT_EQ(keyboard->getY(), -h);
    keyboard->Toggle();
    EXPECT_EQ(keyboard->GetSlideFrom(), -h);
    EXPECT_EQ(keyboard->GetSlideTo(), 0);
    Run(TKeyboard::kSlideMs);
    EXPECT_EQ(keyboard->getY(), 0) << "shown from the top";
    EXPECT_EQ(keyboard->GetSlideState(), TKeyboard::SHOWN);
}

TEST_F(KeyboardSlide, ADockSwitchDuringASlideStaysOnItsNewPath)
{
    for (bool startAtBottom : {true, false}) {
        SCOPED_TRACE(startAtBottom ? "bottom to top" : "top to bottom");
        // Brings the keyboard to the edge this round starts from; the round before left it at the
        // other one.
        if (keyboard->IsDockedAtBottom() != startAtBottom)
            keyboard->HandleKey(keyboard->GetMoveKey(), true);
        // It also ended shown, so it has to slide out before a new slide in can begin.
        if (keyboard->isVisible()) {
            keyboard->Toggle();
            Run(TKeyboard::kSlideMs);
        }
        keyboard->setY(startAtBottom ? kScreenH : -h);
        keyboard->Toggle();
        Frame();
        // 100 ms give log(2) / log(8), a third of the way in. The keyboard is then still partly
        // off the screen, outside the stretch between the two shown places that it is about to
        // travel.
        clock.Advance(100);
        Frame();
        keyboard->HandleKey(keyboard->GetMoveKey(), true);
        EXPECT_EQ(keyboard->GetSlideState(), TKeyboard::SWITCHING_EDGES);
        // The offset into the new path is never outside the slide, whatever the formula gives.
        const double offset = keyboard->SlideTimeOffset(keyboard->GetSlideFrom(), keyboard->GetSlideTo());
        EXPECT_GE(offset, 0.0);
        EXPECT_LE(offset, 0.7);
        // The path runs up in one round and down in the other, so the limits are sorted first.
        const int low = std::min(keyboard->GetSlideFrom(), keyboard->GetSlideTo());
        const int high = std::max(keyboard->GetSlideFrom(), keyboard->GetSlideTo());
        for (int y : Run(TKeyboard::kSlideMs)) {
            EXPECT_GE(y, low);
            EXPECT_LE(y, high);
        }
        EXPECT_EQ(keyboard->getY(), startAtBottom ? 0 : kScreenH - h);
        EXPECT_TRUE(keyboard->isVisible());
    }
}

TEST_F(KeyboardSlide, AKeyboardWithoutHeightNeverDividesByZero)
{
    // With height 0 the shown and the hidden place are the same, so the slide has no length to
    // divide by.
    keyboard->setHeight(0);
    keyboard->Toggle();
    clock.Advance(200);
    Frame();
    // Turning around in mid-slide is what makes the keyboard work out a time from its position.
    keyboard->Toggle();
    // A path without length starts at its beginning.
    EXPECT_EQ(keyboard->SlideTimeOffset(kScreenH, kScreenH), 0.0);
    for (int y : Run(TKeyboard::kSlideMs))
        EXPECT_EQ(y, kScreenH);
}

TEST_F(KeyboardSlide, HexadecimalEntryLeavesTheDigitsAToFAndTheEditingKeys)
{
    Post(2);
    std::vector<std::string> enabled;
    for (const TKeyboardButton* key : keyboard->GetKeys())
        if (key->IsEnabled())
            enabled.push_back(key->GetName());
    // The whole list is compared, so a key too many fails as well as one missing. The order is
    // that of the layout.
    EXPECT_EQ(enabled, (std::vector<std::string>{"KeyboardBtnDigit1", "KeyboardBtnDigit3", "KeyboardBtnBackspace",
                                                 "KeyboardBtnA", "KeyboardBtnF", "KeyboardBtnLeftArrow",
                                                 "KeyboardBtnReturn"}));
    // Caps Lock is latched by the mode itself, so the letters arrive as capitals.
    EXPECT_EQ(keyboard->GetModifierState(), KMOD_CAPS);
    EXPECT_TRUE(keyboard->FindKey("KeyboardBtnCapsLock")->IsPressed());
    for (const char* id : {"KeyboardBtnA", "KeyboardBtnF", "KeyboardBtnDigit3"}) {
        TKeyboardButton* key = keyboard->FindKey(id);
        keyboard->HandleKey(key, true);
        keyboard->HandleKey(key, false);
    }
    const std::vector<SentKey> sent = TakeKeys();
    // A press and a release for each of three keys; the even entries are the presses.
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0].code, 'A');
    EXPECT_EQ(sent[2].code, 'F');
    // Caps Lock changes letters only: the digit stays a digit and does not become its shift code.
    EXPECT_EQ(sent[4].code, '3');
    const SDL_Point escape = Centre("KeyboardBtnEscape");
    EXPECT_EQ(keyboard->KeyAt(escape.x, escape.y), nullptr) << "other keys ignore touches";

    // A second 2 saves the Caps Lock the first one latched, so -2 keeps it.
    Post(2);
    // Ends the mode even after two starts; the starts are not counted.
    Post(-2);
    EXPECT_EQ(keyboard->GetModifierState(), KMOD_CAPS);
    EXPECT_TRUE(keyboard->FindKey("KeyboardBtnCapsLock")->IsPressed());
    // Everything is enabled again except the key the layout itself disabled.
    for (const TKeyboardButton* key : keyboard->GetKeys())
        EXPECT_EQ(key->IsEnabled(), key->GetName() != "KeyboardBtnFn") << key->GetName();
}

TEST_F(KeyboardSlide, NormalEntryPutsBackTheModifiersOfBefore)
{
    // Pressed and not released, so Shift is active when the mode starts.
    keyboard->HandleKey(keyboard->FindKey("KeyboardBtnLeftShift"), true);
    Post(2);
    // The mode puts the earlier modifiers aside, so Shift cannot affect the digits.
    EXPECT_FALSE(keyboard->FindKey("KeyboardBtnLeftShift")->IsPressed());
    Post(-2);
    // Equal to Shift alone: the Caps Lock that the mode had latched is gone again.
    EXPECT_EQ(keyboard->GetModifierState(), KMOD_LSHIFT);
    EXPECT_TRUE(keyboard->FindKey("KeyboardBtnLeftShift")->IsPressed());
    EXPECT_FALSE(keyboard->FindKey("KeyboardBtnCapsLock")->IsPressed());
}

TEST_F(KeyboardSlide, TheShownKeyboardCoversTheBottomOfTheScreen)
{
    guitest::UseGeneratedResources();
    // The three-row keyboard is destroyed before the new one is made, so the two are never alive
    // together.
    keyboard.reset();
    ASSERT_FALSE(Make());
    // The generated layout is taller, so the height from SetUp no longer fits.
    h = keyboard->getHeight();
    Post(1);
    Frame();
    Run(TKeyboard::kSlideMs);
    ASSERT_EQ(keyboard->getY(), kScreenH - h);
    const guitest::Shot shot = canvas->Capture();
    shot.Save("keyboard_shown_at_the_bottom");
    // Stops one line short of the keyboard's upper edge.
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{0, 0, kScreenW, kScreenH - h - 1}, {0, 0, 0, 255}))
        << "nothing above the keyboard";
    // The margin of this layout is 10, so a band of 8 lies above the first row of keys.
    EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{0, kScreenH - h, kScreenW, 8}, {55, 55, 55, 255}))
        << "the margin in the background colour";
    const TKeyboardButton* q = keyboard->FindKey("KeyboardBtnQ");
    // A small patch 4 pixels in from the key's corner, away from its edge, moved from the
    // keyboard's coordinates to the screen's.
    const SDL_Rect face{q->GetRelativeX() + 4, kScreenH - h + q->GetRelativeY() + 4, 8, 8};
    EXPECT_TRUE(guitest::RegionIs(shot, face, {0x4a, 0x52, 0x60, 255}, 4)) << "a key's face";
    const SDL_Rect key{q->GetRelativeX(), kScreenH - h + q->GetRelativeY(), 96, 72};
    // The box around whatever differs from the face colour by more than 24 within the key.
    const SDL_Rect ink = guitest::InkBox(shot, {0x4a, 0x52, 0x60, 255}, 24, &key);
    EXPECT_GT(ink.w, 0) << "the key's glyph is drawn on its face";
}

} // namespace
} // namespace keyboardtest
