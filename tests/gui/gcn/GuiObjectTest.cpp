// The station's GUI object: where keys go (focused widget, key receiver, global listeners), the
// release of gesture records after their key, the mouse hit modes and the drawLogic pass.
#include "support/gui/CountedGesture.h"

#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TKeyEvent.h"
#include "gui/gcn/TMYSDLInput.h"
#include "gui/gcn/TWidgetExtra.h"

#include <guichan/keylistener.hpp>
#include <guichan/widgets/button.hpp>
#include <guichan/widgets/container.hpp>
#include <guichan/widgets/label.hpp>

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using guitest::CountedGesture;

namespace {

// What the listeners saw, in order.
struct Journal {
    // Ears write "name kind key" and panels "name at x,y". Sharing one list is what makes the
    // order between different listeners and widgets testable.
    std::vector<std::string> entries;
};

// Records the keys it hears; consumes them when asked.
class Ear : public gcn::KeyListener {
public:
    // Keeps a reference to the journal, which must therefore outlive the ear.
    Ear(Journal& journal, std::string name, bool consume = false)
        : mJournal(journal), mName(std::move(name)), mConsume(consume)
    {
    }
    void keyPressed(gcn::KeyEvent& e) override { Hear(e, "pressed"); }
    void keyReleased(gcn::KeyEvent& e) override { Hear(e, "released"); }
    // Not owned. The record may already be deleted when a test reads this, so compare the address
    // and do not follow it.
    TouchGesture* lastGesture = nullptr;

private:
    // The entry is written before the event is consumed, so a consuming ear still shows up in the
    // journal.
    void Hear(gcn::KeyEvent& e, const char* kind)
    {
        lastGesture = gcn::TKeyEvent::GestureOf(e);
        mJournal.entries.push_back(mName + " " + kind + " " + std::to_string(e.getKey().getValue()));
        if (mConsume)
            e.consume();
    }
    Journal& mJournal;
    std::string mName;
    bool mConsume;
};

// A container of the station's kind (hit mode, drawLogic) that records its drawLogic steps.
class Panel : public gcn::Container, public gcn::TWidgetExtra {
public:
    // Without a journal the panel is a plain container whose drawLogic records nothing; the
    // fixture's top widget relies on this to stay out of the expected lists.
    Panel(std::string name, Journal* journal = nullptr) : mName(std::move(name)), mJournal(journal)
    {
        setOpaque(false);
    }
    void drawLogic(gcn::Graphics* graphics) override
    {
        if (mJournal == nullptr)
            return;
        // The offsets of the current clip area are the widget's position on the screen, with the
        // positions of its parents added in.
        const gcn::ClipRectangle& clip = graphics->getCurrentClipArea();
        mJournal->entries.push_back(mName + " at " + std::to_string(clip.xOffset) + "," + std::to_string(clip.yOffset));
    }
    using gcn::Container::add;

private:
    std::string mName;
    Journal* mJournal;
};

// The library's label has no hit mode; the second base adds it, so that a test can make the label
// invisible to the mouse.
class Label : public gcn::Label, public gcn::TWidgetExtra {
public:
    explicit Label(const std::string& caption) : gcn::Label(caption) {}
};

// Zeroes the whole event first, so the fields not set here have defined values. data2 carries a
// plain number inside a pointer, not an address.
SDL_Event UserEvent(int32_t code, void* data1, intptr_t data2)
{
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    e.user.code = code;
    e.user.data1 = data1;
    e.user.data2 = reinterpret_cast<void*>(data2);
    return e;
}

// Column and row travel in the two data pointers. The listeners see them as one key value, column
// * 65536 + row: (3, 7) becomes 196615 and (1, 2) becomes 65538.
SDL_Event BoardKey(int column, int row) { return UserEvent(0x20001, reinterpret_cast<void*>(intptr_t{column}), row); }

class GuiObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        top.setDimension(gcn::Rectangle(0, 0, 400, 300));
        top.setOpaque(false);
        gui.setTop(&top);
        gui.setInput(&input);
        gui.setGraphics(&graphics);
    }
    // The top widget is declared last and so is destroyed before the GUI; taking it out here keeps
    // the GUI from holding a pointer to a dead widget.
    void TearDown() override { gui.setTop(nullptr); }

    Journal journal;
    // Input and graphics are declared before the GUI that is given pointers to them, so they are
    // destroyed after it.
    gcn::TMYSDLInput input;
    gcn::SDLTextureGraphics graphics;   // no renderer: the clip stack works, nothing is drawn
    gcn::TGui gui;
    Panel top{"top"};
};

