// The parameter slider: stepping over the values the parameter's limits allow (with and without
// wrap-round, and when none is allowed), selection by value, writing and following the bound
// parameter, the red captions of an unstored value, the restriction states (and that a locked or
// disabled slider never writes, whatever moves it), presses, releases and drags, the one-position
// thumb and the caption split.
#include "support/gui/CountedGesture.h"
#include "support/gui/comp/WidgetTest.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "gui/gcn/TKeyEvent.h"

#include <guichan/actionevent.hpp>
#include <guichan/actionlistener.hpp>
#include <guichan/key.hpp>
#include <guichan/keyinput.hpp>
#include <guichan/mouseevent.hpp>

#include <SDL_ttf.h>

namespace {

using wsfwk_sdl2::TAppParam;

// Keeps the id of each action event in the order of arrival, so a test can check how often the
// slider fired as well as which id it sent.
struct Counter : gcn::ActionListener {
    void action(const gcn::ActionEvent& event) override { ids.push_back(event.getId()); }
    std::vector<std::string> ids;
};

// Gives each test one parameter with the value "20" and records the sounds and popup messages a
// slider causes. The helpers call the slider's handlers directly, so a test controls every press,
// release and drag without going through the input devices.
class SliderTest : public displaytest::WidgetTest {
protected:
    // Runs the base set-up first because everything after it needs the application. When the base
    // has skipped the test, `param` stays null, and GoogleTest then does not run the test body.
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (IsSkipped())
            return;
        // The lambda holds a pointer to this fixture, so it must not stay installed after the
        // fixture is gone; TearDown replaces it.
        stylecomp::SetSoundPlayer([this](const std::string& name) { sounds.push_back(name); });
        app->AddActionListener("ShowMenuPopupMessage",
                               new wsfwk_sdl2::TahLambda([this](const std::string&, void* data) {
                                   // The text is copied into a string here, so the pointer has to
                                   // be valid only for the duration of the call.
                                   messages.push_back(static_cast<const char*>(data));
                               }),
                               wsfwk_sdl2::AHT_MAIN);
        // The value appears in the text that the restriction test expects, "Uneditable in MALTA".
        app->CreateParam("JURISDICTION", "MALTA", 1, "", "");
        wsfwk_sdl2::TDBParamControl::OnLanguageChanged();
        param = app->CreateParam("SLIDER_VALUE", "20", 1, "", "");
    }
    // Also runs after a skipped SetUp. The sound player is taken out before the base is torn down,
    // so no late sound can reach this fixture.
    void TearDown() override
    {
        stylecomp::SetSoundPlayer(nullptr);
        WidgetTest::TearDown();
    }
    // Handles the posted actions before the main queue, so whatever the first step puts into that
    // queue still runs in the same call. Tests need this before they look at `messages`.
    void Dispatch()
    {
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    }
    // Five items of values 10..50, ids equal to the values.
    static void Fill(TStyleSlider& s)
    {
        // The arguments are caption, value and id. Index i therefore holds the value 10 * (i + 1):
        // index 0 is "v10" with value "10", index 4 is "v50". The expectations in the tests are
        // calculated from this.
        for (int v = 10; v <= 50; v += 10)
            s.AddItem("v" + std::to_string(v), std::to_string(v), v);
    }
    // `x` is counted from the slider's own left edge. Every type other than PRESSED is handed to
    // the slider as a release.
    void Mouse(TStyleSlider& s, unsigned type, int x)
    {
        gcn::MouseEvent event(&s, false, false, false, false, type, gcn::MouseEvent::LEFT, x, 20, 1);
        if (type == gcn::MouseEvent::PRESSED)
            s.mousePressed(event);
        else
            s.mouseReleased(event);
    }
    // A drag reaches the slider as a key event that carries the gesture. `startX` is where the
    // finger went down, including the slider's own offset, and `totalX` is the whole way from
    // there, not the way since the last call.
    void Gesture(TStyleSlider& s, int phase, int startX, int totalX)
    {
        auto* g = new guitest::CountedGesture(deletions);
        g->phase = phase;
        g->startX = startX;
        g->totalX = totalX;
        gcn::TKeyEvent event(&s, false, false, false, false, gcn::KeyInput::RELEASED, false, gcn::Key(10000), g);
        s.keyReleased(event);
        // Gives up the reference held by this helper. If the slider has kept none, the gesture is
        // deleted here and `deletions` goes up by one.
        g->Release();
    }
    // The x in the slider of position i's middle.
    static int XOf(const TStyleSlider& s, int i)
    {
        // Position 0 lies at the start of the track and the last one at its end. With a track of
        // 300 pixels and five positions, position 3 is 3 * 300 / 4 = 225 pixels from the start.
        // The slider needs at least two positions, or this divides by zero.
        return s.GetTrackStart() + i * s.GetTrackLength() / (s.GetStepCount() - 1);
    }

