// The KORVA player screen as a person meets it, at 1920x1080 and 60 frames per second:
//   BM_PlayerScreenCpu  CPU seconds per wall second of tools/baresdl (window, draw thread and
//       1 ms main loop, nothing drawn) and of the station showing its player screen while the
//       master simulator runs rounds, one after the other in each iteration; the ratio is printed
//       at the end.
//   BM_PressToChipFrame  a left mouse press on a number of the board, sent to the X server with
//       the test extension (as a touch screen's driver would), to the presented frame whose board
//       shows the chip: the draw thread reads a small square at the cell's centre back from the
//       presented frame and compares it with the same square presented before the press. Also: when
//       the main loop handed the press to the modules, when that frame's drawing began, and which
//       presented frame after the press it was.
//   BM_StartupToPlayerScreen  the station's start (the application object made, as the program
//       does first) to the start and end of the player-screen build, to running, and to the first
//       presented frame drawn with the player screen.
// The station runs in this process, as the program runs it (layouts and operator menu plugged
// in), on an Xvfb display of its own, the generated artwork, the test database on the local
// Firebird server and the master simulator on 127.0.0.1.
//
// Usage (needs Xvfb and the Firebird server: scripts/firebird.sh start):
//   station_bench_player [Google Benchmark options]
// BENCH_PLAYER_SECONDS: length of each CPU measurement (default 10); BENCH_PLAYER_PRESSES: presses
// measured (default 20).
#include "ProcessClock.h"
#include "ChildProgram.h"

#include "app/PlayerLayout.h"
#include "app/TRaravizeStandaloneApp.h"
#include "app/TSystemGUI.h"
#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "db/fb/IBPP.h"
#include "fwk/app/TAppModule.h"
#include "game/bets/BoardGrid.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "layouts/common/BoardTable.h"
#include "layouts/common/TStandInBoardGraphics.h"
#include "menu/StationMenuLayer.h"
#include "support/db/StationProgram.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/TempDir.h"
#include "support/game/MasterSim.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <guichan/basiccontainer.hpp>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int EnvInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// ---- the press probe ----------------------------------------------------------------------------

// One press: the square looked at, and what the draw thread and the main loop saw of it.
struct PressProbe {
    std::atomic<bool> armed{false};
    std::atomic<bool> pressed{false};
    std::atomic<bool> validate{false};
    SDL_Rect square{0, 0, 0, 0};   // set while disarmed

    std::mutex lock;   // guards the times below
    bool dispatched = false;
    Clock::time_point dispatchedAt;
    bool seen = false;
    Clock::time_point renderStartAt, presentedAt;
    uint64_t presentedFrame = 0;
    int validated = -1;   // the square after the release still differs from before the press

    // Draw thread only.
    std::vector<uint32_t> reference;
    std::vector<uint32_t> pixels;

    void Reset(const SDL_Rect& rect)
    {
        std::lock_guard<std::mutex> guard(lock);
        square = rect;
        dispatched = seen = false;
        validated = -1;
        presentedFrame = 0;
    }
};

// A square differs when a tenth of its pixels changed clearly in some channel (the chip is an
// opaque disc of its own colour; frame-to-frame noise there is none).
bool Differs(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return false;
    size_t changed = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int most = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = std::abs(static_cast<int>((a[i] >> shift) & 0xff) - static_cast<int>((b[i] >> shift) & 0xff));
            most = std::max(most, d);
        }
        if (most > 40)
            ++changed;
    }
    return changed * 10 >= a.size();
}

// The system GUI with clocks on its build and its frames, and the probe.
class BenchGui : public TSystemGUI {
public:
    int32_t LoadGUI() override
    {
        loadStartAt = Clock::now();
        const int32_t result = TSystemGUI::LoadGUI();
        loadEndAt = Clock::now();
        loadResult = result;
        return result;
    }

    void DrawWidgets() override
    {
        TSystemGUI::DrawWidgets();
        mPlayerDrawn = true;
    }

