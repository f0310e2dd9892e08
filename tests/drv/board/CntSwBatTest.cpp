// The counters/switches/battery board: its hex-text frames and command table (pure), the link on a
// pty (wrong digits, nothing to read), the requests on a context without its thread, and the
// driver against its board peer with the state waits scaled down: connecting, switch edges dated
// by the board, counters, the wire check, a resent request answered DUP, a board answering DUP.
#include "drv/board/CntSwBatDriver.h"
#include "drv/board/CntSwBatLink.h"
#include "drv/board/codec/CntSwBatProtocol.h"
#include "drv/common/DriverClock.h"
#include "fwk/util/Checksums.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/CntSwBatPeer.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace {

using namespace cntswbat;
using stationtest::WaitFor;

// Tests the counters, switches and battery board from the bottom up: pure encoding and decoding
// first, then one link on a pty, then requests on an idle context, and last the whole driver
// against a simulated board. Packets travel as hex text, and a reply's sequence byte arrives as
// the first data byte, which is why expected reply data starts with it. The driver runs on its own
// while a test watches, so those tests wait for an event or for a request count at the board
// before they check anything. Both fixtures keep the status file writer installed for as long as
// their context lives.
constexpr CntSwBatCodes kCsbCodes{0x801040, 0x801022, 0x801024, 0x801000, 0x801001, 0x801030, 0x801028};

BoardPacket CsbPacket(uint8_t cmd, uint8_t seq, std::vector<uint8_t> data = {})
{
    BoardPacket p;
    p.cmd = cmd;
    p.seq = seq;
    p.data = std::move(data);
    return p;
}

// ---- frames and table ---------------------------------------------------------------------------------

