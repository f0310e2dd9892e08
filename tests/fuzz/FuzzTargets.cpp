/*
 * Feeds arbitrary bytes to the codecs of bill acceptors, I/O boards, ID readers, keyboards, ticket
 * printers and touch panels, and checks rules their results must keep. A stream target pushes the
 * input through a receiver byte by byte, then encodes the frame it took in and compares that with
 * the input bytes it came from. Answer and status targets decode a block and check ranges, sizes
 * and the effects reported; compose targets turn the input into field texts and check the finished
 * output. Where a target needs a mode or several parts, the leading bytes of the input choose
 * them. A broken rule ends the process through Check, while a run that keeps the rules returns 0.
 */
#include "FuzzTargets.h"

#include "drv/bill/codec/EbdsProtocol.h"
#include "drv/bill/codec/Id003Protocol.h"
#include "drv/bill/codec/IctProtocol.h"
#include "drv/bill/codec/SspProtocol.h"
#include "drv/board/codec/BrexaV6Status.h"
#include "drv/board/codec/CntSwBatProtocol.h"
#include "drv/board/codec/EasySerialProtocol.h"
#include "drv/idreader/codec/KnownKeys.h"
#include "drv/idreader/codec/OneWire.h"
#include "drv/idreader/codec/PyritProtocol.h"
#include "drv/input/codec/LombProtocol.h"
#include "drv/keyboard/codec/DunelProtocol.h"
#include "drv/keyboard/codec/KeyDeckFrame.h"
#include "drv/input/codec/GalaxProtocol.h"
#include "drv/input/codec/XorgCalibrationText.h"
#include "drv/ticket/codec/Gen2Protocol.h"
#include "drv/ticket/codec/IthacaProtocol.h"
#include "drv/touch/codec/EloProtocol.h"
#include "drv/touch/codec/MicroTouchProtocol.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fuzztargets {

namespace {
// Takes the rule as a condition that must hold, and what names that rule rather than the failure.
// It aborts instead of returning, so libFuzzer records the input as a crash, and unlike assert it
// still works in a build with NDEBUG.
void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "fuzz target: broken: %s\n", what);
    std::abort();
}
} // namespace

// Checks the ID003 receiver by a round trip: command and data of a received frame are encoded
// again and must give the very bytes that ended at the current position.
int Id003Frames(const uint8_t* data, size_t size)
{
    id003::FrameReceiver receiver;
    for (size_t i = 0; i < size; ++i) {
        const id003::FrameReceiver::Result r = receiver.Feed(data[i]);
        // Being shorter than the smallest frame is the one accepted reason to refuse a length
        // here.
        if (r == id003::FrameReceiver::Result::BadLength) Check(receiver.Length() < id003::kMinFrame, "length refused");
        if (r != id003::FrameReceiver::Result::Frame) continue;
        // Must come before EncodeFrame, because the buffer below holds kMaxFrame bytes and no
        // more.
        Check(receiver.DataSize() <= id003::kMaxData, "data fit a frame");
        // A frame taken in is the frame its command and data make.
        uint8_t again[id003::kMaxFrame];
        const size_t n = id003::EncodeFrame(receiver.Command(), receiver.Data(), receiver.DataSize(), again);
        Check(n == receiver.DataSize() + id003::kMinFrame, "frame length");
        // i is the index of the frame's last byte, so a frame of n bytes starts at i + 1 - n: with
        // n = 5 and i = 7 it starts at 3. The test i + 1 >= n runs first, as the unsigned
        // subtraction would otherwise wrap.
        Check(i + 1 >= n && std::memcmp(again, data + i + 1 - n, n) == 0, "frame bytes as received");
        Check(receiver.Hunting(), "hunting after a frame");
    }
    return 0;
}

// Decodes one status reply, which may be empty, and ties the fields of the result to its kind: a
// banknote has channel 1 to 9, a ticket channel 100 and a barcode, and other kinds leave channel
// and barcode empty.
int Id003Status(const uint8_t* data, size_t size)
{
    const id003::Escrow e = id003::DecodeEscrow(data, size, 18);
    switch (e.kind) {
    case id003::Escrow::Kind::Banknote: Check(e.channel >= 1 && e.channel <= 9, "banknote channel"); break;
    case id003::Escrow::Kind::Ticket:
        // One byte of the reply is not barcode, so a 19-byte reply gives 18 characters, the
        // longest allowed by the limit passed to DecodeEscrow.
        Check(e.channel == 100 && e.barcode.size() <= 18 && e.barcode.size() + 1 == size, "ticket");
        break;
    default: Check(e.channel == 0 && e.barcode.empty(), "no item named"); break;
    }
    // The escrow decoder is run on an empty input too, but data[0] exists only from one byte on.
    if (size > 0) {
        const char* text = id003::RejectReasonText(data[0]);
        // No text is a valid answer for a byte without a reason; 10 is the length of the prefix
        // with its space.
        Check(!text || std::strncmp(text, "Rejecting ", 10) == 0, "reject text");
    }
    return 0;
}

// Treats the input as single bytes without framing: what Decode and BillChannel say of a byte is
// checked for that byte alone.
int IctBytes(const uint8_t* data, size_t size)
{
    bool escrow = false;
    for (size_t i = 0; i < size; ++i) {
        const ict::ByteMeaning m = ict::Decode(data[i]);
        if (m.clearsEscrow) escrow = false;
        if (m.action == ict::Action::Bill) escrow = true;
        const int channel = ict::BillChannel(data[i]);
        Check(channel >= 0 && channel <= 8, "bill channel");
        // Eight byte values, 0x40 to 0x47, stand for bills and must give a channel from 1 to 8; a
        // byte outside them must give 0, which means no bill.
        Check((channel != 0) == (data[i] >= 0x40 && data[i] <= 0x47), "bill-type bytes");
        Check(!m.statusText || std::strlen(m.statusText) < 100, "status text");
    }
    (void)escrow;
    return 0;
}

