#pragma once
// A TCP forwarder of our own between the station and a server on loopback, for tests that take
// the database (or any other peer) away at an exact point without stopping it.
//
// Use:
//   #include "support/db/TcpForwarder.h"                      // link station_test_db
//
//   stationtest::TcpForwarder link(3050);      // listens on 127.0.0.1:<free port>
//   mgr->server = link.Server();              // "127.0.0.1/<port>": connect through the link
//   ...
//   link.ResetAll();                          // every live connection reset (RST) on both sides
//   link.LoseNextReply();                     // the next answer of the server is dropped and the
//                                             // connection reset: the request reached the server
//   link.SetMode(TcpForwarder::Mode::Silent); // nothing moves; new connections are held
//   link.SetMode(TcpForwarder::Mode::Pass);   // back to normal (held bytes are delivered)
//
// Every call returns once the forwarder's thread has carried it out. Nothing here knows the
// protocol on the wire; exact points in a conversation come from the test itself (a task that
// cuts the link from inside, or the next request / the next answer after an arming call).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stationtest {

class TcpForwarder {
public:
    enum class Mode {
        Pass,     // bytes flow both ways (after the latency, when one is set)
        Silent,   // nothing is read from either side; new connections are accepted and held
        Refuse,   // new connections are reset as soon as they are accepted; live ones keep flowing
    };

    // The port of the local Firebird server the tests use (STATION_FB_PORT, 3050 by default).
    static int LocalFirebirdPort();

    // Forwards every connection made to Port() to targetHost:targetPort.
    explicit TcpForwarder(int targetPort, const std::string& targetHost = "127.0.0.1");
    ~TcpForwarder();
    TcpForwarder(const TcpForwarder&) = delete;
    TcpForwarder& operator=(const TcpForwarder&) = delete;

    int Port() const { return mPort; }
    // The Firebird server text for this link: "127.0.0.1/<port>".
    std::string Server() const;

    void SetMode(Mode mode);
    Mode GetMode() const;
    // Each chunk is delivered this long after it arrived, in both directions (0: at once).
    void SetLatencyMs(unsigned ms);

    // Resets (RST) both sides of every live connection.
    void ResetAll();
    // Closes both sides of every live connection in order (FIN).
    void CloseAll();
    // Arms a cut: the next bytes the client side sends are dropped and that connection reset, so
    // the request never reaches the server.
    void CutOnNextRequest();
    // Arms a cut: requests still pass, and the next bytes the server sends back are dropped and
    // that connection reset, so the request reached the server and its answer is lost.
    void LoseNextReply();

    // Connections accepted so far, and those still open.
    uint64_t Accepted() const;
    size_t LiveLinks() const;

private:
    struct Chunk {
        std::string bytes;
        int64_t dueMs = 0;
    };
    struct Side {
        int fd = -1;
        std::deque<Chunk> inbound;   // read from this side, waiting for the latency
        std::string outbound;        // to be written to this side
        bool readClosed = false;     // EOF seen on this side
        bool shutSent = false;       // our write half towards this side is shut
    };
    struct Link {
        Side client;
        Side server;
        bool dead = false;
    };
    enum class Arm { None, CutRequest, LoseReply };

    void Loop();
    void Wake();
    // Runs fn on the forwarder's thread and waits for it.
    void Run(std::function<void()> fn);
    void Accept();
    bool ConnectUpstream(Link& link);
    void Pump(Link& link, Side& from, Side& to, bool fromClient, short revents, int64_t nowMs);
    void Flush(Link& link, Side& to);
    void Kill(Link& link, bool reset);
    static int64_t NowMs();

    const std::string mTargetHost;
    const int mTargetPort;
    int mListenFd = -1;
    int mPort = 0;
    int mWakeFd = -1;

    mutable std::mutex mMutex;   // guards the fields below and the hand-over of Run calls
    std::condition_variable mDone;
    std::vector<std::function<void()>> mCalls;
    uint64_t mCallsQueued = 0;
    uint64_t mCallsDone = 0;
    bool mStop = false;
    Mode mMode = Mode::Pass;
    unsigned mLatencyMs = 0;
    Arm mArm = Arm::None;

    // Forwarder thread only.
    std::vector<std::unique_ptr<Link>> mLinks;
    std::atomic<uint64_t> mAccepted{0};
    std::atomic<size_t> mLive{0};

    std::thread mThread;
};

} // namespace stationtest
