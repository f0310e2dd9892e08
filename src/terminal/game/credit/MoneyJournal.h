#pragma once
// The station's own record of the units of money its devices put in the cash box (coins and notes,
// also those of a channel the station does not take) or paid out of it (a hopper's coins, the
// recycler's notes), kept on its disk until the database holds them. A unit is written and forced to the disk before its device event is dealt with, and marked
// done only once its booking has committed; a start finds the units not done and books them. Each
// unit carries an id of its own, which its booking stores in the same transaction (MONEY_UNITS), so
// a unit whose booking committed just before a stop is found booked, never booked twice.
//
// The file holds one line per record, each ending in the CRC-32 of the text before it (8 hex
// digits):
//     unit <id> <kind> <money type> <money id> [<credits>] <crc>     (credits: a payout's)
//     done <id> <crc>
// A line that is torn (the station stopped while writing it) or damaged is logged with its line
// number and its raw text, copied as it stands to "<file>.broken" and left out; every other line is
// read. Whatever it stood for may be money in the cash box that no record holds: in its place the
// journal gets a unit of the kind Damaged (the money type when the text still shows one, else 0),
// which its owner records in the database and tells the attendant of, and which stays open until
// the attendant has checked it. Opening writes the file again with the open units only, and the
// file is emptied whenever the last open unit is done, so it stays small.
//
// Threads: any; one mutex guards the file and the open units.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace credit {

enum class UnitKind {
    Coin,          // a coin taken on a channel the station takes: paid in
    Bill,          // a note stacked without a pay-in of its own: paid in
    CoinNotPaid,   // a coin of a channel the station does not take: recorded, not credited
    BillNotPaid,   // a note of such a channel: recorded, not credited
    BillConfirm,   // a note stacked whose pay-in was pending: the pay-in (money id) confirmed
    CoinsPaidOut,  // coins a hopper reported paying: paid out (credits) under the hopper's money type
    BillsPaidOut,  // notes the recycler reported paying: the same under the recycler's money type
    Damaged,       // a line of the journal that could not be read: recorded, nothing booked
};

// A unit that leaves the cabinet: booked as a payout.
bool IsPayoutUnit(UnitKind kind);

// The kind's word in the journal and in MONEY_UNITS; false for a word of no kind.
const char* UnitKindName(UnitKind kind);
bool UnitKindOf(const std::string& name, UnitKind& kind);

struct TakenUnit {
    uint64_t id = 0;          // given by the journal
    UnitKind kind = UnitKind::Coin;
    int32_t moneyType = 0;    // the device's money type (MCID)
    int64_t moneyId = 0;      // BillConfirm: the pending pay-in's money id
    int64_t credits = 0;      // a payout unit: the credits it pays out
};

class MoneyJournal {
public:
    // A unit's id: never 0, never one of an open unit (it draws again). The default draws 63 random
    // bits: ids of units long done are forgotten, so an id must not repeat over the station's life.
    using IdSource = std::function<uint64_t()>;

    explicit MoneyJournal(std::string path, IdSource ids = {});
    ~MoneyJournal();
    MoneyJournal(const MoneyJournal&) = delete;
    MoneyJournal& operator=(const MoneyJournal&) = delete;

    // Reads the file (made when missing) and writes it again with the open units only. False, with
    // a log line, when it cannot be read or written: nothing can be added then.
    bool Open();
    bool IsOpen() const;
    // Gives the unit its id, writes it and forces it to the disk. False (logged) when it could not.
    bool Add(TakenUnit& unit);
    // Marks the unit done and forces it to the disk; the file is emptied when no unit is left open.
    // False (logged) when the mark could not be written: the unit stays open for the next start.
    bool Done(uint64_t id);
    // The units not done, in the order they were added.
    std::vector<TakenUnit> OpenUnits() const;
    size_t OpenCount() const;
    const std::string& Path() const { return mPath; }
    // Lines left out at the last Open because they were torn or damaged (each now stands as a
    // Damaged unit).
    size_t BrokenLines() const;

    // A unit id of the default draw (also for a unit that could not be written to the journal).
    static uint64_t DrawUnitId();
    // One record's line without its end of line (pure; for the file's tests).
    static std::string UnitLine(const TakenUnit& unit);
    static std::string DoneLine(uint64_t id);

private:
    bool AppendLocked(const std::string& line);
    bool RewriteLocked();
    void KeepBrokenLocked(const std::vector<std::string>& lines);
    uint64_t NewIdLocked();

    const std::string mPath;
    IdSource mIds;
    mutable std::mutex mMutex;
    int mFd = -1;
    std::vector<TakenUnit> mOpen;
    size_t mBroken = 0;
};

} // namespace credit
