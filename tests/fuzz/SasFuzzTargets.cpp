/*
 * Feeds fuzzed bytes to the SAS protocol helpers, with no module or station behind them, and
 * aborts at the first broken rule. The targets share no state: each builds its own framer,
 * messages or queue from the input, and some take an address, a number or a field width from the
 * leading bytes. Many checks compare two routes to one result, such as bytes out against bytes in,
 * a stored form parsed again, or a number read back from its digits.
 */
#include "SasFuzzTargets.h"

#include "sas/protocol/SASAnswers.h"
#include "sas/protocol/SASCodec.h"
#include "sas/protocol/SASPollTable.h"
#include "sas/protocol/TSASFramer.h"
#include "sas/protocol/TSASMessage.h"
#include "support/sas/SasHostCodec.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzztargets {

namespace {
void SasCheck(bool ok, const char* what)
{
    if (ok)
        return;
    std::fprintf(stderr, "fuzz target: broken: %s\n", what);
    std::abort();
}
} // namespace

int SasFramer(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> fed, out;
    size_t messages = 0;
    // Runs when the framer closes a message, and joins the messages again so that the result can
    // be compared with what was fed.
    sas::TSASFramer framer([&](sas::TSASMessage& m) {
        SasCheck(!m.Empty() && m.Length() <= sas::TSASMessage::kCapacity, "message size");
        // A message closed before the gap is complete, or full.
        ++messages;
        out.insert(out.end(), m.Data(), m.Data() + m.Length());
    });
    uint32_t tick = 1000;
    for (size_t i = 0; i < size; ++i) {
        // A 0xFF is an instruction here and not data: the next byte is the time in ticks to let
        // pass. 01 FF 0A 80 feeds 01, moves the clock by 10, checks the gap and feeds 80. A 0xFF
        // at the very end has no byte after it and is fed as it is.
        if (data[i] == 0xFF && i + 1 < size) {
            tick += data[++i];
            framer.CheckGap(tick);
            continue;
        }
        framer.Feed(data[i], tick);
        fed.push_back(data[i]);
    }
    // Moves the clock just past the gap, so a message still open is closed and counted before the
    // totals are compared.
    framer.CheckGap(tick + sas::TSASFramer::kGapMs + 1);
    SasCheck(!framer.Pending(), "the gap closes every message");
    SasCheck(out == fed, "every byte comes out once, in order");
    SasCheck(messages <= fed.size(), "no empty message");

    // The same stream as a port that marks the wake-up bit delivers it: messages start at marked
    // bytes, nothing comes out that was not fed, and broken messages and noise are counted.
    size_t marked = 0, wakeMessages = 0, wakeBytes = 0;
    sas::TSASFramer wake(
        [&](sas::TSASMessage& m) {
            SasCheck(!m.Empty() && m.Length() <= sas::TSASMessage::kCapacity, "wake-up message size");
            ++wakeMessages;
            wakeBytes += static_cast<size_t>(m.Length());
        },
        sas::TSASFramer::Mode::WakeUp);
    for (size_t i = 0; i < fed.size(); ++i) {
        if (i + 2 < fed.size() && fed[i] == 0xFF && fed[i + 1] == 0x00)
            ++marked;
        wake.Feed(fed[i], 1000);
    }
    wake.CheckGap(1000 + sas::TSASFramer::kGapMs + 1);
    SasCheck(wakeBytes + wake.StrayBytes() <= fed.size(), "no byte made up");
    SasCheck(wakeMessages <= marked + fed.size() / sas::TSASMessage::kCapacity, "messages start at marked bytes");
    return 0;
}

int SasClassify(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte gives the station's address in its lower seven bits; the rest, up to 255
    // bytes, is the message to classify.
    const uint8_t address = static_cast<uint8_t>(data[0] & 0x7F);
    sas::TSASMessage m;
    m.AppendBytes(data + 1, static_cast<int>(std::min<size_t>(size - 1, 255)));
    using T = sas::TSASMessage::Target;
    const bool sync = m.IsSyncPoll(), general = m.IsGeneralPoll(address), longPoll = m.IsLongPoll(address);
    SasCheck(!(sync && general) && !(sync && longPoll) && !(general && longPoll), "one kind at most");
    // Without a target the question covers both this station and others, so it must agree with the
    // two narrower answers taken together. The long poll check below follows the same rule.
    SasCheck(general == (m.IsGeneralPoll(address, T::This) || m.IsGeneralPoll(address, T::Other)), "general poll");
    SasCheck(longPoll == (m.IsLongPoll(address, T::This) || m.IsLongPoll(address, T::Other)), "long poll");
    SasCheck(!m.IsLongPoll(address, T::Broadcast) || m.IsLongPoll(address, T::Other) || address == 0, "broadcast");
    if (m.IsComplete()) {
        SasCheck(sync || general || longPoll, "complete is a poll");
        if (longPoll) {
            const sas::TSASPollInfo& info = sas::SASPollInfo(static_cast<uint8_t>(m.Code()));
            SasCheck(info.type != ' ', "a complete long poll is known");
            // A positive table length is the whole message. Otherwise the third byte counts the
            // data, and five more are address, code, that byte and the CRC: a count of 2 makes 7
            // bytes.
            SasCheck(info.length > 0 ? m.Length() == info.length : m.Length() == m.ByteAt(2) + 5, "its length");
        }
    }
    SasCheck(longPoll || m.PollType() == ' ', "type of a long poll only");
    (void)m.HexDump();
    (void)m.IsCrcOk();
    return 0;
}

