#pragma once
// The money acceptor on the test database with our device simulator: an application with the DB
// manager, a game client whose lock table the module extends, a counter system by name, a recording
// status-file writer, and helpers to store the device types and load a fresh module.
#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "support/drv/DeviceSim.h"
#include "support/drv/RecordingEventSink.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cabinettest {

class MoneyAcceptorTest : public ::testing::Test {
protected:
    static constexpr const char* kStation = "TERMINAL_ACCEPTOR";

    void SetUp() override;
    // The game client registered as "GameClient1" (the fixture owns it through the application).
    virtual stationtest::TestGameClient* MakeClient() { return new stationtest::TestGameClient(); }
    void TearDown() override;

    // Stores a type parameter of the station in the database (as the installation does).
    void StoreType(const std::string& key, int64_t value);
    // A fresh module, loaded; Unload runs in TearDown.
    TCabinetMoneyAcceptor& LoadModule();
    // The status files written, as "name=text", in order.
    std::vector<std::string> StatusWrites() const;
    TLocks& Locks() { return client->GetLocks(); }

    std::unique_ptr<stationtest::GameTestApp> app;
    stationtest::TestGameClient* client = nullptr;
    MyUtils::RecordingStatusFileWriter files;
    stationtest::RecordingEventSink events;
    stationtest::CapturedLog log;
    std::unique_ptr<TCabinetMoneyAcceptor> module;
};

} // namespace cabinettest
