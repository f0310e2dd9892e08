// tools/sas-host as a technician runs it: started with a control socket, it prints the pty path
// the station takes as its SAS port, brings a module's link up and reads its exceptions. Also its
// command language on the host library directly.
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/sas/SasHostCommands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// The station side: a SAS module whose channel runs on the given port.
struct StationSide {
    explicit StationSide(const std::string& port, const std::string& storeDir, uint32_t linkDownMs = 5000)
    {
        module.SetStoreDirectory(storeDir);
        module.ChannelSettings().port = port;
        module.ChannelSettings().maxAnswerMs = 250;
        module.ChannelSettings().linkDownMs = linkDownMs;
        EXPECT_EQ(module.Start(), 0);
    }
    ~StationSide()
    {
        module.RequestClose();
        module.Stop();
    }
    TSASModule module;
};

// A sas-host process of our own, spoken to through its control socket.
class HostProcess {
public:
    explicit HostProcess(const std::string& socketPath, const std::vector<std::string>& more = {})
        : mSocket(socketPath)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string binary = SAS_HOST_BINARY;
        // A loaded machine may take the station longer than the tool's 100 ms to answer.
        std::vector<std::string> args{binary, "--control", mSocket, "--keepalive", "0", "--answer-wait", "2000"};
        args.insert(args.end(), more.begin(), more.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&mPid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        mOut = out[0];
    }
    ~HostProcess()
    {
        if (mClient >= 0)
            ::close(mClient);
        if (mPid > 0) {
            ::kill(mPid, SIGTERM);
            ::waitpid(mPid, nullptr, 0);
        }
        if (mOut >= 0)
            ::close(mOut);
    }
    // The first line it prints.
    std::string FirstLine() { return NextLine(stationtest::BoundMs()); }
    // The next line it prints (with its line end), empty when none came within timeoutMs or it
    // ended.
    std::string NextLine(unsigned timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t eol = mPrinted.find('\n');
            if (eol != std::string::npos) {
                std::string line = mPrinted.substr(0, eol + 1);
                mPrinted.erase(0, eol + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            pollfd ready{mOut, POLLIN, 0};
            if (mOut < 0 || left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0)
                return std::string();
            char buffer[512];
            const ssize_t got = ::read(mOut, buffer, sizeof buffer);
            if (got <= 0)
                return std::string();
            mPrinted.append(buffer, static_cast<size_t>(got));
        }
    }
    // The lines it prints up to and with the first that holds text (empty when none came within
    // timeoutMs).
    std::string LinesUntil(const std::string& text, unsigned timeoutMs)
    {
        std::string lines;
        for (;;) {
            const std::string line = NextLine(timeoutMs);
            if (line.empty())
                return std::string();
            lines += line;
            if (line.find(text) != std::string::npos)
                return lines;
        }
    }
    bool Connect()
    {
        return stationtest::WaitFor([&] {
            mClient = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, mSocket.c_str(), sizeof addr.sun_path - 1);
            if (::connect(mClient, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
                return true;
            ::close(mClient);
            mClient = -1;
            return false;
        });
    }
    // Sends one command and reads its report up to the closing ".".
    std::string Command(const std::string& command)
    {
        const std::string line = command + "\n";
        if (::write(mClient, line.data(), line.size()) < 0)
            return "write failed";
        std::string reply;
        char c;
        while (reply.size() < 4096 && ::read(mClient, &c, 1) == 1) {
            reply += c;
            if (reply == ".\n" || (reply.size() >= 3 && reply.compare(reply.size() - 3, 3, "\n.\n") == 0))
                break;
        }
        return reply;
    }

private:
    std::string mSocket;
    pid_t mPid = -1;
    int mOut = -1;             // its standard output
    std::string mPrinted;      // read from it, not yet taken as lines
    int mClient = -1;
};

// `sas-host --send SOCKET COMMAND..` run to its end: its exit status and what it printed.
// The tool run with the arguments: its exit status and what it printed.
std::pair<int, std::string> RunTool(const std::vector<std::string>& words)
{
    int out[2];
    if (::pipe(out) != 0)
        return {-1, std::string()};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args{SAS_HOST_BINARY};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string printed;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(out[0], buffer, sizeof buffer)) > 0)
        printed.append(buffer, static_cast<size_t>(got));
    ::close(out[0]);
    int status = -1;
    if (spawned)
        ::waitpid(pid, &status, 0);
    return {spawned && WIFEXITED(status) ? WEXITSTATUS(status) : -1, printed};
}

std::pair<int, std::string> SendThroughTool(std::vector<std::string> words)
{
    words.insert(words.begin(), "--send");
    return RunTool(words);
}

} // namespace