namespace {
// The codes a decoder hands out for coin and bill channels: an event's code must be one of them.
constexpr int32_t kFuzzCoinCodes[8] = {101, 102, 103, 104, 105, 106, 107, 108};
// The bill codes start at 201 so that they cannot overlap the coin codes: a coin event carrying a
// bill code falls outside 101 to 108 and fails in CheckEffects.
constexpr int32_t kFuzzBillCodes[16] = {201, 202, 203, 204, 205, 206, 207, 208,
                                        209, 210, 211, 212, 213, 214, 215, 216};

// Builds the same context for each run, with a fixed time of day, so that an input gives the same
// result when it is replayed. The context keeps the address of the dialect, so the argument must
// outlive it; a temporary would leave a dangling pointer.
brexav6::DecodeContext FuzzContext(const brexav6::Dialect& dialect = brexav6::kBrexaV6Dialect)
{
    brexav6::DecodeContext c;
    c.dialect = &dialect;
    c.coinCodes = kFuzzCoinCodes;
    c.billCodes = kFuzzBillCodes;
    c.timeOfDay = 3600;
    return c;
}

// Holds the rules shared by status answers and command answers. It must get the same BoardStatus
// object the decoder wrote to, not a copy, because a barcode event is compared by the address of
// the text inside it.
void CheckEffects(const brexav6::Effects& out, const brexav6::BoardStatus& s)
{
    for (const auto& e : out.events) {
        Check(e.index < drvcfg::kBrexaV6Events, "event index");
        if (e.index == drvcfg::BX_COIN) Check(e.data1 >= 101 && e.data1 <= 108, "coin code from the table");
        if (e.index == drvcfg::BX_TICKET_BARCODE)
            Check(e.data1 == reinterpret_cast<intptr_t>(s.barcodeText), "barcode event names the record's text");
    }
    for (const auto& l : out.lines) Check(!l.text.empty(), "log line text");
    // The name must be a bare file name: a slash in it would turn it into a path.
    for (const auto& f : out.files) Check(!f.name.empty() && f.name.find('/') == std::string::npos, "status file name");
    // The terminating NUL must lie within the array, otherwise strlen on this field would read
    // past it.
    Check(std::memchr(s.barcodeText, '\0', sizeof s.barcodeText) != nullptr, "barcode ends inside its field");
    for (int h = 0; h < 2; ++h) {
        const int32_t paid = s.hopperCoinsPaid[h];
        // The counter holds either the marker kPaidNotInStep or a number from kPaidPayoutStart up
        // to 0xFFFF, so the marker is tested by itself and not as part of the range.
        Check(paid == brexav6::kPaidNotInStep || (paid >= brexav6::kPaidPayoutStart && paid <= 0xFFFF), "paid counter");
    }
}
} // namespace

// The first byte chooses the check mode and the rest is the byte stream of the link. An accepted
// frame goes through TakeReply and is then encoded again from the resulting packet.
int BoardLinkFrames(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static constexpr uint8_t kFlags[] = {easyserial::EASYSERIAL_CRC_ARC, easyserial::EASYSERIAL_CRC_KERMIT,
                                         easyserial::EASYSERIAL_NO_CHECK,
                                         easyserial::EASYSERIAL_CRC_ARC | easyserial::EASYSERIAL_NO_RX_CHECK};
    // The remainder makes any first byte a valid choice: 6 % 4 = 2 picks EASYSERIAL_NO_CHECK.
    const uint8_t flags = kFlags[data[0] % std::size(kFlags)];
    const size_t overhead = easyserial::FrameOverhead(flags);
    easyserial::FrameReceiver receiver(easyserial::kBoardAddress, flags);
    for (size_t i = 1; i < size; ++i) {
        const auto r = receiver.Feed(data[i]);
        if (r == easyserial::FrameReceiver::Result::NeedMore) continue;
        // Both a finished frame and a refusal must put the receiver back to looking for a start,
        // or the next frame in the stream would be missed.
        Check(receiver.Hunting(), "hunting after a frame or a refused length");
        if (r == easyserial::FrameReceiver::Result::BadLength) continue;
        const size_t n = receiver.Length();
        // i >= n rather than i + 1 >= n, because index 0 holds the mode byte: a frame of n bytes
        // ending at i starts at i + 1 - n, which must be 1 or more.
        Check(n >= overhead && n <= easyserial::kMaxFrame && i >= n, "frame length");
        Check(std::memcmp(receiver.Frame(), data + i + 1 - n, n) == 0, "frame bytes as received");
        if (r == easyserial::FrameReceiver::Result::BadCheck) {
            // A failed check may be reported only in a mode that verifies received check bytes.
            Check(!(flags & (easyserial::EASYSERIAL_NO_CHECK | easyserial::EASYSERIAL_NO_RX_CHECK)), "check not asked");
            continue;
        }
        // The reply to a request with sequence 7: 0 keeps the request's number and says duplicate.
        easyserial::BoardPacket packet;
        packet.seq = 7;
        bool duplicate = false;
        easyserial::TakeReply(receiver.Frame(), n, flags, packet, &duplicate);
        Check(packet.data.size() == n - overhead, "reply data size");
        // Byte 2 of the frame is its sequence number, and 0 there is what marks a duplicate.
        Check(duplicate == (receiver.Frame()[2] == 0), "duplicate rule");
        Check(packet.seq == (duplicate ? 7 : receiver.Frame()[2]), "reply sequence");
        if (packet.data.size() > easyserial::kMaxData) continue;   // only without check bytes
        // For a duplicate TakeReply left the 7 in place, so the number actually received has to be
        // put back before encoding; otherwise the bytes would differ for sequence 0.
        packet.seq = receiver.Frame()[2];
        uint8_t again[easyserial::kMaxFrame + 1];
        Check(easyserial::EncodeFrame(easyserial::kBoardAddress, flags, packet, again) == n, "frame length again");
        // Without a check on receipt, a frame with wrong check bytes is accepted as well, while
        // EncodeFrame writes correct ones. The last two bytes are therefore left out: of a 10-byte
        // frame, 8 are compared.
        const size_t compared = (flags & easyserial::EASYSERIAL_NO_RX_CHECK) ? n - 2 : n;
        Check(std::memcmp(again, receiver.Frame(), compared) == 0, "frame bytes again");
    }
    return 0;
}

