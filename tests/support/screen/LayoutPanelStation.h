#pragma once
// A layout's bottom panel on the layout station (support/screen/LayoutStation.h), built over the
// whole screen in the test's top container with a GUI object and torn down before the station;
// with the presses and the set-ups the layouts' panel tests share.
#include "support/screen/LayoutStation.h"

#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/credit/CreditArray.h"

#include <guichan/actionevent.hpp>
#include <guichan/gui.hpp>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

namespace stationtest {

template <class Panel>
class LayoutPanelStation : public LayoutStation {
protected:
    using LayoutStation::LayoutStation;
    void TearDown() override
    {
        DropPanel();
        LayoutStation::TearDown();
    }
    // The panel over the screen (the top container has the screen's size).
    void MakePanel()
    {
        gui = std::make_unique<gcn::Gui>();
        gui->setTop(&top);
        panel = std::make_unique<Panel>(&top, 0, 0, top.getWidth(), top.getHeight());
        panel->SetPanelVisible(true);
    }
    void DropPanel()
    {
        wsfwk_sdl2::TAppModule* board = panel ? panel->GetBoardModule() : nullptr;
        panel.reset();
        if (gui)
            gui->setTop(nullptr);
        gui.reset();
        if (board != nullptr && app && app->FindModule("BoardGraphics1") != board)
            delete board;   // left unlisted beside the results station's own board
    }
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    int64_t Chip(int index) const
    {
        return static_cast<int64_t>(bets->GetCurrentStake()->chipValues[static_cast<size_t>(index)]);
    }
    void SetChips(std::initializer_list<uint64_t> values)
    {
        size_t i = 0;
        for (uint64_t v : values)
            bets->GetCurrentStake()->chipValues[i++] = v;
    }
    // Credit on the station, a credit worth a cent, bets open.
    void Playing(int64_t credits)
    {
        ledger->SetCredits(credit::CreditArray::Of(credits, 0, 0));
        client->SetCoefficients(100, 1);
        client->OnBetsOpen();
    }
    // The cursor on a number's straight-up spot.
    void CursorOn(int number)
    {
        int x = 0, y = 0;
        ASSERT_EQ(bets->GetNumberSpot(number, &x, &y), 0);
        client->SetCursor(x, y);
    }
    // The meters in credits (a credit is a cent after Playing) or in money.
    void ShowCredits(bool credits)
    {
        if (panel->IsShowInCredits() != credits)
            Press("btnCreditDisplayToggle");
    }

    std::unique_ptr<gcn::Gui> gui;
    std::unique_ptr<Panel> panel;
};

} // namespace stationtest
