#pragma once
// The OSKEL bottom panel on the game core and the test database (1024 x 768): the panel built in
// the test's top container, with a GUI object, and torn down before the station.
#include "support/screen/LayoutPanelStation.h"

#include "game/bets/TBets.h"
#include "gui/comp/TMessageBox.h"
#include "layouts/oskel/TBottomPanelOSKEL.h"

namespace oskeltest {

class OskelStation : public stationtest::LayoutPanelStation<TBottomPanelOSKEL> {
protected:
    OskelStation() : LayoutPanelStation("OSKEL", "OS_", 1024, 768, 1910000000) {}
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
};

} // namespace oskeltest
