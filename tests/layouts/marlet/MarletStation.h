#pragma once
// The MARLET bottom panel on the game core and the test database (1024 x 768): the panel built in
// the test's top container, with a GUI object, and torn down before the station.
#include "support/screen/LayoutPanelStation.h"

#include "layouts/marlet/TBottomPanelMARLET.h"

namespace marlettest {

class MarletStation : public stationtest::LayoutPanelStation<TBottomPanelMARLET> {
protected:
    MarletStation() : LayoutPanelStation("MARLET", "MA_", 1024, 768, 1920000000) {}
};

} // namespace marlettest
