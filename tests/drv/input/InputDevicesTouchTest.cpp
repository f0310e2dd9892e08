// The touch side of "HID1": the touch driver chosen by "TOUCH_TYPE", the stored calibration put in
// force or a calibration scheduled, the calibration run from the driver's events through the
// screen's steps to confirm or cancel (on the eGalax controller's peer and the X calibration
// module), the inactivity and error closes, and the dispatch of the events that reach the module.
#include "HidFixture.h"
#include "drv/input/TMouseCalibration.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/peers/EloPeer.h"
#include "support/drv/peers/GalaxPeer.h"
#include "support/drv/peers/MicroTouchPeer.h"
#include "support/fwk/WaitFor.h"

#include <optional>

namespace {

using namespace hidtest;
using stationtest::WaitFor;

// The raw eGalax value (resolution 2047) of a display pixel.
int GalaxRaw(double pixel, double size) { return static_cast<int>(pixel / size * 2047.0 + 0.5); }

// One bit for each point above the base 0x10000, so index i is the prompt for point i + 1. The
// codes below carry on the doubling, from 0x10020 for a sample to 0x10200 for initialising.
constexpr int32_t kTarget[4] = {0x10002, 0x10004, 0x10008, 0x10010};
constexpr int32_t kSample = 0x10020, kSuccess = 0x10040, kError = 0x10080, kOperation = 0x10100,
                  kInitialising = 0x10200;

// A task's name includes its delay, so comparing this one string checks both what is scheduled and
// when. A null task reads "none", which lets the tables state that nothing is scheduled.
std::string TaskName(const wsfwk_sdl2::TTimedTaskHandler* task) { return task ? task->GetName() : "none"; }

// ---- choice of the touch driver ------------------------------------------------------------------

class TouchChoice : public HidFixture {};

TEST_F(TouchChoice, NoTypeStoredMeansTheOperatingSystemsTouchThroughTheCalibrationModule)
{
    Make();
    ASSERT_EQ(hid->Load(nullptr), 0);
    EXPECT_EQ(Param("TOUCH_TYPE"), "98304") << "created with its default";
    EXPECT_EQ(Param("TOUCH_PORT"), "AUTO");
    EXPECT_EQ(Last("touch.type"), "OSTouch");
    EXPECT_EQ(Last("touch.port"), "USB");
    // FindModule returns the general module type, so the cast also proves which class was
    // registered under the name. The same object is the HID's touch driver through its Calibrator
    // base.
    auto* module = dynamic_cast<TMouseCalibration*>(app.FindModule("MOUSECALIBRATOR1"));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(hid->GetTouchDriver(), static_cast<Calibrator*>(module));
    EXPECT_EQ(hid->GetTouchPort(), "USB via /dev/psaux - you need kernel support for this!!!");
    EXPECT_EQ(log.Count("Loading /dev/psaux Mouse Calibrator(for touchscreens with USB)"), 1);
    EXPECT_EQ(TaskName(hid->GetStartTask()), "THumanInputDevices::StartTouchCalibration, 5000")
        << "a station without an id calibrates soon";
    // The cancel task exists from the load on but stays paused, so it cannot close anything before
    // a calibration starts.
    ASSERT_NE(hid->GetCancelTask(), nullptr);
    EXPECT_EQ(hid->GetCancelTask()->GetState(), wsfwk_sdl2::TTimedTaskHandler::STATE_PAUSED);
    EXPECT_EQ(hid->Unload(), 0);
    EXPECT_EQ(app.FindModule("MOUSECALIBRATOR1"), module) << "the application's module, not the HID's to delete";
}

TEST_F(TouchChoice, EachTypeItsDriverStatusFilesAndStart)
{
    // The peers are declared before the terminals built on them, so they are destroyed after them.
    // They stay open through the whole loop, although a pass uses one of them at most.
    drvpeers::GalaxPeer galax;
    drvpeers::EloPeer elo;
    drvpeers::MicroTouchPeer micro;
    stationtest::PtyPeer galaxPty{galax}, eloPty{elo}, microPty{micro};
    stationtest::PtyCandidates noPorts;   // a search finds nothing
    struct Case {
        const char* what;
        std::string type, port;
        const char* statusType;
        std::string statusPort;
        const char* logged;
        bool driver;
        const char* startTask;
    };
    // The rows cover three outcomes: a driver that loads, a known type whose port search fails,
    // and an unknown type. The failed search still leaves "ELO" and "AUTO" in the status files,
    // the unknown type leaves "-", and neither schedules a calibration, as there is no driver to
    // calibrate.
    const Case cases[] = {
        {"mouse", "0", "AUTO", "Mouse", "USB", "Loading Mouse Calibrator(without touchscreens)", true,
         "THumanInputDevices::StartTouchCalibration, 7000"},
        {"eGalax", "81920", galaxPty.Path(), "eGalax", galaxPty.Path(), "load OK", true,
         "THumanInputDevices::StartTouchCalibration, 7000"},
        {"Elo", "73728", eloPty.Path(), "ELO", eloPty.Path(), "Loading ELO-Touch on /dev/pts/", true,
         "THumanInputDevices::StartTouchCalibration, 7000"},
        {"MicroTouch", "69632", microPty.Path(), "MICROtouch", microPty.Path(), "Loading Microtouch on \"/dev/pts/",
         true, "THumanInputDevices::StartTouchCalibration, 7000"},
        {"Elo found by no search", "73728", "AUTO", "ELO", "AUTO",
         "Error LOADING Touchscreen driver. elotouchdrv: AUTOCONFIG FAILED!", false, "none"},
        {"unknown type", "12345", "/dev/x", "-", "-", "NOT LOADING Touchscreen driver. Type=12345, Port=/dev/x", false,
         "none"},
    };
    app.SetAppId("station-7");   // with an id, only a missing stored calibration schedules one
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set("TOUCH_TYPE", c.type);
        Set("TOUCH_PORT", c.port);
        // The log is kept across the passes, so the line is counted before the load and has to
        // grow by at least one.
        const int before = log.Count(c.logged);
        Make();
        ASSERT_EQ(hid->Load(nullptr), 0);
        EXPECT_EQ(Last("touch.type"), c.statusType);
        // Just the beginning is compared, as long as the expected text, so anything the status
        // file carries after the port does not matter.
        EXPECT_EQ(Last("touch.port").substr(0, c.statusPort.size()), c.statusPort);
        EXPECT_GE(log.Count(c.logged), before + 1) << c.logged;
        EXPECT_EQ(hid->GetTouchDriver() != nullptr, c.driver);
        EXPECT_EQ(TaskName(hid->GetStartTask()), c.startTask);
        hid->Unregister();   // the serial driver's thread stops with it
        // Unregister has deleted the module; clearing the pointer keeps the fixture's destructor
        // from unregistering it a second time.
        hid = nullptr;
        // The mouse row registers this module with the application, where it outlives the HID
        // module. It is removed so that the next pass does not find the one left by the last.
        if (wsfwk_sdl2::TAppModule* module = app.FindModule("MOUSECALIBRATOR1")) module->Unregister();
    }
}