namespace {
// Reads the input as a row of records, each a length byte, a selector byte and that many data
// bytes. Status and the ticket flag live across the records, so one input can drive the decoder
// through a sequence of answers in which later ones depend on earlier ones.
int BoardStatusAnswers(const uint8_t* data, size_t size, const brexav6::Dialect& dialect)
{
    const brexav6::DecodeContext context = FuzzContext(dialect);
    brexav6::BoardStatus status;
    bool ticketInEscrow = false;
    size_t at = 0;
    while (at + 2 <= size) {
        // The length is cut to what is left: a length byte of 200 with 10 bytes remaining gives
        // 10. The loop condition guarantees the two header bytes, so the subtraction cannot wrap.
        const size_t length = std::min<size_t>(data[at], size - at - 2);
        easyserial::BoardPacket reply;
        const uint8_t selector = data[at + 1];
        // The low two bits choose the answer: 1 gives an admin key event, 2 uses the selector
        // itself as the command (0x06 gives command 6), and 0 or 3 give a status answer, so half
        // of the selector values reach the main decoder.
        reply.cmd = (selector & 3) == 1   ? uint8_t{brexav6::ANS_ADMIN_KEY_EVENT_RESPONSE}
                    : (selector & 3) == 2 ? selector
                                          : uint8_t{brexav6::CMD_STATUS_RQ};
        reply.data.assign(data + at + 2, data + at + 2 + length);
        // Moves on by at least the two header bytes, even for an empty record, so the loop ends.
        at += 2 + length;
        brexav6::Effects out;
        // Copied before decoding, because the decoder updates these counters in place.
        const int32_t paidBefore[2] = {status.hopperCoinsPaid[0], status.hopperCoinsPaid[1]};
        brexav6::DecodeStatusAnswer(reply, context, status, ticketInEscrow, out);
        CheckEffects(out, status);
        size_t pieces = 0;
        for (const auto& e : out.events) pieces += e.index == drvcfg::BX_PIECES_PAID && e.data1 != 3;   // 3: the recycler
        // Coins newly paid by hopper h. A counter going from 5 to 8 counts 3; one that falls,
        // stays the same or was negative before counts 0, since there is no earlier count to
        // subtract.
        const auto counted = [&](int h) {
            return status.hopperCoinsPaid[h] > paidBefore[h] && paidBefore[h] >= 0 ? status.hopperCoinsPaid[h] - paidBefore[h] : 0;
        };
        // The events of both hoppers are counted together, so the sum of the two differences is
        // what must match.
        Check(pieces == static_cast<size_t>(counted(0) + counted(1)), "one event per coin paid");
        if (out.initPending) Check(status.initConfigPending == 1, "power-up asks for the configuration");
        // Tests the command and not the selector, because a selector used as the command may
        // happen to equal one of the two known answers.
        if (reply.cmd != brexav6::CMD_STATUS_RQ && reply.cmd != brexav6::ANS_ADMIN_KEY_EVENT_RESPONSE)
            Check(out.events.empty() && !out.goodExchange, "other answers take no effect");
        // In the dialect with velto set, a status answer under 12 bytes must produce a log line
        // but no event and no good exchange.
        if (dialect.velto && reply.cmd == brexav6::CMD_STATUS_RQ && reply.data.size() < 12)
            Check(out.events.empty() && !out.goodExchange && !out.lines.empty(), "a short answer is only logged");
    }
    return 0;
}
} // namespace

// Shares the record loop and the input layout with the Velto target below; just the dialect in the
// context differs.
int BrexaV6StatusAnswers(const uint8_t* data, size_t size)
{
    return BoardStatusAnswers(data, size, brexav6::kBrexaV6Dialect);
}

int VeltoStatusAnswers(const uint8_t* data, size_t size)
{
    return BoardStatusAnswers(data, size, brexav6::kVeltoDialect);
}

// Decodes one answer to one request. Byte 0 chooses the request, byte 1 the reply and byte 2 the
// length of the request's data; the request's data follows, and what remains is the reply's data.
int BrexaV6CommandAnswer(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    static constexpr uint8_t kRequests[] = {brexav6::CMD_H1_PAY, brexav6::CMD_H2_PAY, brexav6::CMD_BILL_DISPENSE_BILLS,
                                            brexav6::CMD_EXT_EEPROM_READ, brexav6::CMD_GET_VERSION, brexav6::CMD_INIT};
    static constexpr uint8_t kReplies[] = {brexav6::CMD_OK, brexav6::CMD_EXT_EEPROM_READ, brexav6::RES_VERSION_INFO,
                                           brexav6::CMD_BILL_READ_BARCODE_DATA, brexav6::CMD_ERR, brexav6::CMD_UNKNOWN};
    easyserial::BoardPacket request, reply;
    // Values below 0xC0 pick from the table, so three quarters of them hit a command of interest:
    // 8 % 6 = 2 gives CMD_BILL_DISPENSE_BILLS. From 0xC0 up the byte itself is the command, which
    // also tries requests outside the table.
    request.cmd = data[0] < 0xC0 ? uint8_t{kRequests[data[0] % std::size(kRequests)]} : data[0];
    reply.cmd = data[1] < 0xC0 ? uint8_t{kReplies[data[1] % std::size(kReplies)]} : data[1];
    // The request gets 0 to 7 bytes, cut to what the input still has: a byte of 13 asks for 13 % 8
    // = 5.
    const size_t requestLength = std::min<size_t>(data[2] % 8, size - 3);
    request.data.assign(data + 3, data + 3 + requestLength);
    reply.data.assign(data + 3 + requestLength, data + size);
    const brexav6::DecodeContext context = FuzzContext();
    brexav6::BoardStatus status;
    brexav6::Effects out;
    brexav6::DecodeCommandAnswer(request, reply, context, status, out);
    CheckEffects(out, status);
    Check(!out.reconnect || reply.cmd == brexav6::RES_VERSION_INFO, "reconnect only for an old protocol");
    // Three bytes of the answer are not EEPROM data, so a 10-byte answer may report 7 bytes at
    // most.
    if (status.eepromDataLength > 0) Check(status.eepromDataLength + 3u <= reply.data.size(), "EEPROM read inside the answer");
    // The status is new in this run, so barcode text can come from this reply alone. It may be no
    // longer than the reply and must leave room for the NUL in its field.
    Check(std::strlen(status.barcodeText) <= std::min<size_t>(reply.data.size(), brexav6::kBarcodeField - 1), "barcode cut");
    return 0;
}

