// What the DB thread adds to a database round trip, what finding out lost commit answers costs a
// normal booking, and how soon the first task commits once the server is reachable again.
//
//   station_bench_db [--benchmark_...]
//
// Works on a fresh database on the local server (the test support library makes it and drops it at
// the end). Pairs to compare, each as calls per second:
//   BM_Ping/bare         one thread, one connection; per call a transaction is started, the
//                        statement prepared, bound, executed, fetched and committed
//   BM_Ping/thread       the same in a task handed to TDBManager::ExecuteSync from another thread
//   BM_Booking/bare      one money booking (C_MONEY_IN through the provider's MoneyIn) per
//                        transaction on the calling thread
//   BM_Booking/plain     the same as a plain task of the DB thread (no outcome tracking)
//   BM_Booking/tracked   the same through ExecuteSync, whose outcome is tracked (a marker row in
//                        the booking's transaction)
//   BM_Handoff           an empty task without a transaction: the hand-over to the DB thread
//   BM_CoinRewrite/bare  the coins setup's rewrite of the coin conversion rows (a delete of the range
//                        and eight inserts, values bound) in one transaction on the calling thread
//   BM_CoinRewrite/task  the same rewrite as the panel queues it (its own task, outcome tracked),
//                        waited for here
//   BM_GridRefresh/bare  a select of 10000 log rows fetched on the calling thread, each column read
//   BM_GridRefresh/grid  the same select as a data grid's refresh (its data set opened on the DB
//                        thread, the rows held as typed cells, the selection clamped)
//   BM_LogViewer/bare    a log viewer's query of 10000 rows (the log-time text, a bound value) run
//                        and fetched on the calling thread
//   BM_LogViewer/viewer  the same query as a log viewer's refresh (TLogBase): handed to the DB
//                        thread, the rows put in place, the draw side's call settling the selection;
//                        the frames drawn meanwhile are timed: longest_frame_ms against
//                        idle_frame_ms (the median frame of the same viewer before the refresh),
//                        frame_ratio the one over the other (needs an X display: scripts/xvfb.sh)
// and, with the link to the server cut through a forwarder for the given milliseconds:
//   BM_FirstCommitAfterOutage/<ms>   time from the server being reachable again to the first
//                                    committed task (the manager's default reconnect pauses)
// Other load on the machine moves the figures a lot; compare rows taken in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "db/TDBDataSet.h"
#include "db/TDBManager.h"
#include "gui/comp/TDBGrid.h"
#include "menu/machine/MoneyConversion.h"
#include "support/db/TcpForwarder.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/gui/HiddenScreen.h"
#include "gui/comp/TPanelBase.h"
#include "menu/logs/LogSql.h"
#include "menu/logs/TLogBase.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Stmt = IBPP::Ptr<IBPP::IStatement>;
using Tr = IBPP::Ptr<IBPP::ITransaction>;

int64_t Ping(Stmt& st, int64_t value)
{
    st->Prepare("SELECT RES_VALUE FROM STATION_PING(?)");
    st->Set(1, value);
    st->Execute();
    int64_t back = -1;
    if (st->Fetch()) st->Get(1, back);
    st->Close();
    return back;
}

int Book(TGameDBSrv* p)
{
    return p->MoneyIn("BENCH_1", 0, 1, 1.0, 1);
}

std::unique_ptr<TDBManager> LoadedManager(const std::string& server = std::string())
{
    auto mgr = std::make_unique<TDBManager>();
    stationtest::PointAtTestDatabase(*mgr);
    if (!server.empty()) mgr->server = server;
    mgr->connectWaitMs = 5000;
    if (mgr->Load(nullptr) != 0) return nullptr;
    return mgr;
}

// A provider of the calling thread's own, connected straight to the database.
std::unique_ptr<TGameDBSrv> BareProvider()
{
    stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
    auto p = std::make_unique<TGameDBSrv>();
    if (p->OpenDatabase(db.Server(), db.Path(), db.ScrambledUser(), db.ScrambledPassword()) != 0) return nullptr;
    return p;
}

template <class F>
void BareTransaction(TGameDBSrv* p, F body)
{
    p->transaction = IBPP::TransactionFactory(p->database, IBPP::amWrite, IBPP::ilConcurrency, IBPP::lrNoWait);
    p->transaction->Start();
    p->statement = IBPP::StatementFactory(p->database, p->transaction);
    body(p, p->statement);
    p->statement.clear();
    p->transaction->Commit();
    p->transaction.clear();
}

