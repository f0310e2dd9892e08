/*
 * Runs the simulator script as a child process and talks to it over XML-RPC. Starting forks the
 * interpreter, reads one ready line from its standard output and takes the ports and MAC from it;
 * each later request goes to the control port. Stopping asks for a shutdown, kills the child if it
 * lingers and puts the environment back. A mutex in each object keeps its control calls from
 * overlapping, while the free functions take only a port and lock nothing.
 */
#include "support/game/MasterSim.h"

#include "game/master/MasterTransport.h"
#include "support/fwk/ReadLine.h"
#include "support/fwk/WaitFor.h"

#include <XmlRpc.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace stationtest {

namespace {

// A variable set to an empty string counts as unset and gives the fallback.
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string ScriptPath()
{
#ifdef STATION_SOURCE_DIR_DEFAULT
    const std::string source = EnvOr("STATION_SOURCE_DIR", STATION_SOURCE_DIR_DEFAULT);
#else
    const std::string source = EnvOr("STATION_SOURCE_DIR", ".");
#endif
    return source + "/tools/master-sim/master_sim.py";
}

// The interpreter of the simulator: STATION_PYTHON when set, else the system's (the Debian package
// of scripts/packages.txt), else python3 on the PATH. A version manager's shim found first on the
// PATH costs seconds of forked shell scripts per start, a minute on a busy machine.
std::string Interpreter()
{
    if (const char* chosen = std::getenv("STATION_PYTHON"); chosen != nullptr && *chosen != '\0')
        return chosen;
    if (::access("/usr/bin/python3", X_OK) == 0)
        return "/usr/bin/python3";
    return "python3";
}

std::string TextAfter(const std::string& json, const std::string& key)
{
    // Matches the exact spacing of the simulator's JSON, one blank after the colon. The 5 covers
    // the characters around the key: for mac the pattern is 8 long, so the value starts 8 past the
    // match. A missing key gives an empty string.
    const size_t at = json.find("\"" + key + "\": \"");
    if (at == std::string::npos)
        return {};
    const size_t start = at + key.size() + 5;
    return json.substr(start, json.find('"', start) - start);
}

// The previous STATION_MASTER_HOST, put back when the simulator stops.
struct SavedHost {
    // Tells a host that was saved as unset (had false) from nothing saved yet, so that stopping
    // knows whether to restore, unset or leave the variable alone.
    bool saved = false;
    bool had = false;
    std::string value;
};
SavedHost gSavedHost;

} // namespace

MasterSim::MasterSim() : MasterSim(Options()) {}

MasterSim::MasterSim(const Options& options)
{
    Start(options);
}

MasterSim::~MasterSim()
{
    Stop();
}

