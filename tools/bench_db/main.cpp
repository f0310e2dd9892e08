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
//   BM_Viewers/viewer:N/bare0_viewer1:M  each log viewer's query (showing every row) over 10000 rows of
//                        its table, bare (0) and as the viewer's refresh (1); N: 0 event, 1 ticket,
//                        2 operator, 3 SAS, 4 credit, 5 parameter (the procedure gives 1000), 6 money log,
//                        7 the totals of all stations (twenty stations and the TOTAL row, ten pages)
//   BM_HistoryViewers/which:N/bare0_viewer1:M  N 0: the jackpot history's refresh and row selection with
//                        its stations' query (200 states of 5 stations each), bare: the same two bound
//                        queries on the calling thread; N 1: the daily totals of one station over 45 days
//                        of money records and transfers, bare: the same bound procedure call
//   BM_StationRefresh/bare0_panel1:M  the station overview's refresh of the selected station (the
//                        counters by a database task, the 44 status files by the file worker, the
//                        results written on the draw side), against the same 13 counter reads and file
//                        reads done bare on the calling thread; the panel's row also gives the longest
//                        frame drawn during a refresh against the median idle frame (frame_ratio)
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
#include "gui/comp/TStyleSlider.h"
#include "menu/logs/LogSql.h"
#include "menu/logs/HistoryLogViewers.h"
#include "menu/logs/LogTableViewers.h"
#include "menu/logs/PlatformTotalsViewers.h"
#include "menu/logs/MoneyLogViewers.h"
#include "menu/logs/TTotalsAllLog.h"
#include "menu/logs/TLogBase.h"
#include "menu/stations/StationRules.h"
#include "menu/stations/TOtherStationsPanel.h"
#include "game/keys/TAdminKeySystem.h"
#include "fwk/util/SysUtils.h"
#include "gui/comp/TStyleRadioButton.h"
#include "support/fwk/TempDir.h"
#include <filesystem>
#include <fstream>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <variant>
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

