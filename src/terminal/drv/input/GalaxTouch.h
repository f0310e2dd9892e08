#pragma once
// The eGalax serial touch driver ("gtdrv"): a Calibrator without X access whose own thread checks
// the controller and reads its firmware version (reset), turns touch packets into mouse button
// events at calibrated positions of the application's pixel space (operation: a held finger gives
// a stream of button-downs, the lift-off one button-up, 150 ms after the last report when the
// controller sends no release), keeps the link alive (a keep-alive after each second without a
// packet; more than 6 s without a good answer is the error state), and runs the four-point
// calibration on request. The error state closes and reopens its port (searching again for "AUTO")
// until the controller answers, so a controller that was unplugged is found again.
//
// Device events: initialising, operation mode, communication error, the four targets, sample,
// success and error (data1: 1 double click, 2 mis-click, 0 time-out or no matrix). Status files
// "touch.status", "touch.version", "touch.port".
//
// Threads: CalibrateDevice, ResetDevice, FirmwareVersion from any thread; the states on the
// driver's thread. Destruction waits for the state in progress (a calibration ends at once).
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "drv/common/SerialLine.h"
#include "drv/input/calib/Calibrator.h"
#include "drv/input/codec/GalaxProtocol.h"

#include <mutex>
#include <string>

namespace galaxtouchdrv {

class TGalaxTouch : public Calibrator, public drvcommon::DriverCore<TGalaxTouch> {
public:
    // Throws std::runtime_error "No filename given!" for an empty port and "gtdrv: AUTOCONFIG
    // FAILED!" when the search ("AUTO" in any letter case) finds no controller.
    TGalaxTouch(const std::string& port, int32_t operationCode, int32_t initialisingCode, const int32_t targetCodes[4],
                int32_t successCode, int32_t errorCode, int32_t commErrorCode, int32_t sampleCode);
    ~TGalaxTouch() override;

    // Queue the calibration / a controller reset; -2 while a request waits for the operation state.
    int CalibrateDevice();
    int ResetDevice();
    std::string FirmwareVersion() const;
    // The port in use (the search may change it after an unplug).
    std::string PortName() const;


    // Driver thread (states).
    int ResetState();
    int OperationState();
    int ErrorState();
    int CalibrationState();

protected:
    void on_calibration_stored() override { ResetDevice(); }

private:
    int QueueJob(State job);
    bool OpenPort(const std::string& path);
    bool Reopen();
    bool Probe();
    void Flush();
    bool Send(uint8_t command);
    bool Receive(galax::Reply* reply);
    bool Transaction(uint8_t command, int attempts, uint32_t waitMs, galax::Reply* reply);
    bool ReadTouch(galax::TouchPacket* packet);
    bool ReadByte(uint8_t* byte);
    CalibPoint Transform(const galax::TouchPacket& packet) const;
    void Event(int32_t code, intptr_t data1 = 0);

    std::string mPort;
    bool mSearch = false;
    drvcommon::SerialLine mLine;
    drvcommon::DeviceStatusFiles mFiles{"touch"};
    mutable std::mutex mMutex;   // the pending job, the firmware version and the port name
    State mJob = nullptr;
    std::string mVersion;
    const int32_t mOperationCode, mInitialisingCode;
    int32_t mTargetCodes[4];
    const int32_t mSuccessCode, mErrorCode, mCommErrorCode, mSampleCode;

    // The operation state's data (set on entry).
    int32_t mLastX = 0, mLastY = 0;
    bool mTouching = false;
    uint32_t mLastTouching = 0, mLastPacket = 0, mLastGoodAnswer = 0;
};

} // namespace galaxtouchdrv
