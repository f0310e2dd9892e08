#pragma once
// The MicroTouch serial touch driver ("microtouchdrv"): a Calibrator without X access whose own
// thread sets the controller to binary reports ("FT") and turns them into mouse button events at
// calibrated positions of the application's pixel space (every divider-th report while touching,
// every lift-off; a touch ends 150 ms after its last report when no lift-off comes), watches the
// controller ("Z" after each quiet read; 20 s without a report or an answer is the link-lost
// state, which probes every 500 ms until the controller answers), resets it on request ("R", then
// the identity "OI" into "touch.version"), runs the four-point calibration, the controller's own
// calibration ("CX") and restores its defaults ("RD").
//
// A reply is never taken for a touch: replies met while reading reports are dropped with a log
// line, reports met while waiting for a reply are kept for the operation state. A lift-off off the
// display still releases the button, at the nearest position on the display.
//
// Device events: initialising, operation mode, communication error, command success and error,
// the four targets, calibration sample (result), success and error (data1: 1 double click, 2
// mis-click, 0 otherwise). Status files "touch.status", "touch.version", "touch.port".
//
// Threads: the requests and GetVersion from any thread; the states on the driver's thread.
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "drv/common/SerialLine.h"
#include "drv/input/calib/Calibrator.h"
#include "drv/touch/codec/MicroTouchProtocol.h"

#include <deque>
#include <mutex>
#include <string>

namespace mtdrv {

class TMicroTouch : public Calibrator, public drvcommon::DriverCore<TMicroTouch> {
public:
    // Throws std::runtime_error "microtouchdrv: AUTOCONFIG FAILED!" when the search ("AUTO" in
    // any letter case) finds no controller.
    TMicroTouch(const std::string& port, uint32_t divider, const int32_t targetCodes[4], int32_t successCode,
                int32_t errorCode, int32_t commandSuccessCode, int32_t commandErrorCode, int32_t initialisingCode,
                int32_t operationCode, int32_t commErrorCode, int32_t sampleCode);
    ~TMicroTouch() override;

    // Put a request into the one-deep slot: 0, or -2 while the slot holds one. The operation state
    // empties the slot when it takes the request.
    int CalibrateDevice();
    int ResetDevice();
    int RequestDeviceCalibration();
    int RestoreDefaults();
    // The controller's type (2 characters) and firmware version (4), "xx" / "xxxx" until read.
    int GetVersion(std::string* type, std::string* version) const;

    // Driver thread (states).
    int OperationState();
    int CalibrationState();
    int ResetState();
    int RestoreDefaultsState();
    int DeviceCalibrationState();
    int LinkLostState();

protected:
    void on_calibration_stored() override { ResetDevice(); }

private:
    struct Message {
        enum class Kind { None, Report, Reply } kind = Kind::None;
        microtouch::TouchReport report;
        std::string reply;
    };
    int QueueJob(State job);
    bool OpenPort(const std::string& path);
    bool WriteCommand(const std::string& command);
    // One message within budgetMs (reports kept by Transact first).
    Message ReadMessage(uint32_t budgetMs);
    // The command and its reply, up to three attempts; "" when none came.
    std::string Transact(const std::string& command);
    bool Probe();
    CalibPoint Transform(const microtouch::TouchReport& report) const;
    void Event(int32_t code, intptr_t data1 = 0);
    int CommandState(const char* command, const char* status, bool reset);
    void Touch(const microtouch::TouchReport& report);

    std::string mPort;
    drvcommon::SerialLine mLine;
    drvcommon::DeviceStatusFiles mFiles{"touch"};
    const uint32_t mDivider;
    int32_t mTargetCodes[4];
    const int32_t mSuccessCode, mErrorCode, mCommandSuccessCode, mCommandErrorCode, mInitialisingCode,
        mOperationCode, mCommErrorCode, mSampleCode;
    std::mutex mMutex;   // the request slot
    State mJob = nullptr;
    mutable std::mutex mVersionMutex;
    std::string mType = "xx", mVersion = "xxxx";
    std::deque<microtouch::TouchReport> mHeld;   // reports met while waiting for a reply
    microtouch::MessageAssembler mMessages;

    // The operation state's data (set on entry).
    uint32_t mLastActivity = 0, mLastTouch = 0, mReports = 0;
    int32_t mLastX = 0, mLastY = 0;
    bool mTouching = false;
    // The command states' reply and the controller calibration's progress.
    std::string mCommandReply;
    bool mAwaitingStart = false;
    int mPointIndex = -1;
};

} // namespace mtdrv
