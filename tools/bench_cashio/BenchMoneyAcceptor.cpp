// What the money acceptor's money-in costs the main thread, and what its poll costs:
//
//   BM_CoinThroughAcceptor    a coin-accepted event through the acceptor's Ioctl: the ledger's
//                             pay-in with the coin meters 400 and 402 joined to its transaction
//   BM_CoinBare               the same procedures (C_MONEY_IN confirmed, two meter increments) in one
//                             task on the DB manager's one connection: the anchor
//   BM_BillThroughAcceptor    a bill's escrow and stacked events through Ioctl: the pending pay-in,
//                             then its confirmation with the bill meters
//   BM_BillBare               the same procedures bare (C_MONEY_IN pending; the confirmation and two
//                             meter increments): the anchor
//   BM_PollAcceptor           the acceptor's poll (printer, locks, game state, menu, host flags,
//                             the printing lock's two parameters, the payout lock rule), with a
//                             ticket waiting to be printed so that it reads both parameters
//   BM_PollBareParams         a bare read of the same two cached parameters and the lock level: the
//                             anchor
//
//   bench_cashio [--benchmark_repetitions=3]
//
// The database is a fresh one made from db/schema (tests/support/db/TestDatabase.h), dropped at the
// end. Run the pairs interleaved (as registered) and compare each with its anchor.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <string>

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "fwk/app/TAppModule.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/StatusFileWriter.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/devices/DeviceEvent.h"
#include "game/meters/TCounterSystem.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"

namespace {

constexpr const char* kStation = "BENCH_CASHIO";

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
    stationtest::GameTestApp* app = nullptr;
    TDBManager* db = nullptr;
    LedgerClient* client = nullptr;
    TCabinetMoneyAcceptor* acceptor = nullptr;
};

Station& TheStation()
{
    static MyUtils::RecordingStatusFileWriter files;
    static Station s = [] {
        Station st;
        MyUtils::SetStatusFileWriter(&files);
        auto* app = new stationtest::GameTestApp();
        st.app = app;
        app->SetAppId(kStation);
        app->SetParam("MAX_CREDITS", "0");
        app->SetParam("BILL_CURRENCY", "EUR");
        app->SetParam("OldGamesDir", "/tmp");
        st.db = app->AddDBManager();
        (new stationtest::RecordingSystemDevices())->Register(app, TSystemDevices::ModuleName, nullptr);
        (new stationtest::RecordingAdminKeyAccess())->Register(app, "AdminKeySystem1", nullptr);
        (new DefaultTexts())->Register(app, "LangMessages1", nullptr);
        st.client = new LedgerClient();
        st.client->Register(app, "GameClient1", nullptr);
        st.client->Load(nullptr);
        auto* counters = new TCounterSystem();
        int start = 1;
        counters->Register(app, TCounterSystem::ModuleName, &start);
        // No devices: the events come from the benchmark, the bookings are the acceptor's own.
        st.acceptor = new TCabinetMoneyAcceptor();
        st.acceptor->Register(app, TMoneyAcceptor::ModuleName, nullptr);
        if (st.acceptor->Load(nullptr) != 0) std::fprintf(stderr, "bench_cashio: the acceptor did not load\n");
        if (st.client->ledger.Load(nullptr) != 0) std::fprintf(stderr, "bench_cashio: the ledger did not load\n");
        st.client->ledger.EnablePayments();
        counters->MechanicalCountersPoll(0, 0, false);   // the sources known, as on a running station
        return st;
    }();
    return s;
}

int Event(TCabinetMoneyAcceptor& acceptor, int32_t code, intptr_t d1, intptr_t d2)
{
    SDL_Event e{};
    e.type = devices::kDeviceEventType;
    e.user.code = code;
    e.user.data1 = reinterpret_cast<void*>(d1);
    e.user.data2 = reinterpret_cast<void*>(d2);
    return acceptor.Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&e));
}

void BM_CoinThroughAcceptor(benchmark::State& state)
{
    Station& s = TheStation();
    for (auto _ : state) Event(*s.acceptor, devices::kClassCoin | devices::kCoinAccepted, 3000, 1);
    if (s.acceptor->GetCoinAcceptorStatus() != "Coin Accepted.") state.SkipWithError("coin not booked");
}

void BM_CoinBare(benchmark::State& state)
{
    Station& s = TheStation();
    for (auto _ : state) {
        const int r = s.db->ExecuteSync<TGameDBSrv, int>(
            [](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                int64_t credits = 0;
                const int id = p->MoneyIn(kStation, 0, 3000, 1.0, 1, &credits);
                p->IncDigitalCounter(kStation, 400, static_cast<uint64_t>(credits));
                p->IncDigitalCounter(kStation, 402, 1);
                return id;
            },
            -9);
        if (r < 0) state.SkipWithError("bare coin refused");
    }
}

void BM_BillThroughAcceptor(benchmark::State& state)
{
    Station& s = TheStation();
    for (auto _ : state) {
        Event(*s.acceptor, devices::kClassBill | devices::kBillEscrow, 2000, 0);
        Event(*s.acceptor, devices::kClassBill | devices::kBillStacked, 2000, 0);
    }
}

void BM_BillBare(benchmark::State& state)
{
    Station& s = TheStation();
    for (auto _ : state) {
        const int id = s.db->ExecuteSync<TGameDBSrv, int>(
            [](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                return p->MoneyIn(kStation, 0, 2000, 1.0, 0);
            },
            -9);
        const int r = s.db->ExecuteSync<TGameDBSrv, int>(
            [id](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                int64_t credits = 0;
                const int c = p->MoneyConfirm(static_cast<uint64_t>(id), &credits);
                p->IncDigitalCounter(kStation, 500, static_cast<uint64_t>(credits));
                p->IncDigitalCounter(kStation, 501, 1);
                return c;
            },
            -9);
        if (id <= 0 || r < 0) state.SkipWithError("bare bill refused");
    }
}

// A ticket waits to be printed: the poll reads both parameters every time (the printing lock held).
void PrintingTicket(Station& s)
{
    s.app->SetParam("TICKETS_TO_PRINT", "1");
    s.app->SetParam("TICKET_REC_TO_PRINT", "");
    s.client->GetLocks().Lock(TCabinetMoneyAcceptor::LOCK_TICKET_PRINTING);
}

void BM_PollAcceptor(benchmark::State& state)
{
    Station& s = TheStation();
    PrintingTicket(s);
    for (auto _ : state) s.acceptor->Poll();
}

void BM_PollBareParams(benchmark::State& state)
{
    Station& s = TheStation();
    PrintingTicket(s);
    for (auto _ : state) {
        wsfwk_sdl2::TAppParam* a = s.app->GetParam("TICKETS_TO_PRINT", 15);
        wsfwk_sdl2::TAppParam* b = s.app->GetParam("TICKET_REC_TO_PRINT", 15);
        benchmark::DoNotOptimize(a ? a->GetValue() : std::string());
        benchmark::DoNotOptimize(b ? b->GetValue() : std::string());
        benchmark::DoNotOptimize(s.client->GetLocks().GetLockLevel());
    }
}

} // namespace

// Interleaved, so that the figures see the same load of the machine.
BENCHMARK(BM_CoinThroughAcceptor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CoinBare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BillThroughAcceptor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BillBare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PollAcceptor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PollBareParams)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