TEST_F(GuiObjectTest, BoardKeysReachAPanelWithoutAFocusableChildThroughTheKeyReceiver)
{
    Panel panel("panel");
    panel.setDimension(gcn::Rectangle(0, 0, 200, 100));
    top.add(&panel);
    Ear panelEar(journal, "panel");
    Ear topEar(journal, "top");
    panel.addKeyListener(&panelEar);
    top.addKeyListener(&topEar);

    // Each pushed event waits in the input until gui.logic() hands it out, so every check of the
    // journal has to follow that call.
    input.pushInput(BoardKey(3, 7));
    gui.logic();
    EXPECT_TRUE(journal.entries.empty()) << "no focus and no receiver: nobody";

    gui.setKeyReceiver(&panel);
    input.pushInput(BoardKey(3, 7));
    gui.logic();
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"panel pressed 196615", "top pressed 196615"}))
        << "the receiver first, then up through its parents";

    journal.entries.clear();
    panel.setVisible(false);
    input.pushInput(BoardKey(3, 7));
    gui.logic();
    EXPECT_TRUE(journal.entries.empty()) << "a hidden receiver gets nothing";
    panel.setVisible(true);

    // A focused widget hears the keys first; as in the library they go on up through its parents
    // even when it used them.
    journal.entries.clear();
    // The panel is still the key receiver here. It appears only once in the expected list, as the
    // button's parent, so the receiver is not served in addition to the focused widget.
    gcn::Button button("b");
    panel.add(&button);
    Ear buttonEar(journal, "button", true);
    button.addKeyListener(&buttonEar);
    button.requestFocus();
    input.pushInput(BoardKey(1, 2));
    gui.logic();
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"button pressed 65538", "panel pressed 65538", "top pressed 65538"}));
    // Containers do not own their children, so the local widgets are detached while both sides
    // still exist.
    panel.remove(&button);
    top.remove(&panel);
}

TEST_F(GuiObjectTest, AReceiverThatGoesAwayIsForgotten)
{
    auto panel = std::make_unique<Panel>("panel");
    top.add(panel.get());
    gui.setKeyReceiver(panel.get());
    // Destroyed while it is both the receiver and a child of top, with no call to the GUI
    // beforehand. The key pushed afterwards has no expected entry; handing it out must simply not
    // touch the dead panel.
    panel.reset();
    EXPECT_EQ(gui.getKeyReceiver(), nullptr);
    input.pushInput(BoardKey(3, 7));
    gui.logic();
}

