/*
 * Runs the simulator as a child process and talks to it in text lines over two pipes, one for its
 * input and one for its output. The constructor learns the pty paths from a ready file the child
 * writes. Command and Received each send a line and read the answer under one mutex, so replies
 * can't be mixed between threads. Stop ends the child by closing its input.
 */
#include "support/drv/DeviceSim.h"

#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace stationtest {

namespace {

using Clock = std::chrono::steady_clock;

// mkstemp fills in the X's with a unique name; the file is removed again so that only the
// simulator's own file is ever found there.
std::string TempReadyFile()
{
    char pattern[] = "/tmp/device-sim-ready-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd >= 0) ::close(fd);
    ::unlink(pattern);
    return pattern;
}

} // namespace

DeviceSim::DeviceSim(const std::vector<std::pair<std::string, std::string>>& devices, const std::string& logFile)
{
    const std::string ready = TempReadyFile();
    int in[2], out[2];
    // Close-on-exec matters here: a child that kept the write end of its own input would not see
    // that input end in Stop. The dup2 copies made after the fork don't carry the flag.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "device-sim: no pipes";
        return;
    }
    std::vector<std::string> args = {STATION_DEVICE_SIM, "--ready-file", ready, "--exit-with-parent"};
    if (!logFile.empty()) {
        args.push_back("--log");
        args.push_back(logFile);
    }
    for (const auto& d : devices) args.push_back(d.first + "=" + d.second);
    mPid = ::fork();
    if (mPid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    mIn = in[1];
    mOut = out[0];
    // The ready file names every device's pty once they all exist.
    const Clock::time_point start = Clock::now();
    // Rereads the whole file each 10 ms for up to 10 seconds. With two devices asked for and one
    // line written, the map holds 1 entry, is cleared and filled anew on the next pass. Names must
    // differ, since equal ones share an entry and the count is not reached.
    while (Clock::now() - start < std::chrono::seconds(10)) {
        std::ifstream file(ready);
        std::string name, kind, path;
        while (file >> name >> kind >> path) mPaths[name] = path;
        if (mPaths.size() == devices.size()) break;
        mPaths.clear();
        int status = 0;
        // The child ended early. It is reaped here, so the pid is forgotten and Stop does not wait
        // for it or signal it.
        if (::waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::unlink(ready.c_str());
    if (mPaths.size() != devices.size()) ADD_FAILURE() << "device-sim did not write its ready file " << ready;
}

DeviceSim::~DeviceSim() { Stop(); }

// Closes the input first, gives the child 5 seconds to end by itself, then kills and reaps it.
// Descriptors and pid are reset to -1, so the destructor may call this again after a test did.
void DeviceSim::Stop()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mIn >= 0) ::close(mIn);   // its input ends: it ends
    mIn = -1;
    if (mPid > 0) {
        int status = 0;
        const Clock::time_point start = Clock::now();
        while (::waitpid(mPid, &status, WNOHANG) == 0) {
            if (Clock::now() - start > std::chrono::seconds(5)) {
                ::kill(mPid, SIGKILL);
                ::waitpid(mPid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    mPid = -1;
    if (mOut >= 0) ::close(mOut);
    mOut = -1;
}

std::string DeviceSim::Path(const std::string& name) const
{
    const auto it = mPaths.find(name);
    return it == mPaths.end() ? std::string() : it->second;
}

// The caller holds mMutex. One read may bring several lines, so the rest stays in mPending: "ok
// 2\n> A\n> B\n" serves three calls. A timeout or an ended child comes back as an "err" line,
// which the callers' "ok" checks catch.
std::string DeviceSim::ReadLine(unsigned timeoutMs)
{
    const Clock::time_point start = Clock::now();
    while (true) {
        const size_t end = mPending.find('\n');
        if (end != std::string::npos) {
            std::string line = mPending.substr(0, end);
            mPending.erase(0, end + 1);
            return line;
        }
        // Computed anew each pass, so output arriving in pieces does not extend the total wait.
        const long long left =
            timeoutMs - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (left <= 0 || mOut < 0) return "err no answer from device-sim";
        struct pollfd p {mOut, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(mOut, buffer, sizeof buffer);
        if (n <= 0) return "err device-sim ended";
        mPending.append(buffer, static_cast<size_t>(n));
    }
}

std::string DeviceSim::Command(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const std::string bytes = line + "\n";
    if (mIn < 0 || ::write(mIn, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        ADD_FAILURE() << "device-sim: cannot send " << line;
        return "err";
    }
    std::string reply = ReadLine(10000);
    if (reply.rfind("ok", 0) != 0) ADD_FAILURE() << "device-sim: " << line << " -> " << reply;
    return reply;
}

// The answer is a head line "ok N" followed by N lines. All N are read even if the test needs
// fewer, or the next command would take a leftover line as its reply.
std::vector<std::string> DeviceSim::Received(const std::string& name, size_t from)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const std::string bytes = "recv " + name + " " + std::to_string(from) + "\n";
    std::vector<std::string> lines;
    if (mIn < 0 || ::write(mIn, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return lines;
    const std::string head = ReadLine(10000);
    if (head.rfind("ok ", 0) != 0) {
        ADD_FAILURE() << "device-sim recv " << name << ": " << head;
        return lines;
    }
    // Skips the three characters of "ok ", so "ok 2" gives 2.
    const long count = std::strtol(head.c_str() + 3, nullptr, 10);
    for (long i = 0; i < count; ++i) {
        const std::string line = ReadLine(10000);
        lines.push_back(line.rfind("> ", 0) == 0 ? line.substr(2) : line);
    }
    return lines;
}

std::vector<std::string> DeviceSim::WaitForReceived(const std::string& name, const std::string& prefix, size_t count,
                                                    size_t from, unsigned timeoutMs)
{
    const Clock::time_point start = Clock::now();
    std::vector<std::string> hits;
    while (true) {
        // Each pass asks again from the same index, so hits start empty or earlier lines would
        // count twice.
        hits.clear();
        for (const std::string& line : Received(name, from))
            if (line.rfind(prefix, 0) == 0) hits.push_back(line);
        if (hits.size() >= count) return hits;
        if (Clock::now() - start > std::chrono::milliseconds(timeoutMs)) {
            ADD_FAILURE() << "device-sim: " << name << " did not receive " << count << " line(s) starting with \""
                          << prefix << "\" within " << timeoutMs << " ms (got " << hits.size() << ")";
            return hits;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool AcceptorsSay(DeviceSim& sim, std::initializer_list<const char*> names, const std::string& state,
                  unsigned boundMs)
{
    return WaitForProgram(
        [&] {
            // Every pass starts at the first name, so true means that all of them matched within
            // one pass.
            for (const char* name : names)
                if (sim.Command(std::string("acceptor ") + name) != "ok " + state)
                    return false;
            return true;
        },
        boundMs);
}

} // namespace stationtest
