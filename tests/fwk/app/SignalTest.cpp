// Signals end or notify the application; each case runs in a child process of its own.
#include "support/fwk/AppTestSupport.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/fwk/Text.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

using namespace apptest;
using AS = TApplication::ApplicationState;

namespace {

// What a child learns from its environment: the body to run, the pipe back to the test and the
// log the body opens.
constexpr const char* kBodyVariable = "STATION_SIGNAL_TEST_BODY";
constexpr const char* kPipeVariable = "STATION_SIGNAL_TEST_PIPE";
constexpr const char* kLogVariable = "STATION_SIGNAL_TEST_LOG";

// A child process with a pipe back to the test: this test program started afresh (fork, then
// exec) to run one of the bodies below and nothing else. Not a bare fork: the test program has
// threads when it forks (the test main's watchdog), and a forked copy of a threaded program must
// not go on without exec. A lock another thread held stays taken in the copy, and the thread
// sanitizer stops running the copy's signal handlers, so a signal sent to end it never did.
class Child {
public:
    explicit Child(const char* body, const std::string& log = {})
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // Everything the child needs is made before the fork: after it, only calls that are safe
        // in the copy of a threaded program.
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            env.emplace_back(*e);
        env.push_back(std::string(kBodyVariable) + "=" + body);
        env.push_back(std::string(kPipeVariable) + "=" + std::to_string(fds[1]));
        env.push_back(std::string(kLogVariable) + "=" + log);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = "/proc/self/exe", all = "--gtest_also_run_disabled_tests",
                    filter = "--gtest_filter=DISABLED_SignalChild.*", brief = "--gtest_brief=1";
        char* argv[] = {program.data(), all.data(), filter.data(), brief.data(), nullptr};
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            struct rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        close(fds[1]);
        readFd = fds[0];
    }
    ~Child()
    {
        if (pid > 0 && !reaped) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        if (readFd >= 0)
            close(readFd);
    }
    // Waits for one byte from the child; '\0' on time-out or end of pipe.
    char Read(int timeoutMs = 20000)
    {
        struct pollfd fd{readFd, POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0)
            return '\0';
        char c = '\0';
        return read(readFd, &c, 1) == 1 ? c : '\0';
    }
    bool Alive() { return waitpid(pid, &status, WNOHANG) == 0; }
    // Sends the signal to the child's main thread, which runs the main loop. Sent to the process,
    // the kernel may hand it to any thread: the thread sanitizer runs a handler only when its
    // thread next enters the runtime, which a thread asleep in a plain system call may not do for
    // the whole wait (seen once in a loaded run). The handlers are the process's either way.
    void Signal(int signal) { syscall(SYS_tgkill, pid, pid, signal); }
    // The child's wait status; kills the child when it does not end in time.
    int Wait(int timeoutMs = 30000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                reaped = true;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        reaped = true;
        ADD_FAILURE() << "child did not end in time";
        return status;
    }

    pid_t pid = -1;
    int readFd = -1;
    int status = 0;
    bool reaped = false;
};

