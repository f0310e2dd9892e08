// The KORVA player screen as a person meets it, at 1920x1080 and 60 frames per second, in one
// interleaved run against tools/baresdl (window, draw thread and 1 ms main loop, a full frame
// presented every period, nothing drawn). Each round runs the bare program, then starts the station
// once and measures, on that one station:
//   start     the station's start (the application object made, as the program does first) to the
//             first presented frame drawn with the player screen, against the bare program's
//             first frame (its main to its first present);
//   live      CPU per frame drawn with every frame drawn (a pixel that changes in every frame keeps
//             the screen live), against the bare program's CPU per frame;
//   idle      CPU per wall second of the player screen while nothing changes (the master paused
//             during betting, the pots PALVIN and PALVIN2 roll up at the start at their value),
//             against the bare program's CPU per wall second; what still changed from frame to
//             frame is listed;
//             The same idle screen again, composed on marked changes only (SetComposeOnMarks):
//             its CPU, its composed frames and the changes nobody marked that were found.
//   presses   a left mouse press on a number of the board, sent to the X server with the test
//             extension (as a touch screen's driver would), to the presented frame whose board shows
//             the chip (read back from the window before that frame is presented), against the
//             frame period: how many presses came within one period.
//   mid-round CPU per wall second of the KORVA panel right after a won round, its win marquee
//             scrolling and its meters counting (bets on every number, the master's next number
//             fixed, the master held once the win is shown), against the bare program's CPU per
//             wall second; with it, as figures, the panel's per-frame logic (drawLogic) timed on
//             the draw thread and the panel's construction within the player-screen build.
// Every figure is given as min / median / max over the rounds, with the machine's load.
// The station runs in this process, as the program runs it (layouts and operator menu plugged
// in), on an Xvfb display of its own, the generated artwork, the test database on the local
// Firebird server and the master simulator on 127.0.0.1.
//
// Usage (needs Xvfb and the Firebird server: scripts/firebird.sh start):
//   station_bench_player [Google Benchmark options]
// BENCH_PLAYER_LAYOUT=SIVRO: the SIVRO player screen at 1280x1024 (the bare program at that size too;
// its mid-round figure taken during betting with bets on the table, the start button blinking and
// the pots rolling; on a display of that size; no press figures);
// BENCH_PLAYER_LAYOUT=TREVIX: the TREVIX player screen at 1280x1024, measured as SIVRO's (both pot
// displays on); besides, during betting with a bet put on and taken off the table every 300 ms (the
// credit and bet meters counting both ways) and the two pots growing and rolling, once with the
// meters' shared counting task at its 1 ms interval and once at 16 ms;
// BENCH_PLAYER_LAYOUT: the layout key (KORVA, the default, or QUENDO: its screen without the
// KORVA mid-round part, with the QUENDO panel's construction against the table panel's, both
// made on the draw thread of the same station);
// BENCH_PLAYER_LAYOUT=PALVIN2, PALVIN, OSKEL or MARLET: that layout's screen at its own size (1280x1024 or
// 1024x768, on a display of that size, the bare program at that size too; no press figures), the jackpot
// on (two levels of the master simulator's jackpot mode, the pots raised in the database as other
// stations' bets would), and its mid-round figure: PALVIN2 and OSKEL held right after a won round
// (meters counting, the win shown, the pots rolling), PALVIN and MARLET held after bets close with the
// number lights running (PALVIN's pot rolling); with it the panel's logic (and PALVIN2's drawLogic) per
// frame;
// BENCH_PLAYER_LAYOUT=ALL: every layout's start, live and idle figures in one run, one child run of
// this program per layout (BENCH_PLAYER_BRIEF=1: a round without the presses, the console, the
// screen composed on marks and the mid-round figures), as one table beside the goals;
// BENCH_PLAYER_ROUNDS: rounds (default 3); BENCH_PLAYER_SECONDS: length of each CPU measurement
// (default 10); BENCH_PLAYER_PRESSES: presses per round (default 20); BENCH_PLAYER_LAYERS: the live
// frame's largest copies and fills listed (default 12).
#include "ProcessClock.h"
#include "ChildProgram.h"

#include "app/FlavourTable.h"
#include "app/PlayerLayout.h"
#include "app/TRaravizeStandaloneApp.h"
#include "app/TSystemGUI.h"
#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "db/fb/IBPP.h"
#include "drv/console/TConsole.h"
#include "fwk/base/TLogManager.h"
#include "fwk/app/TAppModule.h"
#include "fwk/platform/TCanvas.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBets.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "layouts/common/LayoutBoard.h"
#include "gui/comp/TStyleCyphers2.h"
#include "layouts/korva/TBottomPanelKORVA.h"
#include "layouts/marlet/TBottomPanelMARLET.h"
#include "layouts/oskel/TBottomPanelOSKEL.h"
#include "layouts/palvin/TBottomPanelPALVIN.h"
#include "layouts/palvin2/TBottomPanelPALVIN2.h"
#include "screen/widgets/TStyleLights.h"
#include "layouts/sivro/TBottomPanelSIVRO.h"
#include "layouts/trevix/TBottomPanelTREVIX.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "jackpot/TJackpotClient.h"
#include "layouts/common/TTableBottomPanel.h"
#include "layouts/quendo/TBottomPanelQUENDO.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/comp/TStyleScrollingComponent.h"
#include "menu/StationMenuLayer.h"
#include "support/db/StationProgram.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/TempDir.h"
#include "support/game/MasterSim.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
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
#include <map>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The layout measured (BENCH_PLAYER_LAYOUT) and its screen.
bool gSivro = false;   // SIVRO or TREVIX: a 1280x1024 screen, its mid-round figures during betting
const char* gKey1280 = "SIVRO";
bool gTrevix = false;   // the 1280x1024 screen is TREVIX's
int kWidth = 1920;
int kHeight = 1080;
constexpr double kPeriodMs = 1000.0 / 60.0;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The layouts measured at their own screen size with their own mid-round routine: the flavour
// table's row (size, folders), or null for the others.
const station::FlavourDefaults* OwnSizeLayout()
{
    const char* layout = std::getenv("BENCH_PLAYER_LAYOUT");
    if (layout == nullptr)
        return nullptr;
    const std::string key = layout;
    if (key != "PALVIN2" && key != "PALVIN" && key != "OSKEL" && key != "MARLET")
        return nullptr;
    for (const station::FlavourDefaults& row : station::FlavourTable())
        if (key == row.key)
            return &row;
    return nullptr;
}

// The layout the station runs: "KORVA" (the default), "QUENDO" or one of OwnSizeLayout's.
const char* BenchLayout()
{
    if (const station::FlavourDefaults* row = OwnSizeLayout())
        return row->key;
    const char* layout = std::getenv("BENCH_PLAYER_LAYOUT");
    return layout != nullptr && std::string(layout) == "QUENDO" ? "QUENDO" : "KORVA";
}
bool IsQuendo() { return std::string(BenchLayout()) == "QUENDO"; }

int EnvInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

double Load1()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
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
    Clock::time_point composeStartAt, composedAt, drawnAt, presentedAt;
    uint64_t presentedFrame = 0;
    int validated = -1;   // the square after the release still differs from before the press

    // Draw thread only.
    std::vector<uint32_t> reference;
    std::vector<uint32_t> pixels;
    bool chipInThisFrame = false;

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

