// The X input calibration module on SDL events: fingers to mouse events, the flip undone,
// rescaling, gestures, and the calibration's samples, points, pauses and results.
#include "support/drv/CalibFakes.h"

#include "drv/input/TMouseCalibration.h"
#include "fwk/core/TParamMan.h"
#include "support/drv/RecordingEventSink.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using calibtest::kLeft;
using stationtest::RecordingEventSink;

// The order is a contract with Load: the module sends its events by position in this array. Index
// 0 is the code counted right after StartCalibration, index 1 the one counted when a point
// finishes. The error code 0x10080 stands before the finished code 0x10040, so the values do not
// ascend; sorting them would swap the two meanings.
constexpr int32_t kCodes[8] = {0x10002, 0x10004, 0x10008, 0x10010, 0x10020, 0x10080, 0x10040, 0x1010000};
constexpr int32_t kMcSample = 0x10020, kMcError = 0x10080, kMcFinished = 0x10040, kMcGesture = 0x1010000;

// Overriding IsFlipped lets a test choose the flip through a plain field, whatever display layout
// the fakes describe.
class FlippableCalibration : public TMouseCalibration {
public:
    using TMouseCalibration::TMouseCalibration;
    bool flipped = false;

protected:
    bool IsFlipped() const override { return flipped; }
};

