// What the statistics window and the hot and cold numbers cost, on a wheel with 500 results:
//
//   BM_OpenStatistics/station   the start of an opening (TStatisticsFrame::OnShowBegin): texts, the
//                               history of 200 results through the DB thread into the game
//                               client's lists, the history block, the newest-number bar and the
//                               histogram, then the shares (201 results) into the six labels
//   BM_OpenStatistics/bare      the same two queries (C_WIN_NUM_HIST2 for 200, C_WIN_NUM_STAT for
//                               201) on a connection of the calling thread, one transaction each
//   BM_HotCold/station          TBottomPanel::ReloadHotCold until its display ran: the hot/cold and
//                               history reads queued on the DB thread, "OnHotColdReloaded" posted and
//                               handed to the draw queue, the blocks and bars filled with "Nx" texts
//   BM_HotCold/bare             the same two reads (grouped counts of 200, history of 200) bare
//   BM_OpenKorvaWindow/station  opening KORVA's statistics window: its reload (history and hot/cold
//                               counts of 200 through the DB thread into the client's lists, the
//                               history block with game ids, the histogram, the hot and cold blocks
//                               with "Nx" texts), then the start of the show as above
//   BM_OpenKorvaWindow/bare     the same four queries (history 200, hot/cold 200, history 200, shares
//                               201) on a connection of the calling thread, one transaction each
//
//   BM_OpenPalvin2Window/station opening PALVIN2's statistics window: the start of its show (title,
//                               texts, the history of 200 results through the DB thread into the
//                               client's lists, the history block and the ring, the shares of 201
//                               into the six labels)
//   BM_OpenPalvin2Window/bare   the same two queries (history 200, shares 201) on a connection of
//                               the calling thread, one transaction each
//
//   BM_OpenTrevixWindow/station opening TREVIX's statistics window: the start of its show (texts,
//                               the history of 200 results through the DB thread into the client's
//                               lists, the newest-number bar, the history block of 69 and the ring,
//                               the shares of 201 into the six labels)
//   BM_OpenTrevixWindow/bare    the same two queries (history 200, shares 201) on a connection of
//                               the calling thread, one transaction each
//
//   BM_WinNumberShares/station  one refresh of the setup menu's statistics panel over 37000 results:
//                               the history read by a database task, the round bar fed and painted,
//                               the title and the table of 37 shares
//   BM_WinNumberShares/bare     the same history read on a connection of the calling thread and a
//                               bare counting loop over it
//
//   bench_stats [--benchmark_repetitions=3]
//
// The database is a fresh one made from db/schema (tests/support/db/TestDatabase.h), dropped at the
// end. No window is needed: the widgets are filled, not drawn. Compare rows of the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/core/TActionHandler.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/TStyleLabel.h"
#include "layouts/korva/TStatisticsFrame_KORVA.h"
#include "layouts/palvin2/TStatisticsFrame_PALVIN2.h"
#include "layouts/trevix/TStatisticsFrame_TREVIX.h"
#include "menu/statistics/TStatisticsPanel.h"
#include "screen/widgets/StatisticsBarWidget.h"
#include "screen/panel/TBottomPanel.h"
#include "screen/panel/TStatisticsFrame.h"
#include "screen/panels/TPlayerPanels.h"
#include "screen/widgets/TStyleCircleBar.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "screen/widgets/TStyleNumberBlock.h"
#include "support/db/TestDatabase.h"
#include "support/game/GameTestApp.h"
#include "support/screen/ResultsStation.h"

#include <guichan/widgets/container.hpp>