void MasterSim::Start(const Options& o)
{
    const std::string python = Interpreter();
    // Port 0 leaves the choice of a free port to the simulator, so parallel test programs do not
    // collide; the real numbers come back in the ready line.
    std::vector<std::string> args = {python, ScriptPath(), "--port", "0", "--clock-port", "0", "--control-port",
                                      "0", "--pace", o.pace, "--id", o.id,
                                      "--type-number", std::to_string(o.typeNumber)};
    if (!o.type.empty())
        args.insert(args.end(), {"--type", o.type});
    if (!o.cycle)
        args.push_back("--no-cycle");
    if (!o.mac.empty())
        args.insert(args.end(), {"--mac", o.mac});
    if (o.doubleZero)
        args.push_back("--double-zero");
    if (o.firstGameId > 0)
        args.insert(args.end(), {"--first-game-id", std::to_string(o.firstGameId)});
    if (!o.database.empty())
        args.insert(args.end(), {"--db", o.database, "--db-user", o.databaseUser});
    if (o.roundLog > 0)
        args.insert(args.end(), {"--round-log", std::to_string(o.roundLog)});
    if (!o.logFile.empty())
        args.insert(args.end(), {"--log", o.logFile});
    if (!o.videoUrl.empty())
        args.insert(args.end(), {"--video-url", o.videoUrl});
    if (o.jackpotLevels > 0)
        args.insert(args.end(), {"--jackpot", std::to_string(o.jackpotLevels), "--jackpot-lucky-level",
                                 std::to_string(o.jackpotLuckyLevel)});

    std::vector<std::string> env;
    // Drops any inherited password, 23 being the length of the name with its equals sign. The
    // child then sees one only when a database is given, and never two entries for it.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "MASTER_SIM_DB_PASSWORD=", 23) != 0)
            env.emplace_back(*e);
    if (!o.database.empty())
        env.push_back("MASTER_SIM_DB_PASSWORD=" + o.databasePassword);

    // These hold pointers into args and env, so neither may change from here until the exec. All
    // of it is built before the fork, because a child forked from a threaded process should not
    // allocate memory.
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps both ends out of other programs this process starts; the copy dup2 makes
    // on standard output does not inherit the flag and survives the exec.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("master simulator: pipe failed");
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("master simulator: fork failed");
    if (pid == 0) {
        // The simulator ends with the test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died between the fork and the prctl, in which case no signal would
        // ever come.
        if (getppid() != parent)
            _exit(1);
        dup2(fds[1], STDOUT_FILENO);
        execvpe(python.c_str(), argv.data(), envp.data());
        // Reached only when the exec failed. _exit skips the exit handlers and buffers copied from
        // the test program.
        _exit(127);
    }
    // With the parent's write end closed, a child that dies early shows up as end of file instead
    // of holding the read until its time limit.
    close(fds[1]);
    mPid = pid;

    // Wait for the line that names the ports. The interpreter's start and the first database rows
    // take seconds on a busy machine.
    const std::string out = stationtest::ReadFirstLine(fds[0], Bound(60000));
    close(fds[0]);
    if (out.rfind("MASTER-SIM READY ", 0) != 0) {
        // The destructor does not run for an object whose constructor throws, so the child has to
        // be ended and reaped here.
        Stop();
        throw std::runtime_error("master simulator did not start within " + std::to_string(Bound(60000).count()) +
                                 " ms: '" + out + "' (" + ScriptPath() + ")");
    }
    mGamePort = MasterSimNumber(out, "game_port");
    mClockPort = MasterSimNumber(out, "clock_port");
    mControlPort = MasterSimNumber(out, "control_port");
    mMac = TextAfter(out, "mac");

    if (o.pointEnvironment) {
        // Only the first save counts: a second simulator started meanwhile would otherwise save
        // the first one's address as the original.
        if (!gSavedHost.saved) {
            const char* old = std::getenv("STATION_MASTER_HOST");
            gSavedHost = {true, old != nullptr, old ? old : ""};
        }
        setenv("STATION_MASTER_HOST", Address().c_str(), 1);
    }
}

void MasterSim::Stop()
{
    // Makes a second call harmless, such as the destructor's after an explicit stop.
    if (mPid <= 0)
        return;
    // A failed shutdown call must not escape, since the destructor comes through here; the wait
    // and the kill below deal with the child either way.
    try {
        Control("shutdown");
    } catch (...) {
    }
    int status = 0;
    bool ended = false;
    // Up to 100 looks 50 ms apart, about 5 seconds for an orderly end. After that the child is
    // killed, and the blocking waitpid reaps it so no zombie is left.
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = waitpid(mPid, &status, WNOHANG) == mPid;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        kill(mPid, SIGKILL);
        waitpid(mPid, &status, 0);
    }
    mPid = -1;
    if (gSavedHost.saved) {
        if (gSavedHost.had)
            setenv("STATION_MASTER_HOST", gSavedHost.value.c_str(), 1);
        else
            unsetenv("STATION_MASTER_HOST");
        gSavedHost = {};
    }
}

int MasterSimNumber(const std::string& json, const std::string& key)
{
    const size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos)
        return 0;
    // The 3 skips the two quotes and the colon: for phase the offset is 8, and atoi passes over
    // the blank before 21. Text that is not a number gives 0, the same as a missing key.
    return std::atoi(json.c_str() + at + key.size() + 3);
}