SDL_Event Button(bool down, int x, int y, uint32_t time)
{
    // SDL_Event is a union, so zeroing all of it first leaves no stray bytes in the fields a test
    // does not set, and writing button.type also sets the common type.
    SDL_Event e{};
    e.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = time;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event Motion(int x, int y, uint32_t state, uint32_t time)
{
    SDL_Event e{};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.timestamp = time;
    // Here state is a mask of all buttons held during the motion, such as SDL_BUTTON_LMASK, while
    // in Button it is only pressed or released for one button.
    e.motion.state = state;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Each test calls Make to build a module, pushes SDL events in through Handle, and reads the
// outcome from the return value, from the event itself or from the recording sink. The time the
// module sees comes from the event timestamps, so pauses of hundreds of milliseconds are tested
// without waiting.
class MouseCalibrationTest : public ::testing::Test {
protected:
    MouseCalibrationTest() { MyUtils::SetStatusFileWriter(&files); }
    ~MouseCalibrationTest() override
    {
        // A gesture event carries a pointer to its TouchGesture as an integer in data1, and
        // whoever receives the event has to release it. Here the sink is the receiver, so the
        // objects stay readable for Gestures until the test ends.
        for (const auto& e : events.Events())
            if (e.code == kMcGesture) reinterpret_cast<TouchGesture*>(e.data1)->Release();
        CalibrationFiles::Set({});
        // The writer is global and points at a member of this fixture, so it is taken back before
        // that member is destroyed.
        MyUtils::SetStatusFileWriter(nullptr);
    }
    // It may be called again within one test: the parameters are created anew with the new size
    // and the previous module is replaced. Parameters and file locations are set before the module
    // is built.
    void Make(int screenW, int screenH, bool flipped = false)
    {
        params.CreateParam(wsfwk_sdl2::TParamMan::GlobalId(), "ScreenW", std::to_string(screenW), true, "", "");
        params.CreateParam(wsfwk_sdl2::TParamMan::GlobalId(), "ScreenH", std::to_string(screenH), true, "", "");
        CalibrationFiles::Set({dir / "models", dir / "exact", dir.path()});
        // The module owns its FakeXInput, while the state behind it stays in x, which belongs to
        // the fixture.
        module = std::make_unique<FlippableCalibration>(std::make_unique<calibtest::FakeXInput>(x));
        module->flipped = flipped;
        // ASSERT_EQ needs a void function and leaves only Make, not the calling test. Load takes a
        // pointer to non-const, hence the cast.
        ASSERT_EQ(module->Load(const_cast<int32_t*>(kCodes)), 0);
    }
    // The event goes in by address and may be rewritten in place, so a test that checks the
    // converted coordinates must pass a named event. The result is 0 when the event goes on to
    // other modules and 1 when it was consumed.
    int32_t Handle(SDL_Event& e) { return module->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uint64_t>(&e)); }
    // Inside this overload e has a name and is therefore an lvalue, so the call picks the overload
    // above and does not recurse.
    int32_t Handle(SDL_Event&& e) { return Handle(e); }
    struct Seen {
        int32_t kind, x, dx, total_dx;
        double speed;
    };
    std::vector<Seen> Gestures() const
    {
        std::vector<Seen> out;
        for (const auto& e : events.Events())
            if (e.code == kMcGesture) {
                const auto* g = reinterpret_cast<const TouchGesture*>(e.data1);
                out.push_back({g->kind, g->x, g->dx, g->total_dx, g->speed});
            }
        return out;
    }
    // Samples one point: n button downs 10 ms apart from time t, at (x, y); returns the next time.
    uint32_t Samples(int n, int x, int y, uint32_t t)
    {
        // Expects each down to be consumed, which holds only during a calibration. With n = 6 and
        // t = 1000 the downs are at 1000 to 1050 and 1060 is returned.
        for (int i = 0; i < n; ++i, t += 10) EXPECT_EQ(Handle(Button(true, x, y, t)), 1);
        return t;
    }

    // Members are destroyed in reverse order, so module, declared last, goes first while the
    // fakes, the sink and the parameters still exist.
    calibtest::FakeDisplays layout{{kLeft}, 0, 0};
    calibtest::FakeXInput::Shared x;
    MyUtils::RecordingStatusFileWriter files;
    RecordingEventSink events;
    wsfwk_sdl2::TParamMan params;
    stationtest::TempDir dir{"mousecalib"};
    std::unique_ptr<FlippableCalibration> module;
};

TEST_F(MouseCalibrationTest, PointerPositionsReachTheApplicationsPixels)
{
    struct Case {
        const char* what;
        int screenW, screenH;
        bool flipped;
        int x, y;
        int outX, outY;
    };
    // The display is 1920 x 1080. Rescaling gives 960 * 1024 / 1920 = 512 and 540 * 768 / 1080 =
    // 384. Undoing the flip subtracts from the full size, not from the last pixel: 1920 - 10 =
    // 1910 and 1080 - 20 = 1060, so 1920 becomes 0.
    const Case cases[] = {
        {"rescaled to 1024 x 768", 1024, 768, false, 960, 540, 512, 384},
        {"equal sizes pass unchanged", 1920, 1080, false, 960, 17, 960, 17},
        {"flip undone", 1920, 1080, true, 10, 20, 1910, 1060},
        {"flip undone, then rescaled", 1024, 768, true, 1920, 1080, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.screenW, c.screenH, c.flipped);
        SDL_Event e = Button(true, c.x, c.y, 5);
        EXPECT_EQ(Handle(e), 0) << "goes on to the other modules";
        EXPECT_EQ(e.button.x, c.outX);
        EXPECT_EQ(e.button.y, c.outY);
    }
}

TEST_F(MouseCalibrationTest, FingerEventsBecomeMouseEvents)
{
    Make(1024, 768);
    SDL_Event e{};
    e.tfinger.type = SDL_FINGERDOWN;
    e.tfinger.timestamp = 7;
    // SDL gives finger positions as fractions of the surface, so 0.5 becomes 0.5 * 1024 = 512
    // across and 0.5 * 768 = 384 down.
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.5f;
    EXPECT_EQ(Handle(e), 0);
    EXPECT_EQ(e.type, uint32_t(SDL_MOUSEBUTTONDOWN));
    EXPECT_EQ(e.button.button, SDL_BUTTON_LEFT);
    EXPECT_EQ(e.button.state, SDL_PRESSED);
    EXPECT_EQ(e.button.x, 512);
    EXPECT_EQ(e.button.y, 384);
    // The first Handle turned the event into a button event in the same union, so it is cleared
    // before it becomes a finger event again.
    e = SDL_Event{};
    e.tfinger.type = SDL_FINGERMOTION;
    e.tfinger.x = 0.25f;
    EXPECT_EQ(Handle(e), 0);
    EXPECT_EQ(e.type, uint32_t(SDL_MOUSEMOTION));
    EXPECT_EQ(e.motion.x, 256);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_EQ(Handle(key), 0);
}

TEST_F(MouseCalibrationTest, GesturesByDirectionOnlyWhileTheLeftButtonAloneIsHeld)
{
    Make(1920, 1080);
    Handle(Button(true, 100, 100, 1000));
    // Angles run counter-clockwise from the right, although y grows downwards on the screen. From
    // (100, 100) to (90, 90) is left and up, 135 degrees, and this boundary counts as left, not
    // up.
    Handle(Motion(90, 90, SDL_BUTTON_LMASK, 1010));    // 135 degrees
    Handle(Motion(90, 80, SDL_BUTTON_LMASK, 1020));    // 90 degrees
    Handle(Motion(120, 80, 0, 1030));                  // no button
    Handle(Motion(120, 80, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, 1040));
    Handle(Motion(100, 80, SDL_BUTTON_LMASK, 1050));   // 0 degrees
    Handle(Motion(100, 90, SDL_BUTTON_LMASK, 1060));   // 270 degrees
    Handle(Motion(80, 90, SDL_BUTTON_LMASK, 1070));    // 180 degrees
    Handle(Button(false, 80, 90, 1080));
    const auto g = Gestures();
    // Nine events went in and the two motions without the left button alone give nothing. The size
    // must match before the loop, because the loop indexes kinds by it.
    ASSERT_EQ(g.size(), 7u);
    const int32_t kinds[] = {TouchGesture::kPress, TouchGesture::kLeft, TouchGesture::kUp,     TouchGesture::kRight,
                             TouchGesture::kDown,  TouchGesture::kLeft, TouchGesture::kRelease};
    for (size_t i = 0; i < g.size(); ++i) EXPECT_EQ(g[i].kind, kinds[i]) << "gesture " << i;
    EXPECT_GT(g[1].speed, 0.0);
    // The ignored motions did not move the last position: the next one is measured from (90, 80).
    EXPECT_EQ(g[3].dx, 10);
    // The total is measured from the press at x = 100, so being back at 100 gives 0. Measured from
    // the ignored 120, dx would have been -20 and the direction left.
    EXPECT_EQ(g[3].total_dx, 0);
}

TEST_F(MouseCalibrationTest, PointsFinishAfterSixSamplesOnReleaseOrAfterHalfASecond)
{
    struct Case {
        const char* what;
        int samples;        // button downs 10 ms apart from t = 1000
        SDL_Event finisher;
        bool finishes;
    };
    // The second case sends six downs in all and the point stays open; in the first case a seventh
    // ends it. So the count is met by six samples already taken, not by the one arriving. The time
    // limit is inclusive: 1500 - 1000 = 500 finishes, 499 does not.
    const Case cases[] = {
        {"after the sixth sample", 6, Button(true, 240, 135, 1070), true},
        {"five samples and another down", 5, Button(true, 240, 135, 1060), false},
        {"on the button up", 1, Button(false, 240, 135, 1020), true},
        {"500 ms after the first sample", 1, Motion(240, 135, 0, 1500), true},
        {"499 ms after the first sample", 1, Motion(240, 135, 0, 1499), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(1920, 1080);
        events.Clear();
        module->StartCalibration();
        EXPECT_EQ(events.Count(kCodes[0]), 1u);
        Samples(c.samples, 240, 135, 1000);
        SDL_Event e = c.finisher;
        EXPECT_EQ(Handle(e), 1) << "consumed during a calibration";
        EXPECT_EQ(events.Count(kCodes[1]), c.finishes ? 1u : 0u);
        // Step 1 is sampling the first point. A finished point leads to a pause whose step is ten
        // times the next point's number, so 20 is the pause before point 2.
        EXPECT_EQ(module->GetStep(), c.finishes ? 20 : 1);
    }
}

TEST_F(MouseCalibrationTest, TapsWithinThePauseAreSwallowedAndTheCalibrationCompletes)
{
    Make(1920, 1080);
    module->StartCalibration();
    uint32_t t = 1000;
    for (int i = 0; i < 4; ++i) {
        const CalibTarget& target = module->get_target(i);
        const size_t samples = events.Count(kMcSample);
        // Each tap lands 30 pixels right of its target, a constant error that the resulting matrix
        // has to cancel.
        EXPECT_EQ(Handle(Button(true, target.abs_x + 30, target.abs_y, t)), 1);
        EXPECT_EQ(Handle(Button(false, target.abs_x + 30, target.abs_y, t + 20)), 1);
        // The button up is a sample as well as the down, hence two more.
        EXPECT_EQ(events.Count(kMcSample), samples + 2);
        // The fourth point is followed by the result and not by a pause, so the checks below do
        // not apply to it.
        if (i == 3) break;
        ASSERT_EQ(module->GetStep(), (i + 2) * 10);
        EXPECT_EQ(Handle(Button(true, 5, 5, t + 500)), 1) << "within 700 ms";
        EXPECT_EQ(events.Count(kMcSample), samples + 2) << "no sample during the pause";
        // The pause counts from the release at t + 20, so the tap at t + 500 was 480 ms into it
        // and this motion comes exactly 700 ms after the release. A motion is enough to end the
        // pause; no tap is needed.
        EXPECT_EQ(Handle(Motion(5, 5, 0, t + 20 + 700)), 1);
        ASSERT_EQ(module->GetStep(), i + 2);
        t += 1000;
    }
    ASSERT_EQ(events.Count(kMcFinished), 1u);
    EXPECT_EQ(module->GetStep(), 0);
    // The matrix works in fractions of the screen: its x offset is about -30 / 1920 = -0.0156, and
    // multiplying by the width gives back -30 pixels.
    EXPECT_NEAR(module->get_matrix().m[2] * 1920, -30, 0.5);

    module->accept_calibration();
    EXPECT_TRUE(std::ifstream(dir / TMouseCalibration::kConfigFile).good()) << "written on accept";
    SDL_Event after = Button(true, 960, 540, t + 5000);
    EXPECT_EQ(Handle(after), 0) << "no calibration any more";
}

TEST_F(MouseCalibrationTest, MisClickEndsTheCalibrationWithItsReason)
{
    Make(1920, 1080);
    module->StartCalibration();
    Handle(Button(true, 240, 135, 1000));
    Handle(Button(false, 240, 135, 1010));
    // The first point ended at 1010, so its pause is over at 1710 and an event at 1800 moves on to
    // point 2.
    Handle(Motion(0, 0, 0, 1800));
    ASSERT_EQ(module->GetStep(), 2);
    events.Clear();
    EXPECT_EQ(Handle(Button(true, 1000, 700, 1900)), 1);
    const auto error = events.WaitFor(kMcError, 1, 0);
    EXPECT_EQ(error.data1, 2);
    EXPECT_EQ(module->GetStep(), 0);
    EXPECT_EQ(events.Count(kMcSample), 1u) << "the sample event follows a rejection too";
    // The clicks gathered for the first point, which was good, are discarded together with the
    // rejected one.
    EXPECT_EQ(module->num_clicks(), 0u);
}

} // namespace
