// sas-host's checks of what a casino host trips on: broadcasts (never answered), AFT cancel and a
// transfer reconciled against the credit the host reads at once, real-time-only exceptions, the
// game identity, the ROM signature, line noise and fragments, the answer times; and the script
// language around them (expect, script, summary). The host's code shares nothing with the station's.
#include "support/sas/SasHostCommands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace sashost {
namespace {

std::string Hex2(uint8_t b)
{
    return Hex({b});
}

// Stops at the end of bytes, so a field that runs past a short answer comes out shorter instead of
// being read beyond it. Bytes outside 0x20 to 0x7E show as '.', which keeps control characters out
// of a report.
std::string Ascii(const std::vector<uint8_t>& bytes, size_t at, size_t n)
{
    std::string out;
    for (size_t i = at; i < at + n && i < bytes.size(); ++i)
        out += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
    return out;
}

// The transfer statuses a host reports in words.
std::string AftStatusWord(uint8_t status)
{
    // A status without a case of its own falls to "refused". The callers print the hexadecimal
    // status beside the words, so the exact code is not lost.
    switch (status) {
    case 0x00: return "full transfer successful";
    case 0x01: return "partial transfer successful";
    case 0x40: return "pending";
    case 0x80: return "cancelled by host";
    case 0x87: return "unable to transfer at this time";
    case 0xC1: return "unsupported transfer code";
    case 0xFF: return "no transfer information";
    default: return "refused";
    }
}

// Sorts its own copy, so the caller's list keeps its order. The index is size * percent / 100,
// capped at the last element: of 200 times p99 is index 198, and p100 would be index 200 and
// becomes 199, the longest time. An empty list gives -1.
int Percentile(std::vector<int> us, int percent)
{
    if (us.empty())
        return -1;
    std::sort(us.begin(), us.end());
    return us[std::min(us.size() - 1, us.size() * static_cast<size_t>(percent) / 100)];
}

// Cuts to one decimal without rounding: 12345 us gives 12 and 345 / 100 = 3, so "12.3 ms".
std::string Ms(int us)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d ms", us / 1000, us % 1000 / 100);
    return text;
}

} // namespace

// Returns an empty string on success and the problem in words otherwise. *cents is written in both
// cases, with -1 for an answer that is not a framed one of 40 bytes or whose five amount bytes are
// not BCD. The answer is acknowledged before it is judged, so a caller can go straight on to its
// next poll.
std::string HostShell::CashableCents(long long* cents)
{
    const Answer a = mHost.LongPoll(0x74, {0xFF, 0x00, 0x00, 0x00}, true);
    mHost.Ack();
    *cents = a.kind == Answer::Kind::Framed && a.bytes.size() == 40 ? BcdNumber(a.bytes, 12, 5) : -1;
    return *cents < 0 ? "0x74: " + Describe(a) : std::string();
}

