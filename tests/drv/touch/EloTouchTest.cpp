// The Elo SmartSet driver against its controller peer on a pty: touch packets through the matrix
// into the application's pixels, the divider, packets that are no touches, the calibration run and
// its request slot, a port that never takes the reset, and the port search.
#include "drv/touch/EloTouch.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/TouchFixture.h"
#include "support/drv/peers/EloPeer.h"
#include "support/fwk/WaitFor.h"

namespace {

using namespace touchtest;
using drvpeers::EloPeer;
using stationtest::WaitFor;

// Feeds controller packets into the Elo driver through a pseudo-terminal and checks the button
// events, calibration events and status files that come out. Pixel positions on a 1920 x 1080
// display are turned into raw controller values here, and the driver has to map them back into the
// application's 1024 x 768 pixels. Most tests call Start, which creates the driver and waits for
// operation mode, then write packets and wait for an event that must come last. The tests of
// failing ports and early requests call Create alone, because operation mode is not reached or not
// awaited there.
int RawElo(double pixel, double size) { return Raw(pixel, size, etdrv::kRawRange); }

class EloTouchTest : public TouchFixture {
protected:
    // Ends the driver while the pty, its peer and the event sink are still there for it to use.
    ~EloTouchTest() override { driver.reset(); }
    void Create(const std::string& port, uint32_t divider = 1)
    {
        driver = std::make_unique<etdrv::TEloTouch>(port, divider, kTargets, kSuccess, kError, kCommandSuccess,
                                                    kCommandError, kInitialising, kOperation, kCommError);
    }
    // Started with the ideal calibration of its display in force.
    void Start(const std::string& port, uint32_t divider = 1)
    {
        Create(port, divider);
        // Called straight after creation, so the calibration is in place before the first touch is
        // written.
        driver->reset_clicks(true);
        // A failed assert leaves Start but not the test that called it, so later failures in that
        // test may stem from here.
        ASSERT_EQ(events.WaitFor(kOperation).code, kOperation);
    }

