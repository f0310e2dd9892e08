#pragma once
// A script (scripts/run.sh) run as a person runs it, for the test and the benchmark that start it:
// in a process group of its own, without the caller's display, its standard output and error read
// line by line as they come (a reader thread, each line with the time it arrived), its end noticed
// by a waiter thread. Every wait is woken by what it waits for and bounded.
//
//   toolsupport::ScriptRun run({"bash", "scripts/run.sh", "--rounds", "1"}, "run.out");
//   std::vector<std::string> m;
//   int i = run.WaitForLine("the screen: display (:[0-9]+)", 0, std::chrono::seconds(60), &m);
//
// The script's end and its output are seen by two threads: WaitForEnd may return before the reader
// has read the last lines the script printed. A line looked for after the end is waited for with
// a bound like any other (the output's close cuts the wait short when the line never comes); a
// zero bound looks only at what was read so far, which is right only for a line printed before
// one already seen. A test may let its bounds grow while they wait (BoundStretch): its machine's
// load can rise during a wait.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace toolsupport {

class ScriptRun {
public:
    using Clock = std::chrono::steady_clock;

    // Starts argv[0] (found on PATH) with the caller's environment less "DISPLAY"; what it prints
    // is also copied into copyFile as it comes.
    ScriptRun(std::vector<std::string> args, const std::string& copyFile) : mCopy(copyFile)
    {
        int fds[2];
        if (args.empty() || ::pipe2(fds, O_CLOEXEC) != 0)
            return;
        // Everything the child needs is made before the fork.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("DISPLAY=", 0) != 0)
                env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        mStart = Clock::now();
        mPid = ::fork();
        if (mPid == 0) {
            ::setpgid(0, 0);
            ::dup2(fds[1], STDOUT_FILENO);
            ::dup2(fds[1], STDERR_FILENO);
            const int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, STDIN_FILENO);
            ::execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        ::close(fds[1]);
        if (mPid < 0) {
            ::close(fds[0]);
            return;
        }
        ::setpgid(mPid, mPid);   // here too, so that no signal to the group comes before the child's own call
        mReader = std::thread([this, fd = fds[0]] { Read(fd); });
        mWaiter = std::thread([this] {
            int status = 0;
            while (::waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
            }
            std::lock_guard<std::mutex> lock(mMutex);
            mStatus = status;
            mEnded = true;
            mChanged.notify_all();
        });
    }

    // A script still running is asked to end (TERM to its group; it stops what it started), then
    // killed with its group after a minute.
    ~ScriptRun()
    {
        if (mPid <= 0)
            return;
        if (!WaitForEnd(std::chrono::seconds(0))) {
            ::kill(-mPid, SIGTERM);
            if (!WaitForEnd(std::chrono::seconds(60)))
                ::kill(-mPid, SIGKILL);
        }
        mWaiter.join();
        // Whatever of the group still holds the output open.
        std::unique_lock<std::mutex> lock(mMutex);
        if (!mChanged.wait_for(lock, std::chrono::seconds(5), [&] { return mClosed; })) {
            lock.unlock();
            ::kill(-mPid, SIGKILL);
        } else {
            lock.unlock();
        }
        mReader.join();
    }

    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // The factor (at least 1) a bound of every wait stretches by now, asked about once a second while
    // the wait lasts; the largest answer counts. None (the default): bounds stand as given.
    using Stretch = double (*)();
    static Stretch& BoundStretch()
    {
        static Stretch stretch = nullptr;
        return stretch;
    }

    bool Started() const { return mPid > 0; }
    pid_t Pid() const { return mPid; }
    Clock::time_point StartedAt() const { return mStart; }

    // The index of the first line from `from` on that matches (the match and its groups copied into
    // *groups), or -1 when none came within the bound or the output ended first.
    int WaitForLine(const std::regex& pattern, size_t from, Clock::duration bound,
                    std::vector<std::string>* groups = nullptr)
    {
        Deadline deadline(bound);
        std::unique_lock<std::mutex> lock(mMutex);
        for (size_t i = from;; ++i) {
            if (!deadline.Wait(mChanged, lock, [&] { return i < mLines.size() || mClosed; }))
                return -1;
            if (i >= mLines.size())
                return -1;
            std::smatch m;
            if (std::regex_search(mLines[i].text, m, pattern)) {
                if (groups != nullptr)
                    groups->assign(m.begin(), m.end());
                return static_cast<int>(i);
            }
        }
    }
    int WaitForLine(const std::string& pattern, size_t from, Clock::duration bound,
                    std::vector<std::string>* groups = nullptr)
    {
        return WaitForLine(std::regex(pattern), from, bound, groups);
    }