TEST(SasHostTool, BringsAModulesLinkUpOverAPtyAndReadsItsExceptions)
{
    stationtest::TempDir dir;
    HostProcess host(dir.path() + "/host.sock");
    const std::string first = host.FirstLine();
    const std::string marker = "the station's port: ";
    const size_t at = first.find(marker);
    ASSERT_NE(at, std::string::npos) << first;
    const std::string port = first.substr(at + marker.size(), first.find(' ', at + marker.size()) - at - marker.size());
    EXPECT_LE(port.size(), 19u) << "fits the start record's port";
    StationSide station(port, dir.path());
    ASSERT_TRUE(stationtest::WaitFor([&] { return station.module.GetChannel()->Link().IsReading(); }));
    ASSERT_TRUE(host.Connect()) << "no control socket";

    EXPECT_EQ(host.Command("gp"), "no answer\n.\n") << "the link is down until the host syncs";
    host.Command("sync");
    EXPECT_TRUE(stationtest::WaitFor([&] { return station.module.GetChannel()->Link().IsUp(); }));
    station.module.AddException(0x11);
    EXPECT_EQ(host.Command("gp").substr(0, 15), "exception 0x11 ");
    host.Command("ack");
    EXPECT_EQ(host.Command("gp").substr(0, 15), "exception 0x00 ");
    EXPECT_EQ(host.Command("badcrc 0e 01").substr(0, 7), "nack 81");
    EXPECT_EQ(host.Command("frobnicate"), "? frobnicate (help lists the commands)\n.\n");
}

// A second sas-host gives the running one a command through its control socket and prints the
// report (what a technician does by hand beside scripts/run.sh); no socket: status 1.
TEST(SasHostTool, SendGivesTheRunningHostACommand)
{
    stationtest::TempDir dir;
    const std::string socket = dir.path() + "/host.sock";
    HostProcess host(socket);
    ASSERT_NE(host.FirstLine().find("the station's port: "), std::string::npos);
    // The control socket serves one client at a time: the test keeps none open.
    ASSERT_TRUE(stationtest::WaitFor([&] { return ::access(socket.c_str(), F_OK) == 0; })) << "no control socket";
    EXPECT_EQ(SendThroughTool({socket, "address", "5"}), std::make_pair(0, std::string("address 5\n")));
    EXPECT_EQ(SendThroughTool({socket, "autovalidate", "1", "42"}),
              std::make_pair(0, std::string("auto validation: system ID 1, next number 0000000000000042\n")));
    EXPECT_EQ(SendThroughTool({dir.path() + "/none.sock", "gp"}), std::make_pair(1, std::string()));
}

TEST(SasHostTool, OwnAddressPollingLeavesTheLinkDownAndHearsChirps)
{
    stationtest::TempDir dir;
    sashost::SasHost host;
    sashost::HostShell shell(host);
    TSASModule module;
    module.SetStoreDirectory(dir.path());
    module.ChannelSettings().port = host.Path();
    module.ChannelSettings().linkDownMs = 300;
    ASSERT_EQ(module.Start(), 0);
    ASSERT_TRUE(stationtest::WaitFor([&] { return module.GetChannel()->Link().IsReading(); }));
    ASSERT_TRUE(host.WaitChirps(1, 10000 * stationtest::kTimeFactor)) << "no chirp";
    const std::string report = shell.Execute("own 10");
    EXPECT_NE(report.find("0 of 10 general polls answered"), std::string::npos) << report;
    EXPECT_FALSE(module.GetChannel()->Link().IsUp()) << "the station's own address proves nothing";
    host.SetAnswerWait(2000 * stationtest::kTimeFactor);
    const std::string polled = shell.Execute("poll 3");
    EXPECT_EQ(polled.find("0 of 3"), std::string::npos) << polled;
    EXPECT_TRUE(module.GetChannel()->Link().IsUp()) << "a sync brings it up";
    module.RequestClose();
    module.Stop();
}