namespace {

const std::string kWheel = "BENCH'WHEEL";

class Frame : public TStatisticsFrame {
public:
    explicit Frame(gcn::Container* parent) : TStatisticsFrame(parent, "/", 0, 0, 1000, 800, 200)
    {
        mpHistoryBlock = std::make_unique<TStyleNumberBlock>(this, 0, 30, 300, 300, 10, nullptr);
        hot = std::make_unique<TStyleNumberBlock>(this, 320, 30, 200, 40, 8, nullptr);
        hot->mCount = 8;
        cold = std::make_unique<TStyleNumberBlock>(this, 320, 80, 200, 40, 8, nullptr);
        cold->mCount = 8;
        mpHotBlock = hot.get();
        mpColdBlock = cold.get();
        mpCircleBar = std::make_unique<TStyleCircleBar>(this, 520, 30, 200, 200, 0, nullptr);
        mpLastNumbersBar = std::make_unique<TStyleNumberBar>(this, 0, 340, 300, 40, nullptr);
        TStyleLabel** labels[] = {&mpRedCaption,  &mpGreenCaption, &mpBlackCaption, &mpRedShare,   &mpGreenShare,
                                  &mpBlackShare,  &mpOddCaption,   &mpZeroCaption,  &mpEvenCaption, &mpOddShare,
                                  &mpZeroShare,   &mpEvenShare,    &mpHistoryCaption, &mpHotCaption, &mpColdCaption};
        int y = 400;
        for (TStyleLabel** label : labels) {
            *label = AddLabel("", 0, y, 100, 10, gcn::Color(255, 255, 255));
            y += 11;
        }
    }
    std::unique_ptr<TStyleNumberBlock> hot;
    std::unique_ptr<TStyleNumberBlock> cold;
};

class Panel : public TBottomPanel {
public:
    Panel(gcn::Container* parent, TStatisticsFrame* frame, THotColdPanel* bars) : TBottomPanel(parent, 0, 800, 1920, 280)
    {
        mpStatisticsFrame = frame;
        mpHotColdPanel = bars;
    }
    bool IsAfterGameDone() override { return true; }
};

// One station for every benchmark of the run.
struct Station {
    std::unique_ptr<stationtest::GameTestApp> app;
    stationtest::ResultsStation modules;
    gcn::Container top;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<THotColdPanel> bars;
    std::unique_ptr<Panel> panel;
    std::unique_ptr<TStatisticsFrame_KORVA> korva;
    std::unique_ptr<TStatisticsFrame_PALVIN2> palvin2;
    std::unique_ptr<TStatisticsFrame_TREVIX> trevix;
    std::string failed;

    Station()
    {
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId("BENCH_STATS");
        app->SetParam("IS_DOUBLE_ZERO", "0");
        app->SetParam("ScreenH", "1080");
        app->AddDBManager();
        failed = stationtest::BuildResultsStation(*app, kWheel, modules);
        if (!failed.empty())
            return;
        IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
        std::vector<int> results;
        for (int i = 0; i < 500; ++i)
            results.push_back((i * 7 + i / 37) % 37);
        stationtest::SeedResults(connection, results, 100000, kWheel);
        connection->Disconnect();
        top.setDimension(gcn::Rectangle(0, 0, 1920, 1080));
        frame = std::make_unique<Frame>(&top);
        bars = std::make_unique<THotColdPanel>(&top, 0, 0, 400, 40);
        bars->GetHotBar()->SetCapacity(5);
        bars->GetColdBar()->SetCapacity(5);
        panel = std::make_unique<Panel>(&top, frame.get(), bars.get());
        korva = std::make_unique<TStatisticsFrame_KORVA>(&top, "/", 0, 0, 1920, 1080, 200);
        palvin2 = std::make_unique<TStatisticsFrame_PALVIN2>(&top, "/", 0, 0, 1280, 1024, 200);
        trevix = std::make_unique<TStatisticsFrame_TREVIX>(&top, "/", 0, 0, 1280, 1024, 200);
    }
    ~Station()
    {
        trevix.reset();
        palvin2.reset();
        korva.reset();
        panel.reset();
        bars.reset();
        frame.reset();
        if (modules.counters != nullptr)
            modules.counters->Unregister();
        app.reset();
    }
    // Hands posted actions to the queues and runs the main and draw queues.
    void RunQueues()
    {
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
    }
};

Station& TheStation()
{
    static Station station;
    return station;
}

// A provider with a connection of the calling thread's own.
std::unique_ptr<TRaravizeDBSrv> BareProvider()
{
    stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
    auto p = std::make_unique<TRaravizeDBSrv>();
    if (p->OpenDatabase(db.Server(), db.Path(), db.ScrambledUser(), db.ScrambledPassword()) != 0)
        return nullptr;
    return p;
}

template <class F>
void BareTransaction(TRaravizeDBSrv* p, F body)
{
    p->transaction = IBPP::TransactionFactory(p->database, IBPP::amWrite, IBPP::ilConcurrency, IBPP::lrNoWait);
    p->transaction->Start();
    p->statement = IBPP::StatementFactory(p->database, p->transaction);
    body(p);
    p->statement.clear();
    p->transaction->Commit();
    p->transaction.clear();
}

// The station built and, for a bare run (station false), a provider of this thread's own; false,
// with the benchmark skipped and the reason given, when either is missing.
bool ReadyToRun(benchmark::State& state, const Station& s, bool station, std::unique_ptr<TRaravizeDBSrv>& bare)
{
    if (!s.failed.empty()) {
        state.SkipWithError(s.failed.c_str());
        return false;
    }
    if (!station) {
        bare = BareProvider();
        if (!bare) {
            state.SkipWithError("cannot connect to the database");
            return false;
        }
    }
    return true;
}

void BM_OpenStatistics(benchmark::State& state)
{
    const bool station = state.range(0) != 0;
    Station& s = TheStation();
    std::unique_ptr<TRaravizeDBSrv> bare;
    if (!ReadyToRun(state, s, station, bare))
        return;
    size_t sink = 0;
    for (auto _ : state) {
        if (station) {
            s.frame->OnShowBegin();
            s.RunQueues();   // the "HideLadyWindow" it posted
            sink += s.frame->GetCircleBar()->GetResults().size();
        } else {
            std::vector<int> numbers, games;
            double v[6] = {};
            BareTransaction(bare.get(), [&](TRaravizeDBSrv* p) {
                p->GetWinNumberHistory(TStatisticsFrame::kHistoryCount, kWheel, numbers, games);
            });
            BareTransaction(bare.get(), [&](TRaravizeDBSrv* p) {
                p->GetWinNumberStatistics(TStatisticsFrame::kShareCount, v[0], v[1], v[2], v[3], v[4], v[5], kWheel);
            });
            sink += numbers.size() + static_cast<size_t>(v[0]);
        }
    }
    benchmark::DoNotOptimize(sink);
    if (station && sink / static_cast<size_t>(state.iterations()) != 200)
        state.SkipWithError("the history did not load 200 results");
}
BENCHMARK(BM_OpenStatistics)->Arg(1)->Arg(0)->ArgName("station")->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

void BM_HotCold(benchmark::State& state)
{
    const bool station = state.range(0) != 0;
    Station& s = TheStation();
    std::unique_ptr<TRaravizeDBSrv> bare;
    if (!ReadyToRun(state, s, station, bare))
        return;
    int shown = 0;
    auto* counter = new wsfwk_sdl2::TahLambda([&shown](const std::string&, void*) { ++shown; });
    s.app->AddActionListener("OnHotColdReloaded", counter, wsfwk_sdl2::AHT_DRAW);
    size_t sink = 0;
    for (auto _ : state) {
        if (station) {
            const int before = shown;
            s.panel->ReloadHotCold();
            // The display runs on the next draw-queue pass after the read posted its news.
            while (shown == before) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                s.RunQueues();
            }
            sink += static_cast<size_t>(s.frame->GetHotBlock()->GetEntry(0).number);
        } else {
            std::vector<int> hotCold, numbers, games;
            BareTransaction(bare.get(), [&](TRaravizeDBSrv* p) {
                p->LoadHotCold(200, kWheel, hotCold);
                p->GetWinNumberHistory(200, kWheel, numbers, games);
            });
            sink += hotCold.size() + numbers.size();
        }
    }
    s.app->RemoveActionListener(counter, true);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_HotCold)->Arg(1)->Arg(0)->ArgName("station")->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

