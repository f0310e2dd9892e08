/*
 * Computes and formats ticket validation numbers, packs tickets into fixed-size records, keeps the
 * print queue as text, divides a cash-out into kinds of ticket, and takes apart the host's ticket
 * polls. All of it works on its arguments alone, with no shared state, so the station decides when
 * something is stored or sent. A validation number passes from the computed digits to its text,
 * from there into a record, and from the record into the answer fields. The poll parsers expect
 * the whole message, with address and code in the first two bytes.
 */
#include "sas/protocol/SASTicketCodes.h"

#include "sas/protocol/SASCodec.h"

#include <algorithm>
#include <cstdio>

namespace sasticket {
namespace {

// Each byte as two digit characters, high half first (BCD gives its digits).
std::string TicketBcdText(const uint8_t* bytes, size_t n)
{
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // A half above 9 does not become a digit: 0xA gives ':'. Such a text then fails
        // IsValidValidationText.
        out.push_back(static_cast<char>('0' + (bytes[i] >> 4)));
        out.push_back(static_cast<char>('0' + (bytes[i] & 0x0F)));
    }
    return out;
}

// Digits right-aligned into n BCD bytes, zero-filled on the left; non-digits count as 0.
void TicketTextToBcd(const std::string& digits, uint8_t* out, size_t n)
{
    // Text that is too long loses its leading digits. For two bytes "12345" is stored as 23 45,
    // and "7" as 00 07.
    std::string text = digits.size() > n * 2 ? digits.substr(digits.size() - n * 2) : digits;
    text.insert(0, n * 2 - text.size(), '0');
    for (size_t i = 0; i < n; ++i) {
        const auto hi = static_cast<unsigned char>(text[2 * i]), lo = static_cast<unsigned char>(text[2 * i + 1]);
        const int h = hi >= '0' && hi <= '9' ? hi - '0' : 0, l = lo >= '0' && lo <= '9' ? lo - '0' : 0;
        out[i] = static_cast<uint8_t>((h << 4) | l);
    }
}

// Returns -1 for anything else, which lets RecordFromHex refuse the text.
int TicketHexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct TicketCodeText {
    uint8_t code;
    const char* text;
};
const TicketCodeText kTransferTexts[] = {
    {0x00, "VALID CASHABLE TICKET"},
    {0x01, "VALID RESTRICTED PROMOTIONAL TICKET"},
    {0x02, "VALID NONRESTRICTED PROMOTIONAL TICKET"},
    {0x80, "UNABLE TO VALIDATE"},
    {0x81, "NOT A VALID VALIDATION NUMBER"},
    {0x82, "VALIDATION NUMBER NOT IN SYSTEM"},
    {0x83, "TICKET MARKED PENDING IN SYSTEM"},
    {0x84, "TICKET ALREADY REDEEMED"},
    {0x85, "TICKET EXPIERED"},
    {0x86, "VALIDATION INFORMATION NOT AVAILABLE"},
    {0x87, "TICKET AMONT DOES NOT MATCH SYSTEM AMOUNT"},
    {0x88, "TICKET AMOUNT EXCEEDS AUTO REDEMPTION LIMIT"},
    {0xFF, "REQUEST FOR CURRENT TICKET STATUS"},
};
// Kept apart from the transfer texts because the same byte means different things: 0x84 is a
// ticket already redeemed there and a credit limit exceeded here.
const TicketCodeText kStatusTexts[] = {
    {0x00, "CASHABLE TICKET REDEEMED"},
    {0x01, "RESTRICTED PROMOTIONAL TICKET REDEMED"},
    {0x02, "NONRESTRICTED PROMOTIONAL TICKET REDEEMED"},
    {0x20, "WAITING FOR LONG POLL 71"},
    {0x40, "TICKET REDEMPTION PENDING"},
    {0x80, "TICKET REJECTED BY HOST OR UNKNOWN"},
    {0x81, "VALIDATION NUMBER DOES NOT MATCH"},
    {0x82, "NOT A VALID TRANSFER FUNCTION"},
    {0x83, "NOT A VALID TRANSFER AMOUNT"},
    {0x84, "TRANSFER AMOUNT EXCEEDED THE GM CREDIT LIMIT"},
    {0x85, "TRANSFER AMOUNT NOT AN EVEN MULTIPLE OF GM DENOMINATION"},
    {0x86, "TRANSFER_AMOUNT_DOES_NOT_MATCH_TICKET_AMOUNT"},
    {0x87, "GAMING MACHINE UNABLE TO ACCEPT TRANSFER AT THIS TIME"},
    {0x88, "TICKET REJECTED DUE TO TIMEOUT"},
    {0x89, "TICKET REJECTED DUE TO COMM LINK DOWN"},
    {0x8A, "TICKET REDEMPTION DISABLED"},
    {0x8B, "TICKET REJECTED DUE TO VALIDATOR FAILURE"},
    {0xC0, "NOT_COMPATIBLE_WITH_CURRENT_REDEMPTION_CYCLE"},
    {0xFF, "NO VALIDATION INFORMATION AVAILABLE"},
};

// An unknown code gives an empty text.
std::string TicketFindText(const TicketCodeText* table, size_t n, uint8_t code)
{
    for (size_t i = 0; i < n; ++i)
        if (table[i].code == code) return table[i].text;
    return std::string();
}

// Up to n bytes of text from position at, never past end.
std::string TicketTakeText(const uint8_t* p, size_t at, size_t n, size_t end)
{
    // This test comes first because end - at is unsigned and would wrap to a huge length.
    if (at >= end) return std::string();
    const size_t take = std::min(n, end - at);
    return std::string(reinterpret_cast<const char*>(p + at), take);
}

} // namespace

