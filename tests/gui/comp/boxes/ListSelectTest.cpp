// The list select: a drag moves the list and the release settles on the nearest whole item, drags
// that start in an arrow band do nothing, the selection callbacks, stepping by keys (swapped on the
// OSKEL layout), the lamp rule, and items without a picture skipped in the drawing.
#include "support/gui/CountedGesture.h"
#include "support/gui/comp/WidgetTest.h"

#include "fwk/app/TApplication.h"
#include "gui/comp/TListSelect.h"
#include "gui/gcn/TKeyEvent.h"

#include <guichan/actionevent.hpp>
#include <guichan/key.hpp>
#include <guichan/keyinput.hpp>

#include <SDL_ttf.h>

namespace {

// Drives a list select through the entry points that input uses: gesture records carried by key
// events, named actions and direct selection calls. Gesture and Fill build the input, and the
// tests read back the selected index, the callbacks and the posted lamp values. The gesture
// records are reference counted, so deletions and made are compared at the end of the drag test.
// Lamp values arrive through the application's action queue and are seen after it has been
// processed.
class ListSelectTest : public displaytest::WidgetTest {
protected:
    // Sends one phase of a drag. The record travels as the last argument of a key-release event
    // with key 10000. The test gives up its own reference after the call, so a list that needs the
    // record for longer must hold one itself.
    void Gesture(TListSelect& list, int phase, int startY, int moveY, double speedY = 0.0)
    {
        auto* g = new guitest::CountedGesture(deletions);
        ++made;
        g->phase = phase;
        g->startX = 50;
        g->startY = startY;
        g->moveY = moveY;
        g->speedY = speedY;
        gcn::TKeyEvent event(&list, false, false, false, false, gcn::KeyInput::RELEASED, false, gcn::Key(10000), g);
        list.keyReleased(event);
        g->Release();
    }
    // Captions are 0, 5, 10 and so on, with no picture passed in. A font set beforehand makes the
    // list render them, so the font must come first where pictures are wanted.
    void Fill(TListSelect& list, int count)
    {
        for (int i = 0; i < count; ++i)
            list.AddItem(std::to_string(i * 5), nullptr, gcn::Color(255, 255, 255));
    }
    int deletions = 0;
    int made = 0;
    std::vector<int> lamps;
};

TEST_F(ListSelectTest, DragsMoveTheListAndTheReleaseSettles)
{
    WithTree([&] {
        // A failing ASSERT in here leaves the lambda, not the whole test body.
        ASSERT_EQ(TTF_Init(), 0);
        TTF_Font* font = TTF_OpenFont((guitest::GeneratedResourceDir() + "/AppFont.ttf").c_str(), 16);
        ASSERT_NE(font, nullptr);
        TListSelect list(top.get(), 0, 0, 100, 300, 40, "");
        list.SetTrueTypeFont(font);
        Fill(list, 10);
        ASSERT_NE(list.GetItem(3)->mpImage, nullptr) << "texts rendered";
        std::vector<int> changed;
        list.mOnSelectionChanged = [&](int i) { changed.push_back(i); };
        struct Row {
            const char* name;
            int startY;
            std::vector<int> moves;
            int selected;
        } rows[] = {
            {"up two items", 150, {-40, -40}, 2},
            {"rounded to the nearest", 150, {-30, -25}, 3},
            {"down past the first item: clamped", 150, {200}, 0},
            {"started in the top arrow band", 20, {-200}, 0},
            {"started in the bottom arrow band", 290, {-200}, 0},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // Starting again from item 0 keeps the rows independent. It also gives the arrow-band
            // rows their meaning: a drag of -200 that counted would move the selection off 0.
            list.SetSelectedIndex(0);
            Gesture(list, TouchGesture::PRESSED, row.startY, 0);
            for (int m : row.moves)
                Gesture(list, TouchGesture::MOVING_UP, row.startY, m);
            Gesture(list, TouchGesture::RELEASED, row.startY, 0);
            EXPECT_EQ(list.GetSelectedIndex(), row.selected);
        }
        EXPECT_EQ(list.GetFling().GetDuration(), TListSelect::kFlingMs) << "no speed: the previous duration";
        DrawTree();
        // Fewer deletions than records would be a leak, more a double release.
        EXPECT_EQ(deletions, made) << "every record released once";
        // The items go before the font is closed, and the font is closed before TTF_Quit, because
        // SDL_ttf must still be running when a font is freed.
        list.Clear();
        TTF_CloseFont(font);
        TTF_Quit();
    });
}

TEST_F(ListSelectTest, SelectionKeysAndLamps)
{
    app->AddActionListener("KeyLightSet", new wsfwk_sdl2::TahLambda([this](const std::string&, void* data) {
                               // The number is packed into the pointer value itself, so nothing is
                               // dereferenced or freed here.
                               lamps.push_back(static_cast<int>(reinterpret_cast<intptr_t>(data)));
                           }),
                           wsfwk_sdl2::AHT_MAIN);
    WithTree([&] {
        TListSelect list(top.get(), 0, 0, 100, 300, 40, "");
        Fill(list, 3);   // no font: items without pictures
        std::vector<std::string> calls;
        list.mOnSelectionChanged = [&](int i) { calls.push_back("changed " + std::to_string(i)); };
        list.mOnSelectionSettled = [&](int i) { calls.push_back("settled " + std::to_string(i)); };
        list.SetSelectedIndex(1);
        list.SetSelectedIndex(1);
        EXPECT_EQ(calls, (std::vector<std::string>{"changed 1", "settled 1"})) << "the same index calls nothing";
        list.Step(1);
        // With three items index 2 is the last, so the second step stays there.
        list.Step(1);
        EXPECT_EQ(list.GetSelectedIndex(), 2) << "no wrap";
        list.action(gcn::ActionEvent(&list, "btnRed"));
        EXPECT_EQ(list.GetSelectedIndex(), 1);
        // The layout is a global read when the action arrives. It is put back at once so that
        // later tests see layout 0.
        LayoutVariant = 5;
        list.action(gcn::ActionEvent(&list, "btnRed"));
        LayoutVariant = 0;
        EXPECT_EQ(list.GetSelectedIndex(), 2) << "OSKEL: red steps forwards";
        DrawTree();   // items without pictures are skipped

        // The light goes in the upper 16 bits and the key index in the lower: light 2 with key 9
        // is 131081. On an enabled list light 0 is sent as 1. With the DISABLED event id it goes
        // out as a real 0, leaving plain 9, while light 3 passes unchanged.
        list.mKeyIndex = 9;
        list.SetKeyLight(2);
        list.SetKeyLight(0);
        list.setActionEventId("buttonDISABLED");
        list.SetKeyLight(3);
        list.SetKeyLight(0);
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        EXPECT_EQ(lamps, (std::vector<int>{(2 << 16) | 9, (1 << 16) | 9, (3 << 16) | 9, 9}));
    });
}

} // namespace
