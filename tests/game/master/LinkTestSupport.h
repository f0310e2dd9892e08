#pragma once
// What the master-link tests share: one simulator for the test binary (started on first use, on
// free loopback ports, without a round cycle), put back to its plain state before each test, and
// links to it that the test owns.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "game/master/MasterLink.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"

namespace mastertest {

inline stationtest::MasterSim& Sim()
{
    static stationtest::MasterSim sim;
    return sim;
}

// Clears what earlier tests set on the simulator and in its call log.
inline void ResetSim()
{
    auto& sim = Sim();
    sim.Control("silence", "[false, \"hang\", \"both\"]");
    sim.Control("clear_faults");
    sim.Control("clear_items");
    sim.Control("set_reply", "[null]");
    sim.Control("set_phase", "[10, -1]");
    sim.Control("set_game", "[0]");
    sim.Control("set_cylinder", "[[0, 255, 0, 0, 0, 0, 0, 0, 0, 0]]");
}

using LinkPtr = std::unique_ptr<MasterLinkClient, void (*)(MasterLinkClient*)>;

inline LinkPtr MakeLink(int port)
{
    return LinkPtr(whclient_Create("127.0.0.1", port, false), &whclient_Destroy);
}

// Waits (real time, bounded) until the condition holds.
using stationtest::WaitFor;

// A link to the simulator that has answered its first poll.
inline LinkPtr ConnectedLink()
{
    LinkPtr link = MakeLink(Sim().GamePort());
    EXPECT_TRUE(WaitFor([&] { return whclient_IsConnected(link.get()); })) << "the link never connected";
    return link;
}

} // namespace mastertest
