#pragma once
// The money acceptor on the test database with our device simulator: an application with the DB
// manager, a game client whose lock table the module extends, a counter system by name, a recording
// status-file writer, and helpers to store the device types and load a fresh module.
#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "game/credit/IAttendantLedger.h"
#include "fwk/locks/TLocks.h"
#include "game/devices/DeviceEvent.h"
#include "support/drv/DeviceSim.h"
#include "support/drv/RecordingEventSink.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"

#include <gtest/gtest.h>

#include <SDL.h>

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

// A ledger that records the acceptor's pay-ins and answers as told.
class BillLedger : public stationtest::RecordingBalanceManager, public IAttendantLedger {
public:
    int64_t payInAnswer = 7;      // a pending pay-in's id, or <= 0 refused
    int64_t forcedAnswer = 0;     // an already-stacked booking: 0 booked, else failed
    int64_t confirmAnswer = 100;
    std::vector<std::string> calls;

    int64_t GetCashoutAmount(bool) override { return 0; }
    int64_t payOutAnswer = 0;
    int64_t PayOUT(int32_t type, int64_t credits, int32_t, const credit::JoinedWork&) override
    {
        calls.push_back("out " + std::to_string(type) + " " + std::to_string(credits));
        return payOutAnswer;
    }
    int64_t PayIN(int32_t type, double money, int32_t confirm, int64_t* credits, bool forced,
                  const credit::JoinedWork&) override
    {
        calls.push_back("in " + std::to_string(type) + " " + std::to_string(static_cast<int>(money)) + " " +
                        std::to_string(confirm) + (forced ? " stacked" : ""));
        if (credits) *credits = 500;
        return confirm ? forcedAnswer : payInAnswer;
    }
    int64_t ConfirmPayIN(int64_t id, bool, const credit::JoinedWork&) override
    {
        calls.push_back("confirm " + std::to_string(id));
        return confirmAnswer;
    }
    int64_t notPaidAnswer = 41;   // a record's money id, or <= 0 not recorded
    int64_t RecordMoneyNotPaid(int32_t type, const credit::JoinedWork&) override
    {
        calls.push_back("not paid " + std::to_string(type));
        return notPaidAnswer;
    }
    int abortAnswer = 1;
    int AbortPaidCreditsAndStartHandpay(int64_t credits, int32_t kind, const credit::JoinedWork&) override
    {
        calls.push_back("abort " + std::to_string(credits) + " " + std::to_string(kind));
        return abortAnswer;
    }
};

class LedgerClient : public stationtest::TestGameClient {
public:
    TBalanceManager* GetBalanceManager() override { return &ledger; }
    BillLedger ledger;
};

class MoneyInTest : public MoneyAcceptorTest {
protected:
    stationtest::TestGameClient* MakeClient() override { return ledgerClient = new LedgerClient(); }
    void SetUp() override
    {
        MoneyAcceptorTest::SetUp();
        // The game client's general lock, which money the attendant must settle sets (the client's
        // own Load adds it with the rest of its table).
        client->GetLocks().AddLock(2, TAnyGameClient::LOCK_GENERAL, TLocks::ADD_REPLACE, "General lock", 303,
                                   "This play station is locked. Please call attendant.");
        actions = std::make_unique<stationtest::ActionLog>(*app, ActionNames());
    }
    virtual std::vector<std::string> ActionNames() const
    {
        return {"BillReturned", "BillStacked", "BillAcceptedNotConfirmed", "BillWaitingUserEscrowConfirm",
                "CoinStacked"};
    }
    void TearDown() override
    {
        actions.reset();
        MoneyAcceptorTest::TearDown();
    }
    int Event(int32_t code, intptr_t d1, intptr_t d2 = 0)
    {
        SDL_Event e{};
        e.type = devices::kDeviceEventType;
        e.user.code = code;
        e.user.data1 = reinterpret_cast<void*>(d1);
        e.user.data2 = reinterpret_cast<void*>(d2);
        return module->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&e));
    }
    std::vector<std::string>& Calls() { return ledgerClient->ledger.calls; }
    // Loaded with device-sim's Velto board as coin system: its coin channels' values are read (a
    // station without a coin board takes no coin).
    TCabinetMoneyAcceptor& LoadWithCoinBoard()
    {
        coinBoard = std::make_unique<stationtest::DeviceSim>(
            std::vector<std::pair<std::string, std::string>>{{"coin", "velto"}});
        app->SetParam("COIN_SYS_PORT", coinBoard->Path("coin"));
        StoreType("COIN_SYS_TYPE", devices::DT_COIN_VELTO);
        return LoadModule();
    }
    std::unique_ptr<stationtest::DeviceSim> coinBoard;
    MyUtils::InstalledClock clock;
    LedgerClient* ledgerClient = nullptr;
    std::unique_ptr<stationtest::ActionLog> actions;
};

constexpr int32_t kEscrow = devices::kClassBill | devices::kBillEscrow;
constexpr int32_t kStacked = devices::kClassBill | devices::kBillStacked;
constexpr int32_t kReturned = devices::kClassBill | devices::kBillReturned;

} // namespace cabinettest
