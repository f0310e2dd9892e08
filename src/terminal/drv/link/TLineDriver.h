#pragma once
// The thread and link of a stand-in driver: it opens its port through the serial seam, runs one
// thread that speaks our line format (drv/line/DeviceLine.h) with the device, sends the queued
// requests one at a time (each answered by "ACK" or "NAK" before the next goes), polls the device
// with "POLL" while nothing else is outstanding, and counts the link as down when the device has
// been silent for a while. Received lines go to the concrete driver on the driver thread; a
// malformed line is dropped with a log line and the driver goes on.
//
// Threads: Start, Stop, Queue and the getters from any thread; OnLine, OnLinkUp and OnLinkDown on
// the driver thread. The concrete driver keeps its device status under mStatusMutex.
#include "drv/line/DeviceLine.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace drvlink {

// The link's pace, shared by every stand-in driver (tests and tools may lengthen the silence).
struct LinkTiming {
    std::atomic<unsigned> pollMs{100};      // a "POLL" this often while nothing is outstanding
    std::atomic<unsigned> silenceMs{1500};  // the link is down after this long without a line
    std::atomic<unsigned> probeMs{400};     // "AUTO": how long a candidate port may take to answer
};
LinkTiming& Timing();

// The candidate ports of "AUTO" for the printers, validators and the counters/switches board.
const std::vector<std::string>& SerialScanList();

class TLineDriver {
public:
    static constexpr size_t kMaxQueued = 1000;

    // name prefixes the log lines ("GEN2", "ID003", ...); kind is what the device answers to "HELLO".
    TLineDriver(std::string name, std::string kind);
    virtual ~TLineDriver();
    TLineDriver(const TLineDriver&) = delete;
    TLineDriver& operator=(const TLineDriver&) = delete;

    // Opens the port ("AUTO"/"auto": the first candidate whose device answers "HELLO <kind>"),
    // then starts the thread. False, with a log line, when no port could be opened.
    bool Start(const std::string& port, int baud, const std::vector<std::string>& autoList);
    // Stops and joins the thread and closes the port. Derived destructors call it first.
    void Stop();

    const std::string& GetName() const { return mName; }
    std::string GetPort() const;
    bool IsRunning() const { return mRunning.load(); }
    bool IsLinkUp() const { return mLinkUp.load(); }
    // Queues a request: 0, or -3 when more than kMaxQueued already wait (always: queued anyway).
    int Queue(devline::Line line, bool always = false);
    size_t QueuedCount() const;

protected:
    // Driver thread: a line from the device other than ACK, NAK and HELLO.
    virtual void OnLine(const devline::Line& line) = 0;
    virtual void OnLinkUp() {}
    virtual void OnLinkDown() {}
    // Pushes a device event through the sink in force.
    static void Push(int32_t code, intptr_t data1 = 0, intptr_t data2 = 0);

    mutable std::mutex mStatusMutex;

private:
    int OpenProbed(const std::string& port, int baud, bool probe);
    void Run();
    bool WriteLine(const std::string& bytes);
    void HandleBytes(const char* data, size_t size);
    void SetLinkDown(const char* why);
    void Wake();

    const std::string mName;
    const std::string mKind;
    int mFd = -1;
    int mWake[2] = {-1, -1};
    std::string mPort;   // under mQueueMutex after Start
    std::thread mThread;
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mStopping{false};
    std::atomic<bool> mLinkUp{false};
    mutable std::mutex mQueueMutex;
    std::deque<devline::Line> mQueue;
    // Driver thread only.
    devline::LineSplitter mSplitter;
    bool mOutstanding = false;
    std::string mOutstandingWord;
};

} // namespace drvlink
