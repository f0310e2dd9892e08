// The SSP codec (CRC, frames, the walk of poll replies), the link's sequence bit over a pty, and
// the SSP driver against its peer with the state waits forty times shorter: the reply table, several
// events in one reply, requests taken after a good poll, an unplugged validator.
#include "drv/bill/SspDriver.h"
#include "drv/bill/SspLink.h"
#include "drv/bill/codec/SspProtocol.h"
#include "drv/common/DriverClock.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/SspPeer.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using stationtest::WaitFor;
using SspBytes = std::vector<uint8_t>;

constexpr int32_t kSspCredit = 0x42002, kSspStacked = 0x42004, kSspRejected = 0x42080, kSspCassetteOut = 0x42008,
                  kSspCassetteIn = 0x42400, kSspJamE9 = 0x42020, kSspJamEA = 0x42040, kSspClearedFront = 0x42100,
                  kSspClearedCashbox = 0x42200, kSspLost = 0x42001, kSspUp = 0x42000;

TEST(SspCodec, CrcFramesAndReceiver)
{
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(ssp::SspCrc16(digits, sizeof digits), 0xAEE7);
    // SYNC with the sequence bit set, address 0.
    const SspBytes sync = ssp::Frame(1, 0, {0x11});
    ASSERT_EQ(sync.size(), 6u);
    EXPECT_EQ(SspBytes(sync.begin(), sync.begin() + 4), (SspBytes{0x7F, 0x80, 0x01, 0x11}));
    const uint16_t crc = ssp::SspCrc16(sync.data() + 1, 3);
    EXPECT_EQ(sync[4], crc & 0xFF);
    EXPECT_EQ(sync[5], crc >> 8);
    EXPECT_TRUE(ssp::Frame(0, 0, SspBytes{}).empty());

    // Garbage before STX and between STX and the address byte is skipped; bytes after the frame
    // start a new hunt.
    ssp::FrameReceiver r(0);
    SspBytes noisy{0x00, 0x12, 0x7F, 0x05};
    const SspBytes ok = ssp::Frame(0, 0, {0xF0, 0xEE, 0x03});
    noisy.insert(noisy.end(), ok.begin() + 1, ok.end());
    noisy.push_back(0x44);
    int frames = 0;
    for (uint8_t b : noisy) frames += r.Feed(b) == ssp::FrameReceiver::Result::Frame;
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(SspBytes(r.Data(), r.Data() + r.DataSize()), (SspBytes{0xF0, 0xEE, 0x03}));
    SspBytes bad = ssp::Frame(1, 0, {0xF0});
    bad.back() ^= 1;
    ssp::FrameReceiver r2(0);
    ssp::FrameReceiver::Result last = ssp::FrameReceiver::Result::NeedMore;
    for (uint8_t b : bad) last = r2.Feed(b);
    EXPECT_EQ(last, ssp::FrameReceiver::Result::BadCheck);
}

TEST(SspCodec, PollRepliesAreWalkedEventByEvent)
{
    struct Row {
        SspBytes reply;
        std::vector<std::pair<uint8_t, int>> events;
        bool complete;
    };
    const Row rows[] = {
        {{0xF0}, {}, true},
        {{0xF0, 0xEE, 0x03}, {{0xEE, 3}}, true},
        {{0xF0, 0xEB}, {{0xEB, -1}}, true},
        {{0xF0, 0xEF, 0x02}, {{0xEF, 2}}, true},
        {{0xF0, 0x99, 0x02}, {{0x99, 2}}, true},                 // unknown, with what follows it
        {{0xF0, 0xEE, 0x01, 0xCC}, {{0xEE, 1}, {0xCC, -1}}, true},
        {{0xF0, 0xCC, 0xEB, 0xEE, 0x04, 0xE3}, {{0xCC, -1}, {0xEB, -1}, {0xEE, 4}, {0xE3, -1}}, true},
        {{0xF0, 0xEE}, {}, false},                               // its channel cut off
        {{0xF0, 0xEB, 0x99, 0x01, 0x02}, {{0xEB, -1}}, false},   // unknown in the middle: the rest unread
    };
    for (const Row& row : rows) {
        const ssp::PollReply r = ssp::WalkPollReply(row.reply.data(), row.reply.size());
        std::vector<std::pair<uint8_t, int>> got;
        for (const ssp::PollEvent& e : r.events) got.emplace_back(e.code, e.channel);
        EXPECT_EQ(got, row.events) << ::testing::PrintToString(row.reply);
        EXPECT_EQ(r.complete, row.complete) << ::testing::PrintToString(row.reply);
    }
}

