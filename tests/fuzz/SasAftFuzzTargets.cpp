/*
 * Sends fuzzed polls through a SAS module with its AFT engine and aborts when an answer, the
 * stored transfer state or the credit breaks a rule. One station is built on first use and shared
 * by the poll targets, so each of them calls Reset before Ask, which puts address and code before
 * the input and returns a copy of the answer. The transfer target goes on with AfterSend and then
 * WorkPass, and compares the credit meter with the history record. The text target needs no
 * station and works on TAFTTransaction alone.
 */
#include "SasAftFuzzTargets.h"

#include "sas/SASMeterIds.h"
#include "sas/TAFTTransaction.h"
#include "sas/TSASAFTEngine.h"
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"
#include "sas/protocol/SASCodec.h"
#include "sas/protocol/TSASMessage.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fuzztargets {

namespace {

// Aborts instead of reporting a test failure, so a broken rule stops a libFuzzer run and the
// replay suite alike, with the rule's name on stderr.
void AftFuzzCheck(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz target: broken: %s\n", what);
    std::abort();
}

// Books into the credit meters as a station would.
class AftFuzzModule : public TSASModule {
public:
    bool AFTPayIn(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int) override
    {
        // The three amounts are booked as one sum into the current credits; the restricted and
        // non-restricted meters are not touched, so the credit meter alone shows the whole
        // transfer.
        return Move(static_cast<int64_t>(c + r + n), before, after);
    }
    bool AFTPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int) override
    {
        return Move(-static_cast<int64_t>(c + r + n), before, after);
    }
    bool AFTExternalBonusAward(const std::string&, uint64_t c, uint64_t r, uint64_t n, uint64_t* before,
                               uint64_t* after, bool, int) override
    {
        return Move(static_cast<int64_t>(c + r + n), before, after);
    }
    // Shared by the pay-in, payout and bonus overrides. A negative delta is a payout: with 1000
    // credits and -300 it reports 1000 before and 700 after, and stores 700.
    bool Move(int64_t delta, uint64_t* before, uint64_t* after)
    {
        uint64_t credits = 0;
        GetStateStore()->MeterGet(SASMeterIds::CurrentCredits, &credits, 0);
        // Has to come before the sum below: a payout above the credit would turn negative there
        // and wrap to a huge unsigned meter value.
        AftFuzzCheck(delta >= 0 || credits >= static_cast<uint64_t>(-delta), "a payout never exceeds the credit");
        *before = credits;
        *after = static_cast<uint64_t>(static_cast<int64_t>(credits) + delta);
        GetStateStore()->MeterSet(SASMeterIds::CurrentCredits, *after, 0);
        return true;
    }
};

// One module, channel and engine for the whole process (the application holds the parameters).
struct AftFuzzStation {
    AftFuzzStation()
    {
        MyUtils::SetCommandRunner(&commands);
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal. It returns null on failure, and /tmp itself then serves as the
        // store.
        char pattern[] = "/tmp/sas-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        app = new stationtest::GameTestApp();
        SASMeterIds::AssignStationCounters();
        module = new AftFuzzModule();
        module->Register(app, "SAS1", nullptr);
        module->SetStoreDirectory(made != nullptr ? made : "/tmp");
        channel = new TSASChannel(module);
        // Must match the address byte Ask puts at the head of each poll and the one the targets
        // expect in the answers.
        channel->Settings().address = 1;
        module->SetAFTEngine(std::make_unique<TSASAFTEngine>(*module, false));
    }
    // The same parameters and meters before every input.
    void Reset(uint64_t credits)
    {
        // Whatever one input may change here is put back for the next, so a failing input fails on
        // its own too. AFT_CURRENT back at 0 is also what lets the transfer target look for its
        // booking at history position 1.
        static const std::pair<const char*, const char*> kParams[] = {
            {"AFT_SUPPORTED", "1"},          {"AFT_INHOUSE_ENABLED", "1"},       {"AFT_BONUS_ENABLED", "1"},
            {"AFT_RESTRICTED_ENABLED", "1"}, {"AFT_NONRESTRICTED_ENABLED", "1"}, {"AFT_ASSET_NUMBER", "1"},
            {"AFT_CURRENT", "0"},            {"AFT_CURRENT_TRANSACTION", ""},    {"AFT_TRANSFER_STATUS", "0"},
            {"AFT_TRANSFER_FLAGS", "0"},     {"AFT_IN_LIMIT", "0"},              {"AFT_MAX_PAY_OUT", "0"},
            {"MAX_CREDITS", "100000"},       {"AFT_WIN_CREDITS_TO_PAY", "0"},    {"AFT_REGISTRATION_STATUS", "1"},
            {"AFT_REGISTRATION_KEY", ""},    {"PREV_RESTRICTED_EXPIRATION", ""}, {"PREV_POOL_ID", "0"},
            {"AFT_AUTO_CASHOUT", "0"},       {"AFT_AUTO_CASHOUT_STATE", "0"},    {"BILL_CURRENCY", "EUR"}};
        for (const auto& [name, value] : kParams)
            module->CreateParam(name, value, true, 1);
        module->GetStateStore()->SetCreditValue(1);
        module->GetStateStore()->MeterSet(SASMeterIds::CurrentCredits, credits, 0);
        module->GetStateStore()->MeterSet(SASMeterIds::CurrentRestrictedCredits, 0, 0);
        module->GetStateStore()->MeterSet(SASMeterIds::CurrentNonRestrictedCredits, 0, 0);
    }
    uint64_t Credits()
    {
        uint64_t v = 0;
        module->GetStateStore()->MeterGet(SASMeterIds::CurrentCredits, &v, 0);
        return v;
    }
    std::string Param(const char* name)
    {
        std::string text;
        module->GetParamText(name, &text);
        return text;
    }
    // The module's answer to address 1, code and the bytes after them.
    std::vector<uint8_t> Ask(uint8_t code, const uint8_t* body, size_t size, sas::TSASMessage* answer)
    {
        // The body is cut so that the two head bytes and the body stay one byte short of the
        // message's capacity. No CRC is worked out for the poll: its last bytes are whatever the
        // input holds.
        sas::TSASMessage poll;
        const uint8_t head[2] = {0x01, code};
        poll.AppendBytes(head, 2);
        poll.AppendBytes(body, static_cast<int>(std::min<size_t>(size, sas::TSASMessage::kCapacity - 3)));
        answer->Clear();
        module->Answer(poll, *answer, *channel);
        AftFuzzCheck(answer->Length() <= sas::TSASMessage::kCapacity, "an answer within 256 bytes");
        // A copy, so a target can still check these bytes after it has passed the message itself
        // on to AfterSend.
        return std::vector<uint8_t>(answer->Data(), answer->Data() + answer->Length());
    }