    TAppParam* param = nullptr;
    std::vector<std::string> sounds;
    std::vector<std::string> messages;
    // Handed to each CountedGesture, so a test can check that none is left over.
    int deletions = 0;
};

TEST_F(SliderTest, StepsSkipExcludedValuesAndStopAtTheEndsOrWrap)
{
    // `start` and `expected` are indices. In the first row the slider starts on 20 (index 1); 30
    // and 40 are not among the limits, so one step lands on 50 (index 4). In the "<=30" row
    // everything after index 2 is excluded and there is no wrap, so the slider stays on 30.
    struct Case {
        const char* what;
        const char* limits;
        bool wrap;
        int start;
        int direction;
        int expected;
    } cases[] = {
        {"forwards over excluded items", "=10|=20|=50", true, 1, 1, 4},
        {"backwards over excluded items", "=10|=20|=50", true, 4, -1, 1},
        {"forwards past the end wraps", "", true, 4, 1, 0},
        {"backwards past the start wraps", "", true, 0, -1, 4},
        {"no wrap: stays on the last", "", false, 4, 1, 4},
        {"no wrap: stays on the first", "", false, 0, -1, 0},
        {"no wrap, last excluded: the item of the nearest allowed value", "<=30", false, 2, 1, 2},
        {"nothing allowed, wrap: one round, then stays", "=99", true, 2, 1, 2},
        {"nothing allowed, wrap backwards: one round, then stays", "=99", true, 2, -1, 2},
        {"nothing allowed, no wrap: stays", "=99", false, 4, 1, 4},
    };
    WithTree([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The parameter is shared by all the cases, so the limits of the previous one are
            // lifted before the new start value is written.
            param->SetLimits("");
            param->SetValue(std::to_string(10 * (c.start + 1)));
            TStyleSlider s(top.get(), "sl", 0, 0, 400, 53, 0, false, param, false);
            Fill(s);
            s.SetWrapAround(c.wrap);
            // No frame is drawn in this loop, so the pending refresh is applied by hand before the
            // index is compared with the parameter.
            s.ApplyPendingRefresh();
            ASSERT_EQ(s.GetValue(), c.start) << "follows the parameter";
            // The limits come only after the slider has taken its start position, so that position
            // may itself be excluded: in the "=99" rows the slider stands on a value that is not
            // allowed.
            param->SetLimits(c.limits);
            s.Step(c.direction);
            EXPECT_EQ(s.GetValue(), c.expected);
            EXPECT_EQ(s.GetSelectedValue(), std::to_string(10 * (c.expected + 1)));
            EXPECT_EQ(param->GetValue(), std::to_string(10 * (c.expected + 1))) << "written at once";
            EXPECT_EQ(sounds.back(), "slider_change.wav") << "a step plays its sound whether it moved or not";
        }
    });
}

