#pragma once
// Meter ids, their display names and the rules that derive the ids and keys of the twins.
//
// A meter is a counter id and a game number. Its row in the database is addressed by the key
// id + game x 12000; game 0 is the total over all games (and the only game the station books
// under today). Ids 0 to 899 have a yearly twin (five rotating slots, ids 1000 to 5899) and a
// monthly twin (six rotating slots, ids 6000 to 11899); fifteen meters also have an invisible twin
// under a negative id that is never reset by the station and never cached.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using CounterId = int32_t;

namespace meters {

// Ids the station books or reads by name. The full list of named ids is CounterNames().
enum : CounterId {
    // Mechanical counters 1 to 8: how much of each source has been passed on to the cabinet.
    MechanicalCounter1 = 1,
    MechanicalCounter8 = 8,

    BalanceRestricted = 10,
    BalanceCashable = 11,   // also the probe for cleared meters
    BalanceNonRestricted = 12,

    TotalIn = 51,
    TotalOut = 52,
    TotalBet = 53,
    TotalWin = 54,
    // The periodic sets of the attendant keys: set 1 (101..104) and set 2 (105..108) of the
    // attendants, the same two of the owner (201..208). Each counts in, out, bet and win from the
    // moment its key last reset it, so both sets are booked with every total.
    Attendant1In = 101,
    Attendant1Out = 102,
    Attendant1Bet = 103,
    Attendant1Win = 104,
    Attendant2In = 105,
    Attendant2Out = 106,
    Attendant2Bet = 107,
    Attendant2Win = 108,
    Owner1In = 201,
    Owner1Out = 202,
    Owner1Bet = 203,
    Owner1Win = 204,
    Owner2In = 205,
    Owner2Out = 206,
    Owner2Bet = 207,
    Owner2Win = 208,

    GamesPlayed = 300,
    GamesSincePowerUp = 303,
    GamesSinceDoorClosure = 304,
    PowerUpCounter = 305,
    ExternalDoorsOpen = 306,
    StackerRemove = 307,
    LogicDoorOpen = 308,
    DepositBoxDoorOpen = 309,

    BillsInStacker = 320,
    BillsInStackerCredits = 321,
    BillsTotalCredits = 322,
    BillsTotalCurrency = 323,
    FirstBillDenomination = 331,

    ElectronicTotalIn = 500,
    ElectronicTotalOut = 501,
    AttendantHandpay = 504,
    JackpotLevel1Win = 517,   // levels 1 to 5: 517, 519, ..., 525 credits; the next id counts wins
    JackpotLevel5Win = 525,
    BonusSpinWin = 527,
    BonusSpinWinQty = 528,
    ElectronicInCashable = 530,
    ElectronicInRestricted = 531,
    ElectronicInNonRestricted = 533,
    ElectronicOutCashable = 534,
    ElectronicOutRestricted = 535,
    ElectronicOutNonRestricted = 536,

    AttendantIn = 700,

    // The credit standing on the station when a periodic set was last reset (the set's opening
    // balance): 901 for 101..104, 905 for 105..108, 911 for 201..204, 915 for 205..208. Ids from
    // 900 have no twins; these rows are written by the reset alone.
    Attendant1OpeningBalance = 901,
    Attendant2OpeningBalance = 905,
    Owner1OpeningBalance = 911,
    Owner2OpeningBalance = 915,
};

constexpr int32_t kIdsPerGame = 12000;
constexpr int32_t kMaxGame = 1000;
constexpr int32_t kKeyCount = kIdsPerGame * (kMaxGame + 1);   // keys 0 .. 12011999
constexpr CounterId kLastTwinnedId = 899;                     // ids 0..899 have yearly/monthly twins
// A cached value never exceeds this; a larger sum keeps its remainder modulo this value.
constexpr int64_t kMaxCachedValue = 9999999999999999LL;

// Display names of the named ids (173 entries, built once before main runs).
extern const std::map<CounterId, std::string> CounterNames;
// The name of an id, empty when it has none.
std::string CounterName(CounterId id);

// Rotating slots shared with the totals views: year modulo 5 plus 1, month (1..12) modulo 6 plus 1.
int32_t YearlyCounterSlot(int32_t year);
int32_t MonthlyCounterSlot(int32_t month);
CounterId YearlyCounterId(CounterId id, int32_t year);
CounterId MonthlyCounterId(CounterId id, int32_t month);

// True for ids 0..11999 and games 0..1000, the only pairs with a key of their own.
bool IsValidMeter(CounterId id, int32_t game);
// id + game x 12000. Only meaningful for IsValidMeter pairs; a negative id (an invisible twin)
// is its own key under game 0.
int32_t MakeCounterKey(CounterId id, int32_t game);
// The id and game of a key (key modulo 12000, key / 12000).
void SplitCounterKey(int32_t key, CounterId& id, int32_t& game);

// The invisible twin of a meter (-1 to -15), or 0 when it has none.
CounterId InvisibleCounterId(CounterId id);

// The opening-balance meter of the periodic set whose first meter (its In) is firstOfSet (101,
// 105, 201, 205), or 0 for any other id.
CounterId OpeningBalanceCounter(CounterId firstOfSet);

// The denomination meter of a bill value in whole currency units (331 for 1 ... 354 for
// 1000000), or 0 for a value outside the 24 denominations.
CounterId BillDenominationCounter(int64_t billValue);

// The meters booked together with an amount: the total and the four periodic sets, and for pay-in
// and pay-out the electronic meters of the money type.
std::vector<CounterId> PayInCounters(int32_t moneyType);
std::vector<CounterId> PayOutCounters(int32_t moneyType);
std::vector<CounterId> BetsCounters();
std::vector<CounterId> WinsCounters();

} // namespace meters
