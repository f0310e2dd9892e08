// What an attendant pay-in costs through the station's ledger, its meters included. A confirmed
// pay-in is one database task: the money record, the balance read before and after, and the
// pay-in group of meters (51, 105, 205, 500, 530 with their twins and the mechanical-counter
// poll). The attendant pay-in meter (700) comes on top:
//
//   BM_PayinMetersInOneTransaction    the meter joined to the pay-in's own transaction, as the
//                                     station books it
//   BM_PayinMeterInASecondTransaction the pay-in, then the meter in a task of its own afterwards,
//                                     as it was booked before (a stop between the two lost it)
//   BM_PayinAlone                     the pay-in without the meter 700 (the ledger's own part)
//
//   bench_ledger [--benchmark_repetitions=3]
//
// The database is a fresh one made from db/schema (tests/support/db/TestDatabase.h), dropped at
// the end; every benchmark books under one station id (the credit grows, "MAX_CREDITS" is off).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "fwk/app/TAppModule.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/meters/CounterId.h"
#include "game/meters/TCounterSystem.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"

namespace {

class DefaultTexts : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

class LedgerClient : public stationtest::TestGameClient {
public:
    TBalanceManager* GetBalanceManager() override { return &ledger; }
    void ClearAllBets() override { ledger.ClearTableBets(); }
    TStandaloneBalanceManager ledger;
};

struct Station {
    TStandaloneBalanceManager* ledger = nullptr;
    TCounterSystem* counters = nullptr;
};

Station& TheStation()
{
    static Station s = [] {
        Station st;
        auto* app = new stationtest::GameTestApp();
        app->SetAppId("BENCH_LEDGER");
        app->SetParam("MAX_CREDITS", "0");
        app->AddDBManager();
        (new stationtest::RecordingSystemDevices())->Register(app, TSystemDevices::ModuleName, nullptr);
        auto* acceptor = new stationtest::RecordingMoneyAcceptor();
        acceptor->Register(app, "MoneyAcceptor1", nullptr);
        acceptor->Load(nullptr);
        (new stationtest::RecordingAdminKeyAccess())->Register(app, "AdminKeySystem1", nullptr);
        (new DefaultTexts())->Register(app, "LangMessages1", nullptr);
        auto* client = new LedgerClient();
        client->Register(app, "GameClient1", nullptr);
        client->Load(nullptr);
        st.counters = new TCounterSystem();
        int start = 1;
        st.counters->Register(app, TCounterSystem::ModuleName, &start);
        if (client->ledger.Load(nullptr) != 0)
            std::fprintf(stderr, "bench_ledger: the ledger did not load\n");
        client->ledger.EnablePayments();
        st.ledger = &client->ledger;
        st.counters->MechanicalCountersPoll(0, 0, false);   // the sources known, as on a running station
        return st;
    }();
    return s;
}

void BM_PayinMetersInOneTransaction(benchmark::State& state)
{
    Station& s = TheStation();
    TCounterSystem* counters = s.counters;
    const credit::JoinedWork meter = [counters](int64_t credits) {
        counters->IncrementCounter(meters::AttendantIn, credits);
    };
    for (auto _ : state)
        if (const int64_t r = s.ledger->PayIN(1002, 1.0, 1, nullptr, false, meter); r != 0)
            state.SkipWithError(("pay-in refused: " + std::to_string(r)).c_str());
}

void BM_PayinMeterInASecondTransaction(benchmark::State& state)
{
    Station& s = TheStation();
    for (auto _ : state) {
        int64_t credits = 0;
        if (s.ledger->PayIN(1002, 1.0, 1, &credits, false) != 0)
            state.SkipWithError("pay-in refused");
        s.counters->IncrementCounter(meters::AttendantIn, credits);
    }
}

void BM_PayinAlone(benchmark::State& state)
{
    Station& s = TheStation();
    for (auto _ : state)
        if (s.ledger->PayIN(1002, 1.0, 1, nullptr, false) != 0)
            state.SkipWithError("pay-in refused");
}

} // namespace

// Interleaved, so that the figures see the same load of the machine.
BENCHMARK(BM_PayinMetersInOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PayinMeterInASecondTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PayinAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
