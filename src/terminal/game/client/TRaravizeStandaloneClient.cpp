/*
 * Completes the roulette client for a station that keeps its own credit. The constructor obtains
 * the ledger from a factory. Load then checks that ledger, loads the base client, loads the ledger
 * and looks up the modules, stopping at the first failure. The counting methods pass a game's
 * outcome or a win amount on to the counter system found by Load.
 */
#include "game/client/TRaravizeStandaloneClient.h"

#include "fwk/base/TLogManager.h"
#include "game/GameServices.h"
#include "game/credit/TBalanceManager.h"
#include "game/meters/TCounterSystem.h"
#include "game/credit/TStandaloneBalanceManager.h"

TRaravizeStandaloneClient::TRaravizeStandaloneClient()
    : TRaravizeStandaloneClient([] { return std::make_unique<TStandaloneBalanceManager>(); })
{
}

// Calling an empty std::function would throw, so it is tested first; the null ledger this leaves
// makes Load answer -1.
TRaravizeStandaloneClient::TRaravizeStandaloneClient(const LedgerFactory& factory)
    : mBalanceManager(factory ? factory() : nullptr)
{
}

TRaravizeStandaloneClient::~TRaravizeStandaloneClient() = default;

int32_t TRaravizeStandaloneClient::Load(void* startData)
{
    // The ledger exists before the bases load: they use it already.
    if (!mBalanceManager) {
        Logf(LOG_ERROR, 0, "GameClient: no ledger");
        return -1;
    }
    const int32_t result = TRaravizeClient::Load(startData);
    if (result != 0)
        return result;
    if (mBalanceManager->Load(nullptr) != 0) {
        Logf(LOG_ERROR, 0, "GameClient: the ledger did not load");
        return -1;
    }
    mCounterSystem = game::FindModuleAs<TCounterSystem>(TCounterSystem::ModuleName);
    mMoneyAcceptor = game::FindModule("MoneyAcceptor1");
    mSystemDevices = game::FindModule("SystemDevices1");
    if (!mCounterSystem || !mMoneyAcceptor || !mSystemDevices) {
        Logf(LOG_ERROR, 0, "GameClient: a module it needs is missing (CounterSystem1 %s, MoneyAcceptor1 %s, SystemDevices1 %s)",
             mCounterSystem ? "found" : "missing", mMoneyAcceptor ? "found" : "missing",
             mSystemDevices ? "found" : "missing");
        return -1;
    }
    return 0;
}

int TRaravizeStandaloneClient::CountGame()
{
    // Before the counter system is found, the game goes uncounted and the answer is still 0. A won
    // credit of exactly 0 counts as lost.
    if (mCounterSystem)
        mCounterSystem->IncrementCounter(static_cast<CounterId>(GetWonCredit() > 0 ? kGamesWon : kGamesLost), 1);
    return 0;
}

int TRaravizeStandaloneClient::CountWin(int64_t amount)
{
    // The test above 0 also protects the cast: -1 would become 2^64 - 1 as an unsigned amount.
    if (mCounterSystem && amount > 0)
        mCounterSystem->IncrementWinsCounters(static_cast<uint64_t>(amount));
    return 0;
}
