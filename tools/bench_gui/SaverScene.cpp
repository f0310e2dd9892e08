// The screen saver "ScreenSaver1" shown over an idle station, at 1920x1080:
//
//   ScreenSaverPaced   the saver shown and paging its generated three-page picture every 3 s: its
//                      poll every 100 ms (as the main loop's task runs it), the deferred texture
//                      work and the saver drawn each frame at 60 frames per second, against
//                      tools/baresdl at the same size and pace (CPU per wall second); counters as
//                      every paced scene (report the ratio) and the pages turned per round.
//   ScreenSaverEmptyFrame  the same window ending empty frames at the same pace, against
//                      tools/baresdl as above: the floor of a frame ended in this process (the one
//                      pixel read back, the present), to read the saver's ratio against.
//   ScreenSaverPoll    ns per poll of the shown saver (every one of its eleven conditions read,
//                      between two page steps) against the same eleven reads done bare on the same
//                      modules (pointers held, the tick difference and the minute by localtime_r);
//                      their ratio (report this one). The two alternate, block after block, with
//                      the clock held still so that no page step falls into a block.
//
// The modules the saver reads are the test stand-ins: a game client with an empty ledger, the
// recording money acceptor with nothing unpaid, an attendant-key module with no key in, hidden
// "Help1" and "HID1", and the operator-menu layer as the window's GUI module with its panel hidden.
// BENCH_SAVER_SECONDS: length of each paced measurement (default 5: two page steps, the first at once).
#include "GuiBenchWindow.h"
#include "WidgetScene.h"

#include "app/TMenuGUI.h"
#include "fwk/app/TApplication.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/ImageCache.h"
#include "game/credit/TBalanceManager.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/IHumanInputDevices.h"
#include "gui/scroll/TScrollingImage.h"
#include "menu/overlays/TScreenSaver.h"
#include "support/game/RecordingDevices.h"
#include "support/game/TestGameClient.h"

#include <guichan/widgets/container.hpp>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

namespace {

constexpr int kSaverFps = 60;
constexpr int kSaverPollsPerBlock = 20000;

class SaverBenchKeys : public TAdminKeySystem {
public:
    int32_t GetKeyNumber() override { return -1; }
};

// "Help1" and "HID1": a drawable first and a module second, hidden.
class SaverBenchOverlay : public TGuiComponent, public wsfwk_sdl2::TAppModule {
public:
    SaverBenchOverlay() : TGuiComponent(nullptr, 0, 0, 10, 10, "stand-in") { SetVisible(false); }
    int Load() override { return 0; }
    int32_t Load(void*) override { return 0; }
};

// The operator-menu layer as the window's GUI module, its panel hidden.
class SaverBenchMenu : public TMenuGUI {
public:
    gcn::Widget* GetMenuPanelWidget() const override { return panel; }
    gcn::Container* panel = nullptr;
};

// The tick counter and the wall clock held where they were when it was made.
class SaverStillClock : public MyUtils::ITimeSource {
public:
    SaverStillClock() : ticks(SDL_GetTicks()), now(std::time(nullptr)) {}
    uint32_t Ticks() override { return ticks; }
    std::time_t Now() override { return now; }
    uint32_t ticks;
    std::time_t now;
};

struct SaverScene : benchsupport::GuiBenchWindow {
    SaverBenchMenu* menu = nullptr;   // the modules are owned by the application
    stationtest::TestGameClient* client = nullptr;
    stationtest::RecordingMoneyAcceptor* acceptor = nullptr;
    SaverBenchKeys* keys = nullptr;
    SaverBenchOverlay* help = nullptr;
    SaverBenchOverlay* hid = nullptr;
    gcn::Container menuPanel;
    TScreenSaver* saver = nullptr;
    uint32_t lastPoll = 0;
    // What the bare reads hold, as the saver holds it.
    uint32_t lastActivity = 0;
    uint32_t delayMs = 1000;
    int32_t station = -1;

    static bool Fail(const char* why)
    {
        std::fprintf(stderr, "screen saver scene: %s\n", why);
        return false;
    }