// Mixes both numbers by exclusive or, takes a CRC of each of three byte pairs, and reads the six
// result bytes as two 24-bit numbers of eight decimal digits each. The digits are stored lowest
// first, so digits[7] and digits[15] are the leading ones of the two halves.
bool EnhancedValidationDigits(uint32_t machineId, uint32_t sequence, uint8_t digits[16])
{
    uint8_t a[6], b[6], c[6];
    for (int i = 0; i < 3; ++i) {
        // Only the low 24 bits of each number are used, lowest byte first.
        a[i] = static_cast<uint8_t>(sequence >> (8 * i));
        a[3 + i] = static_cast<uint8_t>(machineId >> (8 * i));
    }
    b[0] = a[0];
    b[1] = a[1];
    b[2] = static_cast<uint8_t>(a[2] ^ a[0]);
    b[3] = static_cast<uint8_t>(a[3] ^ a[1]);
    b[4] = static_cast<uint8_t>(a[4] ^ a[0]);
    b[5] = static_cast<uint8_t>(a[5] ^ a[1]);
    for (int k = 4; k >= 0; k -= 2) {
        const uint16_t crc = sas::SASCrc16(b + k, 2, 0);
        c[k] = static_cast<uint8_t>(crc & 0xFF);
        c[k + 1] = static_cast<uint8_t>(crc >> 8);
    }
    uint32_t n0 = c[0] + 256u * c[1] + 65536u * c[2];
    uint32_t n1 = c[3] + 256u * c[4] + 65536u * c[5];
    for (int i = 0; i < 8; ++i) {
        digits[i] = static_cast<uint8_t>(n0 % 10);
        n0 /= 10;
        digits[8 + i] = static_cast<uint8_t>(n1 % 10);
        n1 /= 10;
    }
    // A 24-bit number is at most 16777215, so its leading digit is 0 or 1 and has room for a check
    // value of 0 to 8 in its upper bits. For sequence 1 and machine 0 the first half is 14162392:
    // the digits add up to 28, 28 % 5 is 3, and 1 | 6 makes the leading digit 7, giving 74162392.
    for (int half = 0; half < 2; ++half) {
        unsigned sum = 0;
        for (int i = 0; i < 8; ++i) sum += digits[8 * half + i];
        digits[8 * half + 7] = static_cast<uint8_t>(digits[8 * half + 7] | (2 * (sum % 5)));
    }
    for (int i = 0; i < 16; ++i)
        if (digits[i] > 9) return false;
    return true;
}

