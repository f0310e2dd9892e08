#pragma once
// The money acceptor with the stand-alone ledger on the test database: device-sim's Velto board on a
// pty (hopper 1 pays coins of 2.00, coin channel 1, money type 3000; hopper 2 coins of 0.50, channel 2,
// 3002; notes of 20.00 on bill channel 3 through the board's validator; every row as the channel's
// value: one currency unit is 100 credits; an empty hopper ends in a handpay), the real counter
// system, a captured log, and a connection of the test's own to read the rows back. With
// throughLink the DB manager reaches the server through a TCP forwarder the test can cut.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/fb/IBPP.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "support/db/TcpForwarder.h"
#include "support/fwk/TempDir.h"
#include "support/db/TestDatabase.h"
#include "support/drv/DeviceSim.h"
#include "support/drv/RecordingEventSink.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"

class TCabinetMoneyAcceptor;
class TCounterSystem;
class TDBManager;

namespace stationtest {
class RecordingAdminKeyAccess;
}

namespace cashouttest {

// The stand-alone ledger, with work of the test's own run inside a pay-in's transaction around the
// caller's joined work (DB thread), each once: before it and after it (the last thing the task does
// before its commit); a payout likewise.
class HookedLedger : public TStandaloneBalanceManager {
public:
    int64_t PayIN(int32_t moneyType, double money, int32_t confirm, int64_t* creditsOut, bool forced,
                  const credit::JoinedWork& also) override;
    // A payout and a give-back run the same hooks around their joined work.
    int64_t PayOUT(int32_t moneyType, int64_t amount, int32_t creditType, const credit::JoinedWork& also) override;
    int AbortPaidCreditsAndStartHandpay(int64_t amount, int32_t creditType, const credit::JoinedWork& also) override;
    // So do the bookings of the coins and notes in the cash box.
    credit::Booking PayINTaken(int32_t moneyType, const credit::JoinedWork& also) override;
    credit::Booking ConfirmPayINTaken(int64_t moneyId, const credit::JoinedWork& also) override;
    // And the payouts a device made (a hopper's coins).
    credit::Booking PayOUTTaken(int32_t moneyType, int64_t credits, const credit::JoinedWork& also) override;
    int64_t RecordMoneyNotPaid(int32_t moneyType, const credit::JoinedWork& also) override;
    // The movements of several kinds (a ticket's, a transfer's) run them too.
    credit::Booking PayINParts(const std::vector<credit::PayinPart>& parts, const credit::JoinedWork& also) override;
    credit::Booking PayOUTParts(const std::vector<credit::PayoutPart>& parts, const credit::JoinedWork& also,
                                const std::vector<credit::WinByHand>& wins) override;
    std::function<void()> beforeJoined;
    std::function<void()> afterJoined;
};

class LedgerClient : public stationtest::TestGameClient {
public:
    TBalanceManager* GetBalanceManager() override { return &ledger; }
    HookedLedger ledger;
};

class CashoutTest : public ::testing::Test {
protected:
    static constexpr const char* kStation = "E2E_CASHOUT";

    void SetUp() override;
    void TearDown() override;

    void StoreType(const std::string& key, int64_t value);
    TStandaloneBalanceManager& Ledger() { return client->ledger; }
    // Hands the board's events to the acceptor in their order, as the main loop does.
    void DeliverEvents(size_t& from);
    // The money rows of a money type and direction: their credits, summed, and their number.
    int64_t Money(int32_t moneyType, const char* direction = "OUT");
    int64_t MoneyRows(const char* direction);

    bool throughLink = false;
    std::unique_ptr<stationtest::CapturedLog> log = std::make_unique<stationtest::CapturedLog>();
    std::unique_ptr<stationtest::ScopedMoneyRows> rows;
    MyUtils::InstalledClock clock;
    MyUtils::RecordingStatusFileWriter files;
    stationtest::RecordingEventSink events;
    stationtest::DeviceSim sim{{"coin", "velto"}};
    std::unique_ptr<stationtest::TcpForwarder> link;
    stationtest::TempDir oldGames{"cashout-old-games"};
    IBPP::Database check;
    std::unique_ptr<stationtest::GameTestApp> app;
    TDBManager* manager = nullptr;
    stationtest::RecordingAdminKeyAccess* keys = nullptr;
    LedgerClient* client = nullptr;
    TCounterSystem* counters = nullptr;
    TCabinetMoneyAcceptor* acceptor = nullptr;
    std::unique_ptr<stationtest::ActionLog> actions;
};

} // namespace cashouttest
