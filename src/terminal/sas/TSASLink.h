#pragma once
// The byte layer of the casino host's SAS line ("SASLink"): opens the port through the serial-port
// seam, reads bytes on a thread of its own, cuts them into polls and queues them in a ring of 64,
// hands them to the channel one at a time, writes answers, and notices when the host has gone
// silent (it then chirps: the station's address with the wake-up bit, every 200 ms).
//
// Framing (sas::TSASFramer): a poll is complete when it reaches its length (the poll table's, or the
// length byte's for variable polls); whatever else arrived is closed by 30 ms without a byte. The wake-up bit
// (the ninth bit, sent as the parity bit) never starts or ends a frame: the receiver ignores
// parity, and bytes cross the port unchanged both ways, so a host that cannot send the ninth bit (a
// pty, an adapter without stick parity) polls the station as over a SAS line.
//
// Answers go out with SPACE parity, a chirp with MARK; the port returns to SPACE as soon as the
// chirp has drained, so the first answer after a chirp is not held back. A port that refuses the
// parity change (a pseudo-terminal may) is logged once and used as it is.
//
// Threads: the reader thread writes the ring, the channel thread reads it and does every write.
// The ring's slots are handed over through atomic flags (release on hand-over, acquire on take).
#include "fwk/base/Semaphore.h"
#include "sas/TSASTimer.h"
#include "sas/protocol/TSASMessage.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// The port settings the channel fills before it opens the link.
struct TSASChannelSettings {
    std::string port = "/dev/ttyS0";
    uint8_t address = 1;
    uint32_t linkDownMs = 5000;     // silence after which the link counts as broken
    uint32_t minAnswerDelayMs = 5;  // the host's line turnaround
    uint32_t maxAnswerMs = 20;      // an answer later than this after the poll's last byte is dropped
    uint32_t retries = 3;           // general polls an exception is offered in
    int baud = 19200;               // bit/s; an unsupported rate is 19200
};

namespace sas {
// The RX/TX trace ("sas rxtx 1"): one log line per message received or sent.
extern std::atomic<bool> gTrace;
// SAS log levels: category 4.
enum : int32_t { kLogTrace = 1024, kLogPlain = 1025, kLogInfo = 1027, kLogWarn = 1028, kLogError = 1029 };
} // namespace sas

class TSASLink {
public:
    static constexpr int kRingSize = 64;
    static constexpr uint32_t kChirpMs = 200;

    // settings and closeRequested outlive the link; the reader and WaitPoll end once
    // closeRequested is set (or the link is closed).
    TSASLink(const TSASChannelSettings& settings, const std::atomic<bool>& closeRequested);
    ~TSASLink();
    TSASLink(const TSASLink&) = delete;
    TSASLink& operator=(const TSASLink&) = delete;

    // Opens the port and starts the reader: 1, or -1 (logged) when the port cannot be opened.
    int Open();
    // Ends the reader and closes the port: 1, or -1 when it was not open.
    int Close();
    bool IsOpen() const { return mFd.load() >= 0; }
    // Any thread: the reader and WaitPoll end soon (as when the close is requested).
    void RequestStop() { mStop = true; }
    // Writes the message, the first byte with the wake-up bit when wakeUp: 1 when every byte went
    // out and drained, else 0.
    int Send(const sas::TSASMessage& message, bool wakeUp);
    // Channel thread: the next message from the ring into out. 1 when one was taken (or closing
    // was asked for: out is then empty), 0 when the port is not open. Chirps while the host is
    // silent.
    int WaitPoll(sas::TSASMessage& out);
    bool IsUp() const { return mUp.load(); }
    void SetUp(bool up) { mUp = up; }

    // Messages dropped because the ring was full; parity changes the port refused.
    int DroppedPolls() const { return mDropped.load(); }
    bool ParityRefused() const { return mParityRefused.load(); }
    // The reader has settled and takes bytes (what came before was discarded).
    bool IsReading() const { return mReading.load(); }
    // The wake-up bit as applied to the port now (MARK true).
    bool MarkApplied() const { return mMark; }

private:
    struct Slot {
        sas::TSASMessage message;
        std::atomic<bool> full{false};
    };
    void ReaderLoop();
    // Reader thread: a framed message (never empty) into the ring, or dropped when it is full.
    void PushPoll(sas::TSASMessage& message);
    bool ApplyParity(bool mark);
    bool WriteAll(const uint8_t* bytes, int n);
    bool Stopping() const { return mCloseRequested.load() || mStop.load(); }

    const TSASChannelSettings& mSettings;
    const std::atomic<bool>& mCloseRequested;
    std::atomic<int> mFd{-1};
    std::string mPortName;
    std::recursive_mutex mPortMutex;   // writes and parity changes
    std::atomic<bool> mMark{false};    // written with mPortMutex held
    std::atomic<bool> mParityRefused{false};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mReading{false};
    std::atomic<bool> mUp{false};
    std::atomic<int> mDropped{0};
    std::thread mReader;
    MyUtils::Semaphore mArrived;       // posted when a slot was filled
    std::array<Slot, kRingSize> mRing;
    int mWriteIndex = 0;               // reader thread only
    int mReadIndex = 0;                // channel thread only
    bool mBrokenReported = false;      // channel thread only
};
