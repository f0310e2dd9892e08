/*
 * Drives a serial touch controller as a state machine on its own thread. The public requests only
 * leave a state in the job slot; OperationState takes it from there, and each job state goes back
 * to OperationState when it ends. Bytes pass from the line through the message assembler to
 * ReadMessage, which the states call directly or, when a command needs an answer, through
 * Transact. Transform maps raw coordinates onto the display for both normal touches and
 * calibration samples. The line, the assembler and the touch data have no lock, so once the thread
 * runs they belong to it; only the job slot and the version strings are guarded.
 */
#include "drv/touch/MicroTouch.h"

#include "drv/common/AutoPortScan.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/DeviceEventSink.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace mtdrv {

using drvcommon::Elapsed;
using drvcommon::ElapsedUnscaled;
using drvcommon::Now;

namespace {
constexpr int32_t kMtLog = 0xD00;
constexpr int kMtBaud = 9600;
constexpr uint32_t kMtPeriodMs = 1;
constexpr uint32_t kMtReadBudgetMs = 1000;   // the link's pace, never scaled
constexpr uint32_t kMtLiftOffMs = 150;       // no lift-off report: the finger is gone
constexpr uint32_t kMtSilenceMs = 20000;
constexpr uint32_t kMtCommandGiveUpMs = 20000;
constexpr uint32_t kMtCalibrationIdleMs = 10000;
constexpr int kMtAttempts = 3;

// Replaces each non-printing byte with '?' so that a reply can go into logs and status files; the
// length stays the same. The cast matters because isprint is undefined for negative values, which
// a signed char gives above 0x7F.
std::string MtPrintable(const std::string& text)
{
    std::string out;
    for (char c : text) out.push_back(std::isprint(static_cast<unsigned char>(c)) ? c : '?');
    return out;
}
} // namespace

// Opens the line on the calling thread, before the driver's thread exists. A divider of 0 becomes
// 1 because Touch takes a remainder by it.
TMicroTouch::TMicroTouch(const std::string& port, uint32_t divider, const int32_t targetCodes[4], int32_t successCode,
                         int32_t errorCode, int32_t commandSuccessCode, int32_t commandErrorCode,
                         int32_t initialisingCode, int32_t operationCode, int32_t commErrorCode, int32_t sampleCode)
    : Calibrator(false), DriverCore("microtouchdrv", kMtPeriodMs), mPort(port), mDivider(divider == 0 ? 1 : divider),
      mSuccessCode(successCode), mErrorCode(errorCode), mCommandSuccessCode(commandSuccessCode),
      mCommandErrorCode(commandErrorCode), mInitialisingCode(initialisingCode), mOperationCode(operationCode),
      mCommErrorCode(commErrorCode), mSampleCode(sampleCode)
{
    init_screen();
    // Reads four codes whatever the caller passes: the [4] in the parameter is only a pointer to
    // the compiler and checks nothing.
    std::copy(targetCodes, targetCodes + 4, mTargetCodes);
    mFiles.Write("version", "Connecting..");
    if (!drvcommon::IsAutoPortAnyCase(port)) {
        OpenPort(mPort);   // a failure shows as silence, then the link-lost state
    } else {
        // A candidate counts only if it opens and also answers the probe. The comma expression
        // closes a port that opened but gave no good answer, then yields false, so a rejected port
        // is not left open.
        mPort = drvcommon::AutoPortScan("microtouchdrv", drvcommon::TouchPortCandidates(), mFiles,
                                        [this](const std::string& p) { return OpenPort(p) && (Probe() || (mLine.Close(), false)); });
        if (mPort.empty()) throw std::runtime_error("microtouchdrv: AUTOCONFIG FAILED!");
    }
    // Comes after the port, codes and files are set up, since the states use them without a lock
    // from here on.
    Start(&TMicroTouch::OperationState);
    drvcommon::PrintLine("microtouchdrv: Thread started on " + mPort + ".");
}

TMicroTouch::~TMicroTouch()
{
    drvcommon::PrintLine("microtouchdrv: Waiting for thread to finish.");
    // Has to come before the line is closed: the states read and write mLine without a lock.
    Stop();
    drvcommon::PrintLine("microtouchdrv: Thread terminated.");
    if (mLine.IsOpen()) {
        mLine.Close();
        drvcommon::PrintLine("msdrvserial: Device file closed.");
    }
}