// Splits the input at carriage returns and decodes the pieces between them as text frames. The
// loop runs to i == size so that a last piece without a CR is decoded too, as are empty pieces.
int CntSwBatFrames(const uint8_t* data, size_t size)
{
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        // The bound is tested first, because at i == size there is no byte to read.
        if (i < size && data[i] != '\r') continue;
        const char* text = reinterpret_cast<const char*>(data + start);
        const size_t n = i - start;
        // Set before the checks, as the continue statements below would otherwise leave the next
        // piece starting inside this one.
        start = i + 1;
        easyserial::BoardPacket packet;
        // A value DecodeText has to leave alone; the check below finds it changed if the decoder
        // writes the sequence.
        packet.seq = 42;
        const int length = cntswbat::DecodeText(text, n, packet);
        // Two negative codes stand for refusals; other results are the number of bytes decoded.
        Check(length == -2 || length == -3 || (length >= 0 && static_cast<size_t>(length) <= cntswbat::kMaxFrame),
              "decode result");
        if (length < 0) continue;
        // A byte takes two characters of text, so a length of 6 needs at least 12 characters.
        Check(2 * static_cast<size_t>(length) <= n, "read inside the text");
        Check(packet.seq == 42, "the request's sequence kept");
        // Up to 4 bytes there is no data; beyond that, length 7 gives 3 data bytes.
        Check(packet.data.size() == (length > 4 ? static_cast<size_t>(length) - 4 : 0), "data count");
        if (length < 5) continue;
        // A frame taken in is the frame its code, sequence and data make (in lower case).
        easyserial::BoardPacket again;
        again.cmd = packet.cmd;
        // The decoder hands the frame's sequence over as the first data byte, so it is moved back
        // into seq and the data proper starts one further on. A length of 5 or more ensures that
        // this byte exists.
        again.seq = packet.data[0];
        again.data.assign(packet.data.begin() + 1, packet.data.end());
        const std::string encoded = cntswbat::EncodeText(again);
        // Two characters a byte and one closing character: 5 bytes make 11. The loop below leaves
        // out that last character, since the text was cut before its CR.
        Check(encoded.size() == 2 * static_cast<size_t>(length) + 1, "encoded length");
        for (size_t k = 0; k + 1 < encoded.size(); ++k)
            Check(std::tolower(static_cast<unsigned char>(text[k])) == encoded[k], "encoded text");
    }
    return 0;
}

// Byte 0 is the reply's command code and the rest its data. After decoding the record, the target
// replays the switch edges to see that they explain the change from the old byte to the new.
int CntSwBatSwitchRecord(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    easyserial::BoardPacket reply;
    reply.cmd = data[0];
    reply.data.assign(data + 1, data + size);
    cntswbat::SwitchRecord r;
    const bool decoded = cntswbat::DecodeSwitchRecord(reply, r);
    // The size alone decides: 10 bytes or more decode, whatever they contain.
    Check(decoded == (reply.data.size() >= 10), "record size");
    // A reply called good must have a code in the command table, which is why the lookup result is
    // used without a null test.
    if (cntswbat::ReplyGood(reply))
        Check(static_cast<int32_t>(reply.data.size()) == cntswbat::FindCommandByCode(reply.cmd)->replyLength, "good length");
    if (!decoded) return 0;
    Check(r.year >= 2000 && r.year <= 2063, "year");
    // Starts from the old byte and applies the edges in order. From 0b0001 to 0b0010, the rising
    // edge of input 1 gives 0b0011, then the falling edge of input 0 gives 0b0010.
    uint8_t now = r.before;
    bool falling = false;
    for (const cntswbat::SwitchEdge& e : cntswbat::SwitchEdges(r.now, r.before)) {
        Check(e.input >= 0 && e.input < 8 && e.code == cntswbat::SwitchCode(e.input, e.set), "edge code");
        // Once a falling edge has been seen, no rising edge may follow, so an input being set is
        // reported before another being cleared.
        Check(!(falling && e.set), "rising edges first");
        falling = !e.set;
        now = static_cast<uint8_t>(e.set ? now | 1 << e.input : now & ~(1 << e.input));
    }
    Check(now == r.now, "edges lead to the new byte");
    return 0;
}

// Runs the EBDS receiver over the input and rebuilds a received frame from its acknowledge bit,
// device type, message type and data.
int EbdsFrames(const uint8_t* data, size_t size)
{
    ebds::FrameReceiver receiver;
    for (size_t i = 0; i < size; ++i) {
        const ebds::FrameReceiver::Result r = receiver.Feed(data[i]);
        if (r == ebds::FrameReceiver::Result::BadLength) Check(receiver.Length() < ebds::kMinFrame, "length refused");
        // Covers refusals as well as frames: any result but NeedMore must leave the receiver
        // waiting for a new start.
        if (r != ebds::FrameReceiver::Result::NeedMore) Check(receiver.Hunting(), "hunting after a frame or a refusal");
        if (r != ebds::FrameReceiver::Result::Frame) continue;
        Check(receiver.DataSize() <= ebds::kMaxData, "data fit a frame");
        // A frame taken in is the frame its CTL fields and data make.
        const std::vector<uint8_t> again = ebds::Frame(receiver.Ack(), receiver.DeviceType(), receiver.MessageType(),
                                                       receiver.Data(), receiver.DataSize());
        const size_t n = again.size();
        Check(n == receiver.Length(), "frame length");
        Check(i + 1 >= n && std::memcmp(again.data(), data + i + 1 - n, n) == 0, "frame bytes as received");
    }
    return 0;
}

