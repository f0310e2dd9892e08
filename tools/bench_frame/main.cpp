// Runs the station's test application (empty screen, running state) and the bare SDL2 program
// one after the other at each window size, and reports main-loop passes per second against
// CPU_FPS, frames per second against FPS and CPU seconds per wall second, side by side, with
// the station's CPU cost as a multiple of the bare program's.
//
// Usage (needs an X display; scripts/xvfb.sh starts one):
//   station_bench_frame [seconds per run, default 5] [rounds, default 2]
// FPS and CPU_FPS are passed on to both programs (defaults 60 and 1000).
#include "ChildProgram.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct Result {
    double passes = 0, frames = 0, cpu = 0;
    bool ok = false;
};

Result RunOnce(const char* program, const std::string& size, int seconds)
{
    toolsupport::ChildRun run = toolsupport::RunChild(
        program,
        [&] {
            setenv("TESTAPP_SIZE", size.c_str(), 1);
            setenv("TESTAPP_SECONDS", std::to_string(seconds).c_str(), 1);
            setenv("TESTAPP_EMPTY", "1", 1);
            setenv("LOG_FILENAME", "/dev/null", 1);
        },
        false);
    if (!run.started)
        return {};
    Result r;
    if (toolsupport::ParseFrameResult(run.output, r.passes, r.frames, r.cpu))
        r.ok = true;
    else
        std::fprintf(stderr, "%s gave no result (status %d):\n%s\n", program, run.status, run.output.c_str());
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "No X display: run under scripts/xvfb.sh (. scripts/xvfb.sh first).\n");
        return 1;
    }
    int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
    const char* fps = std::getenv("FPS");
    const char* cpuFps = std::getenv("CPU_FPS");
    std::printf("FPS %s, CPU_FPS %s, %d s per run, %d rounds, programs alternating\n", fps ? fps : "60 (default)",
                cpuFps ? cpuFps : "1000 (default)", seconds, rounds);
    std::printf("%-10s %-8s %12s %10s %10s\n", "size", "program", "passes/s", "frames/s", "cpu s/s");

    int failures = 0;
    for (const std::string size : {"640x480", "1920x1080"}) {
        Result station, bare;
        for (int round = 0; round < rounds; ++round) {
            Result b = RunOnce(STATION_BARESDL_PATH, size, seconds);
            Result s = RunOnce(STATION_TESTAPP_PATH, size, seconds);
            if (!b.ok || !s.ok) {
                ++failures;
                continue;
            }
            bare.passes += b.passes / rounds, bare.frames += b.frames / rounds, bare.cpu += b.cpu / rounds;
            station.passes += s.passes / rounds, station.frames += s.frames / rounds, station.cpu += s.cpu / rounds;
        }
        std::printf("%-10s %-8s %12.1f %10.1f %10.3f\n", size.c_str(), "bare", bare.passes, bare.frames, bare.cpu);
        std::printf("%-10s %-8s %12.1f %10.1f %10.3f\n", size.c_str(), "station", station.passes, station.frames, station.cpu);
        if (bare.cpu > 0)
            std::printf("%-10s ratio station/bare cpu: %.2fx (target <= 1.10x)\n", size.c_str(), station.cpu / bare.cpu);
    }
    return failures == 0 ? 0 : 2;
}