TEST(CntSwBatFrames, TextInBothCasesLengthsAndChecks)
{
    // Five bytes as ten digits: length 05, code 01, sequence 00 and two check bytes, then the
    // carriage return, which the length leaves out. With the same five bytes around them, 123 data
    // bytes reach the 128-byte maximum, and one more gives an empty string.
    EXPECT_EQ(EncodeText(CsbPacket(0x01, 0x00)), "0501006520\r");
    EXPECT_EQ(EncodeText(CsbPacket(0x01, 0x00, std::vector<uint8_t>(124, 0))), "") << "more than 123 data bytes";
    // A reply: code, then the sequence byte as data byte 0 and the reply's own bytes.
    const std::string text = EncodeText(CsbPacket(0x0F, 7, {0xAB}));
    // The sequence is preset to 99, unlike the 7 in the text, to show that decoding puts the
    // received one in the data and leaves this field alone.
    BoardPacket r = CsbPacket(0, 99);
    // The size less one leaves out the carriage return. The result 6 is the number of bytes
    // decoded: length, code, sequence, 0xAB and two check bytes.
    ASSERT_EQ(DecodeText(text.data(), text.size() - 1, r), 6);
    EXPECT_EQ(r.cmd, 0x0F);
    EXPECT_EQ(r.seq, 99) << "the request's sequence field is kept";
    EXPECT_EQ(r.data, (std::vector<uint8_t>{7, 0xAB}));
    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(DecodeText(upper.data(), upper.size() - 1, r), 6) << "upper-case digits";

    struct Case {
        std::string text;
        int result;
        const char* what;
    };
    std::string wrong = text;
    // The replacement is still a hex digit, so only the check can reject the text, with -3. The
    // 'x' below fails earlier, as a digit, with -2.
    wrong[7] = wrong[7] == '0' ? '1' : '0';   // a digit of the sequence byte
    std::string bad = text;
    bad[8] = 'x';
    const Case cases[] = {
        {wrong, -3, "one wrong digit"},
        {bad, -2, "not a digit"},
        {text.substr(0, 8), -2, "incomplete"},
        {"81" + std::string(256, '0'), -2, "longer than 128 bytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeText(c.text.data(), c.text.size(), r), c.result) << c.what;

    // Length 4: the code alone, no data (check over the length and code).
    const uint8_t four[] = {0x04, 0x0C};
    // Encoded packets carry a sequence byte, which makes them at least five bytes long, so this
    // four-byte frame has to be built by hand.
    const uint16_t crc = CRC16_Kermit(0, four, 2);
    char t[9];
    // The check goes out low byte first.
    std::snprintf(t, sizeof t, "040c%02x%02x", crc & 0xFF, crc >> 8);
    ASSERT_EQ(DecodeText(t, 8, r), 4);
    EXPECT_EQ(r.cmd, 0x0C);
    EXPECT_TRUE(r.data.empty());
}

TEST(CntSwBatFrames, ReplyAcceptanceLookupsAndCounterMap)
{
    struct Case {
        uint8_t code;
        size_t count;
        bool good;
    };
    // The counts include the sequence byte: the good CMD_GET_SW reply of 2 is the sequence and one
    // byte of switches. A code outside the table, such as 0x42, is refused, and so are DUP and ERR
    // replies.
    for (const Case& c : {Case{CMD_GET_ID, 10, true}, Case{CMD_GET_ID, 9, false}, Case{CMD_GET_SW, 2, true},
                          Case{CMD_INC_CNT, 2, false}, Case{0x42, 1, false}, Case{CMD_DUP, 0, false},
                          Case{cntswbat::CMD_ERR, 0, false}})
        EXPECT_EQ(ReplyGood(CsbPacket(c.code, 0, std::vector<uint8_t>(c.count, 0))), c.good) << int(c.code) << "/" << c.count;
    // This name is also the beginning of a longer one, so a lookup that settled for the longer
    // entry would send a different command.
    EXPECT_EQ(cntswbat::CodeOf("CMD_GET_SW"), CMD_GET_SW) << "before CMD_GET_SW_EV";
    EXPECT_EQ(cntswbat::CodeOf("CMD_CLR_CNT"), CMD_CLR_CNT) << "before CMD_CLR_CNT_ER";
    EXPECT_EQ(cntswbat::FindCommand("CMD_NONE"), nullptr);
    // The map is a permutation, so no two indexes share a board counter. Indexes 0 to 2 stay as
    // they are; index 3, for example, steps board counter 5.
    const int map[8] = {0, 1, 2, 5, 3, 7, 4, 6};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(MapCounterIndex(i), map[i]);
}

TEST(CntSwBatFrames, SwitchEdgesRisingFirstWithTheKeysActiveLow)
{
    // The first argument holds the bits that became set, the second those that were cleared. 0x01
    // is input 0 and 0x10 is input 4.
    const std::vector<SwitchEdge> e = SwitchEdges(0x01, 0x10);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].code, 0x20009);   // input 0 set: the big door opened
    EXPECT_EQ(e[1].code, 0x20029);   // input 4 cleared: key CLEAR pressed
    EXPECT_EQ(SwitchCode(3, true), 0x20011) << "input 3 reports as input 1";
    EXPECT_EQ(SwitchCode(3, false), 0x20012);
    // Inputs 4 to 7 work the other way round: set input 7 gives the even code, as cleared input 3
    // does, while set input 3 gives the odd one.
    EXPECT_EQ(SwitchCode(7, true), 0x20042);
    SwitchRecord r;
    EXPECT_FALSE(DecodeSwitchRecord(CsbPacket(CMD_GET_SW_EV, 0, {0, 1, 2}), r)) << "a short record";
    ASSERT_TRUE(DecodeSwitchRecord(CsbPacket(CMD_GET_SW_EV, 0, {0, 1, 0x01, 0x10, 0xC5, 6, 7, 8, 9, 10}), r));
    // 0xC5 is 1100 0101 in binary; its low six bits are 5, counted from 2000.
    EXPECT_EQ(r.year, 2005) << "the year's low six bits";
}

// ---- the link on a pty ------------------------------------------------------------------------------------

