// The eGalax driver against its controller peer on a pty: touches through the matrix into the
// application's pixels, the lift-off, touches off the display, the calibration run (points, a
// time-out, a busy request), a silent controller and an unplugged one found again.
#include "drv/input/GalaxTouch.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/TouchFixture.h"
#include "support/drv/peers/GalaxPeer.h"
#include "support/fwk/WaitFor.h"

#include <algorithm>

namespace {

using namespace touchtest;
using stationtest::WaitFor;
using calibtest::kLeft;
using calibtest::kRight;

// The raw value of a display pixel at resolution 2047.
int Raw(double pixel, double size) { return touchtest::Raw(pixel, size, 2047.0); }

// Joins the driver to a simulated controller over a pty. The driver works in the background, so
// the tests write packets and then wait for the event codes it reports. The members are declared
// in the order of their dependence: pty uses controller, and the driver uses pty's port.
class GalaxTouchTest : public TouchFixture {
protected:
    // The driver goes first, while the pty, the controller and the event record it works with
    // still exist.
    ~GalaxTouchTest() override { driver.reset(); }
    void Create(const std::string& port)
    {
        driver = std::make_unique<galaxtouchdrv::TGalaxTouch>(port, kOperation, kInitialising, kTargets, kSuccess,
                                                               kError, kCommError, kSample);
    }
    // Started with the ideal calibration of its display in force.
    void Start(const std::string& port)
    {
        Create(port);
        driver->reset_clicks(true);
        ASSERT_EQ(events.WaitFor(kOperation).code, kOperation);
    }

