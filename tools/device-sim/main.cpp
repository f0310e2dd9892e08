// device-sim: our simulator of the station's serial devices (see README.md).
#include "DeviceSim.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    devicesim::Simulator sim;
    std::string ready;
    bool stay = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--ready-file" && i + 1 < argc) {
            ready = argv[++i];
        } else if (a == "--log" && i + 1 < argc) {
            sim.SetLog(argv[++i]);
        } else if (a == "--stay") {
            stay = true;
        } else if (a == "--exit-with-parent") {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() == 1) return 0;
        } else if (a == "-h" || a == "--help") {
            std::printf("usage: device-sim [--ready-file PATH] [--log FILE] [--exit-with-parent] [--stay] NAME=KIND ...\n");
            return 0;
        } else if (const size_t eq = a.find('='); eq != std::string::npos && eq > 0) {
            if (!sim.Add(a.substr(0, eq), a.substr(eq + 1))) return 1;
        } else {
            std::fprintf(stderr, "device-sim: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (!ready.empty() && !sim.WriteReadyFile(ready)) return 1;
    return sim.Run(STDIN_FILENO, ::isatty(STDIN_FILENO) != 0, stay);
}
