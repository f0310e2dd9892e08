/*
 * Names the meters and does the arithmetic on their ids: a base id is moved into a yearly or
 * monthly range, then joined with a game number into the one key that CounterCache is indexed by.
 * Further functions translate an id or a bill value into a related counter, with 0 for none, or
 * list the counters that a pay-in, pay-out, bet or win touches. Everything here works on its
 * arguments and constant tables, so no call depends on an earlier one.
 */
#include "game/meters/CounterId.h"

#include <algorithm>
#include <array>

namespace meters {

// Holds base ids only; yearly and monthly ids have no entry, and there are gaps such as 502, 532
// and 606. If an id is entered twice, std::map keeps the first text and drops the second without a
// word.
const std::map<CounterId, std::string> CounterNames = {
    {10, "Balance (restricted)"},
    {11, "Balance (cashable)"},
    {12, "Balance (non-restricted)"},
    {51, "Total In"},
    {52, "Total Out"},
    {53, "Total Bet"},
    {54, "Total Win"},
    {55, "Total Restricted Bets"},
    {56, "Total NonRestricted Bets"},
    {101, "Attendant1 In"},
    {102, "Attendant1 Out"},
    {103, "Attendant1 Bet"},
    {104, "Attendant1 Win"},
    {105, "Attendant2 In"},
    {106, "Attendant2 Out"},
    {107, "Attendant2 Bet"},
    {108, "Attendant2 Win"},
    {201, "Owner1 In"},
    {202, "Owner1 Out"},
    {203, "Owner1 Bet"},
    {204, "Owner1 Win"},
    {205, "Owner2 In"},
    {206, "Owner2 Out"},
    {207, "Owner2 Bet"},
    {208, "Owner2 Win"},
    {300, "Games Played"},
    {301, "Games Won"},
    {302, "Games Lost"},
    {303, "Games Since Power Up"},
    {304, "Games Since Door Closure"},
    {305, "Power Up Counter"},
    {306, "External Doors Open Counter"},
    {307, "Stacker Remove Counter"},
    {308, "Logic Door Open Counter"},
    {309, "Deposit Box Door Open Counter"},
    {310, "Gamble Total Bet"},
    {311, "Gamble Total Win"},
    {312, "Gamble Games Played"},
    {313, "Gamble Games Won"},
    {320, "Bills In Stacker Counter"},
    {321, "Bills In Stacker [Credits]"},
    {322, "Bills Total [Credits]"},
    {323, "Bills Total [Currency]"},
    {324, "Bills Total Out [Credits]"},
    {331, "Bills 1"},
    {332, "Bills 2"},
    {333, "Bills 5"},
    {334, "Bills 10"},
    {335, "Bills 20"},
    {336, "Bills 25"},
    {337, "Bills 50"},
    {338, "Bills 100"},
    {339, "Bills 200"},
    {340, "Bills 250"},
    {341, "Bills 500"},
    {342, "Bills 1000"},
    {343, "Bills 2000"},
    {344, "Bills 2500"},
    {345, "Bills 5000"},
    {346, "Bills 10000"},
    {347, "Bills 20000"},
    {348, "Bills 25000"},
    {349, "Bills 50000"},
    {350, "Bills 100000"},
    {351, "Bills 200000"},
    {352, "Bills 250000"},
    {353, "Bills 500000"},
    {354, "Bills 1000000"},
    {400, "Coins In"},
    {401, "Coins Out"},
    {402, "Coins To Cashbox"},
    {403, "Coins To Hopper"},
    {404, "Hopper Level"},
    {500, "Elect. Total In"},
    {501, "Elect. Total Out"},
    {504, "Attendant Out - Handpay"},
    {505, "Elect. Cashable In [Cents]"},
    {506, "Elect. Cashable Out [Cents]"},
    {507, "Elect. Cashable In Qty"},
    {508, "Elect. Cashable Out Qty"},
    {509, "Elect. Restricted In [Cents]"},
    {510, "Elect. Restricted Out [Cents]"},
    {511, "Elect. Restricted In Qty"},
    {512, "Elect. Restricted Out Qty"},
    {513, "Elect. NonRestricted In [Cents]"},
    {514, "Elect. NonRestricted Out [Cents]"},
    {515, "Elect. NonRestricted In Qty"},
    {516, "Elect. NonRestricted Out Qty"},
    {517, "Jackpot Level1 Win [Credits]"},
    {518, "Jackpot Level1 Win Qty"},
    {519, "Jackpot Level2 Win [Credits]"},
    {520, "Jackpot Level2 Win Qty"},
    {521, "Jackpot Level3 Win [Credits]"},
    {522, "Jackpot Level3 Win Qty"},
    {523, "Jackpot Level4 Win [Credits]"},
    {524, "Jackpot Level4 Win Qty"},
    {525, "Jackpot Level5 Win [Credits]"},
    {526, "Jackpot Level5 Win Qty"},
    {527, "Bonus Spin Win [Credits]"},
    {528, "Bonus Spin Win Qty"},
    {529, "Jackpot Fee [Credits]"},
    {530, "Electronic In Cashable [Credits]"},
    {531, "Electronic In Restricted [Credits]"},
    {533, "Electronic In Nonrestricted [Credits]"},
    {534, "Electronic Out Cashable [Credits]"},
    {535, "Electronic Out Restricted [Credits]"},
    {536, "Electronic Out Nonrestricted [Credits]"},
    {557, "Bonus Cashable In [Cents]"},
    {558, "Bonus Cashable In Qty"},
    {559, "Bonus NonRestricted In [Cents]"},
    {560, "Bonus NonRestricted In Qty"},
    {561, "Machine Paid External Bonus Win"},
    {562, "Attendant Paid External Bonus Win"},
    {563, "Machine Paid Progressive Win"},
    {564, "Attendant Paid Progressive Win"},
    {565, "Machine Paid Paytable Win"},
    {566, "Attendant Paid Paytable Win"},
    {600, "Ticket In Qty"},
    {601, "Ticket Out Qty"},
    {602, "Ticket In [Credits]"},
    {603, "Ticket Out [Credits]"},
    {604, "Cashable Ticket In [Cents]"},
    {605, "Cashable Ticket Out [Cents]"},
    {607, "Ticket Cashable In Qty"},
    {608, "Ticket Cashable Out Qty"},
    {609, "Ticket Cashable In [Credits]"},
    {610, "Ticket Cashable Out [Credits]"},
    {611, "Ticket Restricted In [Cents]"},
    {612, "Ticket Restricted Out [Cents]"},
    {613, "Ticket Restricted In Qty"},
    {614, "Ticket Restricted Out Qty"},
    {615, "Ticket Restricted In [Credits]"},
    {616, "Ticket Restricted Out [Credits]"},
    {617, "NonRestricted Ticket In [Cents]"},
    {618, "NonRestricted Ticket In Qty"},
    {620, "Handpay Receipt [Cents]"},
    {622, "Handpay Receipt Qty"},
    {623, "NonRestricted Ticket In [Credits]"},
    {624, "Handpay Win Receipt"},
    {625, "Handpay Win Receipt Qty"},
    {626, "Handpay Cashout No Receipt"},
    {627, "Handpay Cashout No Receipt Qty"},
    {628, "Handpay Win No Receipt"},
    {629, "Handpay Win No Receipt Qty"},
    {700, "Attendant In [Credits]"},
    {701, "Attendant Out - Player Initiated Handpay [Credits]"},
    {800, "Total In Creditos"},
    {801, "Total In Reserva"},
    {802, "Total In Banco"},
    {803, "Reserva To Creditos"},
    {804, "Banco To Creditos"},
    {805, "FG Total Fichas Win"},
    {806, "FG Total Premio Win"},
    {807, "FG Total Nada Win"},
    {808, "Fichas Cobrar"},
    {809, "FG Total Bet [Credits]"},
    {810, "FG Games Total"},
    {811, "FG Games 20"},
    {812, "FG Games 40"},
    {813, "FG Games 50"},
    {814, "FG Games 60"},
    {815, "FG Games 80"},
    {816, "FG Games 100"},
    {817, "FG Games 200"},
    {818, "FG Games 300"},
    {819, "FG Games 600"},
    {820, "Total Cycles"},
    {821, "FG Results Nada"},
    {822, "FG Results Mystery"},
    {823, "FG Results Premio"},
    {824, "FG Results Fichas"},
    {825, "Total Return Change [Credits]"},
    {826, "Total Payout Rounded [Credits]"},
};

std::string CounterName(CounterId id)
{
    auto it = CounterNames.find(id);
    return it == CounterNames.end() ? std::string() : it->second;
}

// Gives 1 to 5, so a slot is used again after five years: 2024 % 5 is 4 and gives slot 5, 2025
// gives slot 1.
int32_t YearlyCounterSlot(int32_t year)
{
    return year % 5 + 1;
}

// Gives 1 to 6, so months six apart share a slot: 6 and 12 both give 1, and 5 and 11 both give 6.
int32_t MonthlyCounterSlot(int32_t month)
{
    return month % 6 + 1;
}

// Id 51 in 2024 becomes 5 * 1000 + 51 = 5051. Base ids must stay below 1000, or they run into the
// next slot.
CounterId YearlyCounterId(CounterId id, int32_t year)
{
    return YearlyCounterSlot(year) * 1000 + id;
}

// The extra 5000 puts the months behind the five yearly ranges, which end at 5999. Id 51 in month
// 12 becomes 1000 + 51 + 5000 = 6051, and the highest result, for id 999 in slot 6, is 11999, the
// last id a game has room for.
CounterId MonthlyCounterId(CounterId id, int32_t month)
{
    return MonthlyCounterSlot(month) * 1000 + id + 5000;
}

bool IsValidMeter(CounterId id, int32_t game)
{
    return id >= 0 && id < kIdsPerGame && game >= 0 && game <= kMaxGame;
}

// Expects a pair that IsValidMeter accepts. An id of 12000 in game 0 would give the same key as id
// 0 in game 1.
int32_t MakeCounterKey(CounterId id, int32_t game)
{
    return id + game * kIdsPerGame;
}

// Undoes MakeCounterKey for keys of 0 or more: 12051 splits into id 51 and game 1.
void SplitCounterKey(int32_t key, CounterId& id, int32_t& game)
{
    id = key % kIdsPerGame;
    game = key / kIdsPerGame;
}

// The results are negative, so they cannot clash with ordinary ids, and IsValidMeter refuses them
// as cache keys. 561 and 562 share -14, and 563 and 564 share -15, so the mapping cannot be turned
// round.
CounterId InvisibleCounterId(CounterId id)
{
    switch (id) {
    case 51: return -1;
    case 52: return -2;
    case 53: return -3;
    case 54: return -4;
    case 300: return -5;
    case 504: return -6;
    case 322: return -7;
    case 500: return -8;
    case 501: return -9;
    case 400: return -10;
    case 401: return -11;
    case 602: return -12;
    case 603: return -13;
    case 561:
    case 562: return -14;
    case 563:
    case 564: return -15;
    default: return 0;
    }
}

// Answers only for the In counter that opens a set; the Out, Bet and Win counters of the same set
// give 0.
CounterId OpeningBalanceCounter(CounterId firstOfSet)
{
    switch (firstOfSet) {
    case Attendant1In: return Attendant1OpeningBalance;
    case Attendant2In: return Attendant2OpeningBalance;
    case Owner1In: return Owner1OpeningBalance;
    case Owner2In: return Owner2OpeningBalance;
    default: return 0;
    }
}

CounterId BillDenominationCounter(int64_t billValue)
{
    // The position in this list is the offset from FirstBillDenomination, so the order must follow
    // the ids. The value 100 is at index 7; counted from 331, "Bills 1", that is 338, "Bills 100".
    // A value inserted in the middle would shift all later ones.
    static constexpr std::array<int64_t, 24> kValues = {1,    2,    5,     10,    20,    25,     50,     100,
                                                        200,  250,  500,   1000,  2000,  2500,   5000,   10000,
                                                        20000, 25000, 50000, 100000, 200000, 250000, 500000, 1000000};
    auto it = std::find(kValues.begin(), kValues.end(), billValue);
    return it == kValues.end() ? 0 : FirstBillDenomination + static_cast<CounterId>(it - kValues.begin());
}

// Five counters are booked for every money type, known or not. Type 1001 ends with seven, as it
// adds its own electronic counter and the electronic total; type 1017 ends with six, without the
// total.
std::vector<CounterId> PayInCounters(int32_t moneyType)
{
    std::vector<CounterId> ids = {TotalIn, Attendant1In, Attendant2In, Owner1In, Owner2In};
    switch (moneyType) {
    case 1001:
    case 1017: ids.push_back(ElectronicInRestricted); break;
    case 1002:
    case 1016: ids.push_back(ElectronicInCashable); break;
    case 1009:
    case 1015: ids.push_back(ElectronicInNonRestricted); break;
    default: break;
    }
    if (moneyType == 1001 || moneyType == 1002 || moneyType == 1009) ids.push_back(ElectronicTotalIn);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The electronic total covers more types than the separate counters do: 1016 adds both and gives
// seven ids, 1004 adds just the total and gives six, and a type in neither switch gives the basic
// five.
std::vector<CounterId> PayOutCounters(int32_t moneyType)
{
    std::vector<CounterId> ids = {TotalOut, Attendant1Out, Attendant2Out, Owner1Out, Owner2Out};
    switch (moneyType) {
    case 1017: ids.push_back(ElectronicOutRestricted); break;
    case 1015: ids.push_back(ElectronicOutNonRestricted); break;
    case 1016: ids.push_back(ElectronicOutCashable); break;
    default: break;
    }
    switch (moneyType) {
    case 1016:
    case 1015:
    case 1017:
    case 1004:
    case 1003:
    case 1011: ids.push_back(ElectronicTotalOut); break;
    default: break;
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<CounterId> BetsCounters()
{
    // Needs no sort: by the ids in the name table these are 53, 103, 107, 203 and 207, already
    // ascending like the sorted pay-in and pay-out lists.
    return {TotalBet, Attendant1Bet, Attendant2Bet, Owner1Bet, Owner2Bet};
}

std::vector<CounterId> WinsCounters()
{
    return {TotalWin, Attendant1Win, Attendant2Win, Owner1Win, Owner2Win};
}

} // namespace meters
