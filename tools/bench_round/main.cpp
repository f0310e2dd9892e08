// What a round costs. One station (the game client, its ledger and meters, the round automaton)
// plays rounds against the master simulator on the test database: one straight-up bet, the close
// of betting (bets saved and committed), the win paid, the end-of-round handshake and the
// unregistration. Measured per round: the wall time the automaton's polls take (the master's own
// pace is not counted), the statements the database layer executed and the DB tasks (polls that
// ran statements count their statements as one group). The same statements, recorded from the
// station's rounds, are then replayed bare on a connection of their own, one transaction per group,
// with stand-in values of the right types.
//
//   BM_StationRound/1        the station alone
//   BM_StationRound/20       the station while 19 round station programs play the same rounds on
//                            the same server
//   BM_BareReplay/1, /20     the recorded statements bare, on 1 or 20 connections at once
//
//   bench_round [--benchmark_repetitions=3]
//
// Counters: statements (per round), groups (per round), ms_per_round.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "db/fb/IBPP.h"
#include "fwk/locks/TSAState.h"
#include "fwk/platform/CommandRunner.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/BoardGrid.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/master/MasterLink.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/MasterSim.h"
#include "support/game/RoundStation.h"

namespace {

using Clock = std::chrono::steady_clock;

// ---- statements the database layer runs ----------------------------------------------------------

std::mutex gRecordMutex;
bool gRecording = false;
std::vector<std::vector<std::string>> gGroups;   // statements per poll that ran any
std::atomic<uint64_t> gStatements{0};

void Observe(const std::string& sql)
{
    ++gStatements;
    std::lock_guard<std::mutex> lock(gRecordMutex);
    if (gRecording && !gGroups.empty())
        gGroups.back().push_back(sql);
}

// ---- the station ------------------------------------------------------------------------------------

struct Bench {
    std::unique_ptr<stationtest::MasterSim> sim;
    stationtest::GameTestApp* app = nullptr;
    stationtest::RoundStationModules modules;
    MasterLinkPtr link;
    MyUtils::RecordingCommandRunner commands;
    int64_t game = 0;
    std::vector<std::vector<std::string>> recorded;   // the last round's groups
    std::vector<pid_t> others;
};

Bench& TheBench()
{
    static Bench* bench = [] {
        auto* b = new Bench();
        MyUtils::SetCommandRunner(&b->commands);
        stationtest::MasterSim::Options options;
        b->sim = std::make_unique<stationtest::MasterSim>(options);
        b->app = new stationtest::GameTestApp();
        b->app->SetAppId("BENCH_ROUND_0");
        b->app->SetParam("BILL_CURRENCY", "EUR");
        b->app->SetParam("IS_DOUBLE_ZERO", "0");
        TDBManager* db = b->app->AddDBManager();
        b->link = MakeMasterLink("127.0.0.1", b->sim->GamePort());
        stationtest::AnswerEndOfRound(*b->app);
        const std::string failed = stationtest::BuildRoundStation(*b->app, b->link, b->modules);
        if (!failed.empty()) {
            std::fprintf(stderr, "bench_round: %s\n", failed.c_str());
            std::exit(1);
        }
        db->ExecuteSync<TGameDBSrv, int>(
            [](TGameDBSrv* p, auto&, auto&) {
                return p->transfer_credit("Bench credit", 1, "RARAVIZE", "BENCH_ROUND_0", 100000000, 11);
            },
            -1);
        b->modules.client->RefreshCredits(true);
        b->game = 990000000 + (std::time(nullptr) % 100000) * 1000;
        IBPP::SetStatementObserver(&Observe);
        while (!whclient_IsConnected(b->link.get()))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return b;
    }();
    return *bench;
}

void Master(Bench& b, int phase, int64_t game, int win = -1)
{
    b.sim->Control("set_game", "[" + std::to_string(game) + ", " + std::to_string(win) + "]");
    b.sim->Control("set_phase", "[" + std::to_string(phase) + "]");
    while (whclient_GetPhase(b.link.get()) != phase || whclient_GetGameId(b.link.get()) != game ||
           whclient_GetWinNumber(b.link.get()) != win)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Polls until the named state is entered; the time spent inside the polls is added to busy.
void PollTo(Bench& b, const std::string& name, Clock::duration& busy)
{
    for (int i = 0; i < 100; ++i) {
        auto* s = b.modules.sa->GetCurrentState();
        if (s && s->GetEnterCount() > 0 && s->GetName() == name)
            return;
        {
            std::lock_guard<std::mutex> lock(gRecordMutex);
            gGroups.emplace_back();
        }
        const auto start = Clock::now();
        b.modules.sa->Poll();
        b.app->ProcessPostedActions();
        b.app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        b.app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
        busy += Clock::now() - start;
    }
    std::fprintf(stderr, "bench_round: never reached %s\n", name.c_str());
    std::exit(1);
}

// One round; the others get time to follow each step.
void PlayRound(Bench& b, Clock::duration& busy, bool withOthers)
{
    const int64_t game = ++b.game;
    const auto settle = [&] {
        if (withOthers)
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
    };
    Master(b, 22, game);
    PollTo(b, "AllowBets", busy);
    int x = -1, y = -1;
    bets::GetNumberSpot(17, false, &x, &y);
    const auto start = Clock::now();
    b.modules.client->AddBet(x, y, 10);
    busy += Clock::now() - start;
    settle();
    Master(b, 30, game);
    PollTo(b, "CloseBets", busy);
    settle();
    Master(b, 40, game, static_cast<int>(game % 37));
    PollTo(b, "New Game Init", busy);
    settle();
}

void StartOthers(Bench& b, int count)
{
    auto& database = stationtest::TestDatabase::Get();
    for (int i = 1; i <= count; ++i) {
        const std::string station = "BENCH_ROUND_" + std::to_string(i);
        b.modules.db->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, auto&, auto&) {
                return p->transfer_credit("Bench credit", 1, "RARAVIZE", station, 100000000, 11);
            },
            -1);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back("ROUND_STATION_ID=" + station);
        env.push_back("ROUND_STATION_BET=" + std::to_string(i % 37) + ":10");
        env.push_back("ROUND_STATION_DB_SERVER=" + database.Server());
        env.push_back("ROUND_STATION_DB_PATH=" + database.Path());
        env.push_back("ROUND_STATION_DB_USER=" + database.ScrambledUser());
        env.push_back("ROUND_STATION_DB_PASS=" + database.ScrambledPassword());
        env.push_back("STATION_MASTER_HOST=127.0.0.1:" + std::to_string(b.sim->GamePort()));
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const char* program = ROUND_STATION_PROGRAM;
        std::vector<char*> argv = {const_cast<char*>(program), nullptr};
        const pid_t pid = fork();
        if (pid == 0) {
            execve(program, argv.data(), envp.data());
            _exit(127);
        }
        b.others.push_back(pid);
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));   // loaded and connected
}