void BM_OpenKorvaWindow(benchmark::State& state)
{
    const bool station = state.range(0) != 0;
    Station& s = TheStation();
    std::unique_ptr<TRaravizeDBSrv> bare;
    if (!ReadyToRun(state, s, station, bare))
        return;
    size_t sink = 0;
    for (auto _ : state) {
        if (station) {
            s.korva->ReloadAllData();
            s.korva->OnShowBegin();
            s.RunQueues();
            sink += s.korva->GetCircleBar()->GetResults().size();
        } else {
            std::vector<int> numbers, games, hotCold, again, againGames;
            double v[6] = {};
            BareTransaction(bare.get(), [&](TRaravizeDBSrv* p) {
                p->GetWinNumberHistory(TStatisticsFrame::kHistoryCount, kWheel, numbers, games);
            });
            BareTransaction(bare.get(), [&](TRaravizeDBSrv* p) { p->LoadHotCold(200, kWheel, hotCold); });
            BareTransaction(bare.get(), [&](TRaravizeDBSrv* p) {
                p->GetWinNumberHistory(TStatisticsFrame::kHistoryCount, kWheel, again, againGames);
            });
            BareTransaction(bare.get(), [&](TRaravizeDBSrv* p) {
                p->GetWinNumberStatistics(TStatisticsFrame::kShareCount, v[0], v[1], v[2], v[3], v[4], v[5], kWheel);
            });
            sink += numbers.size() + hotCold.size() + again.size() + static_cast<size_t>(v[0]);
        }
    }
    benchmark::DoNotOptimize(sink);
    if (station && sink / static_cast<size_t>(state.iterations()) != 200)
        state.SkipWithError("the window did not load 200 results");
}
BENCHMARK(BM_OpenKorvaWindow)->Arg(1)->Arg(0)->ArgName("station")->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

