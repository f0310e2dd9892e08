// The MEI driver against its EBDS peer on a pty, the state waits ten times shorter: the start
// sequence and its note table, notes and tickets end to end, the escrow wait, the cassette, a
// validator unplugged in the middle of a stack, destroy during the wait after the soft reset.
#include "drv/bill/MeiDriver.h"
#include "drv/common/DriverClock.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/EbdsPeer.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using stationtest::WaitFor;

// These are the base 0x44000, which the tests also pass to ValidatorCodes, plus one bit for each
// condition. The two ticket codes are the note codes with 0x800 added: 0x44002 becomes 0x44802 in
// escrow, 0x44004 becomes 0x44804 when stacked.
constexpr int32_t kMeiEscrow = 0x44002, kMeiStacked = 0x44004, kMeiReturned = 0x44080, kMeiCassetteOut = 0x44008,
                  kMeiCassetteIn = 0x44400, kMeiJam = 0x44020, kMeiFull = 0x44040, kMeiLost = 0x44001,
                  kMeiUp = 0x44000, kMeiTicketEscrow = 0x44802, kMeiTicketStacked = 0x44804;

// Matches the end of a write, so whatever stands before the file's name does not matter. It
// searches the whole history, not the last write: a status written once keeps matching after
// another has replaced it.
bool WroteStatusFile(const MyUtils::RecordingStatusFileWriter& files, const std::string& nameAndValue)
{
    const std::vector<std::string> writes = files.Writes();
    return std::any_of(writes.begin(), writes.end(), [&](const std::string& w) {
        // The size is compared first because the subtraction is unsigned and would wrap for a
        // write shorter than the text sought.
        return w.size() >= nameAndValue.size() && w.compare(w.size() - nameAndValue.size(), nameAndValue.size(), nameAndValue) == 0;
    });
}

