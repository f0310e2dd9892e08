#pragma once
// The figures of the periodic counters page: which meters belong to an attendant key's counter id,
// and the database work that reads them (the station's through the counter system, the machine's
// under "GLOBAL") and resets them. The work runs on the DB thread inside one task each, so the page
// never holds the GUI while the database answers.
#include <array>
#include <cstdint>
#include <string>

class TCounterSystem;
class TGameDBSrv;

namespace counterspage {

// The In, Out, Bet and Win meters of a key counter id, as the page shows them: 1 -> 101..104,
// 2 -> 105..108, 5 -> 201..204, 6 -> 205..208; any other id sees the group of 2.
int32_t ShownGroup(int32_t keyCounterId);
// The first of the four meters a reset clears: the same groups, and 0 for any other id (such a
// key has no reset, so that showing and resetting never disagree).
int32_t ResetGroup(int32_t keyCounterId);

// One block of the page (station or machine), in credits; a figure not known is -1 with its flag
// false.
struct Block {
    enum Row { BALANCE = 0, IN = 1, OUT = 2, BET = 3, WIN = 4 };
    std::array<int64_t, 5> value{{-1, -1, -1, -1, -1}};
    std::array<bool, 5> known{};
    // The credit that stood on the station when the group was last reset (0 when it never was):
    // the period's opening balance. Not known for a group reset before the station kept opening
    // balances (and when it cannot be read): its profit is not known until its next reset.
    int64_t opening = 0;
    bool openingKnown = false;
    bool openingNotKept = false;   // reset before opening balances were kept (not a read failure)
    // What the period earned: In - Out - (balance - opening balance), when all four are known. A
    // fresh period shows 0 whatever credit stood at its reset.
    bool ProfitKnown() const { return known[IN] && known[OUT] && known[BALANCE] && openingKnown; }
    int64_t Profit() const { return value[IN] - value[OUT] - (value[BALANCE] - opening); }
};

// What a page shows for a profit whose opening balance is not known, and why, where there is room.
inline constexpr const char* kProfitNotKnown = "not known";
inline constexpr const char* kProfitKnownAfterReset = "profit known after the next reset";

// Reads the opening balance of the group starting at group for a client ("GLOBAL": the machine)
// into the block. DB thread, inside a task.
void ReadOpening(TGameDBSrv* provider, const std::string& client, int32_t group, Block& block);

// Since when a client's group of four meters counts, as every page that shows it says it: the
// time of its last reset (the counting-from time of its Win meter), or for a group never reset the
// time its first meter began counting.
struct ResetTime {
    enum class Kind {
        NotKnown,         // the read failed
        ResetAt,          // at: the group's last reset
        CountingSince,    // at: never reset, counting since then
        NothingCounted,   // never reset and no meter of the group counted yet: it begins now
    };
    Kind kind = Kind::NotKnown;
    std::string at;   // "2026-12-25 18:22"
};

// What a page writes before the time: "Last reset at:" (message 719, the caption given) for a
// group reset, "Counting since:" for one never reset.
inline constexpr const char* kCountingSince = "Counting since:";
std::string ResetCaption(const ResetTime& time, const std::string& lastResetCaption);
// The time as a page writes it: the minute, "NOW" for a group that has counted nothing yet, the
// text given for a time not known.
std::string ResetValue(const ResetTime& time, const std::string& notKnown);

// Reads since when the group starting at group counts for the client. DB thread, inside a task.
ResetTime ReadResetTime(TGameDBSrv* provider, const std::string& client, int32_t group);

struct Figures {
    Block station;
    Block machine;
    // Since when the station's group counts.
    ResetTime reset;
};

// Reads the page's figures: the balances 10..15, the group of the key counter id and its opening
// balance, for the station through the counter system (forced reads, on the DB thread within the
// running task) and for the machine with the counter procedure under "GLOBAL"; and since when the
// station's group counts (station: the station's client id). A machine meter without a row counts
// as 0. DB thread, inside a task.
Figures ReadFigures(TGameDBSrv* provider, TCounterSystem* counters, int32_t keyCounterId,
                    const std::string& station);

// What the station's In, Out, Bet and Win meters of a reset group held when the reset cleared
// them, in credits; -1 for a meter that could not be read.
using ClearedFigures = std::array<int64_t, 4>;

// Resets the four meters of the key counter id's reset group through the counter system, all or
// none, and keeps the credit standing on the station now as the group's opening balance: a refused
// reset throws RollbackTransaction. With cleared given, each meter is read first (from the database,
// in the reset's transaction) into it. DB thread, inside a task. 0; -1 for an id without a reset
// group.
int ResetGroupInTask(TCounterSystem* counters, int32_t keyCounterId, ClearedFigures* cleared = nullptr);

} // namespace counterspage
