#pragma once
// The meter ids through which the SAS engine names every meter it reports or books. Ids 1 to 899
// are station counters (the meter store holds a copy), ids from 900 to 1000 meters only the SAS
// module keeps. Until the station's load assigns its counters, every variable names an empty
// SAS-only meter; the two the load leaves alone are computed by the counter handler.
//
// Written once by the load, before the channel and the engines start; read without a lock after.
#include <cstddef>
#include <cstdint>

namespace SASMeterIds {

// The SAS-only ids: the empty meter the unassigned variables name, and the two computed ones.
constexpr uint16_t kUnassigned = 999;
constexpr uint16_t kTotalCashableTicketIn = 998;
constexpr uint16_t kSlotDoors = 997;

inline uint16_t TotalCoinIn = kUnassigned;
inline uint16_t TotalCoinOut = kUnassigned;
inline uint16_t TotalDrop = kUnassigned;
inline uint16_t TotalHandPaidCancelledCredits = kUnassigned;
inline uint16_t TotalCancelledCredits = kUnassigned;
inline uint16_t GamesPlayed = kUnassigned;
inline uint16_t TotalJackpot = kUnassigned;
inline uint16_t GamesWon = kUnassigned;
inline uint16_t GamesLost = kUnassigned;
inline uint16_t CoinAcceptorCredits = kUnassigned;
inline uint16_t HopperPaidCredits = kUnassigned;
inline uint16_t CoinsToDropCredits = kUnassigned;
inline uint16_t CurrentRestrictedCredits = kUnassigned;
inline uint16_t CurrentNonRestrictedCredits = kUnassigned;
inline uint16_t BillsAcceptedCredits = kUnassigned;
inline uint16_t CurrentCredits = kUnassigned;
inline uint16_t GamesSincePowerReset = kUnassigned;
inline uint16_t GamesSinceDoorClosure = kUnassigned;
inline uint16_t PowerResets = kUnassigned;
inline uint16_t Bills1 = kUnassigned;
inline uint16_t Bills2 = kUnassigned;
inline uint16_t Bills5 = kUnassigned;
inline uint16_t Bills10 = kUnassigned;
inline uint16_t Bills20 = kUnassigned;
inline uint16_t Bills25 = kUnassigned;
inline uint16_t Bills50 = kUnassigned;
inline uint16_t Bills100 = kUnassigned;
inline uint16_t Bills200 = kUnassigned;
inline uint16_t Bills250 = kUnassigned;
inline uint16_t Bills500 = kUnassigned;
inline uint16_t Bills1000 = kUnassigned;
inline uint16_t Bills2000 = kUnassigned;
inline uint16_t Bills2500 = kUnassigned;
inline uint16_t Bills5000 = kUnassigned;
inline uint16_t Bills10000 = kUnassigned;
inline uint16_t Bills20000 = kUnassigned;
inline uint16_t Bills25000 = kUnassigned;
inline uint16_t Bills50000 = kUnassigned;
inline uint16_t Bills100000 = kUnassigned;
inline uint16_t Bills200000 = kUnassigned;
inline uint16_t Bills250000 = kUnassigned;
inline uint16_t Bills500000 = kUnassigned;
inline uint16_t Bills1000000 = kUnassigned;
inline uint16_t HopperLevel = kUnassigned;
inline uint16_t InHouseCashableInCents = kUnassigned;
inline uint16_t InHouseCashableInCount = kUnassigned;
inline uint16_t InHouseRestrictedInCount = kUnassigned;
inline uint16_t InHouseRestrictedInCents = kUnassigned;
inline uint16_t InHouseNonRestrictedInCents = kUnassigned;
inline uint16_t InHouseNonRestrictedInCount = kUnassigned;
inline uint16_t InHouseCashableOutCents = kUnassigned;
inline uint16_t InHouseCashableOutCount = kUnassigned;
inline uint16_t InHouseRestrictedOutCount = kUnassigned;
inline uint16_t InHouseRestrictedOutCents = kUnassigned;
inline uint16_t InHouseNonRestrictedOutCount = kUnassigned;
inline uint16_t InHouseNonRestrictedOutCents = kUnassigned;
inline uint16_t BonusCashableInCount = kUnassigned;
inline uint16_t BonusCashableInCents = kUnassigned;
inline uint16_t BonusNonRestrictedInCents = kUnassigned;
inline uint16_t BonusNonRestrictedInCount = kUnassigned;
inline uint16_t ElectronicInCredits = kUnassigned;
inline uint16_t MachinePaidExternalBonus = kUnassigned;
inline uint16_t AttendantPaidExternalBonus = kUnassigned;
inline uint16_t ElectronicOutCredits = kUnassigned;
inline uint16_t BillsInStacker = kUnassigned;
inline uint16_t BillsInStackerCredits = kUnassigned;
inline uint16_t ExternalDoorOpenings = kUnassigned;
inline uint16_t BillsTotalCurrency = kUnassigned;
inline uint16_t BillsTotalCredits = kUnassigned;
inline uint16_t CashableTicketInCents = kUnassigned;
inline uint16_t CashableTicketInCount = kUnassigned;
inline uint16_t CashableTicketOutCents = kUnassigned;
inline uint16_t CashableTicketOutCount = kUnassigned;
inline uint16_t CashableTicketInCredits = kUnassigned;
inline uint16_t CashableTicketOutCredits = kUnassigned;
inline uint16_t RestrictedTicketInCents = kUnassigned;
inline uint16_t RestrictedTicketInCount = kUnassigned;
inline uint16_t RestrictedTicketOutCents = kUnassigned;
inline uint16_t RestrictedTicketOutCount = kUnassigned;
inline uint16_t RestrictedTicketInCredits = kUnassigned;
inline uint16_t RestrictedTicketOutCredits = kUnassigned;
inline uint16_t NonRestrictedTicketInCents = kUnassigned;
inline uint16_t NonRestrictedTicketInCount = kUnassigned;
inline uint16_t NonRestrictedTicketInCredits = kUnassigned;
inline uint16_t TicketInCredits = kUnassigned;
inline uint16_t TicketOutCredits = kUnassigned;
inline uint16_t RestrictedPlayedCredits = kUnassigned;
inline uint16_t NonRestrictedPlayedCredits = kUnassigned;
inline uint16_t TicketInCount = kUnassigned;
inline uint16_t TicketOutCount = kUnassigned;
inline uint16_t HandpayReceiptCents = kUnassigned;
inline uint16_t HandpayReceiptCount = kUnassigned;
inline uint16_t JackpotHandpayReceiptCents = kUnassigned;
inline uint16_t JackpotHandpayReceiptCount = kUnassigned;
inline uint16_t HandpayNoReceiptCents = kUnassigned;
inline uint16_t HandpayNoReceiptCount = kUnassigned;
inline uint16_t JackpotHandpayNoReceiptCents = kUnassigned;
inline uint16_t JackpotHandpayNoReceiptCount = kUnassigned;
inline uint16_t TotalCashableTicketInCredits = kTotalCashableTicketIn;
inline uint16_t MachinePaidProgressive = kUnassigned;
inline uint16_t AttendantPaidProgressive = kUnassigned;
inline uint16_t MachinePaidPaytableWin = kUnassigned;
inline uint16_t AttendantPaidPaytableWin = kUnassigned;
inline uint16_t DepositBoxDoorOpenings = kUnassigned;
inline uint16_t SlotDoorOpenings = kSlotDoors;
inline uint16_t AttendantHandpayCredits = kUnassigned;
inline uint16_t KeyedOnCashableCredits = kUnassigned;
inline uint16_t KeyedOnRestrictedCredits = kUnassigned;
inline uint16_t KeyedOnNonRestrictedCredits = kUnassigned;
inline uint16_t KeyedOffCashableCredits = kUnassigned;
// The host may ask for these two; the station keeps no counter for them (they read 0).
inline uint16_t KeyedOffRestrictedCredits = kUnassigned;
inline uint16_t KeyedOffNonRestrictedCredits = kUnassigned;

// Gives the variables the station counters that stand for them (the load's second step).
void AssignStationCounters();
// Every variable back to its SAS-only id (tests).
void ResetToSasOnly();
// How many variables the load assigns.
size_t AssignedCount();

} // namespace SASMeterIds
