#pragma once
// The roulette station application: whatever it is built on, it loads its system.

#include <cstdint>

class TRaravizeApp {
public:
    virtual ~TRaravizeApp() = default;
    // The system load: every functional module of the station, in order.
    virtual int32_t LoadSystem() = 0;
};
