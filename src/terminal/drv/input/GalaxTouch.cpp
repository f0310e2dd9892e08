/*
 * Runs an eGalax controller as four states on the driver's thread. Reset asks for the firmware
 * version and leads to operation; operation turns packets into mouse events, takes queued jobs and
 * falls to the error state when keep-alives stay unanswered; error reopens the port and goes back
 * to reset; calibration returns to operation. Commands go through Transaction, which pairs Send
 * with Receive, while ReadTouch takes the packets the controller sends unasked from the same line.
 * Other threads reach the driver through the job slot, version and port name, which mMutex guards.
 */
#include "drv/input/GalaxTouch.h"

#include "drv/common/AutoPortScan.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/DeviceEventSink.h"
#include "fwk/platform/SerialPort.h"

#include <algorithm>
#include <stdexcept>

namespace galaxtouchdrv {

using drvcommon::Elapsed;
using drvcommon::ElapsedUnscaled;
using drvcommon::Now;

namespace {
constexpr int32_t kTouchLog = 0xD00;
constexpr int kBaud = 9600;
constexpr uint32_t kPeriodMs = 2;
constexpr uint32_t kResetGiveUpMs = 15000;
constexpr uint32_t kKeepAliveMs = 1000;      // the link's pace: never scaled
// Counted from the last answered keep-alive, not from the last touch packet.
constexpr uint32_t kLostMs = 6000;
constexpr uint32_t kLiftOffMs = 150;        // no release report: the finger is gone
constexpr uint32_t kCalibrationIdleMs = 10000;
constexpr uint32_t kReplyWindowMs = 100;
constexpr uint32_t kPacketWindowMs = 500;
} // namespace

TGalaxTouch::TGalaxTouch(const std::string& port, int32_t operationCode, int32_t initialisingCode,
                         const int32_t targetCodes[4], int32_t successCode, int32_t errorCode, int32_t commErrorCode,
                         int32_t sampleCode)
    : Calibrator(false), DriverCore("gtdrv", kPeriodMs), mPort(port), mOperationCode(operationCode),
      mInitialisingCode(initialisingCode), mSuccessCode(successCode), mErrorCode(errorCode),
      mCommErrorCode(commErrorCode), mSampleCode(sampleCode)
{
    init_screen();
    if (port.empty()) throw std::runtime_error("No filename given!");
    // The caller's array must hold four codes; they are copied, so it need not outlive the
    // constructor.
    std::copy(targetCodes, targetCodes + 4, mTargetCodes);
    mFiles.Write("version", "Connecting..");
    // Kept as a flag because mPort is overwritten with the port found, and Reopen must still know
    // that it may search.
    mSearch = drvcommon::IsAutoPortAnyCase(port);
    if (!mSearch) {
        OpenPort(mPort);   // a failure shows as the reset state's silence, then the error state
    } else {
        // A candidate that opens but does not answer the probe is closed again by the comma
        // expression, which then yields false; the line therefore stays open only on the port
        // accepted.
        mPort = drvcommon::AutoPortScan("gtdrv", drvcommon::TouchPortCandidates(), mFiles,
                                        [this](const std::string& p) { return OpenPort(p) && (Probe() || (mLine.Close(), false)); });
        if (mPort.empty()) throw std::runtime_error("gtdrv: AUTOCONFIG FAILED!");
    }
    // Comes after the port and codes are set, since the thread reads them as soon as it runs.
    Start(&TGalaxTouch::ResetState);
    drvcommon::PrintLine("gtdrv: Thread started on " + mPort + ".");
}

TGalaxTouch::~TGalaxTouch()
{
    drvcommon::PrintLine("gtdrv: Waiting for thread to finish.");
    // The thread has to end before the line is closed, because a state may still be reading from
    // it.
    Stop();
    drvcommon::PrintLine("gtdrv: Thread terminated.");
    if (mLine.IsOpen()) {
        mLine.Close();
        drvcommon::PrintLine("gtdrv: Device file closed.");
    }
}

// There is one slot, emptied only by OperationState: a job queued during a reset or an error waits
// there, and a second one is refused until the first has been taken.
int TGalaxTouch::QueueJob(State job)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mJob) return drvcommon::kNotReady;
    mJob = job;
    return drvcommon::kAccepted;
}

