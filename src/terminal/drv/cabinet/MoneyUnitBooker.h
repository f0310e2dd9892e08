#pragma once
// The money acceptor's bookings of the units its devices put in the cash box (a coin, a note
// stacked, a unit of a channel the station does not take) or paid out of it (a hopper's coins, the
// recycler's notes), off the main thread. A unit is written
// to the station's money journal (game/credit/MoneyJournal.h) and forced to the disk before its
// device event is dealt with, then booked on the "moneyUnits" thread, one unit after the other in
// the order taken; it is marked done in the journal once its booking committed (or the database
// refused it for good). The main thread waits for a booking only while the database link is up,
// and then at most its bound: with the link down the unit waits in the queue (and in the journal)
// and the pass goes on. A booking stores the unit's id in its own transaction (MONEY_UNITS) and is
// not made when the id is there already, so a unit whose booking committed just before a stop is
// booked once. Units a stop left in the journal are booked after the next start, once the ledger
// has loaded and the link is up. A record of a journal line that could not be read (a Damaged
// unit) is booked as a MONEY_UNITS row of its own, and stays open in the journal until the
// attendant has checked the cash box (SettleDamaged): a stop before that tells it again.
//
// Threads: Open, Take, Poll and Stop on the main thread (Take and Poll of a module without an
// application on any one thread); the bookings on "moneyUnits"; a follow-up on the main thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "game/credit/JoinedWork.h"
#include "game/credit/MoneyJournal.h"
#include "game/credit/MoneyParts.h"

class IAttendantLedger;
class TDBManager;
namespace wsfwk_sdl2 {
class TApplication;
}

class MoneyUnitBooker {
public:
    // What became of a unit's booking: the ledger's answer, and whether the unit was found booked
    // already (by a run that stopped before it could mark it done).
    struct Outcome {
        credit::Booking booking;
        bool alreadyBooked = false;
    };
    using FollowUp = std::function<void(const credit::TakenUnit&, const Outcome&)>;
    using LedgerSource = std::function<IAttendantLedger*()>;
    // The meters joined to a unit's booking (may be empty).
    using MeterWork = std::function<credit::JoinedWork(const credit::TakenUnit&)>;

    MoneyUnitBooker(TDBManager* db, wsfwk_sdl2::TApplication* app, LedgerSource ledger, MeterWork meters);
    ~MoneyUnitBooker();
    MoneyUnitBooker(const MoneyUnitBooker&) = delete;
    MoneyUnitBooker& operator=(const MoneyUnitBooker&) = delete;

    // Opens the journal at path. The units it holds are booked by Poll. False (logged) when it
    // cannot be used: units are then booked without it, and a stop before their booking loses them.
    bool Open(const std::string& path);
    // The unit into the journal, its booking queued; waits for it at most waitMs while the link is
    // up. followUp runs once the booking has ended: here when it ended within the wait, otherwise on
    // the main thread when it ends (true: it ran here). The follow-up of the units of an earlier
    // run is set once, before the first Poll.
    bool Take(credit::TakenUnit unit, FollowUp followUp, unsigned waitMs);
    void SetReplayFollowUp(FollowUp followUp) { mReplayFollowUp = std::move(followUp); }
    // Marks a unit the booking left open done without booking it (what it stood for was undone: a
    // device payment cancelled). Main thread, from the unit's follow-up.
    void Drop(uint64_t unitId);
    // Queues again the journal's units that no booking is under way for (left by an earlier run,
    // or not booked when the link broke too often), while the ledger is loaded and the link is up.
    void Poll();
    // Units queued and not started stay in the journal; a booking under way ends when the DB
    // manager gives it its outcome (it settles every task when its thread ends). Joins the thread.
    void Stop();

    // The units the journal holds that are not booked yet (a damaged record booked and waiting for
    // the attendant does not count).
    size_t OpenUnits() const;
    // Damaged records the journal holds (booked or not), and lines it could not read when opened
    // (also when it then could not be written again).
    size_t DamagedRecords() const;
    size_t BrokenLinesAtOpen() const;
    // The attendant has checked the cash box: the damaged records already booked are done.
    void SettleDamaged();
    // Of them, the payouts (a hopper's coins, the recycler's notes) not booked yet.
    size_t OpenPayouts() const;
    bool HasJournal() const;
    const std::string& JournalPath() const;

private:
    struct Job;
    void Run();
    bool Post(std::shared_ptr<Job> job);   // false after the stop
    Outcome Book(const credit::TakenUnit& unit);
    Outcome RecordDamaged(const credit::TakenUnit& unit);
    // 1 the unit's id is in MONEY_UNITS, 0 not, -1 not known (the look-up did not commit).
    int LookUp(const credit::TakenUnit& unit);
    void Finish(const std::shared_ptr<Job>& job, const Outcome& outcome);

    TDBManager* mDb;
    wsfwk_sdl2::TApplication* mApp;
    LedgerSource mLedger;
    MeterWork mMeters;
    FollowUp mReplayFollowUp;
    std::unique_ptr<credit::MoneyJournal> mJournal;
    std::string mPath;

    mutable std::mutex mMutex;   // the queue, the ids under way, the stop flag
    std::condition_variable mWake;
    std::deque<std::shared_ptr<Job>> mQueue;
    std::set<uint64_t> mUnderWay;   // journal ids queued or being booked
    std::set<uint64_t> mRecorded;   // damaged records booked, open until the attendant settles them
    size_t mBrokenAtOpen = 0;
    bool mStop = false;
    // Held while the booker may hand follow-ups to the main thread: one that comes after the stop
    // finds it gone and is dropped (its owner may be gone too).
    std::shared_ptr<int> mLive = std::make_shared<int>(0);
    std::thread mThread;
};
