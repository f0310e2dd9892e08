/*
 * Relays TCP connections from a loopback port of its own to a target server, with one thread doing
 * all the socket work in a poll loop. A chunk read from one side waits in that side's inbound
 * queue until it is due, moves to the other side's outbound text and is sent from there. The
 * public calls that change or read the mode, latency, arming or links queue a function through
 * Run, and the loop carries it out at the head of a round. Link state therefore needs no lock; the
 * mutex covers only the call queue, its counters and the stop flag.
 */
#include "support/db/TcpForwarder.h"

#include "support/fwk/WaitFor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace stationtest {
namespace {

void SetNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

// Closes with an RST instead of an orderly FIN.
void CloseWithReset(int fd)
{
    // Lingering on with a time of 0 makes close drop unsent data and send the RST.
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(fd);
}

} // namespace

TcpForwarder::TcpForwarder(int targetPort, const std::string& targetHost)
    : mTargetHost(targetHost), mTargetPort(targetPort)
{
    mListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(mListenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one.
    a.sin_port = 0;
    if (bind(mListenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(mListenFd, 64) != 0)
        throw std::runtime_error("TcpForwarder: cannot listen on loopback");
    socklen_t len = sizeof a;
    getsockname(mListenFd, reinterpret_cast<sockaddr*>(&a), &len);
    mPort = ntohs(a.sin_port);
    // Accept takes connections until the socket has none left, so the listener must not block
    // there.
    SetNonBlocking(mListenFd);
    mWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Started last: the loop uses both descriptors from its first round.
    mThread = std::thread(&TcpForwarder::Loop, this);
}

TcpForwarder::~TcpForwarder()
{
    {
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    Wake();
    // The links belong to the thread, so they may be touched here only after it has ended.
    mThread.join();
    for (auto& link : mLinks) Kill(*link, false);
    close(mListenFd);
    close(mWakeFd);
}

int TcpForwarder::LocalFirebirdPort()
{
    const char* port = std::getenv("STATION_FB_PORT");
    return (port && *port) ? std::atoi(port) : 3050;
}

std::string TcpForwarder::Server() const
{
    return "127.0.0.1/" + std::to_string(mPort);
}

// The steady clock does not follow changes of the system time, so due times keep their distance.
int64_t TcpForwarder::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The eventfd keeps its count until read, so a wake sent before the thread reaches poll still ends
// that poll.
void TcpForwarder::Wake()
{
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(mWakeFd, &one, sizeof one);
}

// Must not be called from the forwarder's own thread, which would wait for itself. Functions may
// capture the caller's locals by reference, because the caller stays here until they have run.
void TcpForwarder::Run(std::function<void()> fn)
{
    std::unique_lock lock(mMutex);
    mCalls.push_back(std::move(fn));
    // Calls finish in queue order, so a number is enough to wait on: with 5 done, two new calls
    // get 6 and 7, and the batch that raises mCallsDone to 7 releases both callers.
    const uint64_t id = ++mCallsQueued;
    lock.unlock();
    Wake();
    lock.lock();
    // The call uses the caller's objects: a forwarder thread that never runs it leaves nothing
    // to go on with.
    if (!mDone.wait_for(lock, Bound(), [&] { return mCallsDone >= id || mStop; }))
        StopAfter("the forwarder's thread never ran a call of the test");
}

void TcpForwarder::SetMode(Mode mode)
{
    Run([this, mode] { mMode = mode; });
}

TcpForwarder::Mode TcpForwarder::GetMode() const
{
    Mode m = Mode::Pass;
    const_cast<TcpForwarder*>(this)->Run([&] { m = mMode; });
    return m;
}

void TcpForwarder::SetLatencyMs(unsigned ms)
{
    Run([this, ms] { mLatencyMs = ms; });
}

void TcpForwarder::ResetAll()
{
    Run([this] {
        for (auto& link : mLinks) Kill(*link, true);
    });
}

void TcpForwarder::CloseAll()
{
    Run([this] {
        for (auto& link : mLinks) Kill(*link, false);
    });
}

void TcpForwarder::CutOnNextRequest()
{
    // There is one arming for the whole forwarder: a later arming call replaces it, and the first
    // connection with matching bytes uses it up.
    Run([this] { mArm = Arm::CutRequest; });
}

void TcpForwarder::LoseNextReply()
{
    Run([this] { mArm = Arm::LoseReply; });
}

uint64_t TcpForwarder::Accepted() const
{
    return mAccepted.load();
}

size_t TcpForwarder::LiveLinks() const
{
    // The loop publishes this once a round, after removing dead links, so it can trail a reset or
    // close by a moment.
    return mLive.load();
}

// Closes the sockets but leaves the Link in mLinks, since the loop may still hold pointers to it;
// the next round frees it. A second call does nothing.
void TcpForwarder::Kill(Link& link, bool reset)
{
    if (link.dead) return;
    link.dead = true;
    for (Side* s : {&link.client, &link.server}) {
        if (s->fd < 0) continue;
        if (reset)
            CloseWithReset(s->fd);
        else
            close(s->fd);
        s->fd = -1;
    }
}

bool TcpForwarder::ConnectUpstream(Link& link)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(mTargetPort));
    // The target has to be a dotted IPv4 address; inet_pton looks up no names.
    inet_pton(AF_INET, mTargetHost.c_str(), &a.sin_addr);
    // Loopback: the connect is answered at once.
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return false;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    SetNonBlocking(fd);
    link.server.fd = fd;
    return true;
}

void TcpForwarder::Accept()
{
    for (;;) {
        int fd = accept4(mListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // Counted before the mode is looked at, so refused connections are included.
        ++mAccepted;
        if (mMode == Mode::Refuse) {
            CloseWithReset(fd);
            continue;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto link = std::make_unique<Link>();
        link->client.fd = fd;
        // A held connection is joined to the server only when the forwarder passes again.
        if (mMode == Mode::Pass && !ConnectUpstream(*link)) {
            CloseWithReset(fd);
            continue;
        }
        mLinks.push_back(std::move(link));
    }
}

void TcpForwarder::Flush(Link& link, Side& to)
{
    while (!link.dead && to.fd >= 0 && !to.outbound.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error here instead of a SIGPIPE that
        // would end the test program.
        ssize_t n = send(to.fd, to.outbound.data(), to.outbound.size(), MSG_NOSIGNAL);
        if (n > 0) {
            to.outbound.erase(0, static_cast<size_t>(n));
            continue;
        }
        // The socket takes no more for now: the rest stays in outbound, and the loop asks for
        // POLLOUT while any is left.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        Kill(link, true);
    }
}

void TcpForwarder::Pump(Link& link, Side& from, Side& to, bool fromClient, short revents, int64_t nowMs)
{
    if (link.dead) return;
    if (from.readClosed && (revents & (POLLHUP | POLLERR))) {
        // Both ways are closed on this side: nothing more will move.
        Kill(link, false);
        return;
    }
    if (!from.readClosed && (revents & (POLLIN | POLLHUP | POLLERR))) {
        char buf[16384];
        ssize_t n = recv(from.fd, buf, sizeof buf, 0);
        if (n > 0) {
            // A chunk is whatever one recv returned, not a protocol message. With LoseReply armed,
            // a client's 40 bytes pass; the server's next 16 are dropped and both sides are reset.
            if ((fromClient && mArm == Arm::CutRequest) || (!fromClient && mArm == Arm::LoseReply)) {
                mArm = Arm::None;
                Kill(link, true);
                return;
            }
            // Read at 1000 with a latency of 50, the chunk is due at 1050; a later latency change
            // does not move it.
            from.inbound.push_back({std::string(buf, static_cast<size_t>(n)), nowMs + mLatencyMs});
        } else if (n == 0) {
            // The end of the stream is only noted; the loop passes it on after the bytes queued
            // before it.
            from.readClosed = true;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            Kill(link, true);
            return;
        }
    }
    if (revents & POLLOUT) Flush(link, to);
}

void TcpForwarder::Loop()
{
    for (;;) {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(mMutex);
            if (mStop) break;
            // Taking the whole batch lets the calls run without the mutex, so other threads can
            // queue more meanwhile.
            calls.swap(mCalls);
        }
        if (!calls.empty()) {
            for (auto& c : calls) c();
            {
                std::lock_guard lock(mMutex);
                mCallsDone += calls.size();
            }
            mDone.notify_all();
        }

        const int64_t now = NowMs();
        // Held connections meet the server once the forwarder passes again.
        if (mMode == Mode::Pass) {
            for (auto& link : mLinks)
                if (!link->dead && link->server.fd < 0 && !ConnectUpstream(*link)) Kill(*link, true);
        }
        // Deliver what is due.
        int64_t nextDue = -1;
        if (mMode != Mode::Silent) {
            for (auto& link : mLinks) {
                for (auto [from, to] : {std::pair{&link->client, &link->server}, std::pair{&link->server, &link->client}}) {
                    // Only the front chunk is tested, which keeps the byte order: after the
                    // latency is lowered, a newer chunk that is due sooner still waits behind an
                    // older one.
                    while (!link->dead && !from->inbound.empty() && from->inbound.front().dueMs <= now) {
                        to->outbound += from->inbound.front().bytes;
                        from->inbound.pop_front();
                    }
                    if (!from->inbound.empty() && (nextDue < 0 || from->inbound.front().dueMs < nextDue))
                        nextDue = from->inbound.front().dueMs;
                    Flush(*link, *to);
                    // A side that closed and whose bytes are all delivered closes the other way too.
                    if (!link->dead && from->readClosed && from->inbound.empty() && to->outbound.empty() &&
                        !to->shutSent && to->fd >= 0) {
                        // Shuts only the write half, so the answer can still come back the other
                        // way.
                        shutdown(to->fd, SHUT_WR);
                        to->shutSent = true;
                    }
                }
                if (!link->dead && link->client.readClosed && link->server.readClosed) Kill(*link, false);
            }
        }
        // The only place in the loop that frees links, done before the new poll set takes pointers
        // to them.
        mLinks.erase(std::remove_if(mLinks.begin(), mLinks.end(), [](const auto& l) { return l->dead; }),
                     mLinks.end());
        mLive = mLinks.size();

        std::vector<pollfd> fds;
        fds.push_back({mWakeFd, POLLIN, 0});
        fds.push_back({mListenFd, POLLIN, 0});
        struct Slot {
            Link* link;
            bool client;
        };
        std::vector<Slot> slots;
        for (auto& link : mLinks) {
            for (bool client : {true, false}) {
                Side& s = client ? link->client : link->server;
                if (s.fd < 0) continue;
                short ev = 0;
                // Unread bytes stay in the kernel under Silent. A side at its end is left out too,
                // as it would stay readable and keep poll from waiting.
                if (mMode != Mode::Silent && !s.readClosed) ev |= POLLIN;
                if (!s.outbound.empty()) ev |= POLLOUT;
                fds.push_back({s.fd, ev, 0});
                slots.push_back({link.get(), client});
            }
        }
        // With the next chunk due at 1050 and now at 1000, poll waits at most 50 ms; with nothing
        // queued, -1 waits for an event.
        int timeout = nextDue < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, nextDue - now));
        if (poll(fds.data(), fds.size(), timeout) < 0) continue;
        if (fds[0].revents & POLLIN) {
            uint64_t v;
            // Reading sets the count to zero, so several wakes end one poll; their calls are all
            // in mCalls for the next round.
            [[maybe_unused]] ssize_t n = read(mWakeFd, &v, sizeof v);
        }
        // May grow mLinks, but the slots point at the Link objects themselves, which do not move.
        // New links are polled from the next round.
        if (fds[1].revents & POLLIN) Accept();
        const int64_t after = NowMs();
        for (size_t i = 0; i < slots.size(); ++i) {
            // The wake and listening descriptors come first, so slot 0 belongs to fds[2].
            const short rev = fds[i + 2].revents;
            if (!rev) continue;
            Link& link = *slots[i].link;
            if (slots[i].client)
                Pump(link, link.client, link.server, true, rev, after);
            else
                Pump(link, link.server, link.client, false, rev, after);
        }
    }
    std::lock_guard lock(mMutex);
    // Calls still queued at the stop are not run; counting them as done releases their callers.
    mCallsDone = mCallsQueued;
    mDone.notify_all();
}

} // namespace stationtest
