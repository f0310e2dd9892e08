#pragma once
// The main menu's log panel whose own build has not come yet: the station overview ("Platforms").
// A stand-in with the constructor and the setter the main menu calls, saying that it is not
// available; it has no external storage panel yet.
#include "menu/shell/TStandInMenuPanel.h"

#include <cstdint>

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
