#pragma once
// The Elo SmartSet serial touch driver ("etdrv"): a Calibrator without X access whose own thread
// resets the controller (the 'R' command; two seconds later it is taken as done, no reply is
// read), turns touch packets into mouse button events at calibrated positions of the
// application's pixel space (initial touch or stream: button down; untouch: button up), and runs
// the four-point calibration on request. A reset command that cannot be written for 5 s is the
// link-lost state, which the driver never leaves; requests are refused there (-2).
//
// Only 'T' packets are touches; any other packet (a reply, an unknown letter) and a packet whose
// checksum does not match are dropped with a log line.
//
// Device events: initialising, operation mode, communication error, command success and error,
// the four targets, calibration success and error (data1: 1 double click, 2 mis-click, 0 time-out
// or no matrix). Status files "touch.status", "touch.version", "touch.port".
//
// Threads: CalibrateDevice and the calibrator's commit (a controller reset) from any thread; the
// states on the driver's thread. Destruction waits for the state in progress.
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "drv/common/SerialLine.h"
#include "drv/input/calib/Calibrator.h"
#include "drv/touch/codec/EloProtocol.h"

#include <mutex>
#include <string>

namespace etdrv {

// Raw controller units span 0..kRawRange on both axes; the matrix maps that fraction of the
// touch surface onto the screen.
constexpr float kRawRange = 4095.0f;

class TEloTouch : public Calibrator, public drvcommon::DriverCore<TEloTouch> {
public:
    // Throws std::runtime_error "elotouchdrv: AUTOCONFIG FAILED!" when the search ("AUTO" in any
    // letter case) finds no controller. A configured port that does not open is not an error
    // here: the reset state then ends in the link-lost state.
    TEloTouch(const std::string& port, uint32_t divider, const int32_t targetCodes[4], int32_t successCode,
              int32_t errorCode, int32_t commandSuccessCode, int32_t commandErrorCode, int32_t initialisingCode,
              int32_t operationCode, int32_t commErrorCode);
    ~TEloTouch() override;

    // Requests the calibration / a controller reset: 0 accepted, -2 while a request is in the slot
    // (from the request until the driver is back in operation mode) or the link is lost.
    int CalibrateDevice();
    int ResetDevice();


    // Driver thread (states).
    int ResetState();
    int OperationState();
    int CalibrationState();
    int LinkLostState();

protected:
    void on_calibration_stored() override { ResetDevice(); }

private:
    int QueueJob(State job);
    void ClearJob();
    bool OpenPort(const std::string& path);
    bool Probe();
    bool WritePacket(const elo::Body& body);
    // One packet within a second; false for nothing, a bad checksum or a stop.
    bool ReadPacket(elo::Body* body);
    CalibPoint Transform(const elo::TouchReport& report) const;
    void Event(int32_t code, intptr_t data1 = 0);
    void FinishCalibration(int32_t code, intptr_t data1);

    std::string mPort;
    drvcommon::SerialLine mLine;
    drvcommon::DeviceStatusFiles mFiles{"touch"};
    const uint32_t mDivider;
    int32_t mTargetCodes[4];
    const int32_t mSuccessCode, mErrorCode, mCommandSuccessCode, mCommandErrorCode, mInitialisingCode,
        mOperationCode, mCommErrorCode;
    std::mutex mMutex;   // the request slot and the lost flag
    State mJob = nullptr;
    bool mLost = false;

    // The operation state's data (set on entry).
    uint32_t mReports = 0;
    int32_t mLastX = 0, mLastY = 0;
};

} // namespace etdrv
