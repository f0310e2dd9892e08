// A widget tree hosted by a GUI module the way the system GUI hosts it, in a running application
// (Xvfb): drawn from DrawWidgets, fed from the module's Ioctl, run from Logic. A button clicked
// with SDL mouse events, board keys and a gesture reaching a panel without a focusable child.
#include "support/gui/CountedGesture.h"

#include "support/gui/FakeHumanInputDevices.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"
#include "support/gui/WidgetGui.h"

#include "gui/IHumanInputDevices.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/gcn/TKeyEvent.h"

#include <guichan/actionevent.hpp>
#include <guichan/actionlistener.hpp>
#include <guichan/keylistener.hpp>
#include <guichan/widgets/button.hpp>

#include <atomic>
#include <memory>
#include <string>

using namespace guitest;

namespace {

// Records the clicks for the test. The count goes up before the id is written, so a waiter that
// sees the count must not take the id as set; the test reads the id only after Run has returned.
class Clicks : public gcn::ActionListener {
public:
    void action(const gcn::ActionEvent& event) override
    {
        ++count;
        id = event.getId();
    }
    std::atomic<int> count{0};
    std::string id;
};

// Keeps the last key pressed and the last gesture, which arrives as a key release carrying a
// gesture object; releases without one are ignored. The phase is stored before the gesture count
// goes up, so whoever sees the count above 0 finds the phase there too.
class Keys : public gcn::KeyListener {
public:
    void keyPressed(gcn::KeyEvent& e) override { lastPressed = e.getKey().getValue(); }
    void keyReleased(gcn::KeyEvent& e) override
    {
        if (gcn::TKeyEvent::GestureOf(e) != nullptr) {
            lastGesturePhase = gcn::TKeyEvent::GestureOf(e)->phase;
            ++gestures;
        }
    }
    std::atomic<int> lastPressed{0};
    std::atomic<int> gestures{0};
    std::atomic<int> lastGesturePhase{-1};
};

// Queues one mouse event at the given place. SDL_Event is a union, so motion and button events
// fill different members; every type other than motion is sent as the left button, and pressed
// only for SDL_MOUSEBUTTONDOWN. SDL copies the event into its queue, so the local may go out of
// scope.
void PushMouse(Uint32 type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        e.button.clicks = 1;
    }
    SDL_PushEvent(&e);
}

using SpikeTest = GuiModuleTest;

TEST_F(SpikeTest, AButtonIsDrawnAndClickedThroughTheModule)
{
    GuiApp app;
    WidgetGui* gui = nullptr;
    gcn::Button button("Press");
    Clicks clicks;
    guitest::Shot before;
    std::unique_ptr<gcn::SDLTrueTypeFont> font;
    app.makeGui = [&] { return gui = new WidgetGui(); };
    app.guiStarted = [&](TestGui&) {
        // The font is made only once the GUI has started, and is held outside the lambda because
        // the graphics and the button keep using it by pointer through the run.
        font = std::make_unique<gcn::SDLTrueTypeFont>(GeneratedResourceDir() + "/AppFont.ttf", 14);
        gui->graphics.setFont(font.get());
        button.setFont(font.get());
        button.setDimension(gcn::Rectangle(40, 30, 80, 40));
        button.setActionEventId("btnPress");
        button.setBaseColor(gcn::Color(200, 40, 40));
        button.addActionListener(&clicks);
        gui->top->add(&button);
    };
    app.script = {
        [&](TestGui& g) {
            // The picture is taken before any mouse event is queued, so it shows the button at
            // rest.
            before = guitest::Capture(g.GetRenderer());
            before.Save("spike_button");
            // The pointer is moved first, to the button's centre: 40 + 80 / 2 = 80 and 30 + 40 / 2
            // = 50.
            PushMouse(SDL_MOUSEMOTION, 80, 50);
            PushMouse(SDL_MOUSEBUTTONDOWN, 80, 50);
            PushMouse(SDL_MOUSEBUTTONUP, 80, 50);
            // The events are only queued at this point; the condition holds once the listener has
            // been called.
            g.waitFor = [&] { return clicks.count.load() > 0; };
        },
        [&](TestGui&) { gui->top->remove(&button); },
    };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    EXPECT_EQ(clicks.count.load(), 1);
    EXPECT_EQ(clicks.id, "btnPress");
    ASSERT_NE(gui, nullptr);
    // The button is drawn where it stands with its one-pixel frame around it, and nothing beyond.
    const SDL_Rect framed{39, 29, 82, 42};
    const SDL_Rect ink = InkBox(before, Colour{0, 0, 0, 255});
    EXPECT_EQ(ink.x, framed.x) << ink;
    EXPECT_EQ(ink.y, framed.y) << ink;
    EXPECT_EQ(ink.w, framed.w) << ink;
    EXPECT_EQ(ink.h, framed.h) << ink;
    EXPECT_TRUE(NothingOutside(before, framed, Colour{0, 0, 0, 255}));
    // A small patch two pixels inside the corner, away from both the frame and the centred
    // caption.
    EXPECT_TRUE(RegionIs(before, SDL_Rect{42, 32, 6, 6}, Colour{200, 40, 40, 255}, 40)) << "the base colour";
    // The caption, in the button's foreground colour (black), is centred in the button.
    const SDL_Rect inner{42, 32, 76, 36};
    // Here the button's base colour is the background. The search area is inset by two pixels on
    // each side, or the button's border would count as caption.
    const SDL_Rect caption = InkBox(before, Colour{200, 40, 40, 255}, 60, &inner);
    EXPECT_GT(caption.w, 20) << caption;
    EXPECT_TRUE(AlignedIn(caption, SDL_Rect{40, 30, 80, 40}, Align::Centre, 2));
}

