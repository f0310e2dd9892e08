// device-sim: our simulator of the station's serial devices (see README.md).
#include "DeviceSim.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <string>

// Applies the command line strictly in the order given, adding each NAME=KIND device as it is met,
// then hands control to the simulator's Run, whose result becomes the exit status. Commands come
// either from the named pipe or from standard input, and with a pipe --stay has no effect.
int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    devicesim::Simulator sim;
    std::string ready;
    bool stay = false;
    std::string commands;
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
            // The parent may have ended before prctl took effect, and then no signal would ever
            // come; parent 1 means this process was already handed to init.
            if (::getppid() == 1) return 0;
        } else if (a == "-h" || a == "--help") {
            std::printf("usage: device-sim [--ready-file PATH] [--log FILE] [--commands FIFO] [--exit-with-parent] [--stay] "
                        "NAME=KIND ...\n");
            return 0;
        } else if (const size_t eq = a.find('='); eq != std::string::npos && eq > 0) {
            // The first equals sign splits the argument, so "a=b=c" adds "a" of kind "b=c".
            if (!sim.Add(a.substr(0, eq), a.substr(eq + 1))) return 1;
        } else {
            std::fprintf(stderr, "device-sim: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    // Written after the whole command line, so the file appears only once every named device was
    // added.
    if (!ready.empty() && !sim.WriteReadyFile(ready)) return 1;
    if (!commands.empty()) {
        // Opened for writing too, so the named pipe never reads as ended between two writers.
        const int fd = ::open(commands.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            std::fprintf(stderr, "device-sim: cannot open the command pipe %s: %s\n", commands.c_str(), std::strerror(errno));
            return 1;
        }
        return sim.Run(fd, false, true);
    }
    return sim.Run(STDIN_FILENO, ::isatty(STDIN_FILENO) != 0, stay);
}