// Each branch reads its arguments within its own condition. When one is absent or out of range the
// condition fails, no later name matches, and the last line points to the help. Arguments that are
// present but malformed mostly get a "?" line of their own.
std::string HostShell::Checks(const std::string& command, std::istream& in)
{
    std::string word;
    long long number = 0;
    if (command == "bcastread" && (in >> word)) {
        std::vector<uint8_t> code;
        if (!ParseHex(word, &code) || code.size() != 1)
            return "? bcastread takes CODE (hex)\n";
        // Address 0 and the code go out as two bare bytes without a CRC, in the form of a read
        // poll.
        return "broadcast read " + Hex2(code[0]) + ": " + Describe(mHost.Raw({0x00, code[0]})) + "\n";
    }
    if (command == "bcastbad" && (in >> word)) {
        std::vector<uint8_t> code, data;
        std::string rest;
        std::getline(in, rest);
        // The data is optional: an empty rest of the line parses to no bytes and counts as valid.
        if (!ParseHex(word, &code) || code.size() != 1 || !ParseHex(rest, &data))
            return "? bcastbad takes CODE [HEX..]\n";
        data.insert(data.begin(), {0x00, code[0]});
        AppendCrc(data);
        // The CRC is computed correctly first and then one of its bytes is inverted. All eight
        // bits of that byte differ, so the CRC cannot hold by chance whatever the data is.
        data.back() ^= 0xFF;
        return "broadcast " + Hex2(code[0]) + " with a bad CRC: " + Describe(mHost.Raw(data)) + "\n";
    }
    if (command == "aftcancel") {
        // The cancel names no transaction: the transfer code alone (length 1).
        const Answer a = mHost.LongPoll(0x72, {0x01, 0x80}, true);
        mHost.Ack();
        // A framed answer is only known to have four bytes, so the length has to be checked before
        // the position (byte 3) and the status (byte 4) are read.
        if (a.kind != Answer::Kind::Framed || a.bytes.size() < 8)
            return "aft cancel: " + Describe(a) + "\n";
        return "aft cancel: position " + std::to_string(a.bytes[3]) + ", status " + Hex2(a.bytes[4]) + " (" +
               AftStatusWord(a.bytes[4]) + ")\n";
    }
    std::string id;
    // 9999999999 is the largest amount that five BCD bytes hold. The last word is the waiting
    // time; it is kept as text because the timeout report prints it again.
    if (command == "aftreconcile" && (in >> number >> id >> word) && number > 0 && number <= 9999999999LL &&
        !id.empty() && id.size() <= 20) {
        const int waitMs = std::atoi(word.c_str());
        long long before = -1, after = -1;
        // The credit has to be read before the transfer is sent, as this is the amount that the
        // later reading is compared with. If it cannot be read, no transfer is started.
        std::string problem = CashableCents(&before);
        if (!problem.empty())
            return "aft reconcile " + id + ": " + problem + "\n";
        const Answer request = mHost.LongPoll(0x72, TransferData(0x00, 0x00, number, 0, 0, id), true);
        mHost.Ack();
        if (request.kind != Answer::Kind::Framed || request.bytes.size() < 7)
            return "aft reconcile " + id + ": " + Describe(request) + "\n";
        uint8_t status = request.bytes[4];
        std::string out;
        // Only a pending transfer needs the wait. With another status the station has already
        // decided, and the credit is read straight away in the else branch.
        if (status == 0x40) {
            // Until the station reports the transfer complete; then at once what the host reads.
            bool complete = false;
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
            while (!complete && std::chrono::steady_clock::now() < end) {
                const Answer a = mHost.GeneralPoll();
                if (a.kind == Answer::Kind::Exception && a.code != 0)
                    mHost.Ack();
                // Exception 0x69 ends the loop without a call of AnswerStationRequests. Other
                // answers are passed to it, so a request that the station makes during the wait
                // does not hold up the transfer.
                complete = a.kind == Answer::Kind::Exception && a.code == 0x69;
                if (!complete) {
                    out += AnswerStationRequests(a);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
            if (!complete)
                return out + "aft reconcile " + id + ": no transfer-complete exception within " + word + " ms\n";
            // The credit is read before the interrogation, directly after the completion was
            // heard. Asked the other way round, the station would have one more exchange in which
            // to update its credit, and a late update would go unnoticed.
            problem = CashableCents(&after);
            const Answer query = mHost.LongPoll(0x72, {0x02, 0xFF, 0x00}, true);
            mHost.Ack();
            // The same bound as in TransferRecord: a shorter answer carries no transfer, so its
            // status byte would say nothing about this one.
            if (query.kind != Answer::Kind::Framed || query.bytes.size() < 13)
                return out + "aft reconcile " + id + ": interrogation " + Describe(query) + "\n";
            // The pending status of the request is replaced by the final one, which decides below
            // what the credit must show.
            status = query.bytes[4];
        } else {
            problem = CashableCents(&after);
        }
        if (!problem.empty())
            return out + "aft reconcile " + id + ": " + problem + "\n";
        const bool booked = status == 0x00 || status == 0x01;
        const long long moved = after - before;
        // With 5000 cents before and a request of 2500, status 00 holds only at 7500 after (moved
        // 2500). Status 87 holds only at 5000 (moved 0), so a refused transfer that changed the
        // credit is reported too.
        const bool holds = booked ? moved == number : moved == 0;
        return out + "aft reconcile " + id + ": status " + Hex2(status) + " (" + AftStatusWord(status) +
               "), cashable " + std::to_string(before) + " -> " + std::to_string(after) + " cents: " +
               (holds ? (booked ? "holds (the credit shows the transfer)" : "holds (refused, nothing moved)")
                      : "MISSING (the credit does not show what the status says)") +
               "\n";
    }
    if (command == "romsig" && (in >> word)) {
        std::vector<uint8_t> seed;
        if (!ParseHex(word, &seed) || seed.size() != 2)
            return "? romsig takes SEED (4 hex digits) [FILE]\n";
        std::string file;
        in >> file;
        // Seed and signature are binary, least significant byte first.
        const uint16_t value = static_cast<uint16_t>(seed[0] << 8 | seed[1]);
        Answer a;
        int polls = 0;
        // A machine computes the signature over its program first: asked again for up to 30 s.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Only silence is asked again. Another kind of answer, a garbled one or a bad CRC
        // included, ends the loop and is judged below, so a faulty answer is reported and not
        // hidden by a retry.
        while (std::chrono::steady_clock::now() < end) {
            ++polls;
            a = mHost.LongPoll(0x21, {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)}, true);
            mHost.Ack();
            if (a.kind != Answer::Kind::None)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));   // the machine may still be computing
        }
        // Six bytes are the address, the code, two of signature and two of CRC. If the time ran
        // out, the last answer is still the empty one and the report says "no answer" with the
        // count of polls.
        if (a.kind != Answer::Kind::Framed || a.bytes.size() != 6)
            return "rom signature (seed " + word + "): " + Describe(a) + " after " + std::to_string(polls) + " polls\n";
        const uint16_t signature = static_cast<uint16_t>(a.bytes[2] | a.bytes[3] << 8);
        char text[96];
        std::snprintf(text, sizeof text, "rom signature %04x (seed %04x, %d polls)", signature, value, polls);
        std::string out = text;
        if (!file.empty()) {
            std::ifstream image(file, std::ios::binary);
            if (!image)
                return out + "; " + file + " cannot be read\n";
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(image)), std::istreambuf_iterator<char>());
            // The seed is the start value of the CRC over the whole file, so the same file gives
            // another signature for another seed. An empty file gives the seed itself.
            const uint16_t own = Crc(bytes.data(), bytes.size(), value);
            std::snprintf(text, sizeof text, "%04x", own);
            out += own == signature ? "; matches " + file : "; DIFFERS from " + file + " (" + text + ")";
        }
        return out + "\n";
    }
    if (command == "noise" && (in >> number) && number > 0 && number <= 65536) {
        // A fixed start value makes the noise the same on each run, so a failure can be repeated.
        // A number among the arguments replaces it; the words may come in either order, and of
        // several numbers the last one counts.
        unsigned state = 12345;
        bool polls = false;
        while (in >> word) {
            if (word == "polls")
                polls = true;
            else
                state = static_cast<unsigned>(std::strtoul(word.c_str(), nullptr, 10));
        }
        // With "polls" every byte has its top bit: each is a message of its own (a general poll
        // for some address), the most messages the bytes can make.
        std::vector<uint8_t> bytes;
        for (long long i = 0; i < number; ++i) {
            // A linear congruential generator. The arithmetic is unsigned, so it wraps modulo 2^32
            // by definition and gives the same bytes on each platform with a 32-bit unsigned.
            state = state * 1103515245u + 12345u;
            // Bits 16 to 23 are taken because the low bits of such a generator repeat after short
            // periods: the lowest one merely alternates.
            bytes.push_back(static_cast<uint8_t>((polls ? 0x80 : 0x00) | state >> 16));
        }
        // Noise has no wake-up bit: it goes out as it is, never marked.
        const Answer a = mHost.Frames({}, false, bytes);
        return "noise: " + std::to_string(number) + " bytes sent; " + Describe(a) + "\n";
    }
    if (command == "fragment") {
        std::vector<uint8_t> fragment, code;
        std::string rest;
        // Collects the words up to "then". If the line ends without it, word still holds something
        // else, and the check below refuses the command before a byte is sent.
        while (in >> word && word != "then")
            rest += word + " ";
        std::string codeText;
        if (word != "then" || !(in >> codeText) || !ParseHex(rest, &fragment) || fragment.empty() ||
            !ParseHex(codeText, &code) || code.size() != 1)
            return "? fragment takes HEX.. then CODE\n";
        // Both frames are handed over in one call, the fragment first, so the poll follows it with
        // no separate send between them. The report then shows whether the station still found the
        // poll behind the fragment.
        const Answer a = mHost.Frames({fragment, {mHost.Address(), code[0]}});
        mHost.Ack();
        return "fragment " + Hex(fragment) + " then " + Hex2(code[0]) + ": " + Describe(a) + "\n";
    }
    if (command == "games")
        return GameIdentity();
    if (command == "watch" && (in >> number) && number >= 0) {
        // "until TEXT": the watch ends early once what it heard holds TEXT ("rt 88").
        std::string until;
        if (in >> word) {
            // The rest of the line is taken as one text, so it may hold spaces. Another word than
            // "until", or no text after it, is refused.
            if (word != "until" || !std::getline(in >> std::ws, until) || until.empty())
                return "? watch takes MS [until TEXT]\n";
        }
        std::string heard, out;
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::milliseconds(number);
        while (std::chrono::steady_clock::now() < end) {
            const Answer a = mHost.GeneralPoll();
            // Code 0 means that there is nothing to report; it is neither noted nor acknowledged.
            if ((a.kind == Answer::Kind::Exception || a.kind == Answer::Kind::RealTime) && a.code != 0) {
                mHost.Ack();
                // The mark keeps the two kinds apart: exception 11 followed by real-time event 88
                // is kept as " 11 rt 88". "until rt 88" therefore waits for the real-time event,
                // while "until 88" is also met by the plain exception.
                heard += (a.kind == Answer::Kind::RealTime ? " rt " : " ") + Hex2(a.code);
                out += AnswerStationRequests(a);
                if (!until.empty() && heard.find(until) != std::string::npos)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        // The last poll and its pause can run past the end, so the time is capped at the MS asked
        // for. It is shorter only when "until" ended the watch.
        const long long took = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::min(std::chrono::steady_clock::now(), end) - start)
                                   .count();
        return out + "exceptions heard in " + std::to_string(took) + " ms:" + (heard.empty() ? " none" : heard) + "\n";
    }
    if (command == "latency" && (in >> number) && number > 0 && number <= 100000) {
        std::vector<int> us;
        long long asked = 0;
        mHost.Sync();
        for (long long i = 0; i < number; ++i) {
            // Even rounds send a read poll and odd rounds a general poll, so neighbouring polls
            // differ and both kinds weigh equally in the percentiles.
            const bool read = i % 2 == 0;
            const Answer a = read ? mHost.LongPoll(0x1A) : mHost.GeneralPoll();
            ++asked;
            // A poll without an answer has -1 here and is left out. The percentiles cover only
            // answered polls, and the two counts in the report show how many are missing.
            if (a.us >= 0)
                us.push_back(a.us);
            if (read || (a.kind == Answer::Kind::Exception && a.code != 0))
                mHost.Ack();
        }
        return "latency: " + std::to_string(asked) + " polls, " + std::to_string(us.size()) + " answered, p50 " +
               Ms(Percentile(us, 50)) + ", p99 " + Ms(Percentile(us, 99)) + ", max " + Ms(Percentile(us, 100)) + "\n";
    }
    if (command == "lockburst" && (in >> number) && number > 0 && number <= 100000) {
        // Back to back, as a host in a hurry sends them: each poll acknowledges the answer to the
        // one before, being another poll. A poll that got no answer is sent again (at most twice more),
        // as a host does: the station carries out a lock or an enable once more to the same end.
        std::vector<int> us;
        long long acknowledged = 0, again = 0;
        const auto start = std::chrono::steady_clock::now();
        // Even rounds send 0x01 and odd ones 0x02, so three pairs are six polls. The last one is
        // an odd round, which means the burst ends on the enable and not on the lock.
        for (long long i = 0; i < 2 * number; ++i) {
            Answer a;
            // A fresh Answer is of kind None, so the first send is made in any case. The loop goes
            // on only after silence; a negative acknowledge is not sent again and is missing from
            // the acknowledged count.
            for (int send = 0; send < 3 && a.kind == Answer::Kind::None; ++send) {
                again += send > 0;
                a = mHost.LongPoll(i % 2 == 0 ? 0x01 : 0x02, {}, true);
            }
            acknowledged += a.kind == Answer::Kind::Ack;
            if (a.us >= 0)
                us.push_back(a.us);
        }
        // The last answer has no next poll in the burst to acknowledge it.
        mHost.Ack();
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        return "lock burst: " + std::to_string(number) + " pairs, " + std::to_string(acknowledged) + " of " +
               std::to_string(2 * number) + " acknowledged (" + std::to_string(again) + " sent again) in " +
               std::to_string(ms) + " ms, answers p50 " + Ms(Percentile(us, 50)) + ", max " +
               Ms(Percentile(us, 100)) + "\n";
    }
    return "? " + command + ": see help for its arguments\n";
}

