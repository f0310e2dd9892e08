#pragma once
// The playboard setup and its stake panels on a station application with the Firebird test
// database: the parameters registered as their owners register them (the stakes' by the game's own
// stake objects), the real key system (rights through a single access), a game client whose lock
// table takes the restart lock when a watched parameter is stored, a recording command runner and
// a hidden window (Xvfb) for the panels. Rows are read back on a connection of the test's own.
#include "support/menu/SetupStation.h"
#include "game/keys/TAdminKeySystem.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/TestGameClient.h"
#include "support/gui/HiddenScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TBetStake;
class TCounterSystem;

namespace playboardtest {

// A rights text granting the positions.
std::string Rights(std::initializer_list<int> granted);
// Runs one statement on a connection of the test's own and commits it.
// The stored value of the key for the station id ("" none), read on a connection of the test's own.
std::optional<std::string> StoredValue(const std::string& stationId, const std::string& key);

class PlayboardStation : public stationtest::SetupStation {
public:
    PlayboardStation() : SetupStation("pbgroup_station1") {}
};

class PlayboardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The posted actions handed to the queues, the main queue's work and the deferred calls.
    void Pass();
    bool PassUntil(const std::function<bool()>& condition);
    // The parameter stores queued so far have reached the database.
    void Flush();
    // The setting stored with the value where its owner keeps it (global or group).
    void Store(const std::string& key, const std::string& value);
    // No value in the counters 51..54 (cleared) or one in counter 52.
    void RamCleared(bool cleared);
    bool RestartLocked();

    MyUtils::InstalledClock clock{5000};
    MyUtils::RecordingCommandRunner runner;
    std::unique_ptr<stationtest::CapturedLog> log;
    guitest::HiddenScreen screen;
    gcn::Container& top = screen.top;
    std::unique_ptr<PlayboardStation> app;
    std::vector<std::unique_ptr<TBetStake>> stakes;
    TAdminKeySystem* keys = nullptr;        // owned by the application
    TCounterSystem* counters = nullptr;     // owned by the application
    stationtest::TestGameClient* client = nullptr;
    int savedLayout = 0;
};

} // namespace playboardtest