    std::string Line(int index) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return index >= 0 && static_cast<size_t>(index) < mLines.size() ? mLines[static_cast<size_t>(index)].text : "";
    }
    // When the line came, from the start of the script.
    Clock::duration LineTime(int index) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return index >= 0 && static_cast<size_t>(index) < mLines.size() ? mLines[static_cast<size_t>(index)].at - mStart
                                                                         : Clock::duration::zero();
    }
    // The last line that matches, or "".
    std::string LastLine(const std::regex& pattern) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto it = mLines.rbegin(); it != mLines.rend(); ++it)
            if (std::regex_search(it->text, pattern))
                return it->text;
        return "";
    }
    size_t LineCount() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines.size();
    }
    // The last lines, for a failure's message.
    std::string Tail(size_t count = 60) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::string text = "\n--- the last lines of the output (all of it in " + mCopy + ") ---\n";
        for (size_t i = mLines.size() > count ? mLines.size() - count : 0; i < mLines.size(); ++i)
            text += mLines[i].text + "\n";
        return text;
    }

    // True once the script ended within the bound; its wait status in *status. What it printed
    // may not all be read yet (see above).
    bool WaitForEnd(Clock::duration bound, int* status = nullptr)
    {
        Deadline deadline(bound);
        std::unique_lock<std::mutex> lock(mMutex);
        if (!deadline.Wait(mChanged, lock, [&] { return mEnded; }))
            return false;
        if (status != nullptr)
            *status = mStatus;
        return true;
    }

private:
    // A wait's end, stretched as BoundStretch says while it waits.
    class Deadline {
    public:
        explicit Deadline(Clock::duration bound) : mStart(Clock::now()), mBound(bound) {}
        // Waits on the condition variable until ready() holds (true) or the end passed (false).
        template <class Ready>
        bool Wait(std::condition_variable& changed, std::unique_lock<std::mutex>& lock, Ready ready)
        {
            for (;;) {
                const Clock::time_point end = End();
                if (changed.wait_until(lock, std::min(end, Clock::now() + std::chrono::seconds(1)), ready))
                    return true;
                if (Clock::now() >= End())
                    return false;
            }
        }

    private:
        Clock::time_point End()
        {
            if (Stretch stretch = BoundStretch())
                mMost = std::max(mMost, stretch());
            return mStart + std::chrono::duration_cast<Clock::duration>(mBound * mMost);
        }
        Clock::time_point mStart;
        Clock::duration mBound;
        double mMost = 1.0;
    };

    struct Entry {
        std::string text;
        Clock::time_point at;
    };

    void Read(int fd)
    {
        std::ofstream copy(mCopy, std::ios::trunc);
        std::string partial;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            const auto now = Clock::now();
            copy.write(buffer, n);
            copy.flush();
            partial.append(buffer, static_cast<size_t>(n));
            std::lock_guard<std::mutex> lock(mMutex);
            for (size_t end; (end = partial.find('\n')) != std::string::npos; partial.erase(0, end + 1))
                mLines.push_back({partial.substr(0, end), now});
            mChanged.notify_all();
        }
        ::close(fd);
        std::lock_guard<std::mutex> lock(mMutex);
        if (!partial.empty())
            mLines.push_back({partial, Clock::now()});
        mClosed = true;
        mChanged.notify_all();
    }

    std::string mCopy;
    pid_t mPid = -1;
    Clock::time_point mStart;
    std::thread mReader;
    std::thread mWaiter;
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Entry> mLines;
    bool mClosed = false;
    bool mEnded = false;
    int mStatus = -1;
};

// Every process a script noted in pidsFile ("pid name" lines) has ended and nothing is left in its
// process group: "" then, else what is left.
inline std::string LeftOverProcesses(const std::string& pidsFile, pid_t group)
{
    // A process that has just ended stays visible (in its group, to kill(pid, 0)) until it is
    // reaped, which on a busy machine may take a while: the group gets a bounded time to empty.
    const auto groupAlive = [group] { return ::kill(-group, 0) == 0 || errno != ESRCH; };
    for (int waited = 0; waited < 100 && groupAlive(); ++waited)
        ::usleep(100 * 1000);
    std::string left;
    std::ifstream in(pidsFile);
    std::string name;
    pid_t pid = 0;
    int noted = 0;
    while (in >> pid && std::getline(in, name)) {
        ++noted;
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            left += " pid " + std::to_string(pid) + name + ";";
    }
    if (noted == 0)
        left += " no process noted in " + pidsFile + ";";
    if (groupAlive())
        left += " processes remain in the process group " + std::to_string(group) + ";";
    return left;
}

} // namespace toolsupport