// A script's checks: each "expect" looks at the report before it; the script counts what passed
// and failed, and the tool run with --script ends with status 1 when a check failed.
TEST(SasHostTool, AScriptChecksEachReportAndCountsWhatFailed)
{
    stationtest::TempDir dir;
    sashost::SasHost host;
    // The broadcast read waits out the host's whole answer wait for the answer that must not come:
    // the station's link stays up longer than that wait, or it would chirp its address into it
    // (the sanitizer builds stretch the wait past the usual 5 s).
    const unsigned answerWaitMs = 2000 * stationtest::kTimeFactor;
    StationSide station(host.Path(), dir.path(), 2 * answerWaitMs + 1000);
    ASSERT_TRUE(stationtest::WaitFor([&] { return station.module.GetChannel()->Link().IsReading(); }));
    host.SetAnswerWait(answerWaitMs);
    const std::string script = dir.path() + "/checks.sas";
    {
        std::ofstream out(script);
        out << "sync\ngp\nexpect exception 0x00\nbcastread 1a\nexpect no answer\nexpect-not answer 00\n"
               "r 1a\nexpect exception 0x51\n";
    }
    sashost::HostShell shell(host);
    const std::string report = shell.Execute("script " + script);
    EXPECT_NE(report.find("ok: \"exception 0x00\"\n"), std::string::npos) << report;
    EXPECT_NE(report.find("ok: no \"answer 00\"\n"), std::string::npos) << report;
    EXPECT_NE(report.find("FAILED: expected \"exception 0x51\" in:\nanswer 01 1a"), std::string::npos) << report;
    EXPECT_NE(report.find("script " + script + ": 3 checks passed, 1 failed\n"), std::string::npos) << report;
    EXPECT_EQ(shell.Summary(), "checks: 3 passed, 1 failed\n");

    const struct {
        const char* check;
        int status;
        const char* summary;
    } runs[] = {{"expect 0 chirps", 0, "checks: 1 passed, 0 failed"}, {"expect 9 chirps", 1, "checks: 0 passed, 1 failed"}};
    for (const auto& run : runs) {
        std::ofstream(script) << "chirps\n" << run.check << "\n";
        const auto [status, printed] = RunTool({"--keepalive", "0", "--script", script});
        EXPECT_EQ(status, run.status) << printed;
        EXPECT_NE(printed.find(run.summary), std::string::npos) << printed;
    }
}

// A watch told what to wait for ends once it has heard it, with the time it took; without "until"
// it lasts its whole time; a watch it cannot read is refused.
TEST(SasHostTool, AWatchUntilAnExceptionEndsWhenItIsHeard)
{
    stationtest::TempDir dir;
    sashost::SasHost host;
    StationSide station(host.Path(), dir.path());
    ASSERT_TRUE(stationtest::WaitFor([&] { return station.module.GetChannel()->Link().IsReading(); }));
    host.SetAnswerWait(2000 * stationtest::kTimeFactor);
    sashost::HostShell shell(host);
    shell.Execute("sync");
    ASSERT_TRUE(stationtest::WaitFor([&] { return station.module.GetChannel()->Link().IsUp(); }));
    shell.Execute("watch 300");   // what the start raised, heard and acknowledged

    station.module.AddException(0x11);
    const auto start = std::chrono::steady_clock::now();
    const std::string heard = shell.Execute("watch 60000 until 11");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << heard;
    EXPECT_NE(heard.find(": 11\n"), std::string::npos) << heard;
    EXPECT_EQ(heard.find("in 60000 ms"), std::string::npos) << heard;

    EXPECT_NE(shell.Execute("watch 200").find("exceptions heard in 200 ms: none"), std::string::npos);
    EXPECT_EQ(shell.Execute("watch 200 after 11"), "? watch takes MS [until TEXT]\n");
    EXPECT_EQ(shell.Execute("watch 200 until"), "? watch takes MS [until TEXT]\n");
}

// Polling steadily (--poll), the tool interrogates a transfer the station reports complete (0x69)
// as soon as it hears it, as a host does; with --no-interrogate it leaves it alone (to aftquery),
// and the station's next exception comes without an interrogation before it.
TEST(SasHostTool, ItsPollingInterrogatesACompletedTransferUnlessToldNot)
{
    for (const bool interrogate : {true, false}) {
        SCOPED_TRACE(interrogate ? "interrogating" : "--no-interrogate");
        stationtest::TempDir dir;
        std::vector<std::string> more{"--poll", "40"};
        if (!interrogate)
            more.push_back("--no-interrogate");
        HostProcess host(dir.path() + "/host.sock", more);
        const std::string first = host.FirstLine();
        const std::string marker = "the station's port: ";
        const size_t at = first.find(marker);
        ASSERT_NE(at, std::string::npos) << first;
        const std::string port = first.substr(at + marker.size(), first.find(' ', at + marker.size()) - at - marker.size());
        StationSide station(port, dir.path());
        const unsigned bound = stationtest::BoundMs();
        ASSERT_NE(host.LinesUntil("sas-host: the station answers", bound), "") << "the polling never reached the station";
        station.module.AddException(0x69);
        ASSERT_NE(host.LinesUntil("exception 0x69", bound), "") << "0x69 was not reported";
        // Printed by the polling thread in turn: what follows the completion up to the next exception.
        station.module.AddException(0x11);
        const std::string after = host.LinesUntil("exception 0x11", bound);
        ASSERT_NE(after, "") << "0x11 was not reported";
        EXPECT_EQ(after.find("host interrogation: ") != std::string::npos, interrogate) << after;
    }
}
