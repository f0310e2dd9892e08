#include "drv/cabinet/MoneyUnitBooker.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <utility>

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "game/credit/IAttendantLedger.h"

namespace {

// The statement of the running task for the provider's own calls while a unit's row is read or
// written, the previous one back afterwards (a nested call must not disturb the task's statement).
class UnitStatement {
public:
    UnitStatement(TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st) : mProvider(p), mKept(p->statement)
    {
        p->statement = st;
    }
    ~UnitStatement() { mProvider->statement = mKept; }
    UnitStatement(const UnitStatement&) = delete;
    UnitStatement& operator=(const UnitStatement&) = delete;

private:
    TGameDBSrv* mProvider;
    IBPP::Ptr<IBPP::IStatement> mKept;
};

// How often a look-up under way checks whether the station stops, and a waiting taker or the
// booking thread whether the link is up.
constexpr unsigned kStopCheckMs = 500;
constexpr unsigned kLinkCheckMs = 100;
// A taker that waited this long for a booking expected its answer: one that did not come is logged.
constexpr unsigned kLongWaitMs = 1000;

} // namespace

struct MoneyUnitBooker::Job {
    credit::TakenUnit unit;
    bool journaled = false;
    FollowUp followUp;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool handedOver = false;   // the taker stopped waiting: the follow-up goes to the main thread
    Outcome outcome;
};

MoneyUnitBooker::MoneyUnitBooker(TDBManager* db, wsfwk_sdl2::TApplication* app, LedgerSource ledger, MeterWork meters)
    : mDb(db), mApp(app), mLedger(std::move(ledger)), mMeters(std::move(meters))
{
}

MoneyUnitBooker::~MoneyUnitBooker()
{
    Stop();
}

bool MoneyUnitBooker::Open(const std::string& path)
{
    mPath = path;
    auto journal = std::make_unique<credit::MoneyJournal>(path);
    const bool ok = journal->Open();
    std::lock_guard lock(mMutex);
    mBrokenAtOpen = journal->BrokenLines();
    mJournal = ok ? std::move(journal) : nullptr;
    return ok;
}

bool MoneyUnitBooker::HasJournal() const
{
    std::lock_guard lock(mMutex);
    return mJournal != nullptr;
}

const std::string& MoneyUnitBooker::JournalPath() const
{
    return mPath;
}

size_t MoneyUnitBooker::OpenUnits() const
{
    std::lock_guard lock(mMutex);
    return mJournal ? mJournal->OpenCount() - mRecorded.size() : 0;
}

size_t MoneyUnitBooker::DamagedRecords() const
{
    std::lock_guard lock(mMutex);
    if (!mJournal) return 0;
    size_t n = 0;
    for (const credit::TakenUnit& unit : mJournal->OpenUnits()) n += unit.kind == credit::UnitKind::Damaged ? 1 : 0;
    return n;
}

size_t MoneyUnitBooker::BrokenLinesAtOpen() const
{
    std::lock_guard lock(mMutex);
    return mBrokenAtOpen;
}

void MoneyUnitBooker::SettleDamaged()
{
    std::lock_guard lock(mMutex);
    if (!mJournal) return;
    for (auto it = mRecorded.begin(); it != mRecorded.end();) {
        if (!mJournal->Done(*it)) {
            ++it;
            continue;
        }
        Logf(LOG_INFO, 0, "Money journal: the damaged record (unit %" PRIu64 ") was checked by the attendant", *it);
        it = mRecorded.erase(it);
    }
}

size_t MoneyUnitBooker::OpenPayouts() const
{
    std::lock_guard lock(mMutex);
    if (!mJournal) return 0;
    size_t n = 0;
    for (const credit::TakenUnit& unit : mJournal->OpenUnits()) n += credit::IsPayoutUnit(unit.kind) ? 1 : 0;
    return n;
}

bool MoneyUnitBooker::Post(std::shared_ptr<Job> job)
{
    std::lock_guard lock(mMutex);
    if (mStop) return false;
    if (job->journaled) mUnderWay.insert(job->unit.id);
    mQueue.push_back(std::move(job));
    if (!mThread.joinable()) {
        mThread = std::thread(&MoneyUnitBooker::Run, this);
        pthread_setname_np(mThread.native_handle(), "moneyUnits");
    }
    mWake.notify_one();
    return true;
}

