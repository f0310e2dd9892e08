/*
 * Turns SDL finger and mouse events into one kind of pointer event and lets mStep decide what each
 * is used for. At step 0 the position is rescaled and tracked as a gesture, and the event goes on
 * to other listeners. Steps 1 to 4 take it as a sample for that calibration point, and 20, 30 and
 * 40 are the pauses before points 2, 3 and 4. Load must run before StartCalibration, because it
 * sets up the targets and the event codes. Unload takes back the listeners and tasks that point to
 * this object.
 */
#include "drv/input/TMouseCalibration.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/DeviceEventSink.h"
#include "gui/TAppGuiModule.h"

#include <SDL.h>

#include <cmath>

namespace {
constexpr uint32_t kPointPauseMs = 700;
constexpr uint32_t kPointFinishMs = 500;
constexpr uint32_t kSpeedWindowMs = 150;
constexpr int kError_NoMatrix = 3;

// Finger positions come normalised (0..1) from SDL 2.0.7 on.
bool NormalisedFingers()
{
    // Asks the SDL library loaded at run time, whose version can differ from that of the headers
    // compiled against.
    SDL_version v;
    SDL_GetVersion(&v);
    return SDL_VERSIONNUM(v.major, v.minor, v.patch) >= SDL_VERSIONNUM(2, 0, 7);
}

wsfwk_sdl2::TApplication* App(wsfwk_sdl2::TAppModule* module)
{
    return module->GetApplication() ? module->GetApplication() : gApplication;
}
} // namespace

// The base constructor accepts the devices' present matrices before this class is built, so its
// call of on_calibration_stored reaches the empty base version: constructing the module writes no
// configuration file.
TMouseCalibration::TMouseCalibration(std::unique_ptr<XInputProperties> x) : Calibrator(true, std::move(x)) {}

TMouseCalibration::~TMouseCalibration() = default;

bool TMouseCalibration::IsFlipped() const
{
    wsfwk_sdl2::TApplication* app = mpApplication ? mpApplication : gApplication;
    // Without an application, or with a GUI module of another type, the pointer is null and the
    // picture counts as not turned.
    const auto* gui = app ? dynamic_cast<const wsfwk_sdl2::TAppGuiModule*>(app->GetGui()) : nullptr;
    return gui && gui->IsFlipped();
}

void TMouseCalibration::MoveToFront()
{
    if (wsfwk_sdl2::TApplication* app = App(this)) {
        // The old entry goes out before the new one goes in, so a repeated call moves the module
        // instead of listing it again.
        app->RemoveEventListener(this);
        app->AddEventListener(this, true);
    }
}

int32_t TMouseCalibration::Load(void* startData)
{
    init_screen();
    // Null start data leaves the codes as they are, zero on a first Load; otherwise eight int32
    // values must be there to read.
    if (startData) std::copy_n(static_cast<const int32_t*>(startData), 8, mCodes);
    if (wsfwk_sdl2::TApplication* app = App(this)) {
        using Task = wsfwk_sdl2::TtthMember<TMouseCalibration>;
        auto* task = new Task(this, &TMouseCalibration::MoveToFront, 1000, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                              "TMouseCalibration::AddDelayedEventListner,1000");
        if (!app->AddTask(task, 0)) delete task;
        using Handler = wsfwk_sdl2::TahMember<TMouseCalibration>;
        app->AddActionListener("PowerUP", new Handler(this, &TMouseCalibration::MoveToFront), wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("OnAdminKeyIn", new Handler(this, &TMouseCalibration::MoveToFront),
                               wsfwk_sdl2::AHT_MAIN);
    }
    mFiles = std::make_unique<drvcommon::DeviceStatusFiles>("touch");
    mFiles->Write("status", "OK");
    mFiles->Write("version", "USB HID v1.0");
    return 0;
}

int32_t TMouseCalibration::Unload()
{
    if (wsfwk_sdl2::TApplication* app = App(this)) {
        // The listeners, handlers and tasks hold a plain pointer to this module, so they must be
        // gone before it is destroyed. The loop is there because more than one task may belong to
        // it.
        app->RemoveEventListener(this);
        app->RemoveOwnerListeners(this, true);
        while (wsfwk_sdl2::TTimedTaskHandler* task = app->FindTask(this)) app->RemoveTask(task, true);
    }
    return 0;
}

void TMouseCalibration::on_calibration_stored()
{
    write_xorg_config(kConfigFile);
    mStep = 0;
}

void TMouseCalibration::Push(int index, intptr_t data1) { MyUtils::DeviceEvents().Push(mCodes[index], data1, 0); }

void TMouseCalibration::StartCalibration()
{
    mStep = 1;
    mLastSampleTime = 0;
    // Leaves the click list empty: the ideal clicks are turned into a matrix at once and moved to
    // the saved clicks, from where save_calibration stores them.
    reset_clicks(true);
    save_calibration();
    Push(kEvTarget1);
    if (mFiles) mFiles->Write("status", "CALIBRATING");
}

void TMouseCalibration::StopCalibration()
{
    mLastSampleTime = 0;
    reset_clicks(false);
}

int32_t TMouseCalibration::Ioctl(uint32_t code, uint64_t data)
{
    if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0) return 0;
    return HandlePointer(*reinterpret_cast<SDL_Event*>(data));
}

