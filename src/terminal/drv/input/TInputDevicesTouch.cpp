// The touch side of "HID1": the touch driver chosen by "TOUCH_TYPE", the stored calibration, the
// calibration's start, keep and cancel, and the dispatch of the events that reach the module.
#include "drv/input/TInputDevices.h"
#include "drv/input/TMouseCalibration.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/client/TAnyGameClient.h"
#include "game/devices/DeviceEvent.h"

#include <SDL_events.h>
#include <SDL_mouse.h>

#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace {
constexpr int32_t kTouchHidLog = 0xD00;
constexpr uint32_t kHidCardReaderLock = 13;
constexpr int32_t kHidCancelKey = 218;

// The event codes handed to the touch drivers.
constexpr int32_t kHidPointCodes[4] = {0x10002, 0x10004, 0x10008, 0x10010};
// Each of these codes carries 0x10000 plus one bit of its own, which lets TouchHasBits tell them
// apart.
constexpr int32_t kHidSampleCode = 0x10020, kHidSuccessCode = 0x10040, kHidErrorCode = 0x10080, kHidCommErrorCode = 0x10001,
                  kHidOperationCode = 0x10100, kHidInitialisingCode = 0x10200, kHidCommandSuccessCode = 0x10400,
                  kHidCommandErrorCode = 0x10800, kHidGestureCode = 0x1010000;
// The calibration module's start data: the four points, sample, error, success, gesture.
int32_t gHidMouseCalibrationCodes[8] = {kHidPointCodes[0], kHidPointCodes[1], kHidPointCodes[2], kHidPointCodes[3],
                                     kHidSampleCode,    kHidErrorCode,     kHidSuccessCode,   kHidGestureCode};

// Guards the factory, which is set through a static method and read while a driver is being
// created.
std::mutex gHidXInputFactoryMutex;
TInputDevices::XInputFactory gHidXInputFactory;

// The event codes every serial controller gets; divider: the Elo's and MicroTouch's coordinates.
hiddrv::TouchSettings HidTouchSettings(uint32_t divider)
{
    hiddrv::TouchSettings settings;
    settings.divider = divider;
    settings.operationCode = kHidOperationCode;
    settings.initialisingCode = kHidInitialisingCode;
    for (int n = 0; n < 4; ++n) settings.pointCodes[n] = kHidPointCodes[n];
    settings.successCode = kHidSuccessCode;
    settings.errorCode = kHidErrorCode;
    settings.commandSuccessCode = kHidCommandSuccessCode;
    settings.commandErrorCode = kHidCommandErrorCode;
    settings.commErrorCode = kHidCommErrorCode;
    settings.sampleCode = kHidSampleCode;
    return settings;
}

// Requires every bit of the mask and ignores extra ones. For example, 0x10040 fails the mask
// 0x10080, because only the shared 0x10000 remains after the AND. A code with several event bits
// set would match whichever mask is tested first.
bool TouchHasBits(int32_t value, int32_t mask) { return (value & mask) == mask; }

bool HidIsMouseType(int32_t type) { return type == calibscreen::kTouchMouse || type == calibscreen::kTouchOs; }

bool HidIsKnownTouchType(int32_t type)
{
    return HidIsMouseType(type) || type == calibscreen::kTouchGalax || type == calibscreen::kTouchElo ||
           type == calibscreen::kTouchMicro;
}
} // namespace

void TInputDevices::SetXInputFactory(XInputFactory factory)
{
    // The new factory counts from the next creation of a mouse calibration; a module that already
    // exists keeps what it was given.
    std::lock_guard<std::mutex> lock(gHidXInputFactoryMutex);
    gHidXInputFactory = std::move(factory);
}

TMouseCalibration* TInputDevices::MouseModule() const
{
    // Null for the serial types as well as when no driver was loaded, so callers must test the
    // result.
    return HidIsMouseType(mTouchType) ? dynamic_cast<TMouseCalibration*>(mpTouch) : nullptr;
}