TEST(SspLinkTest, RetryKeepsTheSequenceBitAndAnAnswerTogglesIt)
{
    drvpeers::SspPeer peer;
    stationtest::PtyPeer pty(peer);
    billdrv::SspLink link;
    ASSERT_TRUE(link.Open(pty.Path()));
    EXPECT_EQ(link.Sequence(), 1);
    SspBytes reply;
    // Answered (at the first try, or at the second on a machine too busy to reply within 100 ms).
    EXPECT_GE(link.Transact({ssp::CMD_SYNC}, reply), 0);
    EXPECT_EQ(reply, SspBytes{0xF0});
    EXPECT_EQ(link.Sequence(), 0);
    pty.DropNext();
    EXPECT_EQ(link.Transact({ssp::CMD_ENABLE}, reply), 1) << "answered at the second try";
    EXPECT_EQ(peer.Retries(), 1) << "the retry carried the same bit: the peer repeated its reply";
    EXPECT_EQ(peer.Count(ssp::CMD_ENABLE), 2);
    EXPECT_EQ(link.Sequence(), 1);
    pty.CorruptNext();
    EXPECT_EQ(link.Transact({ssp::CMD_POLL}, reply), 1);
    EXPECT_EQ(peer.Polls(), 1) << "a poll retried is answered once";
    pty.SetSilent(true);
    EXPECT_EQ(link.Transact({ssp::CMD_POLL}, reply), -1);
    EXPECT_EQ(link.Sequence(), 0);
    EXPECT_EQ(link.Transact(nullptr, 0, reply), -1);
}

class SspDriverTest : public ::testing::Test {
protected:
    ~SspDriverTest() override { billdrv::SspDestroy(driver); }
    void Start()
    {
        drvcfg::SspConfig c;
        drvcfg::SetName(c.port, pty.Path());
        const auto codes = drvcfg::ValidatorCodes(0x42000);
        std::copy(codes.begin(), codes.end(), c.codes);
        for (int i = 0; i < 8; ++i) c.mcids[i] = 2000 + 2 * i;
        c.mcids[8] = -1;
        driver = billdrv::SspCreate(&c);
        ASSERT_NE(driver, nullptr);
        ASSERT_EQ(events.WaitFor(kSspUp).code, kSspUp);
        ASSERT_TRUE(validator.Enabled());
    }
    // Waits until the peer answered this many more polls than now.
    bool Polled(int more)
    {
        const int target = validator.Polls() + more;
        return WaitFor([&] { return validator.Polls() >= target; });
    }

    drvcommon::ScopedTimeScale scale{40};
    stationtest::RecordingEventSink events;
    drvpeers::SspPeer validator;
    stationtest::PtyPeer pty{validator};
    billdrv::SspHandle driver = nullptr;
};

TEST_F(SspDriverTest, ReplyTable)
{
    Start();
    EXPECT_EQ(validator.Count(ssp::CMD_RESET), 1);
    EXPECT_EQ(validator.Count(ssp::CMD_SET_INHIBITS), 1);
    struct Row {
        SspBytes events;
        int32_t code;     // 0: nothing reported
        intptr_t money;
    };
    const Row rows[] = {
        {{0xEE, 0x03}, kSspCredit, 2006},
        {{0xEB}, kSspStacked, 2006},          // the channel the last credit left
        {{0xEC}, kSspRejected, 2006},
        {{0xE1, 0x02}, kSspClearedFront, 2004},
        {{0xE2, 0x05}, kSspClearedCashbox, 2010},
        {{0xEF, 0x02}, 0, 0},
        {{0xEE, 0x09}, kSspCredit, -1},
        {{0xEE, 0x08}, kSspCredit, -1},       // the ninth place is not filled by the money acceptor
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.events));
        events.Clear();
        validator.QueuePoll(row.events);
        ASSERT_TRUE(Polled(3));
        if (row.code == 0) {
            EXPECT_TRUE(events.Events().empty());
            continue;
        }
        const auto e = events.WaitFor(row.code);
        EXPECT_EQ(e.data1, row.money);
        EXPECT_EQ(events.Events().size(), 1u);
    }
}

