// The EBDS codec byte for byte, the MEI note table, and the link's exchange over a pty against a
// scripted peer: the ACK-bit rule, LEN 5, a request of no data, late replies, a first byte other
// than STX.
#include "drv/bill/EbdsLink.h"
#include "drv/bill/codec/EbdsProtocol.h"
#include "support/drv/PtyPeer.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include <functional>
#include <mutex>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(EbdsCodec, GoldenFramesAndReceiver)
{
    // The MEI idle poll with ACK bit 0 and 1.
    EXPECT_EQ(ebds::Frame(0, 0, 1, {0x7F, 0x1C, 0x12}), (Bytes{0x02, 0x08, 0x10, 0x7F, 0x1C, 0x12, 0x03, 0x69}));
    EXPECT_EQ(ebds::Frame(1, 0, 1, {0x7F, 0x1C, 0x12}), (Bytes{0x02, 0x08, 0x11, 0x7F, 0x1C, 0x12, 0x03, 0x68}));
    EXPECT_TRUE(ebds::Frame(0, 0, 1, Bytes(251, 0)).empty());

    using R = ebds::FrameReceiver::Result;
    ebds::FrameReceiver r;
    auto feed = [&](const Bytes& bytes) {
        std::vector<R> out;
        for (uint8_t b : bytes)
            if (const R res = r.Feed(b); res != R::NeedMore) out.push_back(res);
        return out;
    };
    EXPECT_EQ(feed(ebds::Frame(1, 0, 2, Bytes{})), (std::vector<R>{R::Frame})) << "LEN 5 carries no data";
    EXPECT_EQ(r.DataSize(), 0u);
    EXPECT_EQ(r.Ack(), 1);
    EXPECT_EQ(r.MessageType(), 2);
    for (uint8_t length : {0, 4}) EXPECT_EQ(feed({0x02, length}), (std::vector<R>{R::BadLength}));
    Bytes badEtx = ebds::Frame(0, 0, 2, {1, 2, 3, 4, 5, 6});
    badEtx[badEtx.size() - 2] = 0x04;
    EXPECT_EQ(feed(badEtx), (std::vector<R>{R::BadEtx}));
    Bytes badCheck = ebds::Frame(0, 0, 2, {1, 2, 3, 4, 5, 6});
    badCheck.back() ^= 0x40;
    EXPECT_EQ(feed(badCheck), (std::vector<R>{R::BadCheck}));
    EXPECT_EQ(feed(ebds::Frame(0, 0, 7, Bytes(250, 0x41))), (std::vector<R>{R::Frame}));
    EXPECT_EQ(r.DataSize(), 250u);
}

ebds::NoteEntry NoteText(const char* text) { return ebds::NoteEntry(text, text + ebds::kNoteEntry); }

