/*
 * Runs the touch controller as a set of states on the driver's own thread. The reset state leads
 * to the operation state, which reads packets, turns touches into mouse events and starts queued
 * requests; calibration and reset come back to it, while a link that takes no reset ends in the
 * link-lost state. Other threads reach the driver through one request slot, guarded by mMutex
 * together with the lost flag. The slot stays filled while its request runs and is emptied on
 * entry to the operation state, which is what holds back a second request.
 */
#include "drv/touch/EloTouch.h"

#include "drv/common/AutoPortScan.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/DeviceEventSink.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace etdrv {

using drvcommon::Elapsed;
using drvcommon::ElapsedUnscaled;
using drvcommon::Now;

namespace {
constexpr int32_t kEloLog = 0xD00;
constexpr int kEloBaud = 9600;
constexpr uint32_t kEloPeriodMs = 1;
constexpr uint32_t kEloReadBudgetMs = 1000;   // every wait of one packet read: the link's pace, never scaled
constexpr uint32_t kEloResetSettleMs = 2000;
constexpr uint32_t kEloResetGiveUpMs = 5000;
constexpr uint32_t kEloCalibrationIdleMs = 10000;
} // namespace

// targetCodes must hold four codes; they are copied. A divider of 0 becomes 1, since the operation
// state takes a remainder by it.
TEloTouch::TEloTouch(const std::string& port, uint32_t divider, const int32_t targetCodes[4], int32_t successCode,
                     int32_t errorCode, int32_t commandSuccessCode, int32_t commandErrorCode, int32_t initialisingCode,
                     int32_t operationCode, int32_t commErrorCode)
    : Calibrator(false), DriverCore("etdrv", kEloPeriodMs), mPort(port), mDivider(divider == 0 ? 1 : divider),
      mSuccessCode(successCode), mErrorCode(errorCode), mCommandSuccessCode(commandSuccessCode),
      mCommandErrorCode(commandErrorCode), mInitialisingCode(initialisingCode), mOperationCode(operationCode),
      mCommErrorCode(commErrorCode)
{
    init_screen();
    std::copy(targetCodes, targetCodes + 4, mTargetCodes);
    mFiles.Write("version", "Connecting..");
    if (!drvcommon::IsAutoPortAnyCase(port)) {
        OpenPort(mPort);   // a failure shows as the reset state's failed writes, then the link-lost state
    } else {
        // A port that opens but does not answer the probe is closed again before the scan goes on.
        mPort = drvcommon::AutoPortScan("elotouchdrv", drvcommon::TouchPortCandidates(), mFiles,
                                        [this](const std::string& p) { return OpenPort(p) && (Probe() || (mLine.Close(), false)); });
        if (mPort.empty()) throw std::runtime_error("elotouchdrv: AUTOCONFIG FAILED!");
    }
    // Started last, because the first state already uses the port and the copied codes.
    Start(&TEloTouch::ResetState);
    drvcommon::PrintLine("elotouchdrv: Thread started on " + mPort + ".");
}

TEloTouch::~TEloTouch()
{
    drvcommon::PrintLine("etdrv: Waiting for thread to finish.");
    // The thread must have ended before the port is closed, as its states read and write mLine.
    Stop();
    drvcommon::PrintLine("etdrv: Thread terminated.");
    if (mLine.IsOpen()) {
        mLine.Close();
        drvcommon::PrintLine("etdrvserial: Device file closed.");
    }
}

// Only fills the slot; the state itself starts later, on the driver's thread. A reset asked for by
// on_calibration_stored during a calibration is refused, because the calibration still holds the
// slot.
int TEloTouch::QueueJob(State job)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mJob || mLost) return drvcommon::kNotReady;
    mJob = job;
    return drvcommon::kAccepted;
}

void TEloTouch::ClearJob()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mJob = nullptr;
}

int TEloTouch::CalibrateDevice() { return QueueJob(&TEloTouch::CalibrationState); }
int TEloTouch::ResetDevice() { return QueueJob(&TEloTouch::ResetState); }

void TEloTouch::Event(int32_t code, intptr_t data1) { MyUtils::DeviceEvents().Push(code, data1, 0); }

