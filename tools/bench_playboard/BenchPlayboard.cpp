// The playboard setup panel. PlayboardBuild: the panel with its 29 selectors, its nine stake panels
// (six chip selectors each) and the RAM-clear query, built and destroyed; BareSelectors: as many
// bare selectors with as many options, built and destroyed. Report PlayboardBuild as a ratio of
// BareSelectors. PlayboardSave: every bound parameter of the panel and its stake panels changed and
// saved for this station (each store at once, without a change-log entry); BareStores: the same
// stores, one SET_PARAM task per parameter waited for. Report PlayboardSave as a ratio of
// BareStores. Needs an X display and the local Firebird server.
#include "db/TDBApplication.h"
#include "db/TGameDBSrv.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/TBetStake.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleSlider.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"
#include "menu/config/TPlayBoardConfig.h"
#include "menu/config/TStakeSetup.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Measures building and saving the playboard setup panel, each beside a bare counterpart. All four
// benchmarks use one BoardScene, opened by the first that asks for it. Its Open() records how many
// options each selector of the built panels has, and BareSelectors repeats those counts; its
// Bound() lists the parameters that both store benchmarks write. The two also share the round
// counter, whose parity picks the value. main() sets up the test database beforehand and drops it
// only after the scene has closed.
class BoardBenchStation : public TDBApplication {
public:
    int32_t Init() override
    {
        CreateParam("MACAddress", "bench-playboard", 1, "", "");
        if (InitDB<TGameDBSrv>() != 0)
            return -1;
        // Any result of RegisterWithDB that is not negative counts as success and becomes 0, so
        // Open() needs to test for 0 only.
        return RegisterWithDB("TERMINAL", {"STANDALONE"}) < 0 ? -1 : 0;
    }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }

protected:
    // The manager is redirected here, as soon as it is created, so that the station works on the
    // test database and not on a configured one.
    void OnDBManagerCreated(TDBManager* manager) override
    {
        stationtest::PointAtTestDatabase(*manager);
        manager->connectWaitMs = 5000;
    }
};

class BenchBoard : public TPlayBoardConfig {
public:
    explicit BenchBoard(gcn::Container* parent) : TPlayBoardConfig(parent, 0, 0, 820, 1024) {}
    // Messages are swallowed, so a save runs through without a message box.
    void ShowMessage(const std::string&, const std::string&, const std::string&, int) override {}
};

const char* const kGlobalKeys[] = {"BILL_CREDIT_TO_CURRENCY", "BILL_CURRENCY_TO_CREDIT", "BILL_CURRENCY", "MCNT_DIVISOR",
                                   "DENOMINATION_MODE", "VIRTUAL_CREDIT_COEFF_1", "VIRTUAL_CREDIT_COEFF_2",
                                   "VIRTUAL_CREDIT_COEFF_3", "ALLOW_INDIVISIBLE_DENOMINATIONS",
                                   "SYSTEM_DECIMAL_SEPARATOR", "SYSTEM_THOUSAND_SEPARATOR",
                                   "SYSTEM_CURRENCY_DECIMAL_PLACES", "FONT_SZ_GLOBAL"};
const char* const kGroupKeys[] = {"ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "LOCK_BUTTON_DISABLED",
                                  "PAYOUT_BUTTON_DISABLED", "CLOSE_ADMIN_MENU_ON_KEY_OUT",
                                  "SHOW_MAIN_BALANCE_IN_CREDIT", "IGNORE_MINIMAL_BET_IF_NO_BALANCE",
                                  "ALLOW_ALLWAYS_BOARD_TRACK_TOGGLE", "DISABLE_CLEAR_ALL_AFTER_BLOW",
                                  "SHOW_WIN_VALUES_AT_WIN", "AUDIO_ANNOUNCE_ON_TERMINAL", "FONT_SZ_CHIP",
                                  "FONT_SZ_BALANCE", "FONT_SZ_MSG_BOX", "FONT_SZ_GAME_MESSAGE", "SCREEN_SAVER"};