TEST_F(SpikeTest, BoardKeysAndGesturesReachThePanelThatReceivesKeys)
{
    GuiApp app;
    WidgetGui* gui = nullptr;
    gcn::Container panel;
    Keys keys;
    int deletions = 0;
    guitest::CountedGesture* gesture = nullptr;
    app.makeGui = [&] { return gui = new WidgetGui(); };
    app.guiStarted = [&](TestGui&) {
        panel.setDimension(gcn::Rectangle(0, 0, 100, 100));
        // The panel cannot take the focus, so the keys have to reach it through the key receiver
        // set below.
        panel.setFocusable(false);
        panel.addKeyListener(&keys);
        gui->top->add(&panel);
        gui->gui.setKeyReceiver(&panel);
    };
    app.script = {
        [&](TestGui& g) {
            app.PushUserEvent(0x20001, 12, reinterpret_cast<void*>(intptr_t{5}));
            // The gesture counts its deletions in the test's local, which lets the end of the test
            // prove that it was released exactly once.
            gesture = new guitest::CountedGesture(deletions);
            gesture->phase = TouchGesture::MOVING_LEFT;
            app.PushUserEvent(kTouchGestureEventBits, reinterpret_cast<intptr_t>(gesture), nullptr);
            // The key and the gesture are separate events; waiting for both keeps the panel in
            // place until the second has arrived.
            g.waitFor = [&] { return keys.gestures.load() > 0 && keys.lastPressed.load() != 0; };
        },
        [&](TestGui&) {
            // The panel is a local of the test, so the GUI must let go of it both as key receiver
            // and as child.
            gui->gui.setKeyReceiver(nullptr);
            gui->top->remove(&panel);
        },
    };
    ASSERT_EQ(app.Init(), 0);
    app.Run();
    // The event's code goes into the upper half of the key value and its data into the lower: 12 *
    // 65536 + 5 = 786437.
    EXPECT_EQ(keys.lastPressed.load(), (12 << 16) | 5);
    EXPECT_EQ(keys.lastGesturePhase.load(), TouchGesture::MOVING_LEFT);
    EXPECT_EQ(deletions, 1) << "the driver's reference went with the application's release, the key's after it";
}

TEST_F(SpikeTest, TheInputDeviceModuleIsFoundByItsName)
{
    GuiApp app;
    EXPECT_EQ(FindHumanInputDevices(&app), nullptr) << "none registered yet";
    auto* hid = new FakeHumanInputDevices(2);
    EXPECT_EQ(hid->GetLastTouchX(), 0) << "before loading";
    // Registering is what loads the module: the last touch changes from 0 before it to -1 after
    // it, and the search by name begins to find it.
    hid->Register(&app, kHumanInputDevicesName, &app, -1);
    IHumanInputDevices* found = FindHumanInputDevices(&app);
    ASSERT_EQ(found, hid);
    EXPECT_EQ(found->GetKeyboardType(), 2);
    EXPECT_EQ(found->GetLastTouchX(), -1) << "after loading, before any touch";
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.x = 33;
    press.button.y = 44;
    // The event travels as its address in an integer. It is handled within the call, so the
    // coordinates can be read straight afterwards.
    hid->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uint64_t>(&press));
    EXPECT_EQ(found->GetLastTouchX(), 33);
    EXPECT_EQ(found->GetLastTouchY(), 44);
}

} // namespace
