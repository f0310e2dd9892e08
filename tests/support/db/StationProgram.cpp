#include "support/db/StationProgram.h"

#include "support/db/TestDatabase.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace stationtest {

PrivateDisplay::PrivateDisplay(int first, int end)
{
    for (int n = first; n < end && mPid < 0; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (::access(socket.c_str(), F_OK) == 0 || ::access(lock.c_str(), F_OK) == 0)
            continue;
        mName = ":" + std::to_string(n);
        mPid = ::fork();
        if (mPid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execlp("Xvfb", "Xvfb", mName.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::access(socket.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mReady = ::access(socket.c_str(), F_OK) == 0;
    }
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
        "FPS=30",
    };
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    return env;
}

pid_t LaunchStationProgram(const std::string& program, const std::string& display, const std::string& root,
                           const std::string& outFile)
{
    // Everything the child needs is made before the fork: after it only async-signal-safe calls.
    std::vector<std::string> env = StationProgramEnvironment(display, root);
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

} // namespace stationtest
