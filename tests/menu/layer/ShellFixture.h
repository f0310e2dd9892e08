#pragma once
// The setup and power menus' world: the menu layer's fixture with the attendant key system (a
// PIN's single access with chosen rights), the jackpot client's levels, the wheel registry filled
// by the test (masters played by our master simulator), a recording money acceptor, and the
// station's addresses given by the test.
#include "MenuFixture.h"

#include "support/game/MasterSim.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class TAdminKeySystem;
class TJackpotClient;
class TRNGManager;
namespace stationtest {
class RecordingMoneyAcceptor;
}

namespace menutest {

class ShellFixture : public MenuFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A PIN's single access whose rights are 'y' exactly at these indexes.
    void KeyWith(std::initializer_list<int> rights);
    void PullKey();
    // The clock moves on, then the main loop's posted actions and timed tasks of queue 0 run.
    void Step(uint32_t ms);
    // A panel shown with its fade run out (the end hook has run).
    void ShowFully(TPanelBase& panel);

    // The masters: WHEEL_1 (current) and WHEEL_2, each on a simulator of its own.
    static stationtest::MasterSim& Sim1();
    static stationtest::MasterSim& Sim2();
    // The registry's wheels: (id, simulator) pairs, all "ONLINE"; the first becomes current.
    void Wheels(const std::vector<std::pair<std::string, stationtest::MasterSim*>>& wheels);
    // Steps the clock (the links run on it) until the simulator logged count calls of the method
    // after since; false when it did not within a bounded time.
    bool Deliver(stationtest::MasterSim& sim, const std::string& method, size_t count, int64_t since);
    // Lets the current master report this phase and steps until the link has it.
    bool Phase(stationtest::MasterSim& sim, int phase);
    // Queues a station event on the current link and waits until the simulator logged it: every
    // command queued before it has gone out by then.
    bool Flush(stationtest::MasterSim& sim);

    TAdminKeySystem* keys = nullptr;                    // owned by the application
    TJackpotClient* jackpot = nullptr;                  // owned by the application
    TRNGManager* registry = nullptr;                    // owned by the application
    stationtest::RecordingMoneyAcceptor* acceptor = nullptr;   // owned by the application
    std::vector<std::string> addresses{"10.1.2.3", "127.0.0.1", "192.168.7.40"};
    int flushes = 0;
};

} // namespace menutest
