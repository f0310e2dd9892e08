// Buttons on the widget test window: a TrueType font, the sounds they play (recorded instead of
// played), the lamp messages they post, the action events they distribute, and mouse events made
// by hand on the manual clock.
#pragma once
#include "support/gui/comp/WidgetTest.h"

#include "fwk/core/TActionHandler.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"

#include <guichan/actionevent.hpp>
#include <guichan/actionlistener.hpp>
#include <guichan/mouseevent.hpp>
#include <guichan/mouselistener.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace buttontest {

// The ids of the action events a widget distributed, in order.
class Ids : public gcn::ActionListener {
public:
    void action(const gcn::ActionEvent& event) override { ids.push_back(event.getId()); }
    std::vector<std::string> ids;
};

class ButtonTest : public displaytest::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (IsSkipped())
            return;
        stylecomp::SetSoundPlayer([this](const std::string& name) { sounds.push_back(name); });
        app->AddActionListener("KeyLightSet", new wsfwk_sdl2::TahLambda([this](const std::string&, void* data) {
                                   lamps.push_back(static_cast<int>(reinterpret_cast<intptr_t>(data)));
                               }),
                               wsfwk_sdl2::AHT_MAIN);
    }
    void TearDown() override
    {
        stylecomp::SetSoundPlayer(nullptr);
        WidgetTest::TearDown();
    }
    // Runs the main loop's queue 0 work: posted actions and timed tasks.
    void MainPass()
    {
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        app->ProcessTask(0);
    }
    std::unique_ptr<gcn::SDLTrueTypeFont> Font(int size = 16)
    {
        return std::make_unique<gcn::SDLTrueTypeFont>(guitest::GeneratedResourceDir() + "/AppFont.ttf", size);
    }
    static void Press(gcn::Widget& w, gcn::MouseListener& l)
    {
        gcn::MouseEvent e(&w, false, false, false, false, gcn::MouseEvent::PRESSED, gcn::MouseEvent::LEFT, 5, 5, 1);
        l.mousePressed(e);
    }
    static void Release(gcn::Widget& w, gcn::MouseListener& l)
    {
        gcn::MouseEvent e(&w, false, false, false, false, gcn::MouseEvent::RELEASED, gcn::MouseEvent::LEFT, 5, 5, 1);
        l.mouseReleased(e);
    }
    static void Click(gcn::Widget& w, gcn::MouseListener& l)
    {
        gcn::MouseEvent e(&w, false, false, false, false, gcn::MouseEvent::CLICKED, gcn::MouseEvent::LEFT, 5, 5, 1);
        l.mouseClicked(e);
    }

    std::vector<std::string> sounds;
    std::vector<int> lamps;
};

} // namespace buttontest