int32_t TMouseCalibration::HandlePointer(SDL_Event& event)
{
    const CalibRect display = display_rect();
    if (event.type == SDL_FINGERDOWN || event.type == SDL_FINGERUP || event.type == SDL_FINGERMOTION) {
        // A copy, because the event is a union: filling in the mouse event below overwrites the
        // finger data.
        const SDL_TouchFingerEvent finger = event.tfinger;
        const bool scaled = NormalisedFingers();
        const int32_t x = static_cast<int32_t>(scaled ? finger.x * static_cast<float>(display.w) : finger.x);
        const int32_t y = static_cast<int32_t>(scaled ? finger.y * static_cast<float>(display.h) : finger.y);
        const uint32_t timestamp = finger.timestamp;
        if (finger.type == SDL_FINGERMOTION) {
            event.motion = SDL_MouseMotionEvent{};
            event.motion.type = SDL_MOUSEMOTION;
            event.motion.timestamp = timestamp;
            event.motion.state = 0;
            event.motion.x = x;
            event.motion.y = y;
        } else {
            const bool down = finger.type == SDL_FINGERDOWN;
            event.button = SDL_MouseButtonEvent{};
            event.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.timestamp = timestamp;
            event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
    }
    if (event.type != SDL_MOUSEMOTION && event.type != SDL_MOUSEBUTTONDOWN && event.type != SDL_MOUSEBUTTONUP) return 0;
    // References into the event itself, so the turn and the rescaling below reach the listeners
    // that come later.
    int32_t& ex = event.type == SDL_MOUSEMOTION ? event.motion.x : event.button.x;
    int32_t& ey = event.type == SDL_MOUSEMOTION ? event.motion.y : event.button.y;
    if (IsFlipped()) {
        ex = display.w - ex;
        ey = display.h - ey;
    }
    // Rescaled only while idle, as calibration needs display pixels to compare with the targets.
    // On a display 1920 wide with a ScreenW of 1280, x = 960 becomes 640.
    if (mStep == 0) {
        if (display.w != screen_w() && display.w > 0)
            ex = static_cast<int32_t>(std::roundf(static_cast<float>(screen_w()) * (static_cast<float>(ex) / display.w)));
        if (display.h != screen_h() && display.h > 0)
            ey = static_cast<int32_t>(std::roundf(static_cast<float>(screen_h()) * (static_cast<float>(ey) / display.h)));
        TrackGesture(event, ex, ey);
        return 0;
    }
    if (mStep < 0) return 0;
    // The event that ends the pause is consumed too and gives no sample: at step 20, the first one
    // 700 ms or more after point 1 was finished sets step 2, and sampling starts with the next.
    if (mStep >= 10) {
        if (mLastSampleTime != 0 && event.common.timestamp - mLastSampleTime >= kPointPauseMs) {
            mStep /= 10;
            mLastSampleTime = 0;
        }
        return 1;
    }
    return Calibrate(event, ex, ey);
}

int32_t TMouseCalibration::Calibrate(const SDL_Event& event, int32_t x, int32_t y)
{
    const uint32_t now = event.common.timestamp;
    const bool button = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
    const size_t point = static_cast<size_t>(mStep - 1);
    bool due = false;
    // Judged before this event's own sample is added. A press gives one sample; the release then
    // finds it, is added as the second and finishes the point, which becomes the average of both.
    // Failing a release, a point is due once it holds six samples or 500 ms have passed.
    if (num_clicks() > point && get_click(static_cast<int>(point)).count >= 1) {
        const uint64_t samples = get_click(static_cast<int>(point)).count;
        due = samples > 5 || event.type == SDL_MOUSEBUTTONUP ||
              (mLastSampleTime != 0 && now - mLastSampleTime >= kPointFinishMs);
    }
    if (button) {
        // Set by the first button event of a point only, so the 500 ms run from there and not from
        // the latest sample.
        if (mLastSampleTime == 0) mLastSampleTime = now;
        const int rejected = add_click(x, y, false, false);
        if (rejected != 0) {
            Push(kEvError, rejected);
            mStep = 0;
        }
        Push(kEvSample);
    }
    if (due) {
        // From here the same field times the pause before the next point.
        mLastSampleTime = now;
        finish_click();
        // After point 1 this pushes code 1, which asks for target 2, and sets step 20.
        if (mStep <= 3) {
            Push(mStep);
            mStep = (mStep + 1) * 10;
        } else {
            if (compute_calibration()) {
                // Stores the parameters and the device matrices; the configuration file waits for
                // accept_calibration.
                save_calibration();
                Push(kEvFinished);
            } else {
                Push(kEvError, kError_NoMatrix);
            }
            mStep = 0;
        }
    }
    return 1;
}

void TMouseCalibration::UpdateSpeed(int32_t dx, int32_t dy, uint32_t now)
{
    const double distance = std::sqrt(double(dx) * dx + double(dy) * dy);
    // At least 1 ms, so two events with the same timestamp do not divide by zero. 30 pixels in 10
    // ms give 3000 pixels per second.
    const double dt = std::max<uint32_t>(1, now - mLastEventTime) * 0.001;
    while (!mRecentTimes.empty() && now - mRecentTimes.front() > kSpeedWindowMs) mRecentTimes.pop_front();
    // The weight of the new value grows with the time the window covers. If its oldest event is 96
    // ms back, w is sqrt(96 / 150) = 0.8, and 0.2 of the old speed stays; with an empty window the
    // new value counts alone.
    const double w =
        mRecentTimes.empty() ? 1.0 : std::sqrt(static_cast<float>(now - mRecentTimes.front()) / float(kSpeedWindowMs));
    mSpeed = w * distance / dt + mSpeed * (1 - w);
    mSpeedX = w * dx / dt + mSpeedX * (1 - w);
    mSpeedY = w * dy / dt + mSpeedY * (1 - w);
    mRecentTimes.push_back(now);
}

void TMouseCalibration::PushGesture(std::unique_ptr<TouchGesture> gesture)
{
    const int32_t code = mCodes[kEvGesture];
    // With a shared-payload code, ownership passes to the event dispatch; otherwise only the kind
    // is sent and the record is freed on return.
    if (wsfwk_sdl2::CarriesSharedPayload(code))
        MyUtils::DeviceEvents().Push(code, reinterpret_cast<intptr_t>(gesture.release()), 0);
    else
        MyUtils::DeviceEvents().Push(code, gesture->kind, 0);
}

void TMouseCalibration::TrackGesture(const SDL_Event& event, int32_t x, int32_t y)
{
    const uint32_t now = event.common.timestamp;
    auto g = std::make_unique<TouchGesture>();
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        mStartX = mLastX = x;
        mStartY = mLastY = y;
        mSpeed = mSpeedX = mSpeedY = 0;
        g->kind = TouchGesture::kPress;
        g->start_x = g->x = x;
        g->start_y = g->y = y;
        g->press_time = static_cast<int32_t>(now);
        mPressTime = now;
        PushGesture(std::move(g));
    } else if (event.type == SDL_MOUSEMOTION) {
        // The left button must be the only one held. Other motions return here and leave the last
        // position and time untouched.
        if (event.motion.state != SDL_BUTTON_LMASK) return;
        // Screen y grows downwards, so its difference is reversed to make up positive. Right gives
        // 0 degrees, up 90, left 180 and down 270; each direction owns the 90 degrees around it,
        // and no movement at all counts as right.
        const double angle = std::atan2(double(mLastY - y), double(x - mLastX));
        const int degrees = (static_cast<int>(180 * (angle + M_PI) / M_PI) + 180) % 360;
        UpdateSpeed(x - mLastX, y - mLastY, now);
        g->kind = degrees >= 45 && degrees < 135    ? TouchGesture::kUp
                  : degrees < 45 || degrees >= 315 ? TouchGesture::kRight
                  : degrees >= 225                 ? TouchGesture::kDown
                                                   : TouchGesture::kLeft;
    } else {
        UpdateSpeed(x - mLastX, y - mLastY, now);
        g->kind = TouchGesture::kRelease;
    }
    if (event.type != SDL_MOUSEBUTTONDOWN) {
        g->start_x = mStartX;
        g->start_y = mStartY;
        g->x = x;
        g->y = y;
        g->dx = x - mLastX;
        g->dy = y - mLastY;
        g->total_dx = x - mStartX;
        g->total_dy = y - mStartY;
        g->speed = mSpeed;
        g->speed_x = mSpeedX;
        g->speed_y = mSpeedY;
        g->press_time = static_cast<int32_t>(mPressTime);
        g->time = static_cast<int32_t>(now);
        PushGesture(std::move(g));
        // Moved on only after dx and dy were taken from the old position.
        if (event.type == SDL_MOUSEMOTION) {
            mLastX = x;
            mLastY = y;
        }
    }
    // Must stay last, since UpdateSpeed measures from the event before this one.
    mLastEventTime = now;
}