int TGalaxTouch::CalibrateDevice() { return QueueJob(&TGalaxTouch::CalibrationState); }
int TGalaxTouch::ResetDevice() { return QueueJob(&TGalaxTouch::ResetState); }

std::string TGalaxTouch::PortName() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPort;
}

std::string TGalaxTouch::FirmwareVersion() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mVersion;
}

void TGalaxTouch::Event(int32_t code, intptr_t data1) { MyUtils::DeviceEvents().Push(code, data1, 0); }

// ---- serial layer -------------------------------------------------------------------------

bool TGalaxTouch::OpenPort(const std::string& path) { return mLine.Open(path, kBaud, CS8 | CREAD | CLOCAL, "gtdrv"); }

bool TGalaxTouch::Reopen()
{
    mLine.Close();
    // A port given by name is the only one tried; the search is for drivers created with "AUTO".
    if (!mSearch) return OpenPort(PortName());
    // The search again, quietly: the controller may be back on another port.
    for (const std::string& candidate : MyUtils::SerialPorts().AutoPorts(drvcommon::TouchPortCandidates())) {
        if (!drvcommon::PortIsFree(candidate) || !OpenPort(candidate)) continue;
        // The driver's thread takes the lock to write mPort because PortName may be reading it on
        // another thread.
        std::lock_guard<std::mutex> lock(mMutex);
        mPort = candidate;
        return true;
    }
    return false;
}

void TGalaxTouch::Flush()
{
    mLine.DiscardInput();
    PauseUnscaled(10);
}

bool TGalaxTouch::Send(uint8_t command)
{
    const std::vector<uint8_t> frame = galax::EncodeFrame(command);
    size_t sent = 0;
    const uint32_t start = Now();
    // The line may take the frame in pieces. The window runs from the first write and is looked at
    // only when a write takes nothing, so a slow line that still moves is not cut off.
    while (sent < frame.size()) {
        const size_t n = mLine.Write(frame.data() + sent, frame.size() - sent);
        sent += n;
        if (n == 0 && (!mLine.IsOpen() || ElapsedUnscaled(start, kReplyWindowMs) || !PauseUnscaled(1))) return false;
    }
    return true;
}

bool TGalaxTouch::ReadByte(uint8_t* byte) { return mLine.IsOpen() && mLine.Read(byte, 1) == 1; }

// Does not wait for a reply to begin: with no frame start among the bytes already there it returns
// false at once, so the caller must give the controller time first, as Transaction does. Once a
// frame has begun, missing bytes are waited for.
bool TGalaxTouch::Receive(galax::Reply* reply)
{
    galax::ReplyAssembler frame;
    uint8_t byte = 0;
    do {
        if (!ReadByte(&byte)) return false;
    } while (frame.Push(byte) == galax::ReplyAssembler::Step::Skipped);
    uint32_t since = Now();
    for (;;) {
        if (!ReadByte(&byte)) {
            if (ElapsedUnscaled(since, kReplyWindowMs) || !PauseUnscaled(1)) return false;
            continue;
        }
        // Read before Push, so that the byte carrying the length still counts as one without it
        // and restarts the window.
        const bool hadLength = frame.HaveLength();
        switch (frame.Push(byte)) {
        case galax::ReplyAssembler::Step::Done:
            *reply = frame.Take();
            return true;
        case galax::ReplyAssembler::Step::Refused:
            Logf(kTouchLog | LOG_WARN, 0, "gtdrv: reply of length %u refused", byte);
            return false;
        default:
            if (!hadLength) since = Now();   // the rest within its window from the length byte
            break;
        }
    }
}