    int32_t DrawFrame() override
    {
        const auto start = Clock::now();
        mPlayerDrawn = false;
        const int32_t result = TSystemGUI::DrawFrame();
        const auto end = Clock::now();
        if (result != 0)
            return result;
        const bool chipDrawn = LookAtSquare();
        const uint64_t frame = ++frames;
        if (gApplication != nullptr)
            lockedMs += gApplication->GetDrawTime();
        if (!firstFrame.load()) {
            firstFrameAt = end;
            firstFrame = true;
        }
        if (mPlayerDrawn && !firstPlayerFrame.load()) {
            firstPlayerFrameAt = end;
            firstPlayerFrame = true;
        }
        if (chipDrawn) {
            std::lock_guard<std::mutex> guard(probe.lock);
            if (!probe.seen) {
                probe.seen = true;
                probe.renderStartAt = start;
                probe.presentedAt = end;
                probe.presentedFrame = frame;
            }
        }
        return result;
    }

    // Main thread: the moment the main loop offers the press to the modules (this module is
    // offered events before the play board).
    int32_t Ioctl(uint32_t code, uint64_t data) override
    {
        if (code == wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT && data != 0 && probe.pressed.load()) {
            const auto* event = reinterpret_cast<const SDL_Event*>(static_cast<uintptr_t>(data));
            if (event->type == SDL_MOUSEBUTTONDOWN) {
                std::lock_guard<std::mutex> guard(probe.lock);
                if (!probe.dispatched) {
                    probe.dispatched = true;
                    probe.dispatchedAt = Clock::now();
                }
            }
        }
        return TSystemGUI::Ioctl(code, data);
    }

    PressProbe probe;
    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t> lockedMs{0};   // the frames' time under the GUI lock, summed
    std::atomic<bool> firstFrame{false}, firstPlayerFrame{false};
    Clock::time_point firstFrameAt, firstPlayerFrameAt, loadStartAt, loadEndAt;
    std::atomic<int> loadResult{1};

private:
    // The presented frame is still in the target texture (the next frame clears it first): the
    // square is read back here, after the present and outside the GUI lock, so that looking does
    // not hold up the main loop. True when the square differs from the one before the press.
    bool LookAtSquare()
    {
        if (!probe.armed.load())
            return false;
        const SDL_Rect square = probe.square;
        probe.pixels.assign(static_cast<size_t>(square.w * square.h), 0);
        if (SDL_RenderReadPixels(GetRenderer(), &square, SDL_PIXELFORMAT_RGBA32, probe.pixels.data(), square.w * 4) != 0)
            return false;
        if (probe.validate.load()) {
            std::lock_guard<std::mutex> guard(probe.lock);
            probe.validated = Differs(probe.pixels, probe.reference) ? 1 : 0;
            probe.validate = false;
            return false;
        }
        if (!probe.pressed.load()) {
            probe.reference = probe.pixels;
            return false;
        }
        return Differs(probe.pixels, probe.reference);
    }

    bool mPlayerDrawn = false;   // draw thread
};

class BenchStation : public TRaravizeStandaloneApp {
public:
    BenchStation() : TRaravizeStandaloneApp("/nonexistent/backup.chk") { createdAt = Clock::now(); }
    ~BenchStation() override { JoinDrawThread(); }
    void OnStateChange(ApplicationState state) override
    {
        TRaravizeStandaloneApp::OnStateChange(state);
        if (state >= 0 && state < kStateCount)
            stateAt[state] = Clock::now();
    }
    BenchGui* gui = nullptr;
    Clock::time_point createdAt, initDoneAt;
    Clock::time_point stateAt[kStateCount];

protected:
    wsfwk_sdl2::TAppGuiModuleBase* CreateGuiModule() override { return gui = new BenchGui(); }
    void OnDBManagerCreated(TDBManager* manager) override { stationtest::PointAtTestDatabase(*manager); }
};

// ---- the installation ---------------------------------------------------------------------------