struct BoardScene {
    std::unique_ptr<guitest::Canvas> canvas;
    gcn::SDLTextureLoader loader;
    gcn::Container top;
    std::unique_ptr<BoardBenchStation> app;
    // Declared before the panel and cleared after it in the destructor, so the stakes exist for
    // the panel's whole life.
    std::vector<std::unique_ptr<TBetStake>> stakes;
    std::unique_ptr<BenchBoard> panel;
    // One entry per selector, holding its number of options: three selectors with 2, 5 and 3
    // options give {2, 5, 3}. The size is therefore the selector count.
    std::vector<int> optionsPerSelector;   // of the built panel and its stake panels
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
        app = std::make_unique<BoardBenchStation>();
        if (app->Init() != 0)
            return false;
        // The parameters and stakes are created before the panel, so that its constructor finds
        // them in place.
        for (const char* key : kGlobalKeys)
            app->GetOrSet(key, "1", key, "", 15 | (2 << 4), true);
        for (const char* key : kGroupKeys)
            app->GetOrSet(key, "1", key, "", 15 | (4 << 4), true);
        for (int n = 0; n < 8; ++n)
            app->GetOrSet("STAKE_" + std::to_string(n) + "_ENABLE", "0", "", "", 15 | (2 << 4), true);
        // Runs from -1 to 7 and so makes nine stakes, one more than the eight STAKE_n_ENABLE
        // parameters above: stake -1 gets none here.
        for (int n = -1; n < 8; ++n)
            stakes.push_back(std::make_unique<TBetStake>(n, false));
        app->TParamMan::Poll();
        panel = std::make_unique<BenchBoard>(&top);
        std::vector<TPanelBase*> panels{panel.get(), panel->GetBoardLimitsPanel()};
        for (int i = 0; i < TPlayBoardConfig::kStakes; ++i)
            panels.push_back(panel->GetStakePanel(i));
        // The action elements are of mixed types; the cast keeps the selectors and passes over the
        // rest.
        for (TPanelBase* p : panels)
            for (TActionElement* element : p->GetActionElements())
                if (auto* selector = dynamic_cast<TStyleSlider*>(element))
                    optionsPerSelector.push_back(selector->GetItemCount());
        return true;
    }

    // Collects the playboard's parameters, then those of the stake panels, then those of the board
    // limits. Duplicates are kept, so a parameter bound by two panels is listed, and stored by
    // BareStores, twice. The pointers are borrowed and must not be used after the scene closes.
    std::vector<wsfwk_sdl2::TAppParam*> Bound() const
    {
        std::vector<wsfwk_sdl2::TAppParam*> all(panel->GetParams().begin(), panel->GetParams().end());
        for (int i = 0; i < TPlayBoardConfig::kStakes; ++i)
            all.insert(all.end(), panel->GetStakePanel(i)->GetParams().begin(), panel->GetStakePanel(i)->GetParams().end());
        all.insert(all.end(), panel->GetBoardLimitsPanel()->GetParams().begin(),
                   panel->GetBoardLimitsPanel()->GetParams().end());
        return all;
    }

    // Copes with a scene that only partly opened, hence the test of app. The order matters: panel
    // before stakes and station, then the image cache while the canvas still lives, and last the
    // global loader pointer, which would otherwise point at a destroyed member.
    ~BoardScene()
    {
        panel.reset();
        TPanelBase::ResetShared();
        stakes.clear();
        if (app)
            app->CloseModules();
        app.reset();
        gcn::TImage::ClearCache();
        gcn::Image::setImageLoader(nullptr);
    }
};

std::unique_ptr<BoardScene> scene;

BoardScene* Scene(benchmark::State& state)
{
    // After a failure nothing is kept, so each later benchmark tries again and reports its own
    // error.
    if (!scene) {
        scene = std::make_unique<BoardScene>();
        if (!scene->Open()) {
            state.SkipWithError("cannot open the playboard scene (display, database)");
            scene.reset();
            return nullptr;
        }
    }
    return scene.get();
}