TEST_F(SliderTest, UnboundStepsWithoutItemsAndOnePosition)
{
    WithTree([&] {
        // Three positions, no items and no parameter: the indices run from 0 to 2 and the label
        // shows the index plus one.
        TStyleSlider s(top.get(), "sl", 0, 0, 400, 53, 3, false, nullptr, false);
        DrawTree();
        EXPECT_EQ(s.GetValueLabel()->getCaption(), "1") << "position 0 shows 1";
        EXPECT_EQ(s.GetSelectedId(), 0);
        EXPECT_EQ(s.GetSelectedValue(), "");
        EXPECT_EQ(s.SelectValue("x", 7), -1) << "no items: nothing selected or added";
        EXPECT_EQ(s.GetItemCount(), 0);
        // Wrap-round has not been set yet, so this step from 0 to 2 also checks that it is on by
        // default.
        s.SelectPrevious();
        EXPECT_EQ(s.GetValue(), 2);
        s.SetWrapAround(false);
        s.SelectNext();
        EXPECT_EQ(s.GetValue(), 2);

        // A single position: the thumb's middle over the track's middle.
        s.SetStepCount(1);
        // The slider stood on index 2, which no longer exists with one position. The expected
        // place is worked out from the track's middle because XOf would divide by zero here.
        DrawTree();
        EXPECT_EQ(s.GetValue(), 0);
        const TStyleButton2* thumb = s.GetThumb();
        EXPECT_EQ(thumb->getX() + thumb->getWidth() / 2, s.GetTrackStart() + s.GetTrackLength() / 2);
        // Tries one direction without wrap-round and the other with it; neither may leave index 0.
        s.SelectNext();
        s.SetWrapAround(true);
        s.SelectPrevious();
        EXPECT_EQ(s.GetValue(), 0);
    });
}

TEST_F(SliderTest, SetIndexStaysWithinThePositions)
{
    WithTree([&] {
        TStyleSlider s(top.get(), "sl", 0, 0, 400, 53, 0, false, nullptr, true);
        Fill(s);
        const struct {
            int index;
            // The index the slider ends on: with five items, 9 is brought down to 4 and -3 up to
            // 0.
            int held;
        } rows[] = {{2, 2}, {9, 4}, {-3, 0}};
        for (const auto& row : rows) {
            s.SetIndex(row.index, true, false);
            EXPECT_EQ(s.GetValue(), row.held) << row.index;
            EXPECT_EQ(s.GetSelectedValue(), std::to_string(10 * (row.held + 1))) << row.index;
        }
        // The loop ended on index 0, so this is a real move to the last item, and the label must
        // show that item's caption after the frame.
        s.SetIndex(7, true, false);
        DrawTree();
        EXPECT_EQ(s.GetValueLabel()->getCaption(), "v50");
    });
}

TEST_F(SliderTest, SelectValueAddsAMarkedItemForAnUnofferedValue)
{
    WithTree([&] {
        // The flag is the constructor's last argument and decides what an item is looked up by. It
        // also decides the mark on an added item: "*" and the value, or "_" and the id.
        for (bool byValue : {false, true}) {
            SCOPED_TRACE(byValue ? "by value" : "by id");
            TStyleSlider s(top.get(), "sl", 0, 0, 400, 53, 0, false, nullptr, byValue);
            Fill(s);
            EXPECT_EQ(s.SelectValue("30", 30), 0);
            EXPECT_EQ(s.GetValue(), 2);
            // Neither the value "x" nor the id 7 is among the five items, so a sixth is appended
            // at index 5 and selected.
            EXPECT_EQ(s.SelectValue("x", 7), 0);
            ASSERT_EQ(s.GetItemCount(), 6);
            EXPECT_EQ(s.GetItem(5).mCaption, byValue ? "*x" : "_7");
            EXPECT_EQ(s.GetValue(), 5);
            EXPECT_EQ(s.GetSelectedId(), 7);
            EXPECT_EQ(s.SetItemCaption("ten", "10", 10), 0);
            EXPECT_EQ(s.GetItem(0).mCaption, "ten");
            // Unlike SelectValue, changing the caption of an unknown item reports -1.
            EXPECT_EQ(s.SetItemCaption("none", "11", 11), -1);
        }
    });
}

