/*
 * Runs the host's command language: a line goes in, polls go out through mHost, and a report in
 * words comes back. Execute handles the checks and scripts itself and hands other lines to
 * ExecuteCommand, whose report it keeps for later checks. ExecuteCommand sends simple polls
 * directly and passes the larger groups to Checks, Aft and Tickets. After an answer most commands
 * call Ack, because the station takes a different poll as the receipt of its last answer. The
 * polling commands also answer requests that the station makes meanwhile.
 */
#include "support/sas/SasHostCommands.h"

#include <algorithm>
#include <iterator>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <sstream>
#include <thread>

namespace sashost {
namespace {

// The word must be hexadecimal to its last character and at most FF: "1f" gives 31, while "1g" and
// "100" are refused. *value is written only on success.
bool ReadByteArg(std::istringstream& in, uint8_t* value)
{
    std::string word;
    if (!(in >> word))
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(word.c_str(), &end, 16);
    if (end == word.c_str() || *end != '\0' || v > 0xFF)
        return false;
    *value = static_cast<uint8_t>(v);
    return true;
}

// A line with nothing left gives no bytes and true. A caller that needs at least one byte, as raw
// does, has to check for that itself.
bool ReadRest(std::istringstream& in, std::vector<uint8_t>* bytes)
{
    std::string rest;
    std::getline(in, rest);
    return ParseHex(rest, bytes);
}

// The meters of the sweep: each a read poll answered with one 4-byte BCD meter.
struct SweepMeter {
    // Sent as the poll, and expected again as the second byte of the answer.
    uint8_t code;
    const char* name;
};
// Neighbouring entries must have different codes, because MeterSweep relies on the next poll to
// acknowledge the last answer. The same code twice in a row would ask for a repeat instead.
const SweepMeter kSweepMeters[] = {
    {0x11, "coin in"},            {0x12, "coin out"},          {0x13, "drop"},
    {0x14, "jackpot"},            {0x10, "cancelled credits"}, {0x15, "games played"},
    {0x16, "games won"},          {0x17, "games lost"},        {0x1A, "credits"},
    {0x27, "restricted credits"}, {0x20, "bills (currency)"},  {0x46, "bills (credits)"},
    {0x49, "bills in stacker"},   {0x4A, "stacker (credits)"}, {0x2A, "true coin in"},
    {0x2B, "true coin out"},
};

// on / off as the flag of a control poll; false for another word.
bool ReadSwitch(std::istringstream& in, bool* on)
{
    std::string word;
    // Only the exact lower-case words count. *on is left as it was for other input, and the
    // command then falls through to the unknown-command line.
    if (!(in >> word) || (word != "on" && word != "off"))
        return false;
    *on = word == "on";
    return true;
}

} // namespace

// A meter that fails gets its description in place of a value and the sweep goes on, so the count
// at the end can be lower than the number of meters asked.
std::string HostShell::MeterSweep()
{
    std::string out;
    int read = 0;
    for (const SweepMeter& m : kSweepMeters) {
        // Each poll differs from the one before: it acknowledges the last answer.
        const Answer a = mHost.LongPoll(m.code);
        // Eight bytes are address, code, four of BCD and two of CRC. Comparing the code keeps an
        // answer that belongs to another poll from being booked under this meter's name, and the
        // BCD check keeps -1 from being printed as a value.
        if (a.kind == Answer::Kind::Framed && a.bytes.size() == 8 && a.bytes[1] == m.code &&
            BcdNumber(a.bytes, 2, 4) >= 0) {
            char line[96];
            std::snprintf(line, sizeof line, "%-20s %lld\n", m.name, BcdNumber(a.bytes, 2, 4));
            ++read;
            out += line;
        } else {
            out += std::string(m.name) + ": " + Describe(a) + "\n";
        }
    }
    // The last meter has no following poll to acknowledge it.
    mHost.Ack();
    return out + std::to_string(read) + " of " + std::to_string(std::size(kSweepMeters)) + " meters read\n";
}

// For polls whose good answer is the bare acknowledge. A negative acknowledge, silence or a framed
// answer is described instead, so a check for "acknowledged" passes only on the real one.
std::string HostShell::Control(const char* what, uint8_t code, const std::vector<uint8_t>& data)
{
    const Answer a = mHost.LongPoll(code, data, true);
    mHost.Ack();
    if (a.kind == Answer::Kind::Ack)
        return std::string(what) + ": acknowledged\n";
    return std::string(what) + ": " + Describe(a) + "\n";
}

// The list is kept by hand, apart from the comparisons in ExecuteCommand, Checks, Aft and Tickets.
// A new command has to be added in both places.
std::string HostShell::Help()
{
    return "sync                 sync poll (0x80): brings the station's link up\n"
           "gp                   general poll: the answer is an exception code (00: none)\n"
           "other                general poll for another address\n"
           "ack                  a different poll (a sync): acknowledges the last answer\n"
           "repeat               the last poll again: the negative acknowledge of its answer\n"
           "r CODE               read long poll (address, code; no CRC), e.g. r 1f\n"
           "s CODE [HEX..]       long poll with data and CRC (S and M polls), e.g. s 0e 01\n"
           "bcast CODE [HEX..]   broadcast long poll (address 0) with CRC\n"
           "badcrc CODE [HEX..]  long poll whose CRC is wrong\n"
           "raw HEX..            bytes as given (fragments, garbage)\n"
           "poll N               N general polls, a sync first and every 3 s, exceptions acknowledged\n"
           "own N                N general polls for the station only, no sync (the link must stay down)\n"
           "silence MS           send nothing for MS ms; counts the station's chirps\n"
           "resync MS            silent for MS ms (the link goes down), then a sync and a general poll\n"
           "cashout              asks the pending cash-out (0x57): type and amount, or none\n"
           "validate ID NUMBER   sends a validation number (0x58): system ID (2 digits), 16 digits\n"
           "meters               reads the station's main meters, one read poll each\n"
           "lock, enable         long polls 0x01 (shut down) and 0x02 (start up)\n"
           "lockburst N          N pairs of 0x01 and 0x02 back to back: how many were acknowledged, and how fast\n"
           "sound on|off         long polls 0x04 and 0x03\n"
           "bills on|off         long polls 0x06 and 0x07: the bill acceptor enabled or disabled\n"
           "realtime on|off      long poll 0x0E: real-time event reporting\n"
           "rebet on|off         long poll 0xAA: auto rebet\n"
           "settime MMDDYYYY HHMMSS  long poll 0x7F: sets the station's date and time\n"
           "handpayreset         long poll 0x94: resets a pending handpay\n"
           "handpay              long poll 0x1B: the pending handpay\n"
           "aftreg ASSET         long poll 0x73: registers the station under the asset number (zero key)\n"
           "aftstatus            long poll 0x74: lock state, transfers possible, amounts and limit\n"
           "aftlock COND CS      long poll 0x74: lock for the transfer conditions (hex) for CS hundredths of a second\n"
           "aftin CENTS ID       long poll 0x72: full in-house transfer to the station (0x00)\n"
           "aftout CENTS ID      long poll 0x72: full transfer of the cashable credit to the host (0x80)\n"
           "aftquery [INDEX]     long poll 0x72 interrogation (0xFF) of a history index (default 0: current)\n"
           "aftwait MS           general polls until the transfer-complete exception 0x69 (at most MS ms)\n"
           "interrogate on|off   whether the polls answer 0x69 with the interrogation a host sends (default on;\n"
           "                     off leaves it to aftquery, and the station reminds with 0x69 every 15 s)\n"
           "                     (poll and aftwait answer the station's cash-out requests 0x6A and 0x6B with\n"
           "                     a transfer of its credit, 0x80, or of its win, 0x90, and with autovalidate on its\n"
           "                     validation requests 0x57)\n"
           "valconfig ID SEQ     long poll 0x4C: the machine validation ID and sequence number (enhanced validation)\n"
           "predict              the next ticket's validation code, computed by the host\n"
           "valrecord [FC]       long poll 0x4D (function 0: the next unread record, acknowledged)\n"
           "valmeters TYPE       long poll 0x50: count and amount of a validation type (hex)\n"
           "ticketin             long poll 0x70: the ticket in the station's acceptor\n"
           "redeem CODE CENTS [T] long poll 0x71: redeem the ticket (CODE - is the last ticketin) as transfer T (hex, 00)\n"
           "redeemstatus         long poll 0x71 with 0xFF: the redemption's status\n"
           "ticketstatus [C R]   long poll 0x7B: ticket status (and expiration days to set)\n"
           "ticketdata HOST DAYS LOCATION  long poll 0x7D: host ID, expiration days and location\n"
           "ticketwait CODE MS   general polls until the exception CODE (hex), e.g. 67 ticket in, 68 redeemed, 3d printed\n"
           "autovalidate ID [FIRST]  answer the station's validation requests (0x57) with numbers of our own (0x58)\n"
           "                     under system ID ID, FIRST the first; autovalidate off stops it\n"
           "bcastread CODE       read long poll to address 0 (nothing may answer)\n"
           "bcastbad CODE [HEX..]  broadcast long poll with a wrong CRC (nothing may answer)\n"
           "aftcancel            long poll 0x72 cancel (0x80): the pending transfer cancelled, or as it stands\n"
           "aftreconcile CENTS ID MS  a transfer in, then at its completion (0x69) the cashable amount (0x74)\n"
           "                     read at once: holds when it moved by what the transfer's status says\n"
           "romsig SEED [FILE]   long poll 0x21 (asked again while unanswered, 30 s); with FILE compared with\n"
           "                     the host's own signature of that file\n"
           "noise N [SEED] [polls]  N pseudo-random bytes in one go (no wake-up bit); polls: each byte\n"
           "                     with its top bit (a general poll for some address)\n"
           "fragment HEX.. then CODE  the fragment run straight into a read poll, in one go\n"
           "games                0x51, 0x55, 0x56, 0x1F and 0x53 of each game: the game identity\n"
           "watch MS [until TEXT]  general polls for MS ms: the exceptions heard (acknowledged);\n"
           "                     until: ends once they hold TEXT (\"rt 88\")\n"
           "latency N            N polls (read and general in turn): answer times p50, p99, max\n"
           "expect TEXT          the last report holds TEXT (ok / FAILED); expect-not TEXT the opposite\n"
           "script FILE          runs the commands of FILE, then counts its checks; summary counts them all\n"
           "wait MS              wait MS ms (keep-alive syncs go on)\n"
           "chirps               chirps heard so far\n"
           "address N            the station's address (decimal)\n"
           "keepalive MS         a sync poll whenever the host was quiet for MS ms (0: off)\n"
           "help, quit\n";
}

std::string HostShell::Describe(const Answer& a)
{
    // Stays empty when no time was measured, so the texts below can append it in either case.
    char timing[32] = "";
    if (a.ms >= 0)
        std::snprintf(timing, sizeof timing, " (%d ms)", a.ms);
    switch (a.kind) {
    case Answer::Kind::None:
        return "no answer";
    case Answer::Kind::Exception: {
        char text[64];
        std::snprintf(text, sizeof text, "exception 0x%02x%s", a.code, timing);
        return text;
    }
    case Answer::Kind::RealTime: {
        char text[64];
        std::snprintf(text, sizeof text, "real-time event 0x%02x: ", a.code);
        return text + Hex(a.bytes) + timing;
    }
    // Acknowledges, framed answers and faulty ones share one form: the kind, then the raw bytes,
    // then the time.
    default:
        return KindName(a.kind) + " " + Hex(a.bytes) + timing;
    }
}

std::string HostShell::DescribeCashout(const Answer& a)
{
    // address, 0x57, type, amount (5 BCD), CRC
    if (a.kind != Answer::Kind::Framed || a.bytes.size() != 10)
        return "pending cash-out: " + Describe(a) + "\n";
    // Type 80 is the station's way to say that no cash-out is waiting; the amount bytes are then
    // not read.
    if (a.bytes[2] == 0x80)
        return "pending cash-out: none (type 80)\n";
    // The BCD bytes printed in hexadecimal are already the decimal digits, so the amount is built
    // as text without a calculation: 00 00 01 23 45 becomes "0000012345".
    std::string amount;
    for (int i = 3; i < 8; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", a.bytes[static_cast<size_t>(i)]);
        amount += pair;
    }
    // Leading zeros are dropped, but three digits stay, one before the point and two after.
    // "0000012345" gives 123.45, "0000000005" gives 0.05, and all zeros, where nothing is found,
    // gives 0.00.
    const size_t first = std::min(amount.find_first_not_of('0'), amount.size() - 3);
    amount = amount.substr(first);
    char type[8];
    std::snprintf(type, sizeof type, "%02x", a.bytes[2]);
    return std::string("pending cash-out: type ") + type + " (" + (a.bytes[2] == 0 ? "cashable" : "restricted") +
           "), amount " + amount.substr(0, amount.size() - 2) + "." + amount.substr(amount.size() - 2) + "\n";
}

std::string HostShell::DescribeValidation(const Answer& a)
{
    // address, 0x58, status, CRC
    if (a.kind != Answer::Kind::Framed || a.bytes.size() != 5)
        return "validation number: " + Describe(a) + "\n";
    // Status 00 is the only one that counts as taken; the others are shown with their code.
    if (a.bytes[2] == 0x00)
        return "validation number taken (status 00)\n";
    char status[8];
    std::snprintf(status, sizeof status, "%02x", a.bytes[2]);
    return std::string("validation number refused: no cash-out pending (status ") + status + ")\n";
}

namespace {
// A five-byte BCD amount of cents.
std::vector<uint8_t> AftBcd5(long long cents)
{
    std::vector<uint8_t> b(5);
    // Fills from the last byte backwards, two digits at a time: 2500 gives 00, then 25, then
    // zeros, so 00 00 00 25 00. Digits above the tenth would be lost, which is why the commands
    // limit the amount to 9999999999.
    for (int i = 4; i >= 0; --i) {
        b[static_cast<size_t>(i)] = static_cast<uint8_t>((cents % 10) | ((cents / 10 % 10) << 4));
        cents /= 100;
    }
    return b;
}

std::string AftHex(uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x", byte);
    return text;
}

// An interrogation's answer (0x72, code 0xFF) as a host reads it: "position 1, status 00, type 00,
// cashable 2500 (cents)", or "no transfer (status ff)"; empty when it is no such answer.
std::string TransferRecord(const Answer& a)
{
    if (a.kind != Answer::Kind::Framed || a.bytes.size() < 8)
        return std::string();
    // From 8 to 12 bytes the answer has a status but no room for type and amount, which is how a
    // history position without a transfer is told apart. The amount is in bytes 7 to 11, so 13 is
    // enough to read it.
    if (a.bytes.size() < 13)
        return "no transfer (status " + AftHex(a.bytes[4]) + ")";
    return "position " + std::to_string(a.bytes[3]) + ", status " + AftHex(a.bytes[4]) + ", type " + AftHex(a.bytes[6]) +
           ", cashable " + std::to_string(BcdNumber(a.bytes, 7, 5)) + " (cents)";
}
} // namespace

// Meant to be called after the exception was acknowledged. Gives an empty text, and sends nothing,
// for other answers or when interrogate is off, so a caller can append the result without a test
// of its own.
std::string HostShell::AnswerTransferComplete(const Answer& exception)
{
    if (!mInterrogate || exception.kind != Answer::Kind::Exception || exception.code != 0x69)
        return std::string();
    // Index 0: the transfer just completed. The station takes the acknowledged answer as the
    // host's receipt of the completion, and only then takes the next transfer.
    const Answer a = mHost.LongPoll(0x72, {0x02, 0xFF, 0x00}, true);
    mHost.Ack();
    // An answer that is no transfer record is described as received, so the report still shows
    // what came back.
    const std::string record = TransferRecord(a);
    return "host interrogation: " + (record.empty() ? Describe(a) : record) + "\n";
}

// Builds the data part of a 0x72 transfer request; LongPoll is given it with the code and adds the
// CRC. The three amounts go in the order cashable, restricted, non-restricted, each as five BCD
// bytes. The ID is taken as it is, so the caller keeps it to 20 characters.
std::vector<uint8_t> HostShell::TransferData(uint8_t code, uint8_t type, long long c, long long r, long long n,
                                             const std::string& id)
{
    // The first byte is only a place for the length, which is known once the ID is in.
    std::vector<uint8_t> data = {0x00, code, 0x00, type};
    for (const auto& amount : {AftBcd5(c), AftBcd5(r), AftBcd5(n)})
        data.insert(data.end(), amount.begin(), amount.end());
    data.push_back(0x00);                                // flags
    // The least significant byte comes first, as in the registration that aftreg sends.
    data.insert(data.end(), {0x01, 0x00, 0x00, 0x00});   // asset number 1
    data.insert(data.end(), 20, 0x00);                   // registration key
    data.push_back(static_cast<uint8_t>(id.size()));
    data.insert(data.end(), id.begin(), id.end());
    data.insert(data.end(), 7, 0x00);   // expiration, pool ID, receipt length
    // Has to be the last step. The length counts what follows it and not itself: with the ID "T1"
    // the data is 54 bytes and the length 53.
    data[0] = static_cast<uint8_t>(data.size() - 1);
    return data;
}

// Does nothing for exceptions other than 0x6A and 0x6B. For 0x6A it asks the credit first and then
// requests exactly that; for 0x6B it skips the question. The request's answer may only be
// "pending", so the completion is still to come as 0x69.
std::string HostShell::AnswerHostCashout(const Answer& exception)
{
    if (exception.kind != Answer::Kind::Exception || (exception.code != 0x6A && exception.code != 0x6B))
        return std::string();
    // Unique across runs of the host: the station refuses the ID of its newest transfer.
    const std::string id = "HC" + std::to_string(std::time(nullptr) % 1000000) + "-" + std::to_string(++mCashouts);
    Answer a;
    if (exception.code == 0x6B) {
        // A win: the station knows its amount; a partial transfer of at most everything takes it.
        a = mHost.LongPoll(0x72, TransferData(0x01, 0x90, 9999999999LL, 0, 0, id), true);
    } else {
        // The amounts must come from a fresh status, since a full transfer has to name what the
        // station holds at this moment. Without a status no transfer is requested.
        const Answer status = mHost.LongPoll(0x74, {0xFF, 0x00, 0x00, 0x00}, true);
        mHost.Ack();
        if (status.kind != Answer::Kind::Framed || status.bytes.size() != 40)
            return "host cash-out: no status (" + Describe(status) + ")\n";
        a = mHost.LongPoll(0x72,
                           TransferData(0x00, 0x80, BcdNumber(status.bytes, 12, 5), BcdNumber(status.bytes, 17, 5),
                                           BcdNumber(status.bytes, 22, 5), id),
                           true);
    }
    // Acknowledges the transfer answer of both branches; the status answer had its own acknowledge
    // above.
    mHost.Ack();
    if (a.kind != Answer::Kind::Framed || a.bytes.size() < 7)
        return "host cash-out: " + Describe(a) + "\n";
    return "host cash-out " + id + " (" + AftHex(exception.code) + "): status " + AftHex(a.bytes[4]) +
           (a.bytes[4] == 0x40 ? " (pending)" : "") + "\n";
}

// Handles the commands that begin with "aft", apart from aftcancel and aftreconcile, which
// ExecuteCommand gives to Checks before it gets here. Bad arguments fall through to the last line.
std::string HostShell::Aft(const std::string& command, std::istream& in)
{
    long long number = 0;
    std::string id;
    if (command == "aftreg" && (in >> number) && number > 0 && number <= 0xFFFFFFFFLL) {
        // 0x1D is the length, 29: the code 0x01, four bytes of asset number and the 24 zero bytes.
        std::vector<uint8_t> data = {0x1D, 0x01};
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(number >> (8 * i)));
        data.insert(data.end(), 24, 0x00);   // key and POS ID
        const Answer a = mHost.LongPoll(0x73, data, true);
        mHost.Ack();
        if (a.kind != Answer::Kind::Framed || a.bytes.size() < 10)
            return "aft registration: " + Describe(a) + "\n";
        // Puts the number together again from its low byte up. The highest byte is widened before
        // the shift, so an asset number from 0x80000000 up does not turn negative.
        const long long asset = a.bytes[4] | a.bytes[5] << 8 | a.bytes[6] << 16 | static_cast<long long>(a.bytes[7]) << 24;
        return "aft registration: status " + AftHex(a.bytes[3]) + ", asset " + std::to_string(asset) + "\n";
    }
    if (command == "aftstatus" || (command == "aftlock" && (in >> id >> number) && number >= 0 && number <= 9999)) {
        // aftstatus and aftlock use the same poll and read the same answer; only the four data
        // bytes differ. 0xFF in front asks without locking, 0x00 requests a lock.
        std::vector<uint8_t> data = {0xFF, 0x00, 0x00, 0x00};
        if (command == "aftlock") {
            std::vector<uint8_t> condition;
            if (!ParseHex(id, &condition) || condition.size() != 1)
                return "? aftlock takes COND (hex) and CS\n";
            // The time goes out as four BCD digits in two bytes: 500 hundredths are sent as 05 00,
            // which is 5 seconds.
            data = {0x00, condition[0], static_cast<uint8_t>((number / 1000 % 10) << 4 | number / 100 % 10),
                    static_cast<uint8_t>((number / 10 % 10) << 4 | number % 10)};
        }
        const Answer a = mHost.LongPoll(0x74, data, true);
        mHost.Ack();
        // The fields below lie at fixed places up to byte 31, so only an answer of the full length
        // is read.
        if (a.kind != Answer::Kind::Framed || a.bytes.size() != 40)
            return "aft status: " + Describe(a) + "\n";
        return "aft status: lock " + AftHex(a.bytes[7]) + ", available " + AftHex(a.bytes[8]) + ", status " +
               AftHex(a.bytes[10]) + ", cashable " + std::to_string(BcdNumber(a.bytes, 12, 5)) + ", restricted " +
               std::to_string(BcdNumber(a.bytes, 17, 5)) + ", non-restricted " + std::to_string(BcdNumber(a.bytes, 22, 5)) +
               ", limit " + std::to_string(BcdNumber(a.bytes, 27, 5)) + " (cents)\n";
    }
    // Zero cents is accepted here, so a script can also test how the station treats an empty
    // transfer.
    if ((command == "aftin" || command == "aftout") && (in >> number >> id) && number >= 0 && number <= 9999999999LL &&
        !id.empty() && id.size() <= 20) {
        const Answer a =
            mHost.LongPoll(0x72, TransferData(0x00, command == "aftin" ? 0x00 : 0x80, number, 0, 0, id), true);
        mHost.Ack();
        if (a.kind != Answer::Kind::Framed || a.bytes.size() < 7)
            return "aft transfer: " + Describe(a) + "\n";
        return "aft transfer: status " + AftHex(a.bytes[4]) + (a.bytes[4] == 0x40 ? " (pending)" : "") + "\n";
    }
    if (command == "aftquery") {
        // Without an index, or with a word that is no number, the current transfer at index 0 is
        // asked.
        if (!(in >> number))
            number = 0;
        const Answer a = mHost.LongPoll(0x72, {0x02, 0xFF, static_cast<uint8_t>(number & 0xFF)}, true);
        mHost.Ack();
        const std::string record = TransferRecord(a);
        return "aft query: " + (record.empty() ? Describe(a) : record) + "\n";
    }
    if (command == "aftwait" && (in >> number) && number >= 0) {
        std::string cashouts;   // the station's cash-out requests met on the way, answered
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(number);
        while (std::chrono::steady_clock::now() < end) {
            const Answer a = mHost.GeneralPoll();
            if (a.kind == Answer::Kind::Exception && a.code != 0)
                mHost.Ack();
            // Comes after the acknowledge and before the general handling of requests: the wait
            // ends here, and the interrogation it sends must follow the receipt of the exception.
            if (a.kind == Answer::Kind::Exception && a.code == 0x69)
                return cashouts + "aft transfer complete (0x69)\n" + AnswerTransferComplete(a);
            // A cash-out or validation request that is left open could keep the station from ever
            // completing, so it is answered during the wait.
            cashouts += AnswerStationRequests(a);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        return cashouts + "aft: no transfer-complete exception within " + std::to_string(number) + " ms\n";
    }
    return "? " + command + ": see help for its arguments\n";
}

std::string HostShell::PollLoop(int count, bool ownOnly)
{
    std::string out;
    // Set an hour back so that the first round sends a sync at once and the three-second rule
    // covers the later ones.
    auto lastSync = std::chrono::steady_clock::now() - std::chrono::hours(1);
    int answered = 0;
    for (int i = 0; i < count; ++i) {
        if (!ownOnly && std::chrono::steady_clock::now() - lastSync > std::chrono::seconds(3)) {
            mHost.Sync();
            lastSync = std::chrono::steady_clock::now();
        }
        const Answer a = mHost.GeneralPoll();
        // Exception 00 counts as an answer too, since it shows that the link is up. It is not
        // printed, so a quiet poll of many rounds stays short.
        if (a.kind != Answer::Kind::None)
            ++answered;
        if ((a.kind == Answer::Kind::Exception && a.code != 0) || a.kind == Answer::Kind::RealTime) {
            out += Describe(a) + "\n";
            // The acknowledge is itself a sync, which would bring up the link that "own" has to
            // leave down. That command therefore only prints what it hears.
            if (!ownOnly) {
                mHost.Ack();
                out += AnswerStationRequests(a);
            }
        } else if (a.kind != Answer::Kind::None && a.kind != Answer::Kind::Exception) {
            out += Describe(a) + "\n";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    out += std::to_string(answered) + " of " + std::to_string(count) + " general polls answered, " +
           std::to_string(mHost.Chirps()) + " chirps heard so far\n";
    return out;
}

// The entry point for a typed line and for each line of a script. Blank lines and pure comments
// return early and leave the last report alone.
std::string HostShell::Execute(const std::string& line)
{
    // Cuts from the first '#' on. A text to expect can therefore not contain that character.
    std::istringstream in(line.substr(0, line.find('#')));
    std::string command;
    if (!(in >> command))
        return std::string();
    if (command == "expect" || command == "expect-not") {
        std::string text;
        std::getline(in >> std::ws, text);
        // Removes the blanks before a comment and the carriage return of a file with Windows line
        // ends. Left in, they would be part of the text and the search would fail.
        while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
            text.pop_back();
        if (text.empty())
            return "? " + command + " takes a text\n";
        return Expect(text, command == "expect");
    }
    if (command == "summary")
        return Summary();
    if (command == "script") {
        std::string path;
        in >> path;
        // Handled before the report is stored, so after a script the last report is that of the
        // last command within it.
        return path.empty() ? std::string("? script takes FILE\n") : RunScript(path);
    }
    // Replaces the report even when the new one is empty. After "wait" there is nothing left to
    // search, so an expect belongs before the wait.
    mLastReport = ExecuteCommand(line);
    return mLastReport;
}

// Compares the name with one command after another. A branch whose arguments cannot be read is
// passed over, and the line ends in the unknown-command text at the bottom. Each report ends with
// a line break, so a script can join them.
std::string HostShell::ExecuteCommand(const std::string& line)
{
    std::string text = line.substr(0, line.find('#'));
    std::istringstream in(text);
    std::string command;
    if (!(in >> command))
        return std::string();
    uint8_t code = 0;
    std::vector<uint8_t> data;
    if (command == "sync")
        return Describe(mHost.Sync()) + "\n";
    if (command == "gp")
        return Describe(mHost.GeneralPoll()) + "\n";
    if (command == "other")
        return Describe(mHost.OtherGeneralPoll()) + "\n";
    if (command == "ack")
        return Describe(mHost.Ack()) + "\n";
    if (command == "repeat")
        return Describe(mHost.Repeat()) + "\n";
    if (command == "r" && ReadByteArg(in, &code))
        return Describe(mHost.LongPoll(code)) + "\n";
    if ((command == "s" || command == "badcrc" || command == "bcast") && ReadByteArg(in, &code) &&
        ReadRest(in, &data)) {
        if (command == "s")
            return Describe(mHost.LongPoll(code, data, true)) + "\n";
        if (command == "bcast")
            return Describe(mHost.Broadcast(code, data)) + "\n";
        data.insert(data.begin(), {mHost.Address(), code});
        // The CRC has to cover the address and the code too, so they are put in front before it is
        // appended. Then its last byte is inverted, which makes it wrong for certain.
        std::vector<uint8_t> bytes = std::move(data);
        AppendCrc(bytes);
        bytes.back() ^= 0xFF;
        return Describe(mHost.Raw(bytes)) + "\n";
    }
    // The second argument is true for a single byte from 0x81 to 0xFF, the form of a general poll
    // for some address. 0x80 alone is the sync and longer input is no general poll, so both get
    // false.
    if (command == "raw" && ReadRest(in, &data) && !data.empty())
        return Describe(mHost.Raw(data, data.size() == 1 && (data[0] & 0x80) != 0 && data[0] != 0x80)) + "\n";
    int number = 0;
    if ((command == "poll" || command == "own") && (in >> number) && number > 0)
        return PollLoop(number, command == "own");
    if (command == "silence" && (in >> number) && number >= 0)
        return std::to_string(mHost.Silence(static_cast<unsigned>(number))) + " chirps in " + std::to_string(number) +
               " ms\n";
    if (command == "wait" && (in >> number) && number >= 0) {
        // Only this thread sleeps, so a keep-alive that was set can still send.
        std::this_thread::sleep_for(std::chrono::milliseconds(number));
        return std::string();
    }
    if (command == "resync" && (in >> number) && number >= 0) {
        // The three steps are separate statements because their order is the test: silence until
        // the link drops, the sync that raises it, then the poll that shows whether it is up.
        // Within one expression the order of the calls would not be fixed.
        const int chirps = mHost.Silence(static_cast<unsigned>(number));
        const Answer sync = mHost.Sync();
        const Answer poll = mHost.GeneralPoll();
        return std::to_string(chirps) + " chirps in " + std::to_string(number) + " ms; sync: " + Describe(sync) +
               "; general poll: " + Describe(poll) + "\n";
    }
    if (command == "cashout")
        return DescribeCashout(mHost.LongPoll(0x57));
    std::string id, digits;
    if (command == "validate" && (in >> id >> digits)) {
        // Packed BCD: the digits read as hexadecimal pairs are their own BCD bytes.
        std::vector<uint8_t> fields;
        // The lengths are checked first, as the padding below would wrap for a longer text.
        // Shorter input is filled with zeros in front: ID 1 becomes "01" and number 123 gets
        // thirteen zeros, nine bytes in all.
        if (id.size() > 2 || digits.size() > 16 || (id + digits).find_first_not_of("0123456789") != std::string::npos ||
            !ParseHex(std::string(2 - id.size(), '0') + id + std::string(16 - digits.size(), '0') + digits, &fields))
            return "? validate takes a system ID of up to 2 digits and a number of up to 16 digits\n";
        return DescribeValidation(mHost.LongPoll(0x58, fields, true));
    }
    if (command == "meters")
        return MeterSweep();
    if (command == "lock")
        return Control("lock", 0x01, {});
    if (command == "enable")
        return Control("enable", 0x02, {});
    bool on = false;
    if (command == "sound" && ReadSwitch(in, &on))
        return Control(on ? "sound on" : "sound off", on ? 0x04 : 0x03, {});
    // Changes only the host's own behaviour and sends nothing to the station.
    if (command == "interrogate" && ReadSwitch(in, &on)) {
        mInterrogate = on;
        return std::string("completed transfers ") + (on ? "interrogated" : "left to aftquery") + "\n";
    }
    if (command == "bills" && ReadSwitch(in, &on))
        return Control(on ? "bill acceptor on" : "bill acceptor off", on ? 0x06 : 0x07, {});
    // The flag travels as one data byte, 1 or 0, while sound and bills have a separate code for
    // each direction.
    if (command == "realtime" && ReadSwitch(in, &on))
        return Control(on ? "real-time reporting on" : "real-time reporting off", 0x0E, {uint8_t(on ? 1 : 0)});
    if (command == "rebet" && ReadSwitch(in, &on))
        return Control(on ? "auto rebet on" : "auto rebet off", 0xAA, {uint8_t(on ? 1 : 0)});
    std::string date, time;
    if (command == "settime" && (in >> date >> time)) {
        std::vector<uint8_t> fields;
        // Fourteen digits make seven bytes, and read as hexadecimal pairs they are already BCD.
        // Only digits and lengths are checked, not whether the date exists, so a script can also
        // send an impossible one.
        if (date.size() != 8 || time.size() != 6 ||
            (date + time).find_first_not_of("0123456789") != std::string::npos || !ParseHex(date + time, &fields))
            return "? settime takes MMDDYYYY HHMMSS\n";
        return Control("date and time", 0x7F, fields);
    }
    if (command == "handpayreset") {
        const Answer a = mHost.LongPoll(0x94, {}, true);
        mHost.Ack();
        // Five bytes are address, code, status and CRC. Only the two statuses known here get
        // words; others are described raw.
        if (a.kind == Answer::Kind::Framed && a.bytes.size() == 5 && a.bytes[2] == 0x00)
            return "handpay reset: done (00)\n";
        if (a.kind == Answer::Kind::Framed && a.bytes.size() == 5 && a.bytes[2] == 0x02)
            return "handpay reset: no handpay pending (02)\n";
        return "handpay reset: " + Describe(a) + "\n";
    }
    if (command == "handpay") {
        const Answer a = mHost.LongPoll(0x1B);
        mHost.Ack();
        if (a.kind != Answer::Kind::Framed || a.bytes.size() != 24)
            return "handpay: " + Describe(a) + "\n";
        const long long cents = BcdNumber(a.bytes, 4, 5);
        // Zero means that no handpay waits. Amount bytes that are not BCD give -1 and end here as
        // well.
        if (cents <= 0)
            return "handpay: none pending\n";
        char line[96];
        // The remainder is padded to two digits: 1205 cents print as 12.05 and not as 12.5.
        std::snprintf(line, sizeof line, "handpay: %lld.%02lld, level %02x\n", cents / 100, cents % 100, a.bytes[3]);
        return line;
    }
    // Must stay ahead of the test for the prefix "aft": aftcancel and aftreconcile begin with it
    // too and would otherwise end up in Aft, which does not know them.
    for (const char* check : {"bcastread", "bcastbad", "aftcancel", "aftreconcile", "romsig", "noise", "fragment", "games",
                              "watch", "latency", "lockburst"})
        if (command == check)
            return Checks(command, in);
    // Any other name that begins with "aft" goes to Aft, a misspelt one included, which gets its
    // answer there.
    if (command.rfind("aft", 0) == 0)
        return Aft(command, in);
    for (const char* ticket : {"valconfig", "predict", "valrecord", "valmeters", "ticketin", "redeem", "redeemstatus",
                               "ticketstatus", "ticketdata", "ticketwait", "autovalidate"})
        if (command == ticket)
            return Tickets(command, in);
    if (command == "chirps")
        return std::to_string(mHost.Chirps()) + " chirps\n";
    // Address 0 is the broadcast and the top bit marks a general poll, which leaves 1 to 127 for a
    // station.
    if (command == "address" && (in >> number) && number >= 1 && number <= 127) {
        mHost.SetAddress(static_cast<uint8_t>(number));
        return "address " + std::to_string(number) + "\n";
    }
    if (command == "keepalive" && (in >> number) && number >= 0) {
        mHost.SetKeepAlive(static_cast<unsigned>(number));
        return std::string();
    }
    if (command == "help")
        return Help();
    if (command == "quit" || command == "exit") {
        // RunScript looks at this flag before each line, so a quit within a script also ends the
        // script.
        mQuit = true;
        return std::string();
    }
    return "? " + text + " (help lists the commands)\n";
}

} // namespace sashost