void PlayboardBuild(benchmark::State& state)
{
    BoardScene* s = Scene(state);
    if (s == nullptr)
        return;
    for (auto _ : state) {
        // The new panel joins the scene's own one under the same parent and is destroyed at the
        // end of each pass, so its destruction is timed as well.
        auto built = std::make_unique<BenchBoard>(&s->top);
        benchmark::DoNotOptimize(built.get());
    }
    state.counters["selectors"] = static_cast<double>(s->optionsPerSelector.size());
}

void BareSelectors(benchmark::State& state)
{
    BoardScene* s = Scene(state);
    if (s == nullptr)
        return;
    // Declared outside the loop so that it outlives the selectors created in it. They are
    // destroyed within each pass, as the panel is in PlayboardBuild.
    gcn::Container parent;
    for (auto _ : state) {
        std::vector<std::unique_ptr<TStyleSlider>> selectors;
        int y = 0;
        for (int options : s->optionsPerSelector) {
            auto selector = std::make_unique<TStyleSlider>(&parent, 0, y++, 250, 40, nullptr, false, false);
            for (int o = 0; o < options; ++o)
                selector->AddItem(std::to_string(o), std::to_string(o), o);
            selectors.push_back(std::move(selector));
        }
        benchmark::DoNotOptimize(selectors.data());
    }
}

void PlayboardSave(benchmark::State& state)
{
    BoardScene* s = Scene(state);
    if (s == nullptr)
        return;
    const std::vector<wsfwk_sdl2::TAppParam*> bound = s->Bound();
    for (auto _ : state) {
        state.PauseTiming();
        // Odd rounds give "2" and even rounds "1": round 1 changes the initial "1" to "2", round 2
        // changes it back. Setting the values is left out of the timing.
        const std::string value = (++s->round % 2) != 0 ? "2" : "1";
        for (wsfwk_sdl2::TAppParam* p : bound)
            p->SetValue(value);
        state.ResumeTiming();
        benchmark::DoNotOptimize(s->panel->SaveData(false));
        // The stake panels are saved by calls of their own, inside the timed part.
        for (int i = 0; i < TPlayBoardConfig::kStakes; ++i)
            s->panel->GetStakePanel(i)->SaveData(false);
    }
    state.counters["params"] = static_cast<double>(bound.size());
}

void BareStores(benchmark::State& state)
{
    BoardScene* s = Scene(state);
    if (s == nullptr)
        return;
    TDBManager* db = s->app->GetDBManager();
    const std::string own = s->app->GetAppId();
    const std::vector<wsfwk_sdl2::TAppParam*> bound = s->Bound();
    for (auto _ : state) {
        const std::string value = (++s->round % 2) != 0 ? "2" : "1";
        for (wsfwk_sdl2::TAppParam* p : bound) {
            // The id comes from each parameter and need not be the station's; the station's own id
            // is passed beside it.
            const std::string id = p->GetId(), name = p->GetName();
            db->ExecuteSync<TGameDBSrv, int>(
                [&](TGameDBSrv* srv, auto&, auto&) {
                    srv->_SetParam(id, own, name, value, "", "", 0, false);
                    return 0;
                },
                0);
        }
    }
}

// Real time counts the waits for the database too. Each bare benchmark runs just before the one it
// is compared with.
BENCHMARK(BareSelectors)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(PlayboardBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BareStores)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(PlayboardSave)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    stationtest::TestDatabase::Get();
    MyUtils::RecordingCommandRunner commands;   // nothing of the station touches the machine
    MyUtils::SetCommandRunner(&commands);
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    benchmark::RunSpecifiedBenchmarks();
    // Closing follows a fixed order. The scene goes while the command runner is still installed,
    // so commands issued during shutdown are recorded as well. The runner is then uninstalled
    // because it is a local of main(). The database is dropped once the station has let go of it,
    // and SDL quits after the canvas is gone.
    scene.reset();
    MyUtils::SetCommandRunner(nullptr);
    stationtest::TestDatabase::Get().Drop();
    SDL_Quit();
    benchmark::Shutdown();
    return 0;
}
