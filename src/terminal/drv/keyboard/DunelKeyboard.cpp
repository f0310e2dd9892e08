/*
 * Drives the key deck from a single state that each pass either writes one queued frame or reads
 * at most one key byte. Callers on other threads never touch the serial line: they change the lamp
 * state or append finished frames under queueMutex, and the driver thread takes the frames off in
 * order. The frame bytes and the key positions come from the protocol codec. Creation queues the
 * first frames and opens the port before the thread starts, so the thread finds everything set up.
 */
#include "drv/keyboard/DunelKeyboard.h"

#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "drv/common/SerialLine.h"
#include "drv/keyboard/codec/DunelProtocol.h"
#include "fwk/platform/DeviceEventSink.h"

#include <deque>
#include <mutex>
#include <vector>

namespace dunel {

namespace {
constexpr uint32_t kPeriodMs = 1;
constexpr int kMaxWriteCalls = 6;
} // namespace

struct DunelContext : drvcommon::DriverCore<DunelContext> {
    DunelContext() : DriverCore("keyboard_drv", kPeriodMs) {}
    // Stops the thread here because the members it uses are destroyed before the base class
    // destructor runs.
    ~DunelContext() override { Stop(); }

    int RunState();
    int QueueFrame(std::vector<uint8_t> frame);
    // Pushes directly instead of through QueueFrame, which would lock the already held,
    // non-recursive queueMutex a second time.
    int QueueLamps();   // under queueMutex
    void WriteFrame(const std::vector<uint8_t>& frame);

    drvcommon::SerialLine line;
    drvcommon::DeviceStatusFiles files{"keyboard"};
    int32_t pressedCode = 0, releasedCode = 0, errorCode = 0;
    std::mutex queueMutex;
    std::deque<std::vector<uint8_t>> queue;   // under queueMutex
    LampState lamps{};                        // under queueMutex
};

int DunelContext::QueueFrame(std::vector<uint8_t> frame)
{
    // BrightnessFrame returns an empty frame for a level out of range, and this turns it into the
    // caller's -1.
    if (frame.empty()) return -1;
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.push_back(std::move(frame));
    return 0;
}

int DunelContext::QueueLamps()
{
    // The frame is a snapshot: a later change to lamps does not alter frames already queued.
    queue.push_back(LampsFrame(lamps));
    return 0;
}

void DunelContext::WriteFrame(const std::vector<uint8_t>& frame)
{
    // A write may take only part of the frame, so each call resumes at sent. The frame has already
    // left the queue, so whatever remains after six calls is not tried again.
    size_t sent = 0;
    for (int call = 0; call < kMaxWriteCalls && sent < frame.size() && line.IsOpen(); ++call) {
        const size_t n = line.Write(frame.data() + sent, frame.size() - sent);
        if (n == 0) return;   // dropped: the deck's lamps are sent whole again on the next change
        sent += n;
    }
}

int DunelContext::RunState()
{
    bool entered = false;
    Record(&entered);
    if (entered) {
        files.Write("status", "OK");
        files.Write("version", "0.9");
    }
    std::vector<uint8_t> frame;
    {
        // The lock covers only the removal, so callers queueing frames do not wait for the serial
        // write below.
        std::lock_guard<std::mutex> lock(queueMutex);
        if (!queue.empty()) {
            frame = std::move(queue.front());
            queue.pop_front();
        }
    }
    if (!frame.empty()) {
        WriteFrame(frame);
        // A pass that had a frame reads no key, so waiting key bytes are read only once the queue
        // is empty.
        return 0;
    }
    uint8_t key = 0;
    if (line.Read(&key, 1) == 1) {
        // The byte itself is the table index: byte 13 gives x 3, y 4.
        const keydeck::KeyDeckKey& entry = KeyTable()[key];
        MyUtils::DeviceEvents().Push(pressedCode, entry.x, entry.y);
    }
    return 0;
}

} // namespace dunel

DunelHandle DUNEL_Create(const char* port, int32_t pressedCode, int32_t releasedCode, int32_t errorCode)
{
    if (!port) return nullptr;
    auto c = std::make_unique<dunel::DunelContext>();
    c->pressedCode = pressedCode;
    c->releasedCode = releasedCode;
    c->errorCode = errorCode;
    {
        std::lock_guard<std::mutex> lock(c->queueMutex);
        c->QueueLamps();
    }
    c->QueueFrame(dunel::BrightnessFrame(100));
    c->files.Write("version", "Connecting..");
    const std::string path = std::string(port).substr(0, 100);
    c->line.Open(path, 9600, CS8 | CREAD | CLOCAL, "DUNEL");   // without it the driver runs on, portless
    // Starts last, since the thread reads the event codes without a lock.
    c->Start(&dunel::DunelContext::RunState);
    drvcommon::PrintLine("DUNEL: Thread started on " + drvcommon::PrintableText(path) + ".");
    return c.release();
}

void DUNEL_Destroy(DunelHandle handle) { drvcommon::DestroyDriver(handle, "DUNEL"); }

int DUNEL_SetChipLamp(DunelHandle handle, int chip)
{
    if (!handle || chip < 0 || chip > 3) return -1;
    std::lock_guard<std::mutex> lock(handle->queueMutex);
    for (int i = 0; i < 4; ++i) {
        const int on = i == chip ? 1 : 0;
        // The chosen lamp gets bits 1, 1, 0 and the other three get 0, 0, 0; lamps outside these
        // four keep their state. Chip 2, for example, lights lamp 59.
        dunel::SetLampBits(handle->lamps, dunel::kChipLamps[i], on, on, 0);
    }
    return handle->QueueLamps();
}

int DUNEL_SetLevel(DunelHandle handle, int percent)
{
    return handle ? handle->QueueFrame(dunel::BrightnessFrame(percent)) : -1;
}

int DUNEL_OpenSmallDoor(DunelHandle handle) { return handle ? handle->QueueFrame(dunel::SmallDoorFrame()) : -1; }
int DUNEL_OpenBigDoor(DunelHandle handle) { return handle ? handle->QueueFrame(dunel::BigDoorFrame()) : -1; }
int DUNEL_SendCommandOL(DunelHandle handle) { return handle ? handle->QueueFrame(dunel::OutputLFrame()) : -1; }

int DUNEL_SendLamps(DunelHandle handle)
{
    if (!handle) return -1;
    std::lock_guard<std::mutex> lock(handle->queueMutex);
    return handle->QueueLamps();
}

int DUNEL_SetLamp(DunelHandle handle, int lamp, int a, int b, int c)
{
    if (!handle) return -1;
    std::lock_guard<std::mutex> lock(handle->queueMutex);
    // The change goes out with the next full lamp frame, from DUNEL_SendLamps or
    // DUNEL_SetChipLamp.
    return dunel::SetLampBits(handle->lamps, lamp, a, b, c) ? 0 : -1;
}

int DUNEL_NumberLamp(int number) { return dunel::NumberLamp(number); }
