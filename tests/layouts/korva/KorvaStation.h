#pragma once
// The KORVA statistics window and bottom panel on the game core and the test database (1920 x 1080).
#include "support/screen/LayoutStation.h"

namespace korvatest {

class KorvaStation : public stationtest::LayoutStation {
protected:
    KorvaStation() : LayoutStation("KORVA", "KS_", 1920, 1080, 1900000000) {}
};

} // namespace korvatest