// ---- serial layer -------------------------------------------------------------------------

bool TEloTouch::OpenPort(const std::string& path)
{
    return mLine.Open(path, kEloBaud, CS8 | CREAD | CLOCAL | CRTSCTS, "etdrvserial");
}

// Goes on after partial writes. The time limit is looked at only when a write takes nothing, so a
// link that keeps moving is not cut off.
bool TEloTouch::WritePacket(const elo::Body& body)
{
    if (!mLine.IsOpen()) return false;
    const std::vector<uint8_t> packet = elo::EncodePacket(body);
    size_t sent = 0;
    const uint32_t start = Now();
    while (sent < packet.size()) {
        const size_t n = mLine.Write(packet.data() + sent, packet.size() - sent);
        sent += n;
        if (n == 0 && (ElapsedUnscaled(start, kEloReadBudgetMs) || !PauseUnscaled(1))) return false;
    }
    return true;
}

bool TEloTouch::ReadPacket(elo::Body* body)
{
    if (!mLine.IsOpen()) return false;
    // The assembler lives for one call: bytes of a packet still unfinished at the time limit are
    // lost, and the next call starts afresh.
    elo::PacketAssembler packet;
    const uint32_t start = Now();
    while (!StopFlag().IsSet()) {
        // One byte at a time: what follows a packet stays in the port for the next read.
        uint8_t byte = 0;
        if (mLine.Read(&byte, 1) == 1) {
            switch (packet.Push(byte)) {
            case elo::PacketAssembler::Step::Done:
                *body = packet.Take();
                return true;
            case elo::PacketAssembler::Step::BadChecksum:
                Logf(kEloLog | LOG_WARN, 0, "etdrv: packet with a wrong checksum dropped");
                return false;
            default:
                continue;
            }
        }
        const uint32_t spent = Now() - start;
        if (spent >= kEloReadBudgetMs) return false;
        // Waits at most 50 ms at a time, so that a stop request is noticed well before the second
        // is over.
        mLine.WaitReadable(static_cast<int>(std::min<uint32_t>(kEloReadBudgetMs - spent, 50)));
    }
    return false;
}

// The reply overwrites the command in body, and only its first byte decides. Used during the port
// scan, before the thread runs.
bool TEloTouch::Probe()
{
    elo::Body body{elo::kResetCommand};
    const bool sent = WritePacket(body);
    PauseUnscaled(50);
    if (!sent || !ReadPacket(&body) || body[0] != elo::kResetAnswer) return false;
    mFiles.Write("version", "2005");
    return true;
}

CalibPoint TEloTouch::Transform(const elo::TouchReport& report) const
{
    // Raw units become a fraction of the surface first: 1024 of 4095 is about 0.25.
    return surface_to_display(static_cast<float>(report.x) / kRawRange,
                              static_cast<float>(report.y) / kRawRange);
}

// ---- states -------------------------------------------------------------------------------

int TEloTouch::ResetState()
{
    bool entered = false;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        Event(mInitialisingCode);
        mFiles.Write("status", "RESETTING");
    }
    // Success means only that the command was written. A reply stays in the port for the operation
    // state, which drops it as no touch report.
    if (WritePacket(elo::Body{elo::kResetCommand})) {
        Pause(kEloResetSettleMs);
        Event(mCommandSuccessCode);
        SetState(&TEloTouch::OperationState);
        return 0;
    }
    mLine.DiscardInput();
    PauseUnscaled(10);
    // Counted from entry to the state, not from the last attempt, so failed writes repeat for five
    // seconds in all.
    if (Elapsed(r.entry, kEloResetGiveUpMs)) {
        Event(mCommandErrorCode);
        SetState(&TEloTouch::LinkLostState);
    }
    return 0;
}

