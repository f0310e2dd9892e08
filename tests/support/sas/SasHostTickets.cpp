// sas-host's ticket commands: secure enhanced validation (0x4C, the numbers predicted by the
// host's own computation, the records read and acknowledged with 0x4D), the validation meters
// (0x50), redemption (0x70, 0x71), the ticket data (0x7B, 0x7C, 0x7D) and system validation
// answered by the host itself (0x57, 0x58). The host's code here shares nothing with the station's.
#include "support/sas/SasHostCommands.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <thread>

namespace sashost {
namespace {

// Two lowercase hex digits of a byte. On a BCD byte these are its two decimal digits, which is
// what TicketDigits builds on.
std::string TicketHex2(uint8_t b)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02x", b);
    return text;
}

// BCD bytes as their digits.
std::string TicketDigits(const std::vector<uint8_t>& b, size_t at, size_t n)
{
    std::string out;
    // A range that runs past the end gives fewer digits instead of reading outside the answer. A
    // nibble above 9 comes out as a letter a to f, so the result is decimal text for valid BCD
    // only.
    for (size_t i = at; i < at + n && i < b.size(); ++i) out += TicketHex2(b[i]);
    return out;
}

// Packs decimal text into n BCD bytes, most significant first, padded with zeros on the left:
// "1250" in 5 bytes becomes 00 00 00 12 50.
std::vector<uint8_t> TicketBcd(const std::string& digits, size_t n)
{
    // Longer text keeps its last 2n digits. The cut must come before the padding: without it the
    // unsigned count 2n - size would wrap to a huge value.
    std::string text = digits.size() > 2 * n ? digits.substr(digits.size() - 2 * n) : digits;
    text.insert(0, 2 * n - text.size(), '0');
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(static_cast<uint8_t>(((text[2 * i] - '0') & 0x0F) << 4 | ((text[2 * i + 1] - '0') & 0x0F)));
    return out;
}

// Takes cents as text, so digits from TicketDigits can go straight in: "0000001250" gives 12.50,
// "5" gives 0.05, and empty text counts as zero.
std::string TicketMoney(const std::string& cents)
{
    const long long v = std::stoll(cents.empty() ? "0" : cents);
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%02lld", v / 100, v % 100);
    return text;
}

bool TicketAllDigits(const std::string& s)
{
    // Empty text is refused, because callers pass what was accepted here to std::stoi or
    // std::stoull, which throw without a digit.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The data of a redeem command 0x71 (after address and code): length, transfer code, amount,
// parsing code, the ticket's code (no expiration, no pool).
std::vector<uint8_t> TicketRedeemData(const std::string& code, long long cents, uint8_t transfer)
{
    // The length 16 counts what follows it: 1 byte of transfer code, 5 of amount, 1 of parsing
    // code and 9 of ticket code. It must change with any field added here.
    std::vector<uint8_t> data = {16, transfer};
    const std::vector<uint8_t> amount = TicketBcd(std::to_string(cents), 5);
    data.insert(data.end(), amount.begin(), amount.end());
    data.push_back(0x00);
    const std::vector<uint8_t> bcd = TicketBcd(code, 9);
    data.insert(data.end(), bcd.begin(), bcd.end());
    return data;
}

} // namespace

// The seconds, cut to 8 digits, fill the upper half of a 16-digit number and the count starts at 1
// in the lower half: a clock of 1765800000 gives 6580000000000001.
uint64_t HostShell::DefaultFirstNumber()
{
    // Numbers of one run of the host never meet another run's: the clock's seconds lead them.
    return static_cast<uint64_t>(std::time(nullptr) % 100000000) * 100000000ULL + 1;
}

// Gives the 18-digit code for a machine ID and sequence number, using the low 24 bits of each. The
// six bytes are mixed, put through the CRC in pairs, and turned into two groups of eight decimal
// digits.
std::string HostShell::PredictEnhanced(uint32_t machineId, uint32_t sequence)
{
    // The secure enhanced validation algorithm as the host computes it, with its own CRC.
    const uint8_t a[6] = {uint8_t(sequence), uint8_t(sequence >> 8), uint8_t(sequence >> 16),
                          uint8_t(machineId), uint8_t(machineId >> 8), uint8_t(machineId >> 16)};
    // The first two bytes stay as they are; the other four are XORed with them in turn, so the low
    // sequence bytes affect each of the three CRCs.
    const uint8_t b[6] = {a[0], a[1], uint8_t(a[2] ^ a[0]), uint8_t(a[3] ^ a[1]), uint8_t(a[4] ^ a[0]),
                          uint8_t(a[5] ^ a[1])};
    uint8_t c[6];
    // Each pair has a CRC of its own, stored low byte first in the same two places. The pairs
    // don't depend on each other, so the direction of the loop has no effect on the result.
    for (int k = 4; k >= 0; k -= 2) {
        const uint16_t crc = Crc(b + k, 2);
        c[k] = uint8_t(crc & 0xFF);
        c[k + 1] = uint8_t(crc >> 8);
    }
    // Three bytes each, least significant first. The largest value is 16777215, so eight decimal
    // digits hold it and the top digit is 0 or 1.
    const uint32_t halves[2] = {c[0] + 256u * c[1] + 65536u * c[2], c[3] + 256u * c[4] + 65536u * c[5]};
    std::string out;
    // The half from the upper bytes is written first, then the lower one.
    for (int half = 1; half >= 0; --half) {
        int d[8], sum = 0;
        uint32_t v = halves[half];
        for (int i = 0; i < 8; ++i) {
            d[i] = static_cast<int>(v % 10);
            v /= 10;
            sum += d[i];
        }
        // The top digit is 0 or 1, so an even check value of 0 to 8 can be ORed in without losing
        // it, and the result stays a single digit. For 12345678 the sum is 36, 36 % 5 is 1, and
        // the top digit becomes 1 | 2 = 3, giving 32345678.
        d[7] |= 2 * (sum % 5);
        for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>('0' + d[i]));
    }
    // The leading 00 stands where codes of AnswerValidationRequest carry their system ID 01 to 99,
    // so the two sorts cannot be equal.
    return "00" + out;
}