// The system GUI with clocks on its build and its frames, the probe, and a switch that keeps the
// screen live (one pixel that changes in every frame, so that every frame is drawn).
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

    int32_t DrawFrame() override
    {
        mComposeStart = Clock::now();
        mPlayerDrawn = false;
        return TSystemGUI::DrawFrame();
    }

    void DrawWidgets() override
    {
        TSystemGUI::DrawWidgets();
        mComposed = Clock::now();
        mPlayerDrawn = true;
        if (keepLive.load()) {
            SDL_Renderer* renderer = GetRenderer();
            Uint8 r = 0, g = 0, b = 0, a = 0;
            SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
            mLiveShade = static_cast<Uint8>(mLiveShade + 1);
            SDL_SetRenderDrawColor(renderer, mLiveShade, mLiveShade, mLiveShade, 255);
            wsfwk_sdl2::TCanvas::DrawPoint(renderer, 0, kHeight - 1);
            SDL_SetRenderDrawColor(renderer, r, g, b, a);
        }
    }

    // The frame is in the window: the probe's square is read back before it is presented.
    void BeforePresent() override
    {
        mDrawn = Clock::now();
        probe.chipInThisFrame = LookAtSquare();
    }

    void AfterPresent() override
    {
        if (noteLayers.exchange(false) && mpShownFrame != nullptr)
            NoteLayers(*mpShownFrame);
        if (mpShownFrame != nullptr)
            NoteChanges(*mpShownFrame);
        const auto at = Clock::now();
        const uint64_t frame = ++frames;
        if (!firstFrame.load()) {
            firstFrameAt = at;
            firstFrame = true;
        }
        if (mPlayerDrawn && !firstPlayerFrame.load()) {
            firstPlayerFrameAt = at;
            firstPlayerFrame = true;
        }
        if (probe.chipInThisFrame) {
            std::lock_guard<std::mutex> guard(probe.lock);
            if (!probe.seen) {
                probe.seen = true;
                probe.composeStartAt = mComposeStart;
                probe.composedAt = mComposed;
                probe.drawnAt = mDrawn;
                probe.presentedAt = at;
                probe.presentedFrame = frame;
            }
        }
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

    // Where a drawn frame's pixels go: the largest copies and fills (their destination clipped to
    // their clip rectangle and the window) and the area by blend mode, noted from the next frame
    // presented after noteLayers is set.
    void NoteLayers(const wsfwk_sdl2::TCanvasFrame& frame)
    {
        using Command = wsfwk_sdl2::TCanvasFrame::Command;
        struct Entry {
            uint64_t area;
            std::string text;
        };
        std::vector<Entry> entries;
        uint64_t opaque = 0, blended = 0;
        for (const Command& c : frame.Commands()) {
            if (c.kind != Command::COPY && c.kind != Command::FILL && c.kind != Command::CLEAR)
                continue;
            SDL_Rect d = c.kind == Command::CLEAR ? SDL_Rect{0, 0, kWidth, kHeight} : c.destination;
            d.x += c.viewport.x;
            d.y += c.viewport.y;
            SDL_Rect window{0, 0, kWidth, kHeight}, cut{0, 0, 0, 0};
            if (!SDL_IntersectRect(&d, &window, &cut))
                continue;
            if (c.clipOn) {
                SDL_Rect clip = c.clip;
                clip.x += c.viewport.x;
                clip.y += c.viewport.y;
                SDL_Rect inner{0, 0, 0, 0};
                if (!SDL_IntersectRect(&cut, &clip, &inner))
                    continue;
                cut = inner;
            }
            const uint64_t area = static_cast<uint64_t>(cut.w) * static_cast<uint64_t>(cut.h);
            (c.blend == SDL_BLENDMODE_NONE ? opaque : blended) += area;
            int tw = 0, th = 0;
            if (c.texture != nullptr)
                SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th);
            char text[320];
            std::snprintf(text, sizeof text,
                          "%-5s %4dx%-4d at %4d,%-4d blend %d alpha %3d texture %dx%d source %s%dx%d scale %g,%g "
                          "clip %s%d,%d %dx%d viewport %d,%d %dx%d",
                          c.kind == Command::COPY ? "copy" : c.kind == Command::FILL ? "fill" : "clear", cut.w, cut.h,
                          cut.x, cut.y, static_cast<int>(c.blend), c.a, tw, th, c.hasSource ? "" : "(all) ",
                          c.source.w, c.source.h, static_cast<double>(c.scaleX), static_cast<double>(c.scaleY),
                          c.clipOn ? "" : "(off) ", c.clip.x, c.clip.y, c.clip.w, c.clip.h, c.viewport.x, c.viewport.y,
                          c.viewport.w, c.viewport.h);
            entries.push_back({area, text});
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.area > b.area; });
        std::string out;
        // The mapping the frame is drawn with: only a picture of the window's own size, not turned,
        // leaves out what opaque copies cover.
        int outputW = 0, outputH = 0;
        SDL_GetRendererOutputSize(GetRenderer(), &outputW, &outputH);
        const SDL_Rect src = GetSrcRect();
        char mapping[200];
        std::snprintf(mapping, sizeof mapping,
                      "frame mapping  picture %dx%d, window output %dx%d, %s; commands left out so far %llu\n", src.w,
                      src.h, outputW, outputH, IsFlipped() ? "turned" : "not turned",
                      static_cast<unsigned long long>(wsfwk_sdl2::TCanvas::GetCounts().skippedCommands));
        out += mapping;
        char head[200];
        std::snprintf(head, sizeof head,
                      "frame layers   %zu commands, %zu copies/fills; area opaque %.2f M, blended %.2f M pixels "
                      "(window %.2f M)\n",
                      frame.Commands().size(), entries.size(), opaque / 1e6, blended / 1e6, kWidth * kHeight / 1e6);
        out += head;
        const size_t listed = static_cast<size_t>(EnvInt("BENCH_PLAYER_LAYERS", 12));
        for (size_t i = 0; i < entries.size() && i < listed; ++i)
            out += "               " + entries[i].text + "\n";
        std::lock_guard<std::mutex> guard(layersLock);
        layers = out;
    }

    // While traceChanges is set: what differs between one presented frame and the next, by the
    // command's texture size and place, counted over the frames (what keeps an idle screen live).
    void NoteChanges(const wsfwk_sdl2::TCanvasFrame& frame)
    {
        using Command = wsfwk_sdl2::TCanvasFrame::Command;
        if (!traceChanges.load()) {
            mPrevious.clear();
            return;
        }
        const std::vector<Command>& now = frame.Commands();
        if (!mPrevious.empty()) {
            std::lock_guard<std::mutex> guard(changesLock);
            for (size_t i = 0; i < now.size(); ++i) {
                if (i < mPrevious.size() && now[i] == mPrevious[i])
                    continue;
                const Command& c = now[i];
                int tw = 0, th = 0;
                if (c.texture != nullptr)
                    SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th);
                char text[200];
                // By the texture and its place only: a bar that shrinks frame by frame is one entry.
                // A texture already gone when the frame is noted (0x0) was made for this frame alone.
                std::snprintf(text, sizeof text, "command %zu: kind %d texture %dx%d to %d,%d size %dx%d alpha %d%s",
                              i, static_cast<int>(c.kind), tw, th, c.destination.x + c.viewport.x,
                              c.destination.y + c.viewport.y, c.destination.w, c.destination.h, c.a,
                              i < mPrevious.size() && c.texture == mPrevious[i].texture &&
                                      c.version != mPrevious[i].version
                                  ? " (new texture content)"
                                  : "");
                ++changes[text];
                break;   // the first difference: later commands shift with it
            }
        }
        mPrevious = now;
    }
    std::atomic<bool> traceChanges{false};
    std::mutex changesLock;
    std::map<std::string, int> changes;

    std::atomic<bool> noteLayers{false};
    std::mutex layersLock;
    std::string layers;

    PressProbe probe;
    std::atomic<bool> keepLive{false};
    std::atomic<uint64_t> frames{0};   // presented
    std::atomic<bool> firstFrame{false}, firstPlayerFrame{false};
    Clock::time_point firstFrameAt, firstPlayerFrameAt, loadStartAt, loadEndAt;
    std::atomic<int> loadResult{1};

private:
    // True when the square of the frame just drawn differs from the one before the press.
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

    Clock::time_point mComposeStart;   // draw thread
    Clock::time_point mComposed;       // draw thread: the widgets composed
    Clock::time_point mDrawn;          // draw thread: the record drawn into the window
    bool mPlayerDrawn = false;         // draw thread
    Uint8 mLiveShade = 0;              // draw thread
    std::vector<wsfwk_sdl2::TCanvasFrame::Command> mPrevious;   // draw thread: the frame before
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

// The layouts whose mid-round figure has the pots rolling.
bool JackpotOn()
{
    const std::string layout = BenchLayout();
    return layout == "PALVIN2" || layout == "PALVIN" || layout == "OSKEL";
}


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
            dbparams::SetSpecificParamSync(*manager, "TERMINAL", "BENCH", "TERMINAL_FLAVOUR",
                                           gSivro ? gKey1280 : BenchLayout(), "", "", false);
            if (gTrevix)   // both pot displays
                dbparams::SetSpecificParamSync(*manager, "GLOBAL", "BENCH", "JACKPOT_ENABLE", "2", "", "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "BENCH", "RNG_SERVER", "WHEEL_1", "", "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "BENCH", "ACCOUNTING_CURRENCY", "EUR", "", "", false);
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "BENCH", "BILL_CREDIT_TO_CURRENCY", "100", "", "",
                                           false);
            if (IsQuendo())   // the jackpot display with both levels, as the demo has it
                dbparams::SetSpecificParamSync(*manager, "GLOBAL", "BENCH", "JACKPOT_ENABLE", "2", "", "", false);
            if (JackpotOn()) {
                // Two levels on the station's own database server, played in lucky-number mode.
                dbparams::SetSpecificParamSync(*manager, "TERMINAL", "BENCH", "JACKPOT_AVAILABLE", "2", "", "",
                                               false);
                for (const char* name : {"JACKPOT_ENABLE", "J_LEVEL1_MODE", "J_LEVEL2_MODE"})
                    dbparams::SetSpecificParamSync(*manager, "GLOBAL", "BENCH", name, "1", "", "", false);
            }
        }
        Sql("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_MAC_ADDRESS) "
            "VALUES ('BACKOFFICE_1', 'BACKOFFICE', 'bo1') MATCHING (INSTANCE_ID)");
        stationtest::MasterSim::Options options;
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        options.cycle = true;
        if (JackpotOn())
            options.jackpotLevels = 2;
        master = std::make_unique<stationtest::MasterSim>(options);   // STATION_MASTER_HOST -> itself
        master->Control("set_pace", R"([{"init": 1, "starting": 1, "bets_open": 40, "closing": 1, "reading": 1,
                                          "finishing": 1}])");
        namespace fs = std::filesystem;
        if (const station::FlavourDefaults* row = OwnSizeLayout()) {
            // The layout's own folder and image folder, linked to its generated artwork as the run does.
            if (!stationtest::LinkLayoutFolders(dir.path(), STATION_RESOURCES_PATH, row->key))
                throw std::runtime_error(std::string("no artwork folders for ") + row->key);
        } else if (gSivro) {
            // SIVRO reads its images from OEM_SKIN2, TREVIX from OEM_SKIN1.
            const std::string key = gKey1280;
            const std::string images = key == "TREVIX" ? "/OEM_SKIN1" : "/OEM_SKIN2";
            fs::create_directories(dir / ("station/" + key));
            fs::create_directory_symlink(fs::path(STATION_RESOURCES_PATH) / ("layouts/" + key),
                                         dir / ("station/" + key + images));
            fs::create_directory_symlink(STATION_RESOURCES_PATH, dir / ("station/" + key + "/AUDIO"));
        } else {
            const std::string key = BenchLayout();
            fs::create_directories(dir / ("station/" + key));
            fs::create_directory_symlink(STATION_RESOURCES_PATH, dir / ("station/" + key + "/OEM_SKIN1"));
            fs::create_directory_symlink(STATION_RESOURCES_PATH, dir / ("station/" + key + "/AUDIO"));
        }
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

    // The own-size layouts on a display of their size: the station's window is not stretched (a
    // resize of the window reaches the renderer from the main thread) and matches the bare one's.
    // SIVRO and TREVIX too: on the larger display their picture was stretched to it, a scaled copy of
    // every layer that the bare program at their size does not make.
    stationtest::PrivateDisplay display{OwnSizeLayout() != nullptr || gSivro
                                            ? std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24"
                                            : std::string("1920x1080x24")};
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


// ---- figures ------------------------------------------------------------------------------------