bool MoneyUnitBooker::Take(credit::TakenUnit unit, FollowUp followUp, unsigned waitMs)
{
    auto job = std::make_shared<Job>();
    {
        std::lock_guard lock(mMutex);
        job->journaled = mJournal && mJournal->Add(unit);
    }
    if (!job->journaled) {
        unit.id = credit::MoneyJournal::DrawUnitId();
        Logf(LOG_CRITICAL, 0, "Money journal: the %s of money type %d is not written to the station's disk%s; a stop "
                              "before its booking loses it",
             credit::UnitKindName(unit.kind), static_cast<int>(unit.moneyType),
             mPath.empty() ? " (no journal)" : (" (" + mPath + ")").c_str());
    }
    job->unit = unit;
    job->followUp = std::move(followUp);
    // After the stop the unit waits in the journal for the next start.
    const bool queued = Post(job);

    // With the link down nobody waits: the booking runs once it is back. A link lost while the
    // booking runs ends the wait too.
    const bool wait = queued && waitMs > 0 && mDb && mDb->IsConnected();
    std::unique_lock lock(job->mutex);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (wait && !job->done && mDb->IsConnected() && std::chrono::steady_clock::now() < until)
        job->ended.wait_until(lock, std::min(until, std::chrono::steady_clock::now() +
                                                        std::chrono::milliseconds(kLinkCheckMs)));
    if (!job->done) {
        job->handedOver = true;
        // A short wait (the main thread's frame) ending first is the usual course: its caller says so.
        if (wait && waitMs >= kLongWaitMs)
            Logf(LOG_WARN, 0, "Money journal: the booking of the %s of money type %d (unit %" PRIu64 ") did not end "
                              "within %u ms; it goes on in the background",
                 credit::UnitKindName(unit.kind), static_cast<int>(unit.moneyType), unit.id, waitMs);
        return false;
    }
    const Outcome outcome = job->outcome;
    lock.unlock();
    if (job->followUp) job->followUp(job->unit, outcome);
    return true;
}

void MoneyUnitBooker::Drop(uint64_t unitId)
{
    std::lock_guard lock(mMutex);
    if (mJournal && mUnderWay.count(unitId) == 0) mJournal->Done(unitId);
}

void MoneyUnitBooker::Poll()
{
    if (!mDb || !mDb->IsConnected()) return;
    IAttendantLedger* ledger = mLedger ? mLedger() : nullptr;
    if (!ledger || !ledger->IsLedgerLoaded()) return;
    std::vector<credit::TakenUnit> units;
    {
        std::lock_guard lock(mMutex);
        if (!mJournal || mStop) return;
        for (const credit::TakenUnit& unit : mJournal->OpenUnits())
            if (mUnderWay.count(unit.id) == 0 && mRecorded.count(unit.id) == 0) units.push_back(unit);
    }
    for (const credit::TakenUnit& unit : units) {
        if (unit.kind == credit::UnitKind::Damaged)
            Logf(LOG_INFO, 0, "Money journal: recording the damaged record (unit %" PRIu64 ")", unit.id);
        else
            Logf(LOG_INFO, 0, "Money journal: booking the %s of money type %d (unit %" PRIu64 ") taken before",
                 credit::UnitKindName(unit.kind), static_cast<int>(unit.moneyType), unit.id);
        auto job = std::make_shared<Job>();
        job->unit = unit;
        job->journaled = true;
        job->followUp = mReplayFollowUp;
        job->handedOver = true;
        Post(job);
    }
}