// Reads the settings, creates the driver, and then either schedules a calibration or applies the
// stored one. The driver must come before that choice, since a missing driver also leads to a
// scheduled start.
void TInputDevices::LoadTouch(wsfwk_sdl2::TApplication& app)
{
    mTouchType = app.ReadIntParam("TOUCH_TYPE", "98304", "Touch Type", "Connected touchscreen-a type(magic code).", 0x4f);
    wsfwk_sdl2::TAppParam* port =
        app.GetOrSet("TOUCH_PORT", "AUTO", "Touch Port",
                     "Serial Port on which touch is connected in linux form ex.: /dev/ttyUSB0.., this is ignored for USB "
                     "connected devices.",
                     0x4f, true);
    // Keeps at most 499 characters. For the mouse types CreateTouchDriver later replaces this text
    // with a description.
    mTouchPort = drvcommon::PrintableText(port ? port->AsString() : "AUTO").substr(0, 499);
    bool complete = true;
    for (int n = 1; n <= 4; ++n) {
        wsfwk_sdl2::TAppParam* x = app.GetParam("TOUCH_CALIB_" + std::to_string(n) + "X", 13);
        wsfwk_sdl2::TAppParam* y = app.GetParam("TOUCH_CALIB_" + std::to_string(n) + "Y", 13);
        mStoredX[n - 1] = x ? static_cast<int32_t>(x->AsInt(0)) : 0;
        mStoredY[n - 1] = y ? static_cast<int32_t>(y->AsInt(0)) : 0;
        // A coordinate of 0 counts as not stored, so a single zero or absent value among the eight
        // makes the whole calibration incomplete.
        complete = complete && mStoredX[n - 1] != 0 && mStoredY[n - 1] != 0;
    }
    const bool noStationId = app.GetAppId().empty();

    const bool created = CreateTouchDriver(app);
    // An unknown type passes creation without an exception, so the type is tested too; otherwise a
    // calibration would be scheduled for a screen that has no driver.
    if (HidIsKnownTouchType(mTouchType) && created) {
        // An empty station id wins over a complete stored calibration: the start is scheduled
        // after 5000 ms and the stored points are not applied. With an id, missing points or a
        // missing driver lead to a start after 7000 ms.
        if (noStationId)
            AddStartTask(app, 5000);
        else if (!complete || !mpTouch)
            AddStartTask(app, 7000);
        else
            ApplyStoredCalibration();
    }
    // Added for every touch type but left paused; StartTouchCalibration sets it running.
    AddCancelTask(app, 10000, true);
    // A development machine: no touch screen at all, or an X server without a touch device.
    TMouseCalibration* mouse = MouseModule();
    if (!mpTouch)
        Logf(LOG_INFO, 0, "HID: no touch screen driver; the mouse stands for the touch screen");
    else if (mouse && mouse->touch_devices().empty())
        Logf(LOG_INFO, 0, "HID: no touch screen driver for an X touch device (none found); the mouse stands for the "
                              "touch screen");
}