// Values of one figure over the rounds.
struct Figure {
    std::vector<double> values;
    void Add(double v) { values.push_back(v); }
    bool Empty() const { return values.empty(); }
    double Min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double Max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
    double Median() const
    {
        if (values.empty())
            return 0;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
    }
    std::string Text(const char* format = "%.2f") const
    {
        char a[32], b[32], c[32];
        std::snprintf(a, sizeof a, format, Min());
        std::snprintf(b, sizeof b, format, Median());
        std::snprintf(c, sizeof c, format, Max());
        return std::string(a) + " / " + b + " / " + c;
    }
};

struct Figures {
    Figure load;
    Figure bareCpu, bareFps, bareFirstFrameMs;
    Figure liveCpu, liveFps, liveCpuPerFrameRatio, livePixels;
    Figure idleCpu, idleFps, idleComposedFps, idleRatio;
    Figure markedCpu, markedFps, markedComposedFps, markedRatio, markedUnmarkedFps;
    Figure startMs, startRatio, loadGuiMs, initMs;
    Figure pressMedianMs, pressP90Ms, pressWithinPeriod, pressDispatchMs, pressComposeMs;
    Figure pressComposingMs, pressDrawingMs, pressPresentingMs, pressToBareFrame;
    Figure midCpu, midFps, midRatio, midMarqueeLines, drawLogicUs, korvaBuildMs, logicUs, midAnimations;
    // TREVIX: the meters counting and the pots rolling, the counting task at 1 ms and at 16 ms.
    Figure mid1Cpu, mid1Fps, mid1Ratio, mid16Cpu, mid16Fps, mid16Ratio, trevixLogicUs;
    Figure consoleOpenCpu, consoleOpenFps, consoleOpenRatio, consoleClosedCpu, consoleClosedRatio;
    Figure consolePerFrameCpu, consolePerFrameFps, consolePerFrameRatio;
    int presses = 0, pressesWithin = 0, pressesInFirstFrame = 0;
    std::string layers;   // the last round's live frame, by layer
    std::string idleChanges;   // the last round's idle screen: what differed from frame to frame
    std::string idleFacts;     // and what its pots showed at the end
    Figure potsSettledS;       // the wait for the start's pot roll before the idle figure (+1000: never)
};
Figures gFigures;

// The KORVA panel's construction inside the player-screen build (ms; -1 until made).
std::atomic<double> gKorvaBuildMs{-1};
// The QUENDO panel's, and the table panel's made for the QUENDO screen in the same station.
std::atomic<double> gQuendoBuildMs{-1};
Figure gQuendoBuild, gTablePanelBuild, gQuendoAtlasTextures;

// Registers the panel class under its name so that its construction by the player-screen build
// is timed into buildMs.
template <class Panel>
void RegisterTimedPanel(const char* className, std::atomic<double>& buildMs)
{
    std::atomic<double>* out = &buildMs;
    station::RegisterBottomPanelClass(className, [out](gcn::Container* parent, int x, int y, int w, int h)
                                                     -> station::IPlayerBottomPanel* {
        const auto start = Clock::now();
        auto* panel = new Panel(parent, x, y, w, h);
        out->store(Ms(start, Clock::now()));
        return panel;
    });
}

// ---- the bare program ---------------------------------------------------------------------------

// The bare program for the given seconds on the same display; false when it gave no figures.
bool RunBare(int seconds, double& cpu, double& fps, double& firstFrameMs, std::string& error)
{
    const toolsupport::ChildRun run = toolsupport::RunChild(
        STATION_BARESDL_PATH,
        [seconds] {
            setenv("TESTAPP_SIZE", (std::to_string(kWidth) + "x" + std::to_string(kHeight)).c_str(), 1);
            setenv("TESTAPP_SECONDS", std::to_string(seconds).c_str(), 1);
            setenv("FPS", "60", 1);
        },
        false);
    double passes = 0;
    if (run.started && toolsupport::ParseFrameResult(run.output, passes, fps, cpu) &&
        toolsupport::ParseFirstFrame(run.output, firstFrameMs))
        return true;
    error = "the bare program gave no result: " + run.output;
    return false;
}

// ---- the station's measurements -------------------------------------------------------------------

// CPU seconds per wall second over the given time, and frames presented and composed per second.
void MeasureCpu(BenchStation& app, int seconds, double& cpu, double& presented, double& composed)
{
    const uint64_t frames = app.gui->GetFramesPresented();
    const uint64_t steps = app.gui->GetFramesComposed();
    const double cpuAtStart = toolsupport::CpuSeconds();
    const double wallAtStart = toolsupport::WallSeconds();
    SleepMs(seconds * 1000);
    const double wall = toolsupport::WallSeconds() - wallAtStart;
    cpu = (toolsupport::CpuSeconds() - cpuAtStart) / wall;
    presented = static_cast<double>(app.gui->GetFramesPresented() - frames) / wall;
    composed = static_cast<double>(app.gui->GetFramesComposed() - steps) / wall;
}

struct PressResult {
    double presentedMs = 0;   // press sent -> frame with the chip presented
    double dispatchedMs = -1; // press sent -> offered to the modules
    double composeMs = 0;     // press sent -> the chip frame's step began (the rest is its drawing)
    double composingMs = 0;   // the chip frame's step: composing (under the GUI lock) ...
    double drawingMs = 0;     // ... drawing the record into the window ...
    double presentingMs = 0;  // ... and presenting it
    int frameAfterPress = 0;  // 1: the first frame presented after the press
    bool valid = false;
};