TEST_F(SliderTest, RestrictionBitsGiveStateMessageAndVisibility)
{
    // State 0 is editable, 1 is shown but locked and 2 is hidden. The last row sets bit 1 together
    // with 0x400: the slider is hidden, and a press gives no message although bit 1 alone would
    // give one.
    struct Case {
        const char* what;
        int64_t bits;
        int state;
        bool shown;
        std::vector<std::string> messages;
    } cases[] = {
        {"editable", 0, 0, true, {}},
        {"jurisdiction", 1, 1, true, {"Uneditable in MALTA"}},
        {"RAM clear", 2, 1, true, {"Only editable in RAM CLEAR"}},
        {"logic door", 4, 1, true, {"Logic door is not opened"}},
        {"a bit without message", 8, 1, true, {}},
        {"hidden", 0x401, 2, false, {}},
    };
    // Switches all restrictions off first and then on again just for the bits used in the table:
    // 0x40F is 0x400 + 8 + 4 + 2 + 1. A bit on the parameter is thus tested against a known set.
    app->SetRestriction(INT64_MAX, false);
    app->SetRestriction(0x40F, true);
    WithTree([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The previous case's restriction is lifted before the value is reset, and the new one
            // is set before the slider exists, so the slider meets it in its first frame.
            param->SetRestrictions(0);
            param->SetValue("20");
            param->SetRestrictions(c.bits);
            TStyleLabel line1("", gcn::Color(0, 0, 255));
            TStyleLabel line2("", gcn::Color(0, 0, 255));
            top->add(&line1);
            top->add(&line2);
            {
                // The slider lives in an inner block because it keeps plain pointers to the two
                // labels; it has to be gone before they are taken out of the tree and destroyed.
                TStyleSlider s(top.get(), 0, 0, 400, 53, param, false, false);
                s.mpCaptionLine1 = &line1;
                s.mpCaptionLine2 = &line2;
                Fill(s);
                DrawTree();
                EXPECT_EQ(s.GetRestrictionState(), c.state);
                EXPECT_EQ(s.IsShown(), c.shown);
                EXPECT_EQ(line1.isVisible(), c.shown);
                EXPECT_EQ(line2.isVisible(), c.shown);
                EXPECT_EQ(s.IsLocked(), c.state != 0);
                EXPECT_EQ(s.GetThumb()->isVisible(), c.state == 0);
                EXPECT_EQ(s.GetArrow(true)->isVisible(), c.state == 0);
                EXPECT_EQ(s.GetValue(), 1) << "the parameter's value is shown in every state";
                // Only messages caused by the press below are to be compared.
                messages.clear();
                // One pixel before the end of the track, which is nearest to position 4. An
                // editable slider moves there; the others stay on index 1.
                Mouse(s, gcn::MouseEvent::PRESSED, XOf(s, 4) - 1);
                Dispatch();
                EXPECT_EQ(messages, c.messages);
                Mouse(s, gcn::MouseEvent::RELEASED, XOf(s, 4) - 1);
                EXPECT_EQ(s.GetValue(), c.state == 0 ? 4 : 1);
            }
            top->remove(&line1);
            top->remove(&line2);
        }
    });
}