void HostShell::SetAutoValidation(int systemId, uint64_t first)
{
    // An ID outside 1 to 99 is stored as 0, which both automatic answers below read as switched
    // off.
    mAutoSystemId = systemId >= 1 && systemId <= 99 ? systemId : 0;
    // Keeps the number within 16 digits, the width that the eight BCD bytes of 0x58 can carry.
    mNextNumber = first % 10000000000000000ULL;
}

// Answers exception 0x57 in two steps: read the pending cash-out with 0x57, then send a system ID
// and number with 0x58. Empty text means there was nothing to do; otherwise one line tells the
// outcome.
std::string HostShell::AnswerValidationRequest(const Answer& exception)
{
    if (mAutoSystemId == 0 || exception.kind != Answer::Kind::Exception || exception.code != 0x57) return std::string();
    const Answer pending = mHost.LongPoll(0x57);
    mHost.Ack();
    std::string cashout = DescribeCashout(pending);
    cashout = cashout.substr(0, cashout.size() - 1);   // without its newline
    // A request raised again after the number went has nothing left to validate.
    if (pending.kind == Answer::Kind::Framed && pending.bytes.size() == 10 && pending.bytes[2] == 0x80)
        return std::string();
    // An answer that isn't the expected 10 bytes is reported and ends here, before a number has
    // been used up.
    if (pending.kind != Answer::Kind::Framed || pending.bytes.size() != 10) return "host validation: " + cashout + "\n";
    char number[24];
    // The zero padding matters: 2 ID digits and 16 number digits make the same 18-digit text that
    // TicketDigits gives for a code read back, and the lookups compare these texts.
    std::snprintf(number, sizeof number, "%016llu", static_cast<unsigned long long>(mNextNumber));
    // The counter moves on before the station has answered, so a number that was refused or got no
    // reply isn't offered for another cash-out. After sixteen nines it goes on from 0.
    mNextNumber = (mNextNumber + 1) % 10000000000000000ULL;
    char id[4];
    std::snprintf(id, sizeof id, "%02d", mAutoSystemId);
    const std::string code = std::string(id) + number;
    // One BCD byte of system ID followed by eight of number.
    std::vector<uint8_t> fields = TicketBcd(id, 1);
    const std::vector<uint8_t> digits = TicketBcd(number, 8);
    fields.insert(fields.end(), digits.begin(), digits.end());
    const Answer a = mHost.LongPoll(0x58, fields, true);
    mHost.Ack();
    std::string taken = DescribeValidation(a);
    taken = taken.substr(0, taken.size() - 1);
    // The code is remembered only when the station accepted it with status 00. Any other outcome
    // still appears in the returned line.
    if (a.kind == Answer::Kind::Framed && a.bytes.size() == 5 && a.bytes[2] == 0x00) {
        mSentCodes.push_back(code);
        // The list keeps the latest 200 codes and drops the oldest. mKnownTickets is not trimmed
        // along with it, so an older ticket can still be redeemed.
        if (mSentCodes.size() > 200) mSentCodes.erase(mSentCodes.begin());
        // Bytes 3 to 7 of the pending cash-out are its amount in BCD cents. Storing it lets
        // AnswerRedemptionRequest pay the same amount when the ticket comes in.
        mKnownTickets[code].cents = std::stoll(TicketDigits(pending.bytes, 3, 5));
    }
    // "pending cash-out: type 00 (cashable), amount 12.50" becomes "cash-out type 00 ...".
    const std::string what =
        cashout.rfind("pending cash-out: ", 0) == 0 ? "cash-out " + cashout.substr(18) : cashout;
    return "host validation: " + what + ", code " + code + ": " + taken + "\n";
}