// The two system ID digits come first, and both arrays are read from the end because they hold the
// lowest digit first. A systemId of {3, 0} gives "03", followed by the 16 digits.
std::string ValidationCodeText(const uint8_t digits[16], const uint8_t systemId[2])
{
    std::string out;
    out.push_back(static_cast<char>('0' + systemId[1] % 10));
    out.push_back(static_cast<char>('0' + systemId[0] % 10));
    for (int i = 15; i >= 0; --i) out.push_back(static_cast<char>('0' + digits[i] % 10));
    return out;
}

// "038169372174162392" becomes "03-8169-3721-7416-2392". A shorter code ends early without a
// trailing dash, and characters after the 18th are left out.
std::string GroupedValidationText(const std::string& code)
{
    static const size_t kCuts[] = {2, 4, 4, 4, 4};
    std::string out;
    size_t at = 0;
    for (size_t cut : kCuts) {
        if (at >= code.size()) break;
        if (!out.empty()) out.push_back('-');
        out += code.substr(at, cut);
        at += cut;
    }
    return out;
}

std::string MaskedValidationText(const std::string& code)
{
    // The number of stars is fixed, whatever the length of the code. A code of four characters or
    // fewer is shown in full.
    return std::string(12, '*') + (code.size() > 4 ? code.substr(code.size() - 4) : code);
}

