// The link's thread and its four states: connect, poll ("stateWheelHostPoll"), command queue and
// reconnect; creation and destruction of a link; the link's settings.
#include "game/master/MasterLinkClient.h"

#include <XmlRpc.h>
#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/platform/TimeSource.h"
#include "game/master/MasterTransport.h"

using XmlRpc::XmlRpcValue;

namespace {

constexpr uint32_t kConnectPeriodMs = 2000;
constexpr uint32_t kPollPeriodMs = 51;
constexpr uint32_t kQueuePeriodMs = 100;
constexpr uint32_t kQueueGiveUpMs = 3000;
constexpr uint32_t kReconnectPeriodMs = 5000;
constexpr uint32_t kProbeGoodPeriodMs = 200;
constexpr uint32_t kReconnectedPeriodMs = 50;
constexpr int kProbesToReconnect = 10;   // the eleventh good probe in a row reconnects
constexpr double kPollTimeoutSeconds = 1.0;
// The thread sleeps until its state is due (a polling link until its next poll), but at most this
// long; under a clock that a test steps by hand it looks again soon.
constexpr uint32_t kMaxSleepMs = 1000;
constexpr uint32_t kMaxSleepSteppedClockMs = 60;

struct PollScratch : MasterLinkScratch {
    int gameStateInterval = 0;
    int holdBack = 0;
    int cylinderInterval = 0;
    bool credit = false;
    bool bet = false;
};

struct QueueScratch : MasterLinkScratch {
    uint32_t start = 0;
};

struct ReconnectScratch : MasterLinkScratch {
    uint16_t goodProbes = 0;
};

struct ConnectScratch : MasterLinkScratch {};

uint32_t Now() { return MyUtils::GetTicks(); }

void SetVerbosityOnce()
{
    // The library's verbosity is one process-wide value: set it once, before any link thread
    // runs, rather than from every link thread.
    static std::once_flag once;
    std::call_once(once, [] { XmlRpc::setVerbosity(0); });
}

bool Call(MasterLinkClient* c, const char* method, const XmlRpcValue& params, XmlRpcValue& result)
{
    return MasterCommand::StandardExecutor(c->client.get(), method, params, &result, kPollTimeoutSeconds) == 0;
}

void CopyIntervals(MasterLinkClient* c, PollScratch& s)
{
    std::lock_guard<std::mutex> lock(c->statusMutex);
    s.gameStateInterval = c->status.gameStatePollInterval;
    s.holdBack = c->status.replyHoldBack;
    s.cylinderInterval = c->status.cylinderPollInterval;
}

void PostDoorActions(uint8_t before, uint8_t after)
{
    static const char* const kNames[4][2] = {
        {"doorOpenCoupola", "doorCloseCoupola"},
        {"doorOpenBig", "doorCloseBig"},
        {"doorOpenSmall", "doorCloseSmall"},
        {"doorOpenLogic", "doorCloseLogic"},
    };
    if (before == after || !gApplication)
        return;
    for (int bit = 0; bit < 4; ++bit) {
        const bool was = before & (1u << bit);
        const bool is = after & (1u << bit);
        if (was != is)
            gApplication->PostAction(kNames[bit][is ? 0 : 1], nullptr, wsfwk_sdl2::AHT_ANY);
    }
}

// Logs what is wrong with the master's answers once per change, and once when they are whole again.
void NoteReplyProblem(MasterLinkClient* c, std::string problem)
{
    if (problem == c->replyProblem)
        return;
    if (problem.empty())
        Logf(LOG_INFO, 0, "whclient: [%s:%d] GetGameState answers are complete again", c->host.c_str(), c->port);
    else
        Logf(LOG_WARN, 0, "whclient: [%s:%d] GetGameState answer %s", c->host.c_str(), c->port, problem.c_str());
    c->replyProblem = std::move(problem);
}

// A reply the round cannot use (too short, or the phase, game id or winning number not an
// integer) is no answer: nothing of it is copied and the link's silence test goes on counting, so
// a master that keeps answering that way is treated as a silent one.
bool UsableOrNoted(MasterLinkClient* c, const XmlRpcValue& reply)
{
    const masterlink::GameStateVerdict verdict = masterlink::CheckGameStateReply(reply);
    if (verdict.IsUsable())
        return true;
    NoteReplyProblem(c, "not usable (" + masterlink::DescribeVerdict(verdict, reply) + "): taken as no answer");
    return false;
}

// Copies a usable reply into the snapshot (snapshot mutex held); what stopped the copy, if anything.
std::string ApplyReply(MasterLinkClient* c, const XmlRpcValue& reply)
{
    const int stopped = whclient_ParseGameState(c, reply);
    if (stopped < 0)
        return std::string();
    return "item " + std::to_string(stopped) + " of an unexpected type: it and the items after it keep their last values";
}

bool MakeClient(MasterLinkClient* c)
{
    try {
        c->client = masterlink::NewXmlRpcClient(c->host, c->port);
        return true;
    } catch (...) {
        c->client.reset();
        return false;
    }
}

// Milliseconds until the thread has something to do: the current state's next turn (one period
// after its last run; for the poll state its next poll), at the latest the silence test.
uint32_t SleepMs(MasterLinkClient* c, uint32_t lastRun)
{
    const uint32_t now = Now();
    auto until = [now](uint32_t tick) { return static_cast<int32_t>(tick - now); };
    int32_t wait = until(lastRun + c->statePeriod.load() + 1);
    const MasterLinkState state = c->state.load();
    if (state == &whclient_StatePoll && c->pollIdleUntil != 0)
        wait = std::max(wait, until(c->pollIdleUntil));
    if (state != &whclient_StateReconnect)
        wait = std::min(wait, until(c->lastAnswer.load() + MasterLinkClient::kSilenceLimitMs + 1));
    const int32_t cap = static_cast<int32_t>(MyUtils::IsRealTime() ? kMaxSleepMs : kMaxSleepSteppedClockMs);
    return static_cast<uint32_t>(std::clamp(wait, 1, cap));
}

// started: the time of creation, which counts as the thread's start (a thread that is scheduled
// late must not miss the clock steps made meanwhile).
void MainThread(MasterLinkClient* c, uint32_t started)
{
    pthread_setname_np(pthread_self(), "whclient:Main");
    c->mainThreadId.store(std::this_thread::get_id());
    uint32_t lastRun = started;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(c->mainMutex);
            if (c->mainStop)
                break;
            c->alive = true;
        }
        try {
            if (MyUtils::TimeElapsed(lastRun, c->statePeriod.load())) {
                if (MasterLinkState state = c->state.load())
                    state(c);
            }
            if (Now() - c->lastAnswer.load() > MasterLinkClient::kSilenceLimitMs &&
                c->state.load() != &whclient_StateReconnect) {
                c->scratch.reset();
                Log(0, 0, "whclient main Timeout occoured");
                whclient_SetState(c, &whclient_StateReconnect);
            }
        } catch (...) {
            // A turn that throws is dropped; the loop goes on.
        }
        std::unique_lock<std::mutex> lock(c->mainMutex);
        c->mainWake.wait_for(lock, std::chrono::milliseconds(SleepMs(c, lastRun)),
                             [c] { return c->mainStop || c->mainNudge; });
        if (c->mainNudge) {
            // Something changed for the poll state: it looks at its next turn.
            c->mainNudge = false;
            c->pollIdleUntil = 0;
        }
    }
}

