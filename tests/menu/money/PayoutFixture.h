#pragma once
// The payout panels on the station's own money: a test application with in-memory parameters and
// the test database, the real attendant key system (a PIN's single access) and the stand-alone
// ledger of a game client (100 credits to the currency unit), the counters, recording cabinet
// devices, and a hidden window (Xvfb) of the payout panel's size for the widgets. Money rows and
// meters are read back on a connection of the test's own.
#include "game/client/TAnyGameClient.h"
#include "game/credit/MoneyCodes.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"
#include "support/gui/Screenshot.h"

#include "db/fb/IBPP.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"

#include <guichan/widgets/container.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TAdminKeySystem;
class TCounterSystem;
class TDBManager;
class TPanelBase;

namespace payouttest {

using Posts = std::vector<std::pair<std::string, int64_t>>;

// The credit kinds, short for the tables.
inline constexpr int32_t C = credit::CT_CASHABLE;
inline constexpr int32_t N = credit::CT_NON_RESTRICTED;
inline constexpr int32_t R = credit::CT_RESTRICTED;

// The test game client with the stand-alone ledger as its balance manager.
class LedgerClient : public stationtest::TestGameClient {
public:
    TBalanceManager* GetBalanceManager() override { return &ledger; }
    void ClearAllBets() override
    {
        ++clearAllBetsCalls;
        ledger.ClearTableBets();
    }
    TStandaloneBalanceManager ledger;
};

class PayoutFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A setting the panels read when they are made (the station's cache).
    void Param(const std::string& name, const std::string& value);
    // Gives the station credit of a kind (a transfer from the game account) and reads it in.
    void Give(int32_t creditType, int64_t credits);
    credit::CreditArray Credits();
    // A PIN's single access with every right; the key pulled (the keep-authenticated delay runs).
    void Attend();
    void PullKey();
    // The clock moves on, then the posted actions, the main and draw queues and the tasks of queue 0.
    void Step(uint32_t ms);
    // One frame: the draw thread's deferred calls, the widgets' logic, the drawing.
    void Frame();
    // The fades run out (show or hide).
    void Settle();
    // The watched actions posted since the last call (running the queues).
    Posts Drain();
    // The station's money rows as "<type>:<credits>", in booking order.
    std::vector<std::string> MoneyRows();
    int64_t Meter(int32_t key);
    bool Locked(uint32_t lock);

    MyUtils::InstalledClock clock{5000};
    std::unique_ptr<guitest::Canvas> canvas;
    gcn::SDLTextureGraphics graphics;
    gcn::SDLTextureLoader loader;
    gcn::TGui gui;
    gcn::Container top;
    std::unique_ptr<stationtest::GameTestApp> app;
    std::unique_ptr<stationtest::ActionLog> actions;
    IBPP::Database check;
    TDBManager* manager = nullptr;       // owned by the application
    LedgerClient* client = nullptr;      // owned by the application
    TAdminKeySystem* keys = nullptr;     // owned by the application
    TCounterSystem* counters = nullptr;  // owned by the application
    std::string station;
};

} // namespace payouttest