void Sql(const std::string& sql)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute(sql);
    st.clear();
    tr->Commit();
}

bool gInstalled = false;

// The display, the database with the KORVA layout, the master running rounds with a long betting
// time, the artwork and the station's environment; once per run of this program.
struct Installation {
    Installation()
    {
        if (!display.Ready())
            throw std::runtime_error("no Xvfb display could be started");
        setenv("DISPLAY", display.Name().c_str(), 1);
        stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
        {
            auto manager = stationtest::MakeManager();
            dbparams::SetSpecificParamSync(*manager, "TERMINAL", "BENCH", "TERMINAL_FLAVOUR", "KORVA", "", "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "BENCH", "RNG_SERVER", "WHEEL_1", "", "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "BENCH", "ACCOUNTING_CURRENCY", "EUR", "", "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "BENCH", "BILL_CREDIT_TO_CURRENCY", "100", "", "",
                                           false);
        }
        Sql("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_MAC_ADDRESS) "
            "VALUES ('BACKOFFICE_1', 'BACKOFFICE', 'bo1') MATCHING (INSTANCE_ID)");
        stationtest::MasterSim::Options options;
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        options.cycle = true;
        master = std::make_unique<stationtest::MasterSim>(options);   // STATION_MASTER_HOST -> itself
        master->Control("set_pace", R"([{"init": 1, "starting": 1, "bets_open": 40, "closing": 1, "reading": 1,
                                          "finishing": 1}])");
        namespace fs = std::filesystem;
        fs::create_directories(dir / "station/KORVA");
        fs::create_directory_symlink(STATION_RESOURCES_PATH, dir / "station/KORVA/OEM_SKIN1");
        fs::create_directory_symlink(STATION_RESOURCES_PATH, dir / "station/KORVA/AUDIO");
        setenv("TERMINAL_PORT", "7777", 1);
        setenv("TERMINAL_SSH_PORT", "22", 1);
        setenv("WORKING_DIR", (dir / "station").c_str(), 1);
        setenv("OLD_GAMES_DIR", dir.path().c_str(), 1);
        setenv("DB_SRV", db.Server().c_str(), 1);
        setenv("STATION_DB_NAME", db.Path().c_str(), 1);
        setenv("DB_UNAME", db.ScrambledUser().c_str(), 1);
        setenv("DB_PASS", db.ScrambledPassword().c_str(), 1);
        setenv("NETWORK_NAME", "lo", 1);
        setenv("LOG_FILENAME", (dir / "station.log").c_str(), 1);
        setenv("DISABLE_REBOOT_ON_EXIT", "1", 1);
        setenv("SHELL_CMD_RESTART", "true", 1);
        setenv("SHELL_CMD_SHUTDOWN", "true", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("FPS", "60", 1);
        if (::chdir(dir.path().c_str()) != 0)
            throw std::runtime_error("cannot enter " + dir.path());
        // What the station prints goes to a file: the benchmark's own lines stay readable.
        out = dir / "station.out";
        std::fflush(stdout);
        savedStdout = ::dup(STDOUT_FILENO);
        savedStderr = ::dup(STDERR_FILENO);
        gInstalled = true;
    }
    ~Installation()
    {
        for (int fd : {savedStdout, savedStderr})
            if (fd >= 0)
                ::close(fd);
    }
    // The station's prints (and its scripts' complaints) into station.out while it runs.
    void Quiet()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (file >= 0) {
            ::dup2(file, STDOUT_FILENO);
            ::dup2(file, STDERR_FILENO);
            ::close(file);
        }
    }
    void Loud()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedStdout, STDOUT_FILENO);
        ::dup2(savedStderr, STDERR_FILENO);
    }

    stationtest::PrivateDisplay display;
    stationtest::TempDir dir{"station-bench-player"};
    std::unique_ptr<stationtest::MasterSim> master;
    std::string out;
    int savedStdout = -1;
    int savedStderr = -1;
};

Installation& Install()
{
    static Installation installation;
    return installation;
}

