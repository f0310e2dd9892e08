#pragma once
// A device peer on a pty pair for a driver test: the station's driver opens the far end (Path()),
// a reader thread of the test binary feeds what the driver writes to the peer (support/drv/peers/)
// and writes each reply in one write(). Faults are queued for the next replies: garbage before a
// reply, a reply split in two writes, a corrupted reply, a late reply, no reply. Unplug closes the
// near end (the driver's reads and writes fail); Replug makes a new pty with a new path, which a
// test offers through PtyCandidates (the "AUTO" candidate list of the serial-port opener).
//
// Every exchange is logged with its time since the start: Log(), and SentCount() to wait on.
//
//   drvpeers::Id003Peer device;
//   stationtest::PtyPeer pty(device);
//   config.port = pty.Path();
//   pty.CorruptNext();              // the next reply's check is wrong
#include "support/drv/peers/BytePeer.h"

#include "fwk/platform/SerialPort.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stationtest {

class PtyPeer {
public:
    explicit PtyPeer(drvpeers::IBytePeer& peer);
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    // The station's end ("/dev/pts/N").
    std::string Path() const;

    void GarbageBeforeNext(std::vector<uint8_t> bytes);
    void SplitNext(unsigned pauseMs);
    void CorruptNext(unsigned lateMs = 0);   // the last byte of the next reply flipped; sent lateMs late
    void DelayNext(unsigned ms);
    void DropNext();
    // No reply at all while set (requests are still taken and logged).
    void SetSilent(bool silent);

    // Unsolicited bytes, in one write.
    void Write(const std::vector<uint8_t>& bytes);

    void Unplug();
    // A new pty; its path is the new Path().
    void Replug();

    struct Entry {
        int64_t ms = 0;        // since the peer started
        bool fromHost = false;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> Log() const;
    // How many reads from the host so far.
    size_t HostReads() const;

private:
    enum class FaultKind { Garbage, Split, Corrupt, Delay, Drop };
    struct Fault {
        FaultKind kind;
        unsigned ms = 0;
        std::vector<uint8_t> bytes;
    };
    void Open();
    void Run();
    void Reply(int fd, std::vector<uint8_t> reply);
    void Note(bool fromHost, const uint8_t* data, size_t size);
    static void WriteAll(int fd, const uint8_t* data, size_t size);

    drvpeers::IBytePeer& mPeer;
    const int64_t mStart;
    mutable std::mutex mIoMutex;     // the master descriptor; held by the reader around each read and reply
    int mMaster = -1;
    std::string mPath;
    mutable std::mutex mMutex;       // faults and log
    std::deque<Fault> mFaults;
    std::vector<Entry> mLog;
    size_t mHostReads = 0;
    std::atomic<bool> mSilent{false};
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// A serial-port opener for a test's lifetime: the real opener's checks and opening, with the
// "AUTO" candidate list the test sets (the real one reads it from the environment).
class PtyCandidates : public MyUtils::ISerialPortOpener {
public:
    explicit PtyCandidates(std::vector<std::string> ports = {});
    ~PtyCandidates() override;
    PtyCandidates(const PtyCandidates&) = delete;
    PtyCandidates& operator=(const PtyCandidates&) = delete;

    void Set(std::vector<std::string> ports);
    int Open(const std::string& path, int baud, std::string* error) override;
    std::vector<std::string> AutoPorts(const std::vector<std::string>& driverList) override;
    // How many times a port was opened (through this opener).
    int Opens(const std::string& path) const;

private:
    MyUtils::ISerialPortOpener& mReal;
    mutable std::mutex mMutex;
    std::vector<std::string> mPorts;
    std::vector<std::string> mOpened;
};

} // namespace stationtest
