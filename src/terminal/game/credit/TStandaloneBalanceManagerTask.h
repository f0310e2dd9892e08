#pragma once
// The stand-alone ledger's way of running a money booking on the DB thread (its source files
// only). RunMoneyTask waits for the booking's final outcome; when it did not commit, the credits
// read inside it are put back and a fresh read is queued.
#include <utility>

#include "db/TDBManager.h"
#include "fwk/base/TimeUtils.h"
#include "game/credit/TStandaloneBalanceManager.h"

namespace ledgertask {
using Stmt = IBPP::Ptr<IBPP::IStatement>;
using Tr = IBPP::Ptr<IBPP::ITransaction>;
} // namespace ledgertask

template <class F>
bool TStandaloneBalanceManager::RunMoneyTask(F&& task, bool* inDoubt)
{
    if (inDoubt)
        *inDoubt = false;
    if (!mpDBManager)
        return false;
    const credit::CreditArray before = GetCreditsProperty().Get();
    // The main and draw threads wait within a bound (at once with the link down); every other
    // caller (the money units' thread, the host link's) waits for the final outcome.
    const bool bounded = OnPlayerThread();
    const unsigned bound = bounded ? mpDBManager->BoundedWaitMs() : 0;
    const int64_t startedMs = MyUtils::SteadyMillis();
    TaskResult<int> result = mpDBManager->ExecuteOnCallersData<TGameDBSrv, int>(
        [&task](TGameDBSrv* p, ledgertask::Stmt& st, ledgertask::Tr& tr) {
            task(p, st, tr);
            return 0;
        },
        -1, bound);
    // A commit whose answer was lost is found out after the reconnection; the booking's effects
    // depend on it, so a caller that may wait waits for it.
    while (!bounded && result.Outcome() == TaskOutcome::NotKnownYet)
        result.WaitFor(1000);
    // Found out after the reconnection: with the link back at once, within a second bound.
    if (bounded && result.Outcome() == TaskOutcome::NotKnownYet)
        result.WaitFor(mpDBManager->callerWaitMs.load());
    if (result.Committed())
        return true;
    if (result.Outcome() == TaskOutcome::NotKnownYet) {
        // The task's function no longer runs (the wait let it go); its commit's answer was lost, and
        // what it booked is the database's to tell once the link is back. Until then the booking
        // is in doubt, and the credits are read again when it is known.
        KeepInDoubt(result);
        if (inDoubt)
            *inDoubt = true;
    } else if (bounded && mpDBManager->IsConnected() &&
               MyUtils::SteadyMillis() - startedMs >= static_cast<int64_t>(bound)) {
        // Taken back unrun at the end of the bound while the link still counts as up: the
        // database left the work before it unanswered (a server fallen silent, not yet found
        // lost). No refusal: nothing was booked, and the round waits until the database answers.
        KeepUnanswered(result.Id());
        if (inDoubt)
            *inDoubt = true;
    }
    SetCredits(before);
    if (mpClient && !mpDBManager->IsDBThread())
        mpClient->RefreshCredits(false);
    return false;
}