// One station run on this (the main) thread: measure runs on a second thread once the station is
// running (or not at all when it never gets there); then the station is closed with its Escape
// key, as an attendant would. False when the station did not start.
bool RunStation(const std::function<void(BenchStation&)>& measure, std::string* error)
{
    Installation& install = Install();
    install.Quiet();
    auto app = std::make_unique<BenchStation>();
    const int32_t init = app->Init();
    app->initDoneAt = Clock::now();
    if (init != 0) {
        app->JoinDrawThread();
        app->Shutdown();
        app.reset();
        if (TTF_WasInit() != 0)
            TTF_Quit();
        SDL_Quit();
        install.Loud();
        *error = "the station did not start (see " + install.out + ")";
        return false;
    }
    std::atomic<bool> ended{false};
    std::thread worker([&] {
        if (app->WaitForStateFor(wsfwk_sdl2::TApplication::AS_RUNNING, 90000))
            measure(*app);
        else
            *error = "the station did not reach running";
        for (int i = 0; i < 60 && !ended.load(); ++i) {
            if (i % 10 == 0)
                app->PushKeyEvent(true, SDLK_ESCAPE, 0);
            SleepMs(100);
        }
    });
    app->Run();
    ended = true;
    worker.join();
    app.reset();
    if (TTF_WasInit() != 0)
        TTF_Quit();
    SDL_Quit();
    install.Loud();
    return error->empty();
}

// Waits (real time) for a condition; false when the time ran out.
bool WaitUntil(const std::function<bool()>& condition, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (Clock::now() >= deadline)
            return false;
        SleepMs(5);
    }
    return true;
}

// ---- CPU per wall second --------------------------------------------------------------------------

double gBareCpu = 0, gStationCpu = 0, gStationFps = 0, gBareFps = 0;

// The bare program for the given seconds on the same display; false when it gave no figures.
bool RunBare(int seconds, double& cpu, double& fps, std::string& error)
{
    const toolsupport::ChildRun run = toolsupport::RunChild(
        STATION_BARESDL_PATH,
        [seconds] {
            setenv("TESTAPP_SIZE", "1920x1080", 1);
            setenv("TESTAPP_SECONDS", std::to_string(seconds).c_str(), 1);
            setenv("FPS", "60", 1);
        },
        false);
    double passes = 0;
    if (run.started && toolsupport::ParseFrameResult(run.output, passes, fps, cpu))
        return true;
    error = "the bare program gave no result: " + run.output;
    return false;
}

// Hides the board view of the player screen (draw thread, under the GUI lock): what the rest of
// the screen costs. False when the board view is not found.
bool HideBoard(BenchStation& app)
{
    // Shared: a draw call that comes after the wait gave up must not write into a gone frame.
    auto found = std::make_shared<std::atomic<int>>(-1);
    app.DeferToDraw([&app, found] {
        station::IPlayerBottomPanel* panel = app.gui->GetBottomPanel();
        auto* container = panel != nullptr ? dynamic_cast<gcn::BasicContainer*>(panel->GetPanelWidget()) : nullptr;
        int cellX = -1, cellY = -1;
        bets::GetNumberSpot(17, false, &cellX, &cellY);
        const layouts::BoardTable table = layouts::MakeBoardTable(kWidth, kHeight, false);
        const layouts::BoardCell* cell = table.Find(cellX, cellY);
        gcn::Widget* widget = container != nullptr && cell != nullptr
                                  ? container->getWidgetAt(cell->left + cell->w / 2, cell->top + cell->h / 2)
                                  : nullptr;
        auto* board = dynamic_cast<layouts::TBoardView*>(widget);
        if (board != nullptr)
            board->setVisible(false);
        *found = board != nullptr ? 1 : 0;
    });
    WaitUntil([&] { return found->load() >= 0; }, 5000);
    return found->load() == 1;
}