TEST_F(TouchChoice, LoadNeedsTheDatabaseTheGuiAndTheGameClient)
{
    app.SetGui(nullptr);
    Make();
    EXPECT_EQ(hid->Load(nullptr), -1);
    EXPECT_TRUE(files.Writes().empty()) << "nothing written before the check";
    EXPECT_EQ(hid->Unload(), 0) << "after a failed load";
    // The GUI comes back before the game client goes, so the second failure can be laid to the
    // client alone.
    app.SetGui(&gui);
    client->Unregister();
    client = nullptr;
    EXPECT_EQ(hid->Load(nullptr), -1);
    // No touch type is stored here, and the default would have created this module. Its absence
    // shows that the check comes before the touch driver is made.
    EXPECT_EQ(app.FindModule("MOUSECALIBRATOR1"), nullptr);
}

// ---- stored calibration and the touch path ------------------------------------------------------

class GalaxStation : public HidFixture {
protected:
    GalaxStation()
    {
        Set("TOUCH_TYPE", "81920");
        Set("TOUCH_PORT", pty.Path());
        // With an id set, a calibration is scheduled for one reason only, a missing stored value.
        // Without it the station would calibrate after 5000 ms in any case.
        app.SetAppId("station-7");
    }
    // The stored clicks of a touch surface 20 display pixels right of the picture.
    void StoreShiftedCalibration()
    {
        // The points are ordered top left, top right, bottom left, bottom right, an eighth in from
        // the edges of a 1920 by 1080 display. For x that gives 1920 / 8 = 240 and 1680, plus the
        // shift of 20 makes 260 and 1700; y stays at 135 and 945.
        const int32_t x[4] = {260, 1700, 260, 1700}, y[4] = {135, 135, 945, 945};
        for (int n = 1; n <= 4; ++n) {
            Set("TOUCH_CALIB_" + std::to_string(n) + "X", std::to_string(x[n - 1]));
            Set("TOUCH_CALIB_" + std::to_string(n) + "Y", std::to_string(y[n - 1]));
        }
    }
    // Takes display pixels, not window pixels. For example (980, 540) is sent as raw (1045, 1024),
    // rounded to the nearest step of the controller.
    void Touch(double displayX, double displayY, bool down = true)
    {
        pty.Write(drvpeers::GalaxPeer::Touch(GalaxRaw(displayX, 1920), GalaxRaw(displayY, 1080), down));
    }
    // Hands the driver's events from index `from` on to the module, as the main loop does; the
    // number handed.
    size_t Deliver(size_t from)
    {
        // Works on a copy of the list, so events that the driver's thread adds meanwhile are left
        // for the next call. The size of this copy is returned, skipped gestures included, and
        // serves as the next call's start index.
        const auto all = events.Events();
        for (size_t i = from; i < all.size(); ++i) {
            if (all[i].code == 0x1010000) continue;
            Dispatch(FromRecorded(all[i]));
        }
        // The message texts are set by steps meant for the draw thread, so they have to run before
        // a test reads them.
        RunDrawSteps();
        return all.size();
    }