// Byte 0 gives the number of note entries, the entries follow, and the rest serves as one reply.
// The table is built first because IdentifyNote looks up the reply's note in it.
int MeiNotes(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    std::vector<ebds::NoteEntry> table;
    size_t at = 1;
    // At most 31 entries are read: a byte of 35 asks for 35 % 32 = 3. The loop also stops when
    // less than a whole entry is left, and at then marks where the reply begins.
    for (int n = data[0] % 32; n > 0 && at + ebds::kNoteEntry <= size; --n, at += ebds::kNoteEntry)
        table.emplace_back(data + at, data + at + ebds::kNoteEntry);
    for (const ebds::NoteEntry& e : table) {
        const int64_t v = ebds::NoteValue(e.data());
        // The value must be non-negative and fit an int, although it is returned as 64 bits.
        Check(v >= 0 && v <= std::numeric_limits<int>::max(), "note value range");
    }
    // -2 is outside the results accepted below, so the check fails if ChannelMap does not write
    // the position; -1 means no overflow.
    int overflowAt = -2;
    const std::vector<int> map = ebds::ChannelMap(table, &overflowAt);
    Check(map.size() == table.size(), "a channel per entry");
    Check(overflowAt >= -1 && overflowAt < static_cast<int>(table.size()), "overflow position");
    for (size_t i = 0; i < map.size(); ++i) {
        Check(map[i] >= -1 && map[i] < ebds::kMaxChannels, "channel range");
        // Entries from the overflow on have no channel: with overflowAt = 3, entries 0 to 2 have
        // one and entry 3 onwards holds -1.
        Check((map[i] < 0) == (overflowAt >= 0 && static_cast<int>(i) >= overflowAt), "a channel before the overflow only");
        // Compares each pair once: equal values must share a channel and different values must
        // not. Entries without a channel are passed over, as their common -1 says nothing about
        // their values.
        for (size_t j = 0; j < i; ++j) {
            if (map[i] < 0 || map[j] < 0) continue;
            const bool same = ebds::NoteValue(table[i].data()) == ebds::NoteValue(table[j].data());
            Check(same == (map[i] == map[j]), "one channel per value");
        }
    }
    // The rest is a reply: its message type in its first byte, as the poll reads it.
    if (at >= size) return 0;
    const uint8_t type = data[at] & 7;
    const uint8_t* reply = data + at + 1;
    const size_t length = size - at - 1;
    const int offset = ebds::StatusOffset(type, reply, length);
    // -1 means no status in this reply; otherwise three bytes from the offset on must lie inside
    // it.
    Check(offset == -1 || (offset >= 0 && static_cast<size_t>(offset) + 3 <= length), "status bytes inside the reply");
    // A marker text that shows whether IdentifyNote wrote to the string, which it may do only when
    // it reports a ticket.
    std::string ticket = "unchanged";
    const int note = ebds::IdentifyNote(table, reply, length, &ticket);
    if (note == ebds::kTicketIndex) Check(length == ebds::kTicketReply && ticket.size() == ebds::kTicketSize, "ticket number");
    else Check(ticket == "unchanged", "no ticket named");
    // In a 6-byte reply the position comes from the reply itself, so it is bounded by 0 to 7 and
    // not by the size of the table. In other replies -1 stands for no match.
    if (length == 6) Check(note >= 0 && note <= 7, "position from Data2");
    else if (note != ebds::kTicketIndex) Check(note >= -1 && note < static_cast<int>(table.size()), "note inside the table");
    // The result is dropped; the call is made to exercise its reads, and only with the length it
    // needs.
    if (length >= ebds::kNoteReply) (void)ebds::IsTableEnd(reply, length);
    return 0;
}

// Receives SSP frames for address 0 and rebuilds those that carry data from their sequence and
// data. Frames without data are passed over.
int SspFrames(const uint8_t* data, size_t size)
{
    ssp::FrameReceiver receiver(0);
    for (size_t i = 0; i < size; ++i) {
        const ssp::FrameReceiver::Result r = receiver.Feed(data[i]);
        // Stage 0 is the state of looking for a frame start, to which a refusal must return as
        // well.
        if (r != ssp::FrameReceiver::Result::NeedMore) Check(receiver.Stage() == 0, "hunting after a frame");
        if (r != ssp::FrameReceiver::Result::Frame || receiver.DataSize() == 0) continue;
        const std::vector<uint8_t> again = ssp::Frame(receiver.Sequence(), 0, receiver.Data(), receiver.DataSize());
        const size_t n = again.size();
        // Five bytes of the frame are not data, so 3 data bytes make a frame of 8.
        Check(n == receiver.DataSize() + 5, "frame length");
        // From the address byte on the frame is contiguous (bytes between STX and it are skipped).
        Check(i + 1 >= n && std::memcmp(again.data() + 1, data + i + 2 - n, n - 1) == 0, "frame bytes as received");
    }
    return 0;
}

// Walks a poll reply a second time, next to the decoder's list of events, to show that the list
// follows the bytes without gaps or reordering.
int SspPoll(const uint8_t* data, size_t size)
{
    const ssp::PollReply r = ssp::WalkPollReply(data, size);
    // Handled first, because an empty reply has no status byte to compare.
    if (size == 0) {
        Check(!r.complete && r.events.empty(), "empty reply");
        return 0;
    }
    Check(r.status == data[0], "status byte");
    // The events read are the reply's bytes in order: each code, then its channel byte if it has one.
    size_t at = 1;
    for (const ssp::PollEvent& e : r.events) {
        Check(at < size && data[at] == e.code, "event code in place");
        ++at;
        Check(e.channel >= -1 && e.channel <= 255, "channel range");
        // -1 means the event has no channel byte; otherwise the event takes two bytes of the reply
        // instead of one.
        if (e.channel >= 0) {
            Check(at < size && data[at] == e.channel, "channel byte in place");
            ++at;
        }
        // A negative length means the code is not known, and then nothing is demanded of the
        // channel. For a known code, a channel must be present exactly when its length is 1.
        const int known = ssp::EventDataLength(e.code);
        if (known >= 0) Check((e.channel >= 0) == (known == 1), "known length kept");
    }
    // If the walk stopped early, at is still short of size and the reply must be reported as
    // incomplete.
    Check(r.complete == (at == size), "complete means every byte read");
    return 0;
}

// Checks a printer status the parser accepted against the raw text; a refused reply ends the run
// without further checks.
int Gen2Status(const uint8_t* data, size_t size)
{
    const std::optional<gen2::Status> s = gen2::ParseStatus(data, size);
    if (!s) return 0;
    Check(size > 10, "a reply of more than 10 bytes");
    // The flag bytes lie inside the text before its first NUL, after a "|" at index 7 or later.
    const size_t text = strnlen(reinterpret_cast<const char*>(data), size);
    const uint8_t* bar = static_cast<const uint8_t*>(std::memchr(data + 7, '|', text - 7));
    // Nine more bytes after the bar must lie before the end of the text: a bar at index 7 needs a
    // text of at least 17 bytes, as 7 + 9 = 16 must be below its length.
    Check(bar != nullptr && static_cast<size_t>(bar - data) + 9 < text, "flag bytes inside the reply");
    Check(gen2::WarningTexts(*s).size() <= 6, "warnings");
    return 0;
}

// Length alone decides whether there is a status, and bytes after the fourth are ignored.
int IthacaStatus(const uint8_t* data, size_t size)
{
    const std::optional<ithaca::Status> s = ithaca::ParseStatus(data, size);
    Check(s.has_value() == (size >= 4), "four bytes make a status");
    if (s) Check(std::memcmp(s->bytes, data, 4) == 0, "the first four bytes");
    return 0;
}