TEST(CntSwBatLinkTest, AWrongDigitIsRetriedAndFiveFailEmptyReadsReturnAtOnce)
{
    drvpeers::CntSwBatPeer board;
    stationtest::PtyPeer pty(board);
    CntSwBatLink link;
    ASSERT_TRUE(link.Open(pty.Path()));
    BoardPacket p;
    // An empty line gives -2 at once instead of blocking, which lets the loop further down read
    // until nothing is left.
    EXPECT_EQ(link.Receive(p), -2) << "nothing to read";

    board.BadDigitNext(1);
    p = CsbPacket(CMD_GET_SW, 3);
    int used = 0;
    // Transact takes the request in p and leaves the reply there, so p must be filled again before
    // the next exchange. It makes up to five attempts and reports in used how many it needed.
    ASSERT_EQ(link.Transact(p, 5, 30, &used), 0);
    // Not exactly 2, since a reply that comes too late costs a further attempt.
    EXPECT_GE(used, 2) << "the wrong digit's attempt repeated";
    EXPECT_EQ(p.data, (std::vector<uint8_t>{3, 0xF0}));
    // Every reply written (a late one included) and read away before the next exchange.
    ASSERT_TRUE(WaitFor([&] {
        size_t replies = 0;
        for (const auto& e : pty.Log()) replies += e.fromHost ? 0 : 1;
        // One reply is expected for each request the board has seen. Going on earlier could leave
        // a reply under way, to be taken for the answer to the next exchange.
        return replies == static_cast<size_t>(board.Count(CMD_GET_SW));
    }));
    while (link.Receive(p) != -2) {
    }

    // As many spoiled replies as there are attempts, so no attempt can succeed. The difference
    // from the earlier count then shows that exactly five requests went out.
    board.BadDigitNext(5);
    const int before = board.Count(CMD_GET_SW);
    p = CsbPacket(CMD_GET_SW, 4);
    EXPECT_EQ(link.Transact(p, 5, 30, &used), -1);
    EXPECT_EQ(used, 5);
    EXPECT_EQ(board.Count(CMD_GET_SW) - before, 5);
}

// ---- requests without the thread ---------------------------------------------------------------------------

class CntSwBatRequestsTest : public ::testing::Test {
protected:
    // The recording writer is in force before the context is made: its first status writes too.
    CntSwBatRequestsTest()
    {
        MyUtils::SetStatusFileWriter(&files);
        // The 1 and the 14 come back as the two data bytes of CMD_SET_CFG in the clock test.
        context = CntSwBat_CreateIdle("/dev/null-board", 1, 14, kCsbCodes);
    }
    ~CntSwBatRequestsTest() override
    {
        // The context goes first, so that it never outlives the writer it was made under.
        CntSwBat_Destroy(context);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    MyUtils::RecordingStatusFileWriter files;
    CntSwBatContext* context = nullptr;
};

TEST_F(CntSwBatRequestsTest, ArgumentsPayloadsAndTheQueueLimit)
{
    EXPECT_EQ(CntSwBat_GetSwitches(context), 0xF0) << "inputs 4 to 7 start released";
    EXPECT_EQ(CntSwBat_IncrementCounter(context, 8, 1), -1);
    EXPECT_EQ(CntSwBat_IncrementCounter(context, 1, 0), -1);
    EXPECT_EQ(CntSwBat_ClearCounter(context, 8), -1);
    EXPECT_EQ(CntSwBat_IncrementCounter(nullptr, 1, 1), -1);
    EXPECT_EQ(CntSwBat_GetSwitches(nullptr), 0);
    ASSERT_EQ(CntSwBat_IncrementCounter(context, 3, 0x1234), 0) << "accepted before the first pass";
    std::vector<BoardPacket> q = CntSwBat_Queued(context);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].cmd, CMD_INC_CNT);
    EXPECT_EQ(q[0].seq, 1) << "the probe packet took 0";
    EXPECT_EQ(q[0].data, (std::vector<uint8_t>{5, 0x34, 0x12})) << "index 3 is board counter 5";
    // With the step above this makes 1001 waiting. The last one is accepted because the limit is
    // tested before adding, with 1000 in the queue.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(CntSwBat_IncrementCounter(context, 0, 1), 0);
    EXPECT_EQ(CntSwBat_IncrementCounter(context, 0, 1), -3) << "1001 waiting";
    EXPECT_EQ(CntSwBat_ClearCounter(context, 0), 0) << "only the counter steps test the limit";
    // The numbers run on from 1 and the refused step used none, so the 1002nd request has 1002 - 3
    // * 256 = 234. Zero is part of the cycle here.
    EXPECT_EQ(CntSwBat_Queued(context).back().seq, static_cast<uint8_t>(1002)) << "sequence wraps past 255";
}

