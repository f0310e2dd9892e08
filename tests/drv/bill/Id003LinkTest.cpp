// The ID003 codec byte for byte, and the link's exchange over a pty against a scripted peer:
// golden frames, noise, late, split and corrupt replies, the five-attempt fallback.
#include "drv/bill/Id003Link.h"
#include "drv/bill/codec/Id003Protocol.h"
#include "support/drv/PtyPeer.h"
#include "support/fwk/CapturedLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Id003Codec, GoldenFramesAndCheck)
{
    // "123456789" is the customary test input for CRCs, and 0x2189 is the known result of
    // CRC-16/KERMIT. The frames send the check low byte first: FC 05 11 gives 0x5627, which goes
    // out as 27 56.
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(id003::Check(digits, sizeof digits), 0x2189);
    EXPECT_EQ(id003::Frame(0x11), (Bytes{0xFC, 0x05, 0x11, 0x27, 0x56}));
    EXPECT_EQ(id003::Frame(0x50), (Bytes{0xFC, 0x05, 0x50, 0xAA, 0x05}));
    // The length byte counts the whole frame: sync, length, command and two check bytes make 5, so
    // 250 data bytes give 255, the most one byte can hold.
    EXPECT_TRUE(id003::Frame(0x11, Bytes(251, 0)).empty()) << "more than 250 data bytes fit no frame";
}

// Feeds bytes; the results in order, NeedMore left out.
std::vector<id003::FrameReceiver::Result> FeedAll(id003::FrameReceiver& r, const Bytes& bytes)
{
    // The receiver belongs to the caller and keeps its state between calls, so a case that left it
    // in the middle of a frame would spoil the next one.
    std::vector<id003::FrameReceiver::Result> out;
    for (uint8_t b : bytes)
        if (const auto res = r.Feed(b); res != id003::FrameReceiver::Result::NeedMore) out.push_back(res);
    return out;
}

TEST(Id003Codec, ReceiverSkipsNoiseAndRefusesShortLengthsAndBadChecks)
{
    using R = id003::FrameReceiver::Result;
    id003::FrameReceiver r;
    // The noise holds 0x13, the command of the frame behind it, but no 0xFC: bytes before the sync
    // must not be taken for a command.
    Bytes noisy = {0x00, 0x13, 0xAA};
    const Bytes escrow = id003::Frame(0x13, {0x63});
    noisy.insert(noisy.end(), escrow.begin(), escrow.end());
    EXPECT_EQ(FeedAll(r, noisy), (std::vector<R>{R::Frame}));
    EXPECT_EQ(r.Command(), 0x13);
    ASSERT_EQ(r.DataSize(), 1u);
    EXPECT_EQ(r.Data()[0], 0x63);
    // A frame has at least 5 bytes, so a smaller length is refused at the length byte itself,
    // without waiting for more. The receiver must then look for a sync again, or it would swallow
    // the next good frame.
    for (uint8_t length : {0, 1, 4}) {
        EXPECT_EQ(FeedAll(r, {0xFC, length}), (std::vector<R>{R::BadLength})) << int(length);
        EXPECT_TRUE(r.Hunting());
    }
    Bytes corrupt = id003::Frame(0x11);
    // Only the last check byte is changed. The length stays right, so the receiver reads all five
    // bytes before it refuses the frame, and the long frame below shows that it recovers.
    corrupt.back() ^= 1;
    EXPECT_EQ(FeedAll(r, corrupt), (std::vector<R>{R::BadCheck}));
    // The longest frame fits the buffer.
    EXPECT_EQ(FeedAll(r, id003::Frame(0x88, Bytes(250, 0x41))), (std::vector<R>{R::Frame}));
    EXPECT_EQ(r.DataSize(), 250u);
}

