/*
 * Follows a LOMB card reader on a thread of its own that moves between two states. ConnectionState
 * closes the line, then opens the named port or searches for one; PollState reads the status
 * frames the reader sends unasked and goes back when they stop. The card seen last is held as
 * index and id under idMutex, where the getter finds it, and changes go out as device events.
 * PushEvent and PopEvent work on a separate queue that the states never touch.
 */
#include "drv/input/LombRfid.h"

#include "drv/common/AutoPortScan.h"
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "drv/common/SerialLine.h"
#include "drv/input/codec/LombProtocol.h"
#include "drv/idreader/codec/KnownKeys.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/DeviceEventSink.h"
#include "fwk/platform/SerialPort.h"

#include <deque>
#include <mutex>

namespace lomb {

namespace {
constexpr uint32_t kPeriodMs = 100;
constexpr uint32_t kLostMs = 2000;
constexpr uint32_t kFrameMs = 1000;      // a frame under way must be whole within this (unscaled)
// With two attempts for each candidate a silent port costs about 1.3 s, and seven silent ones
// about 9 s.
constexpr uint32_t kProbeWaitMs = 650;
constexpr int32_t kLog = 0xD00;

const std::vector<std::string>& Candidates()
{
    static const std::vector<std::string> list = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3",
                                                  "/dev/ttyUSB4", "/dev/ttyUSB5", "/dev/ttyUSB6"};
    return list;
}
} // namespace

struct LombContext : drvcommon::DriverCore<LombContext> {
    LombContext() : DriverCore("lomb_rfid_drv", kPeriodMs) {}
    // The thread must end here, not in the base destructor: by then the line, the mutexes and the
    // files it uses would be gone.
    ~LombContext() override { Stop(); }

    int ConnectionState();
    int PollState();
    int Connect();
    bool Open(const std::string& path) { return line.Open(path, 38400, CS8 | CREAD | CLOCAL, "lomb_rfidserial"); }
    // A frame: its length; -2 nothing (or not whole in time), -3 a wrong CRC or length.
    int ReadFrame(keydeck::Message* frame);
    void ClearCard(bool announce);

    drvcommon::SerialLine line;
    drvcommon::DeviceStatusFiles files{"uid"};
    std::string port;
    int32_t cardInCode = 0, cardOutCode = 0, errorCode = 0, restoredCode = 0;
    bool started = false;   // the connection was up once: a later loss is announced
    std::mutex idMutex;
    // 0 while a card is present, -1 for none.
    int16_t index = -1;     // under idMutex
    CardId id{};            // under idMutex
    struct QueuedEvent {
        int32_t code;
        int64_t data1, data2;
    };
    std::mutex queueMutex;
    std::deque<QueuedEvent> queue;   // under queueMutex
};

int LombContext::ReadFrame(keydeck::Message* frame)
{
    // Local to the call, so a frame not finished in time is forgotten and the next call starts
    // clean.
    keydeck::FrameReceiver frames(keydeck::kCrcArc);
    const uint32_t start = drvcommon::Now();
    uint8_t buffer[keydeck::kMaxFrame];
    for (;;) {
        // Needed() limits the read to what the current frame still wants; it must stay within the
        // kMaxFrame bytes of the buffer.
        const size_t n = line.Read(buffer, frames.Needed());
        if (n == 0) {
            // With no frame begun the call returns at once and the state can check for a lost
            // link; only a begun frame is waited for, at most a second from the start of the call.
            if (!frames.Started() || drvcommon::ElapsedUnscaled(start, kFrameMs) || StopFlag().IsSet()) return -2;
            line.WaitReadable(20);
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            switch (frames.Push(buffer[i])) {
            case keydeck::FrameReceiver::Result::NeedMore: break;
            case keydeck::FrameReceiver::Result::Frame:
                *frame = frames.Last();
                line.DiscardInput();   // one frame a run: what else came is dropped
                // The frame adds five bytes to its data: 8 data bytes give 13. The result is
                // therefore positive even for an empty frame, which callers rely on with their
                // test for > 0.
                return static_cast<int>(frame->data.size() + 5);
            case keydeck::FrameReceiver::Result::BadCrc:
                Logf(kLog | LOG_SILENT, 0, "lomb_rfid_drv: frame with a wrong CRC dropped");
                return -3;
            case keydeck::FrameReceiver::Result::BadLength:
                Logf(kLog | LOG_SILENT, 0, "lomb_rfid_drv: frame with a length below 5 dropped");
                return -3;
            }
        }
    }
}