// The gaming machine setup's rewrite after a save: 14 bill rows and the nine key, AFT and ticket rows
// with the three credit type updates, as one task (1) against the same statements bare (0).
void BM_BillKeyRewrite(benchmark::State& state)
{
    namespace mc = machine::moneyconv;
    const bool viaTask = state.range(0) != 0;
    auto mgr = viaTask ? LoadedManager() : nullptr;
    auto bare = viaTask ? nullptr : BareProvider();
    if (viaTask ? !mgr : !bare) {
        state.SkipWithError("cannot connect to the database");
        return;
    }
    const mc::Denomination d{1, 100};
    std::vector<mc::Row> rows;
    const int64_t bills[mc::kBillChannels] = {5, 10, 20, 50, 100, 200, 500, 1, 2, 1000, 2000, 5000, 10000, 20000};
    for (int n = 1; n <= mc::kBillChannels; ++n) {
        const int64_t v = bills[n - 1];
        rows.push_back({mc::ChannelId(mc::kBillIds, n), mc::CoefficientMicros(d, v * 100), "EUR " + std::to_string(v),
                        v * mc::kMicros, "EUR", mc::kCashable});
    }
    const std::pair<int32_t, int32_t> keys[] = {{1001, mc::kRestricted},    {1002, mc::kCashable},
                                                {1003, mc::kRestricted},    {1004, mc::kCashable},
                                                {1005, mc::kRestricted},    {1006, mc::kCashable},
                                                {1009, mc::kNonRestricted}, {1011, mc::kNonRestricted},
                                                {1013, mc::kNonRestricted}};
    for (const auto& [id, type] : keys)
        rows.push_back({id, mc::CoefficientMicros(d, 100), "Key " + std::to_string(id), mc::kMicros, "EUR", type});
    const std::vector<mc::CreditTypeUpdate> updates = {
        {mc::kCashable, {}}, {mc::kNonRestricted, {1009, 1011, 1013}}, {mc::kRestricted, {1001, 1003, 1005}}};
    const std::vector<mc::IdRange> ranges = {mc::kKeyAftTicketIds, mc::kBillIds};
    int64_t failed = 0;
    for (auto _ : state) {
        if (viaTask) {
            TaskResult<int> result = mc::Rewrite(*mgr, ranges, rows, updates);
            failed += result.WaitFor(10000) == TaskOutcome::Committed ? 0 : 1;
        } else {
            BareTransaction(bare.get(), [&](TGameDBSrv*, Stmt& st) { mc::RewriteInTask(st, ranges, rows, updates); });
        }
    }
    if (failed != 0) state.SkipWithError("a rewrite did not commit");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BillKeyRewrite)->Arg(0)->Arg(1)->ArgName("task")->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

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
        return Use(std::make_unique<BenchLogViewer>(&top), -1);
    }
    // The viewer shown on that filter (-1: its first), its rows read once.
    bool Use(std::unique_ptr<TLogBase> next, int filter)
    {
        viewer = std::move(next);
        viewer->SetAnswerWaitMs(0);
        if (filter >= 0)
            viewer->GetFilterSelector()->SelectValue("", filter);
        viewer->Show();
        viewer->logic();   // the selector's item becomes the filter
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
    std::unique_ptr<TLogBase> viewer;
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

// Rows for the viewers over the log, the transfers, the money records and the parameter changes:
// 10000 of each, made once per run.
bool MakeViewerBenchRows(TGameDBSrv* p)
{
    static bool made = false;
    if (made)
        return true;
    try {
        BareTransaction(p, [](TGameDBSrv*, Stmt& st) {
            const char* clients[] = {"TERMINAL_1", "TERMINAL_2", "WHEEL_1", "192.168.0.7"};
            const int types[] = {3, 0x403, 0x503, 0x603, 0xA03, 0x1003};
            st->Prepare("insert into LOG (LOG_ID, CLIENT_IP, LOG_LEVEL, LOG_MESSAGE) values (?, ?, ?, ?)");
            for (int i = 0; i < 10000; ++i) {
                st->Set(1, int64_t{800000} + i);
                st->Set(2, std::string(clients[i % 4]));
                st->Set(3, int64_t{types[i % 6]});
                st->Set(4, "Log line " + std::to_string(i) + ": bet accepted");
                st->Execute();
            }
            st->Prepare("insert into CREDIT_TRANSFERS (TRANSFER_ID, FROM_IP, TO_IP, GAME_ID, CREDIT_VALUE, CREDIT_TYPE) "
                        "values (?, ?, ?, ?, ?, ?)");
            for (int i = 0; i < 10000; ++i) {
                const bool win = i % 2 == 0;
                st->Set(1, int64_t{800000} + i);
                st->Set(2, std::string(win ? "RARAVIZE" : clients[i % 2]));
                st->Set(3, std::string(win ? clients[i % 2] : "RARAVIZE"));
                st->Set(4, int64_t{i / 10});
                st->Set(5, int64_t{100} + i % 500);
                st->Set(6, 10 + i % 6);
                st->Execute();
            }
            st->Prepare("insert into MONETARY (MON_ID, MON_C_ID, CLIENT_IP, MON_DIRECTION, MON_AMOUNT, MON_CREDIT_VALUE) "
                        "values (?, ?, ?, ?, 1, ?)");
            const int codes[] = {1001, 1002, 1005, 2010, 3004, 1013};
            for (int i = 0; i < 10000; ++i) {
                st->Set(1, int64_t{800000} + i);
                st->Set(2, codes[i % 6]);
                st->Set(3, std::string(clients[i % 2]));
                st->Set(4, std::string(i % 3 == 0 ? "OUT" : "IN"));
                st->Set(5, int64_t{100} * (1 + i % 20));
                st->Execute();
            }
            st->Prepare("insert into CONFIGURATION_LOG (CHANGE_ID, CLIENT_IP, ATTR_NAME, CHANGED_BY, OLD_VALUE, "
                        "NEW_VALUE) values (?, ?, ?, 'BENCH', '0', '1')");
            for (int i = 0; i < 10000; ++i) {
                st->Set(1, int64_t{800000} + i);
                st->Set(2, std::string(clients[i % 4]));
                st->Set(3, "PARAM_" + std::to_string(i % 50));
                st->Execute();
            }
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "viewer rows: %s\n", e.what());
        return false;
    }
    made = true;
    return true;
}

// Twenty stations for the totals of all stations (their rows come from the money records and
// transfers above, which name TERMINAL_1 and TERMINAL_2).
bool MakeTotalsBenchStations(TGameDBSrv* p)
{
    try {
        BareTransaction(p, [](TGameDBSrv*, Stmt& st) {
            st->Prepare("delete from INSTANCES where INSTANCE_ID starting with 'TERMINAL_BENCH_' or INSTANCE_ID in "
                        "('TERMINAL_1', 'TERMINAL_2')");
            st->Execute();
            st->Prepare("insert into INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER) values (?, 'TERMINAL', ?)");
            for (int i = 1; i <= 20; ++i) {
                st->Set(1, i <= 2 ? "TERMINAL_" + std::to_string(i) : "TERMINAL_BENCH_" + std::to_string(i));
                st->Set(2, int64_t{i <= 2 ? i : 900 + i});
                st->Execute();
            }
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench stations: %s\n", e.what());
        return false;
    }
    return true;
}

// The eight viewers by number, on the filter that shows every row (the totals: the whole life).
std::unique_ptr<TLogBase> MakeBenchViewer(int which, gcn::Container* top, int& allFilter)
{
    switch (which) {
    case 0: allFilter = 3; return std::make_unique<TEventLogPanel>(top, 0, 0, 1280, 1024);
    case 1: allFilter = 1; return std::make_unique<TTicketsLog>(top, 0, 0, 1280, 1024);
    case 2: allFilter = 1; return std::make_unique<TOperatorLog>(top, 0, 0, 1280, 1024);
    case 3: allFilter = 1; return std::make_unique<TSASLog>(top, 0, 0, 1280, 1024);
    case 4: allFilter = 1; return std::make_unique<TCreditLogPanel>(top, 0, 0, 1280, 1024);
    case 5: allFilter = 3; return std::make_unique<TParamLogPanel>(top, 0, 0, 1280, 1024);
    case 6: allFilter = 1; return std::make_unique<TMoneyLogPanel>(top, 0, 0, 1280, 1024);
    default: allFilter = 0; return std::make_unique<TTotalsAllLog>(top, 0, 0, 1280, 1024);
    }
}

// The viewer's query run bare on the calling thread: every column of every row read as text.
int64_t RunBare(TGameDBSrv* p, const TDBDataSet& set)
{
    int64_t rows = 0;
    BareTransaction(p, [&](TGameDBSrv*, Stmt& st) {
        st->Prepare(set.GetSQL());
        for (size_t i = 0; i < set.GetParams().size(); ++i) {
            if (const auto* n = std::get_if<int64_t>(&set.GetParams()[i]))
                st->Set(static_cast<int>(i) + 1, *n);
            else
                st->Set(static_cast<int>(i) + 1, std::get<std::string>(set.GetParams()[i]));
        }
        st->Execute();
        std::string text;
        while (rows < TDBDataSet::kMaxRows && st->Fetch()) {
            for (int c = 1; c <= st->Columns(); ++c)
                if (!st->IsNull(c) && st->ColumnType(c) == IBPP::sdString)
                    st->Get(c, text);
            ++rows;
        }
    });
    return rows;
}

// range(0): the viewer (0 event, 1 ticket, 2 operator, 3 SAS, 4 credit, 5 parameter, 6 money log, 7 totals);
// range(1): 0 its query bare, 1 its refresh.
void BM_Viewers(benchmark::State& state)
{
    auto bare = BareProvider();
    if (!bare || !MakeViewerBenchRows(bare.get()) || (state.range(0) == 7 && !MakeTotalsBenchStations(bare.get()))) {
        state.SkipWithError("cannot make the rows");
        return;
    }
    LogViewerScene*& scene = gLogViewerScene;
    if (scene == nullptr) {
        scene = new LogViewerScene();
        if (!scene->Open()) {
            state.SkipWithError("no viewer: an X display and the test database are needed");
            return;
        }
    }
    int allFilter = 0;
    std::unique_ptr<TLogBase> viewer = MakeBenchViewer(static_cast<int>(state.range(0)), &scene->top, allFilter);
    if (!scene->Use(std::move(viewer), allFilter)) {
        state.SkipWithError("the viewer's first refresh did not come in");
        return;
    }
    int64_t rows = 0;
    for (auto _ : state) {
        if (state.range(1) == 0) {
            rows += RunBare(bare.get(), *scene->viewer->GetDataSet());
        } else {
            if (scene->Refresh() < 0) {
                state.SkipWithError("the refresh did not come in");
                return;
            }
            rows += scene->viewer->GetDataSet()->RecordCount();
        }
    }
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_Viewers)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}})
    ->ArgNames({"viewer", "bare0_viewer1"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

// Jackpot states and their stations, and 45 days of one station's money records and transfers.
bool MakeHistoryBenchRows(TGameDBSrv* p)
{
    static bool made = false;
    if (made)
        return true;
    try {
        BareTransaction(p, [](TGameDBSrv*, Stmt& st) {
            st->Prepare("insert into JACKPOT_PHASE_DATA (JACKPOT_ID, POT_VALUE_MONEY, STATUS, LAST_UPDATE) values "
                        "(?, ?, 'COMPLETED', dateadd(? second to timestamp '2025-01-01 00:00:00'))");
            for (int i = 0; i < 200; ++i) {
                st->Set(1, "LEVEL" + std::to_string(1 + i % 4) + "_BENCH_" + std::to_string(i));
                st->Set(2, int64_t{100} + i);
                st->Set(3, int64_t{i} * 60);
                st->Execute();
            }
            st->Prepare("insert into JACKPOT_CLIENTS (JACKPOT_ID, CLIENT_IP, STATUS) values (?, ?, 'WON')");
            for (int i = 0; i < 200; ++i) {
                for (int c = 1; c <= 5; ++c) {
                    st->Set(1, "LEVEL" + std::to_string(1 + i % 4) + "_BENCH_" + std::to_string(i));
                    st->Set(2, "TERMINAL_" + std::to_string(c));
                    st->Execute();
                }
            }
            st->Prepare("insert into MONETARY (MON_ID, MON_C_ID, CLIENT_IP, MON_DIRECTION, MON_AMOUNT, MON_CREDIT_VALUE, "
                        "MON_TIME) values (?, ?, 'TERMINAL_HIST', ?, 1, ?, dateadd(? hour to current_timestamp))");
            for (int i = 0; i < 45 * 24; ++i) {
                st->Set(1, int64_t{900000} + i);
                st->Set(2, i % 2 == 0 ? 2010 : 1005);
                st->Set(3, std::string(i % 3 == 0 ? "OUT" : "IN"));
                st->Set(4, int64_t{100} * (1 + i % 20));
                st->Set(5, int64_t{-i});
                st->Execute();
            }
            st->Prepare("insert into CREDIT_TRANSFERS (TRANSFER_ID, FROM_IP, TO_IP, GAME_ID, CREDIT_VALUE, CREDIT_TYPE, "
                        "TIME_STAMP) values (?, ?, ?, ?, ?, 11, dateadd(? hour to current_timestamp))");
            for (int i = 0; i < 45 * 24; ++i) {
                const bool win = i % 2 == 0;
                st->Set(1, int64_t{900000} + i);
                st->Set(2, std::string(win ? "RARAVIZE" : "TERMINAL_HIST"));
                st->Set(3, std::string(win ? "TERMINAL_HIST" : "RARAVIZE"));
                st->Set(4, int64_t{i});
                st->Set(5, int64_t{100} + i % 500);
                st->Set(6, int64_t{-i});
                st->Execute();
            }
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "history rows: %s\n", e.what());
        return false;
    }
    made = true;
    return true;
}

// range(0): 0 the jackpot history, 1 the daily totals; range(1): 0 bare, 1 the viewer.
void BM_HistoryViewers(benchmark::State& state)
{
    auto bare = BareProvider();
    if (!bare || !MakeHistoryBenchRows(bare.get())) {
        state.SkipWithError("cannot make the rows");
        return;
    }
    LogViewerScene*& scene = gLogViewerScene;
    if (scene == nullptr) {
        scene = new LogViewerScene();
        if (!scene->Open()) {
            state.SkipWithError("no viewer: an X display and the test database are needed");
            return;
        }
    }
    const bool jackpots = state.range(0) == 0;
    std::unique_ptr<TLogBase> made;
    if (jackpots)
        made = std::make_unique<TJackpotHistoryLog>(&scene->top, 0, 0, 1280, 1024);
    else
        made = std::make_unique<TPBTotalLogPanel>(&scene->top, 0, 0, 1280, 1024);
    made->SetPlatformFilter(9, "TERMINAL_HIST");
    if (!scene->Use(std::move(made), jackpots ? -1 : 0)) {
        state.SkipWithError("the viewer's first refresh did not come in");
        return;
    }
    auto* history = dynamic_cast<TJackpotHistoryLog*>(scene->viewer.get());
    // The stations of the row selected after a refresh: frames until they are in.
    const auto clientsIn = [&]() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (history->GetClientReadsSettled() != history->GetClientReadsStarted()) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            scene->Frame();
        }
        return true;
    };
    if (!jackpots) {
        // PAY steps the days from 5 to 45.
        for (int i = 0; i < 6; ++i)
            scene->viewer->action(gcn::ActionEvent(nullptr, "btnPay"));
        if (static_cast<TPBTotalLogPanel*>(scene->viewer.get())->GetPeriodCount() != 45) {
            state.SkipWithError("the period is not 45 days");
            return;
        }
    } else if (!clientsIn()) {
        state.SkipWithError("the stations did not come in");
        return;
    }
    int64_t rows = 0;
    for (auto _ : state) {
        if (state.range(1) == 0) {
            rows += RunBare(bare.get(), *scene->viewer->GetDataSet());
            if (jackpots)
                rows += RunBare(bare.get(), *history->GetClientsDataSet());
        } else {
            if (scene->Refresh() < 0 || (jackpots && !clientsIn())) {
                state.SkipWithError("the refresh did not come in");
                return;
            }
            rows += scene->viewer->GetDataSet()->RecordCount();
            if (jackpots)
                rows += history->GetClientsDataSet()->RecordCount();
        }
    }
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_HistoryViewers)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"which", "bare0_viewer1"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

// 0: the same reads bare, 1: the panel's refresh.
void BM_StationRefresh(benchmark::State& state)
{
    auto bare = BareProvider();
    LogViewerScene*& scene = gLogViewerScene;
    if (scene == nullptr) {
        scene = new LogViewerScene();
        if (!scene->Open()) {
            state.SkipWithError("no viewer: an X display and the test database are needed");
            return;
        }
    }
    static stationtest::TempDir root("bench-stations");
    const std::filesystem::path ver = std::filesystem::path(root.path()) / "192.168.0.13" / "VER";
    std::filesystem::create_directories(ver);
    std::filesystem::create_directories(std::filesystem::path(root.path()) / "192.168.0.13" / "CMD");
    std::filesystem::create_directories(std::filesystem::path(root.path()) / "192.168.0.5");
    for (const char* f : {"coin.type", "coin.port", "coin.status", "coin.version", "bill.version", "board.temperature"})
        std::ofstream(ver / f) << "1.0";
    try {
        BareTransaction(bare.get(), [](TGameDBSrv*, Stmt& st) {
            st->Prepare("delete from INSTANCES where INSTANCE_ID in ('TERMINAL_5', 'TERMINAL_13')");
            st->Execute();
            st->Prepare("insert into INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER, "
                        "INSTANCE_SUPPORTED_FEATURES) values (?, 'TERMINAL', ?, 'STANDALONE;REMOTE_CONTROL')");
            for (int n : {5, 13}) {
                st->Set(1, "TERMINAL_" + std::to_string(n));
                st->Set(2, n);
                st->Execute();
            }
            st->Prepare("update or insert into DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE) values "
                        "('TERMINAL_13', ?, 100) matching (CLIENT_IP, COUNTER_INDEX)");
            for (int id : {10, 11, 12, 13, 14, 15, 105, 106, 107, 108}) {
                st->Set(1, id);
                st->Execute();
            }
        });
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const std::string statusDir = ver.string() + "/";
    if (state.range(0) == 0) {
        for (auto _ : state) {
            BareTransaction(bare.get(), [](TGameDBSrv*, Stmt& st) {
                st->Prepare("select cast(RES_COUNTER_VALUE as BIGINT), cast(RES_COUNTING_FROM as VARCHAR(24)) from "
                            "GET_DIGITAL_CNT(?, ?)");
                for (int id : {11, 10, 12, 10, 11, 12, 13, 14, 15, 105, 106, 107, 108}) {
                    st->Set(1, std::string("TERMINAL_13"));
                    st->Set(2, id);
                    st->Execute();
                    int64_t value = 0;
                    while (st->Fetch())
                        st->Get(1, value);
                    benchmark::DoNotOptimize(value);
                }
            });
            const stations::DeviceTable t = stations::ReadDeviceTable(
                statusDir, [](const std::string& d, const std::string& n) { return MyUtils::ReadFirstLine(d, n); },
                [](int, const std::string& def) { return def; });
            benchmark::DoNotOptimize(t.cells[1][1]);
        }
        return;
    }
    scene->app->SetAppId("TERMINAL_5");
    scene->app->SetParam("OldGamesDir", (std::filesystem::path(root.path()) / "192.168.0.5").string());
    scene->app->SetParam("NETWORK_ADDR_WITHOUT_NUMBER", "192.168.0.");
    scene->app->SetParam("TERMINALS_COUNT", "2");
    auto* keys = dynamic_cast<TAdminKeySystem*>(scene->app->FindModule("AdminKeySystem1"));
    if (keys == nullptr) {
        keys = new TAdminKeySystem();
        keys->Register(scene->app.get(), "AdminKeySystem1", nullptr);
    }
    std::string rights(51, 'n');
    rights[8] = 'y';
    keys->KeyIn("_SINGLE_ACCESS_", rights);
    auto panel = std::make_unique<TOtherStationsPanel>(&scene->top, 0, 0, 1280, 1024);
    panel->SetKeyLevel(0);
    const auto frame = [&]() {
        const auto start = std::chrono::steady_clock::now();
        scene->app->ExecuteDeferredDrawMethods(nullptr);
        panel->drawLogic(&scene->graphics);
        scene->gui.draw();
        SDL_RenderPresent(scene->canvas->Renderer());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    const auto until = [&](const std::function<bool()>& done) {
        double longest = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp)
                return -1.0;
            longest = std::max(longest, frame());
        }
        return longest;
    };
    panel->Show();
    if (until([&] { return panel->GetListsDone() > 0; }) < 0 || panel->GetSelectButton(1) == nullptr) {
        state.SkipWithError("the station list did not come in");
        return;
    }
    panel->GetSelectButton(1)->setSelected(true);
    panel->action(gcn::ActionEvent(nullptr, panel->GetSelectButton(1)->getActionEventId()));
    until([&] { return panel->GetRefreshesStarted() > 0 && panel->GetRefreshesDone() == panel->GetRefreshesStarted(); });
    std::vector<double> idle;
    for (int i = 0; i < 30; ++i)
        idle.push_back(frame());
    std::sort(idle.begin(), idle.end());
    double longest = 0;
    for (auto _ : state) {
        const uint64_t done = panel->GetRefreshesDone();
        // A press of the selected station's button asks for a refresh at the next frame.
        panel->action(gcn::ActionEvent(nullptr, panel->GetSelectButton(1)->getActionEventId()));
        const double l = until([&] { return panel->GetRefreshesDone() > done; });
        if (l < 0) {
            state.SkipWithError("the refresh did not come in");
            return;
        }
        longest = std::max(longest, l);
    }
    const double median = idle[idle.size() / 2];
    state.counters["idle_frame_ms"] = median;
    state.counters["longest_frame_ms"] = longest;
    state.counters["frame_ratio"] = median > 0 ? longest / median : 0;
    panel.reset();
    keys->KeyOut();
}
BENCHMARK(BM_StationRefresh)->Arg(0)->Arg(1)->ArgName("bare0_panel1")->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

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
