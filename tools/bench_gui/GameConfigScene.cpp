// The game configuration panel with two online instances (a wheel and a lady window) played by our
// master simulator on loopback, its settings on the local Firebird server:
//
//   GameConfigShowHide   ms of draw-thread time held per show and hide (the show's tab rebuild and
//                        refresh, the hide's fade start, the answers taken back on the main loop),
//                        the master and database waits on the panel's worker; against the same plus
//                        those waits made in place on the draw thread (the firmware query and the
//                        lady record read at the show, the stored volume read and sent again for
//                        each instance at the hide): their ratio (report this one).
//   GameConfigPaced      the panel shown at 1920x1080, paced at 60 frames per second, against
//                        tools/baresdl at the same size and pace (CPU per wall second); the ratio.
//
// BENCH_MENU_SECONDS: length of the paced measurement (default 5).
#include "WidgetScene.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "db/TRaravizeDBSrv.h"
#include "db/DBParamCalls.h"
#include "game/master/MasterLink.h"
#include "game/master/RNGData.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TPanelBase.h"
#include "lang/TLangMessages.h"
#include "menu/config/TGameConfig.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"

#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kGameConfigFps = 60;

struct GameConfigScene : benchgui::WidgetScene {
    std::unique_ptr<stationtest::MasterSim> sim;
    TDBManager* db = nullptr;          // owned by the application
    TRNGManager* registry = nullptr;   // owned by the application
    std::unique_ptr<TGameConfig> panel;

    bool Open()
    {
        if (!OpenWidgets("bench_gui game configuration", 22))
            return false;
        for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
                 {"FONT_SZ_MSG_BOX", "25"}, {"ScreenW", "1920"}, {"WorkingDir", "/opt/station"}})
            app->CreateParam(key, value, 1, "", "");
        stationtest::ManagerOptions options;
        options.load = false;
        db = stationtest::MakeManager(options).release();
        db->SetProviderFactory([] { return new TRaravizeDBSrv(); });
        db->Register(app.get(), "DBManager1", nullptr, 100);
        if (db->Load(nullptr) != 0) {
            std::fprintf(stderr, "no connection to the test database\n");
            return false;
        }
        auto* lang = new TLangMessages();
        lang->Register(app.get(), "LangMessages1", nullptr, -1);
        lang->AddLanguage(11, "English");
        lang->SetCurrentLanguage(11);
        sim = std::make_unique<stationtest::MasterSim>();
        whclient_SetAccessCode("p7rw3qzt");   // the simulator's
        registry = new TRNGManager();
        if (registry->Register(app.get(), "RNGManager1", nullptr) != 0)
            return false;
        std::vector<TGameDBSrv::Instance> rows;
        for (const auto& [id, type] : {std::pair<const char*, const char*>{"WHEEL_1", "WHEEL"}, {"LADY_1", "LADY"}}) {
            TGameDBSrv::Instance row;
            row.ID = id;
            row.TYPE = type;
            row.STATUS = "ONLINE";
            row.MAC_ADDRESS = "02:00:00:00:07:" + std::to_string(10 + static_cast<int>(rows.size()));
            row.PHYSICAL_IP = "127.0.0.1";
            row.LISTEN_PORT = sim->GamePort();
            row.SUPPORTED_FEATURES = {"RNG"};
            row.VALID = true;
            rows.push_back(row);
        }
        registry->MergeRNGList(rows);
        registry->SelectRNG("WHEEL_1");
        const bool connected = stationtest::WaitFor([&] {
            for (const auto& entry : registry->GetRNGs())
                if (!whclient_IsConnected(entry->GetLink().get()))
                    return false;
            return true;
        });
        if (!connected) {
            std::fprintf(stderr, "the links to the master simulator never connected\n");
            return false;
        }
        TPanelBase::ResetShared();
        panel = std::make_unique<TGameConfig>(top.get(), 0, 0, 820, benchsupport::kHeight);
        return true;
    }

    void Close() override
    {
        if (panel)
            Settle();
        panel.reset();
        TPanelBase::ResetShared();
        if (app)
            app->CloseModules();
        sim.reset();
        WidgetScene::Close();
    }

    // One pass of the main loop's queues on this (draw) thread.
    void Pass()
    {
        app->ExecuteDeferredMethods();
        app->ExecuteDeferredDrawMethods(Renderer());
    }

    // Frames (untimed) until the hide's fade has ended: a show during the fade is not taken.
    void FadeOut()
    {
        stationtest::WaitFor([&] {
            DrawWidgets();
            return !panel->isVisible();
        });
    }

    // Waits (untimed) for the panel's worker; the passes that take its answers are timed.
    double Settle()
    {
        double held = 0;
        stationtest::WaitFor([&] {
            const auto start = Clock::now();
            Pass();
            held += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            return panel->PendingJobs() == 0;
        });
        return held;
    }

    void Step() override
    {
        Pass();
        widgets->logic();
    }
};