TEST(EbdsCodec, NoteTableGivesEachDistinctValueAChannelUpToFourteen)
{
    EXPECT_EQ(ebds::NoteValue(NoteText("EUR005+00ABCDEFGH").data()), 5);
    EXPECT_EQ(ebds::NoteValue(NoteText("EUR005+02ABCDEFGH").data()), 500);
    EXPECT_EQ(ebds::NoteValue(NoteText("USD250-01ABCDEFGH").data()), 25);
    EXPECT_EQ(ebds::NoteValue(NoteText("USD001-03ABCDEFGH").data()), 0);
    EXPECT_EQ(ebds::NoteValue(NoteText("XXX999+99ABCDEFGH").data()), 2147483647) << "held at the largest value";

    // Duplicates share a channel (an older and a newer series of one value).
    const std::vector<ebds::NoteEntry> table = {NoteText("EUR005+00AAAAAAAA"), NoteText("EUR010+00AAAAAAAA"),
                                                NoteText("EUR005+00ABBBBBBB"), NoteText("EUR001+01AAAAAAAA")};
    EXPECT_EQ(ebds::ChannelMap(table), (std::vector<int>{0, 1, 0, 1}));

    std::vector<ebds::NoteEntry> many;
    for (int v = 1; v <= 16; ++v) {
        char text[18];
        std::snprintf(text, sizeof text, "EUR%03d+00ABCDEFGH", v);
        many.push_back(NoteText(text));
    }
    many.push_back(NoteText("EUR001+00ZZZZZZZZ"));   // a known value after the overflow: no channel either
    int overflowAt = 0;
    const std::vector<int> map = ebds::ChannelMap(many, &overflowAt);
    EXPECT_EQ(overflowAt, 14);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(map[static_cast<size_t>(i)], i);
    for (size_t i = 14; i < many.size(); ++i) EXPECT_EQ(map[i], -1) << i;

    // Identification compares bytes 0-8 and 10-16; byte 9 may differ.
    Bytes reply(25, 0);
    reply[0] = 2;
    const ebds::NoteEntry second = NoteText("EUR010+00XAAAAAAA");
    std::copy(second.begin(), second.end(), reply.begin() + 8);
    EXPECT_EQ(ebds::IdentifyNote(table, reply.data(), reply.size(), nullptr), 1);
    reply[20] = 'Q';
    EXPECT_EQ(ebds::IdentifyNote(table, reply.data(), reply.size(), nullptr), -1);
    // Six bytes: Data2 bits 3-5; 35 bytes: the ticket.
    EXPECT_EQ(ebds::IdentifyNote(table, Bytes{1, 0x10, 3 << 3, 0, 0, 0}.data(), 6, nullptr), 3);
    Bytes ticket(35, 0);
    ticket[0] = 1;
    const std::string number = "123456789012345678";
    std::copy(number.begin(), number.end(), ticket.begin() + 7);
    std::string got;
    EXPECT_EQ(ebds::IdentifyNote(table, ticket.data(), ticket.size(), &got), 127);
    EXPECT_EQ(got, number);
    // Where the poll finds the status bytes.
    EXPECT_EQ(ebds::StatusOffset(2, ticket.data(), 6), 0);
    EXPECT_EQ(ebds::StatusOffset(7, reply.data(), 25), 1);
    EXPECT_EQ(ebds::StatusOffset(7, ticket.data(), 35), 1);
    ticket[0] = 2;
    EXPECT_EQ(ebds::StatusOffset(7, ticket.data(), 35), -1);
    EXPECT_EQ(ebds::StatusOffset(2, ticket.data(), 7), -1);
}

// A peer whose reply to each frame a test chooses (by default six status bytes with the host's bit).
class ScriptedEbds : public drvpeers::IBytePeer {
public:
    using Answer = std::function<Bytes(uint8_t ack, const Bytes& data)>;
    void Set(Answer answer)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mAnswer = std::move(answer);
    }
    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Bytes out;
        for (size_t i = 0; i < size; ++i)
            if (mReceiver.Feed(data[i]) == ebds::FrameReceiver::Result::Frame) {
                mAcks.push_back(mReceiver.Ack());
                const Bytes a = mAnswer(mReceiver.Ack(), Bytes(mReceiver.Data(), mReceiver.Data() + mReceiver.DataSize()));
                out.insert(out.end(), a.begin(), a.end());
            }
        return out;
    }
    Bytes Acks() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mAcks;
    }

private:
    mutable std::mutex mMutex;
    Answer mAnswer = [](uint8_t ack, const Bytes&) { return ebds::Frame(ack, 0, 2, {1, 0x10, 0, 0, 0, 0}); };
    ebds::FrameReceiver mReceiver;
    Bytes mAcks;
};

class EbdsLinkTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(link.Open(pty.Path())); }
    int Poll()
    {
        type = 1;
        const uint8_t poll[] = {0x7F, 0x1C, 0x12};
        return link.Transact(poll, sizeof poll, reply, &type);
    }

    ScriptedEbds peer;
    stationtest::PtyPeer pty{peer};
    billdrv::EbdsLink link{billdrv::kMeiLink};
    Bytes reply;
    uint8_t type = 1;
};

