#pragma once
// The two families of integer codes the ledger exchanges with the database: credit types (the
// kind of a credit transfer or money-conversion row, also the id of the matching balance meter)
// and money types (where a pay-in came from or a payout went to).
#include <cstdint>
#include <string>

namespace credit {

class CreditArray;

// Credit types.
enum CreditType : int32_t {
    CT_RESTRICTED = 10,
    CT_CASHABLE = 11,
    CT_NON_RESTRICTED = 12,
    CT_FICHAS = 13,
    CT_RESERVA = 14,
    CT_BANCO = 15,
};

// Text of a credit type as the credit-transfer log shows it ("Unknown credit type" for others).
const char* CreditTypeText(int32_t creditType);
// The array index of a credit type's kind (RESTRICTED, CASHABLE, NON_RESTRICTED), -1 for the
// types that no array kind stands for.
int CreditTypeKind(int32_t creditType);
// The credit type an array kind is booked under (CreditTypeKind's other way): 10 restricted, 12
// non-restricted, 11 cashable (and any other index).
int32_t KindCreditType(int kind);

// Money types.
enum MoneyType : int32_t {
    MT_KEY_RESTRICTED = 1001,
    MT_KEY_CASHABLE = 1002,
    MT_AFT_RESTRICTED = 1003,
    MT_AFT_CASHABLE = 1004,
    MT_TICKET_RESTRICTED = 1005,
    MT_TICKET_CASHABLE = 1006,
    MT_KEY_NON_RESTRICTED = 1009,
    MT_AFT_NON_RESTRICTED = 1011,
    MT_TICKET_NON_RESTRICTED = 1013,
    MT_SYSTEM_NON_RESTRICTED = 1015,   // transfer to another system, payout only
    MT_SYSTEM_CASHABLE = 1016,         // transfer to another system, payout only
    MT_SYSTEM_RESTRICTED = 1017,       // transfer to another system, payout only
    MT_BILL_FIRST = 2000,              // one bill of channel n: 2000 + 2n, n = 0..13
    MT_BILL_LAST = 2026,
    MT_COIN_FIRST = 3000,              // one coin of channel n: 3000 + 2n, n = 0..7
    MT_COIN_LAST = 3014,
};

// The credit kind a money type books into: an odd code up to 1008 and 1017 are restricted, an
// odd code from 1009 to 1015 non-restricted, an even code cashable.
int MoneyTypeKind(int32_t moneyType);
// The code the database books a money type under: the transfers to another system are booked as
// the attendant key's code of the same kind; every other code as itself.
int32_t MoneyTypeBookedAs(int32_t moneyType);
// The attendant key's money type of a credit type's kind: 1001 restricted, 1009 non-restricted,
// 1002 cashable (and any other type).
int32_t KeyMoneyOf(int32_t creditType);
// The game account every bet goes to and every win comes from.
inline constexpr const char* kGameAccount = "RARAVIZE";
// The meter of a win the attendant paid by hand, by the win's name: 564 "Attendant Paid Progressive
// Win" for "Jackpot Win", 562 "Attendant Paid External Bonus Win" for the external bonus names, 566
// "Attendant Paid Paytable Win" for any other.
int32_t AttendantPaidWinMeter(const std::string& winName);
// A bill or coin channel's money (2000 to 3999): what the money devices take in and pay out.
inline bool IsDeviceMoney(int32_t moneyType) { return moneyType >= MT_BILL_FIRST && moneyType <= 3999; }

// How a device payout of an amount of credits is taken from the balance: cashable first, then
// non-restricted; rest is what neither covers (restricted credit is never paid out).
struct CashoutSplit {
    int64_t cashable = 0;
    int64_t nonRestricted = 0;
    int64_t rest = 0;
};
CashoutSplit SplitDevicePayout(const CreditArray& balance, int64_t amount);

// The description the database's money-conversion table carries for an attendant-key, AFT or
// ticket id ("Key Restricted", ...); empty for the others.
std::string MoneyTypeText(int32_t moneyType);

} // namespace credit