// Handles a redemption in two visits: 0x67 brings the ticket and gets a verdict, 0x68 later brings
// the final status. The ticket is marked redeemed on the second visit, so one that the station
// fails to credit can be tried again.
std::string HostShell::AnswerRedemptionRequest(const Answer& exception)
{
    if (mAutoSystemId == 0 || exception.kind != Answer::Kind::Exception) return std::string();
    if (exception.code == 0x67) {
        // A ticket in the station's acceptor: its code (0x70), then the host's verdict (0x71).
        const Answer in = mHost.LongPoll(0x70);
        mHost.Ack();
        // The nine code bytes start at 10 and two CRC bytes follow, so a complete answer needs at
        // least 21 bytes.
        if (in.kind != Answer::Kind::Framed || in.bytes.size() < 21 || in.bytes[2] == 0x01)
            return "host redemption: no ticket (" + Describe(in) + ")\n";
        const std::string code = TicketDigits(in.bytes, 10, 9);
        // Kept so that the redeem command can name this ticket with "-".
        mTicketInCode = code;
        const auto known = mKnownTickets.find(code);
        // Unknown tickets are refused with 0x82 and redeemed ones with 0x84; 0x00 lets the station
        // credit the amount stored for the code.
        const uint8_t transfer = known == mKnownTickets.end() ? 0x82 : known->second.redeemed ? 0x84 : 0x00;
        const long long cents = known == mKnownTickets.end() ? 0 : known->second.cents;
        const Answer a = mHost.LongPoll(0x71, TicketRedeemData(code, cents, transfer), true);
        mHost.Ack();   // the acknowledge: a pending redemption may now be credited
        const std::string verdict = transfer == 0x00 ? "redeemed" : transfer == 0x84 ? "already redeemed" : "not ours";
        if (a.kind != Answer::Kind::Framed || a.bytes.size() < 5)
            return "host redemption: ticket " + code + " (" + verdict + "): " + Describe(a) + "\n";
        return "host redemption: ticket " + code + ", amount " + TicketMoney(std::to_string(cents)) + " (" + verdict +
               "): status " + TicketHex2(a.bytes[a.bytes.size() > 5 ? 3 : 2]) + "\n";
    }
    if (exception.code == 0x68) {
        // The redemption is over: its final status (0x71 with 0xFF) ends the station's reminders.
        const Answer a = mHost.LongPoll(0x71, {0x01, 0xFF}, true);
        mHost.Ack();
        if (a.kind != Answer::Kind::Framed || a.bytes.size() < 6) return "host redemption: " + Describe(a) + "\n";
        std::string out = "host redemption: status " + TicketHex2(a.bytes[3]);
        if (a.bytes.size() >= 21) {
            const std::string code = TicketDigits(a.bytes, 10, 9);
            out += ", amount " + TicketMoney(TicketDigits(a.bytes, 4, 5)) + ", code " + code;
            const auto known = mKnownTickets.find(code);
            // A final status of 00 to 02 counts as paid and blocks the ticket from then on. Higher
            // ones leave it open, and a code this host doesn't know is not added.
            if (a.bytes[3] <= 0x02 && known != mKnownTickets.end()) known->second.redeemed = true;
        }
        return out + "\n";
    }
    return std::string();
}