void BM_Ping(benchmark::State& state)
{
    const bool viaThread = state.range(0) != 0;
    auto mgr = viaThread ? LoadedManager() : nullptr;
    auto bare = viaThread ? nullptr : BareProvider();
    if (viaThread ? !mgr : !bare) {
        state.SkipWithError("cannot connect to the database");
        return;
    }
    int64_t i = 0, sink = 0;
    for (auto _ : state) {
        ++i;
        if (viaThread)
            sink += mgr->ExecuteSync<TGameDBSrv, int64_t>([i](TGameDBSrv*, Stmt& st, Tr&) { return Ping(st, i); },
                                                         int64_t{-1});
        else
            BareTransaction(bare.get(), [&](TGameDBSrv*, Stmt& st) { sink += Ping(st, i); });
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Ping)->Arg(0)->Arg(1)->ArgName("thread")->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

// 0: the statements bare on one connection, 1: the rewrite task through the DB thread.
void BM_CoinRewrite(benchmark::State& state)
{
    namespace mc = machine::moneyconv;
    const bool viaTask = state.range(0) != 0;
    auto mgr = viaTask ? LoadedManager() : nullptr;
    auto bare = viaTask ? nullptr : BareProvider();
    if (viaTask ? !mgr : !bare) {
        state.SkipWithError("cannot connect to the database");
        return;
    }
    const std::vector<mc::Row> rows =
        mc::CoinRows({1, 100}, "EUR", {5, 10, 20, 50, 100, 200, 100, 200});
    int64_t failed = 0;
    for (auto _ : state) {
        if (viaTask) {
            TaskResult<int> result = mc::Rewrite(*mgr, mc::kCoinIds, rows, {});
            failed += result.WaitFor(10000) == TaskOutcome::Committed ? 0 : 1;
        } else {
            BareTransaction(bare.get(), [&](TGameDBSrv*, Stmt& st) { mc::RewriteInTask(st, mc::kCoinIds, rows, {}); });
        }
    }
    if (failed != 0) state.SkipWithError("a rewrite did not commit");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CoinRewrite)->Arg(0)->Arg(1)->ArgName("task")->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

// 0: bare client, 1: plain task of the DB thread, 2: tracked task (ExecuteSync).
void BM_Booking(benchmark::State& state)
{
    const int how = static_cast<int>(state.range(0));
    auto mgr = how == 0 ? nullptr : LoadedManager();
    auto bare = how == 0 ? BareProvider() : nullptr;
    if (how == 0 ? !bare : !mgr) {
        state.SkipWithError("cannot connect to the database");
        return;
    }
    int64_t sink = 0;
    for (auto _ : state) {
        if (how == 0) {
            BareTransaction(bare.get(), [&](TGameDBSrv* p, Stmt&) { sink += Book(p); });
        } else if (how == 1) {
            mgr->ExecuteAndWait([&](TGameDBSrv* p, Stmt&, Tr&) { sink += Book(p); }, 0, false, true, false);
        } else {
            sink += mgr->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv* p, Stmt&, Tr&) { return Book(p); }, -1);
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Booking)->Arg(0)->Arg(1)->Arg(2)->ArgName("bare0_plain1_tracked2")->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

void BM_Handoff(benchmark::State& state)
{
    auto mgr = LoadedManager();
    if (!mgr) {
        state.SkipWithError("cannot connect to the database");
        return;
    }
    int sink = 0;
    for (auto _ : state)
        sink += mgr->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, Stmt&, Tr&) { return 1; }, 0, 0, false, false, false);
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Handoff)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->UseRealTime();

constexpr int kGridBenchRows = 10000;
const char* const kGridBenchSelect = "select LOG_ID, LOG_TIME, LOG_MESSAGE from GRID_BENCH order by LOG_ID desc";

