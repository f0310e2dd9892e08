// sas-host: a SAS host a technician can run against a station (README.md beside this file).
#include "support/sas/SasHostCommands.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs a SAS host on one port and drives it from up to three sources at once: a script or standard
// input on the main thread, clients of a Unix socket, and a steady poll thread. All share one
// HostShell over one SasHost, and shellMutex lets one command or poll cycle through at a time.
// gStop tells the loops to end; main sets it itself once its own input is done, then joins the
// other threads. Started with --send, the program is instead a client of such a socket.
std::atomic<bool> gStop{false};

// Does no more than store the flag, since little else is allowed inside a signal handler; the
// loops test it between their steps.
void OnSignal(int)
{
    gStop = true;
}

// Returns the exit status 2, so a caller can print the reason and leave main in one statement; a
// null reason prints the usage text alone.
int Usage(const char* why)
{
    if (why != nullptr)
        std::fprintf(stderr, "sas-host: %s\n", why);
    std::fprintf(stderr,
                 "usage: sas-host [--pty | --port TTY] [--address N] [--keepalive MS] [--script FILE]\n"
                 "                [--control SOCKET] [--poll MS] [--validate ID] [--answer-wait MS] [--marks]\n"
                 "                [--no-interrogate]\n"
                 "  --pty             make a pty pair and poll the station on its far end (default)\n"
                 "  --port TTY        poll a real line (the first byte of each poll with MARK parity)\n"
                 "  --address N       the station's SAS address, 1..127 (default 1)\n"
                 "  --keepalive MS    a sync poll whenever the host was quiet for MS ms (default 3000, 0 off)\n"
                 "  --script FILE     run the commands of FILE, then end (- reads standard input); the exit\n"
                 "                    status is 1 when one of its expect checks failed\n"
                 "  --control SOCKET  also take commands on a Unix socket, one a line, each answer ended by \".\"\n"
                 "  --poll MS         poll steadily: a general poll every MS ms, exceptions reported and acknowledged\n"
                 "  --validate ID     answer the station's validation requests (0x57) with our own numbers (0x58)\n"
                 "                    under the validation system ID ID (1..99), as autovalidate does\n"
                 "  --answer-wait MS  how long a poll waits for the station's first byte (default 100, 10..10000);\n"
                 "                    a busy test machine needs more than a cabinet's line\n"
                 "  --marks           on a pty: send each poll's first byte as a port marking parity errors\n"
                 "                    delivers a byte with the wake-up bit (for a station framing on it)\n"
                 "  --no-interrogate  leave a completed transfer (0x69) to aftquery: the station reminds with\n"
                 "                    0x69 every 15 s until then (a host interrogates it at once)\n"
                 "       sas-host --send SOCKET COMMAND..\n"
                 "  --send SOCKET     give the running sas-host behind SOCKET one command and print its report\n");
    return 2;
}

// One client of the control socket at a time: a line in, the report and "." out.
void ServeControl(int server, sashost::HostShell& shell, std::mutex& shellMutex)
{
    while (!gStop.load()) {
        // Blocks until a client comes. When main shuts the socket down, the call fails and the
        // loop's test finds gStop already set.
        const int client = ::accept(server, nullptr, nullptr);
        if (client < 0)
            continue;
        // Belongs to this client alone: an unfinished line left when it disconnects is dropped and
        // never joined to the next client's first line.
        std::string pending;
        char buffer[512];
        ssize_t got = 0;
        while (!gStop.load() && (got = ::read(client, buffer, sizeof buffer)) > 0) {
            pending.append(buffer, static_cast<size_t>(got));
            size_t end;
            // A read can end in the middle of a line or bring several. "ab" followed by "c\nd\n"
            // runs "abc" and then "d", each with a reply of its own.
            while ((end = pending.find('\n')) != std::string::npos) {
                const std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                std::string reply;
                {
                    // Held for the command only, not for the write below, so a client slow to read
                    // its reply does not hold up polling.
                    std::lock_guard<std::mutex> lock(shellMutex);
                    reply = shell.Execute(line);
                }
                // A command with no report still sends ".\n", so the client can tell an empty
                // report from one yet to come.
                reply += ".\n";
                if (::write(client, reply.data(), reply.size()) < 0)
                    break;
            }
        }
        ::close(client);
    }
}

