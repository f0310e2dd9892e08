/*
 * Turns a transfer into its stored text and back, adds up its amounts and words it for the log,
 * and translates the protocol's codes into texts. Format and Parse are two halves of one layout: a
 * field added, moved or resized in one must change in the other, or texts already stored no longer
 * read. Parse walks the text through a small cursor that splits at the bars, except for the
 * transaction ID, which is cut by its stored length. Amounts stay decimal strings and become
 * numbers only when they are compared, added or shown.
 */
#include "sas/TAFTTransaction.h"

#include "fwk/base/TLogManager.h"
#include "sas/TSASLink.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace {
struct AftCodeText {
    unsigned code;
    const char* text;
};

// Searched from the top by AftLookUp, so the order of rows does not matter as long as no code
// appears twice.
const AftCodeText kAftTransferStatus[] = {
    {0x00, "Full transfer successful"},
    {0x01, "Partial transfer successful"},
    {0x40, "Transfer pending"},
    {0x80, "Transfer cancelled by host"},
    {0x81, "Transaction ID not unique (same as last successful transfer logged in history)"},
    {0x82, "Not a valid transfer function (unsupported type, amount, index, etc.)"},
    {0x83, "Not a valid transfer amount or expiration (non-BCD, etc.)"},
    {0x84, "Transfer amount exceeds the gaming machine transfer limit"},
    {0x85, "Transfer amount not an even multiple of machine denomination"},
    {0x86, "Gaming machine unable to perform partial transfers to the host"},
    {0x87, "Gaming machine currently unable to perform transfers(door open,cashout in progress,..."},
    {0x88, "Gaming machine not registered (required for debit transfers)"},
    {0x89, "Registration key does not match"},
    {0x8A, "No POS ID (required for debit transfers"},
    {0x8B, "No won credits available for cahout"},
    {0x8C, "No gaming machine denomination set (unable to perform cents to credits conversion)"},
    {0x8D, "Expiration not valid for transfer to ticket (already expired)"},
    {0x8E, "Transfer to ticket device no available"},
    {0x8F, "Unable to accept transfer due to existing restricted amounts from different pool"},
    {0x90, "Unable to print transaction receipt (receipt device not currently available)"},
    {0x91, "Insufficient data to print transaction receipt (required fields missing)"},
    {0x92, "Transaction receipt not allowed for specified transfer type"},
    {0x93, "Asset number zerro or does not match"},
    {0x94, "Gaming machine not locked (transfer specified lock required)"},
    {0x95, "Transaction ID not valid"},
    {0x9F, "Unexpected error"},
    {0xC0, "Not compatible with current transfer in progress"},
    {0xC1, "Unsupported transfer code"},
    {0xFF, "No transfer information available"},
};
const AftCodeText kAftReceiptStatus[] = {
    {0x00, "Receipt printed"},
    {0x20, "Receipt printing in progress (not complete)"},
    {0x40, "Receipt pending (not complete)"},
    {0xFF, "No receipt requested or receipt not printed"},
};
const AftCodeText kAftTransferType[] = {
    {0x00, "Transfer in-house amount from host to gaming machine"},
    {0x10, "Transfer bonus coin out win anount from host to gaming machine"},
    {0x11, "Transfer bonus jackpot win amount from host to gaming machine (force attendant pay lockup)"},
    {0x20, "Transfer in-house amount from host to ticket (only one amount type allowed per transfer)"},
    {0x40, "Transfer debit amount from host to gaming machine"},
    {0x60, "Transfer debit amount from host to ticket"},
    {0x80, "Transfer in-house amount from gaming machine to host"},
    {0x90, "Transfer win amount (in-house) from gaming machine to host"},
};
const AftCodeText kAftRegistrationCode[] = {
    {0x00, "Initialize registration"},
    {0x01, "Register gaming machine"},
    {0x40, "Request operator acknowledgment"},
    {0x80, "Unregister gaming machine"},
    {0xFF, "Read current registration"},
};
const AftCodeText kAftRegistrationStatus[] = {
    {0x00, "Gaming machine registration ready"},
    {0x01, "Gaming machine registered"},
    {0x40, "Gaming machine registration pending"},
    {0x80, "Gaming machine not registered"},
};

