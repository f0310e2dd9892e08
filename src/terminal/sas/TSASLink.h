#pragma once
// The byte layer of the casino host's SAS line ("SASLink"): opens the port through the serial-port
// seam, reads bytes on a thread of its own, cuts them into polls and queues them in a ring of 64,
// hands them to the channel one at a time, writes answers, and notices when the host has gone
// silent (it then chirps: the station's address with the wake-up bit, every 200 ms).
//
// Framing (sas::TSASFramer): on a line that carries the ninth bit, the port is set to SPACE parity
// with parity errors marked, so every byte the host sends with the wake-up bit arrives marked and
// starts a poll; a poll cut short by the next one is dropped, and bytes between polls are noise.
// A pseudo-terminal (or an adapter without stick parity) carries no ninth bit: there a poll is
// complete at its length (the poll table's, or the length byte's for variable polls) and whatever
// else arrived is closed by 30 ms without a byte. Which one a port gets is found when it opens: the
// parity settings stick on a real line and not on a pseudo-terminal.
//
// Answers go out with SPACE parity, a chirp with MARK; the port returns to SPACE as soon as the
// chirp has drained, so the first answer after a chirp is not held back. A port that refuses the
// parity change (a pseudo-terminal does) is logged once and used as it is.
//
// The ring keeps the 64 newest messages: when the channel falls behind (a burst of line noise
// framed into many short messages) the oldest waiting ones go, counted and logged once per burst,
// so what the host sends after the burst is still there to be answered.
//
// Threads: the reader thread ("SASLink") writes the ring, the channel thread reads it and does
// every write. Both run in the latency class where the system allows it: the host drops an answer
// that comes later than its window, whatever else the machine is doing.
#include "fwk/base/Semaphore.h"
#include "sas/TSASTimer.h"
#include "sas/protocol/TSASMessage.h"

#include <atomic>
#include <cstdint>
#include <deque>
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
    // How polls are cut out of the line: Auto frames on the wake-up bit when the port carries it
    // (a real line) and by length and gap otherwise (a pseudo-terminal). WakeUp frames on the bit
    // whatever the port: a host on a pseudo-terminal then sends each marked byte as a port that
    // marks parity errors delivers it (0xFF 0x00 byte; a plain 0xFF as 0xFF 0xFF).
    enum class Framing { Auto, WakeUp, Gap };
    Framing framing = Framing::Auto;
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

    // Messages dropped because the ring was full (the oldest first); parity changes the port
    // refused.
    int DroppedPolls() const { return mDropped.load(); }
    // Messages waiting for the channel.
    size_t Waiting()
    {
        std::lock_guard<std::mutex> lock(mRingMutex);
        return mRing.size();
    }
    // Nothing is being framed and nothing waits: what came has all been handed to the channel.
    bool IsSettled() { return !mFraming.load() && Waiting() == 0; }
    // The port frames on the wake-up bit (decided when it opened).
    bool FramesOnWakeUp() const { return mWakeUpFraming.load(); }
    // Wake-up framing: messages a wake-up byte broke off, bytes heard between messages.
    uint32_t BrokenPolls() const { return mBrokenPolls.load(); }
    uint32_t NoiseBytes() const { return mNoiseBytes.load(); }
    bool ParityRefused() const { return mParityRefused.load(); }
    // The reader has settled and takes bytes (what came before was discarded).
    bool IsReading() const { return mReading.load(); }
    // The wake-up bit as applied to the port now (MARK true).
    bool MarkApplied() const { return mMark; }

private:
    void ReaderLoop();
    // Reader thread: a framed message (never empty) into the ring; a full ring drops its oldest.
    void PushPoll(sas::TSASMessage& message);
    // Reader thread: the burst of drops logged once, with its count.
    void ReportDrops();
    // Sets the line settings; true when the port kept them as asked.
    bool ApplyLine(bool mark);
    bool ApplyParity(bool mark);
    bool WriteAll(const uint8_t* bytes, int n);
    bool Stopping() const { return mCloseRequested.load() || mStop.load(); }

    const TSASChannelSettings& mSettings;
    const std::atomic<bool>& mCloseRequested;
    std::atomic<int> mFd{-1};
    std::string mPortName;
    std::recursive_mutex mPortMutex;   // writes and parity changes
    std::atomic<bool> mMark{false};    // written with mPortMutex held
    bool mMarking = false;             // parity errors marked on input (with mPortMutex held)
    std::atomic<bool> mWakeUpFraming{false};
    std::atomic<bool> mParityRefused{false};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mReading{false};
    std::atomic<bool> mFraming{false};   // the reader holds part of a message
    std::atomic<bool> mUp{false};
    std::atomic<int> mDropped{0};
    std::atomic<uint32_t> mBrokenPolls{0}, mNoiseBytes{0};
    std::thread mReader;
    MyUtils::Semaphore mArrived;       // posted when a message was queued
    std::mutex mRingMutex;             // one message in or out at a time
    std::deque<sas::TSASMessage> mRing;
    int mBurstDropped = 0;             // reader thread only
    sas::TSASMessage mLastDropped;     // reader thread only
    bool mBrokenReported = false;      // channel thread only
};
