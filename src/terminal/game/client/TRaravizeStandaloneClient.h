#pragma once
// The station's game client, the module "GameClient1": the roulette client completed with what a
// stand-alone station needs. It creates and owns the station's ledger (the other modules reach it
// through GetBalanceManager) and counts games and wins in the meters of "CounterSystem1".
//
// Threads: as the roulette client (main thread; CountGame runs on the DB thread inside the win
// calculation's database step).
#include <functional>
#include <memory>

#include "game/client/TRaravizeClient.h"

class TCounterSystem;
namespace wsfwk_sdl2 {
class TAppModule;
}

class TRaravizeStandaloneClient : public TRaravizeClient {
public:
    // Makes the ledger; called once, by the constructor.
    using LedgerFactory = std::function<std::unique_ptr<TBalanceManager>()>;
    static constexpr int32_t kGamesWon = 301;
    static constexpr int32_t kGamesLost = 302;

    // The station's own ledger.
    TRaravizeStandaloneClient();
    // Another ledger (tests, other installations).
    explicit TRaravizeStandaloneClient(const LedgerFactory& factory);
    ~TRaravizeStandaloneClient() override;

    // 0 loaded; the roulette client's non-zero answer; -1 when the ledger does not load or
    // "CounterSystem1", "MoneyAcceptor1" or "SystemDevices1" is missing.
    int32_t Load(void* startData) override;
    TBalanceManager* GetBalanceManager() override { return mBalanceManager.get(); }
    // "Games Won" when the last game won anything, else "Games Lost". 0.
    int CountGame() override;
    // The amount in the win meters. 0.
    int CountWin(int64_t amount) override;

private:
    std::unique_ptr<TBalanceManager> mBalanceManager;
    TCounterSystem* mCounterSystem = nullptr;
    wsfwk_sdl2::TAppModule* mMoneyAcceptor = nullptr;
    wsfwk_sdl2::TAppModule* mSystemDevices = nullptr;
};
