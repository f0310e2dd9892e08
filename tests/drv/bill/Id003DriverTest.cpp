// The ID003 driver against its device peer on a pty, with the state waits scaled down: notes and
// tickets from escrow to the stacker, the escrow wait, rejects, stacker and link conditions,
// items nobody can name, unplugging and plugging the validator in again.
#include "drv/bill/Id003Driver.h"
#include "drv/common/DriverClock.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/Id003Peer.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

namespace {

using stationtest::WaitFor;

constexpr int32_t kEscrow = 0x41002, kStacked = 0x41004, kReturned = 0x41080, kStackerOpen = 0x41008,
                  kStackerClosed = 0x41400, kCommLost = 0x41001, kCommOk = 0x41000, kTicketEscrow = 0x41802,
                  kTicketStacked = 0x41804;
const std::string kBarcode = "123456789012345678";

class Id003DriverTest : public ::testing::Test {
protected:
    Id003DriverTest() { MyUtils::SetStatusFileWriter(&files); }
    ~Id003DriverTest() override
    {
        billdrv::Id003Destroy(driver);
        MyUtils::SetStatusFileWriter(nullptr);
    }

    // Creates the driver on the peer's pty (or the port text given).
    void Create(int32_t escrowWaitMs, const std::string& port, uint8_t denominations = 0xFF, bool ninth = true)
    {
        drvcfg::Id003Config c;
        drvcfg::SetName(c.port, port.empty() ? pty.Path() : port);
        c.escrowWaitMs = escrowWaitMs;
        c.denominationMask = denominations;
        c.channel9Accepted = ninth ? 1 : 0;
        c.acceptTickets = 1;
        c.acceptBanknotes = 1;
        std::copy(drvcfg::kId003Codes.begin(), drvcfg::kId003Codes.end(), c.codes);
        for (int i = 0; i < 9; ++i) c.mcids[i] = 2000 + 2 * i;
        driver = billdrv::Id003Create(&c);
        ASSERT_NE(driver, nullptr);
    }
    // Creates the driver and waits until it has reset and set up the validator.
    void Start(int32_t escrowWaitMs = 600000, const std::string& port = {})
    {
        Create(escrowWaitMs, port);
        ASSERT_EQ(events.WaitFor(kCommOk, 2).code, kCommOk) << "no communication OK after the set-up";
        ASSERT_TRUE(WaitFor([&] { return validator.Phase() == "idle" && !validator.Inhibited(); }))
            << validator.Phase();
        // The set-up of the initialize state: denominations, security, accept, barcode, bar inhibit.
        for (uint8_t command : {0xC0, 0xC1, 0xC3, 0xC6, 0xC7}) EXPECT_GE(validator.Count(command), 1) << int(command);
    }
    bool PeerIdle()
    {
        return WaitFor([&] { return validator.Phase() == "idle"; });
    }

