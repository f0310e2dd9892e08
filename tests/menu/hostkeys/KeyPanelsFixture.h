#pragma once
// The key panels on a station application with the Firebird test database and the real key system
// ("AdminKeySystem1" with a recording "HID1", system devices, a game client and the counter system),
// a hidden window (Xvfb) for the panels' pictures and a manual clock. Keys 3 and 4 start programmed
// with blank rights; the operator's rights start as the full-access text.
#include "db/TDBApplication.h"
#include "game/keys/TAdminKeySystem.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"
#include "support/gui/HiddenScreen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class TCounterSystem;
namespace gcn {
class Widget;
}

namespace hostkeystest {

// Programmed keys' codes and the reader values of keys.
inline const char* const kCode3 = "11-22-33-44-55-66";
inline const char* const kCode4 = "11-22-33-44-55-77";
inline constexpr uint64_t kStrangerValue = 0x0000281E0900FF0CULL;   // 12-255-0-9-30-40
inline const char* const kStrangerCode = "12-255-0-9-30-40";

// A rights text (51 characters) granting the positions.
std::string Rights(std::initializer_list<int> granted);
// A stored KEY_n parameter ("_RIGHTS", "_CODE", "_DESC") read on a connection of the test's own;
// "<none>" without a row.
std::string StoredKeyValue(int key, const char* suffix);

class KeysStation : public TDBApplication {
public:
    int32_t Init() override;
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }

protected:
    void OnDBManagerCreated(TDBManager* manager) override;
};

class KeyPanelsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The posted actions handed to the queues, the main queue's work and the draw thread's deferred calls.
    void Pass();
    static void Press(gcn::Widget& panel, const std::string& id);
    // The stored value once the parameter writes have reached the database.
    std::string Stored(int key, const char* suffix = "_RIGHTS");
    // A key at the reader as a 64-bit value, or taken out.
    int32_t Present(uint64_t value);
    int32_t Remove();
    // The reader value of a code of six numbers below 256.
    static uint64_t ValueOf(std::initializer_list<int> bytes);

    MyUtils::InstalledClock clock{5000};
    guitest::HiddenScreen screen;
    gcn::Container& top = screen.top;
    std::unique_ptr<KeysStation> app;
    std::unique_ptr<stationtest::ActionLog> actions;
    // Owned by the application.
    stationtest::RecordingHumanInputDevices* hid = nullptr;
    stationtest::TestGameClient* client = nullptr;
    stationtest::RecordingSystemDevices* devices = nullptr;
    TCounterSystem* counters = nullptr;
    TAdminKeySystem* keys = nullptr;
};

} // namespace hostkeystest