// Takes the table by reference so that its size is deduced and a new row needs no count. The
// result points to a literal or to "", so it is never null and never freed.
template <size_t N>
const char* AftLookUp(const AftCodeText (&table)[N], unsigned code)
{
    for (const AftCodeText& row : table)
        if (row.code == code)
            return row.text;
    return "";
}

// A one-byte field: one or two hexadecimal digits.
bool AftHexField(const std::string& field, uint8_t* out)
{
    // Two digits at most keep the value within one byte. On failure the target keeps its old
    // value.
    if (field.empty() || field.size() > 2)
        return false;
    // Checked digit by digit because strtoul alone would also take a sign or a leading space, such
    // as "+5". The cast is needed since isxdigit is undefined for negative characters.
    for (char c : field)
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0)
            return false;
    *out = static_cast<uint8_t>(std::strtoul(field.c_str(), nullptr, 16));
    return true;
}

// A decimal field read as leading digits, 0 when there are none (never failing).
uint32_t AftDecimalField(const std::string& field)
{
    // "12ab" reads as 12 and "ab" as 0, so a damaged number does not make the whole record
    // unreadable.
    return static_cast<uint32_t>(std::strtoul(field.c_str(), nullptr, 10));
}

// Walks a text field by field.
class AftFields {
public:
    explicit AftFields(const std::string& text) : mText(text) {}
    // The next field up to the next "|" (the rest when there is none); false when nothing is left.
    bool Next(std::string* field)
    {
        // The end is marked by npos, not by the text's size, so a closing bar still yields one
        // empty field: "A|" gives "A", then "", then false.
        if (mAt == std::string::npos)
            return false;
        const size_t bar = mText.find('|', mAt);
        *field = mText.substr(mAt, bar == std::string::npos ? std::string::npos : bar - mAt);
        mAt = bar == std::string::npos ? std::string::npos : bar + 1;
        return true;
    }
    // Exactly count characters, then a "|" or the end.
    bool Exactly(size_t count, std::string* field)
    {
        // The position never passes the end of the text, so the subtraction cannot wrap.
        if (mAt == std::string::npos || mText.size() - mAt < count)
            return false;
        *field = mText.substr(mAt, count);
        mAt += count;
        // The field ended the text, so nothing is left, not even an empty field.
        if (mAt == mText.size()) {
            mAt = std::string::npos;
            return true;
        }
        // A character other than a bar here means that the stored length and the ID do not fit
        // together, and the text is refused.
        if (mText[mAt] != '|')
            return false;
        ++mAt;
        return true;
    }

private:
    // Held by reference: the text must outlive the walker.
    const std::string& mText;
    size_t mAt = 0;
};
} // namespace

const char* AFTTransferStatusText(unsigned code) { return AftLookUp(kAftTransferStatus, code); }
const char* AFTReceiptStatusText(unsigned code) { return AftLookUp(kAftReceiptStatus, code); }
const char* AFTTransferTypeText(unsigned code) { return AftLookUp(kAftTransferType, code); }
const char* AFTRegistrationCodeText(unsigned code) { return AftLookUp(kAftRegistrationCode, code); }
const char* AFTRegistrationStatusText(unsigned code) { return AftLookUp(kAftRegistrationStatus, code); }

// The text fields are written as they stand. Apart from the transaction ID none may hold a bar,
// and transactionIdLength must equal the ID's real size, or Parse will not accept the result.
std::string TAFTTransaction::Format() const
{
    // Five fields of three characters each take 15, for example "00|05|40|FF|80|".
    char head[64];
    std::snprintf(head, sizeof head, "%02X|%02X|%02X|%02X|%02X|", transferCode, bufferPosition, transferStatus,
                  receiptStatus, transferType);
    // At its longest this part is "|FF|4294967295|FF|", 18 characters. The texts of free length
    // are joined as strings and never pass through these buffers.
    char mid[64];
    std::snprintf(mid, sizeof mid, "|%02X|%u|%02X|", transferFlags, assetNumber, transactionIdLength);
    return std::string(head) + cashable + "|" + restricted + "|" + nonRestricted + mid + transactionId + "|" + date +
           "|" + time + "|" + expiration + "|" + std::to_string(poolId) + "|" + cumulativeCashable + "|" +
           cumulativeRestricted + "|" + cumulativeNonRestricted;
}

