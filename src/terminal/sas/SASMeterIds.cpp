/*
 * Ties the shared meter id variables to the station's counter numbers through one table. The load
 * walks it to write each number into its variable, the reset walks the same rows to put the
 * unassigned id back, and the count is the table's size. A variable without a row is passed over
 * by both walks, so a new station meter needs a row here besides its variable in the header.
 */
#include "sas/SASMeterIds.h"

#include <iterator>

namespace SASMeterIds {
namespace {

// A row holds the variable's address, not its value, so the same table serves assigning and
// resetting. Two variables may share a counter: BillsAcceptedCredits and BillsTotalCredits both
// name 322. The order of the rows does not matter as long as each variable has one row.
struct StationCounter {
    uint16_t* variable;
    uint16_t counter;
};

// The station counter behind each meter ("Total Bet" is coin in, "Total In" the drop...). The total
// jackpot names 0, which no counter has and nothing writes: it always reads 0.
const StationCounter kStationCounters[] = {
    {&TotalCoinIn, 53},
    {&TotalCoinOut, 54},
    {&TotalDrop, 51},
    {&TotalHandPaidCancelledCredits, 701},
    {&TotalCancelledCredits, 52},
    {&GamesPlayed, 300},
    {&TotalJackpot, 0},
    {&GamesWon, 301},
    {&GamesLost, 302},
    {&CoinAcceptorCredits, 400},
    {&HopperPaidCredits, 401},
    {&CoinsToDropCredits, 402},
    {&CurrentRestrictedCredits, 10},
    {&CurrentNonRestrictedCredits, 12},
    {&BillsAcceptedCredits, 322},
    {&CurrentCredits, 11},
    {&GamesSincePowerReset, 303},
    {&GamesSinceDoorClosure, 304},
    {&PowerResets, 305},
    {&Bills1, 331},
    {&Bills2, 332},
    {&Bills5, 333},
    {&Bills10, 334},
    {&Bills20, 335},
    {&Bills25, 336},
    {&Bills50, 337},
    {&Bills100, 338},
    {&Bills200, 339},
    {&Bills250, 340},
    {&Bills500, 341},
    {&Bills1000, 342},
    {&Bills2000, 343},
    {&Bills2500, 344},
    {&Bills5000, 345},
    {&Bills10000, 346},
    {&Bills20000, 347},
    {&Bills25000, 348},
    {&Bills50000, 349},
    {&Bills100000, 350},
    {&Bills200000, 351},
    {&Bills250000, 352},
    {&Bills500000, 353},
    {&Bills1000000, 354},
    {&HopperLevel, 404},
    {&InHouseCashableInCents, 505},
    {&InHouseCashableInCount, 507},
    {&InHouseRestrictedInCount, 511},
    {&InHouseRestrictedInCents, 509},
    {&InHouseNonRestrictedInCents, 513},
    {&InHouseNonRestrictedInCount, 515},
    {&InHouseCashableOutCents, 506},
    {&InHouseCashableOutCount, 508},
    {&InHouseRestrictedOutCount, 512},
    {&InHouseRestrictedOutCents, 510},
    {&InHouseNonRestrictedOutCount, 516},
    {&InHouseNonRestrictedOutCents, 514},
    {&BonusCashableInCount, 558},
    {&BonusCashableInCents, 557},
    {&BonusNonRestrictedInCents, 559},
    {&BonusNonRestrictedInCount, 560},
    {&ElectronicInCredits, 500},
    {&MachinePaidExternalBonus, 561},
    {&AttendantPaidExternalBonus, 562},
    {&ElectronicOutCredits, 501},
    {&BillsInStacker, 320},
    {&BillsInStackerCredits, 321},
    {&ExternalDoorOpenings, 306},
    {&BillsTotalCurrency, 323},
    {&BillsTotalCredits, 322},
    {&CashableTicketInCents, 604},
    {&CashableTicketInCount, 607},
    {&CashableTicketOutCents, 605},
    {&CashableTicketOutCount, 608},
    {&CashableTicketInCredits, 609},
    {&CashableTicketOutCredits, 610},
    {&RestrictedTicketInCents, 611},
    {&RestrictedTicketInCount, 613},
    {&RestrictedTicketOutCents, 612},
    {&RestrictedTicketOutCount, 614},
    {&RestrictedTicketInCredits, 615},
    {&RestrictedTicketOutCredits, 616},
    {&NonRestrictedTicketInCents, 617},
    {&NonRestrictedTicketInCount, 618},
    {&NonRestrictedTicketInCredits, 623},
    {&TicketInCredits, 602},
    {&TicketOutCredits, 603},
    {&RestrictedPlayedCredits, 55},
    {&NonRestrictedPlayedCredits, 56},
    {&TicketInCount, 600},
    {&TicketOutCount, 601},
    {&HandpayReceiptCents, 620},
    {&HandpayReceiptCount, 622},
    {&JackpotHandpayReceiptCents, 624},
    {&JackpotHandpayReceiptCount, 625},
    {&HandpayNoReceiptCents, 626},
    {&HandpayNoReceiptCount, 627},
    {&JackpotHandpayNoReceiptCents, 628},
    {&JackpotHandpayNoReceiptCount, 629},
    {&MachinePaidProgressive, 563},
    {&AttendantPaidProgressive, 564},
    {&MachinePaidPaytableWin, 565},
    {&AttendantPaidPaytableWin, 566},
    {&DepositBoxDoorOpenings, 309},
    {&AttendantHandpayCredits, 504},
    {&KeyedOnCashableCredits, 530},
    {&KeyedOnRestrictedCredits, 531},
    {&KeyedOnNonRestrictedCredits, 533},
    {&KeyedOffCashableCredits, 534},
};

} // namespace

// Overwrites each listed variable, so TotalCoinIn goes from 999 to 53; a second call changes
// nothing. TotalCashableTicketInCredits and SlotDoorOpenings have no row and keep 998 and 997.
void AssignStationCounters()
{
    for (const StationCounter& entry : kStationCounters)
        *entry.variable = entry.counter;
}

// Undoes AssignStationCounters for every row of the table. KeyedOffRestrictedCredits and
// KeyedOffNonRestrictedCredits have no row and are not written here.
void ResetToSasOnly()
{
    for (const StationCounter& entry : kStationCounters)
        *entry.variable = kUnassigned;
    // These two are set by hand because each returns to an id of its own, not to kUnassigned.
    TotalCashableTicketInCredits = kTotalCashableTicketIn;
    SlotDoorOpenings = kSlotDoors;
}

// Counts rows, not different counters, and does not look at the variables: the result is the same
// before the load and after a reset.
size_t AssignedCount()
{
    return std::size(kStationCounters);
}

} // namespace SASMeterIds