TEST_F(CntSwBatRequestsTest, TheClockIsSentAsLocalTimeWithTheYearModulo64ThenTheConfiguration)
{
    std::tm t{};
    // A year past 2063 is needed to see the wrap: 2070 is 70 years after 2000, and 70 modulo 64 is
    // 6.
    t.tm_year = 2070 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 17;
    t.tm_hour = 13;
    t.tm_min = 5;
    t.tm_sec = 59;
    // -1 lets mktime work out daylight saving time itself. Since the request converts back to
    // local time, the expected hour stays 13 in whatever zone the test runs.
    t.tm_isdst = -1;
    MyUtils::InstalledClock clock(1000, std::mktime(&t));
    ASSERT_EQ(CntSwBat_SetClock(context), 0);
    const std::vector<BoardPacket> q = CntSwBat_Queued(context);
    // One call queues two requests, and the clock must come before the configuration.
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].cmd, CMD_SET_RTC);
    // The month is sent counting from 1, so tm_mon 4 becomes 5.
    EXPECT_EQ(q[0].data, (std::vector<uint8_t>{6, 5, 17, 13, 5, 59}));
    EXPECT_EQ(q[1].cmd, CMD_SET_CFG);
    EXPECT_EQ(q[1].data, (std::vector<uint8_t>{1, 14}));
}

// ---- the driver against its board ----------------------------------------------------------------------------