    // SetCommandRunner is given this member's address. The station is never deleted, so that
    // address stays valid to the end of the process.
    MyUtils::RecordingCommandRunner commands;
    stationtest::GameTestApp* app = nullptr;
    AftFuzzModule* module = nullptr;
    TSASChannel* channel = nullptr;
};

AftFuzzStation& Station()
{
    // Made once and kept to the end of the process: the parameters live in its application. Its
    // module's threads (the ROM signature's pass a long poll starts) are still ended and joined at
    // exit, before the thread sanitizer looks for threads nobody joined.
    static AftFuzzStation* station = [] {
        auto* made = new AftFuzzStation();
        // atexit takes a plain function pointer, so the lambda cannot capture the new station and
        // fetches it through Station() instead.
        std::atexit([] { Station().module->Stop(); });
        return made;
    }();
    return *station;
}

// The CRC covers everything before the last two bytes and is sent low byte first: 0x1234 ends the
// answer as 34 12. Four bytes are the least that hold address, code and CRC.
bool FramedWithCrc(const std::vector<uint8_t>& a)
{
    if (a.size() < 4)
        return false;
    const uint16_t crc = sas::SASCrc16(a.data(), a.size() - 2);
    return a[a.size() - 2] == (crc & 0xFF) && a[a.size() - 1] == (crc >> 8);
}

} // namespace

int SasResponders(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    AftFuzzStation& s = Station();
    s.Reset(1000);
    sas::TSASMessage answer;
    const std::vector<uint8_t> a = s.Ask(data[0], data + 1, size - 1, &answer);
    if (a.empty())
        return 0;
    // 0x81 is address 1 with its top bit set; one byte has no room for a code or CRC, so the
    // framing checks below do not apply.
    if (a.size() == 1) {
        AftFuzzCheck(a[0] == 0x01 || a[0] == 0x81, "a one-byte answer is the station's ACK or NACK");
        return 0;
    }
    // The checks below name only the broken rule, so the answer's bytes are printed first, before
    // one of them aborts.
    if (a[0] != 0x01 || a[1] != data[0] || !FramedWithCrc(a)) {
        std::fprintf(stderr, "fuzz target: the answer to code %02x:", data[0]);
        for (uint8_t b : a)
            std::fprintf(stderr, " %02x", b);
        std::fprintf(stderr, "\n");
    }
    AftFuzzCheck(a[0] == 0x01, "an answer starts with the station's address");
    AftFuzzCheck(a[1] == data[0], "an answer carries the poll's code");
    AftFuzzCheck(FramedWithCrc(a), "an answer ends with its CRC");
    return 0;
}