namespace {
// Splits the input into ticket fields at 0xFF, counting from 1. The bytes 'A', 0xFF, 0xFF, 'B'
// give field 1 "A", an empty field 2 and field 3 "B".
ticket::TicketFields FieldsOf(const uint8_t* data, size_t size)
{
    ticket::TicketFields f;
    int k = 1;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF) {
            // Input after the last field is dropped, which keeps k within the range Field is
            // called with.
            if (++k > ticket::kFields) break;
            continue;
        }
        f.Field(k) += static_cast<char>(data[i]);
    }
    return f;
}
} // namespace

// Composes a print command from arbitrary field texts and checks that none of them can change its
// structure, for instance by bringing in a separator, an end mark or a control byte.
int Gen2Compose(const uint8_t* data, size_t size)
{
    const ticket::TicketFields f = FieldsOf(data, size);
    const std::string command = gen2::PrintCommand(f);
    // An empty command means the composer refused the fields, so there is nothing to check.
    if (command.empty()) return 0;
    Check(command.size() <= gen2::kPrintRoom, "the command room");
    // Field 7 decides the template, both in the expected prefix here and in the command; the
    // prefix is 7 characters long.
    Check(command.compare(0, 7, ticket::IsHandpayOrVoid(f.Field(7)) ? "^P|A|1|" : "^P|9|1|") == 0, "the template");
    // The prefix holds 3 bars and the sixteen positions one each: 3 + 16 = 19. A bar let through
    // from a field would raise the count.
    Check(std::count(command.begin(), command.end(), '|') == 19, "sixteen data positions");
    // The search starts at 1 to pass over the opening caret, so the next one found must be the
    // last character.
    Check(command.find('^', 1) == command.size() - 1, "one end");
    // The cast matters where char is signed: bytes from 0x80 up would be negative and wrongly
    // count as control bytes.
    Check(std::none_of(command.begin(), command.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
          "no control byte");
    return 0;
}

// Composes a ticket from a layout chosen by field 7, then compares its control bytes with those of
// the layout, so that a control byte coming from a field shows up as a surplus.
int IthacaCompose(const uint8_t* data, size_t size)
{
    const ticket::TicketFields f = FieldsOf(data, size);
    const ithaca::Layout layout = ithaca::MakeLayout(ticket::IsHandpayOrVoid(f.Field(7)));
    const std::vector<uint8_t> t = ithaca::Compose(layout, f);
    if (t.empty()) return 0;
    Check(t.size() <= ithaca::kTicketRoom, "the ticket room");
    // Both parts are needed: the count excludes an early end of ticket from a field, and back()
    // places the one that is left.
    Check(std::count(t.begin(), t.end(), uint8_t{0x0C}) == 1 && t.back() == 0x0C, "one end of ticket, at the end");
    // The layout's 0x0D bytes (line ends, an object number) but that of field 13's marker.
    Check(std::count(t.begin(), t.end(), uint8_t{0x0D}) == std::count(layout.begin(), layout.end(), uint8_t{0x0D}) - 1,
          "the layout's line ends only");
    // Two percent signs in a row would be a marker that was not replaced; a single one is allowed.
    Check(std::search_n(t.begin(), t.end(), 2, uint8_t{'%'}) == t.end(), "no marker left");
    return 0;
}

// Assembles Galax replies from the stream and compares them with their encoding. The assembler
// does not tell where a frame began, so start follows it from the steps returned.
int GalaxReplies(const uint8_t* data, size_t size)
{
    galax::ReplyAssembler frame;
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        const galax::ReplyAssembler::Step step = frame.Push(data[i]);
        if (step == galax::ReplyAssembler::Step::Skipped) Check(data[i] != galax::kFrameStart, "frame start skipped");
        // A start byte seen before the length moves start along: with start bytes at 4 and 5, the
        // frame is taken to begin at 5. Once the length is known, the same value is ordinary
        // content and must not move it.
        if (step == galax::ReplyAssembler::Step::More && data[i] == galax::kFrameStart && !frame.HaveLength()) start = i;
        if (step == galax::ReplyAssembler::Step::Refused)
            Check(data[i] == 0 || data[i] > galax::kMaxFrameLength, "length refused");
        if (step != galax::ReplyAssembler::Step::Done) continue;
        const galax::Reply reply = frame.Take();
        Check(reply.payload.size() + 3 <= galax::kFrameBuffer, "reply fits the frame buffer");
        // The frame taken in is the frame its command and payload make.
        const std::vector<uint8_t> again = galax::EncodeFrame(reply.command, reply.payload);
        Check(i + 1 - start == again.size() && std::memcmp(again.data(), data + start, again.size()) == 0,
              "frame bytes as received");
        Check(galax::VersionText(reply.payload).size() <= 103, "version text");
    }
    return 0;
}

// Looks for touch packets at the current position, whose first byte gives the length, and encodes
// the decoded ones again.
int GalaxTouches(const uint8_t* data, size_t size)
{
    size_t i = 0;
    while (i < size) {
        const size_t length = galax::TouchPacketLength(data[i]);
        if (length == 0) {
            ++i;
            continue;
        }
        Check(length == 5 || length == 6, "packet length");
        galax::TouchPacket p;
        const bool ok = galax::DecodeTouchPacket(data + i, size - i, &p);
        if (ok) {
            // The position is bounded by 14 bits whatever the resolution of the packet is.
            Check(p.x >= 0 && p.x < 16384 && p.y >= 0 && p.y < 16384, "raw position");
            Check(p.resolution == 2047 || p.resolution == 4095 || p.resolution == 8191 || p.resolution == 16383,
                  "resolution");
            Check(p.touching == ((data[i] & 1) != 0), "touch bit");
            // The four bytes after the first are compared; the first is covered just by its touch
            // bit above, and a sixth byte is not compared.
            const std::vector<uint8_t> again = galax::EncodeTouchPacket(p, data[i] & 0x40);
            Check(again[1] == data[i + 1] && again[2] == data[i + 2] && again[3] == data[i + 3] &&
                      again[4] == data[i + 4],
                  "position bytes");
        }
        // After a refused packet the walk moves by one byte, not by the packet's length, so a
        // packet starting inside the refused bytes is still tried.
        i += ok ? length : 1;
    }
    return 0;
}