// The table of log rows, made once per run.
bool MakeGridBenchRows(TGameDBSrv* p)
{
    static bool made = false;
    if (made)
        return true;
    try {
        BareTransaction(p, [](TGameDBSrv*, Stmt& st) {
            st->Execute("create table GRID_BENCH (LOG_ID integer not null primary key, LOG_TIME timestamp, "
                        "LOG_MESSAGE varchar(200))");
        });
        BareTransaction(p, [](TGameDBSrv*, Stmt& st) {
            st->Prepare("insert into GRID_BENCH values (?, current_timestamp, ?)");
            for (int i = 0; i < kGridBenchRows; ++i) {
                st->Set(1, i);
                st->Set(2, "Log line " + std::to_string(i) + ": bet accepted, credit " + std::to_string(i * 7));
                st->Execute();
            }
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "GRID_BENCH: %s\n", e.what());
        return false;
    }
    made = true;
    return true;
}

// 0: bare client, 1: the grid's refresh.
void BM_GridRefresh(benchmark::State& state)
{
    auto bare = BareProvider();
    if (!bare || !MakeGridBenchRows(bare.get())) {
        state.SkipWithError("cannot make the rows");
        return;
    }
    int64_t rows = 0;
    if (state.range(0) == 0) {
        for (auto _ : state) {
            BareTransaction(bare.get(), [&](TGameDBSrv*, Stmt& st) {
                st->Execute(kGridBenchSelect);
                int id = 0;
                IBPP::Timestamp time;
                std::string message;
                while (st->Fetch()) {
                    st->Get(1, id);
                    st->Get(2, time);
                    st->Get(3, message);
                    ++rows;
                }
            });
        }
    } else {
        auto mgr = LoadedManager();
        if (!mgr) {
            state.SkipWithError("cannot connect to the database");
            return;
        }
        TDBDataSet data;
        data.SetManager(mgr.get());
        data.SetSQL(kGridBenchSelect);
        TDBGrid grid(nullptr, &data, 40, 30, 0, 0, 1920, 1080, nullptr);
        grid.AddSimpleColumn("Id", "LOG_ID", 100, 2, false);
        grid.AddSimpleColumn("Time", "LOG_TIME", 300, 0, false);
        grid.AddSimpleColumn("Message", "LOG_MESSAGE", -1, 0, false);
        for (auto _ : state) {
            if (grid.Refresh() != 0) {
                state.SkipWithError("the refresh failed");
                return;
            }
            rows += grid.GetRowCount();
        }
    }
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_GridRefresh)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->ArgName("bare0_grid1")->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The log viewers' form of query over the bench rows: the time as text, one bound value.
std::string LogViewerBenchSelect()
{
    return "select " + logsql::TimeText("GRID_BENCH.LOG_TIME") +
           " as LOG_TIME, GRID_BENCH.LOG_MESSAGE, GRID_BENCH.LOG_ID from GRID_BENCH where GRID_BENCH.LOG_ID >= ? "
           "order by GRID_BENCH.LOG_ID descending";
}

class BenchLogViewer : public TLogBase {
public:
    explicit BenchLogViewer(gcn::Container* parent) : TLogBase(parent, 0, 0, 1280, 1024)
    {
        mShowWaitMessage = false;
        mpGrid->AddSimpleColumn("Time", "LOG_TIME", 180, 0, false);
        mpGrid->AddSimpleColumn("Message", "LOG_MESSAGE", -1, 0, false);
    }
    int BuildQuery(bool) override
    {
        mpDataSet->SetSQL(LogViewerBenchSelect());
        mpDataSet->SetParams({int64_t{0}});
        return 0;
    }
};

// The viewer in a hidden window of its own, drawn frame by frame on the calling thread.
struct LogViewerScene {
    bool Open()
    {
        if (std::getenv("DISPLAY") == nullptr)
            return false;
        canvas = std::make_unique<guitest::Canvas>(1280, 1024);
        if (!canvas->Ok())
            return false;
        guitest::UseGeneratedResources();
        graphics.setTarget(canvas->Renderer(), 1280, 1024);
        loader.SetRenderer(canvas->Renderer());
        gcn::Image::setImageLoader(&loader);
        top.setDimension(gcn::Rectangle(0, 0, 1280, 1024));
        gui.setGraphics(&graphics);
        gui.setTop(&top);
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetParam("ScreenW", "1280");
        app->SetParam("FONT_SZ_MSG_BOX", "25");
        app->AddDBManager();
        viewer = std::make_unique<BenchLogViewer>(&top);
        viewer->SetAnswerWaitMs(0);
        viewer->Show();
        return Refresh() >= 0;
    }
    // One frame: the deferred draw calls, the frame step and the drawing; its milliseconds.
    double Frame()
    {
        const auto start = std::chrono::steady_clock::now();
        app->ExecuteDeferredDrawMethods(nullptr);
        viewer->drawLogic(&graphics);
        gui.draw();
        SDL_RenderPresent(canvas->Renderer());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // The refresh's task body, then frames until its rows are in: the longest frame (-1: none came).
    double Refresh()
    {
        const uint64_t settled = viewer->GetRefreshesSettled();
        viewer->GridRefresh();
        double longest = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (viewer->GetRefreshesSettled() == settled) {
            if (std::chrono::steady_clock::now() > giveUp)
                return -1;
            longest = std::max(longest, Frame());
        }
        return longest;
    }

    ~LogViewerScene()
    {
        viewer.reset();
        TPanelBase::ResetShared();
        app.reset();   // its DB manager's connection goes with it
        gui.setTop(nullptr);
        gcn::TImage::ClearCache();
        gcn::Image::setImageLoader(nullptr);
        canvas.reset();
    }

    std::unique_ptr<guitest::Canvas> canvas;
    gcn::SDLTextureGraphics graphics;
    gcn::SDLTextureLoader loader;
    gcn::TGui gui;
    gcn::Container top;
    std::unique_ptr<stationtest::GameTestApp> app;
    std::unique_ptr<BenchLogViewer> viewer;
};

// Opened by the first viewer run, closed before the database is dropped.
LogViewerScene* gLogViewerScene = nullptr;

// 0: the query bare, 1: the viewer's refresh.
void BM_LogViewer(benchmark::State& state)
{
    auto bare = BareProvider();
    if (!bare || !MakeGridBenchRows(bare.get())) {
        state.SkipWithError("cannot make the rows");
        return;
    }
    int64_t rows = 0;
    if (state.range(0) == 0) {
        const std::string sql = LogViewerBenchSelect();
        for (auto _ : state) {
            BareTransaction(bare.get(), [&](TGameDBSrv*, Stmt& st) {
                st->Prepare(sql);
                st->Set(1, int64_t{0});
                st->Execute();
                std::string time, message;
                int id = 0;
                while (st->Fetch()) {
                    st->Get(1, time);
                    st->Get(2, message);
                    st->Get(3, id);
                    ++rows;
                }
            });
        }
        state.SetItemsProcessed(rows);
        return;
    }
    LogViewerScene*& scene = gLogViewerScene;
    if (scene == nullptr) {
        scene = new LogViewerScene();   // kept to the end of the program, as the window
        if (!scene->Open()) {
            state.SkipWithError("no viewer: an X display and the test database are needed");
            return;
        }
    }
    std::vector<double> idle;
    for (int i = 0; i < 30; ++i)
        idle.push_back(scene->Frame());
    std::sort(idle.begin(), idle.end());
    double longest = 0;
    for (auto _ : state) {
        const double frame = scene->Refresh();
        if (frame < 0) {
            state.SkipWithError("the refresh did not come in");
            return;
        }
        longest = std::max(longest, frame);
        rows += scene->viewer->GetDataSet()->RecordCount();
    }
    const double median = idle[idle.size() / 2];
    state.counters["idle_frame_ms"] = median;
    state.counters["longest_frame_ms"] = longest;
    state.counters["frame_ratio"] = median > 0 ? longest / median : 0;
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_LogViewer)->Arg(0)->Arg(1)->Arg(0)->Arg(1)->ArgName("bare0_viewer1")->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_FirstCommitAfterOutage(benchmark::State& state)
{
    stationtest::TcpForwarder link(stationtest::TcpForwarder::LocalFirebirdPort());
    auto mgr = LoadedManager(link.Server());
    if (!mgr) {
        state.SkipWithError("cannot connect to the database");
        return;
    }
    const auto outage = std::chrono::milliseconds(state.range(0));
    for (auto _ : state) {
        link.SetMode(stationtest::TcpForwarder::Mode::Refuse);
        link.ResetAll();
        TaskResult<int> r = mgr->Submit<TGameDBSrv, int>([](TGameDBSrv*, Stmt&, Tr&) { return 1; }, -1);
        while (mgr->IsConnected()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(outage);
        const auto back = std::chrono::steady_clock::now();
        link.SetMode(stationtest::TcpForwarder::Mode::Pass);
        if (r.WaitFor(60000) != TaskOutcome::Committed) {
            state.SkipWithError("the task did not commit after the outage");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - back).count());
    }
}
BENCHMARK(BM_FirstCommitAfterOutage)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(10000)
    ->ArgName("outage_ms")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    stationtest::TestDatabase::Get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete gLogViewerScene;
    stationtest::TestDatabase::Get().Drop();
    return 0;
}
