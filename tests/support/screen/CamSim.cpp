/*
 * Runs the Python camera simulator as a child process and controls it over loopback. The
 * constructor forks it, waits for one ready line on its standard output and takes both ports from
 * that line. Command opens a new connection to the control port for each request. The destructor
 * sends a shutdown and then lets Kill reap the child; an mPid above zero means there is still a
 * process to wait for.
 */
#include "support/screen/CamSim.h"

#include "support/fwk/ReadLine.h"
#include "support/fwk/WaitFor.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace videotest {

namespace {

std::string CamSimScript()
{
    const char* source = std::getenv("STATION_SOURCE_DIR");
    return std::string(source != nullptr && *source != '\0' ? source : STATION_SOURCE_DIR_DEFAULT) +
           "/tools/cam-sim/cam_sim.py";
}

std::string CamSimPython()
{
    if (const char* chosen = std::getenv("STATION_PYTHON"); chosen != nullptr && *chosen != '\0')
        return chosen;
    return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

int NumberAfter(const std::string& json, const std::string& key)
{
    const size_t at = json.find("\"" + key + "\": ");
    // The 4 skips the two quotes, the colon and the space around the key. A missing key gives 0.
    return at == std::string::npos ? 0 : std::atoi(json.c_str() + at + key.size() + 4);
}

} // namespace

CamSim::CamSim(const std::string& tsClip, const std::string& mjpegClip, int loopMs)
{
    std::vector<std::string> args = {CamSimPython(), CamSimScript(), "--clip", tsClip, "--loop-ms",
                                     std::to_string(loopMs)};
    if (!mjpegClip.empty())
        args.insert(args.end(), {"--mjpeg-clip", mjpegClip});
    // These pointers lead into the strings of args, so args must be complete before this and stay
    // unchanged until execvp.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("camera simulator: pipe failed");
    // Taken before the fork: if the parent dies before the child's prctl takes effect, no signal
    // comes, and the changed parent ID tells the child to leave.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("camera simulator: fork failed");
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);   // ends with the test program, however that ends
        if (getppid() != parent)
            _exit(1);
        dup2(fds[1], STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // With the parent's copy of the write end closed, a child that dies early ends the read at
    // once.
    close(fds[1]);
    mPid = pid;
    const std::string out = stationtest::ReadFirstLine(fds[0], stationtest::Bound(30000));
    close(fds[0]);
    if (out.rfind("CAM-SIM READY ", 0) != 0) {
        Kill();
        throw std::runtime_error("camera simulator did not start: '" + out + "' (" + CamSimScript() + ")");
    }
    mPort = NumberAfter(out, "port");
    mControlPort = NumberAfter(out, "control_port");
    mUrl = "http://127.0.0.1:" + std::to_string(mPort) + "/cam.ts";
}

CamSim::~CamSim()
{
    if (mPid > 0)
        Command("shutdown");
    Kill();
}

void CamSim::Kill()
{
    if (mPid <= 0)
        return;
    int status = 0;
    bool ended = false;
    // SIGKILL goes out in the first round unless the child has already ended. Up to 40 waits of 25
    // ms follow, about a second, before the blocking wait.
    for (int i = 0; i < 40 && !ended; ++i) {
        ended = waitpid(mPid, &status, WNOHANG) == mPid;
        if (!ended && i == 0)
            kill(mPid, SIGKILL);
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!ended)
        waitpid(mPid, &status, 0);
    mPid = -1;
}

std::string CamSim::Command(const std::string& command)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return "error socket";
    timeval timeout{5, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(mControlPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string line = command + "\n";
        // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that
        // would end the test program.
        if (send(s, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
            char c = 0;
            // Reads up to the newline; a close or five silent seconds also ends it, keeping what
            // has arrived.
            while (recv(s, &c, 1, 0) == 1 && c != '\n')
                answer += c;
        }
    }
    close(s);
    return answer.empty() ? "error no answer" : answer;
}

} // namespace videotest