// The station's player screen for the given seconds, once its start is over; with withoutBoard,
// the board view hidden. lockedPerFrame: the mean time a frame held the GUI lock (the main loop
// waits meanwhile).
bool RunPlayerScreen(int seconds, bool withoutBoard, double& cpu, double& fps, double* lockedPerFrame,
                     std::string& error)
{
    return RunStation(
        [&](BenchStation& app) {
            if (!WaitUntil([&] { return app.gui->firstPlayerFrame.load(); }, 30000)) {
                error = "no player-screen frame";
                return;
            }
            if (withoutBoard && !HideBoard(app)) {
                error = "the board view was not found";
                return;
            }
            SleepMs(3000);   // the start's own work (pictures, first polls) is over
            const uint64_t frames = app.gui->frames.load();
            const uint64_t locked = app.gui->lockedMs.load();
            const double cpuAtStart = toolsupport::CpuSeconds();
            const double wallAtStart = toolsupport::WallSeconds();
            SleepMs(seconds * 1000);
            const double wall = toolsupport::WallSeconds() - wallAtStart;
            cpu = (toolsupport::CpuSeconds() - cpuAtStart) / wall;
            const uint64_t drawn = app.gui->frames.load() - frames;
            fps = static_cast<double>(drawn) / wall;
            if (lockedPerFrame != nullptr && drawn > 0)
                *lockedPerFrame = static_cast<double>(app.gui->lockedMs.load() - locked) / static_cast<double>(drawn);
        },
        &error);
}