int SasAftTransferPoll(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    AftFuzzStation& s = Station();
    // The first byte sets the starting credit in steps of 100: 5 gives 500, and 255 gives 25500,
    // still below the MAX_CREDITS of 100000.
    const uint64_t credits = static_cast<uint64_t>(data[0]) * 100;
    s.Reset(credits);
    sas::TSASMessage answer;
    const std::vector<uint8_t> a = s.Ask(0x72, data + 1, size - 1, &answer);
    // Repeats the cut made in Ask to get the length of the poll as sent. An input of two bytes
    // leaves one for the body and so a poll of three, too short to reach the transfer code in its
    // fourth byte.
    const size_t pollLength = std::min<size_t>(size - 1, sas::TSASMessage::kCapacity - 3) + 2;
    if (pollLength < 4) {
        AftFuzzCheck(a.empty(), "a poll without a transfer code gets no answer");
        return 0;
    }
    AftFuzzCheck(a.size() >= 7 && a[0] == 0x01 && a[1] == 0x72, "a transfer poll is answered");
    // Five bytes are not counted: address, code, the length byte itself and the two CRC bytes. The
    // shortest answer accepted, 7 bytes, therefore says 2.
    AftFuzzCheck(a[2] == a.size() - 5, "the length byte counts the fields");
    AftFuzzCheck(FramedWithCrc(a), "the answer ends with its CRC");
    // The answer alone changes nothing yet: AfterSend is what moves a pending transfer (0x40) to
    // state 1, and WorkPass then has to bring it to 2 or back to 0. WorkPass called first would
    // find nothing committed.
    s.module->AfterSend(answer, *s.channel);
    const std::string state = s.Param("AFT_TRANSFER_STATUS");
    AftFuzzCheck(state == (a[4] == 0x40 ? "1" : "0"), "only a pending answer commits");
    s.module->AFT()->WorkPass();
    const std::string after = s.Param("AFT_TRANSFER_STATUS");
    AftFuzzCheck(after == "0" || after == "2", "a processed transfer is ended");
    AftFuzzCheck(s.Param("AFT_CURRENT_TRANSACTION").empty(), "nothing stays in progress");
    // The credit moved by exactly what the history says was booked.
    TAFTTransaction booked;
    int64_t expected = static_cast<int64_t>(credits);
    // The credit may differ from the start only if the answer was pending, a first history record
    // exists and its status is 0x00 or 0x01. In all other cases the starting credit must still be
    // there.
    if (a[4] == 0x40 && s.Param("AFT_CURRENT") == "1" && s.module->AFT()->GetTransaction(1, booked) &&
        booked.transferStatus <= 0x01) {
        const auto total = static_cast<int64_t>(booked.TotalAmount());
        // Types 0x80 and 0x90 take credit away, the others add it: from 500 credits, a total of
        // 200 must leave 300 with type 0x80 and 700 with type 0x00.
        expected += booked.transferType == 0x80 || booked.transferType == 0x90 ? -total : total;
    }
    AftFuzzCheck(static_cast<int64_t>(s.Credits()) == expected, "the credit moved as the history says");
    return 0;
}

int SasAftRegistrationPoll(const uint8_t* data, size_t size)
{
    AftFuzzStation& s = Station();
    s.Reset(0);
    sas::TSASMessage answer;
    // Unlike the transfer target, no byte is set aside for parameters: the whole input is the
    // body, and an empty one sends address and code alone.
    const std::vector<uint8_t> a = s.Ask(0x73, data, size, &answer);
    if (a.empty())
        return 0;
    // 34 bytes are the 29 counted ones plus address, code, length byte and CRC. The POS ID checked
    // below is the last field, bytes 28 to 31, just ahead of the CRC.
    AftFuzzCheck(a.size() == 34 && a[0] == 0x01 && a[1] == 0x73 && a[2] == 29, "the registration answer's size");
    AftFuzzCheck(FramedWithCrc(a), "the answer ends with its CRC");
    AftFuzzCheck(std::all_of(a.begin() + 28, a.begin() + 32, [](uint8_t b) { return b == 0; }), "POS ID 0");
    const std::string key = s.Param("AFT_REGISTRATION_KEY");
    AftFuzzCheck(key.empty() || key.size() == 40, "a stored key is 40 characters");
    return 0;
}

int SasAftLockPoll(const uint8_t* data, size_t size)
{
    AftFuzzStation& s = Station();
    // The first byte does double duty: it is the starting credit and also the first byte of the
    // poll's body.
    s.Reset(size > 0 ? data[0] : 0);
    sas::TSASMessage answer;
    const std::vector<uint8_t> a = s.Ask(0x74, data, size, &answer);
    // Done before the early return, because Reset restores parameters and meters only and a lock
    // left in the engine would reach the next input. The answer was copied before this, so the
    // checks below still see the poll's own result.
    s.module->AFT()->CancelLock();
    s.module->AFT()->WorkPass();
    if (a.empty())
        return 0;
    AftFuzzCheck(a.size() == 40 && a[0] == 0x01 && a[1] == 0x74 && a[2] == 35, "the lock answer's size");
    AftFuzzCheck(FramedWithCrc(a), "the answer ends with its CRC");
    AftFuzzCheck(a[11] == 0x46, "the history's size");
    return 0;
}

int SasAftTransactionText(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TAFTTransaction record;
    if (!TAFTTransaction::Parse(record, text))
        return 0;
    // The comparison starts from the formatted text and not from the input, since an accepted
    // input need not be written the way Format writes it.
    const std::string formatted = record.Format();
    TAFTTransaction again;
    AftFuzzCheck(TAFTTransaction::Parse(again, formatted), "a formatted record parses");
    AftFuzzCheck(again.Format() == formatted, "format and parse round trip");
    AftFuzzCheck(again.transactionId == record.transactionId, "the transaction ID is kept whole");
    (void)record.TotalAmount();
    (void)record.Describe([](uint64_t cents) { return std::to_string(cents); });
    return 0;
}

} // namespace fuzztargets