// Collects the identity from separate polls and compares the texts. 0x1F is the reference, and
// each 0x53 answer from game 0 up to the implemented count must give the same text. A failed poll
// shows up in its own line and the reading goes on.
std::string HostShell::GameIdentity()
{
    // Each answer is acknowledged at once, also when the same code follows directly, as in the
    // 0x53 loop.
    auto read = [&](uint8_t code, const std::vector<uint8_t>& data, bool crc) {
        const Answer a = mHost.LongPoll(code, data, crc);
        mHost.Ack();
        return a;
    };
    const Answer count = read(0x51, {}, false), selected = read(0x55, {}, false), enabled = read(0x56, {}, false);
    const Answer machine = read(0x1F, {}, false);
    const Answer version = read(0x54, {}, false);
    std::string out = "games: ";
    const long long implemented = count.kind == Answer::Kind::Framed ? BcdNumber(count.bytes, 2, 2) : -1;
    out += implemented >= 0 ? std::to_string(implemented) + " implemented" : "0x51 " + Describe(count);
    out += selected.kind == Answer::Kind::Framed ? ", selected " + std::to_string(BcdNumber(selected.bytes, 2, 2))
                                                 : ", 0x55 " + Describe(selected);
    if (enabled.kind == Answer::Kind::Framed && enabled.bytes.size() >= 6) {
        out += ", enabled";
        // The count in byte 3 comes from the station, so it is also limited by the length, less
        // the two CRC bytes. With 10 bytes, game 2 ends at index 7, below 8, and is read; a third
        // would end at 9 and is not.
        for (size_t i = 0; i < enabled.bytes[3] && 4 + 2 * i + 1 < enabled.bytes.size() - 2; ++i)
            out += " " + std::to_string(BcdNumber(enabled.bytes, 4 + 2 * i, 2));
    } else {
        out += ", 0x56 " + Describe(enabled);
    }
    out += "\n";
    // The identity as 0x1F and 0x53 both give it: game ID (2), additional ID (3), max bet, paytable
    // (6), base percentage (4), the texts as they are sent (a byte that is no printable character
    // shows as '.'). The denomination is left out: 0x53 gives the player's, 0x1F the machine's.
    auto identityOf = [](const std::vector<uint8_t>& bytes, size_t at) {
        return Ascii(bytes, at, 5) + " max bet " + std::to_string(bytes[at + 6]) + " paytable " +
               Ascii(bytes, at + 10, 6) + " base " + Ascii(bytes, at + 16, 4);
    };
    // 0x1F: game ID (2), additional ID (3), denomination, max bet, group, options (2), paytable (6),
    // base percentage (4).
    std::string machineId;
    if (machine.kind == Answer::Kind::Framed && machine.bytes.size() == 24) {
        machineId = identityOf(machine.bytes, 2);
        out += "machine (0x1f): " + machineId + "\n";
    } else {
        out += "machine (0x1f): " + Describe(machine) + "\n";
    }
    // 0x54: length, SAS version (3), serial number (length - 3).
    if (version.kind == Answer::Kind::Framed && version.bytes.size() >= 8 && version.bytes[2] >= 3 &&
        version.bytes.size() == size_t{version.bytes[2]} + 5) {
        out += "serial (0x54): SAS version " + Ascii(version.bytes, 3, 3) + ", serial \"" +
               Ascii(version.bytes, 6, version.bytes[2] - 3u) + "\"\n";
    } else {
        out += "serial (0x54): " + Describe(version) + "\n";
    }
    bool same = !machineId.empty();
    // If 0x51 gave no number, implemented is -1 and games 0 and 1 are still asked.
    const long long last = std::max(1LL, implemented);
    for (long long game = 0; game <= last; ++game) {
        // 0x53: game (2 BCD), game ID (2), additional ID (3), denomination, max bet, group,
        // options (2), paytable (6), base percentage (4).
        const Answer a = read(0x53,
                              {static_cast<uint8_t>((game / 1000 % 10) << 4 | game / 100 % 10),
                               static_cast<uint8_t>((game / 10 % 10) << 4 | game % 10)},
                              true);
        if (a.kind != Answer::Kind::Framed || a.bytes.size() != 26) {
            out += "game " + std::to_string(game) + " (0x53): " + Describe(a) + "\n";
            same = false;
            continue;
        }
        const std::string identity = identityOf(a.bytes, 4);
        out += "game " + std::to_string(game) + " (0x53): " + identity + "\n";
        same = same && identity == machineId;
    }
    return out + (same ? "identity consistent\n" : "identity DIFFERS between 0x1f and 0x53\n");
}