    // The terminal is built from the controller, so the controller has to stay declared first:
    // members are initialised in this order and destroyed in reverse.
    drvpeers::GalaxPeer controller;
    stationtest::PtyPeer pty{controller};
};

TEST_F(GalaxStation, StoredCalibrationIsInForceAndTouchesReachTheStationThroughIt)
{
    StoreShiftedCalibration();
    Make();
    ASSERT_EQ(hid->Load(nullptr), 0);
    EXPECT_EQ(hid->GetStartTask(), nullptr) << "a complete stored calibration: nothing scheduled";
    EXPECT_EQ(log.Count("SetCalibrationData CalibPoint1 260,135   CalibPoint2 1700,135   CalibPoint3 260,945   "
                        "CalibPoint4 1700,945"),
              1);
    // The controller has to report operation before a touch is written to it, otherwise the touch
    // could fall into its initialisation.
    ASSERT_EQ(events.WaitFor(kOperation).code, kOperation);
    Touch(960 + 20, 540);   // the picture's centre, as this surface reports it
    const auto down = events.WaitFor(RecordingEventSink::kMouseDown);
    // The stored calibration takes the 20 pixels off again: 980 becomes 960, the middle of 1920,
    // which is 512 in a window 1024 wide. Likewise 540 of 1080 becomes 384 of 768. The tolerance
    // of 2 covers the rounding to raw steps.
    EXPECT_NEAR(down.data1, 512, 2);
    EXPECT_NEAR(down.data2, 384, 2);
    EXPECT_EQ(Dispatch(FromRecorded(down)), 0) << "a touch is the station's, not the module's";
    EXPECT_EQ(hid->GetLastTouchX(), down.data1);
    EXPECT_EQ(hid->GetLastTouchY(), down.data2);
}

TEST_F(GalaxStation, OneStoredValueMissingSchedulesTheCalibration)
{
    StoreShiftedCalibration();
    // A stored 0 counts as missing, and one such value is enough to leave the other seven unused.
    Set("TOUCH_CALIB_3Y", "0");
    Make();
    ASSERT_EQ(hid->Load(nullptr), 0);
    EXPECT_EQ(TaskName(hid->GetStartTask()), "THumanInputDevices::StartTouchCalibration, 7000");
    EXPECT_EQ(log.Count("SetCalibrationData"), 0);
    // Saving without a calibration running pauses the scheduled start but keeps the task, unlike
    // StartTouchCalibration, after which the task is gone.
    hid->SaveCalibration();   // as the GUI start does right after the load
    EXPECT_EQ(hid->GetStartTask()->GetState(), wsfwk_sdl2::TTimedTaskHandler::STATE_PAUSED);
}

