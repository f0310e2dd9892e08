#pragma once
// The OSKEL bottom panel on the game core and the test database (1024 x 768): the panel built in
// the test's top container, with a GUI object, and torn down before the station.
#include "support/screen/LayoutStation.h"

#include "gui/comp/TMessageBox.h"

#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/credit/CreditArray.h"
#include "layouts/oskel/TBottomPanelOSKEL.h"

#include <guichan/actionevent.hpp>
#include <guichan/gui.hpp>

#include <memory>
#include <string>

namespace oskeltest {

class OskelStation : public stationtest::LayoutStation {
protected:
    OskelStation() : LayoutStation("OSKEL", "OS_", 1024, 768, 1910000000) {}
    void MakePanel()
    {
        gui = std::make_unique<gcn::Gui>();
        gui->setTop(&top);
        panel = std::make_unique<TBottomPanelOSKEL>(&top, 0, 0, 1024, 768);
        panel->SetPanelVisible(true);
    }
    void TearDown() override
    {
        DropPanel();
        LayoutStation::TearDown();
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
    // The meters in credits (a credit is a cent after Playing) or in money.
    void ShowCredits(bool credits)
    {
        if (panel->IsShowInCredits() != credits)
            Press("btnCreditDisplayToggle");
    }
    // Every bet off the table, as the end of a round leaves it (no clear announced to the panel).
    void ClearTable()
    {
        bets->ClearBets();
        ledger->ClearTableBets();
    }
    // The critical box of a lost master is up.
    bool CriticalBoxShown() const
    {
        return panel->GetMessageBox()->isVisible() && panel->GetMessageBox()->GetCellText(0, 1) == "CRITICAL ERROR:";
    }
    void CursorOn(int number)
    {
        int x = 0, y = 0;
        ASSERT_EQ(bets->GetNumberSpot(number, &x, &y), 0);
        client->SetCursor(x, y);
    }
    std::unique_ptr<gcn::Gui> gui;
    std::unique_ptr<TBottomPanelOSKEL> panel;
};

} // namespace oskeltest