TEST(Id003Codec, EscrowDecoding)
{
    using K = id003::Escrow::Kind;
    struct Row {
        Bytes data;
        K kind;
        int channel;
    };
    const Bytes ticket18 = {0x6F, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2', '3', '4', '5', '6', '7', '8'};
    // One digit more than the limit of 18 that is passed to DecodeEscrow below.
    Bytes ticket19 = ticket18;
    ticket19.push_back('9');
    // The low four bits give the channel in both the 0x6_ and 0x7_ rows: 0x63 and 0x73 are channel
    // 3. 0x60 and 0x6A lie just outside 1 to 9. A ticket has the fixed channel 100, while a
    // barcode that is too long or an empty answer leaves 0.
    const Row rows[] = {
        {{0x61}, K::Banknote, 1}, {{0x63}, K::Banknote, 3}, {{0x69}, K::Banknote, 9}, {{0x73}, K::Banknote, 3},
        {{0x79}, K::Banknote, 9}, {{0x60}, K::Unknown, 0},  {{0x6A}, K::Unknown, 0},  {{0x55}, K::Unknown, 0},
        {{0x7F}, K::Unknown, 0},  {{}, K::NoData, 0},       {ticket18, K::Ticket, 100}, {ticket19, K::BarcodeTooLong, 0},
    };
    for (const Row& row : rows) {
        const id003::Escrow e = id003::DecodeEscrow(row.data.data(), row.data.size(), 18);
        EXPECT_EQ(e.kind, row.kind) << ::testing::PrintToString(row.data);
        EXPECT_EQ(e.channel, row.channel) << ::testing::PrintToString(row.data);
    }
    EXPECT_EQ(id003::DecodeEscrow(ticket18.data(), ticket18.size(), 18).barcode, "123456789012345678");
    EXPECT_STREQ(id003::RejectReasonText(0x78),
                 "Rejecting bill: Photo level error (Sometimes caused by double notes or dirty bills)");
    // A code without a text gives a null pointer, not an empty string, so a caller has to test it
    // before printing.
    EXPECT_EQ(id003::RejectReasonText(0x70), nullptr);
}

// A peer whose answer to each frame a test chooses (by default the request's command echoed).
class ScriptedPeer : public drvpeers::IBytePeer {
public:
    // Takes the same lock as Feed, so the answer changes between two reads and not within one. The
    // function runs with that lock held: it must not call Answer itself, and it must not be empty.
    void Answer(std::function<Bytes(uint8_t command)> answer)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mAnswer = std::move(answer);
    }
    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Bytes out;
        // The receiver outlives the call, so a request split over two reads is still answered
        // once. Several requests in one read get their answers joined in order.
        for (size_t i = 0; i < size; ++i)
            if (mReceiver.Feed(data[i]) == id003::FrameReceiver::Result::Frame) {
                const Bytes a = mAnswer(mReceiver.Command());
                out.insert(out.end(), a.begin(), a.end());
            }
        return out;
    }

private:
    std::mutex mMutex;
    std::function<Bytes(uint8_t command)> mAnswer = [](uint8_t command) { return id003::Frame(command); };
    id003::FrameReceiver mReceiver;
};

class Id003LinkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(link.Open(pty.Path())); }
    // The request frames the peer received (several may come in one read).
    size_t Sends() const
    {
        // Counts from the start of the log each time with a fresh receiver. Counting frames
        // instead of log entries keeps the number right when a request is split or several arrive
        // together.
        id003::FrameReceiver r;
        size_t frames = 0;
        for (const auto& e : pty.Log())
            for (uint8_t b : e.fromHost ? e.bytes : Bytes{}) frames += r.Feed(b) == id003::FrameReceiver::Result::Frame;
        return frames;
    }
    int Exchange(uint8_t command, Bytes data = {})
    {
        // The message serves both ways: Transact replaces the request in it with the reply, or
        // with the error code, and the tests read the outcome there.
        message.command = command;
        message.data = std::move(data);
        return link.Transact(message);
    }

    // The order matters: pty refers to peer, and members are destroyed in reverse, so the link
    // goes first, then the pty, then the peer.
    ScriptedPeer peer;
    stationtest::PtyPeer pty{peer};
    billdrv::Id003Link link;
    billdrv::Id003Message message;
};

TEST_F(Id003LinkTest, StatusRequestGoesOutAsItsGoldenFrameAndTheReplyIsRead)
{
    peer.Answer([](uint8_t) { return id003::Frame(0x13, {0x63}); });
    ASSERT_EQ(Exchange(0x11), 0);
    EXPECT_EQ(pty.Log().front().bytes, (Bytes{0xFC, 0x05, 0x11, 0x27, 0x56}));
    EXPECT_EQ(message.command, 0x13);
    EXPECT_EQ(message.data, Bytes{0x63});
    EXPECT_EQ(Sends(), 1u);
}