    bool Open()
    {
        // The window's GUI module is the operator-menu layer, where the saver looks for the menu.
        app = std::make_unique<benchsupport::BenchApp>();
        menu = new SaverBenchMenu();
        gui = menu;
        gui->Register(app.get(), "GUI1", nullptr, -1);
        app->SetGui(gui);
        if (gui->CreateWindow("bench_gui screen saver", 0, 0, benchsupport::kWidth, benchsupport::kHeight,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS, -1,
                              SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) != 0)
            return Fail("no window");
        menuPanel.setVisible(false);
        menu->panel = &menuPanel;
        MyUtils::SetResourcePath(std::string(STATION_RESOURCE_DIR) + "/");
        client = new stationtest::TestGameClient();
        acceptor = new stationtest::RecordingMoneyAcceptor();
        keys = new SaverBenchKeys();
        help = new SaverBenchOverlay();
        hid = new SaverBenchOverlay();
        if (client->Register(app.get(), "GameClient1", nullptr) != 0 ||
            acceptor->Register(app.get(), "MoneyAcceptor1", nullptr) != 0 ||
            keys->Register(app.get(), "AdminKeySystem1", nullptr) != 0 ||
            help->Register(app.get(), "Help1", nullptr) != 0 ||
            hid->Register(app.get(), kHumanInputDevicesName, nullptr) != 0)
            return Fail("a stand-in module did not load");
        app->CreateParam("SCREEN_SAVER", "1", 1, "", "");
        saver = new TScreenSaver(Renderer(), 0, 0, benchsupport::kWidth, benchsupport::kHeight, "ScreenSaver1");
        // Listed first, then loaded, as the system GUI loads it once the game client is there.
        if (saver->Register(app.get(), "ScreenSaver1", nullptr) != 0 || saver->Load(nullptr) != 0)
            return Fail("the saver did not load");
        if (saver->GetImage() == nullptr || saver->GetImage()->GetImageWidth() < 2 * benchsupport::kWidth)
            return Fail("no picture of two pages or more (ScreenSaver.jpg is made by the build)");
        delayMs = static_cast<uint32_t>(saver->GetStartDelay());
        station = saver->GetStationNumber();
        lastActivity = SDL_GetTicks();
        // Up after its delay of one second (bounded: three).
        for (int i = 0; i < 30 && !saver->IsShown(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            saver->Poll();
        }
        app->ExecuteDeferredDrawMethods(Renderer());
        lastPoll = SDL_GetTicks();
        if (!saver->IsShown() || !saver->GetImage()->IsShown())
            return Fail("the saver did not come up");
        return true;
    }

    void Close()
    {
        if (saver != nullptr)
            saver->Unload();
        CloseWindow();
    }

    // One frame of the station's two loops: the poll task when it is due, then the draw.
    void Frame()
    {
        const uint32_t now = SDL_GetTicks();
        if (now - lastPoll >= TScreenSaver::kPollInterval) {
            saver->Poll();
            lastPoll = now;
        }
        app->ExecuteDeferredDrawMethods(Renderer());
        saver->Draw();
        EndFrame();
    }

    // The saver's eleven conditions read straight from the modules it found.
    bool BareReads()
    {
        if (client->HasPlayerCredit())
            return false;
        TBalanceManager* balance = client->GetBalanceManager();
        if (!balance->GetAvailableCredits().IsZero() || !balance->GetCredits().IsZero())
            return false;
        if (menu->panel->isVisible())
            return false;
        for (int32_t device : {TMoneyAcceptor::HOPPER_1, TMoneyAcceptor::HOPPER_2, TMoneyAcceptor::RECYCLER})
            if (acceptor->GetUnableToPay(device) != 0)
                return false;
        if (keys->GetKeyNumber() != -1)
            return false;
        if (help->IsShown() || hid->IsShown())
            return false;
        if (delayMs == 0 || MyUtils::GetTicks() - lastActivity < delayMs)
            return false;
        const std::time_t now = MyUtils::GetNow();
        std::tm local{};
        localtime_r(&now, &local);
        return local.tm_min % 4 != station % 4;
    }
};

SaverScene* TheSaverScene(benchmark::State& state)
{
    return benchsupport::OpenedOnce<SaverScene>(
        state, "cannot open the screen saver scene (window, generated ScreenSaver.jpg, the saver not shown)");
}

void ScreenSaverPaced(benchmark::State& state)
{
    SaverScene* scene = TheSaverScene(state);
    if (scene == nullptr)
        return;
    int pages = 0;
    int rounds = 0;
    int32_t lastX = scene->saver->GetImage()->GetWindow().x;
    benchgui::PacedAgainstBare(state, "BENCH_SAVER_SECONDS", "1920x1080", kSaverFps, "saver", [&] {
        scene->Frame();
        const int32_t x = scene->saver->GetImage()->GetWindow().x;
        pages += x != lastX ? 1 : 0;
        lastX = x;
    });
    rounds = static_cast<int>(state.iterations());
    if (rounds > 0)
        state.counters["pages_per_round"] = static_cast<double>(pages) / rounds;
    if (!scene->saver->IsShown())
        state.SkipWithError("the saver went away during the measurement");
}

void ScreenSaverEmptyFrame(benchmark::State& state)
{
    SaverScene* scene = TheSaverScene(state);
    if (scene != nullptr)
        benchgui::PacedAgainstBare(state, "BENCH_SAVER_SECONDS", "1920x1080", kSaverFps, "empty",
                                   [&] { scene->EndFrame(); });
}

void ScreenSaverPoll(benchmark::State& state)
{
    SaverScene* scene = TheSaverScene(state);
    if (scene == nullptr)
        return;
    SaverStillClock clock;
    MyUtils::SetTimeSource(&clock);
    scene->saver->Poll();   // a page step due now falls here, outside the blocks
    scene->app->ExecuteDeferredDrawMethods(scene->Renderer());
    double pollNs = 0, bareNs = 0;
    int rounds = 0;
    bool shown = true;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSaverPollsPerBlock; ++i)
            benchmark::DoNotOptimize(scene->saver->Poll());
        pollNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        shown = shown && scene->saver->IsShown();
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSaverPollsPerBlock; ++i)
            benchmark::DoNotOptimize(scene->BareReads());
        bareNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        shown = shown && scene->BareReads();
        ++rounds;
    }
    MyUtils::SetTimeSource(nullptr);
    if (!shown) {
        state.SkipWithError("the conditions did not all hold: the figures are not of the shown saver");
        return;
    }
    if (rounds == 0 || bareNs <= 0)
        return;
    state.counters["poll_ns"] = pollNs / rounds / kSaverPollsPerBlock;
    state.counters["bare_ns"] = bareNs / rounds / kSaverPollsPerBlock;
    state.counters["ratio"] = pollNs / bareNs;
}

} // namespace

BENCHMARK(ScreenSaverPaced)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(ScreenSaverEmptyFrame)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(ScreenSaverPoll)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
