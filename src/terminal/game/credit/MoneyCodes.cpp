/*
 * Translates the database's credit and money types into each other, into the kinds that index a
 * CreditArray and into display texts, and splits a device payout over a balance. An unknown code
 * gets a fallback value instead of an error, and the fallback differs from function to function,
 * so a caller that must tell unknown codes apart has to check them first.
 */
#include "game/credit/MoneyCodes.h"

#include "game/credit/CreditArray.h"

#include <algorithm>

namespace credit {

const char* CreditTypeText(int32_t creditType)
{
    switch (creditType) {
    case CT_RESTRICTED: return "Restricted credit";
    case CT_CASHABLE: return "Cashable credit";
    case CT_NON_RESTRICTED: return "Non-restricted credit";
    case CT_FICHAS: return "Fichas";
    case CT_RESERVA: return "Reserva";
    case CT_BANCO: return "Banco";
    default: return "Unknown credit type";
    }
}

int CreditTypeKind(int32_t creditType)
{
    switch (creditType) {
    case CT_RESTRICTED: return RESTRICTED;
    case CT_CASHABLE: return CASHABLE;
    case CT_NON_RESTRICTED: return NON_RESTRICTED;
    default: return -1;
    }
}

int32_t KindCreditType(int kind)
{
    switch (kind) {
    case RESTRICTED: return CT_RESTRICTED;
    case NON_RESTRICTED: return CT_NON_RESTRICTED;
    // Not a strict inverse of CreditTypeKind: CT_BANCO gives -1 there, and -1 comes back from here
    // as CT_CASHABLE.
    default: return CT_CASHABLE;
    }
}

int MoneyTypeKind(int32_t moneyType)
{
    if (moneyType % 2 == 0)
        return CASHABLE;
    // Even codes are already gone, bills and coins among them. 1017 is named because its place
    // above 1008 would make it non-restricted: 1005 gives restricted, 1013 non-restricted.
    if (moneyType == MT_SYSTEM_RESTRICTED || moneyType <= 1008)
        return RESTRICTED;
    return NON_RESTRICTED;
}

int32_t MoneyTypeBookedAs(int32_t moneyType)
{
    switch (moneyType) {
    case MT_SYSTEM_NON_RESTRICTED: return MT_KEY_NON_RESTRICTED;
    case MT_SYSTEM_CASHABLE: return MT_KEY_CASHABLE;
    case MT_SYSTEM_RESTRICTED: return MT_KEY_RESTRICTED;
    default: return moneyType;
    }
}

CashoutSplit SplitDevicePayout(const CreditArray& balance, int64_t amount)
{
    CashoutSplit split;
    if (amount <= 0) return split;
    split.cashable = std::clamp<int64_t>(balance.At(CASHABLE), 0, amount);
    // Limited to what cashable left open, so the three parts add up to amount: 300 cashable and
    // 150 non-restricted against 500 give 300, 150 and a rest of 50. A negative balance counts as
    // 0.
    split.nonRestricted = std::clamp<int64_t>(balance.At(NON_RESTRICTED), 0, amount - split.cashable);
    split.rest = amount - split.cashable - split.nonRestricted;
    return split;
}

std::string MoneyTypeText(int32_t moneyType)
{
    switch (moneyType) {
    case MT_KEY_RESTRICTED: return "Key Restricted";
    case MT_KEY_CASHABLE: return "Key Cashable";
    case MT_AFT_RESTRICTED: return "AFT Restricted";
    case MT_AFT_CASHABLE: return "AFT Cashable";
    case MT_TICKET_RESTRICTED: return "Ticket Restricted";
    case MT_TICKET_CASHABLE: return "Ticket Cashable";
    case MT_KEY_NON_RESTRICTED: return "Key Non-Restricted";
    case MT_AFT_NON_RESTRICTED: return "AFT Non-Restricted";
    case MT_TICKET_NON_RESTRICTED: return "Ticket Non-Restricted";
    default: return {};
    }
}

int32_t KeyMoneyOf(int32_t creditType)
{
    return creditType == CT_RESTRICTED       ? MT_KEY_RESTRICTED
           : creditType == CT_NON_RESTRICTED ? MT_KEY_NON_RESTRICTED
                                              : MT_KEY_CASHABLE;
}

int32_t AttendantPaidWinMeter(const std::string& winName)
{
    // Names are compared whole and with their case, so "jackpot win" ends up at 566.
    if (winName == "Jackpot Win")
        return 564;
    if (winName == "External Bonus" || winName == "External Bonus Handpay")
        return 562;
    return 566;
}

} // namespace credit
