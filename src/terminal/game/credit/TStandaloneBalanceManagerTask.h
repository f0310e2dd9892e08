#pragma once
// The stand-alone ledger's way of running a money booking on the DB thread (its source files
// only). RunMoneyTask waits for the booking's final outcome; when it did not commit, the credits
// read inside it are put back and a fresh read is queued.
#include <utility>

#include "db/TDBManager.h"
#include "game/credit/TStandaloneBalanceManager.h"

namespace ledgertask {
using Stmt = IBPP::Ptr<IBPP::IStatement>;
using Tr = IBPP::Ptr<IBPP::ITransaction>;
} // namespace ledgertask

template <class F>
bool TStandaloneBalanceManager::RunMoneyTask(F&& task)
{
    if (!mpDBManager)
        return false;
    const credit::CreditArray before = GetCreditsProperty().Get();
    TaskResult<int> result = mpDBManager->ExecuteChecked<TGameDBSrv, int>(
        [&task](TGameDBSrv* p, ledgertask::Stmt& st, ledgertask::Tr& tr) {
            task(p, st, tr);
            return 0;
        },
        -1, 0);
    // A commit whose answer was lost is found out after the reconnection; the booking's effects
    // depend on it, so wait for it.
    while (result.Outcome() == TaskOutcome::NotKnownYet)
        result.WaitFor(1000);
    if (result.Committed())
        return true;
    SetCredits(before);
    if (mpClient && !mpDBManager->IsDBThread())
        mpClient->RefreshCredits(false);
    return false;
}