// Makes device names from the input and checks that no name can break the generated configuration
// text, such as by closing a quoted value or adding a line.
int XorgConfigNames(const uint8_t* data, size_t size)
{
    std::map<long, std::string> devices;
    long id = 2;
    std::string name;
    for (size_t i = 0; i <= size; ++i) {
        // 0xFF ends a name, and so does the end of the input, so there is at least one device: an
        // empty input gives one with an empty name.
        if (i == size || data[i] == 0xFF) {
            devices[id++] = name;
            name.clear();
        } else {
            name.push_back(static_cast<char>(data[i]));
        }
    }
    const float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::string text = galax::XorgCalibrationText(devices, matrix, "Coordinate Transformation Matrix");
    size_t sections = 0, quotes = 0, lines = 0;
    // Moving at one past each match lets the search go on to the next; npos ends the loop.
    for (size_t at = 0; (at = text.find("Section \"InputClass\"\n", at)) != std::string::npos; ++at) ++sections;
    for (char c : text) {
        quotes += c == '"';
        lines += c == '\n';
        Check(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20, "no control character");
    }
    Check(sections == devices.size(), "one section per device");
    // Five quoted values have ten quote characters, so 3 devices give 30. A quote let through from
    // a name would change the count.
    Check(quotes == 10 * devices.size(), "five quoted values per section");
    Check(lines == 7 * devices.size(), "seven lines per section");
    return 0;
}

// Decodes a card ID from a reply, padded with zeros if the input is short, and then looks the ID
// up in a table filled from the rest of the input.
int PyritReply(const uint8_t* data, size_t size)
{
    uint8_t reply[pyrit::kReplySize] = {};
    std::memcpy(reply, data, std::min(size, sizeof reply));
    const pyrit::CardId id = pyrit::DecodeCardId(reply);
    Check(id[7] == 0, "the eighth byte pairs with nothing");
    for (size_t j = 0; j < 7; ++j) {
        const uint8_t a = reply[2 + 2 * j], b = reply[3 + 2 * j];
        // The pairs start at reply[2], and the second byte gives the high half: 0x31 and 0x3A give
        // 0xA1. If either byte is below 0x30, the ID byte must be 0.
        Check(a >= 0x30 && b >= 0x30 ? id[j] == (((b - 0x30) & 0x0F) << 4 | ((a - 0x30) & 0x0F)) : id[j] == 0,
              "pair decoding");
    }
    // A table made from the tail of the input: an empty entry never matches, an entry equal to
    // the ID gives its position.
    uint8_t table[idreader::kKnownKeys * pyrit::kIdSize] = {};
    if (size > sizeof reply) std::memcpy(table, data + sizeof reply, std::min(size - sizeof reply, sizeof table));
    // The position counts from 1 and 0 means not found, hence index - 1 when the entry is
    // addressed below.
    const int index = idreader::KnownKeyIndex(table, id.data(), id.size());
    Check(index >= 0 && index <= idreader::kKnownKeys, "index range");
    if (index > 0) {
        const uint8_t* entry = table + static_cast<size_t>(index - 1) * pyrit::kIdSize;
        Check(std::memcmp(entry, id.data(), id.size()) == 0, "the entry matched is the ID");
        Check(!idreader::IsBlankId(entry, pyrit::kIdSize), "an empty entry matched");
    }
    return 0;
}

// Uses the input twice: in whole blocks as ROM codes, where a shorter tail is left out, and then
// byte by byte as answers read from the bus.
int OneWireRoms(const uint8_t* data, size_t size)
{
    for (size_t at = 0; at + onewire::kRomSize <= size; at += onewire::kRomSize) {
        uint8_t rom[onewire::kRomSize];
        std::memcpy(rom, data + at, sizeof rom);
        const onewire::RomCheck check = onewire::CheckRom(rom);
        bool zeros = true;
        uint8_t crc = 0;
        // Looks at the first seven bytes only, so seven zeros must be reported as Zeros whatever
        // the eighth byte is. The comma runs the CRC in the same step.
        for (int i = 0; i < 7; ++i) zeros = zeros && rom[i] == 0, crc = onewire::Crc8(rom[i], crc);
        Check((check == onewire::RomCheck::Zeros) == zeros, "zeros");
        // Zeros takes precedence over the CRC result, so the CRC is compared just for the other
        // ROMs.
        Check(zeros || (check == onewire::RomCheck::Ok) == (crc == rom[7]), "crc");
        // A ROM with its own CRC appended checks out unless it is zeros.
        rom[7] = crc;
        Check(zeros || onewire::CheckRom(rom) == onewire::RomCheck::Ok, "own crc");
    }
    for (size_t i = 0; i < size; ++i) {
        Check(onewire::Presence(data[i]) == (data[i] >= 0x10 && data[i] <= 0xE0), "presence range");
        Check(onewire::ReadBit(data[i]) == (data[i] == 0xFF), "read slot");
    }
    return 0;
}

// Assembles Elo packets and checks both the whole packet and, for touches, the decoded report by
// encoding them again.
int EloPackets(const uint8_t* data, size_t size)
{
    elo::PacketAssembler packets;
    size_t sinceLeadIn = 0;
    for (size_t i = 0; i < size; ++i) {
        const elo::PacketAssembler::Step step = packets.Push(data[i]);
        // Counts the bytes taken since the lead-in; a skipped byte belongs to no packet and sets
        // the count back to 0.
        sinceLeadIn = step == elo::PacketAssembler::Step::Skipped ? 0 : sinceLeadIn + 1;
        // Tested before the resets below, so that the last byte of a packet is counted too and an
        // assembler that runs on too long is caught.
        Check(sinceLeadIn <= elo::kPacketSize, "packet length");
        if (step == elo::PacketAssembler::Step::BadChecksum) sinceLeadIn = 0;
        if (step != elo::PacketAssembler::Step::Done) continue;
        sinceLeadIn = 0;
        const elo::Body body = packets.Take();
        Check(elo::EncodePacket(body) == std::vector<uint8_t>(data + i + 1 - elo::kPacketSize, data + i + 1),
              "packet bytes");
        elo::TouchReport report;
        const bool touch = elo::DecodeTouch(body, &report);
        Check(touch == (body[0] == elo::kTouchLetter), "only 'T' is a touch");
        if (touch) {
            const elo::Body again = elo::EncodeTouch(report);
            // Six bytes of the body are compared; the rest is not covered by this check.
            Check(std::equal(again.begin(), again.begin() + 6, body.begin()), "touch fields");
        }
    }
    return 0;
}