// How a child ended, for a failure message.
std::string Describe(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

void Send(int fd, char c) { (void)!write(fd, &c, 1); }

// Runs the application with a window-less GUI module until a signal ends it.
[[noreturn]] void RunApplication(int fd, std::function<void(TestApp&)> prepare = nullptr)
{
    MyUtils::RecordingCommandRunner commands;
    MyUtils::SetCommandRunner(&commands);
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    auto* app = new TestApp();
    auto* gui = new FakeGui();
    app->initHook = [gui](TestApp& a) {
        gui->Register(&a, "GUI1", nullptr, -1);
        a.SetGui(gui);
        a.NextState();
        return a.LoadGui(nullptr);
    };
    app->stateHook = [fd](AS state) {
        if (state == AS::AS_RUNNING)
            Send(fd, 'R');
        if (state == AS::AS_CLOSING)
            Send(fd, 'C');
    };
    if (prepare)
        prepare(*app);
    if (app->Init() != 0)
        _exit(101);
    app->Run();   // a closing signal ends the process from here
    _exit(102);
}

// A runner whose reboot only tells the test, through the pipe, with a plain write.
class PipeRunner : public MyUtils::RecordingCommandRunner {
public:
    explicit PipeRunner(int fd) : mFd(fd) {}
    void Sync() override {}
    int Reboot(bool) override
    {
        Send(mFd, 'B');
        return -1;
    }

private:
    int mFd;
};

// ---- the children's bodies: each ends its process itself -----------------------------------------

[[noreturn]] void RunUntilASignal(int fd, const std::string&) { RunApplication(fd); }

[[noreturn]] void ReportPowerSignals(int fd, const std::string&)
{
    RunApplication(fd, [fd](TestApp& app) {
        app.usr1Hook = [fd] { Send(fd, '1'); };
        app.usr2Hook = [fd] { Send(fd, '2'); };
    });
}

[[noreturn]] void CrashWithRebootDisabled(int fd, const std::string& log)
{
    PipeRunner runner(fd);
    MyUtils::SetCommandRunner(&runner);
    setenv("LOG_FILENAME", log.c_str(), 1);
    TestApp app;
    app.Open(app.GetLogFileName(), nullptr, nullptr, false);
    Send(fd, 'A');
    raise(SIGSEGV);
    _exit(103);
}

[[noreturn]] void CrashWithRebootOnExit(int fd, const std::string& log)
{
    PipeRunner runner(fd);
    MyUtils::SetCommandRunner(&runner);
    setenv("LOG_FILENAME", log.c_str(), 1);
    unsetenv("DISABLE_REBOOT_ON_EXIT");
    TestApp app;
    app.Open(app.GetLogFileName(), nullptr, nullptr, false);
    // The machine's guard is back before anything can crash; the runner only reports.
    setenv("DISABLE_REBOOT_ON_EXIT", "1", 1);
    Send(fd, 'A');
    abort();
}

[[noreturn]] void TermWithoutApplication(int fd, const std::string&)
{
    PipeRunner runner(fd);   // nothing in a signal handler may allocate
    MyUtils::SetCommandRunner(&runner);
    { TestApp app; }   // handlers stay installed, nobody listens
    Send(fd, 'A');
    raise(SIGTERM);
    _exit(103);
}

// A module the orderly close waits for until the test lets it go (closeAllowed); the test does so
// with the power signal SIGUSR1, after the signals it wants handled first: one pipe carries them
// all, in order.
JournalModule* AddHeldModule(TestApp& app)
{
    auto* held = new JournalModule();
    held->closeAllowed = false;
    held->Register(&app, "Held1", nullptr, -1);
    return held;
}

// A module that never closes and whose unload never returns: a close stuck for good (a device
// that does not answer, a database gone while its last work waits).
class StuckModule : public JournalModule {
public:
    StuckModule() { closeAllowed = false; }
    int32_t Unload() override
    {
        std::unique_lock<std::mutex> lock(mutex);
        never.wait(lock, [] { return false; });
        return 0;
    }
    std::mutex mutex;
    std::condition_variable never;
};

// The application's log in the folder the test names (its file is dated: "<stem>_<date>.log").
void OpenLogIn(TestApp& app, const std::string& folder)
{
    app.SetLogFileName(folder + "/station.log");
    app.Open(app.GetLogFileName(), nullptr, nullptr, false);
}

// A second quit signal while the first one's close waits for a module, then the module let go:
// 'S' for every shutdown step.
[[noreturn]] void SignalTwiceWhileClosing(int fd, const std::string& log)
{
    RunApplication(fd, [fd, log](TestApp& app) {
        OpenLogIn(app, log);
        JournalModule* held = AddHeldModule(app);
        app.usr1Hook = [held, fd] {
            held->closeAllowed = true;
            Send(fd, '1');
        };
        app.shutdownHook = [fd] { Send(fd, 'S'); };
    });
}

// The application closes in order for a reason of its own (SIGUSR2 stands for it); a quit signal
// comes while its close waits for a module.
[[noreturn]] void SignalWhileClosingForAnotherReason(int fd, const std::string& log)
{
    RunApplication(fd, [fd, log](TestApp& app) {
        OpenLogIn(app, log);
        JournalModule* held = AddHeldModule(app);
        app.usr2Hook = [&app] { app.BeginQuit(TApplication::SHELL_NONE, true); };
        app.usr1Hook = [held, fd] {
            held->closeAllowed = true;
            Send(fd, '1');
        };
    });
}

[[noreturn]] void CloseStuckForGood(int fd, const std::string& log)
{
    RunApplication(fd, [log](TestApp& app) {
        OpenLogIn(app, log);
        (new StuckModule())->Register(&app, "Stuck1", nullptr, -1);
        app.SetOrderlyCloseTimeout(100);
        app.SetSignalCloseBound(300);
    });
}

using Body = void (*)(int fd, const std::string& log);
const std::pair<const char*, Body> kBodies[] = {
    {"RunUntilASignal", RunUntilASignal},
    {"ReportPowerSignals", ReportPowerSignals},
    {"CrashWithRebootDisabled", CrashWithRebootDisabled},
    {"CrashWithRebootOnExit", CrashWithRebootOnExit},
    {"TermWithoutApplication", TermWithoutApplication},
    {"SignalTwiceWhileClosing", SignalTwiceWhileClosing},
    {"SignalWhileClosingForAnotherReason", SignalWhileClosingForAnotherReason},
    {"CloseStuckForGood", CloseStuckForGood},
};

// The child's side: the program Child starts runs this case alone, and it runs the body its
// environment names. Disabled, so that it runs nowhere else.
TEST(DISABLED_SignalChild, RunsTheBodyItsEnvironmentNames)
{
    const char* name = std::getenv(kBodyVariable);
    const char* pipe = std::getenv(kPipeVariable);
    const char* log = std::getenv(kLogVariable);
    ASSERT_TRUE(name != nullptr && pipe != nullptr) << "only a child started by the signal tests runs this";
    for (const auto& [bodyName, body] : kBodies) {
        if (std::strcmp(bodyName, name) == 0)
            body(std::atoi(pipe), log != nullptr ? log : "");
    }
    ADD_FAILURE() << "no body named " << name;
    _exit(104);
}

// ---- the test's side ------------------------------------------------------------------------------

struct QuitSignalCase {
    const char* name;
    int signal;
};

class QuitSignalTest : public ::testing::TestWithParam<QuitSignalCase> {};

TEST_P(QuitSignalTest, OrderlyCloseThenExitWithTheSignalNumber)
{
    Child child("RunUntilASignal");
    ASSERT_EQ(child.Read(), 'R');
    child.Signal(GetParam().signal);
    EXPECT_EQ(child.Read(), 'C');   // the close went through state 7
    int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << Describe(status);
    EXPECT_EQ(WEXITSTATUS(status), GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(App, QuitSignalTest,
                         ::testing::Values(QuitSignalCase{"Term", SIGTERM}, QuitSignalCase{"Int", SIGINT},
                                           QuitSignalCase{"Hup", SIGHUP}, QuitSignalCase{"Quit", SIGQUIT}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every log file the application wrote in the folder, one after the other.
std::string ReadLogs(const std::string& folder)
{
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".log")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The close has begun and waits for a module; a second signal (an impatient operator, a service
// manager's second stop) neither starts it again nor runs the shutdown twice.
TEST(SignalTest, ASecondQuitSignalWhileClosingChangesNothing)
{
    stationtest::TempDir logs("signal-twice");
    Child child("SignalTwiceWhileClosing", logs.path());
    ASSERT_EQ(child.Read(), 'R');
    child.Signal(SIGTERM);
    ASSERT_EQ(child.Read(), 'C');
    child.Signal(SIGTERM);
    child.Signal(SIGUSR1);   // handled after the second SIGTERM: the module may close now
    ASSERT_EQ(child.Read(), '1');
    EXPECT_EQ(child.Read(), 'S');
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << Describe(status);
    EXPECT_EQ(WEXITSTATUS(status), SIGTERM);
    EXPECT_EQ(child.Read(500), '\0') << "a second shutdown step";
    const std::string log = ReadLogs(logs.path());
    EXPECT_EQ(Count(log, "Signal 15 received while closing: the close goes on"), 1u) << log;
}

// A close the application began itself (a restart the database ordered, say) keeps its own end:
// a quit signal meanwhile only bounds its time.
TEST(SignalTest, AQuitSignalDuringAnotherCloseKeepsThatClosesEnd)
{
    stationtest::TempDir logs("signal-other-close");
    Child child("SignalWhileClosingForAnotherReason", logs.path());
    ASSERT_EQ(child.Read(), 'R');
    child.Signal(SIGUSR2);
    ASSERT_EQ(child.Read(), 'C');
    child.Signal(SIGINT);
    child.Signal(SIGUSR1);
    ASSERT_EQ(child.Read(), '1');
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << Describe(status);
    EXPECT_EQ(WEXITSTATUS(status), 102) << "Run returned, as after any close of the application's own";
    EXPECT_NE(ReadLogs(logs.path()).find("Signal 2 received while closing: the close goes on"), std::string::npos);
}

// A close that can never finish (a module that never closes and never unloads) still ends the
// program once its bound has passed, with the signal's number and a line that says so.
TEST(SignalTest, ACloseStuckForGoodEndsTheProgramAfterItsBound)
{
    stationtest::TempDir logs("signal-stuck");
    Child child("CloseStuckForGood", logs.path());
    ASSERT_EQ(child.Read(), 'R');
    child.Signal(SIGTERM);
    ASSERT_EQ(child.Read(), 'C');
    const int status = child.Wait(static_cast<int>(stationtest::BoundMs(30000)));
    ASSERT_TRUE(WIFEXITED(status)) << Describe(status);
    EXPECT_EQ(WEXITSTATUS(status), SIGTERM);
    const std::string log = ReadLogs(logs.path());
    EXPECT_NE(log.find("ERROR: The close after signal 15 did not finish within 300 ms: the program ends now"),
              std::string::npos)
        << log;
}

TEST(SignalTest, PowerSignalsCallTheHooksAndKeepRunning)
{
    Child child("ReportPowerSignals");
    ASSERT_EQ(child.Read(), 'R');
    child.Signal(SIGUSR1);
    EXPECT_EQ(child.Read(), '1');
    child.Signal(SIGUSR2);
    EXPECT_EQ(child.Read(), '2');
    EXPECT_TRUE(child.Alive());
    child.Signal(SIGTERM);
    int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << Describe(status);
    EXPECT_EQ(WEXITSTATUS(status), SIGTERM);
}

using stationtest::ReadFile;

std::string TempLogName(const char* tag)
{
    return std::string(testing::TempDir()) + "station-" + tag + "-" + std::to_string(getpid()) + ".log";
}

TEST(SignalTest, CrashWithRebootDisabledWritesTheBacktraceAndEndsBySignal)
{
    const std::string log = TempLogName("crash");
    unlink((log + ".backtrace").c_str());
    Child child("CrashWithRebootDisabled", log);
    ASSERT_EQ(child.Read(), 'A');
    int status = child.Wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << Describe(status);
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_EQ(child.Read(500), '\0');   // no reboot was asked for
    std::string trace = ReadFile(log + ".backtrace");
    EXPECT_NE(trace.find("Signal 11 received"), std::string::npos) << trace;
    EXPECT_NE(trace.find("================== BACKTRACE =================="), std::string::npos) << trace;
    EXPECT_NE(trace.find("BACKTRACE END"), std::string::npos);
    EXPECT_EQ(trace.find("WILL REBOOT"), std::string::npos);
}

TEST(SignalTest, CrashWithRebootOnExitAsksTheRunnerToReboot)
{
    const std::string log = TempLogName("reboot");
    unlink((log + ".backtrace").c_str());
    Child child("CrashWithRebootOnExit", log);
    ASSERT_EQ(child.Read(), 'A');
    EXPECT_EQ(child.Read(), 'B');
    int status = child.Wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << Describe(status);
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_NE(ReadFile(log + ".backtrace").find("WILL REBOOT ON EXIT"), std::string::npos);
}

// The back-trace file is opened beside the log when the log opens (a crash may not open files),
// and never in the working directory of a program that has no log there.
TEST(SignalTest, BacktraceFileStandsBesideTheLogOnly)
{
    stationtest::TempDir work("crash-cwd"), logs("crash-logs");
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    ScopedEnv env;
    env.Set("LOG_FILENAME", std::nullopt);
    env.Set("DISABLE_REBOOT_ON_EXIT", "1");
    {
        TestApp app;
        EXPECT_TRUE(std::filesystem::is_empty(work.path())) << "nothing in the working directory at start";
        app.Open(logs / "station.log", nullptr, nullptr, false);
        EXPECT_TRUE(std::filesystem::exists(logs / "station.log.backtrace"));
        app.Close();
    }
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

TEST(SignalTest, TermWithoutApplicationAborts)
{
    Child child("TermWithoutApplication");
    ASSERT_EQ(child.Read(), 'A');
    int status = child.Wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << Describe(status);
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
}

} // namespace