bool IsValidValidationText(const std::string& code)
{
    return code.size() == 18 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ValidationRecord ValidationRecord::Free(int slot)
{
    ValidationRecord r;
    // Slots count from 0 and record numbers from 1. Byte 1 tells a free record (1) from a used one
    // (0).
    r.bytes[0] = static_cast<uint8_t>(slot + 1);
    r.bytes[1] = 1;
    return r;
}

ValidationRecord ValidationRecord::Ticket(const ValidationRecord& keep, int slot, uint8_t type, const std::string& date,
                                          const std::string& time, const std::string& code, uint64_t cents,
                                          uint16_t ticketNumber, const std::string& expiration, uint16_t pool)
{
    // Starting from keep carries over the bytes not set below, such as 2 and 25.
    ValidationRecord r = keep;
    r.bytes[0] = static_cast<uint8_t>(slot + 1);
    r.bytes[1] = 0;
    r.bytes[3] = type;
    TicketTextToBcd(date, &r.bytes[4], 4);
    TicketTextToBcd(time, &r.bytes[8], 3);
    // The first two digits are the system ID and get a byte of their own; the other 16 fill the
    // next eight. Code() reads these nine bytes in one go and so returns the full 18 digits.
    TicketTextToBcd(code.substr(0, std::min<size_t>(2, code.size())), &r.bytes[11], 1);
    TicketTextToBcd(code.size() > 2 ? code.substr(2) : std::string(), &r.bytes[12], 8);
    // 12345 cents are stored as 00 00 01 23 45. Ten digits fit; higher ones are dropped.
    sas::EncodeBCD(cents, 5, &r.bytes[20]);
    // Ticket number and pool are binary, low byte first, unlike the BCD fields around them: 300 is
    // stored as 2C 01.
    r.bytes[26] = static_cast<uint8_t>(ticketNumber & 0xFF);
    r.bytes[27] = static_cast<uint8_t>(ticketNumber >> 8);
    TicketTextToBcd(expiration, &r.bytes[28], 4);
    r.bytes[32] = static_cast<uint8_t>(pool & 0xFF);
    r.bytes[33] = static_cast<uint8_t>(pool >> 8);
    return r;
}

std::string ValidationRecord::Code() const { return TicketBcdText(&bytes[11], 9); }
std::string ValidationRecord::Date() const { return TicketBcdText(&bytes[4], 4); }
std::string ValidationRecord::Time() const { return TicketBcdText(&bytes[8], 3); }
std::string ValidationRecord::AmountText() const { return TicketBcdText(&bytes[20], 5); }
std::string ValidationRecord::Expiration() const { return TicketBcdText(&bytes[28], 4); }

std::string RecordToHex(const ValidationRecord& record)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(kRecordSize * 2);
    for (uint8_t b : record.bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
    return out;
}

bool RecordFromHex(const std::string& text, ValidationRecord* record)
{
    // Longer text is accepted and its tail ignored. The caller's record is replaced only after all
    // bytes have been read, so a failure leaves it as it was.
    if (text.size() < kRecordSize * 2) return false;
    ValidationRecord r;
    for (size_t i = 0; i < kRecordSize; ++i) {
        const int hi = TicketHexValue(text[2 * i]), lo = TicketHexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        r.bytes[i] = static_cast<uint8_t>((hi << 4) | lo);
    }
    *record = r;
    return true;
}

// Puts the stored fields into the order of the answer, which is not that of the record: the system
// ID follows the ticket number here. The result is 31 bytes: 1 + 1 + 7 + 13 + 2 + 1 + 6.
std::vector<uint8_t> RecordAnswerFields(const ValidationRecord& r)
{
    std::vector<uint8_t> out;
    out.reserve(31);
    out.push_back(r.bytes[3]);                                           // validation type
    out.push_back(r.bytes[0]);                                           // record number
    out.insert(out.end(), r.bytes.begin() + 4, r.bytes.begin() + 11);    // date, time
    out.insert(out.end(), r.bytes.begin() + 12, r.bytes.begin() + 25);   // number, amount
    // The ticket number goes out as 2 BCD bytes, most significant first, as every number of the
    // record; the record keeps it binary.
    uint8_t ticket[2];
    // Two BCD bytes hold four digits, so 300 goes out as 03 00 and 12345 as 23 45.
    sas::EncodeBCD(r.TicketNumber() % 10000u, 2, ticket);
    out.push_back(ticket[0]);                                            // ticket number
    out.push_back(ticket[1]);
    out.push_back(r.bytes[11]);                                          // system ID
    out.insert(out.end(), r.bytes.begin() + 28, r.bytes.begin() + 34);   // expiration, pool
    return out;
}

// Chooses the exception code that goes with a record of this type; 0 means there is none.
uint8_t RecordException(uint8_t type)
{
    if (type == 0x00 || type == 0x01 || type == 0x10) return 0x3D;
    if (type == 0x40) return 0x3E;
    return 0;
}

// The queue is a list of "cents~type" entries with "#" between them and none at the end. A queue
// without "#" is therefore one entry, or empty.
std::string FirstQueueEntry(const std::string& queue)
{
    const size_t hash = queue.find('#');
    return hash == std::string::npos ? queue : queue.substr(0, hash);
}

size_t QueueEntryCount(const std::string& queue)
{
    return queue.empty() ? 0 : static_cast<size_t>(std::count(queue.begin(), queue.end(), '#')) + 1;
}

bool ParseQueueEntry(const std::string& entry, uint64_t* cents, std::string* type)
{
    const size_t tilde = entry.find('~');
    // At most 18 digits are allowed before the tilde, so the sum below cannot overflow 64 bits. An
    // empty amount or type is refused, and the outputs are set only on success.
    if (tilde == std::string::npos || tilde + 1 >= entry.size() || tilde == 0 || tilde > 18) return false;
    uint64_t value = 0;
    for (size_t i = 0; i < tilde; ++i) {
        if (entry[i] < '0' || entry[i] > '9') return false;
        value = value * 10 + static_cast<uint64_t>(entry[i] - '0');
    }
    *cents = value;
    *type = entry.substr(tilde + 1);
    return true;
}

std::string AppendQueueEntry(const std::string& queue, uint64_t cents, const std::string& type)
{
    // Adding 250 of type "B" to "500~A" gives "500~A#250~B". The type must not contain "#", which
    // would split the entry when it is read back.
    return queue + (queue.empty() ? "" : "#") + std::to_string(cents) + "~" + type;
}

// Returns only what follows the entry; what stood in front of it goes to *before. Taking "250~B"
// out of "500~A#250~B#100~A" returns "100~A" and sets *before to "500~A#". When the entry is empty
// or not found, the queue comes back unchanged and *before is not touched.
std::string RemoveQueueEntry(const std::string& queue, const std::string& entry, bool* found, std::string* before)
{
    const size_t at = entry.empty() ? std::string::npos : queue.find(entry);
    *found = at != std::string::npos;
    if (!*found) return queue;
    if (before != nullptr) *before = queue.substr(0, at);
    const size_t next = at + entry.size() + 1;
    return next >= queue.size() ? std::string() : queue.substr(next);
}

std::string DropFirstQueueEntry(const std::string& queue)
{
    const size_t hash = queue.find('#');
    return hash == std::string::npos ? std::string() : queue.substr(hash + 1);
}

// Fills the amount k from three sources in turn: the part of t that is neither r nor nr, then nr,
// then r. With k = t = 100, r = 30 and nr = 20 the result is 50 cashable, 20 non-restricted and 30
// restricted. Without promoPrint those last 30 are not assigned, and restrictedRefused tells the
// caller so.
CashoutSplit SplitTicketCashout(uint64_t k, uint64_t t, uint64_t r, uint64_t nr, uint64_t limitCredits, bool promoPrint)
{
    CashoutSplit s;
    // The comparison keeps the unsigned subtraction from wrapping when r and nr together exceed t.
    const uint64_t plain = t > r + nr ? t - r - nr : 0;
    s.cashable = std::min(k, plain);
    if (s.cashable < k) s.nonRestricted = std::min(nr, k - s.cashable);
    if (s.cashable + s.nonRestricted < k) {
        if (r != 0 && !promoPrint)
            s.restrictedRefused = true;
        else
            s.restricted = std::min(r, k - s.cashable - s.nonRestricted);
    }
    // A limit of 0 means no limit, and an amount equal to the limit still goes on a ticket.
    // Cashable and non-restricted are tested as one sum, restricted by itself: in the example
    // above a limit of 60 moves 70 to the hand pay and leaves the 30 restricted on a ticket.
    if (limitCredits != 0) {
        if (s.cashable + s.nonRestricted > limitCredits) {
            s.handpayCashable = s.cashable + s.nonRestricted;
            s.cashable = s.nonRestricted = 0;
        }
        if (s.restricted > limitCredits) {
            s.handpayRestricted = s.restricted;
            s.restricted = 0;
        }
    }
    return s;
}

bool ParseEnhancedConfigPoll(const uint8_t* p, size_t n, EnhancedConfigPoll* out)
{
    if (n < 8) return false;
    // Both numbers are three bytes, lowest first: 01 02 00 is 513.
    out->machineId = p[2] | (p[3] << 8) | (static_cast<uint32_t>(p[4]) << 16);
    out->sequence = p[5] | (p[6] << 8) | (static_cast<uint32_t>(p[7]) << 16);
    return true;
}

bool ParseValidationNumberPoll(const uint8_t* p, size_t n, ValidationNumberPoll* out)
{
    if (n < 11) return false;
    // The system ID arrives as one BCD byte and is kept as a number, while the validation number
    // stays text so that leading zeros survive.
    out->systemId = static_cast<uint8_t>(sas::DecodeBCD(p + 2, 1));
    out->number = TicketBcdText(p + 3, 8);
    return true;
}

bool ParseRedeemPoll(const uint8_t* p, size_t n, RedeemPoll* out)
{
    if (n < 4) return false;
    const size_t length = p[2];
    // The length byte counts what follows it, hence the 3 for address, code and itself. Taking the
    // smaller value keeps a length larger than the received message from causing a read past its
    // end.
    const size_t end = std::min(n, length + 3);
    *out = RedeemPoll();
    out->transferCode = p[3];
    // A status request carries no ticket, so the remaining fields keep their defaults.
    if (out->transferCode == 0xFF) return true;
    if (end < 10) return false;
    out->amount = TicketBcdText(p + 4, 5);
    out->parsingCode = p[9];
    size_t at = 10;
    // Only parsing code 0 is followed by a nine-byte validation number; for others the position
    // stays at 10 and code stays empty.
    if (out->parsingCode == 0) {
        if (end < at + 9) return false;
        out->code = TicketBcdText(p + at, 9);
        at += 9;
    }
    // The fields up to the validation number take 1 + 5 + 1 + 9 = 16 bytes. A length of 20
    // therefore adds the expiration, and 22 the pool as well.
    if (length > 19 && end >= at + 4) {
        out->expiration = TicketBcdText(p + at, 4);
        // A date of all zeros counts as no expiration given.
        if (out->expiration == "00000000") out->expiration.clear();
        at += 4;
    }
    if (length > 21 && end >= at + 2) {
        out->pool = static_cast<uint16_t>(p[at] | (p[at + 1] << 8));
        out->hasPool = true;
    }
    return true;
}

bool ParseValidationStatusPoll(const uint8_t* p, size_t n, ValidationStatusPoll* out)
{
    if (n < 7) return false;
    const size_t length = p[2];
    const size_t end = std::min(n, length + 3);
    if (end < 7) return false;
    *out = ValidationStatusPoll();
    out->controlMask = static_cast<uint16_t>(p[3] | (p[4] << 8));
    out->statusBits = static_cast<uint16_t>(p[5] | (p[6] << 8));
    // The mask and status bits take 4 bytes. A length of 6 adds the cashable days and 8 the
    // restricted days; a value not sent keeps its default.
    if (length > 4 && end >= 9) out->cashableDays = static_cast<int>(sas::DecodeBCD(p + 7, 2));
    if (length > 6 && end >= 11) out->restrictedDays = static_cast<int>(sas::DecodeBCD(p + 9, 2));
    return true;
}

bool ParseExtendedTicketDataPoll(const uint8_t* p, size_t n, std::vector<TicketDataElement>* out, uint8_t* length)
{
    out->clear();
    if (n < 3) return false;
    *length = p[2];
    const size_t end = std::min(n, static_cast<size_t>(p[2]) + 3);
    size_t at = 3;
    // Each element is a code, a length and that many bytes of text. If the length reaches past the
    // end, the text is cut there and the loop stops. A single byte left over is ignored.
    while (at + 2 <= end) {
        TicketDataElement e;
        e.code = p[at];
        const size_t len = p[at + 1];
        e.text = TicketTakeText(p, at + 2, len, end);
        out->push_back(e);
        at += 2 + len;
    }
    return true;
}

// The fields have fixed places and the message may stop after any of them; the rest then keep
// their defaults. A length byte of 0 is accepted and leaves them all unset.
bool ParseTicketDataPoll(const uint8_t* p, size_t n, TicketDataPoll* out)
{
    if (n < 3) return false;
    *out = TicketDataPoll();
    out->length = p[2];
    const size_t end = std::min(n, static_cast<size_t>(p[2]) + 3);
    size_t at = 3;
    if (at + 2 <= end) out->hostId = static_cast<uint16_t>(p[at] | (p[at + 1] << 8));
    // Advances even when the host ID was incomplete, so that half of it is not read as the
    // expiration.
    at += 2;
    if (at < end) {
        out->hasExpiration = true;
        out->expiration = p[at];
    }
    at += 1;
    std::string* texts[3] = {&out->location, &out->address1, &out->address2};
    // Each text begins with its own length byte, and a zero there gives an empty text while the
    // next one is still read.
    for (std::string* text : texts) {
        if (at >= end) break;
        const size_t len = p[at];
        *text = TicketTakeText(p, at + 1, len, end);
        at += 1 + len;
    }
    return true;
}

std::string TransferCodeText(uint8_t code)
{
    return TicketFindText(kTransferTexts, sizeof kTransferTexts / sizeof kTransferTexts[0], code);
}

std::string MachineStatusText(uint8_t code)
{
    return TicketFindText(kStatusTexts, sizeof kStatusTexts / sizeof kStatusTexts[0], code);
}

} // namespace sasticket
