#pragma once
// The main menu's log panels whose own builds have not come yet: the lifetime totals of all
// stations and the station overview ("Platforms"). Stand-ins with the constructors and the setter
// the main menu calls, each saying that it is not available; the overview has no external storage
// panel yet.
#include "menu/shell/TStandInMenuPanel.h"

#include <cstdint>

class TTotalsAllLog : public TStandInMenuPanel {
public:
    TTotalsAllLog(gcn::Container* parent, int x, int y, int width, int height);
};

class TOtherStationsPanel : public TStandInMenuPanel {
public:
    TOtherStationsPanel(gcn::Container* parent, int x, int y, int width, int height);
    void SetKeyCounterId(int32_t id) { mKeyCounterId = id; }
    int32_t GetKeyCounterId() const { return mKeyCounterId; }
    // The external storage view (none yet).
    TPanelBase* GetExternalStoragePanel() const { return nullptr; }

private:
    int32_t mKeyCounterId = -1;
};