// A press at the screen point (cx, cy) of a board cell.
bool OneProbe(BenchStation& app, TRaravizeClient& client, Display* x, int cx, int cy, PressResult& result)
{
    BenchGui& gui = *app.gui;
    PressProbe& probe = gui.probe;
    // The pointer goes there first: the board reacts to a press, not to a passing pointer.
    XTestFakeMotionEvent(x, -1, cx, cy, CurrentTime);
    XFlush(x);
    SleepMs(120);
    probe.Reset(SDL_Rect{cx - 8, cy - 8, 16, 16});
    probe.pressed = false;
    probe.armed = true;
    // A reference of the square: the probe reads it from every frame drawn while armed; the live
    // pixel makes one come.
    gui.keepLive = true;
    const uint64_t armedAt = gui.frames.load();
    WaitUntil([&] { return gui.frames.load() >= armedAt + 2; }, 1000);
    gui.keepLive = false;
    // The live frames are over (the last one, without the live pixel, is presented too) once two
    // frame steps in a row presented nothing: what follows is drawn for the press.
    WaitUntil(
        [&] {
            const uint64_t presented = gui.GetFramesPresented();
            const uint64_t steps = gui.GetFrameSteps();
            return WaitUntil([&] { return gui.GetFrameSteps() >= steps + 2; }, 500) &&
                   gui.GetFramesPresented() == presented;
        },
        3000);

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
    probe.validate = true;
    gui.keepLive = true;
    WaitUntil([&] { return !probe.validate.load(); }, 1000);
    gui.keepLive = false;
    probe.armed = false;
    probe.pressed = false;
    if (!seen)
        return false;
    std::lock_guard<std::mutex> guard(probe.lock);
    result.presentedMs = Ms(pressAt, probe.presentedAt);
    result.dispatchedMs = probe.dispatched ? Ms(pressAt, probe.dispatchedAt) : -1;
    result.composeMs = Ms(pressAt, probe.composeStartAt);
    result.composingMs = Ms(probe.composeStartAt, probe.composedAt);
    result.drawingMs = Ms(probe.composedAt, probe.drawnAt);
    result.presentingMs = Ms(probe.drawnAt, probe.presentedAt);
    result.frameAfterPress = static_cast<int>(probe.presentedFrame - framesAtPress);
    // The bet was taken too: the square showed the placed chip.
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

// The presses of one round; error set when they could not be made.
std::vector<PressResult> Presses(BenchStation& app, int count, std::string& error)
{
    std::vector<PressResult> results;
    auto* client = dynamic_cast<TRaravizeClient*>(app.FindModule("GameClient1"));
    if (client == nullptr || client->GetBalanceManager() == nullptr) {
        error = "no game client";
        return results;
    }
    // The player's credit: the back office pays 100.00 in.
    Sql("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1, CMD_PARAM2) "
        "VALUES ('BACKOFFICE_1', 'GLOBAL', 'PAYIN', 10000, '1002')");
    if (!WaitUntil([&] { return client->GetBalanceManager()->GetAvailableCredits().Sum() > 1000; }, 30000)) {
        error = "no credit arrived";
        return results;
    }
    Display* x = XOpenDisplay(Install().display.Name().c_str());
    if (x == nullptr) {
        error = "no X connection";
        return results;
    }
    layouts::LayoutBoard table;
    layouts::MakeLayoutBoard(IsQuendo() ? 8 : 7, false, table);
    int number = 0;
    int failures = 0;
    while (static_cast<int>(results.size()) < count && failures < 5) {
        if (!WaitUntil([&] { return client->CanPlaceBets(); }, 90000)) {
            error = "betting never opened";
            break;
        }
        SleepMs(300);   // the opening's own screen changes are over
        number = number % 36 + 1;
        int cellX = -1, cellY = -1, cx = -1, cy = -1;
        bets::GetNumberSpot(number, false, &cellX, &cellY);
        PressResult result;
        if (!table.CellCentre(cellX, cellY, &cx, &cy) || !OneProbe(app, *client, x, cx, cy, result) || !result.valid) {
            ++failures;   // bets closed meanwhile, or no chip came
            continue;
        }
        results.push_back(result);
    }
    XCloseDisplay(x);
    if (results.empty() && error.empty())
        error = "no press showed a chip";
    return results;
}

// Runs the call on the draw thread (between two frames, as the panels' own work runs) and waits for
// it at most timeoutMs; false when it did not run in time.
bool OnDrawThread(BenchStation& app, const std::function<void()>& call, int timeoutMs = 3000)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    app.DeferToDraw([call, done] {
        call();
        done->set_value();
    }, true);
    return ran.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

// The table panel, with the module it made, for the construction's comparison.
class BenchTablePanel : public TTableBottomPanel {
public:
    using TTableBottomPanel::TTableBottomPanel;
    wsfwk_sdl2::TAppModule* Module() const { return mpBoardModule; }
};

// The QUENDO panel's construction (timed where the player-screen build made it) and the textures of
// its looping atlases; the table panel for the same screen made and freed on the draw thread of
// the same station, timed the same way.
void QuendoConstruction(BenchStation& app)
{
    if (gQuendoBuildMs.load() >= 0)
        gQuendoBuild.Add(gQuendoBuildMs.load());
    if (TBottomPanelQUENDO* panel = TBottomPanelQUENDO::Current()) {
        int textures = 0;
        OnDrawThread(app, [&] {
            for (bool gold : {true, false})
                for (TStyleSprite* sprite : {panel->GetGameAnimation(gold), panel->GetBetAnimation(gold)})
                    if (sprite != nullptr)
                        textures += sprite->GetFrameCount();
            for (int i = 0; i < TBottomPanel::kChips; ++i)
                if (TStyleSprite* glow = panel->GetChipGlow(i))
                    textures += glow->GetFrameCount();
        });
        gQuendoAtlasTextures.Add(textures);
    }
    double ms = -1;
    OnDrawThread(
        app,
        [&] {
            gcn::Container holder;
            holder.setDimension(gcn::Rectangle(0, 0, 1920, 1080));
            const auto start = Clock::now();
            auto* tablePanel = new BenchTablePanel(&holder, 0, 0, 1920, 1080, 8);
            ms = Ms(start, Clock::now());
            wsfwk_sdl2::TAppModule* module = tablePanel->Module();
            holder.remove(tablePanel);
            delete tablePanel;
            if (module != nullptr && app.FindModule("BoardGraphics1") != module) {
                module->Unload();
                delete module;   // left unlisted beside the station's own board
            }
        },
        10000);
    if (ms >= 0)
        gTablePanelBuild.Add(ms);
}

struct MidRoundResult {
    double cpu = 0, presented = 0, composed = 0, drawLogicUs = 0, logicUs = 0;
    int animations = 0;   // QUENDO: jackpot animations shown while measured
    int marqueeLines = 0;
};

// The KORVA panel right after a won round: a bet on every number while bets are open, the master's
// next number fixed and its betting cut short; once the panel shows the win marquee the master is
// held there (the marquee keeps scrolling, the meters count the win and the credit), and the CPU is
// measured; then the panel's per-frame logic is timed on the draw thread.
bool MidRound(BenchStation& app, int seconds, MidRoundResult& out, std::string& error)
{
    auto* client = dynamic_cast<TRaravizeClient*>(app.FindModule("GameClient1"));
    TBottomPanelKORVA* panel = TBottomPanelKORVA::Current();
    if (client == nullptr || panel == nullptr || panel->GetMarquee() == nullptr) {
        error = "no KORVA panel with its marquee";
        return false;
    }
    // A round at a time (at most three): a straight bet on 17, 17 as the
    // master's next number, betting cut short; until a round's win brings the marquee.
    stationtest::MasterSim& master = *Install().master;
    int placed = 0;
    bool shown = false;
    for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
        if (!WaitUntil([&] { return client->CanPlaceBets(); }, 90000)) {
            error = "betting never opened for the mid-round figures";
            return false;
        }
        master.Control("set_win_number", "[17, 1]");
        OnDrawThread(app, [&] {
            int x = -1, y = -1;
            if (bets::GetNumberSpot(17, false, &x, &y) == 0 && client->AddBet(x, y, 10) == 0)
                ++placed;
        });
        master.Control("next_phase");   // bets close now
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!shown && Clock::now() < deadline) {
            OnDrawThread(app, [&] {
                TStyleScrollingComponent* marquee = panel->GetMarquee();
                shown = marquee->isVisible() && marquee->GetItemCount() >= 2;
                out.marqueeLines = static_cast<int>(marquee->GetItemCount()) - 1;   // less the separator
            });
            if (!shown)
                SleepMs(50);
        }
    }
    if (!shown) {
        int items = -1;
        bool visible = false;
        OnDrawThread(app, [&] {
            items = static_cast<int>(panel->GetMarquee()->GetItemCount());
            visible = panel->GetMarquee()->isVisible();
        });
        error = "the win marquee never came (" + std::to_string(placed) + " bets placed, " +
                std::to_string(items) + " lines, " + (visible ? "visible" : "hidden") + ", last won credit " +
                std::to_string(panel->GetLastWonCredit()) + "; master " + master.Control("status") + ")";
        return false;
    }
    master.Control("pause");
    MeasureCpu(app, seconds, out.cpu, out.presented, out.composed);
    constexpr int kCalls = 300;
    OnDrawThread(app, [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kCalls; ++i)
            panel->RunFrameLogic();
        out.drawLogicUs = Ms(start, Clock::now()) * 1000.0 / kCalls;
    });
    master.Control("resume");
    return true;
}

// The SIVRO panel during betting: bets on the table (the start button blinks while the master asks
// for a start), the pot displays rolling; the CPU measured while betting stays open; then the
// panel's per-frame logic timed between two frames.
bool MidRoundSivro(BenchStation& app, int seconds, MidRoundResult& out, std::string& error)
{
    auto* client = dynamic_cast<TRaravizeClient*>(app.FindModule("GameClient1"));
    gcn::Widget* panel = std::string(gKey1280) == "TREVIX" ? static_cast<gcn::Widget*>(TBottomPanelTREVIX::Current())
                                                           : static_cast<gcn::Widget*>(TBottomPanelSIVRO::Current());
    if (client == nullptr || panel == nullptr) {
        error = std::string("no ") + gKey1280 + " panel";
        return false;
    }
    if (!WaitUntil([&] { return client->CanPlaceBets(); }, 90000)) {
        error = "betting never opened for the mid-round figures";
        return false;
    }
    OnDrawThread(app, [&] {
        for (int number : {17, 20, 32}) {
            int x = -1, y = -1;
            if (bets::GetNumberSpot(number, false, &x, &y) == 0)
                client->AddBet(x, y, 5);
        }
    });
    Install().master->Control("pause");   // betting stays open
    MeasureCpu(app, seconds, out.cpu, out.presented, out.composed);
    constexpr int kCalls = 300;
    OnDrawThread(app, [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kCalls; ++i)
            panel->logic();
        out.drawLogicUs = Ms(start, Clock::now()) * 1000.0 / kCalls;
    });
    Install().master->Control("resume");
    return true;
}

// A jackpot master of the benchmark's own: the two pots grow by a few cents at each refresh.
// (Xlib names a type Status: the view's operation of that name needs it out of the way here.)
#pragma push_macro("Status")
#undef Status
struct GrowingPots : IJackpotMasterView {
    std::atomic<int64_t> gold{250000}, silver{40000};
    void Grow()
    {
        gold += 137;
        silver += 29;
    }
    int64_t Pot(int level) override { return level == 0 ? gold.load() : level == 1 ? silver.load() : -1; }
    int64_t HiddenPot(int) override { return 0; }
    std::string Status(int) override { return "OK"; }
    int LuckyNumber() override { return -1; }
    int LuckyLevel() override { return 0; }
    int BonusFlag() override { return 0; }
    int BonusPercent() override { return 0; }
};
#pragma pop_macro("Status")

// The TREVIX panel during betting (the master paused, the time bar still): a bet put on the table
// and taken off again every 300 ms, the credit and bet meters allowed to count both ways with their
// shared counting task at intervalMs, the two pots growing at each refresh and rolling; CPU per
// wall second; then the panel's per-frame logic timed between two frames.
bool MidRoundTrevix(BenchStation& app, int seconds, int intervalMs, MidRoundResult& out, std::string& error)
{
    auto* client = dynamic_cast<TRaravizeClient*>(app.FindModule("GameClient1"));
    auto* jackpot = dynamic_cast<TJackpotClient*>(app.FindModule("JackpotClient1"));
    TBottomPanelTREVIX* panel = TBottomPanelTREVIX::Current();
    if (client == nullptr || panel == nullptr || jackpot == nullptr) {
        error = "no TREVIX panel or jackpot client";
        return false;
    }
    if (!WaitUntil([&] { return client->CanPlaceBets(); }, 90000)) {
        error = "betting never opened for the mid-round figures";
        return false;
    }
    Install().master->Control("pause");   // betting stays open
    auto pots = std::make_shared<GrowingPots>();
    OnDrawThread(app, [&] {
        jackpot->SetLevels(4, 2);
        jackpot->SetMasterView(pots);
        jackpot->OnGetUpdateLuckyNumberTimer();
        for (int row = 0; row < 3; ++row)
            if (TStyleOdoValueLabel* meter = panel->GetMeter(row)) {
                meter->SetAnimation(intervalMs, 0, false, false);
                meter->AllowCountingFor(24 * 3600 * 1000, 24 * 3600 * 1000);
            }
    });
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        bool onTable = false;
        while (!stop.load()) {
            OnDrawThread(app, [&] {
                if (!onTable) {
                    int x = -1, y = -1;
                    if (bets::GetNumberSpot(17, false, &x, &y) == 0)
                        client->AddBet(x, y, 50);
                } else {
                    client->SetCursor(-1, -1);
                    client->ClearBets(true);
                }
                onTable = !onTable;
                pots->Grow();
                jackpot->OnGetUpdateLuckyNumberTimer();
            });
            SleepMs(300);
        }
    });
    MeasureCpu(app, seconds, out.cpu, out.presented, out.composed);
    stop = true;
    churn.join();
    constexpr int kCalls = 300;
    OnDrawThread(app, [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kCalls; ++i)
            panel->logic();
        out.drawLogicUs = Ms(start, Clock::now()) * 1000.0 / kCalls;
        for (int row = 0; row < 3; ++row)
            if (TStyleOdoValueLabel* meter = panel->GetMeter(row))
                meter->SetAnimation(1, 0, false, false);   // as the panel made it
    });
    Install().master->Control("resume");
    return true;
}