std::string ControlMasterSim(int controlPort, const std::string& method, const std::string& jsonArgs)
{
    auto client = masterlink::NewXmlRpcClient("127.0.0.1", controlPort);
    XmlRpc::XmlRpcValue params, result;
    params[0] = method;
    params[1] = jsonArgs;
    // A fault is still a completed exchange for execute, so it is checked separately. The type is
    // tested before the cast, which would throw the library's own exception on anything but a
    // string.
    if (!client->execute("sim.call", params, result, 30.0) || client->isFault() ||
        result.getType() != XmlRpc::XmlRpcValue::TypeString) {
        std::string why = "no answer";
        if (client->isFault() && result.getType() == XmlRpc::XmlRpcValue::TypeStruct && result.hasMember("faultString"))
            why = static_cast<std::string&>(result["faultString"]);
        throw std::runtime_error("master simulator control " + method + " " + jsonArgs + ": " + why);
    }
    return static_cast<std::string&>(result);
}

bool HoldBetsOpen(int controlPort, unsigned timeoutMs)
{
    // Looking and pausing are two calls, so the phase can move between them; only a second look
    // after the pause proves that bets are held open. On true the cycle stays paused and the
    // caller has to resume it. The deadline is tested after a look, so even a timeout of 0 looks
    // once.
    const auto betsOpen = [controlPort] {
        const int phase = MasterSimNumber(ControlMasterSim(controlPort, "status"), "phase");
        return phase >= 21 && phase <= 23;
    };
    const auto deadline = std::chrono::steady_clock::now() + Bound(timeoutMs);
    for (;;) {
        if (betsOpen()) {
            ControlMasterSim(controlPort, "pause");
            if (betsOpen())
                return true;
            // The bets closed just before the pause took hold.
            ControlMasterSim(controlPort, "resume");
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string MasterSim::Control(const std::string& method, const std::string& jsonArgs)
{
    std::lock_guard<std::mutex> lock(mMutex);
    return ControlMasterSim(mControlPort, method, jsonArgs);
}

std::vector<MasterSim::Call> MasterSim::Calls(const std::string& method, int64_t since)
{
    // Locks and calls directly because the answer is an array, which Control would reject as not
    // being a string.
    std::lock_guard<std::mutex> lock(mMutex);
    auto client = masterlink::NewXmlRpcClient("127.0.0.1", mControlPort);
    XmlRpc::XmlRpcValue params, result;
    params[0] = static_cast<int>(since);
    params[1] = method;
    if (!client->execute("sim.calls_rpc", params, result, 30.0) || client->isFault() ||
        result.getType() != XmlRpc::XmlRpcValue::TypeArray)
        throw std::runtime_error("master simulator: reading the call log failed");
    std::vector<Call> calls;
    for (int i = 0; i < result.size(); ++i) {
        XmlRpc::XmlRpcValue& c = result[i];
        Call call;
        call.seq = static_cast<int>(c["seq"]);
        call.time = static_cast<double>(c["time"]);
        call.port = static_cast<std::string&>(c["port"]);
        call.method = static_cast<std::string&>(c["method"]);
        call.params = static_cast<std::string&>(c["params"]);
        call.access = static_cast<std::string&>(c["access"]);
        calls.push_back(std::move(call));
    }
    return calls;
}

int64_t MasterSim::LastSeq()
{
    // Control takes the mutex itself, and it is not recursive, so it must not be held here.
    const std::string status = Control("status");
    return MasterSimNumber(status, "calls");
}

std::vector<MasterSim::Call> MasterSim::WaitForCalls(const std::string& method, size_t count, int64_t since,
                                                     unsigned timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + Bound(timeoutMs);
    for (;;) {
        std::vector<Call> calls = Calls(method, since);
        // At the deadline it returns what there is, possibly fewer than count, so callers check
        // the size. The mutex is free between looks, letting other threads send control calls.
        if (calls.size() >= count || std::chrono::steady_clock::now() >= deadline)
            return calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace stationtest
