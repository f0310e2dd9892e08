// The BSCP driver against the EBDS peer's BSCP personality on a pty, the state waits five times
// shorter: escrow, stack and return, the order of reported bits, disable and enable, the conditions
// written to the status file, a validator that never takes the start message.
#include "drv/bill/BscpDriver.h"
#include "drv/common/DriverClock.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/EbdsPeer.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using stationtest::WaitFor;

constexpr int32_t kBscpEscrow = 0x1040002, kBscpStacked = 0x1040004, kBscpReturned = 0x1040080,
                  kBscpCassetteOut = 0x1040008, kBscpCassetteIn = 0x1040400, kBscpJam = 0x1040020,
                  kBscpFull = 0x1040040, kBscpLost = 0x1040001, kBscpUp = 0x1040000;
// Each bit is one channel, lowest first, with seven channels in the first byte: 0x55 has bits 0,
// 2, 4 and 6 set, which gives channels 1, 3, 5 and 7, and 0x03 adds channels 8 and 9.
constexpr uint8_t kEnableA = 0x55, kEnableB = 0x03;   // channels 1, 3, 5, 7, 8 and 9

class BscpDriverTest : public ::testing::Test {
protected:
    BscpDriverTest() { MyUtils::SetStatusFileWriter(&files); }
    ~BscpDriverTest() override
    {
        // The driver has to go first, while the pty, the peer, the sink and the status writer
        // still exist: members are destroyed only after this body. The writer is uninstalled after
        // it, so it stays in place for as long as the driver lives.
        billdrv::BscpDestroy(driver);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    // The default escrow wait is ten minutes, so that even cut to a fifth it outlasts a test and a
    // held note stays in escrow until the test stacks or returns it.
    void Create(int32_t escrowWaitMs = 600000)
    {
        drvcfg::BscpConfig c;
        c.enableA = kEnableA;
        c.enableB = kEnableB;
        c.escrowWaitMs = escrowWaitMs;
        drvcfg::SetName(c.port, pty.Path());
        const auto codes = drvcfg::ValidatorCodes(0x1040000);
        std::copy(codes.begin(), codes.end(), c.codes);
        // Channel n gets 2000 + 2 * (n - 1), the value the tests expect in data1: channel 3 gives
        // 2004, channel 5 gives 2008 and channel 9 gives 2016.
        for (int i = 0; i < 14; ++i) c.mcids[i] = 2000 + 2 * i;
        driver = billdrv::BscpCreate(&c);
        ASSERT_NE(driver, nullptr);
    }
    // The event and the status file are separate outputs, so both are awaited; a test that begins
    // after this knows that one up event is already recorded and that the last status is "OK".
    void Start()
    {
        Create();
        ASSERT_EQ(events.WaitFor(kBscpUp).code, kBscpUp);
        ASSERT_TRUE(WaitFor([&] { return StatusFile() == "OK"; }));
    }
    // The last value written to "bill.status".
    std::string StatusFile() const
    {
        std::string last;
        // A write reads like "VER|bill.status|OK", and 13 is the length of "|bill.status|", so the
        // rest is the value. The loop runs through the whole list so that the latest write wins;
        // without a write the result is empty.
        for (const std::string& w : files.Writes())
            if (const size_t at = w.find("|bill.status|"); at != std::string::npos) last = w.substr(at + 13);
        return last;
    }

    drvcommon::ScopedTimeScale scale{5};
    MyUtils::RecordingStatusFileWriter files;
    stationtest::RecordingEventSink events;
    // The pty holds on to this peer by reference, so the peer must be declared before it and thus
    // be destroyed after it.
    drvpeers::EbdsPeer validator{drvpeers::EbdsPeer::Personality::Bscp};
    stationtest::PtyPeer pty{validator};
    billdrv::BscpHandle driver = nullptr;
};

TEST_F(BscpDriverTest, EscrowStackAndReturnWithTheChannelsMoney)
{
    Start();
    EXPECT_EQ(billdrv::BscpIsConnected(driver), 1);
    EXPECT_EQ(validator.EnableBytes(), (std::pair<uint8_t, uint8_t>{kEnableA, kEnableB}));
    EXPECT_FALSE(validator.InsertNote(2)) << "channel 2 is not enabled";

    ASSERT_TRUE(validator.InsertNote(9));
    EXPECT_EQ(events.WaitFor(kBscpEscrow).data1, 2016);
    EXPECT_EQ(billdrv::BscpStack(driver), 0);
    EXPECT_EQ(events.WaitFor(kBscpStacked).data1, 2016);
    // The next note goes in only once the validator has finished its cycle and is idle again.
    ASSERT_TRUE(WaitFor([&] { return validator.Phase() == "idle"; }));

    ASSERT_TRUE(validator.InsertNote(3));
    // The second argument asks for the second escrow event. The one for channel 9 is still
    // recorded and would otherwise match at once with 2016.
    EXPECT_EQ(events.WaitFor(kBscpEscrow, 2).data1, 2004);
    EXPECT_EQ(billdrv::BscpReturn(driver), 0);
    EXPECT_EQ(events.WaitFor(kBscpReturned).data1, 2004);
    ASSERT_TRUE(WaitFor([&] { return validator.Phase() == "idle"; }));
    EXPECT_EQ(events.Count(kBscpStacked), 1u);
    // The stack order is the usual poll byte 0x1C with 0x20 added, the return order the same byte
    // with 0x40 added. Each has to reach the validator once, with the enable bytes unchanged
    // around it.
    EXPECT_EQ(validator.Count(1, {kEnableA, 0x3C, kEnableB}), 1);
    EXPECT_EQ(validator.Count(1, {kEnableA, 0x5C, kEnableB}), 1);
}

// A validator (or a host) slower than the link's 100 ms window: the driver sends the stack order
// again with the same ACK bit, the validator answers the repeat without stacking twice, and the
// note is credited once.
TEST_F(BscpDriverTest, AStackAnsweredTooLateIsSentAgainAndTheNoteCreditedOnce)
{
    Start();
    ASSERT_TRUE(validator.InsertNote(9));
    EXPECT_EQ(events.WaitFor(kBscpEscrow).data1, 2016);
    // Taken before the late answer is set up, since the exchanges so far may have had retries of
    // their own.
    const int retries = validator.Retries();
    validator.AnswerLate({kEnableA, 0x3C, kEnableB}, 250);
    EXPECT_EQ(billdrv::BscpStack(driver), 0);
    EXPECT_EQ(events.WaitFor(kBscpStacked).data1, 2016);
    ASSERT_TRUE(WaitFor([&] { return validator.Phase() == "idle"; }));
    EXPECT_GT(validator.Retries(), retries) << "the late answer was not waited out";
    // The order went out more than once, yet the count is 1: the peer does not count a repeat that
    // carries the same ACK bit.
    EXPECT_EQ(validator.Count(1, {kEnableA, 0x3C, kEnableB}), 1);
    EXPECT_EQ(events.Count(kBscpStacked), 1u);
}

TEST_F(BscpDriverTest, EscrowedAndStackingTogetherReportTheEscrowFirst)
{
    Start();
    ASSERT_TRUE(validator.InsertNote(5));
    // The stacking bit joins the status of a note that is just being held. A driver that looked at
    // stacking first would pass over the escrow.
    validator.OrNextStatus(ebds::D0_STACKING);
    EXPECT_EQ(events.WaitFor(kBscpEscrow).data1, 2008);
    EXPECT_EQ(StatusFile(), "Escrowed");
}

TEST_F(BscpDriverTest, DisableThenEnableRestoresTheEnableBytes)
{
    Start();
    EXPECT_EQ(billdrv::BscpDisable(driver), 0);
    // Disabling means enable bytes of zero, which the validator learns from a later message and
    // not from the call itself, so the test waits for them. Channel 1 is part of 0x55, so the
    // refusal below comes from the disabling alone.
    ASSERT_TRUE(WaitFor([&] { return validator.EnableBytes() == std::pair<uint8_t, uint8_t>{0, 0}; }));
    EXPECT_FALSE(validator.InsertNote(1));
    EXPECT_EQ(billdrv::BscpEnable(driver), 0);
    ASSERT_TRUE(WaitFor([&] { return validator.EnableBytes() == std::pair<uint8_t, uint8_t>{kEnableA, kEnableB}; }));
    EXPECT_TRUE(validator.InsertNote(1));
}

TEST_F(BscpDriverTest, ConditionsGoToTheStatusFileOnceAndIdlingClearsThem)
{
    Start();
    struct Row {
        const char* file;
        std::function<void(bool)> set;
        int32_t event;   // 0: none
    };
    // Two of the conditions have an event of their own; the other two show only in the status
    // file, and their 0 skips the event checks.
    const Row rows[] = {
        {"Jammed", [&](bool on) { validator.SetJammed(on); }, kBscpJam},
        {"Stacker full", [&](bool on) { validator.SetFull(on); }, kBscpFull},
        {"Out of service", [&](bool on) { validator.SetOutOfService(on); }, 0},
        {"Calibrating", [&](bool on) { validator.SetCalibrating(on); }, 0},
    };
    // Start has used up the first up event, so the first row waits for the second one and the
    // fourth row for the fifth.
    size_t ups = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        row.set(true);
        ASSERT_TRUE(WaitFor([&] { return StatusFile() == row.file; })) << StatusFile();
        if (row.event) {
            EXPECT_EQ(events.WaitFor(row.event).code, row.event);
        }
        row.set(false);
        // Idling clears the flag and reports the validator back.
        EXPECT_EQ(events.WaitFor(kBscpUp, ++ups).code, kBscpUp);
        if (row.event) {
            EXPECT_EQ(events.Count(row.event), 1u) << "pushed once when first seen";
        }
    }
    // The cassette stays out of the table because it reports both ways with its own event and its
    // own text, where the other conditions end with an up event.
    validator.SetCassette(false);
    EXPECT_EQ(events.WaitFor(kBscpCassetteOut).code, kBscpCassetteOut);
    ASSERT_TRUE(WaitFor([&] { return StatusFile() == "Stacker open"; }));
    validator.SetCassette(true);
    EXPECT_EQ(events.WaitFor(kBscpCassetteIn).code, kBscpCassetteIn);
    ASSERT_TRUE(WaitFor([&] { return StatusFile() == "Stacker closed"; }));
    // A rejection is reported as returned with no money.
    validator.Reject();
    EXPECT_EQ(events.WaitFor(kBscpReturned).data1, 0);
}

TEST_F(BscpDriverTest, SilenceIsALossAndAValidatorIgnoringTheStartNeverComesUp)
{
    Start();
    pty.SetSilent(true);
    EXPECT_EQ(events.WaitFor(kBscpLost).code, kBscpLost);
    EXPECT_EQ(billdrv::BscpIsConnected(driver), 0);
    // Set while the line is still silent. The other way round, the driver could complete its start
    // before the peer began to ignore it.
    validator.SetIgnoreStart(true);
    pty.SetSilent(false);
    // The start message keeps failing: some rounds of the start sequence, and no start reported.
    ASSERT_TRUE(WaitFor([&] { return validator.Count(1, {0x1F, 0x10, 0x00}) > 12; }));
    // The single up event is the one from Start. Once the peer takes the start message again, the
    // same driver comes up by itself, without being created anew.
    EXPECT_EQ(events.Count(kBscpUp), 1u);
    validator.SetIgnoreStart(false);
    EXPECT_EQ(events.WaitFor(kBscpUp, 2).code, kBscpUp);
}

} // namespace
