// The style button on a scripted timeline (presses, releases and frames on the manual clock):
// auto-repeat, the long-press latch and its release, the 300 ms rule, the looks, the click by
// Activate; the active switch with its lamp messages and the latched button's id; captions
// rendered only when they change; image mode faces.
#include "ButtonFixture.h"

#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleContainer.h"
#include "gui/gcn/TImage.h"

#include <functional>

using namespace buttontest;

namespace {

using Look = TStyleButton2::Look;

// One step of a script. The time is in milliseconds from the start of the script, not a clock
// tick.
struct Event {
    uint32_t t;
    char kind;   // 'P' press, 'R' release, 'F' frame, 'A' Activate, 'M' main-loop pass
};

// An action event with the script time of the step that caused it. The comparison is what
// EXPECT_EQ needs to compare whole lists.
struct Fired {
    uint32_t t;
    std::string id;
    bool operator==(const Fired& o) const { return t == o.t && id == o.id; }
};

// Lets a failed comparison print entries such as btnStart@1050.
std::ostream& operator<<(std::ostream& out, const Fired& f) { return out << f.id << "@" << f.t; }

// Both ends are included: 0 to 1600 in steps of 100 gives 17 events. The step must not be 0, or
// the loop would never end.
std::vector<Event> Every(char kind, uint32_t from, uint32_t to, uint32_t step)
{
    std::vector<Event> e;
    for (uint32_t t = from; t <= to; t += step)
        e.push_back({t, kind});
    return e;
}

// The sort is stable, so at equal times the events of a come first. The scripts pass the presses
// as a, so at 100 ms the press is handled before the frame.
std::vector<Event> Merge(std::vector<Event> a, const std::vector<Event>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    std::stable_sort(a.begin(), a.end(), [](const Event& x, const Event& y) { return x.t < y.t; });
    return a;
}

class StyleButtonTest : public ButtonTest {
protected:
    // Runs the script on the button from tick 10000 on; the action events with their times, and
    // the look of every frame.
    std::vector<Fired> Run(TStyleButton2& button, const std::vector<Event>& script, std::string* looks = nullptr)
    {
        // The recorder points at locals of Run, so it is removed from the button before Run
        // returns. The time it stores is that of the step being played.
        struct Recorder : gcn::ActionListener {
            std::vector<Fired>* fired;
            uint32_t* now;
            void action(const gcn::ActionEvent& e) override { fired->push_back({*now, e.getId()}); }
        };
        std::vector<Fired> fired;
        uint32_t now = 0;
        Recorder recorder;
        recorder.fired = &fired;
        recorder.now = &now;
        button.addActionListener(&recorder);
        for (const Event& e : script) {
            now = e.t;
            // The clock is set before the step is carried out, so the button reads the time of
            // this step.
            clock.SetTicks(kStart + e.t);
            switch (e.kind) {
            case 'P': Press(button, button); break;
            case 'R': Release(button, button); break;
            case 'A': button.Activate(); break;
            case 'M': MainPass(); break;
            case 'F':
                DrawTree();
                if (looks != nullptr)
                    *looks += button.GetLastLook() == Look::Normal ? 'N' : button.GetLastLook() == Look::Pressed ? 'P' : 'I';
                break;
            }
        }
        button.removeActionListener(&recorder);
        return fired;
    }
    // Script time 0 is tick 10000, so the clock never reads 0 during a script.
    static constexpr uint32_t kStart = 10000;
};

// The limits are strict. With 1000/150 and a frame every 50 ms, the frame at 1000 does not fire
// but the one at 1050 does; 150 ms later, at 1200, is again not enough, so the next comes at 1250,
// and so on every 200 ms. The frames fire the repeats, not the presses. After the last press at
// 1600 the events go on to 1850, still within 300 ms. When the presses end at 400, the hold is
// over before the first 1000 ms have passed.
TEST_F(StyleButtonTest, TimelineOfPressesReleasesAndFrames)
{
    struct Row {
        const char* name;
        int repeatDelay, repeatInterval, longPress;
        std::vector<Event> script;
        // A latched button fires buttonDISABLED in place of its own id. In the last row the
        // release at 720 still carries it, because the unlatching waits for the main pass at 730;
        // only the release at 810 fires btnStart. In the row before, the frame at 400 comes more
        // than 300 ms after the press and clears its start, so the release at 450 latches although
        // 500 ms have not passed.
        std::vector<Fired> fired;
        bool selectedAfter;
    } rows[] = {
        {"repeat 1000/150 while press events come", 1000, 150, 0,
         Merge(Every('P', 0, 1600, 100), Every('F', 50, 2000, 50)),
         {{1050, "btnStart"}, {1250, "btnStart"}, {1450, "btnStart"}, {1650, "btnStart"}, {1850, "btnStart"}},
         false},
        {"repeat stops 300 ms after the last press event", 1000, 150, 0,
         Merge(Every('P', 0, 400, 100), Every('F', 50, 2000, 50)), {}, false},
        {"no repeat without an interval", 1000, 0, 0, Merge(Every('P', 0, 1600, 100), Every('F', 50, 2000, 50)), {},
         false},
        {"a release fires once", 0, 0, 0, {{0, 'P'}, {100, 'F'}, {200, 'R'}, {250, 'F'}}, {{200, "btnStart"}}, false},
        {"held exactly 500 ms: no latch", 0, 0, 500, {{0, 'P'}, {500, 'R'}}, {{500, "btnStart"}}, false},
        {"held 501 ms: latched", 0, 0, 500, {{0, 'P'}, {501, 'R'}}, {{501, "buttonDISABLED"}}, true},
        {"press start cleared by the 300 ms rule counts as elapsed", 0, 0, 500,
         {{0, 'P'}, {400, 'F'}, {450, 'R'}}, {{450, "buttonDISABLED"}}, true},
        {"latched: the next release unlatches one main pass later", 0, 0, 500,
         {{0, 'P'}, {600, 'R'}, {700, 'P'}, {720, 'R'}, {730, 'M'}, {800, 'P'}, {810, 'R'}},
         {{600, "buttonDISABLED"}, {720, "buttonDISABLED"}, {810, "btnStart"}}, false},
    };
    WithTree([&] {
        auto font = Font();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            TStyleButton2 button("Start", gcn::Color(255, 255, 255), "button_press.wav");
            button.setFont(font.get());
            button.setDimension(gcn::Rectangle(10, 10, 100, 40));
            button.setActionEventId("btnStart");
            button.mRepeatDelay = row.repeatDelay;
            button.mRepeatInterval = row.repeatInterval;
            button.mLongPressTime = row.longPress;
            top->add(&button);
            EXPECT_EQ(Run(button, row.script), row.fired);
            EXPECT_EQ(button.IsSelected(), row.selectedAfter);
            top->remove(&button);
            // Work that the row left queued runs here, while its button still exists, and not in
            // the next row.
            MainPass();
        }
    });
}