// The QUENDO panel during betting: bets on the table (the meters count), the jackpot's lucky
// number announced (the game and bet animations shown); the CPU measured while betting stays open;
// then the panel's per-frame logic and drawLogic timed between two frames.
bool MidRoundQuendo(BenchStation& app, int seconds, MidRoundResult& out, std::string& error)
{
    auto* client = dynamic_cast<TRaravizeClient*>(app.FindModule("GameClient1"));
    auto* jackpot = dynamic_cast<TJackpotClient*>(app.FindModule("JackpotClient1"));
    TBottomPanelQUENDO* panel = TBottomPanelQUENDO::Current();
    if (client == nullptr || panel == nullptr) {
        error = "no QUENDO panel";
        return false;
    }
    if (!WaitUntil([&] { return client->CanPlaceBets(); }, 90000)) {
        error = "betting never opened for the mid-round figures";
        return false;
    }
    Install().master->Control("pause");   // betting stays open
    auto announce = [&] {
        for (int number : {17, 20, 32}) {
            int x = -1, y = -1;
            if (bets::GetNumberSpot(number, false, &x, &y) == 0)
                client->AddBet(x, y, 100);
        }
        if (jackpot != nullptr) {
            jackpot->SetLuckyNumber(17, 1);
            jackpot->OnBetsClosed();   // every level's announcement on
        }
    };
    OnDrawThread(app, announce);
    SleepMs(2500);   // the announcement's window opens 2 s after bets open
    OnDrawThread(app, announce);   // the jackpot's own poll may have taken the number back
    MeasureCpu(app, seconds, out.cpu, out.presented, out.composed);
    constexpr int kCalls = 300;
    OnDrawThread(app, [&] {
        for (bool gold : {true, false})
            for (TStyleSprite* sprite : {panel->GetGameAnimation(gold), panel->GetBetAnimation(gold)})
                out.animations += sprite != nullptr && sprite->isVisible() ? 1 : 0;
        auto start = Clock::now();
        for (int i = 0; i < kCalls; ++i)
            panel->logic();
        out.logicUs = Ms(start, Clock::now()) * 1000.0 / kCalls;
        start = Clock::now();
        for (int i = 0; i < kCalls; ++i)
            panel->drawLogic(nullptr);
        out.drawLogicUs = Ms(start, Clock::now()) * 1000.0 / kCalls;
    });
    Install().master->Control("resume");
    return true;
}

// The own-size layouts' second per-frame step (PALVIN2's drawLogic) and what their mid-round
// screen showed while it was measured (lights running, pots shown and rolling).
Figure gOwnDrawLogicUs;
std::vector<std::string> gOwnMidFacts;

// The player's credit for the mid-round bets: the back office pays 100.00 in.
bool PayIn(TRaravizeClient& client, std::string& error)
{
    if (client.GetBalanceManager() == nullptr) {
        error = "no ledger";
        return false;
    }
    if (client.GetBalanceManager()->GetAvailableCredits().Sum() > 1000)
        return true;
    Sql("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1, CMD_PARAM2) "
        "VALUES ('BACKOFFICE_1', 'GLOBAL', 'PAYIN', 10000, '1002')");
    if (!WaitUntil([&] { return client.GetBalanceManager()->GetAvailableCredits().Sum() > 1000; }, 30000)) {
        error = "no credit arrived";
        return false;
    }
    return true;
}

// The master's round held at the phase (its status read until it stands there).
bool HeldAt(stationtest::MasterSim& master, int phase)
{
    return WaitUntil(
        [&] {
            const std::string status = master.Control("status");
            return status.find("\"paused\": true") != std::string::npos &&
                   status.find("\"phase\": " + std::to_string(phase)) != std::string::npos;
        },
        30000);
}