TEST_F(SliderTest, ALockedOrDisabledSliderNeverWritesItsParameter)
{
    app->SetRestriction(INT64_MAX, false);
    app->SetRestriction(0x40F, true);
    // Each entry is one way of moving the slider. From index 1 each would end elsewhere if it were
    // let through, for example SetIndex on 3 and the touch on 4, so an unchanged index shows that
    // the move was refused.
    const std::vector<std::pair<const char*, std::function<void(TStyleSlider&)>>> paths = {
        {"Step", [](TStyleSlider& s) { s.Step(1); }},
        {"SelectNext", [](TStyleSlider& s) { s.SelectNext(); }},
        {"SelectPrevious", [](TStyleSlider& s) { s.SelectPrevious(); }},
        {"SetIndex", [](TStyleSlider& s) { s.SetIndex(3, true, false); }},
        {"black key", [](TStyleSlider& s) { s.action(gcn::ActionEvent(&s, "btnBlack")); }},
        {"arrow", [](TStyleSlider& s) { s.action(gcn::ActionEvent(s.GetArrow(true), "btnRed")); }},
        {"touch", [this](TStyleSlider& s) {
             Mouse(s, gcn::MouseEvent::PRESSED, XOf(s, 4) - 1);
             Mouse(s, gcn::MouseEvent::RELEASED, XOf(s, 4) - 1);
         }},
    };
    WithTree([&] {
        for (const char* how : {"read-only", "disabled"}) {
            for (const auto& [name, path] : paths) {
                SCOPED_TRACE(std::string(how) + ", " + name);
                param->SetRestrictions(0);
                param->SetValue("20");
                TStyleSlider s(top.get(), 0, 0, 400, 53, param, false, false);
                Fill(s);
                DrawTree();
                // The slider has already been drawn as editable, so the lock reaches a live slider
                // and not one that was built locked.
                if (std::string(how) == "read-only")
                    param->SetRestrictions(4);
                else
                    s.SetEnabled(false);
                // The change of state must have arrived before the move is tried, so the posted
                // actions, the pending refresh and a frame are all run first.
                Dispatch();
                s.ApplyPendingRefresh();
                DrawTree();
                path(s);
                EXPECT_EQ(param->GetValue(), "20");
                EXPECT_EQ(s.GetValue(), 1);
            }
        }
    });
}

TEST_F(SliderTest, FollowsTheParameterAndShowsUnstoredValuesInRed)
{
    WithTree([&] {
        // Makes "20" the stored value, so the caption starts in its own blue and the later red
        // comes from the change alone.
        param->MarkStored();
        TStyleLabel line1("", gcn::Color(0, 0, 255));
        top->add(&line1);
        {
            TStyleSlider s(top.get(), 0, 0, 400, 53, param, false, false);
            s.mpCaptionLine1 = &line1;
            Fill(s);
            DrawTree();
            EXPECT_EQ(s.GetValue(), 1);
            EXPECT_EQ(line1.getForegroundColor(), gcn::Color(0, 0, 255));
            param->SetValue("50");   // changed elsewhere
            // The index follows at once, without a frame; the label and the caption colour are
            // checked only after the next one.
            EXPECT_EQ(s.GetValue(), 4);
            DrawTree();
            EXPECT_EQ(s.GetValueLabel()->getCaption(), "v50");
            EXPECT_EQ(line1.getForegroundColor(), gcn::Color(255, 0, 0)) << "not stored";
            // In this layout the black key steps forwards, so index 4 goes round to index 0 and
            // "10" is written.
            s.action(gcn::ActionEvent(&s, "btnBlack"));
            EXPECT_EQ(param->GetValue(), "10") << "wraps round and writes";
            param->MarkStored();
            DrawTree();
            EXPECT_EQ(line1.getForegroundColor(), gcn::Color(0, 0, 255)) << "stored: its own colour again";
        }
        top->remove(&line1);
    });
}