void MoneyUnitBooker::Stop()
{
    size_t lost = 0;
    bool stopping = false;
    {
        std::lock_guard lock(mMutex);
        stopping = !mStop;
        mStop = true;
        for (const std::shared_ptr<Job>& job : mQueue) lost += job->journaled ? 0 : 1;
        mQueue.clear();
        mWake.notify_all();
    }
    if (mThread.joinable()) mThread.join();
    mLive.reset();
    if (!stopping) return;
    // Told once the booking under way has ended: every unit the journal still holds stays, those
    // queued and those a booking left open alike.
    const size_t kept = OpenUnits();
    if (kept > 0)
        Logf(LOG_WARN, 0, "Money journal: %zu unit(s) not booked before the stop stay in %s for the next start", kept,
             mPath.c_str());
    if (lost > 0)
        Logf(LOG_CRITICAL, 0, "Money journal: %zu unit(s) not written to the station's disk were not booked before the "
                              "stop: they are lost to the records; check them against the cash box",
             lost);
}

void MoneyUnitBooker::Run()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mMutex);
            mWake.wait(lock, [&] { return mStop || !mQueue.empty(); });
            // A booking is started only while the link is up: one waiting for the link can be
            // given up by a stop, one under way ends only when the DB manager settles it.
            while (!mStop && mDb && !mDb->IsConnected())
                mWake.wait_for(lock, std::chrono::milliseconds(kLinkCheckMs));
            if (mStop) return;
            job = mQueue.front();
            mQueue.pop_front();
        }
        Outcome outcome;
        try {
            outcome = Book(job->unit);
        } catch (const std::exception& e) {
            Logf(LOG_ERROR, 0, "Money journal: booking the %s of money type %d failed: %s",
                 credit::UnitKindName(job->unit.kind), static_cast<int>(job->unit.moneyType), e.what());
        }
        Finish(job, outcome);
    }
}

void MoneyUnitBooker::Finish(const std::shared_ptr<Job>& job, const Outcome& outcome)
{
    const credit::Booking& b = outcome.booking;
    // Booked, found booked, or refused for good by the database: the journal is done with it. Not
    // booked (the database step failed): it stays, and is booked again.
    const bool settled = b.end != credit::Booking::End::NotBooked;
    {
        std::lock_guard lock(mMutex);
        if (job->journaled) {
            // A damaged record stays until the attendant has checked the cash box.
            if (settled && job->unit.kind == credit::UnitKind::Damaged)
                mRecorded.insert(job->unit.id);
            else if (settled && mJournal)
                mJournal->Done(job->unit.id);
            mUnderWay.erase(job->unit.id);
        }
    }
    if (!settled)
        Logf(LOG_ERROR, 0, "Money journal: the %s of money type %d (unit %" PRIu64 ") was not booked; %s",
             credit::UnitKindName(job->unit.kind), static_cast<int>(job->unit.moneyType), job->unit.id,
             job->journaled ? "the journal keeps it and it is booked again" : "it is not in the journal");
    bool toMain = false;
    {
        std::lock_guard lock(job->mutex);
        job->outcome = outcome;
        job->done = true;
        toMain = job->handedOver;
    }
    job->ended.notify_all();
    if (!toMain || !job->followUp) return;
    if (mApp) {
        std::weak_ptr<int> live = mLive;
        mApp->Defer(
            [live, followUp = job->followUp, unit = job->unit, outcome] {
                if (live.lock()) followUp(unit, outcome);
            },
            true);
    } else {
        job->followUp(job->unit, outcome);
    }
}

int MoneyUnitBooker::LookUp(const credit::TakenUnit& unit)
{
    const std::string station = mApp ? mApp->GetAppId() : std::string();
    TaskResult<int> result = mDb->Submit<TGameDBSrv, int>(
        [station, id = static_cast<int64_t>(unit.id)](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st,
                                                     IBPP::Ptr<IBPP::ITransaction>&) {
            UnitStatement scope(p, st);
            return p->MoneyUnitBooked(station, id);
        },
        -1, false, true, false);
    while (result.WaitFor(kStopCheckMs) == TaskOutcome::NotKnownYet) {
        std::lock_guard lock(mMutex);
        if (mStop) return -1;
    }
    return result.Committed() ? result.Value() : -1;
}

