// A setup panel's save of 30 changed parameters for this station (TSetupBase::SaveData: each store
// at once, without a change-log entry, the GUI lock released around the waits) against the same 30
// stores run bare on the database layer (one SET_PARAM task per parameter, waited for). Report
// SetupSave as a ratio of BareStores. Needs an X display (the panel's widgets draw on a hidden
// window) and the local Firebird server.
#include "db/TDBApplication.h"
#include "db/TGameDBSrv.h"
#include "fwk/core/TAppParam.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"
#include "menu/setup/TSetupBase.h"
#include "support/db/TestDatabase.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Times storing 30 parameters through a setup panel and through plain database calls. Both
// benchmarks take the one SaveScene from Scene(), which opens it on first use and keeps it, so the
// start-up stays outside the timed loops. They also share its round counter, which moves on before
// each set of stores, so no pass writes the value of the pass before. CloseSetupSaveScene() has to
// run while the test database still exists, because the scene's station is registered there.
constexpr int kChanged = 30;

class SaveBenchStation : public TDBApplication {
public:
    int32_t Init() override
    {
        CreateParam("MACAddress", "bench-setup-save", 1, "", "");
        if (InitDB<TGameDBSrv>() != 0)
            return -1;
        return RegisterWithDB("TERMINAL", {"STANDALONE"}) < 0 ? -1 : 0;
    }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }

protected:
    void OnDBManagerCreated(TDBManager* manager) override
    {
        stationtest::PointAtTestDatabase(*manager);
        manager->connectWaitMs = 5000;
    }
};

class BenchPanel : public TSetupBase {
public:
    explicit BenchPanel(gcn::Container* parent) : TSetupBase(parent, 0, 0, 1000, 700) {}
    bool IsAttendantIn() const override { return true; }
    // Messages are swallowed, so no message box becomes part of the timed save.
    void ShowMessage(const std::string&, const std::string&, const std::string&, int) override {}
};

struct SaveScene {
    std::unique_ptr<guitest::Canvas> canvas;
    gcn::SDLTextureLoader loader;
    gcn::Container top;
    std::unique_ptr<SaveBenchStation> app;
    std::unique_ptr<BenchPanel> panel;
    std::vector<wsfwk_sdl2::TAppParam*> params;
    int round = 0;

    bool Open()
    {
        canvas = std::make_unique<guitest::Canvas>(320, 240);
        if (!canvas->Ok())
            return false;
        guitest::UseGeneratedResources();
        loader.SetRenderer(canvas->Renderer());
        gcn::Image::setImageLoader(&loader);
        top.setDimension(gcn::Rectangle(0, 0, 1920, 1080));
        app = std::make_unique<SaveBenchStation>();
        if (app->Init() != 0)
            return false;
        app->CreateParam("FONT_SZ_MSG_BOX", "25", 1, "", "");
        panel = std::make_unique<BenchPanel>(&top);
        // Rows are 20 apart from y = 10: the last one (i = 29) starts at 590 and ends at 608,
        // within the panel's height of 700.
        for (int i = 0; i < kChanged; ++i) {
            wsfwk_sdl2::TAppParam* p = app->GetOrSet("BENCH_SAVE_" + std::to_string(i), "0", "", "", "", 143, false);
            panel->AddParamEdit("", p, 400, 10 + i * 20, 200, 18, 0, 0);
            params.push_back(p);
        }
        app->TParamMan::Poll();
        return true;
    }

    void Change()
    {
        ++round;
        for (wsfwk_sdl2::TAppParam* p : params)
            p->SetValue(std::to_string(round));
    }

    // Also runs after a failed Open(), hence the test of app. The panel goes first, while the
    // parameters it edits and its parent still exist. The image cache is emptied while the canvas
    // is alive, as members are destroyed only after this body. The global image loader is cleared
    // because it points at this scene's member.
    ~SaveScene()
    {
        panel.reset();
        TPanelBase::ResetShared();
        if (app)
            app->CloseModules();
        app.reset();
        gcn::TImage::ClearCache();
        gcn::Image::setImageLoader(nullptr);
    }
};

std::unique_ptr<SaveScene> scene;

SaveScene* Scene(benchmark::State& state)
{
    // A scene that fails to open is dropped again, so the next caller makes a fresh attempt; on
    // null the caller must return at once.
    if (!scene) {
        scene = std::make_unique<SaveScene>();
        if (!scene->Open()) {
            state.SkipWithError("cannot open the setup save scene (display, database)");
            scene.reset();
            return nullptr;
        }
    }
    return scene.get();
}

void SetupSave(benchmark::State& state)
{
    SaveScene* scene = Scene(state);
    if (scene == nullptr)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        scene->Change();
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene->panel->SaveData(false));
    }
}

void BareStores(benchmark::State& state)
{
    SaveScene* scene = Scene(state);
    if (scene == nullptr)
        return;
    TDBManager* db = scene->app->GetDBManager();
    const std::string id = scene->app->GetAppId();
    for (auto _ : state) {
        const std::string value = std::to_string(++scene->round);
        // References may be captured below because the call waits for its task. Stores after round
        // 7 write "8", whichever benchmark ran round 7.
        for (wsfwk_sdl2::TAppParam* p : scene->params) {
            const std::string name = p->GetName();
            db->ExecuteSync<TGameDBSrv, int>(
                [&](TGameDBSrv* srv, auto&, auto&) {
                    srv->_SetParam(id, id, name, value, "", "", 0, false);
                    return 0;
                },
                0);
        }
    }
}

// Real time is measured because the calling thread mostly waits for the database, which CPU time
// would not show.
BENCHMARK(BareStores)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(SetupSave)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

// Before the test database goes.
void CloseSetupSaveScene() { scene.reset(); }