TEST_F(GuiObjectTest, EachGestureIsReleasedOnceWhoeverHearsIt)
{
    enum Hearer { GLOBAL_CONSUMES, FOCUSED_CONSUMES, RECEIVER, NOBODY };
    const struct {
        const char* what;
        Hearer hearer;
        // The full journal in order, so an additional listener fails the row just as a missing one
        // does.
        std::vector<std::string> heard;
    } rows[] = {
        {"a global listener uses it up", GLOBAL_CONSUMES, {"global released 10000"}},
        {"the focused widget and its parent", FOCUSED_CONSUMES,
         {"global released 10000", "focused released 10000", "panel released 10000"}},
        {"the key receiver hears it", RECEIVER, {"global released 10000", "panel released 10000"}},
        {"nobody but the global listener", NOBODY, {"global released 10000"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        journal.entries.clear();
        Panel panel("panel");
        panel.setDimension(gcn::Rectangle(0, 0, 100, 100));
        gcn::Button focused("f");
        panel.add(&focused);
        top.add(&panel);
        Ear global(journal, "global", row.hearer == GLOBAL_CONSUMES);
        // Consumes the key, yet the panel is expected to hear it next: consuming does not stop the
        // way up through the parents.
        Ear focusedEar(journal, "focused", true);
        Ear panelEar(journal, "panel");
        gui.addGlobalKeyListener(&global);
        focused.addKeyListener(&focusedEar);
        panel.addKeyListener(&panelEar);
        // The focus is also set in the row where the global listener consumes. Without it, the
        // lack of a "focused" entry would prove nothing, as no widget would have been in line for
        // the key.
        if (row.hearer == FOCUSED_CONSUMES || row.hearer == GLOBAL_CONSUMES)
            focused.requestFocus();
        if (row.hearer == RECEIVER)
            gui.setKeyReceiver(&panel);

        int deletions = 0;
        auto* gesture = new CountedGesture(deletions);   // the driver's reference
        input.pushInput(UserEvent(0x1010000, gesture, 0));
        // After this the waiting event holds the only reference. The count of 0 shows that
        // pushInput took one of its own, and the 1 after gui.logic() that it was given back
        // exactly once.
        gesture->Release();                              // the application's release
        EXPECT_EQ(deletions, 0);
        gui.logic();
        EXPECT_EQ(deletions, 1) << "released once the key was handed out";
        EXPECT_EQ(journal.entries, row.heard);
        // Compares addresses only; the record has been deleted by now.
        EXPECT_EQ(global.lastGesture, gesture) << "listeners see the record";

        // The GUI outlives the row's local objects. Listener, receiver and focus are reset so that
        // it keeps no pointer to them and the next row starts without a hearer.
        gui.removeGlobalKeyListener(&global);
        gui.setKeyReceiver(nullptr);
        gui.focusNone();
        panel.remove(&focused);
        top.remove(&panel);
    }
}

TEST_F(GuiObjectTest, MouseEventsGoToTheWidgetTheHitModesAllow)
{
    // top (400 x 300)
    //   panel, mode 1, at (50, 50) 200 x 150
    //     button (10, 10) 60 x 30, and over it a mode-2 label
    //     second button (100, 10) 60 x 30, and over it a later plain container
    //     hidden box (10, 80) 80 x 60 with a child
    //   shield, mode 2, at (300, 50) 80 x 80 with a child
    Panel panel("panel");
    panel.setDimension(gcn::Rectangle(50, 50, 200, 150));
    panel.setMouseHitMode(gcn::HIT_CHILDREN_ONLY);
    gcn::Button button("a");
    button.setDimension(gcn::Rectangle(10, 10, 60, 30));
    Label label("over a");
    label.setDimension(gcn::Rectangle(5, 5, 80, 40));
    label.setMouseHitMode(gcn::HIT_NOTHING);
    gcn::Button second("b");
    second.setDimension(gcn::Rectangle(100, 10, 60, 30));
    Panel cover("cover");
    cover.setDimension(gcn::Rectangle(90, 0, 80, 50));
    Panel hidden("hidden");
    hidden.setDimension(gcn::Rectangle(10, 80, 80, 60));
    hidden.setVisible(false);
    gcn::Button inHidden("c");
    inHidden.setDimension(gcn::Rectangle(0, 0, 80, 60));
    Panel shield("shield");
    shield.setDimension(gcn::Rectangle(300, 50, 80, 80));
    shield.setMouseHitMode(gcn::HIT_NOTHING);
    gcn::Button inShield("d");
    inShield.setDimension(gcn::Rectangle(0, 0, 80, 80));
    // Later children lie on top, so this order puts the label over the first button and the cover
    // over the second.
    panel.add(&button);
    panel.add(&label);
    panel.add(&second);
    panel.add(&cover);
    hidden.add(&inHidden);
    panel.add(&hidden);
    shield.add(&inShield);
    top.add(&panel);
    top.add(&shield);

    // Points are screen coordinates. (80, 80) is (30, 30) in the panel, inside both the label and
    // the button. (160, 70) is (110, 20), inside the second button and the cover. (100, 170) is
    // (50, 120), inside the hidden box; as the panel is not hit itself, that touch falls through
    // to top.
    const struct {
        const char* what;
        int x, y;
        gcn::Widget* receiver;
    } rows[] = {
        {"a mode-2 label lets the touch reach the button beneath", 80, 80, &button},
        {"a mode-1 panel is not hit itself", 240, 190, &top},
        {"the later sibling wins", 160, 70, &cover},
        {"a hidden box and its child are not hit", 100, 170, &top},
        {"a mode-2 container hides its children too", 320, 70, &top},
        {"nothing hit: the top widget", 10, 10, &top},
    };
    for (const auto& row : rows)
        EXPECT_EQ(gui.getMouseReceiverAt(row.x, row.y), row.receiver) << row.what;

    hidden.remove(&inHidden);
    shield.remove(&inShield);
    top.remove(&panel);
    top.remove(&shield);
}

TEST_F(GuiObjectTest, DrawLogicRunsOnVisibleWidgetsParentsFirstWithTheirClipArea)
{
    Panel outer("outer", &journal);
    outer.setDimension(gcn::Rectangle(10, 20, 200, 100));
    Panel inner("inner", &journal);
    inner.setDimension(gcn::Rectangle(5, 6, 50, 50));
    Panel hidden("hidden", &journal);
    // Skipped because it is invisible; its journal is set, so a call would show up as an extra
    // entry.
    hidden.setVisible(false);
    Panel second("second", &journal);
    second.setDimension(gcn::Rectangle(100, 0, 20, 20));
    outer.add(&inner);
    outer.add(&hidden);
    top.add(&outer);
    top.add(&second);
    gui.draw();
    // The inner panel is at 10 + 5, 20 + 6. It comes before the second panel, since a widget's
    // children are finished before its next sibling starts.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"outer at 10,20", "inner at 15,26", "second at 100,0"}));

    outer.remove(&inner);
    outer.remove(&hidden);
    top.remove(&outer);
    top.remove(&second);
}

} // namespace
