#pragma once
// The attendant key system with its neighbours: the game-core test application with a DB manager
// on the test database as "DBManager1", the recording "HID1" and "SystemDevices1", the counter
// system on the database, and a game client as "GameClient1" whose ledger is a fake that offers
// the attendant bookings (the player credits live in memory; payouts and pay-ins move them). The
// tick clock is manual. Each test books its meters under a station id of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/TDBManager.h"
#include "game/credit/IAttendantLedger.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"
#include "support/db/TcpForwarder.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"

namespace keytest {

// A programmed key's identity as the ID reader delivers it: 12-255-0-9-30-40.
inline constexpr uint64_t kKey = 0x0000281E0900FF0CULL;

// The ledger's attendant side: cash-out = every kind but restricted; PayOUT takes the credits off
// the kind its money type names, PayIN adds cashable credit at creditsPerUnit per currency unit.
class FakeAttendantLedger : public stationtest::RecordingBalanceManager, public IAttendantLedger {
public:
    struct Booking {
        int32_t moneyType;
        int64_t amount;   // credits paid out, or currency units paid in
        bool operator==(const Booking& o) const { return moneyType == o.moneyType && amount == o.amount; }
    };

    int64_t GetCashoutAmount(bool adjust) override;
    // A booking that succeeds runs also with its credits, as the ledger runs it in its transaction.
    int64_t PayOUT(int32_t moneyType, int64_t amount, int32_t creditType, const credit::JoinedWork& also) override;
    int64_t PayIN(int32_t moneyType, double money, int32_t confirm, int64_t* creditsOut, bool forced,
                  const credit::JoinedWork& also) override;
    // The ledger's one transaction for a payout of several kinds and wins paid by hand: every part
    // is recorded as asked; a failing type refuses the whole (nothing moves), notBooked fails it as
    // the database would; else the credits move and also runs once with the whole.
    credit::Booking PayOUTParts(const std::vector<credit::PayoutPart>& parts, const credit::JoinedWork& also,
                                const std::vector<credit::WinByHand>& wins) override;

    std::vector<Booking> payouts;
    std::vector<credit::WinByHand> winsByHand;
    bool notBooked = false;
    std::vector<Booking> payins;
    std::set<int32_t> failingPayoutTypes;   // PayOUT of these money types answers -2
    int64_t payinResult = 0;
    int64_t creditsPerUnit = 1;   // what a pay-in of one currency unit brings
};

class KeysGameClient : public stationtest::TestGameClient {
public:
    TBalanceManager* GetBalanceManager() override { return &attendantLedger; }
    FakeAttendantLedger attendantLedger;
};

// The cabinet's key reader events as the application hands them to the module.
struct ReaderEvent {
    static uint64_t Data(const void* event) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(event)); }
};

// The game-core test application; with readStored, parameters it does not hold are looked up in
// the database (GLOBAL, group and own rows) as the station's database application does.
class KeysTestApp : public stationtest::GameTestApp {
public:
    Parameter OnRequestValue(const std::string& id, const std::string& name) override;
    bool readStored = false;
};

class KeySystemTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers and loads the key system (SetUp does unless startKeys is false).
    void StartKeys();
    // Programs key n through the parameters (as the panels leave them) and reloads the keys.
    void Program(int n, const std::string& code, const std::string& rights, const std::string& desc = "Desc",
                 int32_t counterId = 5);
    // Presents a key code through the reader as a 64-bit value, or takes it out.
    int32_t PresentValue(uint64_t value);
    int32_t PresentBytes(const std::vector<uint8_t>& bytes);
    int32_t Remove();
    // Runs the posted actions and queue 0's handlers and due tasks; then the names (and values) seen.
    std::vector<std::pair<std::string, int64_t>> Drain();
    std::vector<std::string> DrainNames();
    void SetCredits(int64_t cashable, int64_t nonRestricted, int64_t restricted = 0);
    bool HandpayLocked();
    bool GeneralLocked();
    // A meter row of this test's station (-999 without a row).
    int64_t Meter(int32_t key);
    const std::string& Client() const { return mClient; }

    bool startKeys = true;
    bool throughLink = false;   // the DB manager reaches the database through `link`
    std::unique_ptr<stationtest::TcpForwarder> link;
    MyUtils::InstalledClock clock{1000};
    std::unique_ptr<stationtest::CapturedLog> log;
    std::unique_ptr<KeysTestApp> app;
    std::unique_ptr<stationtest::ActionLog> actions;
    // Owned by the application.
    TDBManager* manager = nullptr;
    stationtest::RecordingHumanInputDevices* hid = nullptr;
    stationtest::RecordingSystemDevices* devices = nullptr;
    KeysGameClient* client = nullptr;
    TCounterSystem* counters = nullptr;
    TAdminKeySystem* keys = nullptr;
    FakeAttendantLedger* ledger = nullptr;

private:
    std::string mClient;
};

// The names of the actions the key system posts, for the action log.
const std::vector<std::string>& WatchedActions();

} // namespace keytest