// The waits the panel hands its worker, made here on the draw thread as a panel doing them in place
// would: the firmware query and the lady record read of a show, the stored volume read and sent
// again for both instances at a hide.
double InPlaceWaitsMs(GameConfigScene& scene)
{
    const auto start = Clock::now();
    const std::vector<RNGDataPtr> entries = scene.registry->GetRNGs();
    benchmark::DoNotOptimize(whclient_RunScript(entries[0]->GetLink().get(), "/bin/echo -n `/bin/cat /dev/null`",
                                                TGameConfig::kFirmwareWaitMs));
    benchmark::DoNotOptimize(
        dbparams::GetSpecificParam(*scene.db, "LADY_1", "LAST_LOADED_LADY_PRESET", TGameConfig::kPresetWaitMs));
    for (const RNGDataPtr& entry : entries) {
        const Parameter stored =
            dbparams::GetSpecificParam(*scene.db, entry->GetId(), "PLAYBACK_VOLUME", TGameConfig::kPresetWaitMs);
        const int v = stored.IsNull() ? 100 : static_cast<int>(stored.AsInt(0));
        benchmark::DoNotOptimize(whclient_RunScript(
            entry->GetLink().get(), "/opt/station/set_audio_volume_wheel.sh " + std::to_string(v / 7) + " &>/dev/null",
            1000));
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void GameConfigShowHide(benchmark::State& state)
{
    GameConfigScene scene;
    if (!scene.Open()) {
        state.SkipWithError("cannot open the game configuration scene (window, database, master simulator)");
        return;
    }
    // The first showing builds the tabs' widgets; it is not what is measured.
    scene.panel->Show();
    scene.Settle();
    scene.panel->Hide();
    scene.Settle();
    scene.FadeOut();
    double heldMs = 0, waitsMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        scene.panel->Show();
        scene.Pass();
        double held = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        held += scene.Settle();
        start = Clock::now();
        scene.panel->Hide();
        scene.Pass();
        held += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        held += scene.Settle();
        scene.FadeOut();
        heldMs += held;
        waitsMs += InPlaceWaitsMs(scene);
        ++rounds;
    }
    scene.Close();
    if (rounds == 0 || heldMs <= 0)
        return;
    state.counters["held_ms"] = heldMs / rounds;
    state.counters["in_place_ms"] = (heldMs + waitsMs) / rounds;
    state.counters["ratio"] = (heldMs + waitsMs) / heldMs;
}

void GameConfigPaced(benchmark::State& state)
{
    GameConfigScene* scene =
        benchsupport::OpenedOnce<GameConfigScene>(state, "cannot open the game configuration scene");
    if (scene == nullptr)
        return;
    scene->panel->Show();
    scene->Settle();
    benchgui::PacedAgainstBare(state, "BENCH_MENU_SECONDS", "1920x1080", kGameConfigFps, "game configuration", [&] {
        scene->Step();
        scene->DrawWidgets();
    });
}

} // namespace

BENCHMARK(GameConfigShowHide)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GameConfigPaced)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
