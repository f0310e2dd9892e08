#pragma once
// The TREVIX statistics window and panel on the game core and the test database (1280 x 1024).
#include "support/screen/LayoutStation.h"

namespace trevixtest {

class TrevixStation : public stationtest::LayoutStation {
protected:
    TrevixStation() : LayoutStation("TREVIX", "TX_", 1280, 1024, 1600000000) {}
};

} // namespace trevixtest