int LombContext::Connect()
{
    // A named port is not probed, only opened. If no reader is behind it, PollState notices the
    // missing status frames and returns to the connection state.
    if (!drvcommon::IsAutoPort(port)) {
        Logf(kLog, 0, "lomb_rfid_drv: Connecting with DEVICE only on port %s", port.c_str());
        return Open(port) ? 0 : -1;
    }
    for (const std::string& candidate : MyUtils::SerialPorts().AutoPorts(Candidates())) {
        if (StopFlag().IsSet()) return -1;
        if (candidate.size() >= 100 || !drvcommon::PortIsFree(candidate) || !Open(candidate)) continue;
        bool found = false;
        for (int attempt = 0; attempt < 2 && !found; ++attempt) {
            // Old input is dropped so that the frame judged arrived during the wait that follows.
            // Nothing is sent.
            line.DiscardInput();
            if (!PauseUnscaled(kProbeWaitMs)) return -1;
            keydeck::Message frame;
            // Any status proves the reader, with or without a card, so the ID is not asked for.
            found = ReadFrame(&frame) > 0 && ReadStatus(frame, nullptr) != Status::NotStatus;
        }
        if (found) {
            Logf(LOG_SILENT, 0, "lomb_rfid_drv: Autoconfig checking for device on %s - FOUND", candidate.c_str());
            files.Write("port", "A:" + drvcommon::PrintableText(candidate));
            // The line stays open for PollState, and port keeps its "AUTO", so a later loss starts
            // the search again.
            return 0;
        }
        Logf(LOG_SILENT, 0, "lomb_rfid_drv: Autoconfig checking for device on %s - NO DEVICE", candidate.c_str());
        line.Close();
    }
    files.Write("status", "PORT FAILED");
    files.Write("port", "AUTO");
    Logf(kLog, 0, "lomb_rfid_drv: Autoconfig DID NOT FIND DEVICE on ANY PORT");
    return -1;
}

// No card any more: the identity all 255, the index -1; with announce, a card that was in the
// field goes out with its event.
void LombContext::ClearCard(bool announce)
{
    std::lock_guard<std::mutex> lock(idMutex);
    // Has to come before index is reset. On the very first entry index is still -1 and no event
    // goes out.
    if (announce && index >= 0) MyUtils::DeviceEvents().Push(cardOutCode, -1, 0);
    id.fill(0xFF);
    index = -1;
}

int LombContext::ConnectionState()
{
    bool entered = false;
    Record(&entered);
    if (entered) {
        ClearCard(true);
        // At the first start there is no loss to report; later entries come from a link that had
        // been up.
        if (started) {
            Logf(kLog | LOG_ERROR, 0, "lomb_rfid_drv: Communication error!");
            files.Write("status", "ERROR");
            files.Write("version", "Connecting..");
            MyUtils::DeviceEvents().Push(errorCode, 0, 0);
        }
    }
    line.Close();
    // The line is already closed during this half second, which also spaces out the attempts when
    // connecting keeps failing.
    if (!Pause(500)) return 0;
    if (Connect() != 0) {
        // Sent for each failed attempt, even before the first connection.
        MyUtils::DeviceEvents().Push(errorCode, 0, 0);
        return 0;
    }
    Logf(started ? kLog | LOG_INFO : kLog, 0, "lomb_rfid_drv: Communication OK!");
    started = true;
    // Goes out for the first connection as well as for a link that came back.
    MyUtils::DeviceEvents().Push(restoredCode, 0, 0);
    SetState(&LombContext::PollState);
    return 0;
}