// Raises the jackpot levels' pots in the database every half second while it lives, as the
// bets of other stations would; the master simulator republishes them, the panels roll up.
class PotRaiser {
public:
    PotRaiser() : mThread([this] { Run(); }) {}
    ~PotRaiser()
    {
        mStop = true;
        mThread.join();
    }

private:
    void Run()
    {
        while (!mStop.load()) {
            try {
                Sql("UPDATE JACKPOT_PHASE_DATA SET POT_VALUE_MONEY = POT_VALUE_MONEY + 0.37 "
                    "WHERE JACKPOT_ID IN ('LEVEL1', 'LEVEL2')");
            } catch (const std::exception&) {
                return;   // no pots to raise: the figure says what was shown
            }
            for (int i = 0; i < 10 && !mStop.load(); ++i)
                SleepMs(50);
        }
    }
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

// The pots a PALVIN2 or PALVIN panel shows, as "kept/displayed" pairs ("" without a panel).
std::string PotFacts(const std::vector<TStyleCyphers2*>& pots)
{
    std::string text;
    for (TStyleCyphers2* pot : pots) {
        if (pot == nullptr || !pot->GetWidget()->isVisible())
            continue;
        const SDL_Rect drawn = pot->GetDrawnRect();
        text += (text.empty() ? "" : ", ") + std::to_string(pot->GetValue()) + "/" +
                std::to_string(pot->GetDisplayedValue()) + " (composed " + std::to_string(pot->GetComposeCount()) +
                " times, drawn " + std::to_string(drawn.w) + "x" + std::to_string(drawn.h) + " at " +
                std::to_string(drawn.x) + "," + std::to_string(drawn.y) + ")";
    }
    return text.empty() ? "no pot shown" : "pots kept/displayed " + text;
}

// PALVIN2, PALVIN, OSKEL and MARLET mid-round: credit paid in, straight bets on 17, 20 and 32 while
// bets are open, 17 as the master's next number and betting cut short; the master held after the
// win (PALVIN2, OSKEL: the win shown, meters counting) or while the number is read (PALVIN,
// MARLET: the number lights running); the CPU measured with the pots rising; then the panel's
// per-frame steps timed between two frames.
bool MidRoundOwnSize(BenchStation& app, int seconds, MidRoundResult& out, std::string& error)
{
    const std::string layout = BenchLayout();
    auto* client = dynamic_cast<TRaravizeClient*>(app.FindModule("GameClient1"));
    auto* bets = dynamic_cast<TBets*>(app.FindModule("Bets1"));
    if (client == nullptr || bets == nullptr) {
        error = "no game client or bets";
        return false;
    }
    std::function<void()> logic, drawLogic;
    std::function<std::string()> facts;
    std::function<bool()> ready = [] { return true; };   // draw thread: the held round is on the screen
    if (layout == "PALVIN2" && TBottomPanelPALVIN2::Current() != nullptr) {
        TBottomPanelPALVIN2* panel = TBottomPanelPALVIN2::Current();
        logic = [panel] { panel->logic(); };
        drawLogic = [panel] { panel->drawLogic(nullptr); };
        facts = [panel] {
            const auto& pots = panel->GetPots();
            return PotFacts({pots.begin(), pots.end()});
        };
    } else if (layout == "PALVIN" && TBottomPanelPALVIN::Current() != nullptr) {
        TBottomPanelPALVIN* panel = TBottomPanelPALVIN::Current();
        logic = [panel] { panel->logic(); };
        ready = [panel] { return panel->GetNumberLights() != nullptr && panel->GetNumberLights()->mRunning; };
        facts = [panel] {
            return std::string(panel->GetNumberLights() != nullptr && panel->GetNumberLights()->mRunning
                                   ? "lights running; "
                                   : "lights still; ") +
                   PotFacts({panel->GetJackpotCyphers(), panel->GetJackpotCyphersDisabled()});
        };
    } else if (layout == "OSKEL" && TBottomPanelOSKEL::Current() != nullptr) {
        TBottomPanelOSKEL* panel = TBottomPanelOSKEL::Current();
        logic = [panel] { panel->logic(); };
        facts = [client] { return "last win " + std::to_string(client->GetLastWin()); };
    } else if (layout == "MARLET" && TBottomPanelMARLET::Current() != nullptr) {
        TBottomPanelMARLET* panel = TBottomPanelMARLET::Current();
        logic = [panel] { panel->logic(); };
        ready = [panel] { return panel->GetLights() != nullptr && panel->GetLights()->mRunning; };
        facts = [panel] {
            return std::string(panel->GetLights() != nullptr && panel->GetLights()->mRunning ? "lights running"
                                                                                             : "lights still");
        };
    } else {
        error = "no " + layout + " panel";
        return false;
    }
    if (!PayIn(*client, error))
        return false;
    stationtest::MasterSim& master = *Install().master;
    if (!WaitUntil([&] { return client->CanPlaceBets(); }, 90000)) {
        error = "betting never opened for the mid-round figures";
        return false;
    }
    master.Control("set_win_number", "[17, 1]");
    int placed = 0;
    OnDrawThread(app, [&] {
        for (int number : {17, 20, 32}) {
            int x = -1, y = -1;
            if (bets->GetNumberSpot(number, &x, &y) == 0 && client->AddBet(x, y, 10) == 0)
                ++placed;
        }
    });
    const bool afterWin = layout == "PALVIN2" || layout == "OSKEL";
    const int holdPhase = afterWin ? 40 : 30;
    master.Control("pause", "[" + std::to_string(holdPhase) + "]");
    master.Control("next_phase");   // bets close now
    if (!HeldAt(master, holdPhase)) {
        error = "the master never stood at phase " + std::to_string(holdPhase) + ": " + master.Control("status");
        return false;
    }
    if (afterWin && !WaitUntil([&] { return client->GetLastWin() > 0; }, 20000)) {
        error = "no win came (" + std::to_string(placed) + " bets placed)";
        master.Control("resume");
        return false;
    }
    bool shown = false;
    for (int i = 0; i < 200 && !shown; ++i) {
        OnDrawThread(app, [&] { shown = ready(); });
        if (!shown)
            SleepMs(100);
    }
    if (!shown) {
        error = "the held round never reached the " + layout + " panel";
        master.Control("resume");
        return false;
    }
    SleepMs(1000);   // the station's own reaction to the phase is over
    {
        std::unique_ptr<PotRaiser> raiser = JackpotOn() ? std::make_unique<PotRaiser>() : nullptr;
        std::string before, after;
        OnDrawThread(app, [&] { before = facts(); });
        MeasureCpu(app, seconds, out.cpu, out.presented, out.composed);
        OnDrawThread(app, [&] { after = facts(); });
        gOwnMidFacts.push_back(std::to_string(placed) + " bets; at the start: " + before + "; at the end: " + after);
    }
    constexpr int kCalls = 300;
    OnDrawThread(app, [&] {
        auto start = Clock::now();
        for (int i = 0; i < kCalls; ++i)
            logic();
        out.logicUs = Ms(start, Clock::now()) * 1000.0 / kCalls;
        if (drawLogic) {
            start = Clock::now();
            for (int i = 0; i < kCalls; ++i)
                drawLogic();
            gOwnDrawLogicUs.Add(Ms(start, Clock::now()) * 1000.0 / kCalls);
        }
    });
    master.Control("resume");
    return true;
}

struct ConsoleResult {
    double openCpu = 0, openFps = 0, closedCpu = 0, perFrameCpu = 0, perFrameFps = 0;
};

// The service console over the player screen while the log writes 60 lines a second (plain lines,
// not stored): open, open with a texture made from its whole surface in every frame, and closed.
bool ConsoleFigures(BenchStation& app, int seconds, ConsoleResult& out, std::string& error)
{
    auto* console = dynamic_cast<TConsole*>(app.FindModule(TConsole::ModuleName));
    if (console == nullptr || !console->IsLoaded()) {
        error = "no service console";
        return false;
    }
    std::atomic<bool> logging{true};
    std::thread writer([&logging] {
        int n = 0;
        auto next = Clock::now();
        while (logging.load()) {
            Logf(0, 0, "bench: log line %d for the service console", ++n);
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    });
    auto show = [&](bool shown) {
        return OnDrawThread(app, [console, shown] {
            if (shown)
                console->Show();
            else
                console->Hide();
        });
    };
    double presented = 0, composed = 0;
    bool ok = show(true);
    if (ok) {
        SleepMs(1000);
        MeasureCpu(app, seconds, out.openCpu, out.openFps, composed);
        console->SetTexturePerFrame(true);
        SleepMs(500);
        MeasureCpu(app, seconds, out.perFrameCpu, out.perFrameFps, composed);
        console->SetTexturePerFrame(false);
        ok = show(false);
    }
    if (ok) {
        SleepMs(1000);
        MeasureCpu(app, seconds, out.closedCpu, presented, composed);
    }
    logging = false;
    writer.join();
    if (!ok)
        error = "the service console could not be shown or hidden";
    return ok;
}

// BENCH_PLAYER_BRIEF: the round ends after the start, live and idle figures (the run of every
// layout asks each layout for these only).
bool BriefRound() { return EnvInt("BENCH_PLAYER_BRIEF", 0) > 0; }

// Draw thread: the pots of the layouts that roll them, as the idle screen ends ("" for the others).
std::string IdleFacts()
{
    const std::string layout = BenchLayout();
    if (layout == "PALVIN2" && TBottomPanelPALVIN2::Current() != nullptr) {
        const auto& pots = TBottomPanelPALVIN2::Current()->GetPots();
        return PotFacts({pots.begin(), pots.end()});
    }
    if (layout == "PALVIN" && TBottomPanelPALVIN::Current() != nullptr) {
        TBottomPanelPALVIN* panel = TBottomPanelPALVIN::Current();
        auto shown = [](TPanelBase* box) { return box != nullptr && box->isVisible() ? "shown" : "hidden"; };
        return PotFacts({panel->GetJackpotCyphers(), panel->GetJackpotCyphersDisabled()}) + "; jackpot box " +
               shown(panel->GetJackpotBox()) + ", disabled box " + shown(panel->GetJackpotBoxDisabled());
    }
    return "";
}

// Draw thread: every pot shown stands at its value (true for the layouts without them).
bool PotsSettled()
{
    std::vector<TStyleCyphers2*> pots;
    const std::string layout = BenchLayout();
    if (layout == "PALVIN2" && TBottomPanelPALVIN2::Current() != nullptr)
        for (TStyleCyphers2* pot : TBottomPanelPALVIN2::Current()->GetPots())
            pots.push_back(pot);
    if (layout == "PALVIN" && TBottomPanelPALVIN::Current() != nullptr)
        pots = {TBottomPanelPALVIN::Current()->GetJackpotCyphers(),
                TBottomPanelPALVIN::Current()->GetJackpotCyphersDisabled()};
    for (TStyleCyphers2* pot : pots)
        if (pot != nullptr && pot->GetWidget()->isVisible() && pot->GetDisplayedValue() != pot->GetValue())
            return false;
    return true;
}

// One round: the bare program, then one station start with its live, idle and press figures.
bool Round(int seconds, int presses, std::string& error)
{
    Figures& f = gFigures;
    f.load.Add(Load1());
    double bareCpu = 0, bareFps = 0, bareFirstFrame = 0;
    if (!RunBare(seconds, bareCpu, bareFps, bareFirstFrame, error))
        return false;
    f.bareCpu.Add(bareCpu);
    f.bareFps.Add(bareFps);
    f.bareFirstFrameMs.Add(bareFirstFrame);

    return RunStation(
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
            const double start = Ms(app.createdAt, gui.firstPlayerFrameAt);
            f.startMs.Add(start);
            f.startRatio.Add(start / bareFirstFrame);
            f.loadGuiMs.Add(Ms(gui.loadStartAt, gui.loadEndAt));
            f.initMs.Add(Ms(app.createdAt, app.initDoneAt));
            SleepMs(3000);   // the start's own work (pictures, first polls) is over

            // Every frame drawn.
            double cpu = 0, presented = 0, composed = 0;
            gui.keepLive = true;
            gui.noteLayers = true;
            MeasureCpu(app, seconds, cpu, presented, composed);
            gui.keepLive = false;
            {
                std::lock_guard<std::mutex> guard(gui.layersLock);
                f.layers = gui.layers;
            }
            f.liveCpu.Add(cpu);
            f.liveFps.Add(presented);
            f.livePixels.Add(static_cast<double>(gui.GetLastFramePixels()));
            if (presented > 0 && bareFps > 0)
                f.liveCpuPerFrameRatio.Add((cpu / presented) / (bareCpu / bareFps));

            // Nothing changes: the master holds the round where it is, and the pots the start shows
            // counting up to their value (a digit a frame, by design) have got there.
            Install().master->Control("pause");
            SleepMs(1000);
            {
                const auto from = Clock::now();
                bool settled = false;
                WaitUntil(
                    [&] {
                        OnDrawThread(app, [&] { settled = PotsSettled(); });
                        return settled;
                    },
                    90000);
                f.potsSettledS.Add(Ms(from, Clock::now()) / 1000.0 + (settled ? 0 : 1000));
            }
            gui.traceChanges = true;
            MeasureCpu(app, seconds, cpu, presented, composed);
            gui.traceChanges = false;
            {
                std::lock_guard<std::mutex> guard(gui.changesLock);
                std::vector<std::pair<int, std::string>> top;
                for (const auto& [text, count] : gui.changes)
                    top.emplace_back(count, text);
                std::sort(top.rbegin(), top.rend());
                f.idleChanges.clear();
                for (size_t i = 0; i < top.size() && i < 6; ++i)
                    f.idleChanges += "idle change    " + std::to_string(top[i].first) + " frames: " + top[i].second + "\n";
                gui.changes.clear();
            }
            OnDrawThread(app, [&] { f.idleFacts = IdleFacts(); });
            f.idleCpu.Add(cpu);
            f.idleFps.Add(presented);
            f.idleComposedFps.Add(composed);
            f.idleRatio.Add(cpu / bareCpu);
            // The same idle screen composed on marked changes only: what its widgets leave unmarked
            // is composed every quiet interval and then kept live for a moment.
            if (BriefRound()) {
                Install().master->Control("resume");
                return;
            }
            gui.SetComposeOnMarks(true);
            SleepMs(1000);
            const uint64_t unmarked = gui.GetUnmarkedChanges();
            const double unmarkedFrom = toolsupport::WallSeconds();
            MeasureCpu(app, seconds, cpu, presented, composed);
            f.markedUnmarkedFps.Add(static_cast<double>(gui.GetUnmarkedChanges() - unmarked) /
                                    (toolsupport::WallSeconds() - unmarkedFrom));
            gui.SetComposeOnMarks(false);
            Install().master->Control("resume");
            f.markedCpu.Add(cpu);
            f.markedFps.Add(presented);
            f.markedComposedFps.Add(composed);
            f.markedRatio.Add(cpu / bareCpu);

            // Presses (not on the stretched SIVRO window).
            const std::vector<PressResult> results =
                gSivro || OwnSizeLayout() != nullptr ? std::vector<PressResult>{} : Presses(app, presses, error);
            std::vector<double> presentedMs, dispatchedMs, composeMs, composingMs, drawingMs, presentingMs;
            for (const PressResult& r : results) {
                presentedMs.push_back(r.presentedMs);
                composeMs.push_back(r.composeMs);
                composingMs.push_back(r.composingMs);
                drawingMs.push_back(r.drawingMs);
                presentingMs.push_back(r.presentingMs);
                if (r.dispatchedMs >= 0)
                    dispatchedMs.push_back(r.dispatchedMs);
                ++f.presses;
                f.pressesWithin += r.presentedMs <= kPeriodMs ? 1 : 0;
                f.pressesInFirstFrame += r.frameAfterPress <= 1 ? 1 : 0;
            }
            if (!results.empty()) {
                f.pressMedianMs.Add(Percentile(presentedMs, 0.5));
                f.pressP90Ms.Add(Percentile(presentedMs, 0.9));
                f.pressDispatchMs.Add(Percentile(dispatchedMs, 0.5));
                f.pressComposeMs.Add(Percentile(composeMs, 0.5));
                f.pressComposingMs.Add(Percentile(composingMs, 0.5));
                f.pressDrawingMs.Add(Percentile(drawingMs, 0.5));
                f.pressPresentingMs.Add(Percentile(presentingMs, 0.5));
                // Against the time the bare program takes per frame on this machine now.
                if (bareFps > 0)
                    f.pressToBareFrame.Add(Percentile(presentedMs, 0.5) / (1000.0 / bareFps));
                f.pressWithinPeriod.Add(static_cast<double>(std::count_if(presentedMs.begin(), presentedMs.end(),
                                                                          [](double ms) { return ms <= kPeriodMs; })) /
                                        static_cast<double>(presentedMs.size()));
            }
            if (!error.empty())
                return;

            // The service console over it, the log running.
            ConsoleResult con;
            if (!ConsoleFigures(app, seconds, con, error))
                return;
            f.consoleOpenCpu.Add(con.openCpu);
            f.consoleOpenFps.Add(con.openFps);
            f.consoleOpenRatio.Add(con.openCpu / bareCpu);
            f.consoleClosedCpu.Add(con.closedCpu);
            f.consoleClosedRatio.Add(con.closedCpu / bareCpu);
            f.consolePerFrameCpu.Add(con.perFrameCpu);
            f.consolePerFrameFps.Add(con.perFrameFps);
            f.consolePerFrameRatio.Add(con.perFrameCpu / bareCpu);

            if (IsQuendo())
                QuendoConstruction(app);
            // The real panel mid-round.
            MidRoundResult mid;
            if (!(OwnSizeLayout() != nullptr ? MidRoundOwnSize(app, seconds, mid, error)
                  : gSivro                   ? MidRoundSivro(app, seconds, mid, error)
                  : IsQuendo()               ? MidRoundQuendo(app, seconds, mid, error)
                                             : MidRound(app, seconds, mid, error)))
                return;
            f.logicUs.Add(mid.logicUs);
            f.midAnimations.Add(mid.animations);
            f.midCpu.Add(mid.cpu);
            f.midFps.Add(mid.presented);
            f.midRatio.Add(mid.cpu / bareCpu);
            f.midMarqueeLines.Add(mid.marqueeLines);
            f.drawLogicUs.Add(mid.drawLogicUs);
            if (gKorvaBuildMs.load() >= 0)
                f.korvaBuildMs.Add(gKorvaBuildMs.load());
            // TREVIX: the meters counting and the pots rolling, the counting task at 1 ms and at 16 ms.
            if (gTrevix) {
                MidRoundResult counting1, counting16;
                if (!MidRoundTrevix(app, seconds, 1, counting1, error) ||
                    !MidRoundTrevix(app, seconds, 16, counting16, error))
                    return;
                f.mid1Cpu.Add(counting1.cpu);
                f.mid1Fps.Add(counting1.presented);
                f.mid1Ratio.Add(counting1.cpu / bareCpu);
                f.mid16Cpu.Add(counting16.cpu);
                f.mid16Fps.Add(counting16.presented);
                f.mid16Ratio.Add(counting16.cpu / bareCpu);
                f.trevixLogicUs.Add(counting1.drawLogicUs);
            }
        },
        &error);
}

void BM_PlayerScreen(benchmark::State& state)
{
    Install();
    const int seconds = EnvInt("BENCH_PLAYER_SECONDS", 10);
    const int presses = EnvInt("BENCH_PLAYER_PRESSES", 20);
    for (auto _ : state) {
        std::string error;
        const auto start = Clock::now();
        if (!Round(seconds, presses, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(Ms(start, Clock::now()) / 1000.0);
    }
    const Figures& f = gFigures;
    state.counters["live_cpu_per_frame_ratio"] = f.liveCpuPerFrameRatio.Median();
    state.counters["idle_cpu_ratio"] = f.idleRatio.Median();
    state.counters["idle_frames_per_s"] = f.idleFps.Median();
    state.counters["start_ms"] = f.startMs.Median();
    state.counters["start_ratio"] = f.startRatio.Median();
    state.counters["press_median_ms"] = f.pressMedianMs.Median();
    state.counters["press_p90_ms"] = f.pressP90Ms.Median();
    state.counters["mid_round_cpu_ratio"] = f.midRatio.Median();
    state.counters["draw_logic_us"] = f.drawLogicUs.Median();
    if (!f.mid16Ratio.Empty()) {
        state.counters["counting_1ms_cpu_ratio"] = f.mid1Ratio.Median();
        state.counters["counting_16ms_cpu_ratio"] = f.mid16Ratio.Median();
    }
    state.counters["console_open_cpu_ratio"] = f.consoleOpenRatio.Median();
    state.counters["console_closed_cpu_ratio"] = f.consoleClosedRatio.Median();
    state.counters["console_texture_per_frame_cpu_ratio"] = f.consolePerFrameRatio.Median();
    state.counters["korva_build_ms"] = f.korvaBuildMs.Median();
}

// ---- every layout in one run --------------------------------------------------------------------

// The layouts, each measured by a child run of this program at its own size against the bare
// program at that size.
constexpr const char* kAllLayouts[] = {"KORVA", "QUENDO", "SIVRO", "TREVIX", "PALVIN2", "PALVIN", "OSKEL", "MARLET"};

// The "SUMMARY key=value ..." line a brief child prints; the value of one key ("" when absent).
std::string SummaryValue(const std::string& line, const std::string& key)
{
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos)
        return "";
    const size_t from = at + key.size() + 2;
    const size_t end = line.find(' ', from);
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The median of a "min/median/max" value; -1 when it has none.
double MedianOf(const std::string& triple)
{
    double lo = 0, mid = 0, hi = 0;
    return std::sscanf(triple.c_str(), "%lf/%lf/%lf", &lo, &mid, &hi) == 3 ? mid : -1;
}

// BENCH_PLAYER_LAYOUT=ALL: each layout's start, live and idle figures from a brief child run, as one
// table beside the goals (live within 1.5x, idle below 1x, the first player-screen frame within 2 s).
int RunAllLayouts()
{
    char self[4096] = {0};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::printf("bench_player: cannot find its own program\n");
        return 1;
    }
    std::printf("%-8s %-10s %-22s %-22s %-22s %-14s %s\n", "layout", "size", "live ratio (< 1.5)", "idle ratio (< 1)",
                "start s (< 2)", "idle frames/s", "load");
    std::fflush(stdout);
    int failed = 0;
    for (const char* key : kAllLayouts) {
        const toolsupport::ChildRun run = toolsupport::RunChild(
            self,
            [key] {
                setenv("BENCH_PLAYER_LAYOUT", key, 1);
                setenv("BENCH_PLAYER_BRIEF", "1", 1);
            },
            true);
        const size_t at = run.output.find("SUMMARY ");
        if (at == std::string::npos) {
            ++failed;
            // What the child said last (its benchmark's error, or why it stopped).
            const std::string tail = run.output.size() > 400 ? run.output.substr(run.output.size() - 400) : run.output;
            std::printf("%-8s no figures (exit status %d): %s\n", key, run.status, tail.c_str());
            std::fflush(stdout);
            continue;
        }
        const std::string line = run.output.substr(at, run.output.find('\n', at) - at);
        const std::string live = SummaryValue(line, "live"), idle = SummaryValue(line, "idle");
        const std::string start = SummaryValue(line, "start_s");
        auto mark = [](double median, double goal) { return median < 0 ? "?" : median < goal ? " " : "!"; };
        std::printf("%-8s %-10s %-20s%s  %-20s%s  %-20s%s  %-14s %s\n", key, SummaryValue(line, "size").c_str(),
                    live.c_str(), mark(MedianOf(live), 1.5), idle.c_str(), mark(MedianOf(idle), 1.0), start.c_str(),
                    mark(MedianOf(start), 2.0), SummaryValue(line, "idle_fps").c_str(),
                    SummaryValue(line, "load").c_str());
        // What kept its idle screen changing, as the child found it.
        for (const char* prefix : {"\nidle change", "\nidle seen"})
            for (size_t from = run.output.find(prefix); from != std::string::npos; from = run.output.find(prefix, from + 1))
                std::printf("         %s\n", run.output.substr(from + 1, run.output.find('\n', from + 1) - from - 1).c_str());
        std::fflush(stdout);
    }
    std::printf("(min/median/max over the rounds; ! marks a median that misses its goal)\n");
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* layout = std::getenv("BENCH_PLAYER_LAYOUT"); layout != nullptr && std::string(layout) == "ALL")
        return RunAllLayouts();
    // As the station program: the layouts and the operator menu plug in before the start-up.
    menu::InstallStationMenuLayer();
    station::InstallPlayerLayouts();
    // The KORVA panel timed where the player-screen build makes it.
    const char* layout = std::getenv("BENCH_PLAYER_LAYOUT");
    gSivro = layout != nullptr && (std::string(layout) == "SIVRO" || std::string(layout) == "TREVIX");
    if (gSivro)
        gKey1280 = std::string(layout) == "TREVIX" ? "TREVIX" : "SIVRO";
    gTrevix = gSivro && std::string(gKey1280) == "TREVIX";
    if (gSivro) {
        kWidth = 1280;
        kHeight = 1024;
    }
    if (const station::FlavourDefaults* row = OwnSizeLayout()) {
        kWidth = row->width;
        kHeight = row->height;
    }
    // Each layout's panel timed where the player-screen build makes it; the QUENDO build keeps a
    // figure of its own.
    RegisterTimedPanel<TBottomPanelPALVIN2>("TBottomPanelPALVIN2", gKorvaBuildMs);
    RegisterTimedPanel<TBottomPanelPALVIN>("TBottomPanelPALVIN", gKorvaBuildMs);
    RegisterTimedPanel<TBottomPanelOSKEL>("TBottomPanelOSKEL", gKorvaBuildMs);
    RegisterTimedPanel<TBottomPanelMARLET>("TBottomPanelMARLET", gKorvaBuildMs);
    RegisterTimedPanel<TBottomPanelSIVRO>("TBottomPanelSIVRO", gKorvaBuildMs);
    RegisterTimedPanel<TBottomPanelKORVA>("TBottomPanelKORVA", gKorvaBuildMs);
    RegisterTimedPanel<TBottomPanelQUENDO>("TBottomPanelQUENDO", gQuendoBuildMs);
    RegisterTimedPanel<TBottomPanelTREVIX>("TBottomPanelTREVIX", gKorvaBuildMs);
    benchmark::Initialize(&argc, argv);
    const int rounds = EnvInt("BENCH_PLAYER_ROUNDS", 3);
    benchmark::RegisterBenchmark("BM_PlayerScreenRounds", BM_PlayerScreen)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(rounds);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gInstalled) {
        // The master simulator lets go of the database first; then the database goes.
        Install().master.reset();
        stationtest::TestDatabase::Get().Drop();
    }
    const Figures& f = gFigures;
    if (f.bareCpu.Empty())
        return 0;
    std::printf("\nFIGURES min / median / max over %zu rounds, %s %dx%d at 60 FPS; load average (1 min) %s\n",
                f.bareCpu.values.size(), gSivro ? gKey1280 : BenchLayout(), kWidth, kHeight, f.load.Text("%.1f").c_str());
    std::printf("bare program   cpu per wall second %s, frames per second %s, first frame %s ms\n",
                f.bareCpu.Text("%.3f").c_str(), f.bareFps.Text("%.1f").c_str(), f.bareFirstFrameMs.Text("%.0f").c_str());
    if (BriefRound()) {
        auto compact = [](const Figure& figure, double scale) {
            char text[64];
            std::snprintf(text, sizeof text, "%.2f/%.2f/%.2f", figure.Min() * scale, figure.Median() * scale,
                          figure.Max() * scale);
            return std::string(text);
        };
        std::printf("SUMMARY size=%dx%d live=%s idle=%s start_s=%s idle_fps=%s load=%s\n", kWidth, kHeight,
                    compact(f.liveCpuPerFrameRatio, 1).c_str(), compact(f.idleRatio, 1).c_str(),
                    compact(f.startMs, 0.001).c_str(), compact(f.idleFps, 1).c_str(), compact(f.load, 1).c_str());
    }
    if (!f.liveCpu.Empty())
        std::printf("live screen    cpu per wall second %s at %s frames per second (%s pixels per frame)\n"
                    "RATIO cpu per frame drawn, station / bare: %s\n",
                    f.liveCpu.Text("%.3f").c_str(), f.liveFps.Text("%.1f").c_str(), f.livePixels.Text("%.0f").c_str(),
                    f.liveCpuPerFrameRatio.Text().c_str());
    if (!f.idleCpu.Empty())
        std::printf("idle screen    cpu per wall second %s, frames presented per second %s (frame steps %s)\n"
                    "RATIO idle cpu per wall second, station / bare: %s\n",
                    f.idleCpu.Text("%.3f").c_str(), f.idleFps.Text("%.1f").c_str(),
                    f.idleComposedFps.Text("%.1f").c_str(), f.idleRatio.Text().c_str());
    if (!f.markedCpu.Empty())
        std::printf("idle on marks  cpu per wall second %s, frames presented per second %s, composed %s, "
                    "changes nobody marked per second %s\n"
                    "RATIO idle cpu per wall second composed on marks only, station / bare: %s\n",
                    f.markedCpu.Text("%.3f").c_str(), f.markedFps.Text("%.1f").c_str(),
                    f.markedComposedFps.Text("%.1f").c_str(), f.markedUnmarkedFps.Text("%.2f").c_str(),
                    f.markedRatio.Text().c_str());
    if (!f.startMs.Empty())
        std::printf("start          station object to first player-screen frame %s ms (init %s ms, player-screen "
                    "build %s ms)\nRATIO first player-screen frame, station / bare first frame: %s\n",
                    f.startMs.Text("%.0f").c_str(), f.initMs.Text("%.0f").c_str(), f.loadGuiMs.Text("%.0f").c_str(),
                    f.startRatio.Text().c_str());
    if (f.presses > 0)
        std::printf("presses        %d presses; press to chip frame median %s ms, 90th percentile %s ms, press to "
                    "dispatch median %s ms, press to the chip frame's step median %s ms\nRATIO press to chip frame median / frame period (16.7 ms): %s; within one "
                    "period %d of %d; in the first frame presented after the press %d of %d\n",
                    f.presses, f.pressMedianMs.Text("%.1f").c_str(), f.pressP90Ms.Text("%.1f").c_str(),
                    f.pressDispatchMs.Text("%.1f").c_str(), f.pressComposeMs.Text("%.1f").c_str(),
                    [&] {
                        Figure r;
                        for (double v : f.pressMedianMs.values)
                            r.Add(v / kPeriodMs);
                        return r.Text();
                    }()
                        .c_str(),
                    f.pressesWithin, f.presses, f.pressesInFirstFrame, f.presses);
    if (!f.midCpu.Empty() && OwnSizeLayout() != nullptr) {
        std::printf("mid-round      cpu per wall second %s at %s frames per second (%s)\n"
                    "RATIO mid-round cpu per wall second, station / bare: %s\n"
                    "%-7s panel  logic %s us per frame%s%s; construction %s ms\n",
                    f.midCpu.Text("%.3f").c_str(), f.midFps.Text("%.1f").c_str(),
                    JackpotOn() ? "the pots rising" : "no jackpot", f.midRatio.Text().c_str(), BenchLayout(),
                    f.logicUs.Text("%.1f").c_str(), gOwnDrawLogicUs.Empty() ? "" : ", drawLogic ",
                    gOwnDrawLogicUs.Empty() ? "" : (gOwnDrawLogicUs.Text("%.1f") + " us per frame").c_str(),
                    f.korvaBuildMs.Text("%.0f").c_str());
        for (const std::string& line : gOwnMidFacts)
            std::printf("mid-round seen %s\n", line.c_str());
    } else if (!f.midCpu.Empty())
        std::printf("mid-round      cpu per wall second %s at %s frames per second, win marquee of %s lines "
                    "scrolling, meters counting\nRATIO mid-round cpu per wall second, station / bare: %s\n"
                    "%s panel    %s %s us per frame; construction %s ms\n",
                    f.midCpu.Text("%.3f").c_str(), f.midFps.Text("%.1f").c_str(), f.midMarqueeLines.Text("%.0f").c_str(),
                    f.midRatio.Text().c_str(), gSivro ? gKey1280 : IsQuendo() ? "QUENDO" : "KORVA", gSivro ? "logic" : "drawLogic",
                    f.drawLogicUs.Text("%.1f").c_str(), f.korvaBuildMs.Text("%.0f").c_str());
    if (!f.mid16Cpu.Empty())
        std::printf("counting       betting with a bet on and off every 300 ms, meters counting, pots rolling: cpu per "
                    "wall second %s at %s frames per second (counting every 1 ms), %s at %s (every 16 ms)\n"
                    "RATIO meters counting cpu per wall second, station / bare, counting every 1 ms: %s\n"
                    "RATIO meters counting cpu per wall second, station / bare, counting every 16 ms: %s\n"
                    "TREVIX panel   logic %s us per frame\n",
                    f.mid1Cpu.Text("%.3f").c_str(), f.mid1Fps.Text("%.1f").c_str(), f.mid16Cpu.Text("%.3f").c_str(),
                    f.mid16Fps.Text("%.1f").c_str(), f.mid1Ratio.Text().c_str(), f.mid16Ratio.Text().c_str(),
                    f.trevixLogicUs.Text("%.1f").c_str());
    if (IsQuendo() && !f.logicUs.Empty())
        std::printf("QUENDO panel   logic %s us per frame; jackpot animations shown %s of 4 (bets on the table, "
                    "lucky number announced)\n",
                    f.logicUs.Text("%.1f").c_str(), f.midAnimations.Text("%.0f").c_str());
    if (!gQuendoBuild.Empty())
        std::printf("QUENDO panel   construction %s ms (in the player-screen build), the table panel's %s ms; "
                    "the four jackpot atlases and five chip glows hold %s textures\nRATIO construction, QUENDO panel / "
                    "table panel: %s\n",
                    gQuendoBuild.Text("%.1f").c_str(), gTablePanelBuild.Text("%.1f").c_str(),
                    gQuendoAtlasTextures.Text("%.0f").c_str(), [&] {
                        Figure r;
                        for (size_t i = 0; i < gQuendoBuild.values.size() && i < gTablePanelBuild.values.size(); ++i)
                            r.Add(gQuendoBuild.values[i] / gTablePanelBuild.values[i]);
                        return r.Text();
                    }()
                                                                    .c_str());
    if (!f.consoleOpenCpu.Empty())
        std::printf("console        open with 60 log lines per second: cpu per wall second %s at %s frames per "
                    "second; closed: %s; open, a texture of the whole surface per frame: %s at %s frames per "
                    "second\nRATIO console open cpu per wall second, station / bare: %s\n"
                    "RATIO console closed cpu per wall second, station / bare: %s\n"
                    "RATIO console open with a texture per frame, station / bare: %s\n",
                    f.consoleOpenCpu.Text("%.3f").c_str(), f.consoleOpenFps.Text("%.1f").c_str(),
                    f.consoleClosedCpu.Text("%.3f").c_str(), f.consolePerFrameCpu.Text("%.3f").c_str(),
                    f.consolePerFrameFps.Text("%.1f").c_str(), f.consoleOpenRatio.Text().c_str(),
                    f.consoleClosedRatio.Text().c_str(), f.consolePerFrameRatio.Text().c_str());
    if (!f.layers.empty())
        std::printf("%s", f.layers.c_str());
    if (!f.idleChanges.empty())
        std::printf("%s", f.idleChanges.c_str());
    if (!f.idleFacts.empty())
        std::printf("idle seen      %s; the pots settled %s s after the live figure (+1000: never)\n",
                    f.idleFacts.c_str(), f.potsSettledS.Text("%.1f").c_str());
    if (!f.pressComposingMs.Empty())
        std::printf("chip frame     composing %s ms, drawing %s ms, presenting %s ms (medians)\nRATIO press to chip "
                    "frame median / the bare program's time per frame in the same round: %s\n",
                    f.pressComposingMs.Text("%.1f").c_str(), f.pressDrawingMs.Text("%.1f").c_str(),
                    f.pressPresentingMs.Text("%.1f").c_str(), f.pressToBareFrame.Text().c_str());
    return 0;
}