class CntSwBatDriverTest : public ::testing::Test {
protected:
    CntSwBatDriverTest() { MyUtils::SetStatusFileWriter(&files); }
    ~CntSwBatDriverTest() override
    {
        // This body runs before the members are destroyed, so the driver is gone before the pty,
        // the board and the event sink it works with.
        CntSwBat_Destroy(driver);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    // Starts the driver and returns once it has connected. A test that expects wire events needs
    // the check left at 1.
    void Connected(int connectivityCheck = 1)
    {
        driver = CntSwBat_Create(pty.Path().c_str(), connectivityCheck, 14, kCsbCodes.switchChange, kCsbCodes.unused1,
                                 kCsbCodes.unused2, kCsbCodes.commOk, kCsbCodes.commError, kCsbCodes.wiresOk, kCsbCodes.wiresError);
        ASSERT_NE(driver, nullptr);
        ASSERT_EQ(events.WaitFor(kCsbCodes.commOk).code, kCsbCodes.commOk) << "never connected";
        // CMD_GET_SW is the last request of the connect sequence. Waiting for it keeps a test's
        // own requests and board changes from mixing with the setup.
        ASSERT_TRUE(WaitFor([&] { return board.Count(CMD_GET_SW) >= 1; })) << "the connect sequence never ended";
    }
    std::vector<uint8_t> Commands() const
    {
        std::vector<uint8_t> out;
        for (const auto& r : board.Requests())
            if (r.cmd != CMD_GET_SW_EV && r.cmd != CMD_GET_CNT_ST) out.push_back(r.cmd);
        return out;
    }
    bool Wrote(const std::string& entry) const
    {
        for (const std::string& w : files.Writes())
            if (w.size() >= entry.size() && w.compare(w.size() - entry.size(), std::string::npos, entry) == 0) return true;
        return false;
    }

    // Declared first and therefore destroyed last: the shortened waits hold for the driver's whole
    // life.
    drvcommon::ScopedTimeScale scale{5};
    stationtest::RecordingEventSink events;
    MyUtils::RecordingStatusFileWriter files;
    drvpeers::CntSwBatPeer board;
    // Built on the board, so it has to be declared after it.
    stationtest::PtyPeer pty{board};
    CntSwBatContext* driver = nullptr;
};

TEST_F(CntSwBatDriverTest, ConnectsIdentifiesTheBoardAndSetsItUp)
{
    Connected();
    const std::vector<uint8_t> expected = {CMD_GET_ID, CMD_GET_RTC, CMD_GET_BAT, CMD_SET_RTC, CMD_SET_CFG, CMD_EN_CNT,
                                           CMD_GET_SW};
    std::vector<uint8_t> c = Commands();
    c.erase(std::remove(c.begin(), c.end(), CMD_GET_SW_NV), c.end());   // after the switch events' empty record
    c.erase(std::unique(c.begin(), c.end()), c.end());                  // a request sent again after a late reply
    // The comparison below reads seven elements from the start, so a shorter list must stop the
    // test here.
    ASSERT_GE(c.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(c.begin(), c.begin() + 7), expected);
    EXPECT_EQ(board.LastConfig(), (std::vector<uint8_t>{1, 14}));
    EXPECT_TRUE(board.CountersEnabled());
    const CntSwBatInfo info = CntSwBat_Info(driver);
    EXPECT_EQ(info.pcbName, "CSB");
    EXPECT_TRUE(Wrote("switches.version|2024-03-14"));
    EXPECT_TRUE(Wrote("counters.status|OK"));
    ASSERT_TRUE(WaitFor([&] { return CntSwBat_Info(driver).battery == "PRESENT"; }));
    EXPECT_EQ(CntSwBat_Info(driver).batteryMillivolts, 3000);
}

TEST_F(CntSwBatDriverTest, SwitchChangesArriveDatedByTheBoard)
{
    Connected();
    board.SetClock(2025, 6, 7, 8, 9, 10);
    // The switches start at 0xF0 and become 0xF9, so bits 0 and 3 rise and two events follow.
    board.SetSwitches(0xF1 | 0x08);   // the big door and input 3
    ASSERT_EQ(events.WaitFor(kCsbCodes.switchChange, 2).code, kCsbCodes.switchChange);
    std::tm t{};
    // tm counts years from 1900 and months from 0, so 125 and 5 are the June 2025 set on the
    // board.
    t.tm_year = 125, t.tm_mon = 5, t.tm_mday = 7, t.tm_hour = 8, t.tm_min = 9, t.tm_sec = 10, t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    std::vector<std::pair<intptr_t, intptr_t>> seen;
    for (const auto& e : events.Events())
        if (e.code == kCsbCodes.switchChange) seen.emplace_back(e.data1, e.data2);
    ASSERT_EQ(seen.size(), 2u);
    // Both edges carry the board's time and come in the order of their bits.
    EXPECT_EQ(seen[0], std::make_pair(intptr_t{0x20009}, static_cast<intptr_t>(when)));
    EXPECT_EQ(seen[1], std::make_pair(intptr_t{0x20011}, static_cast<intptr_t>(when))) << "input 3 as input 1";
    EXPECT_EQ(CntSwBat_GetSwitches(driver), 0xF9);
    ASSERT_TRUE(WaitFor([&] { return board.Count(CMD_CLR_SW_EV) >= 1; })) << "the event cleared";
}

TEST_F(CntSwBatDriverTest, CountersReachTheBoardAndWireEventsNeedTheCheck)
{
    Connected();
    ASSERT_EQ(CntSwBat_IncrementCounter(driver, 3, 7), 0);
    // Index 3 is board counter 5, as in the map test.
    ASSERT_TRUE(WaitFor([&] { return board.CounterPulses(5) == 7; }));
    // Waiting here keeps this clear from arriving after the counter state set next.
    ASSERT_TRUE(WaitFor([&] { return board.Count(CMD_CLR_CNT_ER) >= 1; })) << "errors cleared after a step";
    board.SetCounterState(false, 0x04);
    ASSERT_EQ(events.WaitFor(kCsbCodes.wiresError).code, kCsbCodes.wiresError);
    board.SetCounterState(true, 0);
    ASSERT_EQ(events.WaitFor(kCsbCodes.wiresOk).code, kCsbCodes.wiresOk);
    // The state is polled again and again, but the fault is reported once.
    EXPECT_EQ(events.Count(kCsbCodes.wiresError), 1u);
}

TEST_F(CntSwBatDriverTest, WithoutTheCheckNoWireEvent)
{
    Connected(0);
    board.SetCounterState(false, 0x04);
    const int asked = board.Count(CMD_GET_CNT_ST);
    // A missing event cannot be waited for. Instead the driver gets three more polls in which to
    // see the bad state before the count is checked.
    ASSERT_TRUE(WaitFor([&] { return board.Count(CMD_GET_CNT_ST) >= asked + 3; }));
    EXPECT_EQ(events.Count(kCsbCodes.wiresError), 0u);
}

// The board carried out the step but its reply was lost: the resent packet is answered DUP, which
// counts as done, and the queue goes on (no endless resend, no double count).
TEST_F(CntSwBatDriverTest, AResentStepAnsweredDupIsDone)
{
    Connected();
    board.DropReplyTo(CMD_INC_CNT);
    ASSERT_EQ(CntSwBat_IncrementCounter(driver, 0, 9), 0);
    // Serves as a marker: it can reach the board only after the step ahead of it has left the
    // queue.
    ASSERT_EQ(CntSwBat_ClearCounter(driver, 7), 0);
    ASSERT_TRUE(WaitFor([&] { return board.Count(CMD_CLR_CNT) == 1; })) << "the queue stayed on the step";
    EXPECT_EQ(board.CounterPulses(0), 9) << "counted once";
    int done = 0;
    // carriedOut tells the request the board acted on from the resent one it answered DUP. One
    // carried out and at least two received prove that there was a resend.
    for (const auto& r : board.Requests()) done += r.cmd == CMD_INC_CNT && r.carriedOut;
    EXPECT_EQ(done, 1);
    EXPECT_GE(board.Count(CMD_INC_CNT), 2);
}

TEST_F(CntSwBatDriverTest, TenDupsToThePollAreToleratedThenTheLinkIsLost)
{
    Connected();
    // Marks the place in the request log, so that only requests made from here on are counted.
    const size_t before = board.Requests().size();
    // More than the test can use up, so the board keeps answering DUP until the count is set back
    // to 0.
    board.DupNext(1000000);
    ASSERT_EQ(events.WaitFor(kCsbCodes.commError).code, kCsbCodes.commError);
    // The run state's requests answered DUP (the connect state only asks CMD_GET_ID).
    int dups = 0;
    for (const auto& r : board.Requests(before)) dups += r.cmd != CMD_GET_ID && !r.carriedOut;
    // Ten are tolerated and the eleventh drops the link, hence at least 11.
    EXPECT_GE(dups, 11) << "ten DUP answers kept the link";
    // The status file is written beside the event, not before it.
    EXPECT_TRUE(WaitFor([&] { return Wrote("switches.status|ERROR"); }));
    board.DupNext(0);
    // Waits for the second commOk, because the first came from Connected().
    ASSERT_EQ(events.WaitFor(kCsbCodes.commOk, 2).code, kCsbCodes.commOk) << "back once the board answers";
    EXPECT_EQ(events.Count(kCsbCodes.commError), 1u) << "one error per outage";
}

TEST(CntSwBatCreate, AutoWithoutABoardFailsAndSaysSo)
{
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::SetStatusFileWriter(&files);
    stationtest::PtyCandidates none;
    // Both failures return nullptr, so there is no context to destroy.
    EXPECT_EQ(CntSwBat_Create("AUTO", 0, 14, 1, 2, 3, 4, 5, 6, 7), nullptr);
    EXPECT_EQ(CntSwBat_Create(nullptr, 0, 14, 1, 2, 3, 4, 5, 6, 7), nullptr);
    bool failed = false;
    for (const std::string& w : files.Writes()) failed = failed || w.find("counters.status|PORT FAILED") != std::string::npos;
    EXPECT_TRUE(failed);
    // The writer is a local object and must be removed before it goes out of scope, or later tests
    // would write through a dangling pointer.
    MyUtils::SetStatusFileWriter(nullptr);
}

} // namespace