int LombContext::PollState()
{
    bool entered = false;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        files.Write("status", "OK");
        files.Write("version", "3.0");
    }
    keydeck::Message frame;
    if (ReadFrame(&frame) > 0) {
        CardId card{};
        const Status status = ReadStatus(frame, &card);
        if (status != Status::NotStatus) {
            // One lock spans the comparison and the change, so index and id always change together
            // for the getter.
            std::lock_guard<std::mutex> lock(idMutex);
            if (status == Status::Card) {
                // The reader repeats its status, so only a new card is announced: none before, or
                // another ID. A direct change from one card to another gives a second card-in
                // event with no card-out between.
                if (index < 0 || id != card) MyUtils::DeviceEvents().Push(cardInCode, 0, 0);
                id = card;
                index = 0;
            } else if (status == Status::NoCard && index == 0) {
                drvcommon::PrintLine("cardOUT");
                MyUtils::DeviceEvents().Push(cardOutCode, -1, 0);
                id = {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF};
                index = -1;
            }
            // Only a valid status renews the time; frames of another kind or with a wrong CRC do
            // not keep the link up. At a run every 100 ms, 2000 ms are about twenty runs.
            r.last = drvcommon::Now();
        }
    }
    if (drvcommon::Elapsed(r.last, kLostMs)) SetState(&LombContext::ConnectionState);
    return 0;
}

} // namespace lomb

LombRfidHandle lomb_rfid_create(const char* port, int32_t cardInCode, int32_t cardOutCode, int32_t commErrorCode,
                                int32_t commRestoredCode)
{
    if (!port) return nullptr;
    auto c = std::make_unique<lomb::LombContext>();
    // All fields are filled in before Start, because the thread reads them without a lock.
    c->cardInCode = cardInCode;
    c->cardOutCode = cardOutCode;
    c->errorCode = commErrorCode;
    c->restoredCode = commRestoredCode;
    c->port = std::string(port).substr(0, 100);
    c->files.Write("version", "Connecting..");
    // The connection (and a search) runs on the driver's thread, never holding up the loader.
    c->Start(&lomb::LombContext::ConnectionState);
    drvcommon::PrintLine("lomb_rfid_drv: Thread started on " + drvcommon::PrintableText(c->port) + ".");
    // Ownership passes to the caller, who must give the handle to lomb_rfid_destroy.
    return c.release();
}

// No other call may still be using the handle, since the mutexes they lock are inside it.
void lomb_rfid_destroy(LombRfidHandle handle) { drvcommon::DestroyDriver(handle, "lomb_rfid_drv"); }

int lomb_rfid_drv_GetCardId(LombRfidHandle handle, int16_t* index, uint8_t* id)
{
    // The mutex passed is the one the states hold when they change index and id.
    return handle ? idreader::ReadHeldId(handle->idMutex, handle->index, handle->id, index, id) : -1;
}

int lomb_rfid_drv_PushEvent(LombRfidHandle handle, int32_t code, int64_t data1, int64_t data2)
{
    // Code 0 is refused because PopEvent returns 0 for an empty queue.
    if (!handle || code == 0) return -1;
    std::lock_guard<std::mutex> lock(handle->queueMutex);
    handle->queue.push_back({code, data1, data2});
    return 0;
}

// Oldest first: after pushes of 5 and 7 the calls return 5, 7 and then 0. An empty queue leaves
// data1 and data2 untouched, and either pointer may be null.
int32_t lomb_rfid_drv_PopEvent(LombRfidHandle handle, int64_t* data1, int64_t* data2)
{
    if (!handle) return -1;
    lomb::LombContext::QueuedEvent e{};
    {
        // The event is copied out under the lock, and the caller's pointers are written after it
        // is released.
        std::lock_guard<std::mutex> lock(handle->queueMutex);
        if (handle->queue.empty()) return 0;
        e = handle->queue.front();
        handle->queue.pop_front();
    }
    if (data1) *data1 = e.data1;
    if (data2) *data2 = e.data2;
    return e.code;
}