// Stores the state to enter and nothing more. A request made during a calibration or a reset
// therefore waits until OperationState runs again, and a further one is turned away meanwhile.
int TMicroTouch::QueueJob(State job)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mJob) return drvcommon::kNotReady;
    mJob = job;
    return drvcommon::kAccepted;
}

int TMicroTouch::CalibrateDevice() { return QueueJob(&TMicroTouch::CalibrationState); }
int TMicroTouch::ResetDevice() { return QueueJob(&TMicroTouch::ResetState); }
int TMicroTouch::RequestDeviceCalibration() { return QueueJob(&TMicroTouch::DeviceCalibrationState); }
int TMicroTouch::RestoreDefaults() { return QueueJob(&TMicroTouch::RestoreDefaultsState); }

// Either pointer may be null to skip that value. CommandState writes both strings under the same
// lock, so a caller never gets the type of one reading with the version of another.
int TMicroTouch::GetVersion(std::string* type, std::string* version) const
{
    std::lock_guard<std::mutex> lock(mVersionMutex);
    if (type) *type = mType;
    if (version) *version = mVersion;
    return 0;
}

void TMicroTouch::Event(int32_t code, intptr_t data1) { MyUtils::DeviceEvents().Push(code, data1, 0); }

// ---- serial layer -------------------------------------------------------------------------

bool TMicroTouch::OpenPort(const std::string& path) { return mLine.Open(path, kMtBaud, CS8 | CREAD | CLOCAL, "msdrvserial"); }

// Carries on after partial writes until the whole frame is out. It gives up only when a write
// takes no bytes and either 1000 ms have passed since the start or the pause returns false.
bool TMicroTouch::WriteCommand(const std::string& command)
{
    if (!mLine.IsOpen()) return false;
    const std::vector<uint8_t> bytes = microtouch::EncodeCommand(command);
    size_t sent = 0;
    const uint32_t start = Now();
    while (sent < bytes.size()) {
        const size_t n = mLine.Write(bytes.data() + sent, bytes.size() - sent);
        sent += n;
        if (n == 0 && (ElapsedUnscaled(start, kMtReadBudgetMs) || !PauseUnscaled(1))) return false;
    }
    return true;
}

// Returns Kind::None when the budget runs out, the line is closed or the driver is stopping. A
// message cut off by the budget is not lost: its first bytes stay in mMessages and the next call
// goes on from there.
TMicroTouch::Message TMicroTouch::ReadMessage(uint32_t budgetMs)
{
    Message m;
    if (!mHeld.empty()) {
        m.kind = Message::Kind::Report;
        m.report = mHeld.front();
        mHeld.pop_front();
        return m;
    }
    if (!mLine.IsOpen()) {
        // Spends the budget here, so that a state calling this again and again does not spin on a
        // closed line.
        PauseUnscaled(budgetMs);
        return m;
    }
    const uint32_t start = Now();
    while (!StopFlag().IsSet()) {
        uint8_t byte = 0;
        if (mLine.Read(&byte, 1) == 1) {
            switch (mMessages.Push(byte)) {
            case microtouch::MessageAssembler::Step::Report:
                m.kind = Message::Kind::Report;
                m.report = mMessages.LastReport();
                return m;
            case microtouch::MessageAssembler::Step::Reply:
                m.kind = Message::Kind::Reply;
                m.reply = mMessages.LastReply();
                return m;
            case microtouch::MessageAssembler::Step::Refused:
                Logf(kMtLog | LOG_WARN, 0, "microtouchdrv: broken message dropped");
                break;
            default:
                break;
            }
            // The budget is looked at only when no byte is waiting, so bytes that have already
            // arrived are read even past the deadline.
            continue;
        }
        const uint32_t spent = Now() - start;
        if (spent >= budgetMs) {
            if (mMessages.Started()) drvcommon::PrintLine("microtouch no content received");
            return m;
        }
        // Waits in slices of at most 50 ms so that the stop flag is seen between them. With a
        // budget of 1000 and 980 spent, the last slice is 20 ms.
        mLine.WaitReadable(static_cast<int>(std::min<uint32_t>(budgetMs - spent, 50)));
    }
    return m;
}

