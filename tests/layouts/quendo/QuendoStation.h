#pragma once
// The QUENDO bottom panel on the game core and the test database (1920 x 1080, no window): the
// layout station with a GUI module standing as the application's GUI (no window, so no renderer),
// which the board module needs to load; the panel made on a widget tree of its own; its log.
#include "support/fwk/CapturedLog.h"
#include "support/screen/LayoutStation.h"

#include "gui/TAppGuiModule.h"
#include "layouts/quendo/TBottomPanelQUENDO.h"

#include <guichan/gui.hpp>

#include <memory>

namespace quendotest {

class QuendoStation : public stationtest::LayoutStation {
protected:
    QuendoStation() : LayoutStation("QUENDO", "QS_", 1920, 1080, 1950000000) {}
    void SetUp() override
    {
        LayoutStation::SetUp();
        mSavedLayout = LayoutVariant;
        LayoutVariant = 8;
    }
    // withGui false: no GUI module, so the board module refuses to load.
    void MakePanel(bool withGui = true)
    {
        if (withGui) {
            guiModule = std::make_unique<wsfwk_sdl2::TAppGuiModule>();
            app->SetGui(guiModule.get());
        }
        gui = std::make_unique<gcn::Gui>();
        gui->setTop(&top);
        panel = std::make_unique<TBottomPanelQUENDO>(&top, 0, 0, 1920, 1080);
        panel->SetPanelVisible(true);
    }
    // The panel and its board module go (the results station has a board of its own under
    // "BoardGraphics1": the panel's, left unlisted, is freed here).
    void ResetPanel()
    {
        wsfwk_sdl2::TAppModule* board = panel ? panel->GetBoardModule() : nullptr;
        panel.reset();
        if (gui)
            gui->setTop(nullptr);
        gui.reset();
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;
    }
    void TearDown() override
    {
        ResetPanel();
        if (app)
            app->SetGui(nullptr);
        guiModule.reset();
        LayoutVariant = mSavedLayout;
        LayoutStation::TearDown();
    }

    stationtest::CapturedLog log;
    std::unique_ptr<wsfwk_sdl2::TAppGuiModule> guiModule;
    std::unique_ptr<gcn::Gui> gui;
    std::unique_ptr<TBottomPanelQUENDO> panel;

private:
    int32_t mSavedLayout = 0;
};

} // namespace quendotest
