// The MicroTouch driver against its controller peer on a pty: reports through the matrix into
// the application's pixels, the divider, the 150 ms lift-off, lift-offs off the display, replies
// that are no touches, the reset and its identity, the calibration run, the controller's own
// calibration, and a controller that falls silent and comes back.
#include "drv/touch/MicroTouch.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/TouchFixture.h"
#include "support/drv/peers/MicroTouchPeer.h"
#include "support/fwk/WaitFor.h"

namespace {

using namespace touchtest;
using drvpeers::MicroTouchPeer;
using stationtest::WaitFor;

// Writes touch reports and replies to the MicroTouch driver over a pseudo-terminal and checks the
// events, status files and identity it gives. Raw values run to 16383 and are converted here from
// pixels of a 1920 x 1080 display. The controller need not report a lift-off, so several tests
// depend on the driver ending a touch by silence: reports of one touch go out in a single write,
// and the next touch waits for an event first. The peer can be told how to answer the reset,
// whether to give its identity, or to fall silent.
int RawMt(double pixel, double size) { return Raw(pixel, size, microtouch::kMaxCoordinate); }

class MicroTouchTest : public TouchFixture {
protected:
    // Stops the driver before the pty and the peer it talks to are destroyed.
    ~MicroTouchTest() override { driver.reset(); }
    void Create(const std::string& port, uint32_t divider = 1)
    {
        // Takes one code more than the Elo driver: kSample, sent during a calibration for the
        // reports of a point.
        driver = std::make_unique<mtdrv::TMicroTouch>(port, divider, kTargets, kSuccess, kError, kCommandSuccess,
                                                      kCommandError, kInitialising, kOperation, kCommError, kSample);
    }
    void Start(const std::string& port, uint32_t divider = 1)
    {
        Create(port, divider);
        // Sets the ideal calibration at once, so that the expected positions follow from plain
        // proportion.
        driver->reset_clicks(true);
        ASSERT_EQ(events.WaitFor(kOperation).code, kOperation);
    }

