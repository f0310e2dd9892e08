#pragma once
// The inside of one master link (one per wheel): its thread, states, command queue, the copies
// of the master's answers and their locks. Only the master-link sources include this header;
// the rest of the station uses the whclient_ functions of MasterLink.h with an opaque pointer.
//
// Threads: "whclient:Main" alone talks to the master and alone runs the states (it owns the
// XML-RPC client, the state scratch, the state period and the poll times). Every other field is
// shared and guarded as noted. The link thread never holds two of these mutexes at once; a
// waiting caller takes the queue mutex and, inside it, a command's mutex, never the reverse.
#include <XmlRpcValue.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "game/master/MasterCommand.h"
#include "game/master/MasterGameState.h"
#include "game/master/MasterLink.h"

namespace XmlRpc {
class XmlRpcClient;
}

// Data that a state creates on its first run and frees when it hands over.
struct MasterLinkScratch {
    virtual ~MasterLinkScratch() = default;
};

// What the link reports about itself (guarded by the status mutex).
struct MasterLinkStatus {
    bool connected = false;
    int cylinderPollInterval = 0;    // ms; 0: "GetCylinderState" is not polled
    int gameStatePollInterval = 250; // ms; 0: "GetGameState" is not polled
    int replyHoldBack = 0;           // ms; 0: each reply is applied at once
    int replyItemCount = 0;
    bool creditFlag = false;         // one-shot, sent with the next poll
    bool betFlag = false;            // one-shot, sent with the next poll
};

struct MasterLinkClient {
    static constexpr size_t kMaxQueued = 100;
    static constexpr uint32_t kSilenceLimitMs = 5000;

    MasterLinkClient(std::string host, int port);
    ~MasterLinkClient();

    // ---- states (link thread) ----
    std::atomic<MasterLinkState> state{nullptr};
    std::atomic<MasterLinkState> previousState{nullptr};
    std::unique_ptr<MasterLinkScratch> scratch;
    std::atomic<uint32_t> statePeriod{100};
    std::atomic<uint32_t> lastAnswer{0};
    uint32_t lastGameStatePoll = 0;
    uint32_t lastCylinderPoll = 0;
    // The poll state has nothing to do before this tick (0: no such hint): the thread sleeps until
    // then instead of waking every state period.
    uint32_t pollIdleUntil = 0;
    std::unique_ptr<XmlRpc::XmlRpcClient> client;
    int errorCount = 0;
    // What is wrong with the master's "GetGameState" answers ("" while nothing), logged once per
    // change.
    std::string replyProblem;

    // ---- threads ----
    std::thread mainThread;
    std::atomic<std::thread::id> mainThreadId{};
    std::mutex mainMutex;                 // guards mainStop, mainNudge and alive
    std::condition_variable mainWake;     // wakes the thread early: asked to stop, or a command queued
    bool mainStop = false;
    bool mainNudge = false;
    bool alive = false;
    bool hasGuard = false;
    std::thread guardThread;
    std::mutex guardMutex;                // guards guardStop
    std::condition_variable guardWake;
    bool guardStop = false;

    // ---- command queue ----
    std::mutex queueMutex;
    std::deque<MasterCommandPtr> queue;

    // ---- the master's answers ----
    std::mutex snapshotMutex;             // guards snapshot and heldBack
    MasterGameState snapshot;
    std::deque<std::pair<uint32_t, XmlRpc::XmlRpcValue>> heldBack;
    std::mutex cylinderMutex;
    MasterCylinderState cylinder;
    std::mutex statusMutex;
    MasterLinkStatus status;

    const std::string host;
    const int port;
};

namespace masterlink {

// Standard-output lines of the link: level word, host and port first.
void Say(const MasterLinkClient* c, const char* level, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Wakes the link thread at once (a command was queued, a poll interval changed).
void Nudge(MasterLinkClient* c);

// Queues a command, unless 100 are already waiting. 0 queued, -2 queue full, -1 exception.
int Enqueue(MasterLinkClient* c, const MasterCommandPtr& command);

enum class WaitOutcome { Done, TimedOut, QueueFull, Error };
// Queues the command for a caller that waits for it: checks its done flag every pollMs until
// waitMs (time seam) have passed or it failed. A command that is still queued or running when
// the caller gives up is left to the link thread (marked auto-delete).
WaitOutcome SubmitAndWait(MasterLinkClient* c, const MasterCommandPtr& command, uint32_t waitMs, uint32_t pollMs);

// The master's access code for the privileged methods (see whclient_SetAccessCode).
std::string AccessCode();

} // namespace masterlink