// false when the driver's construction failed with an exception (no calibration is scheduled then).
bool TInputDevices::CreateTouchDriver(wsfwk_sdl2::TApplication& app)
{
    const int32_t type = mTouchType;
    try {
        switch (type) {
        case calibscreen::kTouchOs:
        case calibscreen::kTouchMouse: {
            const bool os = type == calibscreen::kTouchOs;
            mTouchFiles->Write("type", os ? "OSTouch" : "Mouse");
            mTouchFiles->Write("port", "USB");
            Logf(kTouchHidLog, 0, "%s",
                 os ? "Loading /dev/psaux Mouse Calibrator(for touchscreens with USB)"
                    : "Loading Mouse Calibrator(without touchscreens)");
            mTouchPort = os ? "USB via /dev/psaux - you need kernel support for this!!!" : "No touch port - using mouse!!!";
            if (!os) SDL_ShowCursor(SDL_ENABLE);
            // The factory is copied under the lock and called after it is released, so a factory
            // that itself calls SetXInputFactory cannot deadlock on this non-recursive mutex.
            XInputFactory factory;
            {
                std::lock_guard<std::mutex> lock(gHidXInputFactoryMutex);
                factory = gHidXInputFactory;
            }
            // An empty factory is not called; the module then receives a null pointer in place of
            // an input object.
            auto module = mDrivers->CreateMouseCalibration(factory ? factory() : nullptr);
            TMouseCalibration* calibration = module.get();
            // Registered with start data: loaded at once; from then on the application owns it.
            calibration->Register(&app, "MOUSECALIBRATOR1", gHidMouseCalibrationCodes, -1);
            // Finding this very object under its name proves that the application took it. Only
            // then is ownership given up; otherwise the local owner destroys the module at the end
            // of the case and mpTouch is not set to it.
            if (app.FindModule("MOUSECALIBRATOR1") == calibration) {
                module.release();
                mpTouch = calibration;
            } else {
                Logf(kTouchHidLog | LOG_ERROR, 0, "HID: the module MOUSECALIBRATOR1 could not be registered");
            }
            break;
        }
        case calibscreen::kTouchGalax:
            mTouchFiles->Write("type", "eGalax");
            mTouchFiles->Write("port", mTouchPort);
            // The serial cases store only the owner; mpTouch is set once, after the switch, from
            // its calibration part.
            mOwnedTouch = mDrivers->CreateSerialTouch(hiddrv::TouchKind::Galax, mTouchPort, HidTouchSettings(0));
            break;
        case calibscreen::kTouchElo:
            mTouchFiles->Write("type", "ELO");
            mTouchFiles->Write("port", mTouchPort);
            Logf(kTouchHidLog, 0, "Loading ELO-Touch on %s", mTouchPort.c_str());
            mOwnedTouch = mDrivers->CreateSerialTouch(hiddrv::TouchKind::Elo, mTouchPort, HidTouchSettings(1));
            break;
        case calibscreen::kTouchMicro:
            mTouchFiles->Write("type", "MICROtouch");
            mTouchFiles->Write("port", mTouchPort);
            Logf(kTouchHidLog, 0, "Loading Microtouch on \"%s\"", mTouchPort.c_str());
            mOwnedTouch = mDrivers->CreateSerialTouch(hiddrv::TouchKind::MicroTouch, mTouchPort, HidTouchSettings(3));
            break;
        default:
            Logf(kTouchHidLog, 0, "NOT LOADING Touchscreen driver. Type=%d, Port=%s", type, mTouchPort.c_str());
            // Having no driver for the type is not a failure, hence true. The caller's type test
            // keeps a calibration from being scheduled.
            return true;
        }
    } catch (const WrongCalibratorException& e) {
        // No X server, or a touch device whose matrix cannot be read: the station goes on with the
        // mouse as it comes, rather than losing its draw thread to the exception.
        Logf(kTouchHidLog | 0x1, 0, "Error LOADING Touchscreen driver. %s", e.what());
        mpTouch = nullptr;
        return false;
    } catch (const std::runtime_error& e) {
        Logf(kTouchHidLog | 0x1, 0, "Error LOADING Touchscreen driver. %s", e.what());
        // The serial driver is dropped together with mpTouch, since mpTouch may point into it.
        mOwnedTouch.reset();
        mpTouch = nullptr;
        return false;
    }
    // mpTouch only borrows the calibration held by mOwnedTouch and must not outlive it. For the
    // mouse types the owner is empty and the pointer set in the switch stays.
    if (mOwnedTouch) mpTouch = &mOwnedTouch->Calibration();
    Logf(kTouchHidLog, 0, "%s", mpTouch ? "load OK" : "load ERROR");
    return true;
}

// Replays the stored points as if they had just been touched, then computes, saves and accepts the
// result. The caller must have checked that mpTouch is set.
void TInputDevices::ApplyStoredCalibration()
{
    // Earlier clicks are cleared first, so that the computation sees just these four, in the order
    // of points 1 to 4.
    mpTouch->reset_clicks(false);
    for (int n = 0; n < 4; ++n) mpTouch->add_click(mStoredX[n], mStoredY[n], true, true);
    Logf(0, 0, "SetCalibrationData CalibPoint1 %d,%d   CalibPoint2 %d,%d   CalibPoint3 %d,%d   CalibPoint4 %d,%d",
         mStoredX[0], mStoredY[0], mStoredX[1], mStoredY[1], mStoredX[2], mStoredY[2], mStoredX[3], mStoredY[3]);
    mpTouch->compute_calibration();
    mpTouch->save_calibration();
    mpTouch->accept_calibration();
}

void TInputDevices::AddStartTask(wsfwk_sdl2::TApplication& app, uint32_t ms)
{
    using Task = wsfwk_sdl2::TtthMember<TInputDevices, int32_t>;
    auto* task = new Task(this, &TInputDevices::StartTouchCalibration, ms, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                          "THumanInputDevices::StartTouchCalibration, " + std::to_string(ms));
    // The pointer is kept so that input can pause the pending start. A null result means that the
    // queue did not take the task, which must then be deleted here.
    mpStartTask = app.AddTask(task, 1);
    if (!mpStartTask) delete task;
}

