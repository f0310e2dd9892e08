#include "drv/keyboard/KeyDeckLink.h"

#include "drv/common/DriverClock.h"
#include "fwk/base/TLogManager.h"

#include <chrono>
#include <thread>

namespace keydeck {

namespace {
constexpr int kMaxCalls = 51;
constexpr int kLateByteMs = 2;   // the wait for a late byte of a frame under way
constexpr int kMaxLateReads = 16;   // reads of waiting input before a request (4 KB and more)

// A frame the receiver refused gets its line, whether it was the awaited reply or came late;
// false for any other result.
bool NoteDropped(FrameReceiver::Result result)
{
    if (result == FrameReceiver::Result::BadCrc)
        Logf(0xD00 | LOG_SILENT, 0, "keyboard1: frame with a wrong CRC dropped");
    else if (result == FrameReceiver::Result::BadLength)
        Logf(0xD00 | LOG_SILENT, 0, "keyboard1: frame with a length below the least dropped");
    else
        return false;
    return true;
}
} // namespace

bool KeyDeckLink::Open(const std::string& path) { return mLine.Open(path, 115200, CS8 | CREAD | CLOCAL, "keyboard1"); }

int KeyDeckLink::Send(const Message& message)
{
    if (!mLine.IsOpen()) return -1;
    const std::vector<uint8_t> frame = EncodeFrame(message, mFlags);
    if (frame.empty()) return -2;
    size_t sent = 0;
    for (int call = 0; call < kMaxCalls + 1 && sent < frame.size(); ++call) {
        const size_t n = mLine.Write(frame.data() + sent, frame.size() - sent);
        if (n == 0) return -2;
        sent += n;
    }
    return sent == frame.size() ? static_cast<int>(sent) : -2;
}

int KeyDeckLink::Receive(Message* message)
{
    if (!mLine.IsOpen() || !message) return -1;
    FrameReceiver frames(mFlags);
    uint8_t buffer[kMaxFrame];
    int calls = 0;
    while (calls <= kMaxCalls) {
        // Searching for the address: one byte a call; under way: what the frame still needs.
        const size_t n = mLine.Read(buffer, frames.Needed());
        ++calls;
        if (n == 0) {
            if (!frames.Started()) return -2;
            mLine.WaitReadable(kLateByteMs);
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            const FrameReceiver::Result result = frames.Push(buffer[i]);
            if (result == FrameReceiver::Result::Frame) {
                *message = frames.Last();
                return static_cast<int>(message->data.size() + (HasCrc(mFlags) ? 5 : 3));
            }
            if (NoteDropped(result)) return -3;
        }
    }
    return -2;
}

void KeyDeckLink::CollectLate(std::vector<Message>* late)
{
    FrameReceiver frames(mFlags);
    uint8_t buffer[256];
    for (int reads = 0;; ++reads) {
        if (reads == kMaxLateReads) {
            // A line that keeps babbling: what is left is no reply anyone waits for.
            mLine.DiscardInput();
            return;
        }
        const size_t n = mLine.Read(buffer, sizeof buffer);
        if (n == 0) return;
        for (size_t i = 0; i < n; ++i) {
            // A late reply that came corrupt is refused as the awaited one would be, with its line.
            const FrameReceiver::Result result = frames.Push(buffer[i]);
            if (result == FrameReceiver::Result::Frame && late) late->push_back(frames.Last());
            NoteDropped(result);
        }
    }
}

int KeyDeckLink::Transact(Message* message, int attempts, uint32_t waitMs, const drvcommon::StopSignal& stop,
                          std::vector<Message>* late)
{
    if (!message) return -1;
    for (int attempt = 0; attempt < attempts && !stop.IsSet(); ++attempt) {
        CollectLate(late);
        if (Send(*message) > 0) {
            // The deck's pace: the whole wait, then the reply must have begun.
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
            Message reply;
            if (Receive(&reply) >= 0) {
                *message = std::move(reply);
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }
    return -1;
}

int KeyDeckLink::WriteRaw(const uint8_t* bytes, size_t count)
{
    if (count == 0) return 0;
    return static_cast<int>(mLine.Write(bytes, count));
}

} // namespace keydeck
