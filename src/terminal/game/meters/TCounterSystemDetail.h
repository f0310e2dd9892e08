#pragma once
// Shared by the source files of TCounterSystem only.
#include <atomic>

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "game/meters/TCounterSystem.h"

// What a waiting caller learns of its booking: the failing database result, and whether the
// transaction committed (set by the commit's work, so a rolled-back or lost commit reads false).
struct TCounterSystem::Outcome {
    std::atomic<int> failing{0};
    std::atomic<bool> committed{false};
};

namespace meterdetail {

// Gives the provider the statement of the running task while a booking runs and puts the
// previous one back afterwards, so a booking nested in another task never disturbs that task's
// open statement.
class StatementScope {
public:
    StatementScope(TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st) : mProvider(p), mKept(p->statement)
    {
        p->statement = st;
    }
    ~StatementScope() { mProvider->statement = mKept; }
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;

private:
    TGameDBSrv* mProvider;
    IBPP::Ptr<IBPP::IStatement> mKept;
};

} // namespace meterdetail

template <class F>
auto TCounterSystem::InTask(F body)
{
    return [this, body = std::move(body)](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st,
                                          IBPP::Ptr<IBPP::ITransaction>&) mutable {
        if (!p) throw RollbackTransaction("No database provider");
        meterdetail::StatementScope scope(p, st);
        AttachHooks(p);
        body(p);
    };
}

template <class F>
void TCounterSystem::RunBooking(F body)
{
    // Waits without limit: a booking given up by its caller would be a meter lost. The task is
    // tracked, so a commit whose answer is lost is found out before its work takes effect.
    mpDBManager->ExecuteSync<TGameDBSrv, int>(
        [task = InTask(std::move(body))](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st,
                                         IBPP::Ptr<IBPP::ITransaction>& tr) mutable {
            task(p, st, tr);
            return 0;
        },
        -1, 0);
}

template <class F>
uint64_t TCounterSystem::QueueBooking(F body)
{
    return mpDBManager->ExecuteAsync<TGameDBSrv>(InTask(std::move(body)), {}, true, true, false);
}
