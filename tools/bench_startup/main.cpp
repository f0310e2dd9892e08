// The station's start-up to its first frame and to running, against a bare SDL2 program's first
// frame (the window, renderer and target of tools/baresdl, cleared and presented once) at the
// station's window size. The station starts as the program does, on the test database with our
// master simulator; its counters break the time down by start-up stage.
//
// Usage (needs the Firebird server and an X display: scripts/firebird.sh start; . scripts/xvfb.sh):
//   station_bench_startup [Google Benchmark options]
#include "app/TRaravizeStandaloneApp.h"
#include "app/TSystemGUI.h"
#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/TempDir.h"
#include "support/game/MasterSim.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The system GUI, noting when its first frame was presented.
class TimedGui : public TSystemGUI {
public:
    int32_t DrawFrame() override
    {
        const int32_t result = TSystemGUI::DrawFrame();
        if (result == 0 && !first.load()) {
            firstAt = Clock::now();
            first = true;
        }
        return result;
    }
    std::atomic<bool> first{false};
    Clock::time_point firstAt;
};

class TimedStation : public TRaravizeStandaloneApp {
public:
    TimedStation() : TRaravizeStandaloneApp("/nonexistent/backup.chk") { stateAt[0] = Clock::now(); }
    ~TimedStation() override { JoinDrawThread(); }
    void OnStateChange(ApplicationState state) override
    {
        TRaravizeStandaloneApp::OnStateChange(state);
        if (state >= 0 && state < kStateCount)
            stateAt[state] = Clock::now();
    }
    TimedGui* gui = nullptr;
    Clock::time_point stateAt[kStateCount];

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
        namespace fs = std::filesystem;
        fs::create_directories(dir / "KORVA/OEM_SKIN1");
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir / "KORVA/OEM_SKIN1/AppFont.ttf");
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
    }
    stationtest::TempDir dir{"station-bench"};
    std::unique_ptr<stationtest::MasterSim> master;
};

Installation& Install()
{
    static Installation installation;
    return installation;
}

double gBareFirstFrameMs = 0;
double gStationFirstFrameMs = 0;
double gStationRunningMs = 0;

void BM_BareFirstFrame(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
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
        if (target == nullptr) {
            state.SkipWithError("no window");
            break;
        }
        SDL_SetRenderTarget(renderer, target);
        SDL_RenderClear(renderer);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, target, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        const double ms = Ms(start, Clock::now());
        total += ms;
        state.SetIterationTime(ms / 1000.0);
        SDL_DestroyTexture(target);
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
    gBareFirstFrameMs = total / static_cast<double>(state.iterations());
    state.counters["first_frame_ms"] = gBareFirstFrameMs;
}

void BM_StationStartup(benchmark::State& state)
{
    Install();
    double firstFrame = 0, running = 0, toGui = 0, guiLoad = 0, systemLoad = 0, toRunning = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto app = std::make_unique<TimedStation>();
        if (app->Init() != 0) {
            state.SkipWithError("the station did not start");
            break;
        }
        const auto initDone = Clock::now();
        std::thread escape([&app] {
            if (app->WaitForStateFor(wsfwk_sdl2::TApplication::AS_RUNNING, 30000))
                app->PushKeyEvent(true, SDLK_ESCAPE, 0);
        });
        app->Run();
        escape.join();
        const auto& at = app->stateAt;
        firstFrame += Ms(start, app->gui->firstAt);
        running += Ms(start, at[wsfwk_sdl2::TApplication::AS_RUNNING]);
        toGui += Ms(start, at[wsfwk_sdl2::TApplication::AS_GUI_CREATED]);
        guiLoad += Ms(at[wsfwk_sdl2::TApplication::AS_GUI_CREATED], at[wsfwk_sdl2::TApplication::AS_GUI_LOADED]);
        systemLoad += Ms(at[wsfwk_sdl2::TApplication::AS_GUI_LOADED], initDone);
        toRunning += Ms(initDone, at[wsfwk_sdl2::TApplication::AS_RUNNING]);
        state.SetIterationTime(Ms(start, at[wsfwk_sdl2::TApplication::AS_RUNNING]) / 1000.0);
        app.reset();
        if (TTF_WasInit() != 0)
            TTF_Quit();
        SDL_Quit();
    }
    const double n = static_cast<double>(state.iterations());
    gStationFirstFrameMs = firstFrame / n;
    gStationRunningMs = running / n;
    state.counters["first_frame_ms"] = gStationFirstFrameMs;
    state.counters["running_ms"] = gStationRunningMs;
    state.counters["1_env_clock_sdl_db_modules_ms"] = toGui / n;
    state.counters["2_window_loader_console_ms"] = guiLoad / n;
    state.counters["3_system_load_ms"] = systemLoad / n;
    state.counters["4_run_to_running_ms"] = toRunning / n;
}

BENCHMARK(BM_BareFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StationStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "station_bench_startup needs an X display (scripts/xvfb.sh)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gBareFirstFrameMs > 0) {
        std::printf("RATIO first frame: station %.1f ms / bare %.1f ms = %.1f\n", gStationFirstFrameMs,
                    gBareFirstFrameMs, gStationFirstFrameMs / gBareFirstFrameMs);
        std::printf("RATIO running: station %.1f ms / bare first frame %.1f ms = %.1f\n", gStationRunningMs,
                    gBareFirstFrameMs, gStationRunningMs / gBareFirstFrameMs);
    }
    return 0;
}
