// The player pop-ups (needs the local Firebird server; built with the tests' support library):
//
//   Popups / BareSdlPopups   a 1920x1080 frame of the KORVA screen's denomination chooser fading in
//                            and out without end over the kiosk ticket order panel holding four
//                            combinations, drawn by the station's GUI object; against it the same
//                            pictures (backgrounds, button looks) and the same texts, as textures
//                            of the scene's font, copied by SDL_RenderCopy directly.
//   KioskConfirm/station     Confirm of a four-combination order until its completion action has
//                            run on this (main) thread: the order copied, one database task on the
//                            DB thread with the four procedure calls, the outcome posted back.
//   KioskConfirm/bare        the same four KIOSK_CREATE_TICKET calls (the keyword chained) in one
//                            transaction on a connection of this thread.
//
// Report Popups as a ratio of BareSdlPopups and KioskConfirm/station of KioskConfirm/bare. The
// database is a fresh one made from db/schema (tests/support/db/TestDatabase.h), dropped at the end.
#include "WidgetScene.h"

#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/TBets.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/credit/CreditArray.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleContainer.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "jackpot/TJackpotClient.h"
#include "screen/panels/TKioskTicketsPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "support/db/TestDatabase.h"
#include "support/game/RecordingBalanceManager.h"
#include "support/screen/ResultsStation.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <chrono>
#include <thread>

namespace {

// The children of a library container, which the library keeps to itself.
struct ChildrenOf : gcn::BasicContainer {
    static const std::list<gcn::Widget*>& Get(gcn::BasicContainer* c) { return c->*(&ChildrenOf::mWidgets); }
};

struct PopupScene : benchgui::WidgetScene {
    stationtest::ResultsStation station;
    TJackpotClient* jackpot = nullptr;
    std::unique_ptr<TVirtualCreditSelect> chooser;
    std::unique_ptr<TKioskTicketsPanel> kiosk;    // drawn
    std::unique_ptr<TKioskTicketsPanel> orders;   // confirmed, not drawn
    int32_t savedLayout = 0;

    bool Open()
    {
        if (!OpenWidgets("bench_gui popups", 22))
            return false;
        savedLayout = LayoutVariant;
        LayoutVariant = 7;
        for (auto [key, value] : {std::pair<const char*, const char*>{"IS_DOUBLE_ZERO", "0"},
                                  {"BILL_CURRENCY", "EUR"},
                                  {"DENOMINATION_MODE", "1"},
                                  {"SYSTEM_CURRENCY_DECIMAL_PLACES", "2"},
                                  {"Client_ID", "BENCH_POPUPS"},
                                  {"MAX_BET_35_1", "100000"},
                                  {"BET_MAX_PB", "1000000"},
                                  {"DISABLE_CLEAR_ALL_AFTER_BLOW", "0"},
                                  {"J_LEVEL1_TICKET_FEE_CENTS", "100"},
                                  {"J_LEVEL1_TICKET_FEE_CEILING", "100"},
                                  {"J_LEVEL2_TICKET_FEE_CENTS", "50"},
                                  {"J_LEVEL2_TICKET_FEE_CEILING", "0"}})
            app->CreateParam(key, value, 1, "", "");
        stationtest::ManagerOptions options;
        options.load = false;
        TDBManager* db = stationtest::MakeManager(options).release();
        db->SetProviderFactory([] { return new TRaravizeDBSrv(); });
        db->Register(app.get(), "DBManager1", nullptr, 100);
        if (db->Load(nullptr) != 0) {
            std::fprintf(stderr, "no connection to the test database\n");
            return false;
        }
        const std::string failed = stationtest::BuildResultsStation(*app, "BENCH_WHEEL", station);
        if (!failed.empty()) {
            std::fprintf(stderr, "%s\n", failed.c_str());
            return false;
        }
        jackpot = new TJackpotClient();
        jackpot->Register(app.get(), "JackpotClient1", nullptr);
        jackpot->SetLevels(4, 2);
        station.client->SetCoefficients(100, 1);
        station.ledger->SetCredits(credit::CreditArray::Of(10000000, 0, 0));
        station.client->OnBetsOpen();
        TPanelBase::ResetShared();

        kiosk = MakeOrderOfFour();
        orders = MakeOrderOfFour();
        if (kiosk->GetEntryCount() != 4 || orders->GetEntryCount() != 4) {
            std::fprintf(stderr, "the orders did not get four combinations\n");
            return false;
        }
        if (gcn::TImage* background = Cached("KioskPanel.png"))
            kiosk->SetBackgroundImage(background);
        orders->SetVisible(false);
        chooser = std::make_unique<TVirtualCreditSelect>(top.get(), 0, 0, benchsupport::kWidth,
                                                         benchsupport::kHeight, false);
        chooser->SetVisible(true);   // at full opacity for the copies below; Step fades it
        widgets->draw();             // every look and caption made once
        AddCopies(top.get());
        chooser->SetVisible(false);
        return true;
    }

