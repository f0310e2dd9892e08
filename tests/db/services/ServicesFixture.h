#pragma once
// What the roulette database service tests share: a bare application (for the module registry
// and the action bus), stand-ins for the game client's bets module ("Bets1") and game client
// ("GameClient1") that honour exactly what the database services use of them, and a DB manager
// whose provider is the roulette provider, on the test binary's fresh database.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/fwk/BareApp.h"
#include "support/db/TestDatabase.h"
#include "db/IRaravizeBetPlacer.h"
#include "db/IRaravizeBets.h"
#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"

namespace dbservicestest {

using stationtest::BareApp;

// The bets module: the amount on each cell of the 26 x 11 grid (0 where nothing is set).
class FakeBets : public wsfwk_sdl2::TAppModule, public IRaravizeBets {
public:
    int32_t Load(void*) override { return 0; }
    int32_t GetBet(int32_t x, int32_t y) override
    {
        auto it = cells.find({x, y});
        return it == cells.end() ? 0 : it->second;
    }
    std::map<std::pair<int, int>, int> cells;
};

// The game client: keeps the board it is told to set, as the real client's bet placing would.
class FakeGameClient : public wsfwk_sdl2::TAppModule, public IRaravizeBetPlacer {
public:
    int32_t Load(void*) override { return 0; }
    int32_t PlaceBetSetAmount(int32_t x, int32_t y, int32_t amount) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.emplace_back(x, y, amount);
        if (amount == 0)
            board.erase({x, y});
        else if (amount > 0)
            board[{x, y}] = amount;
        return 0;
    }
    std::mutex mutex;
    std::vector<std::tuple<int, int, int>> calls;
    std::map<std::pair<int, int>, int> board;
};

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<BareApp>();
        stationtest::ManagerOptions options;
        options.load = false;
        manager = stationtest::MakeManager(options);
        manager->SetProviderFactory([] { return new TRaravizeDBSrv(); });
        ASSERT_EQ(manager->Load(nullptr), 0);
        // The database lives as long as the test program: start every test from empty tables.
        for (const char* table : {"BETS_HISTORY", "GAME_CLIENTS", "GAME_PHASE_DATA", "KIOSK_TICKETS",
                                  "MINIGAME_HISTORY", "JACKPOT_CLIENTS", "JACKPOT_PHASE_DATA", "JACKPOT_SETTINGS",
                                  "SRV_GAMES", "LOG", "CREDIT_TRANSFERS"})
            ASSERT_TRUE(Sql(std::string("delete from ") + table)) << table;
    }

    void TearDown() override
    {
        if (manager) {
            manager->Stop();
            manager.reset();
        }
        app.reset();   // deletes the registered modules
    }

    // Registers the stand-ins under their module names; the application owns them.
    FakeBets* AddBets()
    {
        auto* bets = new FakeBets();
        bets->Register(app.get(), "Bets1", nullptr);
        return bets;
    }
    FakeGameClient* AddGameClient()
    {
        auto* client = new FakeGameClient();
        client->Register(app.get(), "GameClient1", nullptr);
        return client;
    }

    // Runs fn(provider) as one task on the DB thread and gives its result (def on failure).
    template <class R, class F>
    R Run(F fn, R def)
    {
        return manager->ExecuteSync<TRaravizeDBSrv, R>(
            [&](TRaravizeDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) { return fn(p); },
            def);
    }

    // Executes SQL in a task of its own (committed); false when it failed.
    bool Sql(const std::string& sql)
    {
        return Run<int>([&](TRaravizeDBSrv* p) { return p->ExecuteSQL(sql); }, 0) == 1;
    }

    // The first column of the first row of a select, as a 64-bit number; -999 without a row.
    int64_t Scalar(const std::string& sql)
    {
        return Run<int64_t>(
            [&](TRaravizeDBSrv* p) -> int64_t {
                p->statement->Execute(sql);
                int64_t value = -999;
                if (p->statement->Fetch())
                    p->statement->Get(1, value);
                return value;
            },
            int64_t{-998});
    }

    std::string Text(const std::string& sql)
    {
        return Run<std::string>(
            [&](TRaravizeDBSrv* p) {
                p->statement->Execute(sql);
                std::string value = "<no row>";
                if (p->statement->Fetch())
                    p->statement->Get(1, value);
                return value;
            },
            std::string("<failed>"));
    }

    std::unique_ptr<BareApp> app;
    std::unique_ptr<TDBManager> manager;
};

} // namespace dbservicestest