MoneyUnitBooker::Outcome MoneyUnitBooker::Book(const credit::TakenUnit& unit)
{
    using credit::UnitKind;
    Outcome outcome;
    if (unit.kind == UnitKind::Damaged) return mDb ? RecordDamaged(unit) : outcome;
    IAttendantLedger* ledger = mLedger ? mLedger() : nullptr;
    if (!ledger || !ledger->IsLedgerLoaded() || !mDb) return outcome;
    // A confirmation is made once by its money id: the database confirms a pending pay-in once.
    const bool keyed = unit.kind != UnitKind::BillConfirm;
    if (keyed) {
        const int booked = LookUp(unit);
        if (booked < 0) return outcome;
        if (booked == 1) {
            Logf(LOG_INFO, 0, "Money journal: the %s of money type %d (unit %" PRIu64 ") was booked before the stop; "
                              "not booked again",
                 credit::UnitKindName(unit.kind), static_cast<int>(unit.moneyType), unit.id);
            outcome.booking.end = credit::Booking::End::Booked;
            outcome.booking.result = 0;
            outcome.alreadyBooked = true;
            return outcome;
        }
    }
    const credit::JoinedWork meters = mMeters ? mMeters(unit) : credit::JoinedWork();
    const std::string station = mApp ? mApp->GetAppId() : std::string();
    TDBManager* db = mDb;
    // On the DB thread inside the booking's task: the unit's row joins the money's transaction.
    const credit::JoinedWork also = [meters, keyed, db, station, unit](int64_t credits) {
        if (meters) meters(credits);
        if (!keyed) return;
        db->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
                UnitStatement scope(p, st);
                p->RecordMoneyUnit(station, static_cast<int64_t>(unit.id), credit::UnitKindName(unit.kind),
                                   unit.moneyType);
                return 0;
            },
            -1, 0);
    };
    switch (unit.kind) {
    case UnitKind::Coin:
    case UnitKind::Bill:
        outcome.booking = ledger->PayINTaken(unit.moneyType, also);
        break;
    case UnitKind::CoinNotPaid:
    case UnitKind::BillNotPaid: {
        const int64_t moneyId = ledger->RecordMoneyNotPaid(unit.moneyType, also);
        if (moneyId > 0) {
            outcome.booking.end = credit::Booking::End::Booked;
            outcome.booking.result = moneyId;
        }
        break;
    }
    case UnitKind::BillConfirm:
        outcome.booking = ledger->ConfirmPayINTaken(unit.moneyId, also);
        break;
    case UnitKind::CoinsPaidOut:
    case UnitKind::BillsPaidOut:
        outcome.booking = ledger->PayOUTTaken(unit.moneyType, unit.credits, also);
        break;
    case UnitKind::Damaged:
        break;   // recorded above
    }
    return outcome;
}

MoneyUnitBooker::Outcome MoneyUnitBooker::RecordDamaged(const credit::TakenUnit& unit)
{
    // No money is booked for it (nobody knows what it was): its row tells an auditor that the
    // station's own record of a unit was lost, and the cash box is to be checked. Made once by its
    // id, as any unit.
    const std::string station = mApp ? mApp->GetAppId() : std::string();
    TaskResult<int> result = mDb->Submit<TGameDBSrv, int>(
        [station, unit](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
            UnitStatement scope(p, st);
            const int booked = p->MoneyUnitBooked(station, static_cast<int64_t>(unit.id));
            if (booked != 0) return booked;
            p->RecordMoneyUnit(station, static_cast<int64_t>(unit.id), credit::UnitKindName(unit.kind),
                               unit.moneyType);
            return 0;
        },
        -1, false, true, false);
    while (result.WaitFor(kStopCheckMs) == TaskOutcome::NotKnownYet) {
        std::lock_guard lock(mMutex);
        if (mStop) return Outcome();
    }
    Outcome outcome;
    if (!result.Committed() || result.Value() < 0) return outcome;
    outcome.booking.end = credit::Booking::End::Booked;
    outcome.booking.result = 0;
    outcome.alreadyBooked = result.Value() == 1;
    Logf(LOG_CRITICAL, 0, "Money journal: the damaged record (unit %" PRIu64 ", money type %d if shown) %s MONEY_UNITS "
                          "as \"%s\"; the money it stood for is to be checked against the cash box",
         unit.id, static_cast<int>(unit.moneyType), outcome.alreadyBooked ? "was already in" : "is recorded in",
         credit::UnitKindName(unit.kind));
    return outcome;
}
