// The jackpot client: its parameter load (every jackpot parameter through GET_PARAM / SET_PARAM in
// one task, then the refresh) against the same parameter reads run bare in one task; and the main
// thread's time for one round of the jackpot client: the round handlers, the bet and prize
// hand-overs (queued, never awaited) and 40 refreshes (a round of 40 s), against the 40 refreshes
// alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "game/bets/TBets.h"
#include "jackpot/TJackpotClient.h"
#include "support/db/TestDatabase.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"

namespace {

// Fixed answers in place of a live jackpot master, so each refresh sees the same state. Pots
// differ by level: level 3 reads 100003.
struct Master : IJackpotMasterView {
    int64_t Pot(int level) override { return 100000 + level; }
    int64_t HiddenPot(int) override { return 500; }
    std::string Status(int) override { return "ON"; }
    int LuckyNumber() override { return 17; }
    int LuckyLevel() override { return 1; }
    int BonusFlag() override { return 0; }
    int BonusPercent() override { return 0; }
};

// A module without behaviour, registered below as GameSA1 so that a lookup of that name finds
// something.
class Standin : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

// What the benchmarks share. The objects are created once in Get and stay alive until the process
// ends.
struct Bench {
    stationtest::GameTestApp* app = nullptr;
    TDBManager* db = nullptr;
    TJackpotClient* jackpot = nullptr;
    std::vector<std::string> names;
};

// The static is filled by the lambda on the first call, which the benchmarks make before their
// timed loops, so setup is not measured. The application and database come first, then the other
// modules, and the jackpot client last.
Bench& Get()
{
    static Bench b = [] {
        Bench out;
        out.app = new stationtest::GameTestApp();
        out.app->SetAppId("TERMINAL_1");
        out.app->SetParam("JACKPOT_AVAILABLE", "4");
        out.db = out.app->AddDBManager();
        auto* client = new stationtest::TestGameClient();
        client->Register(out.app, "GameClient1", nullptr);
        client->Load(nullptr);
        (new Standin())->Register(out.app, "GameSA1", nullptr);
        auto* bets = new TBets();
        bets->Register(out.app, "Bets1", nullptr);
        bets->Load(nullptr);
        // Run synchronously so that the parameter is stored before the jackpot client loads.
        out.db->ExecuteSync<TGameDBSrv, int>(
            [](TGameDBSrv* p, auto&, auto&) {
                p->_SetParam("GLOBAL", "bench", "JACKPOT_ENABLE", "4", "", "", 11, false);
                return 0;
            },
            -1);
        out.jackpot = new TJackpotClient();
        // Given before Register and Load, so the client has the fixed master from the start.
        out.jackpot->SetMasterView(std::make_shared<Master>());
        out.jackpot->Register(out.app, "JackpotClient1", nullptr);
        out.jackpot->Load(nullptr);
        const char* suffixes[] = {"_TICKET_FEE_CENTS", "_TICKET_FEE_CEILING", "_MODE", "_MIN_BET_CENTS",
                                  "_LUCKY_WHILE_BETS_OPEN", "_INCREMENT_PERCENT_CENTS", "_RELOAD_POT_PERCENT_CENTS",
                                  "_RELOAD_POT_INIT_CENTS", "_MIN_POT", "_MAX_POT", "_MIN_PLAYERS",
                                  "_CLIENT_TIMEOUT_SECONDS", "_EVERY_MIN", "_EVERY_MAX", "_HOURS_FROM", "_HOURS_TO"};
        // The list comes to 1 + 4 * 16 + 4 = 69 names, such as J_LEVEL1_MODE. It has to follow the
        // parameters LoadMainParams reads, or the two load benchmarks stop being comparable.
        out.names.push_back("JACKPOT_ENABLE");
        for (int n = 1; n <= 4; ++n)
            for (const char* s : suffixes)
                out.names.push_back("J_LEVEL" + std::to_string(n) + s);
        for (const char* d : {"J_DISPLAY_DECIMAL_PLACES", "J_DISPLAY_DENOMI_STEVEC", "J_DISPLAY_DENOMI_IMENOVALEC",
                              "J_DISPLAY_SHOW_CURRENCY_SIGN"})
            out.names.push_back(d);
        return out;
    }();
    return b;
}

void BM_ParameterLoad(benchmark::State& state)
{
    Bench& b = Get();
    for (auto _ : state)
        b.jackpot->LoadMainParams();
}
BENCHMARK(BM_ParameterLoad)->Unit(benchmark::kMillisecond);

// All reads run inside one ExecuteSync call, so an iteration pays for a single hand-over to the
// database: the 69 listed names and three direct reads. Counting the non-empty results gives the
// reads a use, and the total goes to DoNotOptimize.
void BM_ParameterReadsBare(benchmark::State& state)
{
    Bench& b = Get();
    for (auto _ : state) {
        const int n = b.db->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, auto&, auto&) {
                int found = 0;
                for (const std::string& name : b.names)
                    found += p->GetOrCreateParam("GLOBAL", name, "0", name, "").IsNull() ? 0 : 1;
                found += p->GetParamString("GLOBAL", "JACKPOT_MIN_BET_CENTS").size() > 0;
                found += p->GetParamString("GLOBAL", "BILL_CURRENCY").size() > 0;
                found += p->GetParamString("GLOBAL", "RARAVIZE_NAME").size() > 0;
                return found;
            },
            -1);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ParameterReadsBare)->Unit(benchmark::kMillisecond);

// Calls the timer handler directly, so 40 refreshes take only their own running time and no
// waiting.
void Refreshes(Bench& b)
{
    for (int i = 0; i < 40; ++i)
        b.jackpot->OnGetUpdateLuckyNumberTimer();
}

// Times the calls as the calling thread sees them, in the order of a round: bets open, refreshes,
// a bet, bets closed, wins, exit. The work they queue is finished while the timer is paused, so it
// neither counts nor piles up into the next iteration.
void BM_RoundMainThread(benchmark::State& state)
{
    Bench& b = Get();
    for (auto _ : state) {
        b.jackpot->OnBetsOpen();
        Refreshes(b);
        b.jackpot->OnPlayerBetDelayed(false);
        b.jackpot->OnBetsClosed();
        // The void pointer carries the plain number 5, not an address, and must not be
        // dereferenced.
        b.jackpot->OnWinsCalculate("", reinterpret_cast<void*>(intptr_t{5}), nullptr);
        b.jackpot->OnGameInitExit();
        state.PauseTiming();
        // The empty task waits its turn behind the queued ones. Deferred methods run after it, so
        // that those posted by the finished tasks are also cleared before timing resumes.
        b.db->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, -1);   // the queue drained
        b.app->ExecuteDeferredMethods();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RoundMainThread)->Unit(benchmark::kMicrosecond);

// The baseline for BM_RoundMainThread: if a round took 300 us and the refreshes 260 us, the
// handlers and hand-overs would account for 40 us.
void BM_RefreshesOnly(benchmark::State& state)
{
    Bench& b = Get();
    for (auto _ : state)
        Refreshes(b);
}
BENCHMARK(BM_RefreshesOnly)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