void GuardThread(MasterLinkClient* c)
{
    pthread_setname_np(pthread_self(), "whclient:Guard");
    std::unique_lock<std::mutex> lock(c->guardMutex);
    while (!c->guardStop)
        c->guardWake.wait_for(lock, std::chrono::milliseconds(50));
}

} // namespace

// ---- the link object -------------------------------------------------------------------------

MasterLinkClient::MasterLinkClient(std::string h, int p) : host(std::move(h)), port(p) {}

MasterLinkClient::~MasterLinkClient() = default;

namespace masterlink {

void Say(const MasterLinkClient* c, const char* level, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::printf("%s: [%s:%d]: %s", level, c->host.c_str(), c->port, text);
    std::fflush(stdout);
}

void Nudge(MasterLinkClient* c)
{
    {
        std::lock_guard<std::mutex> lock(c->mainMutex);
        c->mainNudge = true;
    }
    c->mainWake.notify_all();
}

} // namespace masterlink

using masterlink::Say;

MasterLinkClient* whclient_Create(const char* host, int port, bool withGuard)
{
    if (!host || port <= 1023)
        return nullptr;
    MasterLinkClient* c = nullptr;
    try {
        SetVerbosityOnce();
        c = new MasterLinkClient(host, port);
        c->state.store(&whclient_StateConnect);
        c->previousState.store(nullptr);
        c->statePeriod.store(100);
        const uint32_t started = Now();
        c->lastAnswer.store(started);
        // Fields the link thread shares are set before it starts.
        c->hasGuard = withGuard;
        c->alive = withGuard;
        try {
            c->mainThread = std::thread(MainThread, c, started);
            Say(c, "Important", "Thread started\n");
        } catch (...) {
            Say(c, "Error", "Error creating thread\n");
        }
        if (withGuard) {
            try {
                c->guardThread = std::thread(GuardThread, c);
                Say(c, "Important", "Guard Thread started\n");
            } catch (...) {
                Say(c, "Error", "Error creating guard thread\n");
            }
        } else {
            Say(c, "Normal", "Guard Thread disabled in configuration\n");
        }
        return c;
    } catch (...) {
        if (c) {
            whclient_Destroy(c);
        }
        return nullptr;
    }
}