void TInputDevices::AddCancelTask(wsfwk_sdl2::TApplication& app, uint32_t ms, bool repeating)
{
    using Task = wsfwk_sdl2::TtthMember<TInputDevices, int32_t>;
    if (repeating) {
        auto* task = new Task(this, &TInputDevices::CancelCalibration, ms, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                              "THumanInputDevices::CancelCalibration, " + std::to_string(ms));
        // Only the repeating task is remembered in mpCancelTask, because it lives on to be paused
        // and restarted.
        mpCancelTask = app.AddTask(task, 0);
        if (mpCancelTask)
            mpCancelTask->Pause();
        else
            delete task;
        return;
    }
    // The one-shot close after an error message: runs once and is deleted by its queue.
    auto* task = new Task(this, &TInputDevices::CancelCalibration, ms, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                          "THumanInputDevices::CancelCalibration," + std::to_string(ms));
    // The one-shot's pointer is not stored, since it would dangle after the queue deletes the
    // task.
    if (!app.AddTask(task, 0)) delete task;
}

// Any input while the screen is shown: the automatic start waits, the inactivity count begins again.
void TInputDevices::KeepScreenAlive()
{
    // Both pointers may be null, as either task may have been refused and a start that has run is
    // forgotten.
    if (mpStartTask) mpStartTask->Pause();
    if (mpCancelTask) mpCancelTask->Restart();
}

void TInputDevices::DeferDraw(std::function<void(SDL_Renderer*)> step)
{
    // Rendering belongs to the draw thread, so event code hands over a step instead of calling the
    // renderer. Steps run later and capture this, so the module has to outlive them. Without an
    // application the step is dropped.
    if (wsfwk_sdl2::TApplication* app = GetApplication()) app->DeferToDraw(std::move(step), true);
}

void TInputDevices::PostLadyWindow(const char* action)
{
    if (wsfwk_sdl2::TApplication* app = GetApplication()) app->PostAction(action, nullptr, wsfwk_sdl2::AHT_ANY);
}

// Brings up the screen, starts the inactivity count and then asks the driver to calibrate. From
// there the driver's events, arriving through Ioctl, move the steps on.
int32_t TInputDevices::StartTouchCalibration()
{
    // Cleared before anything else so that KeepScreenAlive and SaveCalibration cannot pause a task
    // that is gone.
    mpStartTask = nullptr;   // a pending start runs once and deletes itself
    PostLadyWindow("HideLadyWindow");
    // A mouse calibration still running is stopped before a new one is started below.
    if (TMouseCalibration* mouse = MouseModule()) mouse->StopCalibration();
    Show();
    DeferDraw([this](SDL_Renderer* renderer) { ShowStartMessage(renderer); });
    if (mpCancelTask) mpCancelTask->Restart();
    // Also set here, without waiting for the deferred step, so that a step 5 left from an earlier
    // run does not let a release on the confirm button save.
    mStep = 0;
    // Without a driver the screen still shows its start message, and the inactivity task closes
    // it.
    if (!mpTouch) return 0;
    // Only -1 and -2 are reported, on the console; neither changes the return value or closes the
    // screen.
    auto report = [](int result, const char* name) {
        if (result == -1) std::printf("[TOCUH] %s error on CalibrateDevice\n", name);
        if (result == -2) std::printf("[TOCUH] %s busy on CalibrateDevice\n", name);
    };
    switch (mTouchType) {
    case calibscreen::kTouchMouse:
    case calibscreen::kTouchOs:
        if (TMouseCalibration* mouse = MouseModule()) mouse->StartCalibration();
        break;
    case calibscreen::kTouchMicro:
        if (mOwnedTouch) report(mOwnedTouch->CalibrateDevice(), "MIKROtouch");
        break;
    case calibscreen::kTouchElo:
        if (mOwnedTouch) report(mOwnedTouch->CalibrateDevice(), "ELO touch");
        break;
    case calibscreen::kTouchGalax:
        if (mOwnedTouch) report(mOwnedTouch->CalibrateDevice(), "eGalaxy touch");
        break;
    // Reached after the screen has been shown, so -1 says only that no driver was started.
    default: return -1;
    }
    return 0;
}

// Keeps the calibration the driver holds now; unlike ApplyStoredCalibration it computes nothing,
// so it belongs after a success event. Saving comes before accepting in both methods.
int32_t TInputDevices::SaveCalibration()
{
    if (mpTouch) {
        Logf(kTouchHidLog, 0, "TOUCH: Save calibration.");
        mpTouch->save_calibration();
        mpTouch->accept_calibration();
    }
    Hide();
    PostLadyWindow("ShowLadyWindow");
    // A start still waiting would bring the screen back after the user has finished. The
    // inactivity task is not paused here: its next run finds the screen hidden, pauses itself and
    // stops.
    if (mpStartTask) mpStartTask->Pause();
    return 0;
}