TEST_F(Id003LinkTest, AReplyWithoutDataLeavesNoData)
{
    // The request carries one data byte and the reply none, so a byte left over from the request
    // would show in the message.
    peer.Answer([](uint8_t) { return id003::Frame(0x50); });
    ASSERT_EQ(Exchange(0xC3, {0x01}), 0);
    EXPECT_EQ(message.command, 0x50);
    EXPECT_TRUE(message.data.empty());
}

struct FaultCase {
    const char* name;
    std::function<void(stationtest::PtyPeer&)> fault;
    size_t minSends;   // requests the peer saw before the exchange succeeded (more when a loaded
                       // machine lets a reply miss its window: at most the five attempts)
    const char* logged;   // the log line the fault leaves, or ""
};

// GoogleTest finds this by its name and prints the case's name in place of the struct's raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Id003LinkFaults : public Id003LinkTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Id003LinkFaults, ExchangeSucceedsAfterTheFault)
{
    stationtest::CapturedLog log;
    // The fault is armed before the exchange and hits the first reply. With CorruptNext the first
    // attempt fails on its check and the second gets a good echo, hence at least 2 requests.
    GetParam().fault(pty);
    ASSERT_EQ(Exchange(0x11), 0);
    EXPECT_EQ(message.command, 0x11);
    EXPECT_GE(Sends(), GetParam().minSends);
    EXPECT_LE(Sends(), 5u);
    if (*GetParam().logged) {
        EXPECT_EQ(log.Count(GetParam().logged), 1);
    }
}

// Noise without a sync costs no attempt, but FC 02 looks like the start of a frame and does. A
// pause of 150 inside a reply is expected to pass while a delay of 100 before its first byte is
// not, so the two waits have separate limits.
INSTANTIATE_TEST_SUITE_P(
    Faults, Id003LinkFaults,
    ::testing::Values(
        FaultCase{"GarbageBeforeSync", [](stationtest::PtyPeer& p) { p.GarbageBeforeNext({0x00, 0x13, 0xAA, 0x05}); }, 1, ""},
        FaultCase{"SplitFrame", [](stationtest::PtyPeer& p) { p.SplitNext(150); }, 1, ""},
        FaultCase{"WrongCheckRetried", [](stationtest::PtyPeer& p) { p.CorruptNext(); }, 2, "id003: frame with a wrong check dropped"},
        FaultCase{"LengthBelowFiveRetried", [](stationtest::PtyPeer& p) { p.GarbageBeforeNext({0xFC, 0x02, 0x11}); }, 2,
                  "id003: frame with length byte 2 dropped (below 5)"},
        FaultCase{"LateFirstByteRetried", [](stationtest::PtyPeer& p) { p.DelayNext(100); }, 2, ""},
        FaultCase{"NoReplyRetried", [](stationtest::PtyPeer& p) { p.DropNext(); }, 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Id003LinkTest, FiveFailuresGiveTheCommunicationErrorCodeWithTheRequestsData)
{
    pty.SetSilent(true);
    EXPECT_EQ(Exchange(0xC0, {0xFE, 0x00}), -1);
    EXPECT_EQ(message.command, 0x4A);
    // Only the command is overwritten on failure; the data is still the request's, not a reply's.
    EXPECT_EQ(message.data, (Bytes{0xFE, 0x00}));
    EXPECT_EQ(Sends(), 5u);
}

TEST_F(Id003LinkTest, AWrongCheckEveryTimeIsLoggedAndFails)
{
    stationtest::CapturedLog log;
    // One corruption for each of the five attempts; with four, the last attempt would succeed.
    for (int i = 0; i < 5; ++i) pty.CorruptNext();
    EXPECT_EQ(Exchange(0x11), -1);
    EXPECT_EQ(log.Count("id003: frame with a wrong check dropped"), 5);
}

TEST(Id003LinkClosed, WithoutAPortEveryExchangeFailsAtOnce)
{
    billdrv::Id003Link link;
    // The link was never opened. Transact still puts the error code in the message, so a caller
    // that looks only at the command sees the failure too.
    billdrv::Id003Message m{0x11, {}};
    EXPECT_EQ(link.Transact(m), -1);
    EXPECT_EQ(m.command, 0x4A);
    EXPECT_EQ(link.Send(m), -1);
    EXPECT_EQ(link.Receive(m), -1);
}

} // namespace
