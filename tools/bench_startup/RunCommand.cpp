// The run command as a newcomer starts it on a built tree: scripts/run.sh --fresh without a display,
// from its start to the first frame of the player screen (seen on run.sh's own X display: the
// board's cells in the skin's colours) and to the demo credit shown, with the time of each stage
// on the way (run.sh's own lines and the station's start-up lines as they come through it).
//
// Each iteration runs run.sh on a database and a folder of its own (the build check included;
// STATION_BENCH_RUN_NO_BUILD=1 leaves it out), stops it once the credit shows and checks that it
// left no process behind. Interleave it with the station's own start-up and the bare first frame:
//   station_bench_startup --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include "ScriptRun.h"
#include "layouts/common/BoardTable.h"
#include "support/fwk/TempDir.h"

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v != nullptr && *v != 0 ? v : fallback;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The stages, in the order they come; each is the first line that matches.
struct Stage {
    const char* counter;
    const char* pattern;
};
const Stage kStages[] = {
    {"a_build_checked_ms", R"(run\.sh: the build is ready)"},
    {"b_database_created_ms", R"(db-create\.sh: created)"},
    {"c_master_ready_ms", R"(run\.sh: master simulator on)"},
    {"d_devices_ready_ms", R"(run\.sh: device simulator:)"},
    {"e_display_ready_ms", R"(run\.sh: the screen: display)"},
    {"f_station_started_ms", R"(run\.sh: starting the station)"},
    {"g_window_created_ms", R"(CreateWindow OK!)"},
    {"h_station_named_ms", R"(\*\*\* \S+ POWER_ON V)"},
    {"i_system_loaded_ms", R"(Load System OK)"},
    {"j_player_screen_build_ms", R"(LoadGUI start)"},
    {"k_player_screen_built_ms", R"(LoadGUICompleted OK!)"},
    {"l_payments_enabled_ms", R"(Payments enabled\.)"},
    {"m_pay_in_queued_ms", R"(run\.sh: the back office pays)"},
    {"n_pay_in_booked_ms", R"(Payin OK\.)"},
};
const char* const kCreditShown = R"(Player screen: credit 100[.,]00 EUR)";

// A few points inside the board's number cells and the skin's colour there: the player screen is
// on the display once all of them show it.
struct Probe {
    int x, y;
    Uint8 r, g, b;
};

std::vector<Probe> PlayerScreenProbes(const std::string& skinFile)
{
    std::vector<Probe> probes;
    SDL_Surface* loaded = IMG_Load(skinFile.c_str());
    if (loaded == nullptr)
        return probes;
    SDL_Surface* skin = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const layouts::BoardTable table = layouts::MakeBoardTable(1920, 1080, false);
    for (const layouts::BoardCell& cell : table.cells) {
        if (cell.label != "2" && cell.label != "17" && cell.label != "36")
            continue;
        Probe p{cell.left + cell.w / 4, cell.top + cell.h / 4, 0, 0, 0};
        const auto* pixel = static_cast<const Uint8*>(skin->pixels) + p.y * skin->pitch + p.x * 4;
        p.r = pixel[0];
        p.g = pixel[1];
        p.b = pixel[2];
        probes.push_back(p);
    }
    SDL_FreeSurface(skin);
    return probes;
}

bool Near(unsigned long pixel, const Probe& p, const XImage* image)
{
    auto channel = [](unsigned long value, unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<int>((value >> shift) & mask);
    };
    const int r = channel(pixel, image->red_mask), g = channel(pixel, image->green_mask),
              b = channel(pixel, image->blue_mask);
    return std::abs(r - p.r) <= 8 && std::abs(g - p.g) <= 8 && std::abs(b - p.b) <= 8;
}