TEST_F(EbdsLinkTest, AckBitAlternatesPerAnsweredExchangeAndRetriesKeepIt)
{
    struct Row {
        const char* what;
        std::function<void()> fault;
        int result;      // of the exchange
        Bytes acks;      // the bits of the frames the peer saw
        uint8_t after;   // the link's bit afterwards
    };
    // Each row starts with the link's bit at 0.
    const Row rows[] = {
        {"answered", [] {}, 0, {0}, 1},
        {"first try lost", [&] { pty.DropNext(); }, 1, {0, 0}, 1},
        {"corrupt reply", [&] { pty.CorruptNext(); }, 1, {0, 0}, 1},
        {"garbage first", [&] { pty.GarbageBeforeNext({0x55}); }, 1, {0, 0}, 1},
        {"never answered", [&] { pty.SetSilent(true); }, -1, {0, 0}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        link.ResetAck();
        peer.Set([](uint8_t ack, const Bytes&) { return ebds::Frame(ack, 0, 2, {1, 0x10, 0, 0, 0, 0}); });
        const size_t before = peer.Acks().size();
        row.fault();
        EXPECT_EQ(Poll(), row.result);
        pty.SetSilent(false);
        const Bytes acks = peer.Acks();
        EXPECT_EQ(Bytes(acks.begin() + static_cast<long>(before), acks.end()), row.acks);
        EXPECT_EQ(link.Ack(), row.after);
        if (row.result >= 0) {
            EXPECT_EQ(reply, (Bytes{1, 0x10, 0, 0, 0, 0}));
            EXPECT_EQ(type, 2);
        }
    }
}

TEST_F(EbdsLinkTest, ReplyArrivingAfterTheWindowFailsTheTryAndTheRetryKeepsTheBit)
{
    // The peer answers 300 ms late: neither try sees a whole reply within its 100 ms.
    pty.DelayNext(300);
    EXPECT_EQ(Poll(), -1);
    EXPECT_EQ(link.Ack(), 0);
    ASSERT_TRUE(stationtest::WaitFor([&] { return peer.Acks().size() == 2; }));
    EXPECT_EQ(peer.Acks(), (Bytes{0, 0}));
}

TEST_F(EbdsLinkTest, ReplyWithTheOtherAckBitFailsAndLeavesTheBit)
{
    peer.Set([](uint8_t ack, const Bytes&) { return ebds::Frame(ack ^ 1, 0, 2, {1, 0x10, 0, 0, 0, 0}); });
    EXPECT_EQ(Poll(), -1);
    EXPECT_EQ(link.Ack(), 0);
    EXPECT_EQ(peer.Acks(), (Bytes{0, 0})) << "MEI: two tries with the same bit";
    link.Close();
    billdrv::EbdsLink bscp{billdrv::kBscpLink};
    ASSERT_TRUE(bscp.Open(pty.Path()));
    const uint8_t poll[] = {0x7F, 0x1C, 0x12};
    EXPECT_EQ(bscp.Transact(poll, sizeof poll, reply, &type), -1);
    EXPECT_EQ(peer.Acks().size(), 7u) << "BSCP: five tries";
}

TEST_F(EbdsLinkTest, EdgeFramesAndArguments)
{
    // LEN 5: a good reply of no data.
    peer.Set([](uint8_t ack, const Bytes&) { return ebds::Frame(ack, 0, 2, Bytes{}); });
    EXPECT_EQ(Poll(), 0);
    EXPECT_TRUE(reply.empty());
    // A request of no data is refused before anything is written.
    const size_t reads = pty.HostReads();
    const uint8_t none[] = {0};
    EXPECT_EQ(link.Transact(none, 0, reply, &type), -1);
    EXPECT_EQ(link.Send(none, 0, 1), -1);
    EXPECT_EQ(pty.HostReads(), reads);
    // A LEN byte below 5 is refused with a log line, nothing read past it.
    stationtest::CapturedLog log;
    peer.Set([](uint8_t, const Bytes&) { return Bytes{0x02, 0x03, 0x10, 0x03, 0x13}; });
    EXPECT_EQ(Poll(), -1);
    EXPECT_GE(log.Count("length byte 3 dropped"), 1);
    // A frame for another device type fails.
    peer.Set([](uint8_t ack, const Bytes&) { return ebds::Frame(ack, 1, 2, {1, 0x10, 0, 0, 0, 0}); });
    EXPECT_EQ(Poll(), -1);
    // The first byte must be STX: garbage before a good frame fails every try.
    peer.Set([](uint8_t ack, const Bytes&) {
        Bytes b{0x00};
        const Bytes f = ebds::Frame(ack, 0, 2, {1, 0x10, 0, 0, 0, 0});
        b.insert(b.end(), f.begin(), f.end());
        return b;
    });
    EXPECT_EQ(Poll(), -1);
    // Device type 8 or more is refused.
    billdrv::EbdsLink other{billdrv::kMeiLink};
    EXPECT_FALSE(other.Open(pty.Path(), 8));
}

TEST_F(EbdsLinkTest, LineSettingsPerInstance)
{
    struct termios tio {};
    int fd = ::open(pty.Path().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    // A pty keeps 8 data bits and no parity whatever is asked; the stop bits show the instance.
    EXPECT_TRUE(tio.c_cflag & CSTOPB) << "MEI: two stop bits";
    link.Close();
    billdrv::EbdsLink bscp{billdrv::kBscpLink};
    ASSERT_TRUE(bscp.Open(pty.Path()));
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    EXPECT_FALSE(tio.c_cflag & CSTOPB) << "BSCP: one stop bit";
    ::close(fd);
}

} // namespace
