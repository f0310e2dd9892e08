/*
 * Builds the texts of pay-in and payout game events from a money type, and holds the threshold
 * arithmetic and shell quoting that go with the money bookings. A label is looked up in two steps,
 * first the exact codes in a switch, then the bill and coin ranges, and a code that fits neither
 * gives null, so a caller has to test the label before joining it to a string. The functions keep
 * no state, and the labels are string literals that nobody frees.
 */
#include "game/credit/LedgerTexts.h"

#include "game/credit/MoneyCodes.h"

namespace credit {
namespace {

bool IsBill(int32_t moneyType)
{
    // Channels lie two codes apart, so an odd code inside the range is no bill: 2004 is channel 2,
    // while 2005 gets no label at all.
    return moneyType >= MT_BILL_FIRST && moneyType <= MT_BILL_LAST && moneyType % 2 == 0;
}

bool IsCoin(int32_t moneyType)
{
    return moneyType >= MT_COIN_FIRST && moneyType <= MT_COIN_LAST && moneyType % 2 == 0;
}

} // namespace

const char* PayinLabel(int32_t moneyType)
{
    switch (moneyType) {
    case MT_KEY_RESTRICTED: return "Payin:Restricted:KEY:Amount: ";
    case MT_KEY_CASHABLE: return "Payin:Cashable:KEY:Amount: ";
    case MT_AFT_RESTRICTED: return "Payin:Restricted:AFT:Amount: ";
    case MT_AFT_CASHABLE: return "Payin:Cashable:AFT:Amount: ";
    case MT_TICKET_RESTRICTED: return "Payin:Restricted:TKT:Amount: ";
    case MT_TICKET_CASHABLE: return "Payin:Cashable:TKT:Amount: ";
    case MT_KEY_NON_RESTRICTED: return "Payin:NonRestricted:KEY:Amount: ";
    case MT_AFT_NON_RESTRICTED: return "Payin:NonRestricted:AFT:Amount: ";
    case MT_TICKET_NON_RESTRICTED: return "Payin:NonRestricted:TKT:Amount: ";
    default: break;
    }
    if (IsBill(moneyType))
        return "Payin:Cashable:Bill:Amount: ";
    if (IsCoin(moneyType))
        return "Payin:Cashable:Coin:Amount: ";
    return nullptr;
}

const char* PayinEnding(int32_t moneyType)
{
    switch (moneyType) {
    case MT_KEY_NON_RESTRICTED:
    case MT_AFT_NON_RESTRICTED:
    case MT_TICKET_NON_RESTRICTED: return " OK.";
    default: return " confirmed.";
    }
}

std::string PendingPayinEvent(int32_t moneyType, int64_t moneyId, const std::string& moneyText,
                              const std::string& currency)
{
    // Tested before PayinLabel, which would also give these types a label, but one ending in
    // "Amount: ". The pending event names the code and the money id instead, and leaves moneyText
    // and currency unused: type 2004 with money id 7 gives "Payin:Cashable:Bill:MCID: 2004 MoneyID
    // 7 not confirmed."
    if (IsBill(moneyType) || IsCoin(moneyType))
        return std::string(IsBill(moneyType) ? "Payin:Cashable:Bill:MCID: " : "Payin:Cashable:Coin:MCID: ") +
               std::to_string(moneyType) + " MoneyID " + std::to_string(moneyId) + " not confirmed.";
    const char* label = PayinLabel(moneyType);
    // The null must stop here, since adding a std::string to a null char pointer is undefined.
    if (!label)
        return std::string();
    return label + moneyText + " " + currency + " not yet confirmed.";
}

const char* PayoutLabel(int32_t moneyType)
{
    switch (moneyType) {
    case MT_KEY_RESTRICTED: return "Payout:Restricted:KEY:Amount: ";
    case MT_KEY_CASHABLE: return "Payout:Cashable:KEY:Amount: ";
    case MT_AFT_RESTRICTED: return "Payout:Restricted:AFT:Amount: ";
    case MT_AFT_CASHABLE: return "Payout:Cashable:AFT:Amount: ";
    case MT_TICKET_RESTRICTED: return "Payout:Restricted:TKT:Amount: ";
    case MT_TICKET_CASHABLE: return "Payout:Cashable:TKT:Amount: ";
    case MT_KEY_NON_RESTRICTED: return "Payout:NonRestricted:KEY:Amount: ";
    case MT_AFT_NON_RESTRICTED: return "Payout:NonRestricted:AFT:Amount: ";
    case MT_TICKET_NON_RESTRICTED: return "Payout:NonRestricted:TKT:Amount: ";
    case MT_SYSTEM_NON_RESTRICTED: return "Payout:NonRestricted:INTERSYSTEM:Amount: ";
    case MT_SYSTEM_CASHABLE: return "Payout:Cashable:INTERSYSTEM:Amount: ";
    case MT_SYSTEM_RESTRICTED: return "Payout:Restricted:INTERSYSTEM:Amount: ";
    default: break;
    }
    if (IsBill(moneyType))
        return "Payout:Cashable:Bill:Amount: ";
    if (IsCoin(moneyType))
        return "Payout:Cashable:Coin:Amount: ";
    return nullptr;
}

bool IsWholeKindPayout(int32_t moneyType, int64_t amount, const CreditArray& credits)
{
    // An equal amount counts as the whole: with 500 credits of the kind, payouts of 500 and 600
    // give true and 499 gives false.
    return amount >= credits.Get(MoneyTypeKind(moneyType));
}

bool ExceedsCents(int64_t credits, int64_t thresholdCents, int64_t creditCoefficient, int64_t moneyCoefficient)
{
    // The comparison below has both sides multiplied by the credit coefficient, which keeps its
    // direction only when that is positive; zero or less therefore answers false.
    if (thresholdCents == 0 || creditCoefficient <= 0)
        return false;
    // credits x money / credit coefficient x 100 > threshold, multiplied out in 128 bits.
    const __int128 left = static_cast<__int128>(credits) * moneyCoefficient * 100;
    // With 100 credits to 1 unit of money and a threshold of 1000 cents, 1001 credits give 100100
    // against 100000 and exceed it; 1000 credits give equal sides and do not.
    const __int128 right = static_cast<__int128>(thresholdCents) * creditCoefficient;
    return left > right;
}

int64_t CentsToCredits(int64_t cents, int64_t creditCoefficient, int64_t moneyCoefficient)
{
    if (moneyCoefficient <= 0)
        return 0;
    // Multiplied before dividing so that only the end result is cut: 999 cents at one credit per
    // unit of money give 999 / 100 = 9 credits.
    return static_cast<int64_t>(static_cast<__int128>(cents) * creditCoefficient / (static_cast<__int128>(moneyCoefficient) * 100));
}

std::string ShellQuote(const std::string& value)
{
    std::string quoted = "'";
    for (char c : value) {
        // Nothing can be escaped inside single quotes, so the word is closed, a backslashed quote
        // added and the word opened again: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string NotificationCommand(const std::string& text, const std::string& script, const std::string& subject)
{
    // The subject stands between plain quotes without ShellQuote, so it must not hold a single
    // quote itself; the script goes in bare and may bring arguments of its own.
    return "echo " + ShellQuote(text) + " | " + script + " '" + subject + "'";
}

} // namespace credit