// Watches the display until every probe shows the skin's colour; the time it did, from `start`,
// or a negative duration when stopped first.
class FrameWatch {
public:
    FrameWatch(std::string display, std::vector<Probe> probes, Clock::time_point start)
        : mThread([this, display = std::move(display), probes = std::move(probes), start] {
              Watch(display, probes, start);
          })
    {
    }
    ~FrameWatch()
    {
        mStop = true;
        mThread.join();
    }
    Clock::duration Seen() const { return mSeen; }

private:
    void Watch(const std::string& name, const std::vector<Probe>& probes, Clock::time_point start)
    {
        Display* display = nullptr;
        while (!mStop && (display = XOpenDisplay(name.c_str())) == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (display == nullptr)
            return;
        const Window root = DefaultRootWindow(display);
        while (!mStop) {
            bool all = !probes.empty();
            for (const Probe& p : probes) {
                XImage* image = XGetImage(display, root, p.x, p.y, 1, 1, AllPlanes, ZPixmap);
                all = all && image != nullptr && Near(XGetPixel(image, 0, 0), p, image);
                if (image != nullptr)
                    XDestroyImage(image);
            }
            if (all) {
                mSeen = Clock::now() - start;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        XCloseDisplay(display);
    }

    std::atomic<bool> mStop{false};
    Clock::duration mSeen{-1};
    std::thread mThread;
};

// Drops a demo database run.sh made (the station's login from its file, in the environment).
void DropDemoDatabase(const std::string& name)
{
    const std::string command =
        "ISC_USER=\"${STATION_FB_USER:-STATION}\" "
        "ISC_PASSWORD=\"$(head -n1 \"${STATION_FB_PASSWORD_FILE:-/etc/firebird/3.0/station.password}\")\" "
        "isql-fb -q \"127.0.0.1:${STATION_DEMO_DB_DIR:-/var/lib/firebird/3.0/data}/" +
        name + ".fdb\" >/dev/null 2>&1 <<'SQL'\nDROP DATABASE;\nSQL\n";
    std::system(command.c_str());
}

void BM_RunCommand(benchmark::State& state)
{
    const std::string name = "bench_run_" + std::to_string(::getpid());
    const std::vector<Probe> probes = PlayerScreenProbes(std::string(STATION_BENCH_BUILD_PATH) +
                                                         "/resources/Screen1920_normal.png");
    if (probes.size() != 3) {
        state.SkipWithError("the skin's probes could not be read (build station_assets)");
        return;
    }
    std::vector<double> stages(std::size(kStages), 0);
    double firstFrame = 0, credit = 0;
    for (auto _ : state) {
        stationtest::TempDir dir("bench-run");
        std::vector<std::string> command = {"bash", std::string(STATION_BENCH_SOURCE_PATH) + "/scripts/run.sh",
                                            "--fresh", "--db", name, "--run-dir", dir.path(), "--build-dir",
                                            STATION_BENCH_BUILD_PATH};
        if (EnvOr("STATION_BENCH_RUN_NO_BUILD", "0") == "1")
            command.push_back("--no-build");
        toolsupport::ScriptRun run(command, dir / "run.out");
        std::vector<std::string> m;
        if (run.WaitForLine(R"(run\.sh: the screen: display (:[0-9]+))", 0, seconds(600), &m) < 0) {
            state.SkipWithError(("run.sh did not give a display" + run.Tail(20)).c_str());
            break;
        }
        FrameWatch frame(m[1], probes, run.StartedAt());
        const int shown = run.WaitForLine(kCreditShown, 0, seconds(300));
        if (shown < 0) {
            state.SkipWithError(("the demo credit did not show" + run.Tail(20)).c_str());
            break;
        }
        credit += Ms(run.LineTime(shown));
        for (size_t i = 0; i < std::size(kStages); ++i)
            stages[i] += Ms(run.LineTime(run.WaitForLine(kStages[i].pattern, 0, seconds(0))));
        const auto frameDeadline = Clock::now() + seconds(30);
        while (frame.Seen() < Clock::duration::zero() && Clock::now() < frameDeadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (frame.Seen() < Clock::duration::zero()) {
            state.SkipWithError("the player screen was not seen on the display");
            break;
        }
        firstFrame += Ms(frame.Seen());
        state.SetIterationTime(Ms(run.LineTime(shown)) / 1000.0);
        // The end as a person's Ctrl+C or a TERM gives it: run.sh stops everything it started.
        ::kill(run.Pid(), SIGTERM);
        if (!run.WaitForEnd(seconds(120))) {
            state.SkipWithError("run.sh did not end after its TERM");
            break;
        }
        const std::string left = toolsupport::LeftOverProcesses(dir / "log/run.pids", run.Pid());
        if (!left.empty()) {
            state.SkipWithError(("run.sh left processes:" + left).c_str());
            break;
        }
    }
    DropDemoDatabase(name);
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["first_frame_ms"] = firstFrame / n;
    state.counters["credit_shown_ms"] = credit / n;
    for (size_t i = 0; i < std::size(kStages); ++i)
        state.counters[kStages[i].counter] = stages[i] / n;
}

BENCHMARK(BM_RunCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
