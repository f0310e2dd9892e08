// What the player's touches cost on the game client, on a double-zero board where every cell that
// takes a bet already holds one (the dearest case for the possible wins):
//
//   BM_TouchBet           one touch with a chip: the undo snapshot of the whole board (286 spots),
//                         the chain of checks, the ledger, the bets module's possible wins
//                         (38 numbers x 286 cells) and the deferred chip drawing
//   BM_DoubleFullBoard    repeat-or-double on the full board: every cell doubled through the same
//                         chain, one undo snapshot; time per double of the whole board
//
//   bench_client [--benchmark_repetitions=3]
//
// The database is a fresh one made from db/schema (tests/support/db/TestDatabase.h), dropped at
// the end. Set SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy when no display is there.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "db/ILangMessageSource.h"
#include "fwk/app/TAppModule.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/IGameErrorTest.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/meters/TCounterSystem.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingBalanceManager.h"
#include "support/game/RecordingBoardGraphics.h"
#include "support/game/RecordingDevices.h"

namespace {

class Messages : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& text, int32_t) override { return text; }
};

class Automaton : public wsfwk_sdl2::TAppModule, public IGameErrorTest {
public:
    int32_t Load(void*) override { return 0; }
    bool IsErrorState(int) override { return false; }
};

struct Station {
    stationtest::GameTestApp* app = nullptr;
    TRaravizeStandaloneClient* client = nullptr;
    TBets* bets = nullptr;
    TBalanceManager* ledger = nullptr;
    std::vector<std::pair<int, int>> cells;

    // Every cell that takes a bet holds one chip of 1; the table holds them.
    void FillBoard()
    {
        bets->ClearBets();
        ledger->ClearTableBets();
        for (const auto& [x, y] : cells)
            client->AddBet(x, y, 1);
        app->ExecuteDeferredDrawMethods(nullptr);
    }
};

Station& TheStation()
{
    static Station s = [] {
        Station st;
        st.app = new stationtest::GameTestApp();
        st.app->SetAppId("BENCH_CLIENT");
        st.app->SetParam("IS_DOUBLE_ZERO", "1");
        st.app->AddDBManager();
        (new stationtest::RecordingSystemDevices())->Register(st.app, TSystemDevices::ModuleName, nullptr);
        (new stationtest::RecordingMoneyAcceptor())->Register(st.app, "MoneyAcceptor1", nullptr);
        (new Messages())->Register(st.app, "LangMessages1", nullptr);
        (new Automaton())->Register(st.app, IGameErrorTest::kModuleName, nullptr);
        st.client = new TRaravizeStandaloneClient([] { return std::make_unique<stationtest::RecordingBalanceManager>(); });
        st.client->Register(st.app, "GameClient1", nullptr);
        int start = 1;
        (new TCounterSystem())->Register(st.app, TCounterSystem::ModuleName, &start);
        st.bets = new TBets();
        st.bets->Register(st.app, "Bets1", nullptr);
        st.bets->Load(nullptr);
        (new stationtest::RecordingBoardGraphics())->Register(st.app, IBoardGraphics::kModuleName, nullptr);
        st.client->Load(nullptr);
        st.ledger = st.client->GetBalanceManager();
        TBetStake& stake = *st.bets->GetCurrentStake();
        stake.Clear();
        stake.playboardMin = 0;
        stake.playboardMax = 0;
        stake.maxBetsCount = 0;
        stake.maxWin = 0;
        st.ledger->SetCredits(credit::CreditArray::Of(0, 0, int64_t{1} << 40));
        st.client->OnBetsOpen();
        for (int x = 0; x < bets::kColumns; ++x)
            for (int y = 0; y < bets::kRows; ++y)
                if (st.bets->CheckSpot(x, y) == 0)
                    st.cells.emplace_back(x, y);
        return st;
    }();
    return s;
}

void BM_TouchBet(benchmark::State& state)
{
    Station& s = TheStation();
    s.FillBoard();
    s.client->SetChipValue(1);
    size_t i = 0;
    for (auto _ : state) {
        const auto& [x, y] = s.cells[i++ % s.cells.size()];
        benchmark::DoNotOptimize(s.client->PlaceBet(x, y));
        state.PauseTiming();
        s.app->ExecuteDeferredDrawMethods(nullptr);
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(s.cells.size());
}
BENCHMARK(BM_TouchBet)->Unit(benchmark::kMicrosecond);

void BM_DoubleFullBoard(benchmark::State& state)
{
    Station& s = TheStation();
    s.client->SetChipValue(1);
    for (auto _ : state) {
        state.PauseTiming();
        s.FillBoard();
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.client->RepeatOrDoubleAll());
        state.PauseTiming();
        s.app->ExecuteDeferredDrawMethods(nullptr);
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(s.cells.size());
}
BENCHMARK(BM_DoubleFullBoard)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
