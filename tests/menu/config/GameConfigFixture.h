#pragma once
// The game configuration panel on a station application with the Firebird test database: the real
// key system (rights through a single access), a game client whose error state the test sets, the
// wheel registry filled by the test with instances played by one master simulator (each instance
// its own link to it), English as the only language, and a hidden window (Xvfb) for the panel. The
// clock is the time seam, on which the links and the station's waits for them run.
#include "support/menu/SetupStation.h"
#include "game/keys/TAdminKeySystem.h"
#include "menu/config/TGameConfig.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/MasterSim.h"
#include "support/game/TestGameClient.h"
#include "support/gui/HiddenScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TCounterSystem;
class TRNGManager;

namespace gameconfigtest {

class ConfigStation : public stationtest::SetupStation {
public:
    ConfigStation() : SetupStation("gameconfig-station") {}
};

// The stored text of a parameter row (client id, name) read on a connection of the test's own.
std::optional<std::string> Stored(const std::string& client, const std::string& name);
// Deletes the rows of these client ids (every name).
void Wipe(std::initializer_list<const char*> clients);

class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static stationtest::MasterSim& Sim();
    // The registry's instances, (id, type) in order, all "ONLINE" on the simulator; the first is
    // current.
    void Instances(const std::vector<std::pair<std::string, std::string>>& instances);
    // The panel made (once) and shown with its fade started; the worker's results in.
    void Open(bool settle = true);
    void Hide();
    // A PIN's single access whose rights are 'y' exactly at these indexes.
    void KeyWith(std::initializer_list<int> rights);
    // The main loop's and the draw thread's queued work and the due tasks of queue 0.
    void Pass();
    // Passes, the clock moving in steps of stepMs (the links run on it), until the panel's worker
    // has handed everything back; Settle steps by 2 ms, so that an answering master always beats a
    // wait of the station's.
    bool Settle();
    bool SettleMoving(uint32_t stepMs);
    void Step(uint32_t ms);
    // Moves the clock until the simulator logged count calls of the method after since (a command
    // sent without waiting goes out at the link's next turn); false when it did not in bounded time.
    bool Deliver(const std::string& method, size_t count, int64_t since);
    // The parameter stores and database tasks queued so far have run.
    void Flush();
    // A touch on a button: its action with the button as the source.
    void Touch(gcn::Widget* widget, const std::string& id);
    // A press-twice button pressed twice.
    void Confirm(TStyleConfirmButton2* button);
    // What the panel sees as a player key: the id with the panel as the source.
    void Key(const std::string& id);
    // The script texts (first parameter) of the simulator's calls of the method after since.
    std::vector<std::string> Scripts(const std::string& method, int64_t since);

    MyUtils::InstalledClock clock{5000};
    std::unique_ptr<stationtest::CapturedLog> log;
    guitest::HiddenScreen screen;
    gcn::Container& top = screen.top;
    std::unique_ptr<ConfigStation> app;
    TAdminKeySystem* keys = nullptr;          // owned by the application
    TRNGManager* registry = nullptr;          // owned by the application
    TCounterSystem* counters = nullptr;       // owned by the application
    stationtest::TestGameClient* client = nullptr;
    std::unique_ptr<TGameConfig> panel;
};

} // namespace gameconfigtest
