#include "support/db/StationProgram.h"

#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace stationtest {

PrivateDisplay::PrivateDisplay(const std::string& screen)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    mPid = ::fork();
    if (mPid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // The server's descriptor 3 is the pipe (kept open across exec).
        if (fds[1] == 3)
            ::fcntl(3, F_SETFD, 0);
        else
            ::dup2(fds[1], 3);
        ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(fds[1]);
    if (mPid < 0) {
        ::close(fds[0]);
        return;
    }
    // The server takes the first free display number itself (its lock file decides, so programs
    // starting displays at the same moment never share one) and writes it once it takes
    // connections; the end of the pipe without a number means it did not start.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (number.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buf[32];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    const size_t end = number.find('\n');
    if (end == 0 || end == std::string::npos || number.find_first_not_of("0123456789") != end)
        return;
    mName = ":" + number.substr(0, end);
    mReady = true;
}

PrivateDisplay::~PrivateDisplay()
{
    if (mPid > 0) {
        ::kill(mPid, SIGTERM);
        ::waitpid(mPid, nullptr, 0);
    }
}

std::vector<std::string> StationProgramEnvironment(const std::string& display, const std::string& root)
{
    TestDatabase& db = TestDatabase::Get();
    const char* master = std::getenv("STATION_MASTER_HOST");
    std::vector<std::string> env = {
        "DISPLAY=" + display,
        "PATH=/usr/bin:/bin",
        "DISABLE_REBOOT_ON_EXIT=1",
        "SHELL_CMD_RESTART=true",
        "SHELL_CMD_SHUTDOWN=true",
        // As under scripts/env.sh: serial drivers open pseudo-terminals only (no real port is
        // probed, no board script runs), and a touch calibration writes its X configuration into
        // the test's own folder, never the machine's.
        "STATION_SERIAL_PTY_ONLY=1",
        "STATION_XORG_CONF_DIR=" + root + "/xorg.conf.d",
        "STATION_MASTER_HOST=" + std::string(master != nullptr ? master : "127.0.0.1"),
        "TERMINAL_PORT=7777",
        "TERMINAL_SSH_PORT=22",
        "WORKING_DIR=" + root + "/station",
        "OLD_GAMES_DIR=" + root,
        "DB_SRV=" + db.Server(),
        "STATION_DB_NAME=" + db.Path(),
        "DB_UNAME=" + db.ScrambledUser(),
        "DB_PASS=" + db.ScrambledPassword(),
        "NETWORK_NAME=lo",
        "LOG_FILENAME=" + root + "/station.log",
        "SDL_AUDIODRIVER=dummy",
        "FPS=" + std::to_string(kProgramFps),
    };
    // What the test itself runs under reaches the program too: the sanitizers' options, and Mesa's
    // software renderer drawing on the thread that asks (LP_NUM_THREADS=0, set by ctest for every
    // test) rather than in a pool of a thread per core, which costs the program a tenth more
    // CPU-seconds for the same frames.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LP_NUM_THREADS"})
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    return env;
}

bool LinkLayoutFolders(const std::string& root, const std::string& resources, const std::string& key)
{
    namespace fs = std::filesystem;
    std::ifstream keys(resources + "/layouts/keys.txt");
    std::string line;
    while (std::getline(keys, line)) {
        std::istringstream fields(line);
        std::string listed, directory, images;
        if (!(fields >> listed >> directory >> images) || listed != key)
            continue;
        std::error_code ec;
        const fs::path folder = fs::path(root) / "station" / directory;
        fs::create_directories(folder, ec);
        fs::create_directory_symlink(fs::path(resources) / "layouts" / listed, folder / images, ec);
        if (ec)
            return false;
        fs::create_directory_symlink(resources, folder / "AUDIO", ec);
        return !ec;
    }
    return false;
}

void SetProgramParam(TDBManager& manager, const std::string& client, const std::string& key, const std::string& value)
{
    dbparams::SetSpecificParamSync(manager, client, "TEST", key, value, key, "", false);
}

void SetKorvaMoneyStation(TDBManager& manager, const std::string& coinPort, const std::string& billPort)
{
    SetProgramParam(manager, "TERMINAL", "TERMINAL_FLAVOUR", "KORVA");
    SetProgramParam(manager, "TERMINAL", "COIN_SYS_TYPE", "528384");   // 0x81000: the Velto board
    SetProgramParam(manager, "TERMINAL", "COIN_SYS_PORT", coinPort);
    SetProgramParam(manager, "TERMINAL", "BILL_ACC_TYPE", "266240");   // 0x41000: the JCM ID003 validator
    SetProgramParam(manager, "TERMINAL", "BILL_ACC_PORT", billPort);
    SetProgramParam(manager, "TERMINAL", "TICKET_TYPE", "0");
    SetProgramParam(manager, "TERMINAL", "IOBOARD_TYPE", "0");
    SetProgramParam(manager, "GLOBAL", "RNG_SERVER", "WHEEL_1");
}

pid_t LaunchStationProgram(const std::string& program, const std::string& display, const std::string& root,
                           const std::string& outFile, const std::vector<std::string>& overrides)
{
    // Everything the child needs is made before the fork: after it only async-signal-safe calls.
    std::vector<std::string> env = StationProgramEnvironment(display, root);
    for (const std::string& o : overrides) {
        const std::string name = o.substr(0, o.find('=') + 1);
        auto same = std::find_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        if (same != env.end())
            *same = o;
        else
            env.push_back(o);
    }
    std::error_code ec;
    std::filesystem::create_directories(root + "/xorg.conf.d", ec);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    if (::chdir(root.c_str()) != 0)
        _exit(120);
    FILE* log = std::freopen(outFile.c_str(), "w", stdout);
    if (log == nullptr || ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
        _exit(121);
    ::execve(path.c_str(), argv, envp.data());
    _exit(122);
}

std::string WaitForOutput(const std::string& outFile, const std::regex& pattern, pid_t child,
                          std::chrono::milliseconds bound, size_t from)
{
    ProgramDeadline deadline(bound);
    for (;;) {
        // Whether the program ended is known before its output is read: its last lines count.
        int status = 0;
        const bool ended = ::waitpid(child, &status, WNOHANG) == child;
        std::ifstream in(outFile);
        std::stringstream read;
        read << in.rdbuf();
        const std::string text = read.str();
        std::smatch m;
        if (text.size() > from &&
            std::regex_search(text.cbegin() + static_cast<std::ptrdiff_t>(from), text.cend(), m, pattern))
            return m[0].str();
        if (ended || deadline.Passed())
            return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::string AwaitStationStart(const std::string& outFile, pid_t child)
{
    return WaitForOutput(outFile, std::regex("LoadGUICompleted OK!|GUI Pointers missing!"), child,
                         StartBound(Start::StationProgram));
}

void StopStationProgram(pid_t child, unsigned boundMs)
{
    if (child <= 0)
        return;
    ::kill(child, SIGTERM);
    const bool ended = WaitForProgram(
        [&] {
            int status = 0;
            return ::waitpid(child, &status, WNOHANG) == child;
        },
        boundMs);
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
}

} // namespace stationtest
