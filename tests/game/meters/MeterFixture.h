#pragma once
// A counter system on the test database with its neighbours: the game-core test application,
// a loaded DB manager as "DBManager1", the recording "SystemDevices1" and a game client as
// "GameClient1" (the application owns them). Each test books under a station id of its own, so
// tests never see each other's meters. The wall clock is frozen in mid-December 2025.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/TDBManager.h"
#include "game/meters/TCounterSystem.h"
#include "support/db/TcpForwarder.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/TestGameClient.h"

namespace metertest {

using Rows = std::map<int32_t, int64_t>;
using Pulses = std::vector<stationtest::Pulse>;
using Stmt = IBPP::Ptr<IBPP::IStatement>;
using Tr = IBPP::Ptr<IBPP::ITransaction>;

// 2025-12-15 12:00 UTC: December 2025 in every time zone.
constexpr std::time_t kDecember2025 = 1765800000;

// The test game client, with the counter game the meters are booked under settable.
class MeterGameClient : public stationtest::TestGameClient {
public:
    void UseCounterGame(int32_t game) { SetCounterGameId(game); }
};

class MeterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes and loads the counter system (SetUp does it unless noCounterSystem is set first), then
    // reads the mechanical counters' sources once, as a running station has long done.
    void StartCounterSystem();
    void StopCounterSystem();

    const std::string& Client() const { return mClient; }
    // The station's meter rows, key -> value (the period rows of the month and year slots left out:
    // they are no meters).
    std::map<int32_t, int64_t> AllRows();
    // Every row of the station, the period rows of the slots (-1001..-1011) included.
    std::map<int32_t, int64_t> AllRowsWithStamps();
    static bool IsPeriodStamp(int32_t key);
    // The period a month or year slot counts (its period row); -999 without a row.
    int64_t Stamp(int32_t slotBase);
    // One row's value; -999 without a row.
    int64_t Row(int32_t key);
    // Sets a row directly on a connection of the test's own (committed at once).
    void SetRow(int32_t key, int64_t value);
    // Runs the posted actions, the queued handlers of queues 0 and 2 and the bookings they queued
    // until nothing is left.
    void Drain();
    // The keys "CounterUpdated" carried since the last call (Drain first).
    std::vector<int64_t> TakeUpdates();
    int RamClearPosts() const { return mRamClears; }
    // Waits until the DB thread has run everything queued before.
    void Settle();

    bool noCounterSystem = false;
    bool ownConnection = true;   // false: every task on a connection of its own
    bool throughLink = false;    // the manager's connection runs through `link`, with short time-outs
    std::unique_ptr<stationtest::TcpForwarder> link;
    MyUtils::ManualTimeSource clock{1000, kDecember2025};
    std::unique_ptr<stationtest::GameTestApp> app;
    // Owned by the application.
    TDBManager* manager = nullptr;
    stationtest::RecordingSystemDevices* devices = nullptr;
    MeterGameClient* client = nullptr;
    TCounterSystem* counters = nullptr;
    IBPP::Database check;

private:
    std::string mClient;
    std::mutex mMutex;
    std::vector<int64_t> mUpdates;
    int mRamClears = 0;
};

} // namespace metertest