    // A panel whose order holds four combinations of different bets, 1, 2, 3 and 4 spins: each
    // opening with bets on the board adds one.
    std::unique_ptr<TKioskTicketsPanel> MakeOrderOfFour()
    {
        auto panel = std::make_unique<TKioskTicketsPanel>(top.get(), 320, 28, 1280, 1024);
        panel->SetVisible(true);
        for (int c = 0; c < 4; ++c) {
            station.bets->ClearBets();
            station.ledger->ClearTableBets();
            for (int n = 1; n <= 12; ++n) {
                int x = 0, y = 0;
                station.bets->GetNumberSpot((n * (c + 3)) % 37, &x, &y);
                station.client->AddBet(x, y, 100 + n);
            }
            panel->OnShowBegin();
            panel->GetGameButton(c)->SetSelected(true);
            panel->action(gcn::ActionEvent(panel.get(), "btn" + std::to_string(c + 1)));
        }
        return panel;
    }

    // What the widget tree showed, as bare copies: pictures where they were drawn, texts where
    // their widgets are.
    void AddCopies(gcn::Widget* widget)
    {
        if (!widget->isVisible())
            return;
        int x = 0, y = 0;
        widget->getAbsolutePosition(x, y);
        if (auto* container = dynamic_cast<TStyleContainer*>(widget)) {
            if (gcn::Image* image = container->GetBackgroundImage())
                AddImage(image, SDL_Rect{x, y, image->getWidth(), image->getHeight()});
        } else if (auto* button = dynamic_cast<TStyleButton2*>(widget)) {
            if (gcn::Image* image = button->GetLastStateImage())
                AddImage(image, SDL_Rect{x, y, image->getWidth(), image->getHeight()});
            AddText(button->GetCaption(), x + button->getWidth() / 2, y + button->getHeight() / 2, true);
        } else if (auto* radio = dynamic_cast<TStyleRadioButton*>(widget)) {
            if (gcn::Image* image = radio->GetDrawnImage())
                AddImage(image, radio->GetDrawnImageRect());
            AddText(radio->getCaption(), x + radio->getWidth() / 2, y + radio->getHeight() / 2, true);
        } else if (auto* label = dynamic_cast<TStyleLabel*>(widget)) {
            AddText(label->getCaption(), x, y);
        }
        if (auto* container = dynamic_cast<gcn::BasicContainer*>(widget))
            for (gcn::Widget* child : ChildrenOf::Get(container))
                AddCopies(child);
    }

    // The chooser fades in, then out, then in again.
    void Step() override
    {
        app->ExecuteDeferredDrawMethods(Renderer());
        if (chooser->IsShowing() || chooser->IsHiding())
            return;
        if (chooser->isVisible())
            chooser->Hide();
        else
            chooser->Show();
    }

    // Confirm, then the main thread's queues until the outcome's action has run; the panel goes
    // after it (with its summary and its queued clear).
    bool Confirm()
    {
        orders->action(gcn::ActionEvent(orders.get(), "btnRepeat"));
        while (orders->IsOrderPending()) {
            app->ProcessPostedActions();
            app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
            std::this_thread::sleep_for(std::chrono::microseconds(100));   // the DB thread works
        }
        const bool placed = orders->IsOrderPlaced();
        orders = nullptr;
        return placed;
    }

    void Close() override
    {
        kiosk.reset();
        orders.reset();
        chooser.reset();
        TPanelBase::ResetShared();
        if (station.counters != nullptr)
            station.counters->Unregister();
        station.counters = nullptr;
        LayoutVariant = savedLayout;
        WidgetScene::Close();
    }
};

PopupScene* ThePopupScene(benchmark::State& state)
{
    return benchsupport::OpenedOnce<PopupScene>(state, "cannot open the pop-up scene (database, window)");
}

void Popups(benchmark::State& state) { benchgui::RunFrames(state, ThePopupScene(state), false); }
void BareSdlPopups(benchmark::State& state) { benchgui::RunFrames(state, ThePopupScene(state), true); }

void KioskConfirm(benchmark::State& state)
{
    PopupScene* scene = ThePopupScene(state);
    if (scene == nullptr)
        return;
    const bool bare = state.range(0) == 0;
    std::unique_ptr<TRaravizeDBSrv> own;
    if (bare) {
        stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
        own = std::make_unique<TRaravizeDBSrv>();
        if (own->OpenDatabase(db.Server(), db.Path(), db.ScrambledUser(), db.ScrambledPassword()) != 0) {
            state.SkipWithError("cannot connect to the database");
            return;
        }
    }
    for (auto _ : state) {
        if (bare) {
            const TKioskOrder& sent = scene->kiosk->GetOrder();
            own->transaction = IBPP::TransactionFactory(own->database);
            own->transaction->Start();
            own->statement = IBPP::StatementFactory(own->database, own->transaction);
            std::string keyword;
            for (int m = 0; m < sent.Count(); ++m) {
                const TKioskOrder::Combination& c = sent.At(m);
                int id = -1;
                std::string next, status;
                own->CreateKioskTicket(keyword, "BENCH_WHEEL", c.skipSpins, c.spins, "BENCH_POPUPS",
                                       TKioskOrder::TicketAmounts(c), "EUR", sent.JackpotMask(), sent.FeeShareText(), id,
                                       next, status);
                keyword = next;
            }
            own->statement.clear();
            own->transaction->Commit();
            own->transaction.clear();
        } else {
            state.PauseTiming();
            scene->orders = scene->MakeOrderOfFour();   // visible: it takes the Confirm
            state.ResumeTiming();
            if (!scene->Confirm()) {
                state.SkipWithError("the order was not placed");
                return;
            }
        }
    }
}

} // namespace

BENCHMARK(BareSdlPopups)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(Popups)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(KioskConfirm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