// Searches the report that Execute kept from the last ordinary command. The checks do not replace
// that report, so several can look at the same one. A failed check prints the whole report, to
// show what was there instead.
std::string HostShell::Expect(const std::string& text, bool present)
{
    ++mChecks;
    const bool found = mLastReport.find(text) != std::string::npos;
    if (found == present)
        return "ok: " + std::string(present ? "" : "no ") + "\"" + text + "\"\n";
    ++mFailed;
    return "FAILED: " + std::string(present ? "expected" : "did not expect") + " \"" + text + "\" in:\n" + mLastReport;
}

std::string HostShell::Summary() const
{
    return "checks: " + std::to_string(mChecks - mFailed) + " passed, " + std::to_string(mFailed) + " failed\n";
}

std::string HostShell::RunScript(const std::string& path)
{
    // A script cannot start another one, which also rules out a script that runs itself without
    // end.
    if (mInScript)
        return "? a script does not run another script\n";
    std::ifstream file(path);
    if (!file)
        return "? cannot read " + path + "\n";
    mInScript = true;
    // The counters run on for the whole session, so the script's share is a difference. From 10
    // checks with 1 failed to 14 with 3 failed, the script had 4: 2 passed and 2 failed.
    const int checks = mChecks, failed = mFailed;
    std::string out, line;
    // A failed check does not stop the script; only the end of the file or a quit does.
    while (std::getline(file, line) && !mQuit)
        out += Execute(line);
    mInScript = false;
    return out + "script " + path + ": " + std::to_string(mChecks - checks - (mFailed - failed)) + " checks passed, " +
           std::to_string(mFailed - failed) + " failed\n";
}

} // namespace sashost