// Offers one exception to each handler and joins their texts. The two in this file return empty
// text for codes that aren't theirs. C++ doesn't fix the order in which operands of + are
// evaluated, so no handler may rely on another having run first.
std::string HostShell::AnswerStationRequests(const Answer& exception)
{
    return AnswerHostCashout(exception) + AnswerValidationRequest(exception) + AnswerRedemptionRequest(exception) +
           AnswerTransferComplete(exception);
}

// Runs one command and returns its text, ending in a newline. Most conditions read the arguments
// as well, so a command with missing or out-of-range arguments matches no branch and ends at the
// last line's hint.
std::string HostShell::Tickets(const std::string& command, std::istream& in)
{
    long long x = 0, y = 0;
    std::string word;
    // Both values are limited to 24 bits and travel least significant byte first: 0x123456 goes
    // out as 56 34 12.
    if (command == "valconfig" && (in >> x >> y) && x >= 0 && x <= 0xFFFFFF && y >= 0 && y <= 0xFFFFFF) {
        const Answer a = mHost.LongPoll(0x4C, {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(y),
                                               uint8_t(y >> 8), uint8_t(y >> 16)},
                                        true);
        mHost.Ack();
        if (a.kind != Answer::Kind::Framed || a.bytes.size() < 10) return "validation config: " + Describe(a) + "\n";
        // The values kept are those in the station's answer, not those typed, so predict and
        // valrecord work from what the station holds.
        mValidationId = a.bytes[2] | a.bytes[3] << 8 | static_cast<uint32_t>(a.bytes[4]) << 16;
        mValidationSequence = a.bytes[5] | a.bytes[6] << 8 | static_cast<uint32_t>(a.bytes[7]) << 16;
        return "validation config: id " + std::to_string(mValidationId) + ", sequence " +
               std::to_string(mValidationSequence) + "\n";
    }
    if (command == "predict") {
        // The stored sequence is that of the last ticket matched, so the next ticket uses one
        // more.
        const std::string next = PredictEnhanced(mValidationId, mValidationSequence + 1);
        return "next ticket: " + next + " (sequence " + std::to_string(mValidationSequence + 1) + ")\n";
    }
    if (command == "valrecord") {
        // Without an argument the function code is 0.
        if (!(in >> x)) x = 0;
        const Answer a = mHost.LongPoll(0x4D, {static_cast<uint8_t>(x & 0xFF)}, true);
        mHost.Ack();   // the acknowledge: a record read with function 0 counts as read
        if (a.kind != Answer::Kind::Framed || a.bytes.size() < 35) return "validation record: " + Describe(a) + "\n";
        const std::vector<uint8_t>& b = a.bytes;
        // Record number 0 marks an empty answer. Stopping here keeps it from being compared or
        // stored as a ticket.
        if (b[3] == 0) return "validation record: none\n";
        // The system ID at byte 26 goes in front of the eight number bytes from 11 on, which gives
        // the same 18-digit form as PredictEnhanced and mSentCodes.
        const std::string code = TicketDigits(b, 26, 1) + TicketDigits(b, 11, 8);
        std::string verdict;
        // A computed number: is it one of the next the host expects?
        for (uint32_t ahead = 1; ahead <= 40 && verdict.empty(); ++ahead)
            if (PredictEnhanced(mValidationId, mValidationSequence + ahead) == code) {
                verdict = ", as predicted (sequence " + std::to_string(mValidationSequence + ahead) + ")";
                // Moves the base to the matched ticket, so tickets skipped on the way are passed
                // over: from sequence 10, a match 3 ahead stores 13 and predict then shows 14. The
                // filled verdict ends the loop before the changed base is used again.
                mValidationSequence += ahead;
            }
        // A number this host sent by itself (system validation).
        for (const std::string& sent : mSentCodes)
            if (verdict.empty() && sent == code) verdict = ", as sent (0x58)";
        // The host knows the ticket now: with auto validation on it redeems it when it comes back.
        if (b[2] == 0x00) mKnownTickets[code].cents = std::stoll(TicketDigits(b, 19, 5));
        // The ticket number: 2 BCD bytes, most significant first, as the record's other numbers.
        const std::string ticketDigits = TicketDigits(b, 24, 2);
        // Two bytes such as 00 42 print as 42. The check comes first because std::stoi would throw
        // on, or stop at, a hex letter.
        const std::string ticket =
            TicketAllDigits(ticketDigits) ? std::to_string(std::stoi(ticketDigits)) : "(not BCD: " + ticketDigits + ")";
        return "validation record " + std::to_string(b[3]) + ": type " + TicketHex2(b[2]) + ", amount " +
               TicketMoney(TicketDigits(b, 19, 5)) + ", ticket #" + ticket + ", code " + code +
               verdict + "\n";
    }
    if (command == "valmeters" && (in >> word)) {
        std::vector<uint8_t> type;
        if (!ParseHex(word, &type) || type.size() != 1) return "? valmeters takes TYPE (hex)\n";
        const Answer a = mHost.LongPoll(0x50, type, true);
        mHost.Ack();
        if (a.kind != Answer::Kind::Framed || a.bytes.size() < 14) return "validation meters: " + Describe(a) + "\n";
        // The count is four BCD bytes from 3 on and the amount five from 7 on; with the two CRC
        // bytes that makes the 14 required above. Going through a number drops the leading zeros.
        return "validation meters " + TicketHex2(a.bytes[2]) + ": count " +
               std::to_string(std::stoll(TicketDigits(a.bytes, 3, 4))) + ", amount " +
               TicketMoney(TicketDigits(a.bytes, 7, 5)) + "\n";
    }
    if (command == "ticketin") {
        const Answer a = mHost.LongPoll(0x70);
        mHost.Ack();
        if (a.kind != Answer::Kind::Framed || a.bytes.size() < 5) return "ticket in: " + Describe(a) + "\n";
        // Tested before the full length, because an answer without a ticket may be shorter than 21
        // bytes.
        if (a.bytes[2] == 0x01) return "ticket in: none (" + TicketHex2(a.bytes[3]) + ")\n";
        if (a.bytes.size() < 21) return "ticket in: " + Describe(a) + "\n";
        mTicketInCode = TicketDigits(a.bytes, 10, 9);
        return "ticket in: " + mTicketInCode + "\n";
    }
    // The limit is ten digits, the most that the five BCD bytes of the amount can hold.
    if (command == "redeem" && (in >> word >> x) && x >= 0 && x <= 9999999999LL) {
        // With no ticket read so far the stored code is empty and fails the length check below.
        const std::string code = word == "-" ? mTicketInCode : word;
        if (code.size() != 18 || !TicketAllDigits(code)) return "? redeem takes CODE (18 digits, - the last read) CENTS\n";
        long long transfer = 0;
        std::string t;
        if (in >> t) {
            std::vector<uint8_t> parsed;
            if (!ParseHex(t, &parsed) || parsed.size() != 1) return "? redeem takes TRANSFER (hex)\n";
            transfer = parsed[0];
        }
        // The amount and transfer code go out as typed. mKnownTickets is neither consulted nor
        // changed, so a test can send a verdict that disagrees with it.
        const Answer a = mHost.LongPoll(0x71, TicketRedeemData(code, x, static_cast<uint8_t>(transfer)), true);
        mHost.Ack();
        if (a.kind != Answer::Kind::Framed || a.bytes.size() < 5) return "redeem: " + Describe(a) + "\n";
        // A 5-byte answer has its status at byte 2; in a longer one a length byte stands there and
        // the status follows at 3.
        return "redeem: status " + TicketHex2(a.bytes[a.bytes.size() > 5 ? 3 : 2]) + "\n";
    }
    if (command == "redeemstatus") {
        const Answer a = mHost.LongPoll(0x71, {0x01, 0xFF}, true);
        mHost.Ack();
        if (a.kind != Answer::Kind::Framed || a.bytes.size() < 6) return "redeem status: " + Describe(a) + "\n";
        std::string out = "redeem status: " + TicketHex2(a.bytes[3]);
        if (a.bytes.size() >= 21)
            out += ", amount " + TicketMoney(TicketDigits(a.bytes, 4, 5)) + ", code " + TicketDigits(a.bytes, 10, 9);
        return out + "\n";
    }
    if (command == "ticketstatus") {
        long long cashDays = 0, promoDays = 0;
        in >> cashDays >> promoDays;
        // The length 8 covers these four zero bytes and the two day counts of two BCD bytes each
        // added below.
        std::vector<uint8_t> data = {0x08, 0x00, 0x00, 0x00, 0x00};
        for (long long days : {cashDays, promoDays}) {
            // A negative count is sent as 0, and a larger one keeps its last four digits, as many
            // as two BCD bytes hold.
            const std::vector<uint8_t> b = TicketBcd(std::to_string(days < 0 ? 0 : days % 10000), 2);
            data.insert(data.end(), b.begin(), b.end());
        }
        const Answer a = mHost.LongPoll(0x7B, data, true);
        mHost.Ack();
        if (a.kind != Answer::Kind::Framed || a.bytes.size() < 15) return "ticket status: " + Describe(a) + "\n";
        // The asset number is binary, least significant byte first, unlike the BCD day counts. The
        // top byte is widened before its shift so that a value of 0x80 or more cannot turn the sum
        // negative.
        return "ticket status: asset " +
               std::to_string(a.bytes[3] | a.bytes[4] << 8 | a.bytes[5] << 16 | static_cast<long long>(a.bytes[6]) << 24) +
               ", status " + TicketHex2(a.bytes[7]) + TicketHex2(a.bytes[8]) + ", cashable days " +
               std::to_string(std::stoll(TicketDigits(a.bytes, 9, 2))) + ", restricted days " +
               std::to_string(std::stoll(TicketDigits(a.bytes, 11, 2))) + "\n";
    }
    if (command == "ticketdata" && (in >> x >> y) && x >= 0 && x <= 0xFFFF && y >= 0 && y <= 255) {
        std::string location;
        std::getline(in, location);
        const size_t start = location.find_first_not_of(' ');
        // Leading spaces go and at most 40 characters stay, so the size fits its one-byte length
        // field.
        location = start == std::string::npos ? std::string() : location.substr(start, 40);
        std::vector<uint8_t> data = {0, uint8_t(x), uint8_t(x >> 8), uint8_t(y), uint8_t(location.size())};
        data.insert(data.end(), location.begin(), location.end());
        data.insert(data.end(), {0, 0});
        // Filled in last, when the size is known, and without counting itself: the location "Bar"
        // makes 10 bytes in all and a length of 9.
        data[0] = static_cast<uint8_t>(data.size() - 1);
        const Answer a = mHost.LongPoll(0x7D, data, true);
        mHost.Ack();
        if (a.kind != Answer::Kind::Framed || a.bytes.size() < 5) return "ticket data: " + Describe(a) + "\n";
        return "ticket data: flag " + TicketHex2(a.bytes[2]) + "\n";
    }
    if (command == "autovalidate" && (in >> word)) {
        if (word == "off") {
            SetAutoValidation(0, 0);
            return "auto validation: off\n";
        }
        const std::string first = [&] {
            std::string f;
            return (in >> f) ? f : std::string();
        }();
        // The order of the tests matters: digits and size are checked before std::stoi runs, so it
        // can neither throw nor overflow. Sixteen digits likewise fit the 64 bits of std::stoull.
        if (!TicketAllDigits(word) || word.size() > 2 || std::stoi(word) < 1 ||
            (!first.empty() && (first.size() > 16 || !TicketAllDigits(first))))
            return "? autovalidate takes ID (1..99) [FIRST (up to 16 digits)] or off\n";
        SetAutoValidation(std::stoi(word), first.empty() ? DefaultFirstNumber() : std::stoull(first));
        char number[24];
        std::snprintf(number, sizeof number, "%016llu", static_cast<unsigned long long>(mNextNumber));
        return "auto validation: system ID " + word + ", next number " + number + "\n";
    }
    // Polls until the wanted exception comes or the time is up. With 0 ms no poll is made at all.
    if (command == "ticketwait" && (in >> word >> x) && x >= 0) {
        std::vector<uint8_t> wanted;
        if (!ParseHex(word, &wanted) || wanted.size() != 1) return "? ticketwait takes CODE (hex) MS\n";
        std::string answered;   // the station's requests met on the way, answered
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(x);
        while (std::chrono::steady_clock::now() < end) {
            const Answer a = mHost.GeneralPoll();
            // Code 0 means that nothing happened and gets no acknowledge; other exceptions are
            // acknowledged before they are looked at.
            if (a.kind == Answer::Kind::Exception && a.code != 0) mHost.Ack();
            // The wanted exception is returned unanswered, even 0x57, so the caller's next command
            // can deal with it.
            if (a.kind == Answer::Kind::Exception && a.code == wanted[0])
                return answered + "exception 0x" + TicketHex2(wanted[0]) + "\n";
            // Validation requests alone are served while waiting; a ticket in the acceptor gets no
            // verdict from this loop.
            answered += AnswerValidationRequest(a);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return answered + "no exception 0x" + TicketHex2(wanted[0]) + " within " + std::to_string(x) + " ms\n";
    }
    return "? " + command + ": see help for its arguments\n";
}

} // namespace sashost