void StopOthers(Bench& b)
{
    for (pid_t pid : b.others) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    b.others.clear();
}

void BM_StationRound(benchmark::State& state)
{
    Bench& b = TheBench();
    const int stations = static_cast<int>(state.range(0));
    if (stations > 1)
        StartOthers(b, stations - 1);
    Clock::duration busy{};
    Clock::duration warm{};
    PlayRound(b, warm, stations > 1);   // the first round after a start registers anew
    uint64_t statements = 0;
    uint64_t groups = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(gRecordMutex);
            gGroups.clear();
            gRecording = true;
        }
        Clock::duration roundBusy{};
        PlayRound(b, roundBusy, stations > 1);
        state.SetIterationTime(std::chrono::duration<double>(roundBusy).count());
        busy += roundBusy;
        std::lock_guard<std::mutex> lock(gRecordMutex);
        gRecording = false;
        b.recorded.clear();
        for (auto& g : gGroups)
            if (!g.empty())
                b.recorded.push_back(g);
        for (auto& g : b.recorded)
            statements += g.size();
        groups += b.recorded.size();
        ++rounds;
    }
    StopOthers(b);
    state.counters["statements"] = benchmark::Counter(static_cast<double>(statements) / rounds);
    state.counters["groups"] = benchmark::Counter(static_cast<double>(groups) / rounds);
    state.counters["ms_per_round"] = benchmark::Counter(std::chrono::duration<double, std::milli>(busy).count() / rounds);
}
BENCHMARK(BM_StationRound)->Arg(1)->Arg(20)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- the bare replay ------------------------------------------------------------------------------

// Binds a stand-in of each parameter's type.
void BindStandIns(IBPP::Statement& st, const std::string& station)
{
    for (int i = 1; i <= st->Parameters(); ++i) {
        switch (st->ParameterType(i)) {
        case IBPP::sdString: st->Set(i, station); break;
        case IBPP::sdSmallint: st->Set(i, static_cast<int16_t>(1)); break;
        case IBPP::sdInteger: st->Set(i, static_cast<int32_t>(1)); break;
        case IBPP::sdLargeint: st->Set(i, static_cast<int64_t>(1)); break;
        case IBPP::sdFloat: st->Set(i, 1.0f); break;
        case IBPP::sdDouble: st->Set(i, 1.0); break;
        case IBPP::sdTimestamp: st->Set(i, IBPP::Timestamp::FromUnix(std::time(nullptr))); break;
        default: st->SetNull(i); break;
        }
    }
}

// Replays the groups once on the connection; the statements that failed with stand-in values.
int Replay(IBPP::Database& db, const std::vector<std::vector<std::string>>& groups, const std::string& station)
{
    int failed = 0;
    for (const auto& group : groups) {
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        for (const auto& sql : group) {
            try {
                st->Prepare(sql);
                BindStandIns(st, station);
                st->Execute();
                if (st->Type() == IBPP::stSelect)
                    while (st->Fetch()) {
                    }
            } catch (const std::exception&) {
                ++failed;
            }
        }
        st.clear();
        tr->Commit();
    }
    return failed;
}

void BM_BareReplay(benchmark::State& state)
{
    Bench& b = TheBench();
    if (b.recorded.empty()) {
        state.SkipWithError("no round recorded (run BM_StationRound first)");
        return;
    }
    const int connections = static_cast<int>(state.range(0));
    std::vector<IBPP::Database> dbs;
    for (int i = 0; i < connections; ++i)
        dbs.push_back(stationtest::TestDatabase::Get().Connect());
    uint64_t statements = 0;
    for (const auto& g : b.recorded)
        statements += g.size();
    int failed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        std::atomic<int> failures{0};
        for (int i = 0; i < connections; ++i)
            threads.emplace_back([&, i] { failures += Replay(dbs[static_cast<size_t>(i)], b.recorded, "BENCH_REPLAY_" + std::to_string(i)); });
        for (auto& t : threads)
            t.join();
        failed = failures.load();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    for (auto& db : dbs)
        db->Disconnect();
    state.counters["statements"] = benchmark::Counter(static_cast<double>(statements));
    state.counters["groups"] = benchmark::Counter(static_cast<double>(b.recorded.size()));
    state.counters["failed_standins"] = benchmark::Counter(static_cast<double>(failed) / connections);
}
BENCHMARK(BM_BareReplay)->Arg(1)->Arg(20)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