// Replies carry no mark of their command, so the first one to arrive is taken as the answer. A
// failed write uses up an attempt.
std::string TMicroTouch::Transact(const std::string& command)
{
    for (int attempt = 0; attempt < kMtAttempts && !StopFlag().IsSet(); ++attempt) {
        if (!WriteCommand(command)) continue;
        const uint32_t start = Now();
        while (!ElapsedUnscaled(start, kMtReadBudgetMs)) {
            // The elapsed time is capped because the subtraction is unsigned: at 1003 ms the
            // budget becomes 0 instead of wrapping to a huge wait.
            const Message m = ReadMessage(kMtReadBudgetMs - std::min(kMtReadBudgetMs, Now() - start));
            // An empty reply is an answer too, just not "0" or "1".
            if (m.kind == Message::Kind::Reply) return m.reply.empty() ? std::string(" ") : m.reply;
            if (m.kind == Message::Kind::None) break;
            mHeld.push_back(m.report);   // a touch meanwhile: the operation state takes it next
        }
    }
    return std::string();
}

// Searching backwards from position 0 can match only at the start, so this asks whether the reply
// begins with '0'. Both "" for silence and " " for an empty reply fail. A silent line holds the
// caller for about three seconds, one for each attempt.
bool TMicroTouch::Probe() { return Transact("Z").rfind('0', 0) == 0; }

CalibPoint TMicroTouch::Transform(const microtouch::TouchReport& report) const
{
    return surface_to_display(static_cast<float>(report.x) / static_cast<float>(microtouch::kMaxCoordinate),
                              static_cast<float>(report.y) / static_cast<float>(microtouch::kMaxCoordinate));
}

// ---- states -------------------------------------------------------------------------------

void TMicroTouch::Touch(const microtouch::TouchReport& report)
{
    mTouching = report.touching;
    // Set before the divider drops anything: the lift-off timer in OperationState has to see
    // skipped reports too, or a held finger would be released early.
    if (mTouching) mLastTouch = Now();
    // With a divider of 4, reports 4 and 8 pass, and so does a lift-off arriving as number 9. The
    // count runs on from one touch to the next and is cleared only on entry to OperationState.
    if (++mReports % mDivider != 0 && mTouching) return;
    CalibPoint p = Transform(report);
    const CalibRect d = display_rect();
    if (!p.inside) {
        if (mTouching) return;
        // The lift-off still releases the button, at the nearest point of the display.
        p.x = std::clamp(p.x, 0.0f, static_cast<float>(d.w - 1));
        // The last row is h - 1: on a display 768 high, a y of 800 becomes 767.
        p.y = std::clamp(p.y, 0.0f, static_cast<float>(d.h - 1));
    }
    // The position stays in mLastX and mLastY, where OperationState finds it if it has to release
    // the button without a report.
    display_to_app(p, &mLastX, &mLastY);
    MyUtils::DeviceEvents().PushMouseButton(mTouching, mLastX, mLastY);
    mLastActivity = Now();
}

// The first pass prepares the controller and clears the touch data. Each later pass either takes a
// queued job or handles at most one message, then checks the silence timer.
int TMicroTouch::OperationState()
{
    bool entered = false;
    Record(&entered);
    if (entered) {
        // The reply is not looked at; a dead link shows through the probes below. The silence
        // timer starts after this exchange, so its waiting time does not count.
        Transact("FT");
        mLastActivity = Now();
        mLastX = mLastY = 0;
        mReports = 0;
        mTouching = false;
        Event(mOperationCode);
        mFiles.Write("status", "OK");
        return 0;
    }
    {
        // The inner block frees the lock before ReadMessage, which can wait a full second and
        // would hold up callers of QueueJob.
        std::lock_guard<std::mutex> lock(mMutex);
        if (mJob) {
            SetState(mJob);
            mJob = nullptr;
            return 0;
        }
    }
    // While a finger is down, wait no longer than its lift-off time.
    const Message m = ReadMessage(mTouching ? kMtLiftOffMs : kMtReadBudgetMs);
    if (m.kind == Message::Kind::Report) {
        Touch(m.report);
    } else if (m.kind == Message::Kind::Reply) {
        Logf(kMtLog | LOG_WARN, 0, "microtouchdrv: reply \"%s\" outside an exchange dropped",
             MtPrintable(m.reply).c_str());
        // Even a stray reply shows that the controller is alive.
        mLastActivity = Now();
    } else if (mTouching && ElapsedUnscaled(mLastTouch, kMtLiftOffMs)) {
        // No report for 150 ms: the release is made at the last position sent.
        mTouching = false;
        MyUtils::DeviceEvents().PushMouseButton(false, mLastX, mLastY);
    } else if (!mTouching) {
        // Reached only after a quiet read with no finger down, so the probe does not hold up a
        // running touch.
        if (Probe())
            mLastActivity = Now();
        else
            drvcommon::PrintLine("MicroTouch Device Presence Test Failure");
    }
    if (Elapsed(mLastActivity, kMtSilenceMs)) SetState(&TMicroTouch::LinkLostState);
    return 0;
}