    // Order matters: the pty refers to the controller, and the driver opens the pty, so the driver
    // is declared last.
    EloPeer controller;
    stationtest::PtyPeer pty{controller};
    calibtest::FakeDisplays layout{{calibtest::kLeft}, 0, 0};
    std::unique_ptr<etdrv::TEloTouch> driver;
};

TEST_F(EloTouchTest, TouchPacketsBecomeButtonsAtCalibratedPositions)
{
    Start(pty.Path());
    EXPECT_EQ(events.Count(kCommandSuccess), 1u) << "the reset was written";
    EXPECT_TRUE(WaitFor([&] { return Last("touch.status") == "OK"; }));
    struct Case {
        const char* what;
        uint8_t status;
        int rawX, rawY;
        int32_t code;   // 0: no button
        int x, y;
    };
    // Raw values run to 4095: 2048 * 1024 / 4095 = 512.1 gives 512, and 480 of 1920 is a quarter,
    // so 256 of 1024. When initial touch and untouch come in one packet, the result is a press and
    // no release.
    const Case cases[] = {
        {"initial touch, centre", elo::kInitialTouch, 2048, 2048, RecordingEventSink::kMouseDown, 512, 384},
        {"stream, top left", elo::kStream, 0, 0, RecordingEventSink::kMouseDown, 0, 0},
        {"initial touch and untouch together", elo::kInitialTouch | elo::kUntouch, RawElo(480, 1920),
         RawElo(270, 1080), RecordingEventSink::kMouseDown, 256, 192},
        {"untouch", elo::kUntouch, RawElo(1440, 1920), RawElo(810, 1080), RecordingEventSink::kMouseUp, 768, 576},
        {"no status bit", 0, 100, 100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.Clear();
        pty.Write(EloPeer::Touch(c.status, static_cast<uint16_t>(c.rawX), static_cast<uint16_t>(c.rawY)));
        // Packets are handled in the order written, so once this release arrives the case's own
        // packet has been dealt with. That makes "no button" testable without a fixed pause.
        pty.Write(EloPeer::Touch(elo::kUntouch, 4095, 4095));   // a release after it, to wait for
        // A case that is itself a release makes the marker the second one.
        ASSERT_EQ(events.WaitFor(RecordingEventSink::kMouseUp, c.code == RecordingEventSink::kMouseUp ? 2 : 1).code,
                  RecordingEventSink::kMouseUp);
        const auto mouse = Mouse();
        ASSERT_EQ(mouse.size(), c.code ? 2u : 1u);
        if (!c.code) continue;
        EXPECT_EQ(mouse[0].code, c.code);
        EXPECT_EQ(mouse[0].data1, c.x);
        EXPECT_EQ(mouse[0].data2, c.y);
    }
}

// With a divider of 3 the first two stream packets are skipped and the third is used, then the
// fourth and fifth are skipped. The sixth would be due anyway; the seventh shows that a release
// gets through out of turn. The positions 300, 700 and 800 become 75, 175 and 200.
TEST_F(EloTouchTest, DividerThinsTouchesButNeverReleases)
{
    Start(pty.Path(), 3);
    for (int i = 1; i <= 5; ++i) pty.Write(EloPeer::Touch(elo::kStream, static_cast<uint16_t>(100 * i), 2048));
    pty.Write(EloPeer::Touch(elo::kUntouch, 700, 2048));   // the sixth: used anyway
    pty.Write(EloPeer::Touch(elo::kUntouch, 800, 2048));   // the seventh: a release too
    ASSERT_EQ(events.WaitFor(RecordingEventSink::kMouseUp, 2).code, RecordingEventSink::kMouseUp);
    const auto mouse = Mouse();
    ASSERT_EQ(mouse.size(), 3u);
    EXPECT_EQ(mouse[0].code, RecordingEventSink::kMouseDown);
    EXPECT_EQ(mouse[0].data1, std::lround(300 * 1024.0 / 4095)) << "the third report";
    EXPECT_EQ(mouse[1].data1, std::lround(700 * 1024.0 / 4095));
    EXPECT_EQ(mouse[2].data1, std::lround(800 * 1024.0 / 4095));
}

TEST_F(EloTouchTest, PacketsThatAreNoTouchesGiveNothing)
{
    controller.SetSilent(true);   // the reset is never answered: only these packets arrive
    // Operation mode is reached without an answer to the reset.
    Start(pty.Path());
    std::vector<uint8_t> broken = EloPeer::Touch(elo::kInitialTouch, 2048, 2048);
    // One flipped bit in the tenth byte is enough for the checksum not to match.
    broken[9] ^= 0x01;
    // Apart from the letter, this body looks like an initial touch, so a driver that looked at the
    // status byte alone would press a button here.
    pty.Write(EloPeer::Packet(elo::Body{elo::kResetAnswer, elo::kInitialTouch, 0, 8, 0, 8}));   // a reset answer
    pty.Write(EloPeer::Packet(elo::Body{'X', elo::kInitialTouch, 0, 8, 0, 8}));                 // unknown letter
    pty.Write(broken);
    // Noise before a packet, and a second packet in the same write: both touches arrive.
    std::vector<uint8_t> two = {0x00, 0x13};
    for (uint8_t status : {elo::kInitialTouch, elo::kUntouch}) {
        const auto p = EloPeer::Touch(status, 100, 100);
        two.insert(two.end(), p.begin(), p.end());
    }
    pty.Write(two);
    // The release is the last packet written, so the earlier ones have been judged by now and the
    // counts below are final.
    ASSERT_EQ(events.WaitFor(RecordingEventSink::kMouseUp).code, RecordingEventSink::kMouseUp);
    EXPECT_EQ(Mouse().size(), 2u);
    EXPECT_EQ(log.Count("is no touch report"), 2);
    EXPECT_EQ(log.Count("wrong checksum"), 1);
}

TEST_F(EloTouchTest, CalibrationOfFourPointsHoldsTheSlotUntilItEnds)
{
    Start(pty.Path());
    // The run needs a touch at each of four targets; the driver sends the next target's code when
    // it has taken a point.
    ASSERT_EQ(driver->CalibrateDevice(), 0);
    ASSERT_EQ(events.WaitFor(kTarget1).code, kTarget1);
    EXPECT_EQ(driver->CalibrateDevice(), -2) << "busy while the calibration runs";
    EXPECT_TRUE(WaitFor([&] { return Wrote("touch.status", "CALIBRATING"); }));
    // The touch surface sits 20 pixels to the right of the picture.
    for (int i = 0; i < 4; ++i) {
        const CalibTarget& t = driver->get_target(i);
        const auto x = static_cast<uint16_t>(RawElo(t.abs_x + 20, 1920));
        // Converted with the display's height, as x is with its width; the two axes have different
        // scales.
        const auto y = static_cast<uint16_t>(RawElo(t.abs_y, 1080));
        // Three packets make one point. The untouch ends it, and waiting for the next code keeps
        // the points apart.
        pty.Write(EloPeer::Touch(elo::kInitialTouch, x, y));
        pty.Write(EloPeer::Touch(elo::kStream, x, y));
        pty.Write(EloPeer::Touch(elo::kUntouch, x, y));
        const int32_t next = i < 3 ? kTargets[i + 1] : kSuccess;
        ASSERT_EQ(events.WaitFor(next).code, next) << "point " << i;
    }
    const CalibMatrix m = driver->get_matrix();
    EXPECT_NEAR(m.m[0], 1.0, 0.01);
    // The matrix works in fractions of the display, so its offset times 1920 is in pixels. Touches
    // arrive 20 pixels too far right, hence -20. One raw step is about 0.47 pixels, which the
    // tolerance allows for.
    EXPECT_NEAR(m.m[2] * 1920, -20.0, 1.5);
    EXPECT_EQ(Mouse().size(), 0u) << "calibration touches are no clicks";
    // The second one, as Start has already seen the first.
    ASSERT_EQ(events.WaitFor(kOperation, 2).code, kOperation);
    EXPECT_EQ(driver->CalibrateDevice(), 0) << "free again in operation mode";
}

TEST_F(EloTouchTest, CalibrationEndsInErrorOnMisClickOrTimeOut)
{
    Start(pty.Path());
    ASSERT_EQ(driver->CalibrateDevice(), 0);
    ASSERT_EQ(events.WaitFor(kTarget1).code, kTarget1);
    const CalibTarget& t = driver->get_target(0);
    // An untouch alone is accepted as a complete point.
    pty.Write(EloPeer::Touch(elo::kUntouch, static_cast<uint16_t>(RawElo(t.abs_x, 1920)),
                             static_cast<uint16_t>(RawElo(t.abs_y, 1080))));
    ASSERT_EQ(events.WaitFor(kTarget2).code, kTarget2);
    pty.Write(EloPeer::Touch(elo::kUntouch, static_cast<uint16_t>(RawElo(1700, 1920)),
                             static_cast<uint16_t>(RawElo(900, 1080))));   // aligned with nothing
    const auto misclick = events.WaitFor(kError);
    ASSERT_EQ(misclick.code, kError);
    // data1 is 2 when the second point is refused, and 0 below when the time runs out.
    EXPECT_EQ(misclick.data1, 2);
    ASSERT_EQ(events.WaitFor(kOperation, 2).code, kOperation);

    ASSERT_EQ(driver->CalibrateDevice(), 0);
    // Occurrences count from the start of the test, so the second run waits for number 2.
    ASSERT_EQ(events.WaitFor(kTarget1, 2).code, kTarget1);
    // Nothing is touched in this run, so the driver has to give up by itself.
    const auto timeout = events.WaitFor(kError, 2);
    ASSERT_EQ(timeout.code, kError) << "no point for 10 s (scaled)";
    EXPECT_EQ(timeout.data1, 0);
}

TEST_F(EloTouchTest, RequestDuringTheFirstResetIsDropped)
{
    // Overrides the fixture's faster time for this test. With the pause shortened, the request
    // could arrive after operation mode and would then be carried out.
    drvcommon::ScopedTimeScale unscaled{1};   // the reset's 2 s pause in full: room for the request
    Create(pty.Path());
    ASSERT_EQ(driver->CalibrateDevice(), 0);
    ASSERT_EQ(events.WaitFor(kOperation).code, kOperation);
    EXPECT_EQ(driver->CalibrateDevice(), 0) << "the slot was emptied on entering operation mode";
    ASSERT_EQ(events.WaitFor(kTarget1).code, kTarget1);
    // Both requests were accepted but a single target appears, so the first one was not kept for
    // later.
    EXPECT_EQ(events.Count(kTarget1), 1u);
}

TEST_F(EloTouchTest, PortThatNeverTakesTheResetIsLostAndRefusesRequests)
{
    // With a named port the constructor does not throw; the failure comes as events, first the
    // command error of the reset and then the communication error.
    Create("/dev/pts/none");
    ASSERT_EQ(events.WaitFor(kCommError).code, kCommError);
    EXPECT_EQ(events.Count(kCommandError), 1u);
    EXPECT_EQ(events.Count(kOperation), 0u);
    EXPECT_TRUE(WaitFor([&] { return Last("touch.status") == "ERROR"; }));
    EXPECT_EQ(Last("touch.version"), "Connecting..");
    // An accepted request would hold the slot for good, as operation mode, which empties it, is
    // never reached.
    EXPECT_EQ(driver->CalibrateDevice(), -2) << "nothing would ever carry it out";
    EXPECT_EQ(driver->ResetDevice(), -2);
}

TEST_F(EloTouchTest, PortSearchFindsTheControllerInAnyLetterCase)
{
    for (const char* port : {"AUTO", "Auto", "auto"}) {
        SCOPED_TRACE(port);
        // The unusable first candidate shows that the search goes on to the next one.
        stationtest::PtyCandidates candidates({"/dev/pts/none", pty.Path()});
        // Without this, Start would be satisfied by the operation event of the round before.
        events.Clear();
        Start(port);
        EXPECT_TRUE(Wrote("touch.port", "A:" + pty.Path()));
        EXPECT_TRUE(Wrote("touch.version", "2005"));
        // The port must be released before the next round searches it again.
        driver.reset();
    }
    stationtest::PtyCandidates none{std::vector<std::string>{}};
    // Caught by hand so that the text can be compared too. The status files must be written before
    // the constructor throws, as no driver object is left afterwards.
    try {
        Create("auto");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "elotouchdrv: AUTOCONFIG FAILED!");
    }
    EXPECT_EQ(Last("touch.status"), "PORT FAILED");
    EXPECT_EQ(Last("touch.port"), "AUTO");
}

} // namespace