TEST_F(SliderTest, PressesReleasesAndDrags)
{
    WithTree([&] {
        // Placed at x 100 so that positions in the slider and the drag's start differ; the drags
        // below add this 100.
        TStyleSlider s(top.get(), "sl", 100, 0, 400, 53, 0, false, nullptr, false);
        Fill(s);
        Counter listener;
        s.addActionListener(&listener);
        std::vector<int> changes;
        s.mOnChange = [&](int i) { changes.push_back(i); };
        DrawTree();

        // On the thumb: no move, no event until the release, which fires and reports the index.
        const int thumbMiddle = s.GetThumb()->getX() + s.GetThumb()->getWidth() / 2;
        Mouse(s, gcn::MouseEvent::PRESSED, thumbMiddle);
        EXPECT_TRUE(s.IsPressed());
        EXPECT_EQ(s.GetValue(), 0);
        EXPECT_TRUE(listener.ids.empty());
        // The release fires although the index has not changed: one action event, one call of
        // `mOnChange` with 0 and one sound.
        Mouse(s, gcn::MouseEvent::RELEASED, thumbMiddle);
        EXPECT_EQ(listener.ids, (std::vector<std::string>{"sl"}));
        EXPECT_EQ(changes, (std::vector<int>{0}));
        EXPECT_EQ(sounds, (std::vector<std::string>{"slider_change.wav"}));

        // On the track: the nearest position.
        Mouse(s, gcn::MouseEvent::PRESSED, XOf(s, 3) - 5);
        EXPECT_EQ(s.GetValue(), 3);
        // Dragging from there: the index follows the finger, the thumb moves with it.
        Gesture(s, TouchGesture::PRESSED, 100 + XOf(s, 3), 0);
        // The way back from position 3 to position 1, measured from where the finger went down.
        Gesture(s, TouchGesture::MOVING_LEFT, 100 + XOf(s, 3), -(XOf(s, 3) - XOf(s, 1)));
        EXPECT_EQ(s.GetValue(), 1);
        // Again measured from the same start, so the finger is far beyond the left end.
        Gesture(s, TouchGesture::MOVING_LEFT, 100 + XOf(s, 3), -1000);
        EXPECT_EQ(s.GetValue(), 0) << "clamped to the track";
        Gesture(s, TouchGesture::RELEASED, 100 + XOf(s, 3), 0);
        // The gesture's release and the mouse release both end the same touch, yet together they
        // add only one event: the count goes from one to two.
        Mouse(s, gcn::MouseEvent::RELEASED, 0);
        EXPECT_EQ(listener.ids.size(), 2u);
        EXPECT_EQ(s.GetThumb()->getX(), s.ThumbXForIndex(0)) << "the release puts the thumb on its position";
        // One deletion for each of the four gestures above, so the slider has kept no reference to
        // any of them.
        EXPECT_EQ(deletions, 4);

        // With arrows: a press beside the track is not taken.
        s.SetArrowsVisible(true);
        DrawTree();
        sounds.clear();
        // One pixel left of the track. As the press was not taken, the release after it must stay
        // without sound and without event.
        Mouse(s, gcn::MouseEvent::PRESSED, s.GetTrackStart() - 1);
        EXPECT_FALSE(s.IsPressed());
        Mouse(s, gcn::MouseEvent::RELEASED, s.GetTrackStart() - 1);
        EXPECT_TRUE(sounds.empty());
        EXPECT_EQ(listener.ids.size(), 2u);
        // The listener is declared after the slider and so destroyed before it; the slider must
        // not keep a pointer to it.
        s.removeActionListener(&listener);
    });
}

TEST_F(SliderTest, OskelSwapsTheKeysButNotTheArrows)
{
    WithTree([&] {
        // From index 2 the black key goes on to 3 in layout 0 and back to 1 in layout 5, while the
        // right arrow goes to 3 in both.
        for (int variant : {0, 5}) {
            SCOPED_TRACE(variant);
            LayoutVariant = variant;
            TStyleSlider s(top.get(), 0, 0, 400, 53, nullptr, false, false);
            Fill(s);
            s.SelectValue("", 30);
            s.action(gcn::ActionEvent(&s, "btnBlack"));
            EXPECT_EQ(s.GetValue(), variant == 5 ? 1 : 3) << "black key";
            // Back to index 2, so that the arrow starts from the same place as the key did.
            s.SelectValue("", 30);
            // The event names the arrow as its source and carries the arrow's own id, whereas the
            // key's event above came from the slider itself.
            s.action(gcn::ActionEvent(s.GetArrow(false), s.GetArrow(false)->getActionEventId()));
            EXPECT_EQ(s.GetValue(), 3) << "right arrow";
        }
        // The layout is a global setting, so it is put back for the tests that follow.
        LayoutVariant = 0;
    });
}