// Runs all four points in one call with its own loop, where the other states do one step per call.
// Samples are gathered while reports keep coming, and 150 ms without one ends a point, even after
// a lift-off report.
int TMicroTouch::CalibrationState()
{
    reset_clicks(true);
    save_calibration();
    Event(mTargetCodes[0]);
    mFiles.Write("status", "CALIBRATING");
    uint32_t timer = Now(), lastReport = 0;
    bool touching = false;
    int completed = 0;
    // Shared way out for success and failure. The next state is set before the pause, which is
    // 1000 ms after a bad click and 1 ms otherwise.
    auto finish = [this](int32_t code, intptr_t data1, uint32_t pauseMs) {
        Event(code, data1);
        SetState(&TMicroTouch::OperationState);
        Pause(pauseMs);
        return 0;
    };
    for (;;) {
        // Without a finger the read is short, so the idle timeout and the stop check below come
        // round often.
        const Message m = ReadMessage(touching ? kMtLiftOffMs : 10);
        if (m.kind == Message::Kind::Report) {
            touching = true;
            lastReport = Now();
            const CalibPoint p = Transform(m.report);
            // The last argument is true for a lift-off report. A nonzero result ends the
            // calibration at once and goes out as the error event's data.
            const int r = add_click(static_cast<int>(p.x), static_cast<int>(p.y), false, !m.report.touching);
            if (r != 0) {
                Logf(kMtLog, 0, "TOUCH: Microtouch calibration bad click - %d.", r);
                return finish(mErrorCode, r, 1000);
            }
            timer = Now();
            Event(mSampleCode);
        } else if (touching && ElapsedUnscaled(lastReport, kMtLiftOffMs)) {
            touching = false;
            finish_click();
            // The count of finished points is also the index of the next target: after the first
            // point it is 1 and mTargetCodes[1] is announced. At 4 the calculation starts, so the
            // array is not read past its end.
            if (++completed == 4) {
                if (compute_calibration()) {
                    save_calibration();
                    Logf(kMtLog, 0, "TOUCH: Microtouch calibration success.");
                    return finish(mSuccessCode, 0, 1);
                }
                Logf(kMtLog, 0, "TOUCH: Microtouch calibration error.");
                return finish(mErrorCode, 0, 1);
            }
            Event(mTargetCodes[completed]);
            timer = Now();
            continue;
        }
        // Each sample and each new target restarts the timer, so only time without progress counts
        // towards the 10 s.
        if (Elapsed(timer, kMtCalibrationIdleMs)) {
            Logf(kMtLog, 0, "TOUCH: Microtouch calibration timeout error.");
            return finish(mErrorCode, 0, 1);
        }
        // Leaves without a result event, unlike the ways out through finish.
        if (!PauseUnscaled(1)) {
            SetState(&TMicroTouch::OperationState);
            return 0;
        }
    }
}

