#pragma once
// The setup panels the setup menu opens whose own builds have not come yet: each a titled setup
// panel with nothing to edit (its Save button hidden), so that the setup menu's buttons, rights and
// the one-panel-at-a-time rule work on the real base. Each is replaced by its own class later.
#include "menu/setup/TSetupBase.h"

#include <string>

class TStandInSetupPanel : public TSetupBase {
public:
    TStandInSetupPanel(gcn::Container* parent, int x, int y, int width, int height, int titleId,
                       const std::string& title);
    void SetCaptions() override;
    const std::string& GetTitle() const { return mTitle; }

private:
    int mTitleId;
    std::string mTitle;
};

#define STATION_STAND_IN_SETUP_PANEL(Name)                                                                     \
    class Name : public TStandInSetupPanel {                                                                   \
    public:                                                                                                    \
        Name(gcn::Container* parent, int x, int y, int width, int height);                                    \
    };

STATION_STAND_IN_SETUP_PANEL(TJackpotConfigPanel)

#undef STATION_STAND_IN_SETUP_PANEL