// Each iteration runs the bare program, the station and the station with its board view hidden,
// one after the other, so that all meet the same load on a shared machine; the figures are the
// means over the iterations. The run without the board shows the board's share of the cost.
void BM_PlayerScreenCpu(benchmark::State& state)
{
    Install();
    const int seconds = EnvInt("BENCH_PLAYER_SECONDS", 10);
    double bareCpu = 0, bareFps = 0, stationCpu = 0, stationFps = 0, locked = 0;
    double noBoardCpu = 0, noBoardFps = 0, noBoardLocked = 0;
    int rounds = 0;
    for (auto _ : state) {
        double cpu = 0, fps = 0;
        std::string error;
        if (!RunBare(seconds, cpu, fps, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        bareCpu += cpu, bareFps += fps;
        double lockedPerFrame = 0;
        if (!RunPlayerScreen(seconds, false, cpu, fps, &lockedPerFrame, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        stationCpu += cpu, stationFps += fps, locked += lockedPerFrame;
        if (!RunPlayerScreen(seconds, true, cpu, fps, &lockedPerFrame, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        noBoardCpu += cpu, noBoardFps += fps, noBoardLocked += lockedPerFrame;
        ++rounds;
        state.SetIterationTime(3.0 * seconds);
    }
    gBareCpu = bareCpu / rounds, gBareFps = bareFps / rounds;
    gStationCpu = stationCpu / rounds, gStationFps = stationFps / rounds;
    state.counters["bare_cpu_per_s"] = gBareCpu;
    state.counters["bare_frames_per_s"] = gBareFps;
    state.counters["station_cpu_per_s"] = gStationCpu;
    state.counters["station_frames_per_s"] = gStationFps;
    state.counters["cpu_ratio"] = gStationCpu / gBareCpu;
    // Where the machine cannot keep 60 frames per second the two rates differ: per frame drawn.
    if (gStationFps > 0 && gBareFps > 0)
        state.counters["cpu_per_frame_ratio"] = (gStationCpu / gStationFps) / (gBareCpu / gBareFps);
    state.counters["station_gui_lock_ms_per_frame"] = locked / rounds;
    state.counters["no_board_cpu_per_s"] = noBoardCpu / rounds;
    state.counters["no_board_frames_per_s"] = noBoardFps / rounds;
    state.counters["no_board_gui_lock_ms_per_frame"] = noBoardLocked / rounds;
    // CPU per frame drawn: the board's share without the frame rate's own change.
    if (stationFps > 0 && noBoardFps > 0)
        state.counters["board_share_of_frame_cpu"] = 1.0 - (noBoardCpu / noBoardFps) / (stationCpu / stationFps);
}

// ---- press to the frame with the chip -------------------------------------------------------------

struct PressResult {
    double presentedMs = 0;   // press sent -> frame with the chip presented
    double dispatchedMs = -1; // press sent -> offered to the modules
    double renderMs = 0;      // press sent -> that frame's drawing began (the GUI lock awaited)
    int frameAfterPress = 0;  // 1: the first frame presented after the press
    bool valid = false;
};

std::vector<PressResult> gPresses;

bool OneProbe(BenchStation& app, TRaravizeClient& client, Display* x, const layouts::BoardCell& cell,
              PressResult& result)
{
    BenchGui& gui = *app.gui;
    PressProbe& probe = gui.probe;
    const int cx = cell.left + cell.w / 2;
    const int cy = cell.top + cell.h / 2;
    // The pointer goes there first: the board reacts to a press, not to a passing pointer.
    XTestFakeMotionEvent(x, -1, cx, cy, CurrentTime);
    XFlush(x);
    SleepMs(120);
    probe.Reset(SDL_Rect{cx - 8, cy - 8, 16, 16});
    probe.pressed = false;
    probe.armed = true;
    const uint64_t armedAt = gui.frames.load();
    WaitUntil([&] { return gui.frames.load() >= armedAt + 3; }, 1000);   // a reference frame drawn

    const int64_t betBefore = client.GetBetCredit();
    probe.pressed = true;
    const uint64_t framesAtPress = gui.frames.load();
    const auto pressAt = Clock::now();
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XFlush(x);
    const bool seen = WaitUntil(
        [&] {
            std::lock_guard<std::mutex> guard(probe.lock);
            return probe.seen;
        },
        1000);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XFlush(x);
    SleepMs(250);
    // The chip stays once the finger is off: what changed was the chip, not only the pressed look.
    // (The board's chip cursor moves to the cell in the same handler pass, so it comes in the same
    // frame; the bet on the table below tells a placed chip from the cursor alone.)
    probe.validate = true;
    WaitUntil([&] { return !probe.validate.load(); }, 1000);
    probe.armed = false;
    probe.pressed = false;
    if (!seen)
        return false;
    std::lock_guard<std::mutex> guard(probe.lock);
    result.presentedMs = Ms(pressAt, probe.presentedAt);
    result.renderMs = Ms(pressAt, probe.renderStartAt);
    result.dispatchedMs = probe.dispatched ? Ms(pressAt, probe.dispatchedAt) : -1;
    result.frameAfterPress = static_cast<int>(probe.presentedFrame - framesAtPress);
    // The bet was taken too: the square showed the placed chip (and the cursor that came with it).
    result.valid = probe.validated == 1 && client.GetBetCredit() > betBefore;
    return true;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
    return values[at];
}

void BM_PressToChipFrame(benchmark::State& state)
{
    const int presses = EnvInt("BENCH_PLAYER_PRESSES", 20);
    for (auto _ : state) {
        double pressRunFps = 0;
        std::string error;
        gPresses.clear();
        RunStation(
            [&](BenchStation& app) {
                auto* client = dynamic_cast<TRaravizeClient*>(app.FindModule("GameClient1"));
                if (client == nullptr || client->GetBalanceManager() == nullptr) {
                    error = "no game client";
                    return;
                }
                // The player's credit: the back office pays 100.00 in.
                Sql("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1, CMD_PARAM2) "
                    "VALUES ('BACKOFFICE_1', 'GLOBAL', 'PAYIN', 10000, '1002')");
                if (!WaitUntil([&] { return client->GetBalanceManager()->GetAvailableCredits().Sum() > 1000; }, 30000)) {
                    error = "no credit arrived";
                    return;
                }
                Display* x = XOpenDisplay(Install().display.Name().c_str());
                if (x == nullptr) {
                    error = "no X connection";
                    return;
                }
                const layouts::BoardTable table = layouts::MakeBoardTable(kWidth, kHeight, false);
                const uint64_t framesAtStart = app.gui->frames.load();
                const auto startedAt = Clock::now();
                int number = 0;
                int failures = 0;
                while (static_cast<int>(gPresses.size()) < presses && failures < 5) {
                    if (!WaitUntil([&] { return client->CanPlaceBets(); }, 90000)) {
                        error = "betting never opened";
                        break;
                    }
                    SleepMs(300);   // the opening's own screen changes are over
                    number = number % 36 + 1;
                    int cellX = -1, cellY = -1;
                    bets::GetNumberSpot(number, false, &cellX, &cellY);
                    const layouts::BoardCell* cell = table.Find(cellX, cellY);
                    PressResult result;
                    if (cell == nullptr || !OneProbe(app, *client, x, *cell, result) || !result.valid) {
                        ++failures;   // bets closed meanwhile, or no chip came
                        continue;
                    }
                    gPresses.push_back(result);
                }
                XCloseDisplay(x);
                pressRunFps = static_cast<double>(app.gui->frames.load() - framesAtStart) * 1000.0 /
                              Ms(startedAt, Clock::now());
                if (gPresses.empty() && error.empty())
                    error = "no press showed a chip";
            },
            &error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::vector<double> presented, dispatched, render, drawToPresent;
        for (const PressResult& r : gPresses) {
            presented.push_back(r.presentedMs);
            render.push_back(r.renderMs);
            drawToPresent.push_back(r.presentedMs - r.renderMs);
            if (r.dispatchedMs >= 0)
                dispatched.push_back(r.dispatchedMs);
        }
        state.SetIterationTime(Percentile(presented, 0.5) / 1000.0);
        state.counters["presses"] = static_cast<double>(gPresses.size());
        state.counters["press_to_frame_median_ms"] = Percentile(presented, 0.5);
        state.counters["press_to_frame_p90_ms"] = Percentile(presented, 0.9);
        state.counters["press_to_frame_max_ms"] = Percentile(presented, 1.0);
        state.counters["press_to_frame_min_ms"] = Percentile(presented, 0.0);
        state.counters["press_to_dispatch_median_ms"] = Percentile(dispatched, 0.5);
        state.counters["press_to_draw_start_median_ms"] = Percentile(render, 0.5);
        state.counters["draw_start_to_present_median_ms"] = Percentile(drawToPresent, 0.5);
        state.counters["frames_per_s"] = pressRunFps;
        // The same latency in frame periods of this run: the load of a shared machine changes the
        // period, the number of periods the design needs does not.
        state.counters["press_to_frame_median_periods"] = Percentile(presented, 0.5) * pressRunFps / 1000.0;
    }
}

// ---- start to the first player-screen frame ---------------------------------------------------

struct StartTimes {
    double firstFrame = 0, initDone = 0, loadGuiStart = 0, loadGuiEnd = 0, running = 0, firstPlayerFrame = 0;
    void Add(const StartTimes& t, double weight)
    {
        firstFrame += t.firstFrame * weight, initDone += t.initDone * weight;
        loadGuiStart += t.loadGuiStart * weight, loadGuiEnd += t.loadGuiEnd * weight;
        running += t.running * weight, firstPlayerFrame += t.firstPlayerFrame * weight;
    }
};
StartTimes gStart;
double gExecToMainMs = -1;

void BM_StartupToPlayerScreen(benchmark::State& state)
{
    std::vector<StartTimes> runs;
    for (auto _ : state) {
        std::string error;
        StartTimes t;
        RunStation(
            [&](BenchStation& app) {
                BenchGui& gui = *app.gui;
                if (!WaitUntil([&] { return gui.firstPlayerFrame.load(); }, 30000)) {
                    error = "no player-screen frame";
                    return;
                }
                if (gui.loadResult.load() != 0) {
                    error = "the player-screen build failed";
                    return;
                }
                const auto start = app.createdAt;
                t.initDone = Ms(start, app.initDoneAt);
                t.loadGuiStart = Ms(start, gui.loadStartAt);
                t.loadGuiEnd = Ms(start, gui.loadEndAt);
                t.running = Ms(start, app.stateAt[wsfwk_sdl2::TApplication::AS_RUNNING]);
                t.firstFrame = Ms(start, gui.firstFrameAt);
                t.firstPlayerFrame = Ms(start, gui.firstPlayerFrameAt);
            },
            &error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(t.firstPlayerFrame / 1000.0);
        runs.push_back(t);
    }
    if (runs.empty())
        return;
    for (const StartTimes& t : runs)
        gStart.Add(t, 1.0 / static_cast<double>(runs.size()));
    state.counters["1_first_frame_ms"] = gStart.firstFrame;
    state.counters["2_init_done_ms"] = gStart.initDone;
    state.counters["3_load_gui_start_ms"] = gStart.loadGuiStart;
    state.counters["4_load_gui_end_ms"] = gStart.loadGuiEnd;
    state.counters["5_running_ms"] = gStart.running;
    state.counters["6_first_player_frame_ms"] = gStart.firstPlayerFrame;
    state.counters["load_gui_ms"] = gStart.loadGuiEnd - gStart.loadGuiStart;
    state.counters["load_gui_start_to_player_frame_ms"] = gStart.firstPlayerFrame - gStart.loadGuiStart;
}

BENCHMARK(BM_PlayerScreenCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PressToChipFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StartupToPlayerScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The time from the program's start (its exec) to main, from the kernel's start time of the
// process (clock ticks since boot, so 10 ms steps).
double ExecToMainMs()
{
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Fields after the command: state is field 3; starttime is field 22.
    const char* p = text.c_str() + close + 2;
    unsigned long long start = 0;
    for (int field = 3; field <= 22 && *p != '\0'; ++field) {
        if (field == 22)
            start = std::strtoull(p, nullptr, 10);
        p = std::strchr(p, ' ');
        if (p == nullptr)
            break;
        ++p;
    }
    struct timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - static_cast<double>(start) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char** argv)
{
    gExecToMainMs = ExecToMainMs();
    // As the station program: the layouts and the operator menu plug in before the start-up.
    menu::InstallStationMenuLayer();
    station::InstallPlayerLayouts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gInstalled) {
        // The master simulator lets go of the database first; then the database goes.
        Install().master.reset();
        stationtest::TestDatabase::Get().Drop();
    }
    if (gBareCpu > 0 && gStationCpu > 0)
        std::printf("RATIO cpu per wall second at 1920x1080, 60 FPS: player screen %.3f (%.1f frames/s) / bare %.3f "
                    "(%.1f frames/s) = %.2f\n",
                    gStationCpu, gStationFps, gBareCpu, gBareFps, gStationCpu / gBareCpu);
    if (gBareFps > 0 && gStationFps > 0)
        std::printf("RATIO cpu per frame drawn: %.2f\n", (gStationCpu / gStationFps) / (gBareCpu / gBareFps));
    if (!gPresses.empty()) {
        int inNext = 0, within = 0;
        for (const PressResult& r : gPresses) {
            inNext += r.frameAfterPress <= 1 ? 1 : 0;
            within += r.presentedMs <= 1000.0 / 60.0 ? 1 : 0;
        }
        std::printf("PRESS %zu presses: chip in the first presented frame after the press %d times, in the "
                    "second %d times; within 16.7 ms %d times\n",
                    gPresses.size(), inNext,
                    static_cast<int>(std::count_if(gPresses.begin(), gPresses.end(),
                                                   [](const PressResult& r) { return r.frameAfterPress == 2; })),
                    within);
    }
    if (gStart.firstPlayerFrame > 0)
        std::printf("START program exec to main %.0f ms (10 ms steps); station object to first player-screen frame "
                    "%.1f ms, of which the player-screen build %.1f ms\n",
                    gExecToMainMs, gStart.firstPlayerFrame, gStart.loadGuiEnd - gStart.loadGuiStart);
    return 0;
}