// The reset ("R", then the identity) and the restore defaults ("RD"): the command once, its reply
// looked at until 20 s have passed.
int TMicroTouch::CommandState(const char* command, const char* status, bool reset)
{
    bool entered = false;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        if (reset) Event(mInitialisingCode);
        mFiles.Write("status", status);
        r.step[0] = false;   // the command not sent yet
    } else if (reset) {
        // Skipped on the first pass, so the command itself goes out without delay.
        Pause(1000);
    }
    if (!r.step[0]) {
        // Keeps later passes from starting the exchange again; they look at the stored reply. The
        // time is taken before Transact, so its waiting counts towards the 20 s.
        r.step[0] = true;
        r.entry = Now();
        mCommandReply = Transact(command);
    }
    if (mCommandReply.rfind('0', 0) == 0) {
        if (reset) {
            const std::string identity = Transact("OI");
            // Without an identity the old type and version stay, and the reset still counts as a
            // success.
            if (!identity.empty()) {
                const std::string text = MtPrintable(identity);
                std::lock_guard<std::mutex> lock(mVersionMutex);
                // "AB0123" gives type "AB" and version "0123". The length check is needed because
                // substr(2, 4) would throw on a one-character reply.
                mType = text.substr(0, 2);
                mVersion = text.size() > 2 ? text.substr(2, 4) : std::string();
                mFiles.Write("version", mType + "-" + mVersion);
            }
        }
        Event(mCommandSuccessCode);
        SetState(&TMicroTouch::OperationState);
        return 0;
    }
    // A reply starting with neither digit, or none at all, fails only once the 20 s are over.
    if (mCommandReply.rfind('1', 0) == 0 || Elapsed(r.entry, kMtCommandGiveUpMs)) {
        Event(mCommandErrorCode);
        SetState(&TMicroTouch::OperationState);
        return 0;
    }
    return 1;
}

int TMicroTouch::ResetState() { return CommandState("R", "RESETTING", true); }
int TMicroTouch::RestoreDefaultsState() { return CommandState("RD", "RESTORE DEF", false); }

// Follows the controller's own calibration, one message per pass. The digits change meaning on the
// way: before the start "0" agrees and "1" refuses, but for each point "1" confirms and "0"
// refuses. The 20 s limit counts from entry and is not restarted by a confirmed point.
int TMicroTouch::DeviceCalibrationState()
{
    bool entered = false;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        mFiles.Write("status", "CALIBRATING");
        r.entry = Now();
        mAwaitingStart = true;
        mPointIndex = -1;
        // The result is not checked: if nothing went out, no start reply comes and the time limit
        // ends the state with an error.
        WriteCommand("CX");
        return 0;
    }
    const Message m = ReadMessage(kMtReadBudgetMs);
    // Touch reports and longer replies are passed over here.
    if (m.kind == Message::Kind::Reply && m.reply.size() == 1) {
        const bool yes = m.reply == "0";
        if (mAwaitingStart) {
            if (yes) {
                drvcommon::PrintLine("prejeli smo potrditev začetka kalibracije");
                Event(mTargetCodes[0]);
                mAwaitingStart = false;
                mPointIndex = 0;
                return 0;
            }
            if (m.reply == "1") {
                drvcommon::PrintLine("prejeli smo zavrnitev začetka kalibracije");
                Event(mErrorCode);
                SetState(&TMicroTouch::OperationState);
                return 0;
            }
        } else if (mPointIndex >= 0 && m.reply == "1") {
            drvcommon::PrintLine("prejeli smo potrditev točke " + std::to_string(mPointIndex));
            // Confirming point 3 makes the index 4 and ends the state before mTargetCodes could be
            // read past its end.
            if (++mPointIndex > 3) {
                SetState(&TMicroTouch::OperationState);
                return 0;
            }
            Event(mTargetCodes[mPointIndex]);
            return 0;
        } else if (mPointIndex >= 0 && yes) {
            drvcommon::PrintLine("prejeli smo zavrnitev točke " + std::to_string(mPointIndex));
            Event(mErrorCode);
            SetState(&TMicroTouch::OperationState);
            return 0;
        }
    }
    if (Elapsed(r.entry, kMtCommandGiveUpMs)) {
        Event(mErrorCode);
        SetState(&TMicroTouch::OperationState);
        return 0;
    }
    return 1;
}

// Requests queued meanwhile stay in the slot until OperationState runs again.
int TMicroTouch::LinkLostState()
{
    bool entered = false;
    Record(&entered);
    if (entered) {
        Logf(kMtLog | LOG_ERROR, 0, "microtouchdrv: no report and no answer on %s for 20 s: link lost", mPort.c_str());
        Event(mCommErrorCode);
        mFiles.Write("status", "ERROR");
        mFiles.Write("version", "Connecting..");
    }
    if (!Probe()) {
        Pause(500);
        return 0;
    }
    Event(mCommandSuccessCode);
    // Entering OperationState afresh sends "FT" again and clears the touch data left from before
    // the loss.
    SetState(&TMicroTouch::OperationState);
    return 0;
}

} // namespace mtdrv