int SasExceptionText(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::deque<sas::ExceptionEntry> queue = sas::ParseExceptions(text);
    for (const sas::ExceptionEntry& e : queue)
        SasCheck(e.code != 0 && e.data.size() < 256, "an entry has a code and bounded data");
    // Starts as true, so the check further down passes only if ParseExceptions itself clears it.
    bool damaged = true;
    SasCheck(sas::ParseExceptions(sas::SerializeExceptions(queue), &damaged) == queue, "stored form round trip");
    SasCheck(!damaged, "what we store is never damaged");
    return 0;
}

// Eight bytes make the number, high byte first, the ninth gives a field width of 0 to 11 bytes,
// and the rest fills the message beforehand so that fields also meet its end.
int SasCodecs(const uint8_t* data, size_t size)
{
    if (size < 9)
        return 0;
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | data[i];
    const int n = data[8] % 12;
    sas::TSASMessage m;
    m.AppendBytes(data + 9, static_cast<int>(std::min<size_t>(size - 9, 250)));
    const int before = m.Length();
    const bool fit = m.AppendBCD(value, n);
    // With 250 bytes already there, a width of 5 fits and 6 is refused, since the total must stay
    // below 256. A width of 0 always succeeds.
    SasCheck(fit == (n <= 0 || before + n < 256), "BCD room");
    if (fit && n > 0) {
        // A field of n bytes keeps the lowest 2n digits: 123456 in two bytes reads back as 3456.
        // The power stops at 10^19, the largest that fits 64 bits, so widths of 10 and 11 skip the
        // number check and are covered by the digit text below.
        uint64_t mod = 1;
        for (int i = 0; i < 2 * n && i < 19; ++i)
            mod *= 10;
        if (2 * n <= 19)
            SasCheck(m.ReadBCD(before, n) == value % mod, "BCD round trip");
        std::string digits;
        SasCheck(m.ReadBCDText(before, n, &digits), "BCD text");
        sas::TSASMessage again;
        SasCheck(again.AppendBCDText(digits, n), "BCD text back");
        SasCheck(std::equal(again.Data(), again.Data() + n, m.Data() + before), "same bytes");
    }
    std::string hex;
    // Either conversion may refuse, and that is no error; only when both succeed must the bytes
    // match.
    if (m.ReadHexText(0, m.Length(), &hex)) {
        sas::TSASMessage back;
        if (back.AppendDigitPairs(hex, static_cast<int>(hex.size())))
            SasCheck(back.Length() == m.Length() && std::equal(back.Data(), back.Data() + back.Length(), m.Data()),
                     "nibble text round trip");
    }
    (void)sas::SASCrc16(data, size);
    return 0;
}

int SasHostAnswer(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // One byte carries two settings: 0x81 means address 1 and an answer to a general poll, 0x01
    // the same address and a long poll.
    const uint8_t address = static_cast<uint8_t>(data[0] & 0x7F);
    const bool general = (data[0] & 0x80) != 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    const sashost::Answer a = sashost::ParseAnswer(bytes, address, general);
    SasCheck(a.bytes == bytes, "the bytes are kept");
    SasCheck((a.kind == sashost::Answer::Kind::None) == bytes.empty(), "no answer only without bytes");
    // bytes[0] can be read here because the check above has already tied an empty answer to the
    // kind None.
    if (a.kind == sashost::Answer::Kind::Framed || a.kind == sashost::Answer::Kind::RealTime)
        SasCheck(sashost::CrcHolds(bytes) && bytes[0] == address, "a framed answer is checked");
    (void)sashost::KindName(a.kind);
    return 0;
}

} // namespace fuzztargets