void whclient_Destroy(MasterLinkClient* c)
{
    if (!c)
        return;
    try {
        if (c->guardThread.joinable()) {
            Say(c, "Normal", "Waiting for guard thread to finish\n");
            {
                std::lock_guard<std::mutex> lock(c->guardMutex);
                c->guardStop = true;
            }
            c->guardWake.notify_all();
            c->guardThread.join();
            Say(c, "Normal", "Guard thread terminated\n");
        }
        if (c->mainThread.joinable()) {
            Say(c, "Normal", "Waiting for main thread to finish\n");
            {
                std::lock_guard<std::mutex> lock(c->mainMutex);
                c->mainStop = true;
            }
            c->mainWake.notify_all();
            c->mainThread.join();
            Say(c, "Normal", "Main thread terminated\n");
        }
    } catch (...) {
    }
    delete c;
}

// ---- settings --------------------------------------------------------------------------------

namespace {

template <class F>
int WithStatus(MasterLinkClient* c, F f)
{
    if (!c)
        return -1;
    try {
        std::lock_guard<std::mutex> lock(c->statusMutex);
        f(c->status);
        return 0;
    } catch (...) {
        return -1;
    }
}

} // namespace

int whclient_SetPollInterval(MasterLinkClient* c, int ms)
{
    const int r = WithStatus(c, [ms](MasterLinkStatus& s) { s.gameStatePollInterval = ms; });
    if (r == 0)
        masterlink::Nudge(c);
    return r;
}

int whclient_SetCylinderPollInterval(MasterLinkClient* c, int ms)
{
    const int r = WithStatus(c, [ms](MasterLinkStatus& s) { s.cylinderPollInterval = ms; });
    if (r == 0)
        masterlink::Nudge(c);
    return r;
}

int whclient_SetReplyDelay(MasterLinkClient* c, int ms)
{
    return WithStatus(c, [ms](MasterLinkStatus& s) { s.replyHoldBack = ms; });
}

int whclient_SetBetChangedFlag(MasterLinkClient* c)
{
    return WithStatus(c, [](MasterLinkStatus& s) { s.betFlag = true; });
}

int whclient_SetCreditChangedFlag(MasterLinkClient* c)
{
    return WithStatus(c, [](MasterLinkStatus& s) { s.creditFlag = true; });
}

int whclient_GetReplyItemCount(MasterLinkClient* c)
{
    int count = -1;
    WithStatus(c, [&count](MasterLinkStatus& s) { count = s.replyItemCount; });
    return count;
}

bool whclient_IsConnected(MasterLinkClient* c)
{
    bool connected = false;
    WithStatus(c, [&connected](MasterLinkStatus& s) { connected = s.connected; });
    return connected;
}

void whclient_SetState(MasterLinkClient* c, MasterLinkState state)
{
    if (!c || !state)
        return;
    c->previousState.store(c->state.load());
    c->state.store(state);
}

int whclient_PreviousState(MasterLinkClient* c)
{
    if (!c)
        return -1;
    const MasterLinkState previous = c->previousState.load();
    if (!previous || c->state.load() == previous)
        return -1;
    c->state.store(previous);
    return 0;
}

MasterLinkState whclient_GetState(MasterLinkClient* c)
{
    return c ? c->state.load() : nullptr;
}

const std::string& whclient_GetHost(MasterLinkClient* c)
{
    static const std::string empty;
    return c ? c->host : empty;
}

int whclient_GetPort(MasterLinkClient* c)
{
    return c ? c->port : -1;
}

int whclient_GetQueueLength(MasterLinkClient* c)
{
    if (!c)
        return -1;
    std::lock_guard<std::mutex> lock(c->queueMutex);
    return static_cast<int>(c->queue.size());
}

// ---- states (link thread) ------------------------------------------------------------------