    // The state waits five times shorter: 8 s without an answer is 1.6 s, well above the replies'
    // windows on a loaded machine.
    drvcommon::ScopedTimeScale scale{5};
    MyUtils::RecordingStatusFileWriter files;
    stationtest::RecordingEventSink events;
    stationtest::CapturedLog log;
    drvpeers::Id003Peer validator;
    stationtest::PtyPeer pty{validator};
    billdrv::Id003Handle driver = nullptr;
};

TEST_F(Id003DriverTest, NoteIsStackedAndCreditedOnceWithOneAckPerVendValid)
{
    Start();
    validator.SetExtraVendValids(2);
    ASSERT_TRUE(validator.InsertNote(0x63));
    EXPECT_EQ(events.WaitFor(kEscrow), (stationtest::RecordingEventSink::Event{kEscrow, 2004, 0, {}}));
    EXPECT_EQ(billdrv::Id003Stack(driver), 0);
    EXPECT_EQ(events.WaitFor(kStacked).data1, 2004);
    ASSERT_TRUE(PeerIdle());
    EXPECT_EQ(validator.Count(0x41), 1);
    EXPECT_EQ(validator.Count(0x50), 3) << "one acknowledge for each VEND VALID answer";
    ASSERT_TRUE(WaitFor([&] { return validator.Count(0x11) > 0 && validator.Phase() == "idle"; }));
    EXPECT_EQ(events.Count(kStacked), 1u);
    EXPECT_EQ(billdrv::Id003IsConnected(driver), 1);
}

// An enable queued while the validator starts (the station switches its acceptors on as it loads)
// waits until the validator is set up: the denominations the station does not take are refused by
// the validator itself, their notes never reach escrow.
TEST_F(Id003DriverTest, ARequestQueuedAtTheStartWaitsForTheSetUp)
{
    pty.SetSilent(true);   // nothing answers until the enable is queued
    Create(600000, {}, 0x05);
    ASSERT_EQ(billdrv::Id003Enable(driver), 0);
    pty.SetSilent(false);
    ASSERT_EQ(events.WaitFor(kCommOk, 2).code, kCommOk) << "no communication OK after the set-up";
    ASSERT_TRUE(WaitFor([&] { return validator.Phase() == "idle" && !validator.Inhibited(); })) << validator.Phase();
    for (uint8_t command : {0xC0, 0xC1, 0xC6, 0xC7}) EXPECT_GE(validator.Count(command), 1) << int(command);
    EXPECT_TRUE(validator.DenominationInhibited(0x62)) << "channel 2 is not taken";
    EXPECT_FALSE(validator.DenominationInhibited(0x63));
    ASSERT_TRUE(validator.InsertNote(0x62));
    ASSERT_TRUE(validator.InsertNote(0x63) || WaitFor([&] { return validator.InsertNote(0x63); }));
    EXPECT_EQ(events.WaitFor(kEscrow).data1, 2004) << "the first note to reach escrow is channel 3's";
}

// The denomination mask covers channels 1 to 8; the ninth is inhibited in the second byte of the
// enable command, so its notes are refused by the validator too.
TEST_F(Id003DriverTest, TheNinthChannelIsInhibitedInTheEnableCommandsSecondByte)
{
    for (const bool ninth : {true, false}) {
        SCOPED_TRACE(ninth ? "channel 9 taken" : "channel 9 not taken");
        Create(600000, {}, 0xFF, ninth);
        ASSERT_EQ(events.WaitFor(kCommOk, 2).code, kCommOk) << "no communication OK after the set-up";
        ASSERT_TRUE(WaitFor([&] { return validator.Phase() == "idle" && !validator.Inhibited(); })) << validator.Phase();
        EXPECT_EQ(validator.DenominationInhibited(0x69), !ninth);
        EXPECT_FALSE(validator.DenominationInhibited(0x68));
        ASSERT_TRUE(validator.InsertNote(0x69));
        if (ninth) {
            EXPECT_EQ(events.WaitFor(kEscrow).data1, 2016);
        } else {
            ASSERT_TRUE(WaitFor([&] { return validator.InsertNote(0x63); })) << "the validator stayed busy";
            EXPECT_EQ(events.WaitFor(kEscrow).data1, 2004) << "the first note to reach escrow is channel 3's";
        }
        billdrv::Id003Destroy(driver);
        driver = nullptr;
        events.Clear();
    }
}

TEST_F(Id003DriverTest, TicketFromEscrowToTheStackerEndToEnd)
{
    Start();
    ASSERT_TRUE(validator.InsertTicket(kBarcode));
    const auto escrow = events.WaitFor(kTicketEscrow);
    ASSERT_NE(escrow.data1, 0);
    EXPECT_EQ(reinterpret_cast<const char*>(escrow.data1), kBarcode);
    EXPECT_EQ(escrow.data2, 18);
    EXPECT_EQ(billdrv::Id003Stack(driver), 0);
    const auto stacked = events.WaitFor(kTicketStacked);
    ASSERT_NE(stacked.data1, 0);
    EXPECT_EQ(reinterpret_cast<const char*>(stacked.data1), kBarcode);
    ASSERT_TRUE(PeerIdle());
    ASSERT_TRUE(WaitFor([&] { return validator.Count(0x50) >= 1; }));
    EXPECT_EQ(events.Count(kStacked), 0u) << "VEND VALID of a ticket credits no note";
    char barcode[19] = {};
    EXPECT_EQ(billdrv::Id003GetBarcode(driver, barcode), 0);
    EXPECT_EQ(std::string(barcode), kBarcode);
}

TEST_F(Id003DriverTest, EscrowWaitRunsOutTheNoteIsReturnedAndReportedTwice)
{
    Start(3000);
    ASSERT_TRUE(validator.InsertNote(0x61));
    EXPECT_EQ(events.WaitFor(kEscrow).data1, 2000);
    // Reported once when the wait runs out and once when the return is acknowledged (as specified).
    EXPECT_EQ(events.WaitFor(kReturned, 2).data1, 2000);
    ASSERT_TRUE(PeerIdle());
    EXPECT_EQ(validator.Count(0x43), 1);
    EXPECT_EQ(events.Count(kStacked), 0u);
}

TEST_F(Id003DriverTest, RejectPausesTheStatusRequests)
{
    Start();
    validator.Reject(0x78);
    std::vector<stationtest::PtyPeer::Entry> entries;
    int64_t rejectedAt = -1, nextAt = -1;
    ASSERT_TRUE(WaitFor([&] {
        entries = pty.Log();
        rejectedAt = nextAt = -1;
        for (const auto& e : entries) {
            if (!e.fromHost && e.bytes.size() > 2 && e.bytes[0] == 0xFC && e.bytes[2] == 0x17) rejectedAt = e.ms;
            else if (e.fromHost && rejectedAt >= 0 && nextAt < 0) nextAt = e.ms;
        }
        return nextAt >= 0;
    })) << "no status request after the reject";
    EXPECT_GE(nextAt - rejectedAt, static_cast<int64_t>(drvcommon::Scaled(5000)));
}

TEST_F(Id003DriverTest, StackerOpenedThenClosed)
{
    Start();
    validator.SetFault(0x44);
    EXPECT_EQ(events.WaitFor(kStackerOpen).code, kStackerOpen);
    ASSERT_TRUE(WaitFor([&] { return validator.Count(0x11) > 3; }));
    validator.SetFault(0);
    EXPECT_EQ(events.WaitFor(kStackerClosed).code, kStackerClosed);
    ASSERT_TRUE(WaitFor([&] { return validator.Count(0x11) > 10; }));
    EXPECT_EQ(events.Count(kStackerOpen), 1u);
    EXPECT_EQ(events.Count(kStackerClosed), 1u);
}

TEST_F(Id003DriverTest, LinkLostTwiceIsReportedOnceThenFound)
{
    stationtest::PtyCandidates opener;
    Start();
    pty.SetSilent(true);
    EXPECT_EQ(events.WaitFor(kCommLost).code, kCommLost);
    // Each pass of the link-lost state opens the port again; a reset that is not answered leads
    // back there.
    ASSERT_TRUE(WaitFor([&] { return opener.Opens(pty.Path()) >= 3; })) << opener.Opens(pty.Path());
    EXPECT_EQ(events.Count(kCommLost), 1u);
    EXPECT_EQ(billdrv::Id003IsConnected(driver), 0);
    pty.SetSilent(false);
    EXPECT_EQ(events.WaitFor(kCommOk, 3).code, kCommOk);
    EXPECT_TRUE(WaitFor([&] { return billdrv::Id003IsConnected(driver) == 1; }));
}

TEST_F(Id003DriverTest, ItemsNobodyCanNameAreOfferedWithoutAMoneyCodeAndNeverCredited)
{
    Start();
    // A note and a ticket first, so that a stale channel or barcode would show.
    ASSERT_TRUE(validator.InsertNote(0x63));
    events.WaitFor(kEscrow);
    billdrv::Id003Stack(driver);
    events.WaitFor(kStacked);
    ASSERT_TRUE(PeerIdle());
    ASSERT_TRUE(validator.InsertTicket(kBarcode));
    events.WaitFor(kTicketEscrow);
    billdrv::Id003Stack(driver);
    events.WaitFor(kTicketStacked);
    ASSERT_TRUE(PeerIdle());

    const std::vector<std::pair<std::vector<uint8_t>, const char*>> unnamed = {
        {{0x55}, "unknown denomination code"},
        {{}, "no data"},
        {std::vector<uint8_t>(20, 0x6F), "barcode too long"},
    };
    size_t escrows = events.Count(kEscrow);
    for (const auto& [data, why] : unnamed) {
        ASSERT_TRUE(WaitFor([&] { return validator.InsertEscrow(data); }));
        const auto e = events.WaitFor(kEscrow, ++escrows);
        EXPECT_EQ(e.data1, -1) << why;
        EXPECT_GE(log.Count(why), 1) << why;
        // Stacked anyway (a money acceptor would return it): nothing is credited.
        billdrv::Id003Stack(driver);
        ASSERT_TRUE(WaitFor([&] { return validator.Phase() == "idle"; })) << why;
        ASSERT_TRUE(WaitFor([&] { return validator.Count(0x50) >= 2; }));
    }
    ASSERT_TRUE(WaitFor([&] { return log.Count("VEND VALID without an announced note") >= 3; }));
    EXPECT_EQ(events.Count(kStacked), 1u);
    EXPECT_EQ(events.Count(kTicketStacked), 1u);
}

TEST_F(Id003DriverTest, UnpluggedAndPluggedInAgainOnAnotherPort)
{
    stationtest::PtyCandidates opener({pty.Path()});
    Start(600000, "AUTO");
    pty.Unplug();
    EXPECT_EQ(events.WaitFor(kCommLost).code, kCommLost);
    pty.Replug();
    opener.Set({pty.Path()});
    EXPECT_EQ(events.WaitFor(kCommOk, 3).code, kCommOk);
    ASSERT_TRUE(WaitFor([&] { return validator.Phase() == "idle" && !validator.Inhibited(); }));
    ASSERT_TRUE(validator.InsertNote(0x62));
    EXPECT_EQ(events.WaitFor(kEscrow).data1, 2002);
    billdrv::Id003Stack(driver);
    EXPECT_EQ(events.WaitFor(kStacked).data1, 2002);
    EXPECT_EQ(events.Count(kCommLost), 1u);
}

TEST(Id003EntryPoints, WithoutAHandle)
{
    EXPECT_EQ(billdrv::Id003Create(nullptr), nullptr);
    EXPECT_EQ(billdrv::Id003IsConnected(nullptr), 1);
    char barcode[19];
    EXPECT_EQ(billdrv::Id003GetBarcode(nullptr, barcode), -1);
    for (auto request : {billdrv::Id003Stack, billdrv::Id003Stack2, billdrv::Id003Return, billdrv::Id003Reset,
                         billdrv::Id003Disable, billdrv::Id003Enable})
        EXPECT_EQ(request(nullptr), -1);
    billdrv::Id003Destroy(nullptr);
}

} // namespace