void BM_OpenPalvin2Window(benchmark::State& state)
{
    const bool station = state.range(0) != 0;
    Station& s = TheStation();
    std::unique_ptr<TRaravizeDBSrv> bare;
    if (!ReadyToRun(state, s, station, bare))
        return;
    size_t sink = 0;
    for (auto _ : state) {
        if (station) {
            s.palvin2->OnShowBegin();
            s.RunQueues();
            sink += s.palvin2->GetCircleBar()->GetResults().size();
        } else {
            std::vector<int> numbers, games;
            double v[6] = {};
            BareTransaction(bare.get(), [&](TRaravizeDBSrv* p) {
                p->GetWinNumberHistory(TStatisticsFrame::kHistoryCount, kWheel, numbers, games);
            });
            BareTransaction(bare.get(), [&](TRaravizeDBSrv* p) {
                p->GetWinNumberStatistics(TStatisticsFrame::kShareCount, v[0], v[1], v[2], v[3], v[4], v[5], kWheel);
            });
            sink += numbers.size() + static_cast<size_t>(v[0]);
        }
    }
    benchmark::DoNotOptimize(sink);
    if (station && sink / static_cast<size_t>(state.iterations()) != 200)
        state.SkipWithError("the window did not load 200 results");
}
BENCHMARK(BM_OpenPalvin2Window)->Arg(1)->Arg(0)->ArgName("station")->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

void BM_OpenTrevixWindow(benchmark::State& state)
{
    const bool station = state.range(0) != 0;
    Station& s = TheStation();
    std::unique_ptr<TRaravizeDBSrv> bare;
    if (!ReadyToRun(state, s, station, bare))
        return;
    size_t sink = 0;
    for (auto _ : state) {
        if (station) {
            s.trevix->OnShowBegin();
            s.RunQueues();
            sink += s.trevix->GetCircleBar()->GetResults().size();
        } else {
            std::vector<int> numbers, games;
            double v[6] = {};
            BareTransaction(bare.get(), [&](TRaravizeDBSrv* p) {
                p->GetWinNumberHistory(TStatisticsFrame::kHistoryCount, kWheel, numbers, games);
            });
            BareTransaction(bare.get(), [&](TRaravizeDBSrv* p) {
                p->GetWinNumberStatistics(TStatisticsFrame::kShareCount, v[0], v[1], v[2], v[3], v[4], v[5], kWheel);
            });
            sink += numbers.size() + static_cast<size_t>(v[0]);
        }
    }
    benchmark::DoNotOptimize(sink);
    if (station && sink / static_cast<size_t>(state.iterations()) != 200)
        state.SkipWithError("the window did not load 200 results");
}
BENCHMARK(BM_OpenTrevixWindow)->Arg(1)->Arg(0)->ArgName("station")->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

} // namespace

// The statistics panel on the benchmark's own wheel of 37000 results.
const std::string kSharesWheel = "BENCH_SHARES";

class SharesPanel : public statistics::TStatisticsPanel {
public:
    explicit SharesPanel(gcn::Container* parent) : TStatisticsPanel(parent, 0, 0, 820, 900) {}

protected:
    std::string CurrentWheelId() const override { return kSharesWheel; }
};

void BM_WinNumberShares(benchmark::State& state)
{
    const bool station = state.range(0) != 0;
    Station& s = TheStation();
    std::unique_ptr<TRaravizeDBSrv> bare;
    if (!ReadyToRun(state, s, station, bare))
        return;
    static const bool seeded = [] {
        IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
        std::vector<int> results;
        for (int i = 0; i < statistics::TStatisticsPanel::kSingleZeroResults; ++i)
            results.push_back((i * 11 + i / 37) % 37);
        stationtest::SeedResults(connection, results, 500000, kSharesWheel);
        connection->Disconnect();
        return true;
    }();
    (void)seeded;
    screenwidgets::InstallStatisticsBar();
    SharesPanel panel(&s.top);
    panel.SetVisible(true);
    gcn::Graphics* graphics = nullptr;
    size_t sink = 0;
    for (auto _ : state) {
        if (station) {
            panel.drawLogic(graphics);   // asks
            while (panel.IsRefreshing())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            panel.drawLogic(graphics);   // takes the rows over: bar, title, table
            sink += panel.GetResultCount();
            panel.RequestRefresh();   // the next pass asks again
        } else {
            std::vector<int> numbers, games;
            BareTransaction(bare.get(), [&](TRaravizeDBSrv* p) {
                p->GetWinNumberHistory(statistics::TStatisticsPanel::kSingleZeroResults, kSharesWheel, numbers, games);
            });
            size_t counts[38] = {};
            for (int n : numbers)
                if (n >= 0 && n < 38)
                    ++counts[n];
            sink += numbers.size() + counts[0];
        }
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_WinNumberShares)->Arg(1)->Arg(0)->ArgName("station")->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

BENCHMARK_MAIN();