int whclient_StateConnect(MasterLinkClient* c)
{
    if (!dynamic_cast<ConnectScratch*>(c->scratch.get())) {
        c->scratch = std::make_unique<ConnectScratch>();
        c->statePeriod.store(kConnectPeriodMs);
    }
    Say(c, "Normal", "Connecting...");
    if (!c->client && !MakeClient(c)) {
        c->lastAnswer.store(Now());
        Say(c, "Error", "FAILED\n");
        return -1;
    }
    Say(c, "Normal", "OK!\n");
    c->scratch.reset();
    whclient_SetState(c, &whclient_StatePoll);
    c->lastAnswer.store(Now());
    return 0;
}

int whclient_StatePoll(MasterLinkClient* c)
{
    auto* s = dynamic_cast<PollScratch*>(c->scratch.get());
    if (!s) {
        c->statePeriod.store(kPollPeriodMs);
        auto fresh = std::make_unique<PollScratch>();
        s = fresh.get();
        c->scratch = std::move(fresh);
        c->lastGameStatePoll = 0;
        c->lastCylinderPoll = 0;
    }
    CopyIntervals(c, *s);

    if (s->gameStateInterval != 0 &&
        MyUtils::TimeElapsed(c->lastGameStatePoll, static_cast<uint32_t>(s->gameStateInterval))) {
        {
            // A flag raised while the call runs goes with the next poll.
            std::lock_guard<std::mutex> lock(c->statusMutex);
            s->credit = c->status.creditFlag;
            s->bet = c->status.betFlag;
            c->status.creditFlag = false;
            c->status.betFlag = false;
        }
        XmlRpcValue reply;
        if (Call(c, "GetGameState", XmlRpcValue(2 * int(s->credit) + int(s->bet)), reply) &&
            UsableOrNoted(c, reply)) {
            const uint32_t now = Now();
            c->lastAnswer.store(now);
            uint8_t before, after;
            std::optional<std::string> problem;   // of the reply applied last, when one was
            {
                std::lock_guard<std::mutex> lock(c->snapshotMutex);
                before = c->snapshot.doorBits;
                if (s->holdBack == 0) {
                    problem = ApplyReply(c, reply);
                } else {
                    c->heldBack.emplace_back(now, reply);
                    while (!c->heldBack.empty() &&
                           now - c->heldBack.front().first >= static_cast<uint32_t>(s->holdBack)) {
                        problem = ApplyReply(c, c->heldBack.front().second);
                        c->heldBack.pop_front();
                    }
                }
                after = c->snapshot.doorBits;
            }
            if (problem)
                NoteReplyProblem(c, std::move(*problem));
            PostDoorActions(before, after);
            CopyIntervals(c, *s);
            std::lock_guard<std::mutex> lock(c->statusMutex);
            c->status.connected = true;
            c->status.replyItemCount = reply.size();
        }
        // A failed poll changes nothing; the silence test of the thread deals with it.
    }

    if (s->cylinderInterval != 0 &&
        MyUtils::TimeElapsed(c->lastCylinderPoll, static_cast<uint32_t>(s->cylinderInterval))) {
        XmlRpcValue reply;
        if (Call(c, "GetCylinderState", XmlRpcValue(), reply)) {
            c->lastAnswer.store(Now());
            {
                std::lock_guard<std::mutex> lock(c->cylinderMutex);
                masterlink::ParseCylinderState(c->cylinder, reply);
            }
            CopyIntervals(c, *s);
            std::lock_guard<std::mutex> lock(c->statusMutex);
            c->status.connected = true;
        } else {
            Log(0, 0, "whclient: XMLRPC GetCylinderState() request failed.");
        }
    }

    // A link told not to poll never falls silent.
    if (s->gameStateInterval == 0 && s->cylinderInterval == 0)
        c->lastAnswer.store(Now());

    bool empty;
    {
        std::lock_guard<std::mutex> lock(c->queueMutex);
        empty = c->queue.empty();
    }
    if (!empty) {
        c->pollIdleUntil = 0;
        c->scratch.reset();
        whclient_SetState(c, &whclient_StateCommandQueue);
        return 0;
    }
    // Nothing to do before the next poll is due (a queued command wakes the thread sooner).
    const uint32_t now = Now();
    uint32_t next = now + kMaxSleepMs;
    auto earlier = [&](uint32_t stamp, int interval) {
        if (interval <= 0)
            return;
        const uint32_t due = stamp + static_cast<uint32_t>(interval) + 1;
        if (static_cast<int32_t>(due - next) < 0)
            next = due;
    };
    earlier(c->lastGameStatePoll, s->gameStateInterval);
    earlier(c->lastCylinderPoll, s->cylinderInterval);
    c->pollIdleUntil = next;
    return 0;
}