TEST_F(GalaxStation, CalibrationRunFromTheControllerToConfirmAndTheNewMatrixInForce)
{
    Make();
    ASSERT_EQ(hid->Load(nullptr), 0);
    ASSERT_EQ(events.WaitFor(kOperation).code, kOperation);
    ASSERT_EQ(hid->StartTouchCalibration(), 0);
    EXPECT_TRUE(hid->IsCalibrating());
    EXPECT_EQ(hid->GetStartTask(), nullptr);
    size_t seen = Deliver(0);
    EXPECT_EQ(hid->GetCalibrationStep(), 0);
    EXPECT_EQ(hid->GetMessageText().rfind("Starting Calibration... (please connect your touchscreen device on /dev/pts/", 0),
              0u);

    Calibrator& driver = *hid->GetTouchDriver();
    // Each pass waits for the driver's prompt, hands it to the module and only then touches. The
    // driver and the screen thus stay on the same point, and the step number is the point's index
    // plus one.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(events.WaitFor(kTarget[i]).code, kTarget[i]) << "point " << i;
        seen = Deliver(seen);
        EXPECT_EQ(hid->GetCalibrationStep(), i + 1);
        EXPECT_EQ(hid->GetMessageText(), "Please touch Point " + std::to_string(i + 1) + " (or wait 10 seconds to abort).");
        const CalibTarget& t = driver.get_target(i);
        // Three reports at the same place supply the samples for a point. They lie 20 pixels right
        // of the target, so that the new calibration has a shift to correct.
        for (int s = 0; s < 3; ++s) Touch(t.abs_x + 20, t.abs_y);
        if (i == 1) {
            // Three samples for each of two points make six, so the sixth is the last one of point
            // 2 and the prompt must by then speak of that point.
            ASSERT_EQ(events.WaitFor(kSample, 6).code, kSample);
            seen = Deliver(seen);
            EXPECT_EQ(hid->GetPromptText().rfind("Please touch and hold Point 2 ...", 0), 0u) << hid->GetPromptText();
        }
    }
    ASSERT_EQ(events.WaitFor(kSuccess).code, kSuccess);
    seen = Deliver(seen);
    EXPECT_EQ(hid->GetCalibrationStep(), 5);
    EXPECT_EQ(hid->GetMessageText(), "Calibration OK. Test your touchscreen and save or discard changes.");

    const calibscreen::Rect confirm = hid->GetConfirmButton();
    // The button acts on the release, not the press, and works now because the screen is in step
    // 5; before that a release here is merely swallowed.
    EXPECT_EQ(Dispatch(PointerButton(false, confirm.x + 1, confirm.y + 1)), 1);
    EXPECT_FALSE(hid->IsCalibrating());
    EXPECT_EQ(log.Count("TOUCH: Pressed confirmed button...save calibration"), 1);
    EXPECT_NE(Param("TOUCH_CALIB_1X"), "") << "stored in the parameters";
    // What is stored is where the surface reported the click, shift included, not the position of
    // the target.
    EXPECT_NEAR(std::stoi(Param("TOUCH_CALIB_1X")), driver.get_target(0).abs_x + 20, 3);

    // The controller is reset after the new calibration (the driver may take the request before it
    // reports being back in operation); then a touch goes through the new matrix.
    ASSERT_TRUE(WaitFor([&] {
        const auto all = events.Events();
        // Reads the events from the newest back, so whichever of the two states came last decides.
        // An initialising on top means that the reset is still under way.
        for (auto e = all.rbegin(); e != all.rend(); ++e) {
            if (e->code == kInitialising) return false;
            // The first initialising belongs to the load and the second to the reset. Without the
            // count, the operation event from before the reset would end the wait too early.
            if (e->code == kOperation) return events.Count(kInitialising) >= 2;
        }
        return false;
    })) << "reset and back in operation";
    // Drops the earlier events so that the wait below can only return the press made after the
    // reset.
    events.Clear();
    Touch(960 + 20, 540);
    const auto down = events.WaitFor(RecordingEventSink::kMouseDown);
    EXPECT_NEAR(down.data1, 512, 2);
    EXPECT_NEAR(down.data2, 384, 2);
}