    drvpeers::GalaxPeer controller;
    stationtest::PtyPeer pty{controller};
    std::unique_ptr<galaxtouchdrv::TGalaxTouch> driver;
};

TEST_F(GalaxTouchTest, TouchReachesTheApplicationThroughTheMatrix)
{
    struct Case {
        const char* what;
        std::vector<CalibRect> displays;
        int32_t windowX;
        std::vector<uint8_t> packet;
        int x, y;
    };
    // A raw value is divided by its resolution and scaled to the window of 1024x768. 1023 / 2047 *
    // 1024 = 511.7 gives 512, and with the six-byte packet 3071 / 4095 * 768 = 575.9 gives 576.
    // Near the left edge, pixel 96 of 1920 becomes 96 * 1024 / 1920 = 51. On the right display the
    // matrix first moves the touch into the right half of the desktop, and the window's pixels
    // come out the same.
    const Case cases[] = {
        {"centre of one display", {kLeft}, 0, drvpeers::GalaxPeer::Touch(1023, 1023, true), 512, 384},
        {"six-byte packet, resolution 4095", {kLeft}, 0, drvpeers::GalaxPeer::Touch(2047, 3071, true, 4095, true), 512,
         576},
        {"right of two displays", {kLeft, kRight}, 2000, drvpeers::GalaxPeer::Touch(1023, 1023, true), 512, 384},
        {"right of two, near its left edge", {kLeft, kRight}, 2000,
         drvpeers::GalaxPeer::Touch(Raw(96, 1920), Raw(54, 1080), true), 51, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calibtest::FakeDisplays layout(c.displays, c.windowX, 10);
        // The events of the previous case are dropped, or its kOperation would satisfy the wait in
        // Start.
        events.Clear();
        Start(pty.Path());
        pty.Write(c.packet);
        const auto down = events.WaitFor(RecordingEventSink::kMouseDown);
        EXPECT_EQ(down.data1, c.x);
        EXPECT_EQ(down.data2, c.y);
        // The driver ends before the fake displays of this case go out of scope.
        driver.reset();
    }
}

TEST_F(GalaxTouchTest, HeldFingerGivesDownsAndOneUpAfterTheLastReport)
{
    calibtest::FakeDisplays layout({kLeft}, 0, 0);
    Start(pty.Path());
    // All four reports go out in one write. The finger counts as lifted when reports stop coming,
    // so pauses between separate writes could bring an early up in the middle.
    std::vector<uint8_t> burst;
    for (int i = 0; i < 4; ++i) {
        const auto p = drvpeers::GalaxPeer::Touch(1023, 1023, true);
        burst.insert(burst.end(), p.begin(), p.end());
    }
    pty.Write(burst);
    ASSERT_EQ(events.WaitFor(RecordingEventSink::kMouseUp).code, RecordingEventSink::kMouseUp);
    const auto mouse = Mouse();
    // Four downs and one up: the repeated reports are not merged, and the up carries the position
    // of the last one.
    ASSERT_EQ(mouse.size(), 5u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(mouse[i].code, RecordingEventSink::kMouseDown);
    EXPECT_EQ(mouse[4].data1, 512);
    EXPECT_EQ(mouse[4].data2, 384);

    // A release report lifts the finger at once, where the report says.
    events.Clear();
    pty.Write(drvpeers::GalaxPeer::Touch(Raw(960, 1920), Raw(540, 1080), true));
    pty.Write(drvpeers::GalaxPeer::Touch(Raw(480, 1920), Raw(540, 1080), false));
    ASSERT_EQ(events.WaitFor(RecordingEventSink::kMouseUp).code, RecordingEventSink::kMouseUp);
    const auto released = Mouse();
    ASSERT_EQ(released.size(), 2u);
    // The up is placed at the release report and not at the last down: 480 * 1024 / 1920 = 256,
    // where the press was at 512.
    EXPECT_EQ(released[1].data1, 256);
}

TEST_F(GalaxTouchTest, TouchOffTheDisplayOrBrokenPacketGivesNothing)
{
    calibtest::FakeDisplays layout({kLeft}, 0, 0);
    Start(pty.Path());
    pty.Write(drvpeers::GalaxPeer::Touch(2047, 100, true));   // x = 1920: past the last column
    pty.Write({0x81, 0x07, 0xFF, 0x07, 0x7F});                // a data byte with its top bit set
    pty.Write(drvpeers::GalaxPeer::Touch(100, 100, false));   // something after them to wait for
    // The packets are handled in the order they were sent. Once the release has come through, the
    // two before it have been dealt with, so a single mouse event proves that they gave none.
    ASSERT_EQ(events.WaitFor(RecordingEventSink::kMouseUp).code, RecordingEventSink::kMouseUp);
    EXPECT_EQ(Mouse().size(), 1u);
    EXPECT_EQ(log.Count("broken touch packet"), 1);
}

TEST_F(GalaxTouchTest, CalibrationOfFourPointsAndASecondRequestWhileOneWaits)
{
    calibtest::FakeDisplays layout({kLeft}, 0, 0);
    controller.SetSilent(true);   // held in the reset state: no request is taken yet
    Create(pty.Path());
    // The first request is accepted and waits, as the silent controller keeps the driver from
    // serving it. While it waits, a further calibration and also a reset are turned down with -2.
    EXPECT_EQ(driver->CalibrateDevice(), 0);
    EXPECT_EQ(driver->CalibrateDevice(), -2);
    EXPECT_EQ(driver->ResetDevice(), -2);
    controller.SetSilent(false);
    ASSERT_EQ(events.WaitFor(kTarget1).code, kTarget1);
    // The status is written from the background and may come a little after the event, so it is
    // polled.
    ASSERT_TRUE(WaitFor([&] { return Wrote("touch.status", "CALIBRATING"); }));
    // The touch surface sits 20 pixels to the right of the picture.
    for (int i = 0; i < 4; ++i) {
        const CalibTarget& t = driver->get_target(i);
        // Three samples make up a point, which gives the 12 sample events counted below. The loop
        // waits for the next target before it sends more, so the samples of two points do not mix.
        for (int s = 0; s < 3; ++s) pty.Write(drvpeers::GalaxPeer::Touch(Raw(t.abs_x + 20, 1920), Raw(t.abs_y, 1080), true));
        ASSERT_EQ(events.WaitFor(i < 3 ? kTargets[i + 1] : kSuccess).code, i < 3 ? kTargets[i + 1] : kSuccess)
            << "point " << i;
    }
    EXPECT_GE(events.Count(kSample), 12u);
    const CalibMatrix m = driver->get_matrix();
    EXPECT_NEAR(m.m[0], 1.0, 0.01);
    // The offset is stored as a part of the display's width, so it is turned back into pixels. The
    // raw values are whole numbers with a step of 1920 / 2047 = 0.94 pixel, hence the tolerance of
    // 1.5.
    EXPECT_NEAR(m.m[2] * 1920, -20.0, 1.5);
    ASSERT_EQ(events.WaitFor(kOperation).code, kOperation) << "back to operation (the request was taken before it was entered)";
    EXPECT_EQ(driver->CalibrateDevice(), 0) << "the request was taken";
}

// The events are not cleared between the two runs. The number given to WaitFor says which
// occurrence is meant: Start has seen the first kOperation, the time-out brings the second and the
// mis-click the third.
TEST_F(GalaxTouchTest, CalibrationEndsInErrorOnTimeOutOrMisClick)
{
    calibtest::FakeDisplays layout({kLeft}, 0, 0);
    Start(pty.Path());
    ASSERT_EQ(driver->CalibrateDevice(), 0);
    ASSERT_EQ(events.WaitFor(kTarget1).code, kTarget1);
    const auto timeout = events.WaitFor(kError);
    ASSERT_EQ(timeout.code, kError) << "no touch for 10 s (scaled)";
    // The error's first value tells the two causes apart: 0 for the time-out, and 2 for the
    // mis-click, the same number add_click returns for it.
    EXPECT_EQ(timeout.data1, 0);
    ASSERT_EQ(events.WaitFor(kOperation, 2).code, kOperation);

    ASSERT_EQ(driver->CalibrateDevice(), 0);
    ASSERT_EQ(events.WaitFor(kTarget1, 2).code, kTarget1);
    pty.Write(drvpeers::GalaxPeer::Touch(Raw(240, 1920), Raw(135, 1080), true));
    ASSERT_EQ(events.WaitFor(kTarget2).code, kTarget2);
    // The first click was at (240, 135). This one is 660 and 565 pixels away from it, so it lines
    // up on neither axis.
    pty.Write(drvpeers::GalaxPeer::Touch(Raw(900, 1920), Raw(700, 1080), true));   // aligned with nothing
    const auto misclick = events.WaitFor(kError, 2);
    ASSERT_EQ(misclick.code, kError);
    EXPECT_EQ(misclick.data1, 2);
    ASSERT_EQ(events.WaitFor(kOperation, 3).code, kOperation);
    pty.Write(drvpeers::GalaxPeer::Touch(1023, 1023, true));
    EXPECT_EQ(events.WaitFor(RecordingEventSink::kMouseDown).code, RecordingEventSink::kMouseDown)
        << "touches work again";
}

TEST_F(GalaxTouchTest, SilentControllerIsLostAfterSixSecondsWithoutAGoodAnswer)
{
    calibtest::FakeDisplays layout({kLeft}, 0, 0);
    Start(pty.Path());
    // Two keep-alives show that the driver is past its start and polls regularly, so what follows
    // measures the loss of a working controller.
    ASSERT_TRUE(WaitFor([&] { return controller.Count(galax::kKeepAliveCommand) >= 2; })) << "keep-alives";
    EXPECT_EQ(events.Count(kCommError), 0u);
    // The time is taken before the controller falls silent, so the measured span cannot come out
    // too short.
    const uint32_t silenced = drvcommon::Now();
    controller.SetSilent(true);
    ASSERT_EQ(events.WaitFor(kCommError).code, kCommError);
    // The last good answer came at most one keep-alive interval before the silence.
    EXPECT_GE(drvcommon::Now() - silenced, drvcommon::Scaled(6000) - drvcommon::Scaled(1000));
    EXPECT_TRUE(WaitFor([&] { return Wrote("touch.status", "ERROR"); }));
    controller.SetSilent(false);
    ASSERT_EQ(events.WaitFor(kOperation, 2).code, kOperation) << "answers again";
    // Once at the start and once after the loss: the driver goes through its initialisation again
    // before it returns to operation.
    EXPECT_EQ(events.Count(kInitialising), 2u);
}

TEST_F(GalaxTouchTest, UnpluggedControllerIsFoundAgainByTheSearch)
{
    calibtest::FakeDisplays layout({kLeft}, 0, 0);
    // The first candidate does not exist, so the search has to pass over it to reach the pty.
    stationtest::PtyCandidates candidates({"/dev/pts/none", pty.Path()});
    Start("Auto");
    EXPECT_EQ(driver->PortName(), pty.Path());
    // A port found by the search is published with "A:" in front.
    EXPECT_TRUE(Wrote("touch.port", "A:" + pty.Path()));
    EXPECT_EQ(driver->FirmwareVersion(), "eGalax 5.14");
    pty.Unplug();
    ASSERT_EQ(events.WaitFor(kCommError).code, kCommError);
    pty.Replug();
    // The path is asked for again after the replug, so the search gets the name the pty has now.
    candidates.Set({pty.Path()});
    ASSERT_EQ(events.WaitFor(kOperation, 2).code, kOperation) << "found on " << pty.Path();
    EXPECT_EQ(driver->PortName(), pty.Path());
    pty.Write(drvpeers::GalaxPeer::Touch(1023, 1023, true));
    EXPECT_EQ(events.WaitFor(RecordingEventSink::kMouseDown).data1, 512);
}

TEST_F(GalaxTouchTest, ConstructionRefusesAnEmptyPortAndAFailedSearch)
{
    calibtest::FakeDisplays layout({kLeft}, 0, 0);
    // With no candidates at all the search must fail, whatever ports the machine has.
    stationtest::PtyCandidates candidates{std::vector<std::string>{}};
    struct Case {
        const char* port;
        const char* message;
    };
    for (const Case& c : {Case{"", "No filename given!"}, Case{"AUTO", "gtdrv: AUTOCONFIG FAILED!"}}) {
        try {
            // The constructor throws before make_unique can return, so driver stays empty and
            // there is nothing to stop afterwards.
            Create(c.port);
            ADD_FAILURE() << "no exception for '" << c.port << "'";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The failed search leaves its trace for the operator: the failed status, and the port as it
    // was configured, without the "A:" of a port that was found.
    EXPECT_TRUE(Wrote("touch.status", "PORT FAILED"));
    EXPECT_TRUE(Wrote("touch.port", "AUTO"));
}

} // namespace