int TEloTouch::OperationState()
{
    bool entered = false;
    Record(&entered);
    if (entered) {
        mReports = 0;
        mLastX = mLastY = 0;
        ClearJob();   // a request made before (during the first reset) is dropped
        Event(mOperationCode);
        mFiles.Write("status", "OK");
    }
    {
        // The lock ends before the read below; held through it, it could block a requesting thread
        // for a second. For the same reason a new request may wait that long before it starts.
        std::lock_guard<std::mutex> lock(mMutex);
        if (mJob) {
            SetState(mJob);   // the slot keeps it: further requests wait for the operation state
            return 0;
        }
    }
    elo::Body body{};
    if (!ReadPacket(&body)) return 0;
    elo::TouchReport report;
    if (!elo::DecodeTouch(body, &report)) {
        Logf(kEloLog | LOG_WARN, 0, "etdrv: packet '%c' (0x%02X) is no touch report, dropped",
             std::isprint(body[0]) ? body[0] : '?', body[0]);
        return 0;
    }
    const bool untouch = report.status & elo::kUntouch;
    // With a divider of 3, reports 3, 6, 9 and so on pass. The count runs on from touch to touch.
    // An untouch passes at any count, or the button could stay down.
    if (++mReports % mDivider != 0 && !untouch) return 0;
    const CalibPoint p = Transform(report);
    display_to_app(p, &mLastX, &mLastY);
    if (report.status & (elo::kInitialTouch | elo::kStream))
        MyUtils::DeviceEvents().PushMouseButton(true, mLastX, mLastY);
    else if (untouch)
        MyUtils::DeviceEvents().PushMouseButton(false, mLastX, mLastY);
    return 0;
}

void TEloTouch::FinishCalibration(int32_t code, intptr_t data1)
{
    Event(code, data1);
    SetState(&TEloTouch::OperationState);
    // The pause still belongs to the calibration, so the slot stays filled and new requests are
    // refused for this second too.
    Pause(1000);
}

int TEloTouch::CalibrationState()
{
    // The whole calibration runs inside this one call, with no mouse events meanwhile. Each exit
    // sets the operation state as the next one.
    reset_clicks(true);
    save_calibration();
    Event(mTargetCodes[0]);
    mFiles.Write("status", "CALIBRATING");
    uint32_t timer = Now();
    int completed = 0;
    for (;;) {
        elo::Body body{};
        elo::TouchReport report;
        if (ReadPacket(&body) && elo::DecodeTouch(body, &report)) {
            const bool untouch = report.status & elo::kUntouch;
            const CalibPoint p = Transform(report);
            // Both touches and untouches are handed over; a result other than 0 ends the
            // calibration and goes out as data1 of the error event.
            const int r = add_click(static_cast<int>(p.x), static_cast<int>(p.y), false, untouch);
            if (r != 0) {
                Logf(kEloLog, 0, "TOUCH: Elo calibration bad click - %d.", r);
                FinishCalibration(mErrorCode, r);
                return 0;
            }
            if (untouch) {
                // A target is done at its untouch. Counts 1 to 3 announce the next target code;
                // the fourth returns before mTargetCodes could be read past its end.
                if (++completed == 4) {
                    if (compute_calibration()) {
                        save_calibration();
                        FinishCalibration(mSuccessCode, 0);
                    } else {
                        FinishCalibration(mErrorCode, 0);
                    }
                    return 0;
                }
                Event(mTargetCodes[completed]);
                // Each target gets its own ten seconds; a touch without an untouch does not
                // restart them.
                timer = Now();
                continue;
            }
        }
        // Reached after a read of up to a second, so the time-out can come about that much late.
        if (Elapsed(timer, kEloCalibrationIdleMs)) {
            FinishCalibration(mErrorCode, 0);
            return 0;
        }
        if (!PauseUnscaled(10)) {
            SetState(&TEloTouch::OperationState);
            return 0;
        }
    }
}

int TEloTouch::LinkLostState()
{
    bool entered = false;
    Record(&entered);
    if (entered) {
        Event(mCommErrorCode);
        {
            // Emptying the slot and setting the flag under one lock leaves no gap in which
            // QueueJob could accept a request that would never run.
            std::lock_guard<std::mutex> lock(mMutex);
            mJob = nullptr;
            mLost = true;
        }
        Logf(kEloLog | LOG_ERROR, 0, "etdrv: the controller on %s does not take the reset: link lost", mPort.c_str());
        mFiles.Write("status", "ERROR");
        mFiles.Write("version", "Connecting..");
    }
    Pause(100);
    return 0;
}

} // namespace etdrv
