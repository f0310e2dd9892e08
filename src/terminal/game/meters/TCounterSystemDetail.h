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
    bool waiting = false;   // the caller stopped waiting first: the booking is made once the database answers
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
bool TCounterSystem::RunBooking(F body, BookingKind kind)
{
    auto task = [task = InTask(std::move(body))](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st,
                                                 IBPP::Ptr<IBPP::ITransaction>& tr) mutable {
        task(p, st, tr);
        return 0;
    };
    if (!mpDBManager->OnGuiThread() || mpDBManager->IsDBThread()) {
        // Waits without limit: a booking given up by its caller would be a meter lost. The task is
        // tracked, so a commit whose answer is lost is found out before its work takes effect.
        mpDBManager->ExecuteSync<TGameDBSrv, int>(std::move(task), -1, 0);
        return true;
    }
    // The main and draw threads wait within the bound. A read not made by then is given up (the
    // caller has the meter's old value or none); a change is never given up: it stays queued and
    // is made once the database answers (its body holds nothing of the caller's).
    if (kind == BookingKind::Read) {
        mpDBManager->ExecuteSync<TGameDBSrv, int>(std::move(task), -1, mpDBManager->BoundedWaitMs());
        return true;
    }
    TaskResult<int> booking = mpDBManager->Submit<TGameDBSrv, int>(std::move(task), -1);
    return booking.Id() == 0 || booking.WaitFor(mpDBManager->BoundedWaitMs()) != TaskOutcome::NotKnownYet;
}

template <class F>
uint64_t TCounterSystem::QueueBooking(F body)
{
    return mpDBManager->ExecuteAsync<TGameDBSrv>(InTask(std::move(body)), {}, true, true, false);
}
