// device-sim: our simulator of the station's serial devices (see README.md).
#include "DeviceSim.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    devicesim::Simulator sim;
    std::string ready;
    std::string commands;
    bool stay = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ready-file" && i + 1 < argc) {
            ready = argv[++i];
        } else if (a == "--log" && i + 1 < argc) {
            sim.SetLog(argv[++i]);
        } else if (a == "--commands" && i + 1 < argc) {
            commands = argv[++i];
        } else if (a == "--stay") {
            stay = true;
        } else if (a == "--exit-with-parent") {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() == 1) return 0;
        } else if (a == "-h" || a == "--help") {
            std::printf("usage: device-sim [--ready-file PATH] [--log FILE] [--commands FIFO] [--exit-with-parent] [--stay] "
                        "NAME=KIND ...\n");
            return 0;
        } else if (const size_t eq = a.find('='); eq != std::string::npos && eq > 0) {
            if (!sim.Add(a.substr(0, eq), a.substr(eq + 1))) return 1;
        } else {
            std::fprintf(stderr, "device-sim: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    int commandFd = STDIN_FILENO;
    if (!commands.empty()) {
        // A named pipe others write commands into (held open for writing too, so that it never
        // ends); the replies go to standard output.
        if (::mkfifo(commands.c_str(), 0600) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "device-sim: cannot make %s: %s\n", commands.c_str(), std::strerror(errno));
            return 1;
        }
        struct stat st {};
        commandFd = ::open(commands.c_str(), O_RDWR | O_CLOEXEC);
        if (commandFd < 0 || ::fstat(commandFd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
            std::fprintf(stderr, "device-sim: %s is not a named pipe\n", commands.c_str());
            return 1;
        }
    }
    if (!ready.empty() && !sim.WriteReadyFile(ready)) return 1;
    return sim.Run(commandFd, commandFd == STDIN_FILENO && ::isatty(STDIN_FILENO) != 0, stay);
}