TEST_F(SspDriverTest, ConditionsGoThroughTheErrorStateIntoANewStart)
{
    Start();
    struct Row {
        uint8_t event;
        int32_t code;
    };
    const Row rows[] = {{0xE3, kSspCassetteOut}, {0xE4, kSspCassetteIn}, {0xE9, kSspJamE9}, {0xEA, kSspJamEA}};
    size_t starts = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.event));
        validator.QueuePoll({row.event});
        EXPECT_EQ(events.WaitFor(row.code, 2).code, row.code) << "repeated on every pass of the error state";
        EXPECT_EQ(events.WaitFor(kSspUp, ++starts).code, kSspUp);
    }
    // E7: cassette-like; after the next start the first plain F0 sends it to the error state again,
    // which then reports the cassette back.
    events.Clear();
    validator.QueuePoll({0xE7});
    EXPECT_EQ(events.WaitFor(kSspCassetteOut).code, kSspCassetteOut);
    EXPECT_EQ(events.WaitFor(kSspUp).code, kSspUp);
    EXPECT_EQ(events.WaitFor(kSspCassetteIn).code, kSspCassetteIn);
    // A status other than F0 alone: the error state too.
    events.Clear();
    validator.NextPollReply({0xF1});
    EXPECT_EQ(events.WaitFor(kSspUp).code, kSspUp);
}

TEST_F(SspDriverTest, EveryEventOfAMultiEventReplyIsReported)
{
    Start();
    ASSERT_TRUE(validator.InsertNote(2));   // EF 02, then EE 02 CC in one reply, then EB
    EXPECT_EQ(events.WaitFor(kSspCredit).data1, 2004);
    EXPECT_EQ(events.WaitFor(kSspStacked).data1, 2004);
    validator.QueuePoll({0xEE, 0x01, 0xEB, 0xEE, 0x04, 0xCC, 0xEB});
    EXPECT_EQ(events.WaitFor(kSspCredit, 3).data1, 2008);
    EXPECT_EQ(events.WaitFor(kSspStacked, 3).data1, 2008);
    const auto all = events.Events();
    std::vector<std::pair<int32_t, intptr_t>> got;
    for (const auto& e : all) got.emplace_back(e.code, e.data1);
    EXPECT_EQ(got, (std::vector<std::pair<int32_t, intptr_t>>{{kSspUp, 0},
                                                             {kSspCredit, 2004},
                                                             {kSspStacked, 2004},
                                                             {kSspCredit, 2002},
                                                             {kSspStacked, 2002},
                                                             {kSspCredit, 2008},
                                                             {kSspStacked, 2008}}));
}

TEST_F(SspDriverTest, RequestsAreTakenAfterAGoodPoll)
{
    Start();
    EXPECT_EQ(billdrv::SspDisable(driver), 0);
    ASSERT_TRUE(WaitFor([&] { return !validator.Enabled(); }));
    EXPECT_FALSE(validator.InsertNote(1)) << "a disabled validator takes no note";
    // Stack and return send nothing and hand back to polling.
    EXPECT_EQ(billdrv::SspStack(driver), 0);
    EXPECT_EQ(billdrv::SspReturn(driver), 0);
    ASSERT_TRUE(Polled(3));
    EXPECT_EQ(billdrv::SspEnable(driver), 0);
    ASSERT_TRUE(WaitFor([&] { return validator.Enabled(); }));
    EXPECT_TRUE(validator.InsertNote(1));
    EXPECT_EQ(events.WaitFor(kSspCredit).data1, 2002);
}

TEST_F(SspDriverTest, UnpluggedValidatorIsReportedLost)
{
    Start();
    pty.Unplug();
    EXPECT_EQ(events.WaitFor(kSspLost).code, kSspLost);
    EXPECT_EQ(billdrv::SspIsConnected(driver), 0);
    EXPECT_EQ(events.Count(kSspUp), 1u);
}

} // namespace
