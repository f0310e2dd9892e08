#pragma once
// What the MEI, BSCP and SSP drivers share around their state machines (private to drv/bill): the
// create entry point (port search, the thread started in its start state, a validator not found
// reported and nothing left running) and the EBDS stack or return sequence with its bounded waits.
#include "drv/bill/codec/EbdsProtocol.h"
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverClock.h"
#include "fwk/base/TLogManager.h"

#include <cstdint>
#include <exception>

namespace billdrv {

// Makes the driver and starts its thread in start once Connect() found the validator; otherwise
// notFound(driver) reports it and nothing is left. MEI and BSCP write "Connecting.." to
// "bill.version" after the search, found or not.
template <class Driver, class Config, class State, class NotFound>
Driver* CreateValidatorDriver(const Config* config, const char* name, State start, bool writeConnecting, NotFound notFound)
{
    if (!config) return nullptr;
    try {
        auto* driver = new Driver(*config);
        const bool found = driver->Connect();
        if (writeConnecting) drvcommon::DeviceStatusFiles("bill").Write("version", "Connecting..");
        if (!found) {
            notFound(*driver);
            delete driver;
            return nullptr;
        }
        driver->Start(start);
        return driver;
    } catch (const std::exception& e) {
        Logf(LOG_ERROR, 0, "%s: cannot create the driver: %s", name, e.what());
        return nullptr;
    }
}

enum class SequenceEnd { Done, Stopped, TimedOut };

// The stack (or return) of an EBDS validator once its order went out: polls until the validator
// moves the item (or shows it moved already), until it shows it stacked (returned) with idling,
// then done(); then polls until it idles or holds the next item in escrow (the idle state takes
// that one). Each wait lasts at most stepMs (scaled) and ends on the stop flag. data0() polls once:
// the status byte Data0, or -1 without a status.
template <class Data0, class Stopping, class Done>
SequenceEnd EbdsSequence(bool stack, uint32_t stepMs, Data0 data0, Stopping stopping, Done done)
{
    const uint8_t moving = stack ? ebds::D0_STACKING : ebds::D0_RETURNING;
    const uint8_t finished = ebds::D0_IDLING | (stack ? ebds::D0_STACKED : ebds::D0_RETURNED);
    int d0 = -1;
    auto wait = [&](auto ready) {
        const uint32_t start = drvcommon::Now();
        while (!stopping()) {
            d0 = data0();
            if (d0 >= 0 && ready(static_cast<uint8_t>(d0))) return SequenceEnd::Done;
            if (drvcommon::Elapsed(start, stepMs)) return SequenceEnd::TimedOut;
        }
        return SequenceEnd::Stopped;
    };
    SequenceEnd end = wait([&](uint8_t s) { return (s & moving) || (s & finished) == finished; });
    if (end == SequenceEnd::Done && (d0 & finished) != finished) end = wait([&](uint8_t s) { return (s & finished) == finished; });
    if (end != SequenceEnd::Done) return end;
    done();
    return wait([](uint8_t s) { return (s & (ebds::D0_IDLING | ebds::D0_ESCROWED)) != 0; });
}

} // namespace billdrv