TEST_F(GalaxStation, MisClickShowsItsMessageAndTheScreenClosesWithTheOldCalibrationBack)
{
    StoreShiftedCalibration();
    Make();
    ASSERT_EQ(hid->Load(nullptr), 0);
    Calibrator& driver = *hid->GetTouchDriver();
    // Copied before the start, because starting a calibration replaces the driver's matrix with
    // the ideal one.
    const CalibMatrix before = driver.get_matrix();
    ASSERT_EQ(events.WaitFor(kOperation).code, kOperation);
    ASSERT_EQ(hid->StartTouchCalibration(), 0);
    ASSERT_EQ(events.WaitFor(kTarget[0]).code, kTarget[0]);
    const CalibTarget& t = driver.get_target(0);
    Touch(t.abs_x, t.abs_y);
    ASSERT_EQ(events.WaitFor(kTarget[1]).code, kTarget[1]);
    // Point 2 lies on the same height as point 1, and (900, 700) shares neither that height nor
    // the column of point 2. The driver reports this as error kind 2, the misclick; kind 1 is the
    // double click.
    Touch(900, 700);   // aligned with nothing
    const auto error = events.WaitFor(kError);
    ASSERT_EQ(error.data1, 2);
    Deliver(0);
    EXPECT_EQ(hid->GetMessageText(), "Calibration ERROR - missclick detected!");
    EXPECT_EQ(log.Count("TOUCH: Got calib error event...cancel calibration"), 1);
    EXPECT_TRUE(hid->IsCalibrating()) << "the message stays a moment";
    // The one-shot close runs on the main thread's queue 1500 ms later.
    ASSERT_TRUE(WaitFor([&] {
        // The manual clock is ruled out here by the serial driver's thread, so the test waits in
        // real time and has to run the main thread's tasks itself on each poll.
        app.ProcessTask(0);
        return !hid->IsCalibrating();
    })) << "closed by its 1500 ms task";
    EXPECT_EQ(driver.get_matrix(), before) << "the old calibration back";
}

// ---- the screen's events and time limits, on the X calibration module -----------------------------

class ScreenEvents : public HidFixture {
protected:
    ScreenEvents()
    {
        // Has to come before Make, and is allowed because the mouse type starts no serial driver.
        UseManualClock();
        app.SetAppId("station-7");
        Set("TOUCH_TYPE", "0");   // the mouse, through "MOUSECALIBRATOR1"
    }
    void Start()
    {
        Make();
        ASSERT_EQ(hid->Load(nullptr), 0);
        ASSERT_EQ(hid->StartTouchCalibration(), 0);
        RunDrawSteps();
    }
    // Feeds the driver's event straight to the module, so a test can jump to a step, even to 5,
    // without clicking the points before it. The ASSERT leaves only this helper when it fails, not
    // the calling test.
    void ToStep(int32_t step)
    {
        if (step >= 1 && step <= 4) Dispatch(kTarget[step - 1]);
        if (step == 5) Dispatch(kSuccess);
        RunDrawSteps();
        ASSERT_EQ(hid->GetCalibrationStep(), step);
    }
};

TEST_F(ScreenEvents, WhileShownEveryPointerKeyAndTouchEventIsTheScreens)
{
    Start();
    EXPECT_EQ(hid->GetMessageText(), "Starting Calibration... (please connect your touchscreen device on No touch port - "
                                     "using mouse!!! or wait 10 seconds to abort)");
    ToStep(2);
    EXPECT_EQ(hid->GetMessageText(), "Please click and hold Point 2 (or wait 10 seconds to abort).");
    const calibscreen::Rect confirm = hid->GetConfirmButton(), cancel = hid->GetCancelButton();
    struct Case {
        const char* what;
        SDL_Event event;
        bool stillShown;
    };
    // The order matters: the last row closes the screen, so rows that leave it shown must come
    // before it. The two cancel rows mark the button's edge: x + w is already outside, while x + w
    // - 1 and y + h - 1 are the last pixel inside.
    const Case cases[] = {
        {"confirm before success", PointerButton(false, confirm.x, confirm.y), true},
        {"a press", PointerButton(true, 10, 10), true},
        {"a motion", PointerMotion(20, 20, 1), true},
        {"another key", UserEvent(0x21001, 5, 7), true},
        {"a key release", UserEvent(0x21002, 218, 218), true},
        {"communication OK of the touch", UserEvent(0x10000), true},
        {"cancel, right edge excluded", PointerButton(false, cancel.x + cancel.w, cancel.y), true},
        {"cancel in step 2", PointerButton(false, cancel.x + cancel.w - 1, cancel.y + cancel.h - 1), false},
    };
    int32_t x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Dispatch(c.event), 1);
        EXPECT_EQ(hid->IsCalibrating(), c.stillShown);
        if (c.event.type == SDL_MOUSEBUTTONDOWN) x = hid->GetLastTouchX();
    }
    EXPECT_NE(x, 10) << "a press on the screen is consumed before it is a touch point";
    // The value stays 20 through the two releases on the cancel button as well, so releases on the
    // screen do not count as touch points either.
    EXPECT_EQ(hid->GetLastTouchX(), 20) << "a motion with a button held still is one";
    EXPECT_EQ(log.Count("TOUCH: Pressed cancel button...cancel calibration"), 1);
}