TEST_F(SliderTest, TrackLengthDecidesThumbAndTrack)
{
    WithTree([&] {
        TStyleSlider probe(top.get(), "p", 0, 0, 400, 53, 3, false, nullptr, false);
        DrawTree();
        // The track begins equally far from both edges, so twice its start is the width that is
        // not track. Adding a case's length to this gives a slider with exactly that track length.
        const int margin = 2 * probe.GetTrackStart();
        struct Case {
            int length;
            bool thumb;
            bool track;
        } cases[] = {{50, true, true}, {49, false, true}, {30, false, true}, {29, false, false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.length);
            TStyleSlider s(top.get(), "s", 0, 100, margin + c.length, 53, 3, false, nullptr, false);
            DrawTree();
            EXPECT_EQ(s.GetTrackLength(), c.length);
            EXPECT_EQ(s.GetThumb()->isVisible(), c.thumb);
            EXPECT_EQ(s.IsTrackShown(), c.track);
        }
    });
}

// The value is read between the arrows: under them its first and last letters were hidden ("00 m"
// for "300 min"). It stands inside the box drawn from arrow to arrow (2 pixels off each arrow), 3
// pixels in from the box's edges, so that a long value is shrunk into the box rather than drawn over
// its edges. Without arrows (and while they are hidden) it takes the slider's width.
TEST_F(SliderTest, TheValueStandsBetweenTheArrows)
{
    WithTree([&] {
        TStyleSlider arrows(top.get(), 0, 0, 300, 40, param, false, true);
        Fill(arrows);
        TStyleSlider plain(top.get(), "p", 0, 100, 300, 40, 3, false, nullptr, false);
        DrawTree();
        const TStyleLabel* value = arrows.GetValueLabel();
        const TStyleButton2* left = arrows.GetArrow(true);
        const TStyleButton2* right = arrows.GetArrow(false);
        ASSERT_TRUE(left->isVisible() && right->isVisible());
        // The 5 pixels are the 2 between arrow and box plus the 3 between the box's edge and the
        // value.
        EXPECT_EQ(value->getX(), left->getX() + left->getWidth() + 5);
        EXPECT_EQ(value->getX() + value->getWidth(), right->getX() - 5);
        EXPECT_EQ(plain.GetValueLabel()->getX(), 0);
        EXPECT_EQ(plain.GetValueLabel()->getWidth(), 300);

        // Disabled, the arrows go and the value takes the whole width again.
        arrows.SetEnabled(false);
        // The arrows and the label are laid out again while drawing, so the new places can be read
        // only after this frame.
        DrawTree();
        EXPECT_FALSE(left->isVisible());
        EXPECT_EQ(value->getX(), 0);
        EXPECT_EQ(value->getWidth(), 300);
    });
}

