// Runs the station's test application (empty screen, running state) and the bare SDL2 program
// one after the other at each window size, and reports main-loop passes per second against
// CPU_FPS, frames per second against FPS and CPU seconds per wall second, side by side, with
// the station's CPU cost as a multiple of the bare program's.
//
// Where the tests are built, a third program runs beside them: the test application with the
// input-device module "HID1" loaded on device-sim's eGalax touch controller, ZRN1 key deck and LOMB
// card reader (station_testapp_hid), reported against the plain test application and the bare
// program of the same round.
//
// Usage (needs an X display; scripts/xvfb.sh starts one):
//   station_bench_frame [seconds per run, default 5] [rounds, default 2]
// FPS and CPU_FPS are passed on to every program (defaults 60 and 1000).
#include "ChildProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Result {
    double passes = 0, frames = 0, cpu = 0;
    bool ok = false;
};

Result RunOnce(const char* program, const std::string& size, int seconds, const std::function<void()>& more = {})
{
    toolsupport::ChildRun run = toolsupport::RunChild(
        program,
        [&] {
            setenv("TESTAPP_SIZE", size.c_str(), 1);
            setenv("TESTAPP_SECONDS", std::to_string(seconds).c_str(), 1);
            setenv("TESTAPP_EMPTY", "1", 1);
            setenv("LOG_FILENAME", "/dev/null", 1);
            if (more)
                more();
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

#ifdef STATION_TESTAPP_HID_PATH
// device-sim playing the three input devices on pty pairs of its own, for the life of the object;
// its status files and the touch calibration's files in a temporary folder.
class InputDeviceSim {
public:
    InputDeviceSim()
    {
        char dir[] = "/tmp/bench-frame-hid-XXXXXX";
        if (mkdtemp(dir) == nullptr)
            return;
        mDir = dir;
        const std::string ready = mDir + "/devices.ready";
        mPid = fork();
        if (mPid == 0) {
            const int quiet = open("/dev/null", O_RDWR);
            dup2(quiet, STDIN_FILENO);
            dup2(quiet, STDOUT_FILENO);
            execl(STATION_DEVICE_SIM_PATH, STATION_DEVICE_SIM_PATH, "--ready-file", ready.c_str(), "--stay",
                  "--exit-with-parent", "touch=egalax", "deck=zrn1", "reader=lomb", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Bounded: the ready file appears whole (by rename) once every pty exists.
        for (int i = 0; i < 100 && mPid > 0 && mPaths.size() < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::ifstream file(ready);
            std::string name, kind, path;
            mPaths.clear();
            while (file >> name >> kind >> path)
                mPaths[name] = path;
        }
    }
    ~InputDeviceSim()
    {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
        std::error_code ignored;
        if (!mDir.empty())
            std::filesystem::remove_all(mDir, ignored);
    }
    InputDeviceSim(const InputDeviceSim&) = delete;
    InputDeviceSim& operator=(const InputDeviceSim&) = delete;

    bool Ready() const { return mPaths.size() == 3; }
    // Run in the child before the HID test application starts.
    void Environment() const
    {
        setenv("TESTAPP_HID_DIR", mDir.c_str(), 1);
        setenv("TESTAPP_HID_TOUCH_PORT", mPaths.at("touch").c_str(), 1);
        setenv("TESTAPP_HID_DECK_PORT", mPaths.at("deck").c_str(), 1);
        setenv("TESTAPP_HID_READER_PORT", mPaths.at("reader").c_str(), 1);
    }

private:
    std::string mDir;
    pid_t mPid = -1;
    std::map<std::string, std::string> mPaths;
};
#endif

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
#ifdef STATION_TESTAPP_HID_PATH
    const InputDeviceSim devices;
    if (!devices.Ready()) {
        std::fprintf(stderr, "device-sim did not make its devices: no HID1 runs\n");
        ++failures;
    }
#endif
    for (const std::string size : {"640x480", "1920x1080"}) {
        Result station, bare, hid;
        for (int round = 0; round < rounds; ++round) {
            Result b = RunOnce(STATION_BARESDL_PATH, size, seconds);
            Result s = RunOnce(STATION_TESTAPP_PATH, size, seconds);
            if (!b.ok || !s.ok) {
                ++failures;
                continue;
            }
            bare.passes += b.passes / rounds, bare.frames += b.frames / rounds, bare.cpu += b.cpu / rounds;
            station.passes += s.passes / rounds, station.frames += s.frames / rounds, station.cpu += s.cpu / rounds;
#ifdef STATION_TESTAPP_HID_PATH
            if (!devices.Ready())
                continue;
            Result h = RunOnce(STATION_TESTAPP_HID_PATH, size, seconds, [&devices] { devices.Environment(); });
            if (!h.ok) {
                ++failures;
                continue;
            }
            hid.passes += h.passes / rounds, hid.frames += h.frames / rounds, hid.cpu += h.cpu / rounds;
#endif
        }
        std::printf("%-10s %-8s %12.1f %10.1f %10.3f\n", size.c_str(), "bare", bare.passes, bare.frames, bare.cpu);
        std::printf("%-10s %-8s %12.1f %10.1f %10.3f\n", size.c_str(), "station", station.passes, station.frames, station.cpu);
        if (hid.cpu > 0)
            std::printf("%-10s %-8s %12.1f %10.1f %10.3f\n", size.c_str(), "HID1", hid.passes, hid.frames, hid.cpu);
        if (bare.cpu > 0)
            std::printf("%-10s ratio station/bare cpu: %.2fx (target <= 1.10x)\n", size.c_str(), station.cpu / bare.cpu);
        if (hid.cpu > 0 && station.cpu > 0 && bare.cpu > 0)
            std::printf("%-10s ratio HID1/station cpu: %.2fx, HID1/bare cpu: %.2fx\n", size.c_str(), hid.cpu / station.cpu,
                        hid.cpu / bare.cpu);
    }
    return failures == 0 ? 0 : 2;
}