// Pauses once between sending and reading and once more after a failed attempt. Probe, with 2
// attempts of 100 ms, thus spends about 400 ms in pauses on a silent port. A pause that returns
// false ends the whole transaction, whatever attempts are left.
bool TGalaxTouch::Transaction(uint8_t command, int attempts, uint32_t waitMs, galax::Reply* reply)
{
    for (int i = 0; i < attempts; ++i) {
        if (Send(command)) {
            if (!PauseUnscaled(waitMs)) return false;
            if (Receive(reply)) return true;
        }
        if (!PauseUnscaled(waitMs)) return false;
    }
    return false;
}

bool TGalaxTouch::Probe()
{
    galax::Reply reply;
    // A reply without payload does not count as a controller.
    if (!Transaction(galax::kVersionCommand, 2, 100, &reply) || reply.payload.empty()) return false;
    mFiles.Write("version", "1.0");
    return true;
}

// False stands for no packet, one not complete in time and one that did not decode; callers treat
// the three alike.
bool TGalaxTouch::ReadTouch(galax::TouchPacket* packet)
{
    uint8_t data[6] = {};
    // The first byte of a packet has its top bit set. Bytes without it are dropped, which finds
    // the next packet again after a partial one.
    do {
        if (!ReadByte(&data[0])) return false;
    } while (!(data[0] & 0x80));
    // The first byte alone fixes the length, which must not exceed the six bytes of data.
    const size_t length = galax::TouchPacketLength(data[0]);
    const uint32_t start = Now();
    size_t have = 1;
    while (have < length) {
        const size_t n = mLine.Read(data + have, length - have);
        have += n;
        if (n == 0 && (ElapsedUnscaled(start, kPacketWindowMs) || !PauseUnscaled(1))) return false;
    }
    if (!galax::DecodeTouchPacket(data, length, packet)) {
        Logf(kTouchLog | LOG_WARN, 0, "gtdrv: broken touch packet %02X %02X %02X %02X %02X skipped", data[0], data[1],
             data[2], data[3], data[4]);
        return false;
    }
    return true;
}

CalibPoint TGalaxTouch::Transform(const galax::TouchPacket& packet) const
{
    // Dividing by the packet's own resolution gives a share of the surface, so packets of
    // different resolutions fit one calibration: x 512 of 2048 becomes 0.25.
    return surface_to_display(static_cast<float>(packet.x) / static_cast<float>(packet.resolution),
                              static_cast<float>(packet.y) / static_cast<float>(packet.resolution));
}

// ---- states -------------------------------------------------------------------------------

int TGalaxTouch::ResetState()
{
    bool entered = false;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        Event(mInitialisingCode);
        mFiles.Write("status", "RESETTING");
    }
    galax::Reply reply;
    // One attempt a run; the state is simply run again after a failure until 15 s have passed
    // since its entry.
    if (!Transaction(galax::kVersionCommand, 1, 100, &reply)) {
        Flush();
        if (Elapsed(r.entry, kResetGiveUpMs)) SetState(&TGalaxTouch::ErrorState);
        return 0;
    }
    const std::string version = galax::VersionText(reply.payload);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mVersion = version;
    }
    drvcommon::PrintLine("gtdrv: Touchscreen firmware version " + version);
    SetState(&TGalaxTouch::OperationState);
    // Delays the first run of the operation state by a second, as this function has to return
    // before the next state can run.
    Pause(1000);
    return 0;
}