TEST_F(StyleButtonTest, PressedLookWhileHeldAndForOneFrameAfterActivate)
{
    WithTree([&] {
        auto font = Font();
        TStyleButton2 button("Start", gcn::Color(255, 255, 255), "button_press.wav");
        button.setFont(font.get());
        button.setDimension(gcn::Rectangle(10, 10, 100, 40));
        top->add(&button);
        std::string looks;
        // There are seven frames and so seven letters. The frames at 20 and 250 fall within the
        // hold and show P, the one at 270 follows the release and shows N. Activate at 300 gives P
        // to the frame at 310 only.
        Run(button, {{0, 'F'}, {10, 'P'}, {20, 'F'}, {200, 'P'}, {250, 'F'}, {260, 'R'}, {270, 'F'}, {300, 'A'},
                     {310, 'F'}, {320, 'F'}, {330, 'F'}},
            &looks);
        EXPECT_EQ(looks, "NPPNPNN");
        EXPECT_EQ(sounds, (std::vector<std::string>{"button_press.wav", "button_press.wav"})) << "release and Activate";
        top->remove(&button);
    });
}

// Being inactive and only looking inactive are kept apart: the first swallows presses, events and
// sounds, the second changes nothing but the drawing.
TEST_F(StyleButtonTest, InactiveButtonsAndTheirLamps)
{
    WithTree([&] {
        auto font = Font();
        TStyleButton2 button("Start", gcn::Color(255, 255, 255), "button_press.wav");
        button.setFont(font.get());
        button.setDimension(gcn::Rectangle(10, 10, 100, 40));
        button.setActionEventId("btnStart");
        button.mKeyIndex = 280;
        top->add(&button);
        button.SetActive(false);
        EXPECT_EQ(button.getActionEventId(), "buttonDISABLED");
        EXPECT_FALSE(button.IsEnabled());
        std::string looks;
        // Nothing is fired at all, not even buttonDISABLED, unlike a latched button, whose release
        // does fire that id.
        EXPECT_TRUE(Run(button, {{0, 'P'}, {10, 'F'}, {20, 'R'}, {30, 'F'}}, &looks).empty());
        EXPECT_EQ(looks, "II");
        EXPECT_TRUE(sounds.empty());
        button.SetActive(false);   // no change, no message
        button.SetActive(true);
        EXPECT_EQ(button.getActionEventId(), "btnStart");
        MainPass();
        // Off posts the plain key index 280, on posts it with bit 16 set, 65536 + 280 = 65816. The
        // second SetActive(false) adds nothing in between.
        EXPECT_EQ(lamps, (std::vector<int>{280, (1 << 16) | 280}));

        // The inactive look alone: presses still count.
        button.mLookInactive = true;
        looks.clear();
        // The script goes on from 100, after the last one ended at 30, so the clock does not run
        // backwards for the same button.
        EXPECT_EQ(Run(button, {{100, 'P'}, {110, 'F'}, {120, 'R'}}, &looks).size(), 1u);
        EXPECT_EQ(looks, "I");
        EXPECT_EQ(sounds.size(), 1u);
        button.mLookInactive = false;

        // A hidden parent makes the button inactive.
        TStyleContainer panel(top.get(), 0, 0, 160, 120, nullptr);
        // The button leaves its old parent before it joins the panel. It was switched on above, so
        // the hidden panel is the only reason for it to be inactive.
        top->remove(&button);
        panel.add(&button);
        panel.setVisible(false);
        EXPECT_FALSE(button.IsActive());
        panel.remove(&button);
    });
}