    MicroTouchPeer controller;
    stationtest::PtyPeer pty{controller};
    calibtest::FakeDisplays layout{{calibtest::kLeft}, 0, 0};
    std::unique_ptr<mtdrv::TMicroTouch> driver;
};

TEST_F(MicroTouchTest, ReportsBecomeButtonsAtCalibratedPositions)
{
    Start(pty.Path());
    // At least one, because the driver is free to send the command again.
    EXPECT_GE(controller.Count("FT"), 1) << "binary reports asked for";
    EXPECT_TRUE(WaitFor([&] { return Last("touch.status") == "OK"; }));
    struct Case {
        const char* what;
        std::vector<uint8_t> report;
        std::vector<std::pair<int32_t, int>> mouse;   // code, x
        int y;
    };
    const int32_t kDown = RecordingEventSink::kMouseDown, kUp = RecordingEventSink::kMouseUp;
    // 8192 * 1024 / 16383 = 512.03 gives 512. The raw maximum maps to 1024, one past the last
    // pixel: the press is dropped there, while the release is pulled back to 1023. Losing the
    // release as well would leave a button down.
    const Case cases[] = {
        {"touch and lift-off at the centre", MicroTouchPeer::Report(8192, 8192, true), {{kDown, 512}, {kUp, 512}}, 384},
        {"a quarter in", MicroTouchPeer::Report(RawMt(480, 1920), RawMt(270, 1080), true), {{kDown, 256}, {kUp, 256}},
         192},
        // Past the right edge: the touch is dropped, its lift-off releases at the edge.
        {"off the display", MicroTouchPeer::Report(16383, 8192, true), {{kUp, 1023}}, 384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.Clear();
        std::vector<uint8_t> bytes = c.report;
        // The first byte carries the state, so the same position can be sent once as a touch and
        // once as a lift-off.
        bytes[0] = microtouch::kTouching;
        pty.Write(bytes);
        bytes[0] = microtouch::kLiftOff;
        pty.Write(bytes);
        ASSERT_EQ(events.WaitFor(kUp).code, kUp);
        const auto mouse = Mouse();
        // Must be an assert, since the loop below indexes the expected list by the number of
        // events received.
        ASSERT_EQ(mouse.size(), c.mouse.size());
        for (size_t i = 0; i < mouse.size(); ++i) {
            EXPECT_EQ(mouse[i].code, c.mouse[i].first) << i;
            EXPECT_EQ(mouse[i].data1, c.mouse[i].second) << i;
            EXPECT_EQ(mouse[i].data2, c.y) << i;
        }
    }
}

TEST_F(MicroTouchTest, HeldTouchIsThinnedAndEndsBy150msSilence)
{
    Start(pty.Path(), 3);
    // Sent as one block, so no pause between the reports can be taken for a lift-off.
    std::vector<uint8_t> burst;
    for (int i = 1; i <= 4; ++i) {
        const auto r = MicroTouchPeer::Report(1000 * i, 8192, true);
        burst.insert(burst.end(), r.begin(), r.end());
    }
    pty.Write(burst);   // no lift-off report follows
    ASSERT_EQ(events.WaitFor(RecordingEventSink::kMouseUp).code, RecordingEventSink::kMouseUp);
    const auto mouse = Mouse();
    ASSERT_EQ(mouse.size(), 2u);
    // 3000 * 1024 / 16383 = 187.5 rounds to 188. The fourth report, at 4000, would give 250; it is
    // skipped and leaves no trace in the release position.
    const int third = static_cast<int>(std::lround(3000 * 1024.0f / 16383));
    EXPECT_EQ(mouse[0].code, RecordingEventSink::kMouseDown);
    EXPECT_EQ(mouse[0].data1, third) << "every third report while touching";
    EXPECT_EQ(mouse[1].data1, third) << "released where the last used report was";

    events.Clear();
    // The first report after the release, which a divider of 3 would otherwise pass over.
    pty.Write(MicroTouchPeer::Report(2000, 8192, false));   // a lift-off is never skipped
    ASSERT_EQ(events.WaitFor(RecordingEventSink::kMouseUp).code, RecordingEventSink::kMouseUp);
    EXPECT_EQ(Mouse().size(), 1u);
}

TEST_F(MicroTouchTest, ReplyOutsideAnExchangeIsNoTouch)
{
    Start(pty.Path());
    pty.Write(MicroTouchPeer::Reply("ABC"));   // five bytes with SOH and CR, like a report's length
    // The third byte has its top bit set. A position of up to 16383 is 14 bits, seven in each of
    // two data bytes, so a data byte leaves that bit clear.
    pty.Write({0xD8, 0x10, 0x90, 0x10, 0x10});   // a report with a broken data byte
    // A good lift-off as an end mark: when its event arrives, the two messages before it have been
    // handled.
    pty.Write(MicroTouchPeer::Report(100, 100, false));
    ASSERT_EQ(events.WaitFor(RecordingEventSink::kMouseUp).code, RecordingEventSink::kMouseUp);
    EXPECT_EQ(Mouse().size(), 1u);
    EXPECT_EQ(log.Count("reply \"ABC\" outside an exchange dropped"), 1);
    EXPECT_EQ(log.Count("broken message dropped"), 1);
}

TEST_F(MicroTouchTest, ResetReadsTheIdentityOrReportsTheControllersAnswer)
{
    struct Case {
        const char* what;
        std::string resetReply;
        bool identity;
        int32_t result;
        std::string version;
    };
    // The identity matters just when the reset is done: a missing one still counts as success, and
    // after a refusal the version stays at "Connecting.." although the controller would have
    // answered.
    const Case cases[] = {
        {"done, identity read", "0", true, kCommandSuccess, "Q1-0314"},
        {"done, identity not answered", "0", false, kCommandSuccess, "Connecting.."},
        {"refused", "1", true, kCommandError, "Connecting.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller.SetResetReply(c.resetReply);
        controller.SetIdentity(c.identity);
        events.Clear();
        Start(pty.Path());
        ASSERT_EQ(driver->ResetDevice(), 0);
        ASSERT_EQ(events.WaitFor(c.result).code, c.result);
        EXPECT_EQ(events.Count(kInitialising), 1u);
        EXPECT_TRUE(Wrote("touch.status", "RESETTING"));
        EXPECT_EQ(Last("touch.version"), c.version);
        std::string type, version;
        // The call returns 0 even without an identity; the caller recognises that by the
        // placeholder texts "xx" and "xxxx".
        EXPECT_EQ(driver->GetVersion(&type, &version), 0);
        EXPECT_EQ(type + "-" + version, c.identity && c.resetReply == "0" ? "Q1-0314" : "xx-xxxx");
        ASSERT_EQ(events.WaitFor(kOperation, 2).code, kOperation);
        // Frees the pty for the driver of the next case.
        driver.reset();
    }
}

TEST_F(MicroTouchTest, CalibrationOfFourPointsAndOneRequestedDuringIt)
{
    Start(pty.Path());
    ASSERT_EQ(driver->CalibrateDevice(), 0);
    ASSERT_EQ(events.WaitFor(kTarget1).code, kTarget1);
    // The running calibration has already left the slot, which has room for one waiting request;
    // the third call finds it taken. The Elo driver differs: it refuses a second request during a
    // run.
    EXPECT_EQ(driver->CalibrateDevice(), 0) << "the slot was emptied: the next runs after this one";
    EXPECT_EQ(driver->CalibrateDevice(), -2);
    for (int i = 0; i < 4; ++i) {
        const CalibTarget& t = driver->get_target(i);
        std::vector<uint8_t> held;
        for (int s = 0; s < 3; ++s) {
            // Shifted 20 pixels right at all four targets, which the matrix has to undo.
            const auto r = MicroTouchPeer::Report(RawMt(t.abs_x + 20, 1920), RawMt(t.abs_y, 1080), true);
            held.insert(held.end(), r.begin(), r.end());
        }
        pty.Write(held);   // the point ends 150 ms after its last report
        const int32_t next = i < 3 ? kTargets[i + 1] : kSuccess;
        // Waiting here also provides the silence that ends the point. Reports written earlier
        // would be taken as part of the same touch.
        ASSERT_EQ(events.WaitFor(next).code, next) << "point " << i;
    }
    // Four points with three reports each: samples are not thinned here, where the divider is 1.
    EXPECT_EQ(events.Count(kSample), 12u);
    const CalibMatrix m = driver->get_matrix();
    EXPECT_NEAR(m.m[2] * 1920, -20.0, 1.5);
    ASSERT_EQ(events.WaitFor(kTarget1, 2).code, kTarget1) << "the second calibration";
    const CalibTarget& t = driver->get_target(0);
    // A lift-off report alone makes a point, without waiting for the silence.
    pty.Write(MicroTouchPeer::Report(RawMt(t.abs_x, 1920), RawMt(t.abs_y, 1080), false));
    ASSERT_EQ(events.WaitFor(kTarget2, 2).code, kTarget2);
    pty.Write(MicroTouchPeer::Report(RawMt(1700, 1920), RawMt(900, 1080), true));   // aligned with nothing
    const auto misclick = events.WaitFor(kError);
    ASSERT_EQ(misclick.code, kError);
    // The number of the refused point, counted within the second run.
    EXPECT_EQ(misclick.data1, 2);
}

// Here the controller does the calibrating and the driver just shows the next target on its
// answers. Mind the meaning: "1" accepts a point and "0" refuses it, whereas a reset is confirmed
// by "0" and refused by "1".
TEST_F(MicroTouchTest, ControllerCalibrationFollowsTheControllersAnswers)
{
    Start(pty.Path());
    ASSERT_EQ(driver->RequestDeviceCalibration(), 0);
    ASSERT_EQ(events.WaitFor(kTarget1).code, kTarget1) << "\"CX\" accepted";
    EXPECT_EQ(controller.Count("CX"), 1);
    // Starts at 1, since the first target already appeared when the command was accepted.
    for (int i = 1; i < 4; ++i) {
        pty.Write(MicroTouchPeer::Reply("1"));
        ASSERT_EQ(events.WaitFor(kTargets[i]).code, kTargets[i]);
    }
    pty.Write(MicroTouchPeer::Reply("0"));   // the last point refused
    ASSERT_EQ(events.WaitFor(kError).code, kError);
    // A refused calibration still leads back to operation mode, the second time in this test.
    ASSERT_EQ(events.WaitFor(kOperation, 2).code, kOperation);
}

TEST_F(MicroTouchTest, SilentControllerIsLostAndFoundAgain)
{
    Start(pty.Path());
    controller.SetSilent(true);
    // Nothing is requested here: the driver has to notice the silence by itself, which is why the
    // wait is 30 seconds long.
    ASSERT_EQ(events.WaitFor(kCommError, 1, 30000).code, kCommError);
    EXPECT_TRUE(WaitFor([&] { return Last("touch.status") == "ERROR"; }));
    controller.SetSilent(false);
    // Recovery comes without a call from outside and goes through a successful command before
    // operation mode.
    ASSERT_EQ(events.WaitFor(kCommandSuccess, 1, 30000).code, kCommandSuccess);
    ASSERT_EQ(events.WaitFor(kOperation, 2).code, kOperation);
    EXPECT_TRUE(WaitFor([&] { return Last("touch.status") == "OK"; }));
    // Proves that position handling works after the recovery too, not just the status file: 8192
    // is the middle, pixel 512.
    pty.Write(MicroTouchPeer::Report(8192, 8192, false));
    EXPECT_EQ(events.WaitFor(RecordingEventSink::kMouseUp).data1, 512) << "touches work again";
}

TEST_F(MicroTouchTest, PortSearchProbesWithZ)
{
    stationtest::PtyCandidates candidates({"/dev/pts/none", pty.Path()});
    Start("Auto");
    EXPECT_TRUE(Wrote("touch.port", "A:" + pty.Path()));
    EXPECT_GE(controller.Count("Z"), 1);
    driver.reset();
    // The port still opens and is still a candidate, so the search must depend on an answer to the
    // probe and not on opening alone.
    controller.SetSilent(true);
    // The constructor throws when no candidate answers, and the port status must be written before
    // that.
    try {
        Create("AUTO");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "microtouchdrv: AUTOCONFIG FAILED!");
    }
    EXPECT_EQ(Last("touch.status"), "PORT FAILED");
}

} // namespace