int TGalaxTouch::OperationState()
{
    {
        // Looked at before the entry block: a job queued during the reset starts without the
        // operation event going out first.
        std::lock_guard<std::mutex> lock(mMutex);
        if (mJob) {
            SetState(mJob);
            mJob = nullptr;
            return 0;
        }
    }
    bool entered = false;
    Record(&entered);
    if (entered) {
        mLastX = mLastY = 0;
        mTouching = false;
        mLastTouching = 0;
        // Both clocks start afresh, so time spent in other states does not count as silence.
        mLastPacket = mLastGoodAnswer = Now();
        Event(mOperationCode);
        mFiles.Write("status", "OK");
    }
    galax::TouchPacket packet;
    if (!ReadTouch(&packet)) {
        // Covers controllers that send no release: with the last touching report at 1000 ms, the
        // button-up goes out once 150 ms have passed, at the last position stored.
        if (mTouching && ElapsedUnscaled(mLastTouching, kLiftOffMs)) {
            mTouching = false;
            MyUtils::DeviceEvents().PushMouseButton(false, mLastX, mLastY);
        }
    } else {
        mTouching = packet.touching;
        mLastPacket = Now();
        if (mTouching) mLastTouching = mLastPacket;
        const CalibPoint p = Transform(packet);
        if (!p.inside) return 0;
        // The position is kept for the timed lift-off above, which has no packet to take one from.
        display_to_app(p, &mLastX, &mLastY);
        MyUtils::DeviceEvents().PushMouseButton(mTouching, mLastX, mLastY);
    }
    if (ElapsedUnscaled(mLastPacket, kKeepAliveMs)) {
        // Set whether or not an answer comes, so the next keep-alive is a second away and not in
        // the next 2 ms run.
        mLastPacket = Now();
        galax::Reply reply;
        if (Transaction(galax::kKeepAliveCommand, 1, 50, &reply)) {
            mLastGoodAnswer = Now();
        } else if (Elapsed(mLastGoodAnswer, kLostMs)) {
            SetState(&TGalaxTouch::ErrorState);
        }
    }
    return 0;
}

int TGalaxTouch::ErrorState()
{
    bool entered = false;
    Record(&entered);
    if (entered) {
        Logf(kTouchLog | LOG_ERROR, 0, "gtdrv: Communication error on %s", PortName().c_str());
        Event(mCommErrorCode);
        mFiles.Write("status", "ERROR");
        mFiles.Write("version", "Connecting..");
    }
    // Each run tries once; the probe matters because a port can open with no controller behind it.
    // Reset then reads the version anew.
    if (Reopen() && Probe()) {
        SetState(&TGalaxTouch::ResetState);
        return 0;
    }
    Pause(100);
    return 0;
}

// Runs all four targets in a single call with its state in locals, so no queued job is taken and
// no mouse event is pushed until it ends.
int TGalaxTouch::CalibrationState()
{
    reset_clicks(true);
    save_calibration();
    Event(mTargetCodes[0]);
    mFiles.Write("status", "CALIBRATING");
    uint32_t lastActivity = Now(), lastPacket = 0;
    bool touching = false;
    int finished = 0;
    for (;;) {
        galax::TouchPacket packet;
        const bool got = ReadTouch(&packet);
        // A target is finished by silence: 150 ms without a packet end the touch.
        if (!got && touching && ElapsedUnscaled(lastPacket, kLiftOffMs)) {
            touching = false;
            finish_click();
            ++finished;
            // Must be tested before mTargetCodes[finished] below, since the array ends at index 3.
            if (finished == 4) {
                if (compute_calibration()) {
                    save_calibration();
                    Event(mSuccessCode);
                } else {
                    Event(mErrorCode, 0);
                }
                break;
            }
            Event(mTargetCodes[finished]);
            lastActivity = Now();
            if (!PauseUnscaled(1)) break;
            continue;
        }
        // Any decoded packet counts as contact here; packet.touching is not consulted.
        if (got) {
            touching = true;
            lastPacket = Now();
            const CalibPoint p = Transform(packet);
            const int result = add_click(static_cast<int>(p.x), static_cast<int>(p.y), false, false);
            if (result != 0) {
                // The non-zero result goes out as data1 and tells the kind of error; 0 is left for
                // the time-out and the failed computation.
                Event(mErrorCode, result);
                break;
            }
            lastActivity = Now();
            Event(mSampleCode);
        }
        // Both a packet and a finished target restart this time, so it limits idleness, not the
        // length of the calibration.
        if (Elapsed(lastActivity, kCalibrationIdleMs)) {
            Event(mErrorCode, 0);
            break;
        }
        if (!PauseUnscaled(1)) break;
    }
    // Success, error, time-out and stop all leave the loop to here; a reset queued meanwhile is
    // taken by the operation state.
    SetState(&TGalaxTouch::OperationState);
    return 0;
}

} // namespace galaxtouchdrv
