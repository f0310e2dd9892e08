// The ICT driver against its device peer on a pty, byte by byte: a note from escrow to the
// stacker, inhibit and enable, conditions reported once, stray bytes, a note of a channel not taken
// (rejected, and reported when stacked anyway), and a note held in escrow while the validator is
// silent.
#include "drv/bill/IctDriver.h"
#include "drv/common/DriverClock.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/IctPeer.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

namespace {

using stationtest::WaitFor;

constexpr int32_t kIctEscrow = 0x48002, kIctStacked = 0x48004, kIctReturned = 0x48080, kIctStackerOpen = 0x48008,
                  kIctCommLost = 0x48001, kIctCommOk = 0x48000;

class IctDriverTest : public ::testing::Test {
protected:
    IctDriverTest() { MyUtils::SetStatusFileWriter(&files); }
    ~IctDriverTest() override
    {
        billdrv::IctDestroy(driver);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    void Start(uint8_t channelsTaken = 0xFF)
    {
        drvcfg::IctConfig c;
        drvcfg::SetName(c.port, pty.Path());
        std::copy(drvcfg::kIctCodes.begin(), drvcfg::kIctCodes.end(), c.codes);
        for (int i = 0; i < 8; ++i) c.mcids[i] = 2000 + 2 * i;
        c.channelsTaken = channelsTaken;
        driver = billdrv::IctCreate(&c);
        ASSERT_NE(driver, nullptr);
        ASSERT_EQ(events.WaitFor(kIctCommOk).code, kIctCommOk);
    }
    // Waits until the validator has answered n more status requests.
    bool Polls(int n)
    {
        const int from = validator.Count(0x0C);
        return WaitFor([&] { return validator.Count(0x0C) >= from + n; });
    }

    // The state waits five times shorter: 8 s without an answer is 1.6 s, well above the replies'
    // windows on a loaded machine.
    drvcommon::ScopedTimeScale scale{5};
    MyUtils::RecordingStatusFileWriter files;
    stationtest::RecordingEventSink events;
    stationtest::CapturedLog log;
    drvpeers::IctPeer validator;
    stationtest::PtyPeer pty{validator};
    billdrv::IctHandle driver = nullptr;
};

TEST_F(IctDriverTest, NoteAnnouncedStackedWithThreeAcceptsAndCreditedOnce)
{
    Start();
    EXPECT_EQ(billdrv::IctIsConnected(driver), 1);
    pty.Write(validator.InsertNote(0x42));
    EXPECT_EQ(events.WaitFor(kIctEscrow).data1, 2004);
    const int accepts = validator.Count(0x02);
    EXPECT_EQ(billdrv::IctStack(driver), 0);
    EXPECT_EQ(events.WaitFor(kIctStacked).data1, 2004);
    EXPECT_EQ(validator.Count(0x02) - accepts, 3);
    ASSERT_TRUE(Polls(3));
    EXPECT_EQ(events.Count(kIctStacked), 1u);
}

TEST_F(IctDriverTest, ReturnedNoteIsReportedWithItsChannel)
{
    Start();
    pty.Write(validator.InsertNote(0x47));
    EXPECT_EQ(events.WaitFor(kIctEscrow).data1, 2014);
    billdrv::IctReturn(driver);
    EXPECT_EQ(events.WaitFor(kIctReturned).data1, 2014);
    EXPECT_EQ(events.Count(kIctStacked), 0u);
}

TEST_F(IctDriverTest, InhibitedValidatorIsEnabledUnlessTheStationDisabledIt)
{
    Start();
    validator.SetInhibited(true);
    EXPECT_TRUE(WaitFor([&] { return !validator.Inhibited(); })) << "0x5E not answered with 0x3E";
    EXPECT_EQ(billdrv::IctDisable(driver), 0);
    ASSERT_TRUE(WaitFor([&] { return validator.Inhibited(); }));
    const int enables = validator.Count(0x3E);
    ASSERT_TRUE(Polls(5));
    EXPECT_EQ(validator.Count(0x3E), enables) << "a disabled validator was enabled again";
    EXPECT_TRUE(validator.Inhibited());
    EXPECT_EQ(billdrv::IctEnable(driver), 0);
    EXPECT_TRUE(WaitFor([&] { return !validator.Inhibited(); }));
}

TEST_F(IctDriverTest, AnInhibitedValidatorAtStartCountsAsConnected)
{
    validator.SetInhibited(true);
    Start();
    EXPECT_EQ(billdrv::IctIsConnected(driver), 1);
}

TEST_F(IctDriverTest, StackerOpenReportedOnceWhileItStays)
{
    Start();
    validator.SetFault(0x24);
    EXPECT_EQ(events.WaitFor(kIctStackerOpen).code, kIctStackerOpen);
    ASSERT_TRUE(Polls(4));
    EXPECT_EQ(events.Count(kIctStackerOpen), 1u);
}

TEST_F(IctDriverTest, StrayStackedOrReturnedByteReportsNothing)
{
    Start();
    pty.Write({0x10});
    pty.Write({0x11});
    ASSERT_TRUE(WaitFor([&] { return log.Count("without an announced note") >= 2; }));
    EXPECT_EQ(events.Count(kIctStacked), 0u);
    EXPECT_EQ(events.Count(kIctReturned), 0u);
    // A note stacked and a repeated 0x10 afterwards: credited once.
    pty.Write(validator.InsertNote(0x40));
    events.WaitFor(kIctEscrow);
    billdrv::IctStack(driver);
    EXPECT_EQ(events.WaitFor(kIctStacked).data1, 2000);
    pty.Write({0x10});
    ASSERT_TRUE(WaitFor([&] { return log.Count("without an announced note") >= 3; }));
    EXPECT_EQ(events.Count(kIctStacked), 1u);
}

// The protocol cannot inhibit one channel: a note of a channel the station does not take is
// rejected as the validator announces it, and while it comes back out the station never hears of
// it. A validator that stacks it all the same has put money into the cash box: the station hears of
// it as a note already stacked (its escrow marked so, then stacked), which it records unpaid.
TEST_F(IctDriverTest, NoteOfAChannelNotTakenIsRejectedAndReportedOnlyWhenStackedAnyway)
{
    Start(static_cast<uint8_t>(~0x02));   // channel 2 (type byte 0x41, MCID 2002) not taken
    const auto moneyEvents = [&] {
        std::vector<stationtest::RecordingEventSink::Event> out;
        for (const auto& e : events.Events())
            if (e.code == kIctEscrow || e.code == kIctStacked || e.code == kIctReturned)
                out.push_back(e);
        return out;
    };

    pty.Write(validator.InsertNote(0x41));
    ASSERT_TRUE(WaitFor([&] { return log.Count("ICT note of channel 2 given back") == 1; }))
        << "the rejected note did not come back out";
    EXPECT_TRUE(WaitFor([&] { return validator.Count(0x0F) >= 3; })) << "three rejects";
    EXPECT_TRUE(moneyEvents().empty()) << "a note given back is nobody's business";

    validator.SetStacksRejected(true);
    pty.Write(validator.InsertNote(0x41));
    EXPECT_EQ(events.WaitFor(kIctStacked).data1, 2002) << "the note stacked anyway was not reported";
    EXPECT_EQ(moneyEvents(), (std::vector<stationtest::RecordingEventSink::Event>{
                                 {kIctEscrow, 2002, 1, {}}, {kIctStacked, 2002, 0, {}}}))
        << "reported as a note already stacked, once";

    // A note of a channel taken goes on as ever afterwards.
    validator.SetStacksRejected(false);
    pty.Write(validator.InsertNote(0x42));
    const auto escrow = events.WaitFor(kIctEscrow, 2);
    EXPECT_EQ(escrow.data1, 2004);
    EXPECT_EQ(escrow.data2, 0) << "held in escrow, not yet stacked";
}

TEST_F(IctDriverTest, NoteInEscrowIsPolledAndNeverStackedWithoutARequest)
{
    Start();
    pty.Write(validator.InsertNote(0x41));
    EXPECT_EQ(events.WaitFor(kIctEscrow).data1, 2002);
    const int accepts = validator.Count(0x02);
    // Longer than the silence limit (2 s scaled): the validator answers the polls, so the link holds.
    ASSERT_TRUE(Polls(20));
    EXPECT_EQ(events.Count(kIctCommLost), 0u);
    // Now truly silent: the link is lost, and its recovery sends no accept while the note waits.
    validator.SetSilent(true);
    EXPECT_EQ(events.WaitFor(kIctCommLost).code, kIctCommLost);
    ASSERT_TRUE(WaitFor([&] { return validator.Count(0x3E) >= 3; }));
    EXPECT_EQ(validator.Count(0x02), accepts);
    EXPECT_TRUE(validator.HoldingNote());
    validator.SetSilent(false);
    EXPECT_EQ(events.WaitFor(kIctCommOk, 2).code, kIctCommOk);
    billdrv::IctStack(driver);
    EXPECT_EQ(events.WaitFor(kIctStacked).data1, 2002);
}

} // namespace