// The latch and the inactive state both put buttonDISABLED in place of the id. If SetActive(false)
// kept the id it finds on a latched button, SetActive(true) would bring back buttonDISABLED and
// btnMenu would be lost. Switching off and on also ends the latch.
TEST_F(StyleButtonTest, LatchedButtonDeactivatedKeepsItsOwnId)
{
    WithTree([&] {
        auto font = Font();
        TStyleButton2 button("Menu", gcn::Color(255, 255, 255), "");
        button.setFont(font.get());
        button.setDimension(gcn::Rectangle(10, 10, 100, 40));
        button.setActionEventId("btnMenu");
        button.mLongPressTime = 500;
        top->add(&button);
        Run(button, {{0, 'P'}, {600, 'R'}});
        // The rest means something only on a button that is really latched, so these two stop the
        // test if it is not.
        ASSERT_TRUE(button.IsSelected());
        ASSERT_EQ(button.getActionEventId(), "buttonDISABLED");
        button.SetActive(false);
        button.SetActive(true);
        EXPECT_EQ(button.getActionEventId(), "btnMenu");
        EXPECT_FALSE(button.IsSelected());
        EXPECT_EQ(Run(button, {{700, 'P'}, {720, 'R'}}), (std::vector<Fired>{{720, "btnMenu"}}));
        top->remove(&button);
    });
}

// Each line of text is rendered in three looks. A new caption therefore adds 3, from 3 to 6, and
// setting the same caption again adds none. Adding the second line renders both lines anew, 2 * 3
// = 6 more, which gives 12.
TEST_F(StyleButtonTest, CaptionRenderedOnlyWhenItChanges)
{
    lang->GetDescriptor(11)->SetMessage(700, 0, "Start");
    WithTree([&] {
        auto font = Font();
        TStyleButton2 button("Start", gcn::Color(255, 255, 255), "");
        button.setFont(font.get());
        button.setDimension(gcn::Rectangle(10, 10, 120, 40));
        top->add(&button);
        DrawTree();
        DrawTree();
        EXPECT_EQ(button.GetCaptionRenderCount(), 3u) << "normal, pressed and inactive, once";
        button.SetCaption("Start", 0);
        DrawTree();
        EXPECT_EQ(button.GetCaptionRenderCount(), 3u);
        button.SetCaption("Go", 0);
        DrawTree();
        DrawTree();
        EXPECT_EQ(button.GetCaptionRenderCount(), 6u);
        button.SetCaptionLine2("now");
        DrawTree();
        EXPECT_EQ(button.GetCaptionRenderCount(), 12u) << "both lines";
        button.mTwoLines = false;
        const guitest::Shot shot = DrawTree();
        const SDL_Rect area{10, 10, 120, 40};
        const SDL_Rect ink = guitest::InkBox(shot, guitest::Colour{0, 0, 0, 255}, 40, &area);
        EXPECT_GT(ink.w, 5);
        // The button spans y 10 to 50, so its middle is 30. The second line's text is still set,
        // and a line kept in its upper place would miss this.
        EXPECT_NEAR(ink.y + ink.h / 2, 30, 4) << "one line stays centred";
        top->remove(&button);
    });
}

// Pressing and releasing must switch the look in image mode just as it does with text. The corner
// pixels then tell which face was really drawn, blue for normal and grey for inactive.
TEST_F(StyleButtonTest, FacesFromTheCaptionImageDirectory)
{
    WithTree([&] {
        TStyleButton2 button("OK", gcn::Color(255, 255, 255), "");
        button.setDimension(gcn::Rectangle(0, 0, 148, 80));
        top->add(&button);
        button.SetCaptionImage("OK", 609);
        EXPECT_TRUE(button.IsImageMode());
        std::string looks;
        Run(button, {{0, 'F'}, {10, 'P'}, {20, 'F'}, {30, 'R'}, {40, 'F'}}, &looks);
        EXPECT_EQ(looks, "NPN");
        const guitest::Shot shot = DrawTree();
        EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{4, 4, 6, 6}, guitest::Colour{0x2f, 0x6f, 0xb0, 255}, 6))
            << "the N face";
        button.SetActive(false);
        EXPECT_TRUE(guitest::RegionIs(DrawTree(), SDL_Rect{4, 4, 6, 6}, guitest::Colour{0x70, 0x70, 0x70, 255}, 6))
            << "the D face";
        // No faces exist for this number, so the button must drop the ones it had and leave image
        // mode.
        button.SetCaptionImage("Nothing", 4321);
        EXPECT_FALSE(button.IsImageMode()) << "no faces: text again";
        top->remove(&button);
    });
}

} // namespace