// The client side of the control socket: one command line, the report up to its "." line.
int SendCommand(const std::string& path, const std::string& line)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path must leave room for its closing zero byte; a longer one would be cut short and name
    // a different socket.
    if (fd < 0 || path.size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "sas-host: no control socket %s\n", path.c_str());
        return 1;
    }
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::fprintf(stderr, "sas-host: control socket %s: %s\n", path.c_str(), std::strerror(errno));
        ::close(fd);
        return 1;
    }
    // A host that never reports ends the wait: two minutes for each part of the report.
    timeval limit{120, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const std::string sent = line + "\n";
    std::string reply;
    if (::write(fd, sent.data(), sent.size()) == static_cast<ssize_t>(sent.size())) {
        char buffer[512];
        ssize_t got = 0;
        // The end mark is a line holding only a dot: either the whole reply or after a newline. A
        // report line such as "done.\n" therefore does not end the wait. The test looks at all the
        // text gathered, as the mark may be split between two reads.
        while (reply != ".\n" && (reply.size() < 3 || reply.compare(reply.size() - 3, 3, "\n.\n") != 0) &&
               (got = ::read(fd, buffer, sizeof buffer)) > 0)
            reply.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    // Cuts the mark off: in "ok\n.\n" it is found at 3 and "ok\n" is printed. Status 0 means that
    // a report came back, not that the command did well.
    const size_t end = reply.rfind(".\n");
    std::fputs((end == std::string::npos ? reply : reply.substr(0, end)).c_str(), stdout);
    return end == std::string::npos ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Decided before the options are read, so a client opens no port and takes none of the other
    // options.
    if (argc >= 3 && std::string(argv[1]) == "--send") {
        std::string line;
        // Joins the words with single spaces, so the caller need not quote the command: "a" and
        // "b" are sent as "a b".
        for (int i = 3; i < argc; ++i) line += (i > 3 ? " " : "") + std::string(argv[i]);
        if (line.empty()) return Usage("--send needs a command");
        return SendCommand(argv[2], line);
    }
    sashost::SasHost::Options options;
    std::string script, control;
    int keepAlive = 3000;
    int pollMs = 0;
    int validateId = 0;
    bool interrogate = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i past the value so that the loop does not read it as an option. It ends the
        // program itself because a lambda cannot return from main; no thread runs yet.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                Usage((std::string(name) + " needs a value").c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // An empty port asks for the pty pair, so --pty also undoes a --port given before it.
        if (arg == "--pty")
            options.port.clear();
        else if (arg == "--port")
            options.port = value("--port");
        else if (arg == "--address") {
            // atoi gives 0 for text that is no number, so the range check refuses that too.
            const int a = std::atoi(value("--address"));
            if (a < 1 || a > 127)
                return Usage("the address is 1..127");
            options.address = static_cast<uint8_t>(a);
        } else if (arg == "--keepalive")
            keepAlive = std::atoi(value("--keepalive"));
        else if (arg == "--poll")
            pollMs = std::atoi(value("--poll"));
        else if (arg == "--answer-wait") {
            const int ms = std::atoi(value("--answer-wait"));
            if (ms < 10 || ms > 10000)
                return Usage("the answer wait is 10..10000 ms");
            options.answerWaitMs = static_cast<unsigned>(ms);
        }
        else if (arg == "--validate") {
            validateId = std::atoi(value("--validate"));
            if (validateId < 1 || validateId > 99)
                return Usage("the validation system ID is 1..99");
        } else if (arg == "--script")
            script = value("--script");
        else if (arg == "--control")
            control = value("--control");
        else if (arg == "--no-interrogate")
            interrogate = false;
        else if (arg == "--help" || arg == "-h")
            return Usage(nullptr);
        else
            return Usage(("unknown option " + arg).c_str());
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // A control client that leaves before its reply then makes the write fail instead of ending
    // the host.
    std::signal(SIGPIPE, SIG_IGN);

    sashost::SasHost host(options);
    if (!host.IsOpen()) {
        std::fprintf(stderr, "sas-host: %s\n", host.Error().c_str());
        return 1;
    }
    if (options.port.empty())
        std::printf("sas-host: the station's port: %s (set it as ONLINE_SYSTEM_PORT, address %d)\n",
                    host.Path().c_str(), options.address);
    else
        std::printf("sas-host: polling %s, address %d\n", host.Path().c_str(), options.address);
    // Output to a pipe or file is held in a buffer; a program that started this one needs the
    // port's path now, before any command runs.
    std::fflush(stdout);
    sashost::HostShell shell(host);
    std::mutex shellMutex;
    // These settings are made without the mutex, which is sound only because no other thread has
    // started yet.
    shell.SetCompletionInterrogation(interrogate);
    if (validateId != 0) {
        shell.SetAutoValidation(validateId, sashost::HostShell::DefaultFirstNumber());
        std::printf("sas-host: validation requests answered with our own numbers, system ID %02d\n", validateId);
    }
    // Zero, a negative number and text that is no number all switch the keep-alive off.
    host.SetKeepAlive(keepAlive > 0 ? static_cast<unsigned>(keepAlive) : 0);

    int server = -1;
    std::thread controlThread;
    if (!control.empty()) {
        server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (control.size() >= sizeof addr.sun_path)
            return Usage("the control socket's path is too long");
        std::strncpy(addr.sun_path, control.c_str(), sizeof addr.sun_path - 1);
        ::unlink(control.c_str());
        // bind refuses a path that already exists, hence the unlink just before it. Whatever stood
        // at that path is gone, even the socket of another host still running.
        if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(server, 1) != 0) {
            std::fprintf(stderr, "sas-host: control socket %s: %s\n", control.c_str(), std::strerror(errno));
            return 1;
        }
        std::printf("sas-host: commands also on %s\n", control.c_str());
        std::fflush(stdout);
        controlThread = std::thread([&] { ServeControl(server, shell, shellMutex); });
    }

    // Steady polling, as a casino host polls: a general poll every pollMs, a sync every 3 s and
    // whenever the station did not answer; exceptions are reported and acknowledged, and so is the
    // station starting or stopping to answer. A completed transfer is interrogated, as a host does.
    std::thread pollThread;
    if (pollMs > 0)
        pollThread = std::thread([&] {
            auto lastSync = std::chrono::steady_clock::now() - std::chrono::hours(1);
            bool answering = false;
            while (!gStop.load()) {
                {
                    // Held from the poll to the last follow-up, so no typed or socket command can
                    // come between an exception and its acknowledgement.
                    std::lock_guard<std::mutex> lock(shellMutex);
                    const auto now = std::chrono::steady_clock::now();
                    // A silent station gets a sync in every cycle; one that answers gets it only
                    // when more than 3 s have passed.
                    if (!answering || now - lastSync > std::chrono::seconds(3)) {
                        host.Sync();
                        lastSync = now;
                    }
                    const sashost::Answer a = host.GeneralPoll();
                    const bool answered = a.kind != sashost::Answer::Kind::None;
                    // Prints changes only. As answering starts out false, a station silent from
                    // the beginning is not reported until it has answered once.
                    if (answered != answering)
                        std::printf("sas-host: %s\n", answered ? "the station answers" : "no answer from the station");
                    answering = answered;
                    // Exception code 0 is the station's "nothing to report" and stays unprinted; a
                    // real-time answer is shown whatever its code.
                    if ((a.kind == sashost::Answer::Kind::Exception && a.code != 0) ||
                        a.kind == sashost::Answer::Kind::RealTime) {
                        std::printf("%s\n", sashost::HostShell::Describe(a).c_str());
                        // The acknowledgement goes out before the follow-ups, which send the
                        // station further messages, such as the validation numbers.
                        host.Ack();
                        std::fputs(shell.AnswerValidationRequest(a).c_str(), stdout);
                        std::fputs(shell.AnswerRedemptionRequest(a).c_str(), stdout);
                        std::fputs(shell.AnswerTransferComplete(a).c_str(), stdout);
                    }
                    std::fflush(stdout);
                }
                // Sleeps outside the lock, so commands get their turn, and in short steps, so a
                // stop is noticed soon. The pause is rounded up to whole steps: --poll 50 sleeps
                // three times, 60 ms, on top of the time the poll took.
                for (int slept = 0; slept < pollMs && !gStop.load(); slept += 20)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });

    auto run = [&](std::istream& in, bool prompt) {
        std::string line;
        while (!gStop.load() && !shell.QuitAsked()) {
            if (prompt) {
                std::printf("sas> ");
                std::fflush(stdout);
            }
            if (!std::getline(in, line))
                break;
            std::string reply;
            {
                // Taken only after the line has arrived; held while waiting for input, it would
                // stop the polling and the control socket.
                std::lock_guard<std::mutex> lock(shellMutex);
                reply = shell.Execute(line);
            }
            std::fputs(reply.c_str(), stdout);
            std::fflush(stdout);
        }
    };
    if (!script.empty() && script != "-") {
        std::ifstream file(script);
        if (!file) {
            std::fprintf(stderr, "sas-host: cannot read %s\n", script.c_str());
            return 1;
        }
        run(file, false);
    } else if (!script.empty() || !control.empty() || ::isatty(0) == 0) {
        // A service often has standard input at /dev/null, which would end the run at once. So
        // with --poll or --control and no terminal, input is left unread; "--script -" has it read
        // all the same.
        if (script.empty() && (!control.empty() || pollMs > 0) && ::isatty(0) == 0) {
            // Driven through the socket or polling alone: run until stopped.
            while (!gStop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } else {
            // Also reached from a terminal when --control is given: commands can be typed, but no
            // prompt or help appears.
            run(std::cin, false);
        }
    } else {
        std::printf("%s", sashost::HostShell::Help().c_str());
        run(std::cin, true);
    }
    if (!script.empty())
        std::fputs(shell.Summary().c_str(), stdout);
    // The end of the input or a quit command does not set the flag, and the poll loop tests
    // nothing else, so this must come before the join.
    gStop = true;
    if (pollThread.joinable())
        pollThread.join();
    // The shutdown wakes the control thread out of accept, which closing alone need not do, so it
    // has to precede that thread's join.
    if (server >= 0) {
        ::shutdown(server, SHUT_RDWR);
        ::close(server);
        ::unlink(control.c_str());
    }
    if (controlThread.joinable())
        controlThread.join();
    // The shell is shared, so its count is read only after the other threads have been joined.
    return shell.FailedChecks() > 0 ? 1 : 0;
}