TEST_F(ScreenEvents, CancelKeyOfTheDeckOrTheAttendantKeyOutCloses)
{
    Start();
    // Key 218 cancels on its press. The table of the test above shows that another key's press and
    // the release of 218 do not.
    EXPECT_EQ(Dispatch(0x21001, 218, 218), 1);
    EXPECT_FALSE(hid->IsCalibrating());
    EXPECT_EQ(log.Count("TOUCH: Got key down event...cancel calibration"), 1);
    EXPECT_EQ(Dispatch(0x21001, 218, 218), 0) << "hidden: the board's key";

    // The screen is opened again for the second way to close it, the action raised when the
    // attendant key is taken out.
    ASSERT_EQ(hid->StartTouchCalibration(), 0);
    app.TriggerActionNow("OnAdminKeyOut", nullptr, wsfwk_sdl2::AHT_MAIN);
    EXPECT_FALSE(hid->IsCalibrating());
}

TEST_F(ScreenEvents, TenSecondsWithoutInputDiscardTheNewCalibration)
{
    Start();
    auto* module = dynamic_cast<TMouseCalibration*>(hid->GetTouchDriver());
    ASSERT_NE(module, nullptr);
    // Step 5 means that a finished calibration is waiting for confirmation, so the time limit has
    // something to discard.
    ToStep(5);
    Advance(9000);
    Dispatch(PointerMotion(100, 100, 1));   // input: the count begins again
    // By now 18 seconds have passed since the step was reached, more than the limit, but just 9
    // since the motion. The 1001 ms below bring that to 10001, just past the ten seconds.
    Advance(9000);
    EXPECT_TRUE(hid->IsCalibrating());
    EXPECT_EQ(hid->GetCalibrationStep(), 5);
    Advance(1001);
    EXPECT_FALSE(hid->IsCalibrating()) << "ten seconds after the last input";
    EXPECT_EQ(log.Count("TOUCH: Cancel calibration."), 1);
    EXPECT_EQ(hid->GetCancelTask()->GetState(), wsfwk_sdl2::TTimedTaskHandler::STATE_PAUSED);
    // Twice the limit passes with the screen closed, and a task still running would log a second
    // cancel.
    Advance(20000);
    EXPECT_EQ(log.Count("TOUCH: Cancel calibration."), 1) << "paused until the next start";
}

TEST_F(ScreenEvents, CancelPutsTheAcceptedCalibrationBack)
{
    // These clicks are off by 10 pixels in x and 5 in y, which gives a matrix that differs from
    // both the identity and the ideal one. The comparisons below would mean nothing if they were
    // equal.
    const int32_t x[4] = {250, 1690, 250, 1690}, y[4] = {140, 140, 950, 950};
    for (int n = 1; n <= 4; ++n) {
        Set("TOUCH_CALIB_" + std::to_string(n) + "X", std::to_string(x[n - 1]));
        Set("TOUCH_CALIB_" + std::to_string(n) + "Y", std::to_string(y[n - 1]));
    }
    Make();
    ASSERT_EQ(hid->Load(nullptr), 0);
    Calibrator& driver = *hid->GetTouchDriver();
    const CalibMatrix stored = driver.get_matrix();
    EXPECT_NE(stored, kIdentityMatrix);
    ASSERT_EQ(hid->StartTouchCalibration(), 0);
    EXPECT_NE(driver.get_matrix(), stored) << "the ideal calibration while calibrating";
    EXPECT_EQ(events.Count(kTarget[0]), 1u) << "the module asks for point 1";
    hid->CancelCalibration();
    EXPECT_EQ(driver.get_matrix(), stored);
}