// Members that the text does not carry, such as the registration key and the transaction index,
// keep the values the record came with.
bool TAFTTransaction::Parse(TAFTTransaction& record, const std::string& text)
{
    AftFields fields(text);
    std::string f;
    // The three readers share f as scratch space and take one field per call, so the order of the
    // calls is the layout.
    auto hex = [&](uint8_t* out) { return fields.Next(&f) && AftHexField(f, out); };
    auto plain = [&](std::string* out) {
        if (!fields.Next(&f))
            return false;
        *out = f;
        return true;
    };
    auto decimal = [&](uint32_t* out) {
        if (!fields.Next(&f))
            return false;
        *out = AftDecimalField(f);
        return true;
    };
    // The && chain runs left to right and stops at the first failure. That order is needed:
    // transactionIdLength must be filled before Exactly uses it to cut the ID.
    const bool ok = hex(&record.transferCode) && hex(&record.bufferPosition) && hex(&record.transferStatus) &&
                    hex(&record.receiptStatus) && hex(&record.transferType) && plain(&record.cashable) &&
                    plain(&record.restricted) && plain(&record.nonRestricted) && hex(&record.transferFlags) &&
                    decimal(&record.assetNumber) && hex(&record.transactionIdLength) &&
                    fields.Exactly(record.transactionIdLength, &record.transactionId) && plain(&record.date) &&
                    plain(&record.time) && plain(&record.expiration) && decimal(&record.poolId) &&
                    plain(&record.cumulativeCashable) && plain(&record.cumulativeRestricted);
    if (!ok) {
        Logf(sas::kLogError, 0, "ERROR: AFT transaction string invalid: %s", text.c_str());
        return false;
    }
    // The last field may be missing.
    if (!plain(&record.cumulativeNonRestricted))
        record.cumulativeNonRestricted.clear();
    return true;
}

// Stops at the first character that is no digit: "0000001250" gives 1250, "12x4" gives 12 and an
// empty text 0. There is no overflow test; amounts of ten digits are far below the limit of 64
// bits.
uint64_t TAFTTransaction::AmountOf(const std::string& digits)
{
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

uint64_t TAFTTransaction::TotalAmount() const
{
    return AmountOf(cashable) + AmountOf(restricted) + AmountOf(nonRestricted);
}

std::string TAFTTransaction::Describe(const std::function<std::string(uint64_t)>& formatAmount) const
{
    std::string amounts;
    const struct {
        const char* label;
        const std::string* digits;
    } kinds[] = {{" cashable:", &cashable}, {" restricted:", &restricted}, {" non restricted:", &nonRestricted}};
    // Kinds with a zero amount are left out. If none remains, a single formatted zero is shown so
    // that the line still has an amount.
    for (const auto& kind : kinds)
        if (AmountOf(*kind.digits) != 0)
            amounts += kind.label + formatAmount(AmountOf(*kind.digits));
    if (amounts.empty())
        amounts = " " + formatAmount(0);
    const char* form = nullptr;
    // A type without a wording gives an empty description, even when it carries amounts.
    switch (transferType) {
    case 0x00: form = "to gaming machine: "; break;
    case 0x80: form = "from gaming machine: "; break;
    case 0x90: form = "Win from gaming machine to host: "; break;
    case 0x10: form = "Bonus coin out win amount from host to gaming machine: "; break;
    case 0x11: form = "Bonus jackpot win amount from host to gaming machine: "; break;
    default: return std::string();
    }
    // For type 0x80 with 1250 cents cashable, and a formatter that writes 12.50, this gives "from
    // gaming machine:  cashable:12.50".
    std::string out = form + amounts;
    if (transactionIdLength > 0)
        out += " TransactionID=" + transactionId;
    return out;
}
