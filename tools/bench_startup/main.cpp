// The station's start-up against a bare SDL2 program's first frame (the window, renderer and target
// of tools/baresdl, cleared and presented once) at the station's window size, in one interleaved
// run: each round starts the bare program's window, then the station as the program does (the
// KORVA layout, the generated artwork, the test database and our master simulator) until its first
// frame of the player screen is presented; then the station is closed with its Escape key. The
// start-up stages are timed from the application's states and the player-screen build.
//
// Usage (needs the Firebird server and an X display: scripts/firebird.sh start; . scripts/xvfb.sh):
//   station_bench_startup [Google Benchmark options]
// BENCH_STARTUP_ROUNDS: rounds (default 5). The player-screen build lists the pictures it asked for,
// and the next start decodes those ahead; the rounds alternate between a start without that list
// (the first start on a machine: every picture of the folder decoded ahead) and one with it, and
// the figures are given for both. Beside the times, the CPU: the process's from its start to the
// first player-screen frame (all its threads, the software rasterizer's too) and the draw thread's
// during the build, which the machine's load moves less than the times.
#include "app/PlayerLayout.h"
#include "app/TRaravizeStandaloneApp.h"
#include "app/TSystemGUI.h"
#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "menu/StationMenuLayer.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/TempDir.h"
#include "support/game/MasterSim.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// CPU ms of the process (all threads) or of the calling thread.
double CpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The system GUI, noting its build and its first presented frames (any, and the player screen's).
class TimedGui : public TSystemGUI {
public:
    int32_t LoadGUI() override
    {
        buildStartAt = Clock::now();
        const double cpu = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        const int32_t result = TSystemGUI::LoadGUI();
        buildCpuMs = CpuMs(CLOCK_THREAD_CPUTIME_ID) - cpu;
        buildEndAt = Clock::now();
        built = result == 0;
        return result;
    }
    int32_t DrawFrame() override
    {
        mPlayerDrawn = false;
        return TSystemGUI::DrawFrame();
    }
    void DrawWidgets() override
    {
        TSystemGUI::DrawWidgets();
        mPlayerDrawn = true;
    }
    void AfterPresent() override
    {
        const auto at = Clock::now();
        if (!first.load()) {
            firstAt = at;
            first = true;
        }
        if (mPlayerDrawn && !firstPlayer.load()) {
            firstPlayerAt = at;
            firstPlayerCpuMs = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
            firstPlayer = true;
        }
    }
    std::atomic<bool> first{false}, firstPlayer{false}, built{false};
    Clock::time_point firstAt, firstPlayerAt, buildStartAt, buildEndAt;
    double buildCpuMs = 0, firstPlayerCpuMs = 0;

private:
    bool mPlayerDrawn = false;   // draw thread
};

class TimedStation : public TRaravizeStandaloneApp {
public:
    TimedStation() : TRaravizeStandaloneApp("/nonexistent/backup.chk")
    {
        createdAt = Clock::now();
        createdCpuMs = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    }
    ~TimedStation() override { JoinDrawThread(); }
    void OnStateChange(ApplicationState state) override
    {
        TRaravizeStandaloneApp::OnStateChange(state);
        if (state >= 0 && state < kStateCount) {
            stateAt[state] = Clock::now();
            seen[state] = true;
        }
    }
    TimedGui* gui = nullptr;
    Clock::time_point createdAt;
    double createdCpuMs = 0;
    Clock::time_point stateAt[kStateCount];
    std::atomic<bool> seen[kStateCount] = {};

protected:
    wsfwk_sdl2::TAppGuiModuleBase* CreateGuiModule() override { return gui = new TimedGui(); }
    void OnDBManagerCreated(TDBManager* manager) override { stationtest::PointAtTestDatabase(*manager); }
};

struct Installation {
    Installation()
    {
        stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
        {
            auto manager = stationtest::MakeManager();
            dbparams::SetSpecificParamSync(*manager, "TERMINAL", "BENCH", "TERMINAL_FLAVOUR", "KORVA", "", "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "BENCH", "RNG_SERVER", "WHEEL_1", "", "", false);
        }
        stationtest::MasterSim::Options options;
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        master = std::make_unique<stationtest::MasterSim>(options);
        // The generated artwork, as the program finds it in its layout's folder.
        namespace fs = std::filesystem;
        fs::create_directories(dir / "KORVA");
        fs::create_directory_symlink(STATION_RESOURCES_PATH, dir / "KORVA/OEM_SKIN1");
        fs::create_directory_symlink(STATION_RESOURCES_PATH, dir / "KORVA/AUDIO");
        setenv("TERMINAL_PORT", "7777", 1);
        setenv("TERMINAL_SSH_PORT", "22", 1);
        setenv("WORKING_DIR", dir.path().c_str(), 1);
        setenv("OLD_GAMES_DIR", dir.path().c_str(), 1);
        setenv("DB_SRV", db.Server().c_str(), 1);
        setenv("DB_UNAME", db.ScrambledUser().c_str(), 1);
        setenv("DB_PASS", db.ScrambledPassword().c_str(), 1);
        setenv("NETWORK_NAME", "lo", 1);
        setenv("LOG_FILENAME", (dir / "bench.log").c_str(), 1);
        setenv("DISABLE_REBOOT_ON_EXIT", "1", 1);
        setenv("SHELL_CMD_RESTART", "true", 1);
        setenv("SHELL_CMD_SHUTDOWN", "true", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("FPS", "60", 1);
    }
    stationtest::TempDir dir{"station-bench"};
    std::unique_ptr<stationtest::MasterSim> master;
};

Installation& Install()
{
    static Installation installation;
    return installation;
}

// Values of one figure over the rounds.
struct Figure {
    std::vector<double> values;
    void Add(double v) { values.push_back(v); }
    double At(double q) const
    {
        if (values.empty())
            return 0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
    }
    std::string Text(const char* format = "%.0f") const
    {
        char text[96];
        std::snprintf(text, sizeof text, (std::string(format) + " / " + format + " / " + format).c_str(), At(0),
                      At(0.5), At(1));
        return text;
    }
};

double Load1()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The bare program's window, renderer and target made, cleared and presented once: ms from the
// start, or a negative value when no window could be made.
double BareFirstFrameMs()
{
    const auto start = Clock::now();
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1920, 1080,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    SDL_Texture* target =
        renderer ? SDL_CreateTexture(renderer, SDL_GetWindowPixelFormat(window), SDL_TEXTUREACCESS_TARGET, 1920, 1080)
                 : nullptr;
    double ms = -1;
    if (target != nullptr) {
        SDL_SetRenderTarget(renderer, target);
        SDL_RenderClear(renderer);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, target, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        ms = Ms(start, Clock::now());
        SDL_DestroyTexture(target);
    }
    if (renderer != nullptr)
        SDL_DestroyRenderer(renderer);
    if (window != nullptr)
        SDL_DestroyWindow(window);
    SDL_Quit();
    return ms;
}

struct Figures {
    Figure load, bare, bareCpu, firstFrame, firstPlayerFrame, ratio, cpu, cpuRatio, buildCpu;
    // The stages, in their order.
    Figure toGui, window, systemLoad, toBuild, build, toFrame;
};
// [0]: starts without the build's list of pictures, [1]: with it.
Figures gFiguresBy[2];
Figures* gRound = &gFiguresBy[0];

// Removes the lists of pictures the earlier builds left in the working folder.
void ForgetPictureLists(const std::filesystem::path& folder)
{
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(folder, error))
        if (file.path().filename().string().rfind("PlayerScreenPictures_", 0) == 0)
            std::filesystem::remove(file.path(), error);
}

// One station start to its first player-screen frame; an error text when it gave no figures.
std::string StationRound()
{
    using App = wsfwk_sdl2::TApplication;
    Figures& f = *gRound;
    auto app = std::make_unique<TimedStation>();
    if (app->Init() != 0) {
        app->JoinDrawThread();
        app->Shutdown();
        return "the station did not start";
    }
    const auto initDone = Clock::now();
    // Closed with its Escape key once the player screen was presented (or could not be).
    std::thread escape([&app] {
        const auto deadline = Clock::now() + std::chrono::seconds(90);
        while (!app->gui->firstPlayer.load() && !app->IsClosing() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (int i = 0; i < 60 && app->GetState() < App::AS_FINISHED; ++i) {
            if (i % 10 == 0)
                app->PushKeyEvent(true, SDLK_ESCAPE, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    app->Run();
    escape.join();
    TimedGui& gui = *app->gui;
    std::string error;
    if (!gui.firstPlayer.load() || !gui.built.load())
        error = "no player-screen frame was presented";
    for (App::ApplicationState state : {App::AS_GUI_CREATED, App::AS_GUI_LOADED, App::AS_GUI_STARTING})
        if (!app->seen[state].load())
            error = "the station skipped a start-up state";
    if (error.empty()) {
        const auto& at = app->stateAt;
        f.firstFrame.Add(Ms(app->createdAt, gui.firstAt));
        f.firstPlayerFrame.Add(Ms(app->createdAt, gui.firstPlayerAt));
        f.cpu.Add(gui.firstPlayerCpuMs - app->createdCpuMs);
        f.buildCpu.Add(gui.buildCpuMs);
        f.toGui.Add(Ms(app->createdAt, at[App::AS_GUI_CREATED]));
        f.window.Add(Ms(at[App::AS_GUI_CREATED], at[App::AS_GUI_LOADED]));
        f.systemLoad.Add(Ms(at[App::AS_GUI_LOADED], initDone));
        f.toBuild.Add(Ms(initDone, gui.buildStartAt));
        f.build.Add(Ms(gui.buildStartAt, gui.buildEndAt));
        f.toFrame.Add(Ms(gui.buildEndAt, gui.firstPlayerAt));
    }
    app.reset();
    if (TTF_WasInit() != 0)
        TTF_Quit();
    SDL_Quit();
    return error;
}

// Each round: the bare first frame, then the station's start.
void BM_StartupRounds(benchmark::State& state)
{
    Install();
    int round = 0;
    for (auto _ : state) {
        const bool withList = round++ % 2 == 1;
        if (!withList)
            ForgetPictureLists(Install().dir / "KORVA");
        gRound = &gFiguresBy[withList ? 1 : 0];
        Figures& f = *gRound;
        f.load.Add(Load1());
        const double bareCpuStart = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const double bare = BareFirstFrameMs();
        f.bareCpu.Add(CpuMs(CLOCK_PROCESS_CPUTIME_ID) - bareCpuStart);
        if (bare < 0) {
            state.SkipWithError("no window for the bare program");
            return;
        }
        f.bare.Add(bare);
        const std::string error = StationRound();
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        const double player = f.firstPlayerFrame.values.back();
        f.ratio.Add(player / bare);
        f.cpuRatio.Add(f.cpu.values.back() / std::max(1.0, f.bareCpu.values.back()));
        state.SetIterationTime(player / 1000.0);
    }
    const Figures& f = gFiguresBy[1].ratio.values.empty() ? gFiguresBy[0] : gFiguresBy[1];
    state.counters["first_player_frame_ms"] = f.firstPlayerFrame.At(0.5);
    state.counters["bare_first_frame_ms"] = f.bare.At(0.5);
    state.counters["ratio"] = f.ratio.At(0.5);
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "station_bench_startup needs an X display (scripts/xvfb.sh)\n");
        return 1;
    }
    // As the station program: the layouts and the operator menu plug in before the start-up.
    menu::InstallStationMenuLayer();
    station::InstallPlayerLayouts();
    benchmark::Initialize(&argc, argv);
    const char* rounds = std::getenv("BENCH_STARTUP_ROUNDS");
    benchmark::RegisterBenchmark("BM_StartupRounds", BM_StartupRounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(rounds != nullptr && std::atoi(rounds) > 0 ? std::atoi(rounds) : 5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int withList = 0; withList < 2; ++withList) {
        const Figures& f = gFiguresBy[withList];
        if (f.ratio.values.empty())
            continue;
        std::printf("\nFIGURES %s, min / median / max over %zu rounds, 1920x1080; load average (1 min) %s\n",
                    withList != 0 ? "WITH the last build's list of pictures" : "WITHOUT a list of pictures (first start)",
                    f.ratio.values.size(), f.load.Text("%.1f").c_str());
        std::printf("bare program   first frame %s ms, CPU %s ms\n", f.bare.Text().c_str(), f.bareCpu.Text().c_str());
        std::printf("station        first frame (loading screen) %s ms, first player-screen frame %s ms\n",
                    f.firstFrame.Text().c_str(), f.firstPlayerFrame.Text().c_str());
        std::printf("               CPU to the first player-screen frame %s ms (process), player-screen build %s ms "
                    "(draw thread)\n",
                    f.cpu.Text().c_str(), f.buildCpu.Text().c_str());
        std::printf("stages (ms)    1 environment, start-up clock, SDL, database, wheels: %s\n"
                    "               2 window and loading screen: %s\n"
                    "               3 system load: %s\n"
                    "               4 to the player-screen build: %s\n"
                    "               5 player-screen build: %s\n"
                    "               6 build to its first frame: %s\n",
                    f.toGui.Text().c_str(), f.window.Text().c_str(), f.systemLoad.Text().c_str(),
                    f.toBuild.Text().c_str(), f.build.Text().c_str(), f.toFrame.Text().c_str());
        std::printf("RATIO first player-screen frame, station / bare first frame: %s\n", f.ratio.Text("%.2f").c_str());
        std::printf("RATIO CPU to the first player-screen frame, station / bare first frame: %s\n",
                    f.cpuRatio.Text("%.2f").c_str());
    }
    return 0;
}