// Members are built from the top down: the time scale is in force before a driver exists, and the
// peer is there before the pty that refers to it. The driver is a plain handle, so the destructor
// body ends it while all of them are still alive.
class MeiDriverTest : public ::testing::Test {
protected:
    MeiDriverTest() { MyUtils::SetStatusFileWriter(&files); }
    ~MeiDriverTest() override
    {
        // The driver goes first, so it is gone before the status file writer is taken away. The
        // handle is still null here when no driver was created.
        billdrv::MeiDestroy(driver);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    // The default escrow wait is ten minutes, and even a tenth of that outlasts the tests which
    // stack or return the note themselves.
    void Create(int32_t escrowWaitMs = 600000)
    {
        drvcfg::MeiConfig c;
        c.escrowWaitMs = escrowWaitMs;
        drvcfg::SetName(c.port, pty.Path());
        const auto codes = drvcfg::ValidatorCodes(0x44000);
        std::copy(codes.begin(), codes.end(), c.codes);
        // The place in this table decides the money reported: place 0 gives 2000, place 2 gives
        // 2004 and place 13, the last, gives 2026.
        for (int i = 0; i < 14; ++i) c.mcids[i] = 2000 + 2 * i;
        driver = billdrv::MeiCreate(&c);
        ASSERT_NE(driver, nullptr);
    }
    // Leaves one kMeiUp in the sink, so a test that expects a further start has to wait for the
    // second one.
    void Start(int32_t escrowWaitMs = 600000)
    {
        Create(escrowWaitMs);
        ASSERT_EQ(events.WaitFor(kMeiUp).code, kMeiUp) << "the start sequence did not end";
        ASSERT_TRUE(WaitFor([&] { return WroteStatusFile(files, "bill.status|OK"); }));
    }

    drvcommon::ScopedTimeScale scale{10};
    MyUtils::RecordingStatusFileWriter files;
    stationtest::RecordingEventSink events;
    stationtest::CapturedLog log;
    drvpeers::EbdsPeer validator{drvpeers::EbdsPeer::Personality::Mei};
    stationtest::PtyPeer pty{validator};
    billdrv::MeiHandle driver = nullptr;
};

TEST_F(MeiDriverTest, StartLearnsTheNotesAndANoteGoesFromEscrowToTheStacker)
{
    Start();
    EXPECT_EQ(log.Count("MEI DRV: Bill acceptor currency set to 'EUR'!"), 1);
    EXPECT_EQ(log.Count("MEI DRV: Bill acceptor currency set to 'USD'!"), 1);
    EXPECT_EQ(log.Count("MEI DRV: Got 7 extended notes!"), 1);
    EXPECT_EQ(log.Count("MEI DRV: Note with index 6 support: 500 EUR (virt bill channel 7)"), 1);
    EXPECT_EQ(validator.Count(6, {0x7F, 0x7F, 0x7F}), 1) << "one soft reset";
    EXPECT_EQ(billdrv::MeiIsConnected(driver), 1);

    ASSERT_TRUE(validator.InsertNote(2));   // EUR 20: channel 2
    // Position 2 in the peer's note table maps to mcids[2], hence 2004.
    EXPECT_EQ(events.WaitFor(kMeiEscrow).data1, 2004);
    EXPECT_EQ(billdrv::MeiStack(driver), 0);
    EXPECT_EQ(events.WaitFor(kMeiStacked).data1, 2004);
    // The return command in the escrow wait test differs from this one only in the second byte,
    // 0x5C instead of 0x3C.
    EXPECT_EQ(validator.Count(1, {0x7F, 0x3C, 0x12}), 1);
    // Counting starts only when the peer is idle again, so that a second stacked event or a return
    // during the stacking would be seen.
    ASSERT_TRUE(WaitFor([&] { return validator.Phase() == "idle"; }));
    EXPECT_EQ(events.Count(kMeiStacked), 1u);
    EXPECT_EQ(events.Count(kMeiReturned), 0u);

    // A second start (MeiReset) logs neither currencies nor notes again.
    EXPECT_EQ(billdrv::MeiReset(driver), 0);
    // The second argument is the occurrence to wait for. Without it the kMeiUp of the first start,
    // still in the sink, would satisfy the wait at once.
    ASSERT_EQ(events.WaitFor(kMeiUp, 2).code, kMeiUp);
    EXPECT_EQ(log.Count("MEI DRV: Got 7 extended notes!"), 1);
    EXPECT_EQ(log.Count("currency set to 'EUR'"), 1);
}

// A note query answered after the link's window (a busy validator): the same query goes again, so
// the next one is not taken for a retry and answered with this entry; every note keeps its place
// in the table and is paid at its own value.
TEST_F(MeiDriverTest, ANoteQueryAnsweredTooLateIsAskedAgainAndNoNoteMovesUp)
{
    validator.AnswerLate({0x02, 0x00, 0x1C, 0x12, 4}, 250);   // the fourth note: EUR 50
    Start();
    // Makes sure the late answer really forced a retry; otherwise the table checks below would
    // prove nothing.
    EXPECT_GT(validator.Retries(), 0) << "the late answer was not waited out";
    EXPECT_EQ(log.Count("MEI DRV: Got 7 extended notes!"), 1);
    // The query counts notes from 1 and the log from 0, so query 4 is index 3.
    EXPECT_EQ(log.Count("MEI DRV: Note with index 3 support: 50 EUR (virt bill channel 4)"), 1);
    EXPECT_EQ(log.Count("MEI DRV: Note with index 4 support: 100 EUR (virt bill channel 5)"), 1);
    ASSERT_TRUE(validator.InsertNote(4));   // EUR 100: channel 5
    EXPECT_EQ(events.WaitFor(kMeiEscrow).data1, 2008);
}

TEST_F(MeiDriverTest, TicketFromThirtyFiveByteRepliesEndToEnd)
{
    Start();
    ASSERT_TRUE(validator.InsertTicket("123456789012345678"));
    const auto escrow = events.WaitFor(kMeiTicketEscrow);
    // For tickets data1 carries a pointer to the text, so null has to stop the test before the
    // string comparison reads it.
    ASSERT_NE(escrow.data1, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(escrow.data1), "123456789012345678");
    EXPECT_EQ(billdrv::MeiStack(driver), 0);
    const auto stacked = events.WaitFor(kMeiTicketStacked);
    ASSERT_NE(stacked.data1, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(stacked.data1), "123456789012345678");
    EXPECT_EQ(events.Count(kMeiEscrow) + events.Count(kMeiStacked), 0u) << "a ticket credits no note";
}

TEST_F(MeiDriverTest, EscrowWaitRunsOutTheNoteIsReturnedAndReportedTwice)
{
    // Nobody answers the escrow event in this test, so the return has to come from the driver's
    // own wait.
    Start(3000);
    ASSERT_TRUE(validator.InsertNote(0));
    EXPECT_EQ(events.WaitFor(kMeiEscrow).data1, 2000);
    // Once when the wait runs out, once when the validator shows it returned (as specified).
    EXPECT_EQ(events.WaitFor(kMeiReturned, 2).data1, 2000);
    // Two events, but only one return command to the validator.
    EXPECT_EQ(validator.Count(1, {0x7F, 0x5C, 0x12}), 1);
    EXPECT_EQ(events.Count(kMeiStacked), 0u);
}

// Channels belong to distinct values, not to table positions. The sixteen notes hold fifteen
// values, one more than there are channels.
TEST_F(MeiDriverTest, FifteenthDistinctValueHasNoChannel)
{
    std::vector<ebds::NoteEntry> notes;
    for (int v = 1; v <= 14; ++v) notes.push_back(drvpeers::EbdsPeer::Note("EUR", v, '+', 0));
    notes.push_back(drvpeers::EbdsPeer::Note("EUR", 1, '+', 1));   // 10: already channel 9
    notes.push_back(drvpeers::EbdsPeer::Note("EUR", 99, '+', 0));  // the fifteenth value
    validator.SetNotes(notes);
    Start();
    EXPECT_EQ(log.LevelOf("MEI DRV: Driver supports max 14 channels!"), 0xD05);
    // Position 13 is value 14 and takes the last place, 2000 + 2 * 13 = 2026. Position 14 is 1
    // with exponent 1, so 10, and shares the place of position 9: 2018. Position 15 found no
    // channel left and reports -1, yet it can still be returned.
    const struct {
        int position;
        intptr_t money;
    } rows[] = {{13, 2026}, {14, 2018}, {15, -1}};
    for (const auto& row : rows) {
        // Empties the sink so that the waits below see this row's events and not those of the row
        // before.
        events.Clear();
        ASSERT_TRUE(validator.InsertNote(row.position)) << row.position;
        EXPECT_EQ(events.WaitFor(kMeiEscrow).data1, row.money) << row.position;
        EXPECT_EQ(billdrv::MeiReturn(driver), 0);
        EXPECT_EQ(events.WaitFor(kMeiReturned).data1, row.money) << row.position;
        ASSERT_TRUE(WaitFor([&] { return validator.Phase() == "idle"; }));
    }
}

TEST_F(MeiDriverTest, CassetteOutAndInAndConditionsRepeat)
{
    Start();
    validator.SetCassette(false);
    EXPECT_EQ(events.WaitFor(kMeiCassetteOut).code, kMeiCassetteOut);
    ASSERT_TRUE(WaitFor([&] { return WroteStatusFile(files, "bill.status|ERROR"); }));
    validator.SetCassette(true);
    EXPECT_EQ(events.WaitFor(kMeiCassetteIn).code, kMeiCassetteIn);
    EXPECT_EQ(events.WaitFor(kMeiUp, 2).code, kMeiUp) << "started again after the cassette is back";
    // Unlike the full and jam conditions below, a missing cassette is reported once however long
    // it is out.
    EXPECT_EQ(events.Count(kMeiCassetteOut), 1u);

    validator.SetFull(true);
    EXPECT_EQ(events.WaitFor(kMeiFull, 3).code, kMeiFull) << "repeated on every pass (as specified)";
    validator.SetFull(false);
    validator.SetJammed(true);
    EXPECT_EQ(events.WaitFor(kMeiJam, 3).code, kMeiJam);
    validator.SetJammed(false);
    EXPECT_EQ(events.WaitFor(kMeiUp, 3).code, kMeiUp) << "a condition that cleared starts the validator again";
}

TEST_F(MeiDriverTest, UnpluggedMidStackEndsInTheErrorStateThenTheLossIsReported)
{
    Start();
    ASSERT_TRUE(validator.InsertNote(1));
    EXPECT_EQ(events.WaitFor(kMeiEscrow).data1, 2002);
    // Silent, not unplugged: the port stays, so the driver can find the validator on it again
    // later.
    pty.SetSilent(true);
    // 0 means only that the request was taken; it says nothing about the note having been stacked.
    EXPECT_EQ(billdrv::MeiStack(driver), 0);
    // Each step waits 1 s here (10 s scaled): then the error state, then the loss.
    EXPECT_TRUE(WaitFor([&] { return WroteStatusFile(files, "bill.status|ERROR"); }));
    EXPECT_EQ(events.WaitFor(kMeiLost).code, kMeiLost);
    EXPECT_EQ(billdrv::MeiIsConnected(driver), 0);
    EXPECT_EQ(events.Count(kMeiStacked), 0u);
    // Plugged in again (it answers again): started anew.
    pty.SetSilent(false);
    EXPECT_EQ(events.WaitFor(kMeiUp, 2).code, kMeiUp);
    EXPECT_EQ(billdrv::MeiIsConnected(driver), 1);
}

TEST_F(MeiDriverTest, NoValidatorNoHandleAndTheLossEvent)
{
    pty.SetSilent(true);
    drvcfg::MeiConfig c;
    drvcfg::SetName(c.port, pty.Path());
    const auto codes = drvcfg::ValidatorCodes(0x44000);
    std::copy(codes.begin(), codes.end(), c.codes);
    EXPECT_EQ(billdrv::MeiCreate(&c), nullptr);
    // Counted without waiting: the event has to be out before MeiCreate returns, as there is no
    // handle to follow it with.
    EXPECT_EQ(events.Count(kMeiLost), 1u);
    // A null handle reads as connected, while a stack request on it is refused.
    EXPECT_EQ(billdrv::MeiIsConnected(nullptr), 1);
    EXPECT_EQ(billdrv::MeiStack(nullptr), -1);
}

// Stands outside the fixture because its scale of 10 would cut the 16 s to 1.6 s, and a destroy
// that sat out the wait would still pass the 8 s limit.
TEST(MeiDriverLifetime, DestroyDuringTheWaitAfterTheSoftResetReturnsAtOnce)
{
    // Unscaled: the driver waits 16 s after its soft reset.
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::SetStatusFileWriter(&files);
    stationtest::RecordingEventSink events;
    drvpeers::EbdsPeer validator;
    stationtest::PtyPeer pty(validator);
    drvcfg::MeiConfig c;
    drvcfg::SetName(c.port, pty.Path());
    const auto codes = drvcfg::ValidatorCodes(0x44000);
    std::copy(codes.begin(), codes.end(), c.codes);
    billdrv::MeiHandle driver = billdrv::MeiCreate(&c);
    ASSERT_NE(driver, nullptr);
    // Only once the peer has seen the soft reset is the driver in the long wait; an earlier
    // destroy would test something else.
    ASSERT_TRUE(WaitFor([&] { return validator.Count(6, {0x7F, 0x7F, 0x7F}) == 1; }));
    const auto start = std::chrono::steady_clock::now();
    billdrv::MeiDestroy(driver);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8)) << "destroy waited for the 16 s";
    MyUtils::SetStatusFileWriter(nullptr);
}

} // namespace