// In the value box the thumb runs as a bar under the value's line, at every position: as a block
// of the box's height it stood on the letters of a long value ("999.999.999 Credits"). Line and bar
// keep inside the box's top part (the setup pages stack selectors closer than they are high). A
// slider without arrows keeps the thumb of its picture's height.
TEST_F(SliderTest, TheThumbRunsUnderTheValueNeverOverIt)
{
    WithTree([&] {
        TStyleSlider arrows(top.get(), 0, 0, 250, 40, param, false, true);
        for (int v = 10; v <= 50; v += 10)
            arrows.AddItem("999.999.99" + std::to_string(v) + " Credits", std::to_string(v), v);
        TStyleSlider plain(top.get(), "p", 0, 100, 300, 40, 3, false, nullptr, false);
        DrawTree();
        const TStyleButton2* thumb = arrows.GetThumb();
        const TStyleLabel* value = arrows.GetValueLabel();
        ASSERT_TRUE(thumb->isVisible());
        ASSERT_NE(value->getFont(), nullptr);
        // The box has the height of its background picture, but at most the slider's 40, and is
        // centred in the slider. A picture 30 high would give a box from y 5 to y 35.
        const int box = std::min(40, arrows.GetBackgroundImage()->getHeight());
        const int boxTop = (40 - box) / 2;
        for (int index = 0; index < arrows.GetItemCount(); ++index) {
            SCOPED_TRACE(index);
            arrows.SetIndex(index, true, false);
            // Every position gets its own frame, because both the thumb and the caption change
            // with the index.
            DrawTree();
            EXPECT_GE(value->getHeight(), value->getFont()->getHeight()) << "the value's line whole";
            // The value's line may reach one pixel into the bar, but no further.
            EXPECT_LE(value->getY() + value->getHeight(), thumb->getY() + 1) << "the thumb over the value";
            EXPECT_GE(value->getY(), boxTop);
            EXPECT_LE(thumb->getY() + thumb->getHeight(), boxTop + box) << "the bar below the box";
            EXPECT_GE(thumb->getHeight(), 5);
            EXPECT_LT(thumb->getHeight(), box / 2);
        }
        EXPECT_EQ(plain.GetThumb()->getHeight(), plain.GetThumb()->GetImageNormal()->getHeight());
    });
}

TEST_F(SliderTest, LongCaptionsSplitOverTwoLines)
{
    // An odd word goes to the first line, as in "a b" and "c". A text without a space cannot be
    // split and stays whole on the first line, which is still placed as the upper of two.
    struct Case {
        const char* text;
        int labelWidth;
        const char* line1;
        const char* line2;
        bool twoLines;
    } cases[] = {
        {"a b c d", 10, "a b", "c d", true},
        {"a b c", 10, "a b", "c", true},
        {"abcdefghij", 10, "abcdefghij", "", true},
        {"a b c d", 400, "a b c d", "", false},
    };
    WithTree([&] {
        // The library must be running before the font is opened, and the inner block destroys the
        // font before TTF_Quit.
        ASSERT_EQ(TTF_Init(), 0);
        {
            gcn::SDLTrueTypeFont font(guitest::GeneratedResourceDir() + "/AppFont.ttf", 16);
            for (const Case& c : cases) {
                SCOPED_TRACE(c.text);
                TStyleLabel line1("", gcn::Color(255, 255, 255));
                TStyleLabel line2("", gcn::Color(255, 255, 255));
                for (TStyleLabel* l : {&line1, &line2}) {
                    l->setFont(&font);
                    // The width has to be set before SetCaption, which measures the text against
                    // it to decide on the split.
                    l->setSize(c.labelWidth, 20);
                }
                TStyleSlider s(top.get(), 0, 100, 400, 53, nullptr, false, false);
                s.mpCaptionLine1 = &line1;
                s.mpCaptionLine2 = &line2;
                s.SetCaption(c.text);
                EXPECT_EQ(line1.getCaption(), c.line1);
                EXPECT_EQ(line2.getCaption(), c.line2);
                EXPECT_EQ(line1.getY(), c.twoLines ? 100 + 26 - 20 + 2 : 100 + 26 - 10);
                if (c.twoLines && *c.line2 != 0) {
                    // The lower line starts 2 pixels above the middle, at 124, so the two labels
                    // overlap by 4 pixels.
                    EXPECT_EQ(line2.getY(), 100 + 26 - 2);
                }
            }
        }
        TTF_Quit();
    });
}

} // namespace
