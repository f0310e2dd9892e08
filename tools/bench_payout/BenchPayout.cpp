// What the payout panels add to an attendant payout. Each iteration pays 1.00 (100 credits) of
// cashable credit out, from the attendant's OK to the committed money row:
//
//   BM_PayoutThroughPanels  the payout panel opened (its amount read from the ledger), one amount
//                           button, OK (the booking), the confirmation opened (the split, the
//                           player's balance), its OK (the commit: the money row and the meters in
//                           the ledger's transaction), the fades run out on this thread
//   BM_PayoutBare           AddPayoutAmount, PreparePayout and PayoutCommit on the key system
//
// Report BM_PayoutThroughPanels as a ratio of BM_PayoutBare. Both give the station its credit
// back outside the timing. Needs an X display (the panels load their pictures) and the local
// Firebird server; the database is a fresh one made from db/schema, dropped at the end.
//
//   bench_payout [--benchmark_repetitions=3]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TAppModule.h"
#include "fwk/platform/TimeSource.h"
#include "game/credit/MoneyCodes.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"
#include "gui/IHumanInputDevices.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "menu/money/TPayoutEnd.h"
#include "menu/money/TPayoutPanel.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>

namespace {

class BenchTexts : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

class BenchHid : public stationtest::RecordingHumanInputDevices, public IHumanInputDevices {
public:
    int32_t GetLastTouchX() override { return -1; }
    int32_t GetLastTouchY() override { return -1; }
    void SetLastTouchX(int32_t) override {}
    void SetLastTouchY(int32_t) override {}
    int32_t GetKeyboardType() override { return 0; }
};

class BenchClient : public stationtest::TestGameClient {
public:
    TBalanceManager* GetBalanceManager() override { return &ledger; }
    void ClearAllBets() override { ledger.ClearTableBets(); }
    TStandaloneBalanceManager ledger;
};

struct Station {
    MyUtils::InstalledClock clock{5000};
    std::unique_ptr<guitest::Canvas> canvas;
    gcn::SDLTextureGraphics graphics;
    gcn::SDLTextureLoader loader;
    gcn::TGui gui;
    gcn::Container top;
    stationtest::GameTestApp* app = nullptr;   // kept until the program ends
    TDBManager* manager = nullptr;
    BenchClient* client = nullptr;
    TAdminKeySystem* keys = nullptr;
    std::unique_ptr<TPayoutPanel> panel;
    bool ok = false;

    // The posted actions and the handlers, then the panels' fades run out (their steps without
    // drawing) with a frame's logic between them.
    void Frames()
    {
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
        for (int i = 0; i < 3; ++i) {
            app->ExecuteDeferredDrawMethods(nullptr);
            panel->drawLogic(&graphics);
            panel->GetPayoutEnd()->drawLogic(&graphics);
            gui.logic();
            clock.Advance(static_cast<uint32_t>(TPanelBase::kFadeMs) + 1);
        }
    }
    bool Give(int64_t credits)
    {
        const int r = manager->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                return p->transfer_credit("Bench credit", 1, "RARAVIZE", "BENCH_PAYOUT", credits,
                                          credit::CT_CASHABLE);
            },
            -9);
        client->RefreshCredits(true);
        return r == 0;
    }
};

Station& TheStation()
{
    static Station s;
    static bool opened = false;
    if (opened)
        return s;
    opened = true;
    s.canvas = std::make_unique<guitest::Canvas>(480, 800);
    if (!s.canvas->Ok()) {
        std::fprintf(stderr, "bench_payout: no window (an X display is needed)\n");
        return s;
    }
    guitest::UseGeneratedResources();
    s.graphics.setTarget(s.canvas->Renderer(), 480, 800);
    s.loader.SetRenderer(s.canvas->Renderer());
    gcn::Image::setImageLoader(&s.loader);
    s.top.setDimension(gcn::Rectangle(0, 0, 480, 800));
    s.gui.setGraphics(&s.graphics);
    s.gui.setTop(&s.top);

    s.app = new stationtest::GameTestApp();
    s.app->SetAppId("BENCH_PAYOUT");
    s.app->SetParam("MAX_CREDITS", "0");
    s.app->SetParam("BILL_CURRENCY", "EUR");
    s.app->SetParam("ALLOW_PARTIAL_PAYOUT", "1");
    s.manager = s.app->AddDBManager();
    (new stationtest::RecordingSystemDevices())->Register(s.app, TSystemDevices::ModuleName, nullptr);
    auto* acceptor = new stationtest::RecordingMoneyAcceptor();
    acceptor->Register(s.app, TMoneyAcceptor::ModuleName, nullptr);
    acceptor->Load(nullptr);
    (new BenchHid())->Register(s.app, THumanInputDevices::ModuleName, nullptr);
    (new BenchTexts())->Register(s.app, "LangMessages1", nullptr);
    s.client = new BenchClient();
    s.client->Register(s.app, "GameClient1", nullptr);
    s.client->Load(nullptr);
    auto* counters = new TCounterSystem();
    int start = 1;
    counters->Register(s.app, TCounterSystem::ModuleName, &start);
    s.keys = new TAdminKeySystem();
    s.keys->Register(s.app, TAdminKeySystem::ModuleName, &start);
    if (s.client->ledger.Load(nullptr) != 0) {
        std::fprintf(stderr, "bench_payout: the ledger did not load\n");
        return s;
    }
    s.client->ledger.EnablePayments();
    s.client->SetCoefficients(100, 1);
    counters->MechanicalCountersPoll(0, 0, false);
    s.keys->KeyIn("_SINGLE_ACCESS_", std::string(51, 'y'));
    TPanelBase::ResetShared();
    s.panel = std::make_unique<TPayoutPanel>(&s.top, 0, 0, 480, 800);
    s.panel->SetVisible(false);
    s.panel->SetAttendantMode(true);
    s.ok = s.Give(1000000);
    return s;
}

void BM_PayoutThroughPanels(benchmark::State& state)
{
    Station& s = TheStation();
    if (!s.ok) {
        state.SkipWithError("no station (window, database)");
        return;
    }
    TPayoutEnd* end = s.panel->GetPayoutEnd();
    for (auto _ : state) {
        s.panel->Show();
        s.Frames();
        s.panel->action(gcn::ActionEvent(s.panel.get(), "btn1"));   // 1.00 in place of everything payable
        s.panel->action(gcn::ActionEvent(s.panel.get(), "btnRepeat"));
        s.Frames();
        end->action(gcn::ActionEvent(end, "btnRepeat"));
        s.Frames();
        if (s.keys->GetPayoutAmount() != 0 || end->isVisible() || s.panel->isVisible()) {
            state.SkipWithError("the payout was not committed");
            break;
        }
    }
    // The timing ended with the loop.
    s.Give(100 * static_cast<int64_t>(state.iterations()));
}

void BM_PayoutBare(benchmark::State& state)
{
    Station& s = TheStation();
    if (!s.ok) {
        state.SkipWithError("no station (window, database)");
        return;
    }
    for (auto _ : state) {
        s.keys->AddPayoutAmount(100);
        s.keys->PreparePayout();
        if (s.keys->PayoutCommit() != 0 || s.keys->GetPayoutAmount() != 0) {
            state.SkipWithError("the payout was not committed");
            break;
        }
    }
    // The timing ended with the loop.
    s.Give(100 * static_cast<int64_t>(state.iterations()));
}

} // namespace

// Interleaved, so that the figures see the same load of the machine.
BENCHMARK(BM_PayoutThroughPanels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PayoutBare)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