// Shared by the cancel button, the cancel key, the inactivity task and the one-shot after an
// error, so it must cope with being called more than once.
int32_t TInputDevices::CancelCalibration()
{
    Logf(kTouchHidLog, 0, "TOUCH: Cancel calibration.");
    if (mpCancelTask) mpCancelTask->Pause();
    // Guards the restore below: a one-shot that fires after the screen was closed must not undo a
    // calibration that has just been saved.
    if (!GetVisible()) return 0;
    PostLadyWindow("ShowLadyWindow");
    if (mpTouch) {
        // The clicks of the abandoned run are dropped, the former calibration is brought back, and
        // that one is then saved, so the order matters.
        mpTouch->reset_clicks(false);
        mpTouch->restore_calibration();
        mpTouch->save_calibration();
    }
    Hide();
    return 0;
}

void TInputDevices::FindGameClient()
{
    if (wsfwk_sdl2::TApplication* app = wsfwk_sdl2::TAppModule::GetApplication())
        mpGameClient = app->FindModule("GameClient1");
}

// Returns 1 for an event it has taken and 0 otherwise. With the screen shown, the first block
// handles the buttons, the trace and the cancel key; then come the driver and card reader codes,
// and last the touch position. The blocks rely on this order, because many branches return early.
int32_t TInputDevices::Ioctl(uint32_t code, uint64_t data)
{
    if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0) return 0;
    const SDL_Event& event = *reinterpret_cast<const SDL_Event*>(data);
    const bool user = event.type == devices::kDeviceEventType;
    // For other event types the code is 0, as the user part of the union is not valid there.
    const int32_t userCode = user ? event.user.code : 0;

    if (GetVisible()) {
        // Runs for every SDL event that arrives while the screen is shown, even one that no branch
        // below handles.
        KeepScreenAlive();
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            // Copied by value, because the event is only borrowed for this call and the deferred
            // step may run after it is gone.
            const int32_t x = event.button.x, y = event.button.y;
            DeferDraw([this, x, y](SDL_Renderer* renderer) { DrawTouchTrace(renderer, x, y); });
            return 1;
        }
        if (event.type == SDL_MOUSEBUTTONUP) {
            const int32_t x = event.button.x, y = event.button.y;
            DeferDraw([this, x, y](SDL_Renderer* renderer) { DrawReleaseMark(renderer, x, y); });
            // Confirm counts only at step 5, when there is a result to save; cancel works at every
            // step. At step 2, a release inside the confirm area alone does nothing but leave a
            // mark.
            if (mConfirm.Contains(x, y) && mStep == 5) {
                // Leaving step 5 first means that a second release on the button cannot save
                // again.
                mStep = 0;
                Logf(kTouchHidLog, 0, "TOUCH: Pressed confirmed button...save calibration");
                SaveCalibration();
            } else if (mCancel.Contains(x, y)) {
                mStep = 0;
                Logf(kTouchHidLog, 0, "TOUCH: Pressed cancel button...cancel calibration");
                CancelCalibration();
            }
            return 1;
        }
        // Draws with or without a button held. At other steps motion is not traced and falls
        // through to the position code below.
        if (event.type == SDL_MOUSEMOTION && mStep == 5) {
            const int32_t x = event.motion.x, y = event.motion.y;
            DeferDraw([this, x, y](SDL_Renderer* renderer) { DrawTouchTrace(renderer, x, y); });
            return 1;
        }
        if (user && TouchHasBits(userCode, 0x20001)) {
            // Both data fields must hold the key: 218 in data1 with 0 in data2 is taken but
            // cancels nothing.
            if (event.user.data1 == reinterpret_cast<void*>(intptr_t{kHidCancelKey}) &&
                event.user.data2 == reinterpret_cast<void*>(intptr_t{kHidCancelKey})) {
                Logf(kTouchHidLog, 0, "TOUCH: Got key down event...cancel calibration");
                CancelCalibration();
            }
            return 1;
        }
    }

    if (user) {
        static const std::pair<int32_t, const char*> kStatus[] = {
            {kHidOperationCode, "TOUCH: Operation mode..."},
            {kHidInitialisingCode, "TOUCH: Initializing..."},
            {kHidCommandSuccessCode, "TOUCH: Command Success."},
            {kHidCommandErrorCode, "TOUCH: Command Error."},
        };
        // These codes are only logged, whether or not the screen is shown.
        for (const auto& [mask, line] : kStatus)
            if (TouchHasBits(userCode, mask)) {
                Logf(kTouchHidLog, 0, "%s", line);
                return 1;
            }
        // While the screen is hidden, samples are still taken but draw nothing.
        if (TouchHasBits(userCode, kHidSampleCode)) {
            if (GetVisible()) {
                DeferDraw([this](SDL_Renderer* renderer) { AppendProgressDot(renderer); });
                KeepScreenAlive();
            }
            return 1;
        }
        // The index in the table is the point number less one: 0x10008 is entry 2, so the prompt
        // becomes step 3 with target 2.
        for (int32_t n = 0; n < 4; ++n)
            if (TouchHasBits(userCode, kHidPointCodes[n])) {
                if (GetVisible()) {
                    DeferDraw([this, n](SDL_Renderer* renderer) { ShowPointPrompt(renderer, n); });
                    KeepScreenAlive();
                }
                return 1;
            }
        if (TouchHasBits(userCode, kHidSuccessCode)) {
            Logf(kTouchHidLog, 0, "TOUCH: Calibration successful.");
            if (GetVisible()) {
                // Nothing is saved yet. This step leads to step 5, where the user confirms,
                // cancels or lets the inactivity count run out, which also cancels.
                DeferDraw([this](SDL_Renderer* renderer) { ShowCalibrationOk(renderer); });
                KeepScreenAlive();
            }
            return 1;
        }
        if (TouchHasBits(userCode, kHidErrorCode)) {
            Logf(kTouchHidLog, 0, "TOUCH: Calibration error.");
            if (GetVisible()) {
                // The kind travels as a number inside the pointer field; it is taken out now
                // because the event does not outlive the call.
                const intptr_t kind = reinterpret_cast<intptr_t>(event.user.data1);
                DeferDraw([this, kind](SDL_Renderer* renderer) { ShowCalibrationError(renderer, kind); });
                // Leaves the message readable for 1500 ms before the screen closes and the former
                // calibration is restored.
                if (wsfwk_sdl2::TApplication* app = GetApplication()) AddCancelTask(*app, 1500, false);
                Logf(kTouchHidLog, 0, "TOUCH: Got calib error event...cancel calibration");
            }
            return 1;
        }
        if (TouchHasBits(userCode, kHidCommErrorCode)) {
            Logf(kTouchHidLog, 0, "TOUCH: Communication error.");
            if (GetVisible()) {
                DeferDraw([this](SDL_Renderer* renderer) { ShowCommunicationError(renderer); });
                // Closes as after a calibration error, with the same delay; only the message
                // differs.
                if (wsfwk_sdl2::TApplication* app = GetApplication()) AddCancelTask(*app, 1500, false);
                Logf(kTouchHidLog, 0, "TOUCH: Got device communication error event...cancel calibration");
            }
            return 1;
        }
        // The error needs all the bits of both values, while the good state must equal the plain
        // code exactly, so a code with other extra bits is not taken as either.
        const bool readerError = TouchHasBits(userCode, devices::DT_KEY_LOMB | devices::kIdError);
        if (readerError || userCode == devices::DT_KEY_LOMB) {
            Logf(kTouchHidLog, 0, "%s", readerError ? "RFID: Communication error." : "RFID: Communication ok.");
            // An error sets lock 13 and the good state clears it. Without a game client the event
            // is only logged, but still counts as taken.
            if (auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient))
                client->GetLocks().SetLockState(kHidCardReaderLock, readerError, false);
            return 1;
        }
    }

    // Button events get here only while the screen is hidden, since the first block returns for
    // them; calibration presses therefore do not change the stored position.
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        mTouchX = event.button.x;
        mTouchY = event.button.y;
    } else if (event.type == SDL_MOUSEMOTION && event.motion.state != 0) {
        mTouchX = event.motion.x;
        mTouchY = event.motion.y;
    }
    // While the screen is shown, remaining motion and user events with these bits are taken here.
    // The gesture code 0x1010000, for instance, has no branch above but contains 0x10000, so it
    // returns 1. With the screen hidden the same event gives 0.
    if (GetVisible() && (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
                         event.type == SDL_MOUSEMOTION ||
                         (user && (TouchHasBits(userCode, 0x20001) || TouchHasBits(userCode, 0x20002) ||
                                   TouchHasBits(userCode, 0x10000)))))
        return 1;
    return 0;
}
