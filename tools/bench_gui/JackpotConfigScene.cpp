// The jackpot controller panel's Connect against our master simulator: the longest pass of the main
// loop (deferred calls, posted actions, queue 0's tasks, the panel's frame logic) while the whole
// sequence runs (the address line, the client's stop, the tunnel restart, the start, the connection
// check, the settling pause), against the longest of as many idle passes. The sequence's waits run
// on the panel's worker and as timed steps, so no pass should hold the loop; the blocking form it
// replaces held one pass for at least 2350 ms.
//
//   JackpotConnectPasses   counters: idle_max_ms, connect_max_ms, their ratio (report this one),
//                          passes, and blocking_anchor_ratio (2350 ms against the idle pass).
#include "WidgetScene.h"

#include "fwk/core/TAppParam.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleSlider.h"
#include "jackpot/TJackpotClient.h"
#include "menu/jackpot/TJackpotConfigPanel.h"
#include "menu/setup/TFileParamEdit.h"
#include "support/game/MasterSim.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr double kBlockingAnchorMs = 2350.0;
constexpr int kIdlePasses = 2000;

struct JackpotConfigScene : benchgui::WidgetScene {
    std::unique_ptr<stationtest::MasterSim> sim;
    MasterLinkPtr link;
    std::unique_ptr<TJackpotConfigPanel> panel;

    bool Open()
    {
        if (!OpenWidgets("bench_gui jackpot controller", 22))
            return false;
        sim = std::make_unique<stationtest::MasterSim>();
        link = MakeMasterLink("127.0.0.1", sim->GamePort());
        app->CreateParam("FONT_SZ_MSG_BOX", "25", 1, "", "");
        app->CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
        auto* jackpot = new TJackpotClient();
        jackpot->SetPing([](const std::string&, unsigned) { return std::string("none"); });
        jackpot->SetPingPauseMs(0);
        auto* keys = new TAdminKeySystem();
        // Registered without loading: no database here, the key system only holds the identity.
        if (jackpot->Register(app.get(), "JackpotClient1", nullptr) != 0 ||
            keys->Register(app.get(), TAdminKeySystem::ModuleName, nullptr) != 0) {
            std::fprintf(stderr, "jackpot controller scene: a module did not register\n");
            return false;
        }
        keys->Enable();
        std::string rights(51, 'n');
        rights[TJackpotConfigPanel::kRightJackpotSetup] = 'y';
        if (keys->GrantSingleAccess(rights) != TAdminKeySystem::KEY_ACCEPTED || !keys->HasRight(28, 0)) {
            std::fprintf(stderr, "jackpot controller scene: no attendant with right 28\n");
            return false;
        }
        TPanelBase::ResetShared();
        panel = std::make_unique<TJackpotConfigPanel>(top.get(), 0, 0, 820, 1024);
        panel->SetMasterLink(link);
        panel->Show();
        for (int i = 0; i < 50; ++i)
            Pass();
        panel->FlushWorker();
        panel->GetControllerSelector()->SelectValue("1", 1);
        panel->UpdateControllerWidgets(0);
        Pass();
        return panel->GetConnectButton()->isVisible();
    }

    // One pass of the main loop's work for the panel; its length in ms.
    double Pass()
    {
        const auto begin = std::chrono::steady_clock::now();
        app->ExecuteDeferredMethods();
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        app->ProcessTask(0);
        panel->drawLogic(graphics.get());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    }

    void Close() override
    {
        if (panel)
            panel->FlushWorker();
        panel.reset();
        TPanelBase::ResetShared();
        link.reset();
        sim.reset();
        WidgetScene::Close();
    }
};

void JackpotConnectPasses(benchmark::State& state)
{
    JackpotConfigScene* scene = benchsupport::OpenedOnce<JackpotConfigScene>(state, "no window or master");
    if (scene == nullptr)
        return;
    double idleMax = 0, connectMax = 0;
    long passes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kIdlePasses; ++i)
            idleMax = std::max(idleMax, scene->Pass());
        scene->panel->GetAddressEdit()->setText(state.iterations() % 2 == 0 ? "10.1.2.3" : "10.1.2.4");
        TStyleConfirmButton2* connect = scene->panel->GetConnectButton();
        connect->Disarm();
        connect->action(gcn::ActionEvent(connect, connect->getActionEventId()));
        connect->action(gcn::ActionEvent(connect, connect->getActionEventId()));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (scene->panel->GetStep() != TJackpotConfigPanel::Step::Idle &&
               std::chrono::steady_clock::now() < until) {
            connectMax = std::max(connectMax, scene->Pass());
            ++passes;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (scene->panel->GetStep() != TJackpotConfigPanel::Step::Idle) {
            state.SkipWithError("the Connect sequence did not end");
            return;
        }
    }
    if (idleMax <= 0)
        return;
    state.counters["idle_max_ms"] = idleMax;
    state.counters["connect_max_ms"] = connectMax;
    state.counters["ratio"] = connectMax / idleMax;
    state.counters["passes"] = static_cast<double>(passes);
    state.counters["blocking_anchor_ratio"] = kBlockingAnchorMs / idleMax;
}

} // namespace

BENCHMARK(JackpotConnectPasses)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