// Separates touch reports from text replies in one stream, as the assembler tells them apart.
int MicroTouchMessages(const uint8_t* data, size_t size)
{
    microtouch::MessageAssembler messages;
    for (size_t i = 0; i < size; ++i) {
        switch (messages.Push(data[i])) {
        case microtouch::MessageAssembler::Step::Report: {
            const microtouch::TouchReport& r = messages.LastReport();
            Check(r.x >= 0 && r.x <= microtouch::kMaxCoordinate && r.y >= 0 && r.y <= microtouch::kMaxCoordinate,
                  "report position");
            // A report is five bytes long, so its first lies at i - 4. This must be checked before
            // the next line forms that pointer.
            Check(i >= 4, "report length");
            Check(microtouch::EncodeReport(r) == std::vector<uint8_t>(data + i - 4, data + i + 1), "report bytes");
            break;
        }
        case microtouch::MessageAssembler::Step::Reply: {
            const std::string& reply = messages.LastReply();
            Check(reply.size() < microtouch::kMessageBuffer, "reply fits the buffer");
            // The CR ends the reply and is not part of it.
            Check(reply.find(static_cast<char>(microtouch::kCr)) == std::string::npos, "reply ends at CR");
            break;
        }
        default:
            break;
        }
    }
    return 0;
}

// The first byte chooses the CRC mode and the rest is the stream. A received frame is cut out of
// the input and compared with the message the receiver made of it.
int KeyDeckFrames(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static const int kFlags[] = {keydeck::kCrcArc, keydeck::kCrcCcitt, keydeck::kCrcKermit, keydeck::kNoCrc,
                                 keydeck::kCrcArc | keydeck::kNoCrcCheck, 0};
    const int flags = kFlags[data[0] % std::size(kFlags)];
    keydeck::FrameReceiver frames(flags);
    size_t start = 0;
    for (size_t i = 1; i < size; ++i) {
        // Asked before the byte is pushed: start follows i while no frame is under way and stays
        // on the first byte once one has begun.
        if (!frames.Started()) start = i;
        const keydeck::FrameReceiver::Result r = frames.Push(data[i]);
        // There must be at least one byte still to ask for, even right after a finished frame, so
        // that a caller reading that many bytes makes progress.
        Check(frames.Needed() >= 1 && frames.Needed() <= keydeck::kMaxFrame, "bytes still needed");
        if (r != keydeck::FrameReceiver::Result::Frame) continue;
        const keydeck::Message& m = frames.Last();
        const std::vector<uint8_t> bytes(data + start, data + i + 1);
        Check(bytes.front() == keydeck::kAddress && bytes[1] == bytes.size(), "address and length");
        // Left out when the CRC is not verified, since a frame with a wrong CRC is then accepted
        // and would not match its encoding.
        if (!(flags & keydeck::kNoCrcCheck)) Check(keydeck::EncodeFrame(m, flags) == bytes, "frame bytes");
        // Three bytes surround the data and a CRC adds two: 8 data bytes make a frame of 13 with a
        // CRC and 11 without.
        Check(m.data.size() + (keydeck::HasCrc(flags) ? 5 : 3) == bytes.size(), "data length");
    }
    return 0;
}

// Decodes a status reply with the input as its data and encodes it again; a reply longer than
// needed is accepted and its surplus is not compared.
int KeyDeckStatus(const uint8_t* data, size_t size)
{
    const keydeck::Message reply{keydeck::kStatusReply, std::vector<uint8_t>(data, data + size)};
    const std::optional<keydeck::DeckStatus> status = keydeck::DecodeStatus(reply);
    Check(status.has_value() == (size >= keydeck::kStatusSize), "a reply too short for the key ID is refused");
    if (!status) return 0;
    const keydeck::Message again = keydeck::EncodeStatus(*status);
    // Just the low three bits of the first byte are compared, so the upper bits may be lost in the
    // round trip.
    Check((again.data[0] & 0x07) == (data[0] & 0x07), "flags");
    Check(std::equal(again.data.begin() + 1, again.data.end(), data + 1), "key and ID");
    return 0;
}

// Hands the reader the whole input in one call and checks the frames it returns; bad ones are left
// out of the count.
int DunelFrames(const uint8_t* data, size_t size)
{
    dunel::FrameReader reader;
    size_t good = 0;
    for (const dunel::Frame& f : reader.Feed(data, size)) {
        if (f.kind == dunel::Frame::Kind::Bad) continue;
        ++good;
        if (f.kind == dunel::Frame::Kind::Brightness) Check(f.level >= 0 && f.level <= 0x7F, "brightness byte");
        if (f.kind == dunel::Frame::Kind::Lamps)
            for (uint8_t b : f.lamps) Check((b & 0xC0) == 0, "lamp bytes carry six bits");
    }
    // Seven bytes can hold three good frames at most, as 7 / 2 = 3.
    Check(good <= size / 2, "a frame is two bytes at least");
    return 0;
}

// Takes frames in with the KeyDeck receiver in its ARC mode and reads the accepted ones as card
// reader status.
int LombFrames(const uint8_t* data, size_t size)
{
    keydeck::FrameReceiver frames(keydeck::kCrcArc);
    for (size_t i = 0; i < size; ++i) {
        if (frames.Push(data[i]) != keydeck::FrameReceiver::Result::Frame) continue;
        const keydeck::Message& m = frames.Last();
        lomb::CardId id{};
        const lomb::Status status = lomb::ReadStatus(m, &id);
        // Worked out from the message independently of ReadStatus, so that the two can be
        // compared.
        const bool statusFrame = m.command <= 1 && m.data.size() == lomb::kPayloadSize;
        Check((status == lomb::Status::NotStatus) == !statusFrame, "status frames: type 0 or 1, eight bytes");
        if (status != lomb::Status::Card) continue;
        for (uint8_t b : m.data) Check(b != 0xFF, "a card carries no 0xFF byte");
        // The payload's outer bytes are swapped in the identity, and its fourth byte combines two
        // of them: 0x12 and 0x34 give 0x12 ^ 0x34 = 0x26.
        Check(id[0] == m.data[7] && id[3] == (m.data[3] ^ m.data[4]) && id[6] == m.data[0], "identity");
        std::array<uint8_t, lomb::kPayloadSize> payload{};
        // The copy fits because a card is a status frame, whose data has exactly kPayloadSize
        // bytes by the check above.
        std::copy(m.data.begin(), m.data.end(), payload.begin());
        Check(lomb::StatusFrame(m.command, payload) == keydeck::EncodeFrame(m, keydeck::kCrcArc), "frame bytes");
    }
    return 0;
}

} // namespace fuzztargets