int whclient_StateCommandQueue(MasterLinkClient* c)
{
    auto* s = dynamic_cast<QueueScratch*>(c->scratch.get());
    if (!s) {
        c->statePeriod.store(kQueuePeriodMs);
        auto fresh = std::make_unique<QueueScratch>();
        fresh->start = Now();
        s = fresh.get();
        c->scratch = std::move(fresh);
    }
    MasterCommandPtr front;
    {
        std::lock_guard<std::mutex> lock(c->queueMutex);
        if (!c->queue.empty())
            front = c->queue.front();
    }
    auto removeFront = [c, &front] {
        std::lock_guard<std::mutex> lock(c->queueMutex);
        if (!c->queue.empty() && c->queue.front() == front)
            c->queue.pop_front();
    };

    if (!front) {
        bool empty;
        {
            std::lock_guard<std::mutex> lock(c->queueMutex);
            if (!c->queue.empty() && !c->queue.front())
                c->queue.pop_front();
            empty = c->queue.empty();
        }
        if (empty) {
            Log(0, 0, "whclient: command queue empty. Going into stateWheelHostPoll.");
            c->lastAnswer.store(Now());
            c->scratch.reset();
            whclient_SetState(c, &whclient_StatePoll);
        }
        return 0;
    }

    const int result = front->Execute(c->client.get());
    if (result >= 0) {
        // Only a command the master carried out is an answer. One whose last try failed too is
        // none: a master that is gone must not seem alive to the silence test because commands
        // keep coming (the operator menu queues one a second while it is open).
        if (front->IsDone())
            c->lastAnswer.store(Now());
        removeFront();
        c->scratch.reset();
        whclient_SetState(c, &whclient_StatePoll);
        return 0;
    }
    if (Now() - s->start <= kQueueGiveUpMs)
        return 0;   // the next try follows one state period later
    // Given up without an answer: the silence goes on counting from the last answer.
    c->scratch.reset();
    // The method name only: a call may carry the access code.
    Logf(0, 0, "whclient: command '%s' failed.", front->GetMethod().c_str());
    // Given up: out of the queue. Whoever still holds the command (a waiting caller) frees it.
    removeFront();
    whclient_PreviousState(c);
    return 0;
}

int whclient_StateReconnect(MasterLinkClient* c)
{
    auto* s = dynamic_cast<ReconnectScratch*>(c->scratch.get());
    if (!s) {
        Log(0, 0, "whclient: Communication error!");
        c->statePeriod.store(kReconnectPeriodMs);
        c->scratch = std::make_unique<ReconnectScratch>();
        {
            std::lock_guard<std::mutex> lock(c->statusMutex);
            c->status.connected = false;
        }
        std::lock_guard<std::mutex> lock(c->snapshotMutex);
        c->snapshot.phase = MasterPhase::kLinkLost;
        return 0;
    }
    c->lastAnswer.store(Now());
    Say(c, "Normal", "Connecting...");
    if (c->client) {
        try {
            c->client->close();
        } catch (...) {
        }
        c->client.reset();
    }
    if (!MakeClient(c)) {
        Say(c, "Error", "FAILED\n");
        return -1;
    }
    Say(c, "Debug", "OK, Trying to communicate...\n");

    XmlRpcValue reply;
    if (Call(c, "GetGameState", XmlRpcValue(), reply) && UsableOrNoted(c, reply)) {
        c->statePeriod.store(kProbeGoodPeriodMs);
        ++s->goodProbes;
        c->errorCount = 0;
        Say(c, "Debug", "%d. response ok.\n", int(s->goodProbes));
    } else {
        c->statePeriod.store(kReconnectPeriodMs);
        s->goodProbes = 0;
        Say(c, "Error", "Error\n");
        ++c->errorCount;
    }
    if (s->goodProbes > kProbesToReconnect) {
        c->lastAnswer.store(Now());
        c->statePeriod.store(kReconnectedPeriodMs);
        Log(0, 0, "whclient: Communication OK!");
        {
            std::lock_guard<std::mutex> lock(c->statusMutex);
            c->status.connected = true;
        }
        c->scratch.reset();
        whclient_SetState(c, &whclient_StatePoll);
    }
    return 0;
}

int whclient_PushEvent(int32_t code, void* data1, void* data2)
{
    SDL_Event event{};
    event.type = 0x8000;
    event.user.code = code;
    event.user.data1 = data1;
    event.user.data2 = data2;
    return SDL_PushEvent(&event);
}
