#pragma once
// The module "MOUSECALIBRATOR1": touch screens and mice that the X server already delivers. First
// on the application's event listener list, it sees every pointer event before the others: finger
// events become mouse events, the picture's 180-degree turn is undone, positions are rescaled from
// display pixels to the application's screen size, touch gestures are reported as device events,
// and while a calibration runs the pointer events are its samples (a 700 ms pause between points).
// A calibration is applied to the X touch devices' matrix and written to the X configuration file
// "99-BRX-touch.conf" (Calibrator).
//
// Event codes (start data of Load, eight int32 in this order): calibration started (touch target
// 1), point 1, 2, 3 finished (touch target 2, 3, 4), sample taken, calibration error (data1: 1
// double click, 2 mis-click, 3 no matrix), calibration finished, gesture. A gesture event whose
// code carries the shared-payload bits (fwk/app/TSharedEventPayload.h) carries a TouchGesture
// record in data1, which the application's event dispatch releases; any other gesture code
// carries the gesture's kind in data1 and nothing to free.
//
// Threads: the main thread only (Load, Unload, Ioctl, the timed task and action handlers, Start /
// StopCalibration from the input-device module); the X requests too.
#include "drv/common/DeviceStatusFiles.h"
#include "drv/input/calib/Calibrator.h"
#include "fwk/app/TAppModule.h"
#include "fwk/app/TSharedEventPayload.h"

#include <cstdint>
#include <deque>
#include <memory>

union SDL_Event;

struct TouchGesture : public wsfwk_sdl2::TSharedEventPayload {
    enum Kind : int32_t { kPress = 0, kRelease = 1, kLeft = 2, kRight = 3, kUp = 4, kDown = 5 };
    int32_t kind = kPress;
    int32_t start_x = 0, start_y = 0;   // the press position (application pixels)
    int32_t x = 0, y = 0;               // this event's position
    int32_t dx = 0, dy = 0;             // since the previous event
    int32_t total_dx = 0, total_dy = 0; // since the press
    double speed = 0, speed_x = 0, speed_y = 0;   // pixels per second, smoothed
    int32_t press_time = 0;
    int32_t time = 0;                   // 0 in a press record
    int32_t count = 1;
};

class TMouseCalibration : public wsfwk_sdl2::TAppModule, public Calibrator {
public:
    static constexpr const char* kConfigFile = "99-BRX-touch.conf";
    enum EventIndex { kEvTarget1 = 0, kEvSample = 4, kEvError = 5, kEvFinished = 6, kEvGesture = 7 };

    // Throws WrongCalibratorException without an X server or when a touch device's matrix cannot
    // be read. x: the X access (the real one when null).
    explicit TMouseCalibration(std::unique_ptr<XInputProperties> x = nullptr);
    ~TMouseCalibration() override;

    int32_t Load(void* startData) override;
    int32_t Unload() override;
    // AIOCTL_HANDLE_SDL_EVENT: 1 when the event was consumed (it may be changed in place).
    int32_t Ioctl(uint32_t code, uint64_t data) override;

    void StartCalibration();
    void StopCalibration();
    int32_t GetStep() const { return mStep; }

protected:
    void on_calibration_stored() override;
    // Whether the picture is turned by 180 degrees (the GUI module's setting).
    virtual bool IsFlipped() const;

private:
    int32_t HandlePointer(SDL_Event& event);
    int32_t Calibrate(const SDL_Event& event, int32_t x, int32_t y);
    void TrackGesture(const SDL_Event& event, int32_t x, int32_t y);
    void UpdateSpeed(int32_t dx, int32_t dy, uint32_t now);
    void PushGesture(std::unique_ptr<TouchGesture> gesture);
    void Push(int index, intptr_t data1 = 0);
    void MoveToFront();

    uint32_t mLastSampleTime = 0;
    int32_t mStep = 0;
    int32_t mCodes[8] = {};
    int32_t mStartX = 0, mStartY = 0;
    int32_t mLastX = 0, mLastY = 0;
    uint32_t mLastEventTime = 0;
    uint32_t mPressTime = 0;
    std::deque<uint32_t> mRecentTimes;
    double mSpeed = 0, mSpeedX = 0, mSpeedY = 0;
    std::unique_ptr<drvcommon::DeviceStatusFiles> mFiles;
};