TEST_F(ScreenEvents, ErrorsAndCommunicationLossCloseAfterTheirMessage)
{
    struct Case {
        intptr_t kind;
        int32_t code;
        const char* message;
    };
    // The kind travels in the event's data1 and picks the message; the communication error has a
    // code of its own and needs none.
    const Case cases[] = {
        {1, kError, "Calibration ERROR - double click detected!"},
        {3, kError, "Calibration ERROR!"},
        {0, 0x10001, "Touchscreen Communication error"},
    };
    Make();
    ASSERT_EQ(hid->Load(nullptr), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_EQ(hid->StartTouchCalibration(), 0);
        EXPECT_EQ(Dispatch(c.code, c.kind), 1);
        RunDrawSteps();
        EXPECT_EQ(hid->GetMessageText(), c.message);
        // The message has to stand for 1500 ms: still there after 1499, gone after 1501. The close
        // also readies the screen for the next row's start.
        Advance(1499);
        EXPECT_TRUE(hid->IsCalibrating());
        Advance(2);
        EXPECT_FALSE(hid->IsCalibrating());
    }
}

// ---- dispatch while hidden -----------------------------------------------------------------------

TEST_F(ScreenEvents, HiddenTheModuleTakesOnlyTheDriversStatusAndTheReadersLink)
{
    Make();
    ASSERT_EQ(hid->Load(nullptr), 0);
    EXPECT_EQ(hid->GetLastTouchX(), -1);
    struct Case {
        const char* what;
        SDL_Event event;
        int32_t consumed;
        const char* logged;
        // Empty means that the lock is not checked in this row. After the reader's loss and
        // return, the card row checks that the lock stays open.
        std::optional<bool> locked;
        int32_t touchX;   // the last touch point's x afterwards
    };
    // The rows build on each other: touchX stays -1 until the first press, then follows each
    // pointer event that counts. A motion without a button does not count, while a release does.
    const Case cases[] = {
        {"initialising", UserEvent(0x10200), 1, "TOUCH: Initializing...", {}, -1},
        {"operation mode", UserEvent(0x10100), 1, "TOUCH: Operation mode...", {}, -1},
        {"command error", UserEvent(0x10800), 1, "TOUCH: Command Error.", {}, -1},
        {"a point prompt, nothing shown", UserEvent(0x10004), 1, nullptr, {}, -1},
        {"calibration error", UserEvent(kError, 2), 1, "TOUCH: Calibration error.", {}, -1},
        {"reader lost", UserEvent(0x108001), 1, "RFID: Communication error.", true, -1},
        {"reader back", UserEvent(0x108000), 1, "RFID: Communication ok.", false, -1},
        {"a card", UserEvent(0x108002), 0, nullptr, false, -1},
        {"a key", UserEvent(0x21001, 218, 218), 0, nullptr, {}, -1},
        {"a gesture", UserEvent(0x1010000), 0, nullptr, {}, -1},
        {"motion without a button", PointerMotion(40, 50, 0), 0, nullptr, {}, -1},
        {"a press", PointerButton(true, 41, 51), 0, nullptr, {}, 41},
        {"motion with a button", PointerMotion(42, 52, 1), 0, nullptr, {}, 42},
        {"a release", PointerButton(false, 43, 53), 0, nullptr, {}, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Dispatch(c.event), c.consumed);
        if (c.logged) {
            EXPECT_EQ(log.Count(c.logged), 1) << c.logged;
        }
        if (c.locked) {
            EXPECT_EQ(Locked(), *c.locked);
        }
        EXPECT_EQ(hid->GetLastTouchX(), c.touchX);
    }
    // Other control codes are answered with 0, and the argument 0 shows that it is not taken for
    // an event's address.
    EXPECT_EQ(hid->Ioctl(2, 0), 0) << "another control code";
    EXPECT_FALSE(hid->IsCalibrating());
}

} // namespace
