#pragma once
// The PALVIN2 statistics window on the game core and the test database (1280 x 1024).
#include "support/screen/LayoutStation.h"

namespace palvin2test {

class Palvin2Station : public stationtest::LayoutStation {
protected:
    Palvin2Station() : LayoutStation("PALVIN2", "P2_", 1280, 1024, 1700000000) {}
};

} // namespace palvin2test
