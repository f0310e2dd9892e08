// How long a station takes from registering to holding its parameters: registration (which reads
// the snapshot), then GetOrSet of N names, with and without the start-up snapshot of the station's
// stored parameters (the alternative is one GET_PARAM round trip per name). BenchSetupSave.cpp: a
// setup panel's save against the same stores run bare.
#include "support/db/TestDatabase.h"
#include "db/TDBApplication.h"
#include "support/fwk/FakePlatform.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/core/TAppParam.h"

#include <benchmark/benchmark.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

class BenchStation : public TDBApplication {
public:
    explicit BenchStation(bool snapshot) : mSnapshot(snapshot) {}
    // Opens the database only; the benchmark times the registration (which reads the snapshot).
    int32_t Init() override
    {
        CreateParam("MACAddress", "bench-mac", 1, "", "");
        return InitDB<TGameDBSrv>() != 0 ? -1 : 0;
    }
    int Register() { return RegisterWithDB("TERMINAL", {"STANDALONE", "REMOTE_CONTROL"}); }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 1; }

protected:
    bool UseParamSnapshot() const override { return mSnapshot; }
    void OnDBManagerCreated(TDBManager* manager) override
    {
        stationtest::PointAtTestDatabase(*manager);
        manager->connectWaitMs = 5000;
    }

private:
    bool mSnapshot;
};

int gRound = 0;

// Leaves exactly the given names stored under GLOBAL (those of earlier rounds are removed), as an
// earlier start of another station would have left them.
void StoreGlobally(const std::string& prefix, int count)
{
    stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
    IBPP::Database conn = db.Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(conn);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(conn, tr);
    st->Execute("DELETE FROM CONFIGURATION WHERE ATTR_NAME STARTING WITH 'B' AND ATTR_NAME CONTAINING '_'");
    st->Prepare("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('GLOBAL', ?, '2')");
    for (int i = 0; i < count; ++i) {
        st->Set(1, prefix + std::to_string(i));
        st->Execute();
    }
    st.clear();
    tr->Commit();
    conn->Disconnect();
}

// range(0): parameters; range(1): 1 with the snapshot, 0 with a round trip per name;
// range(2): 1 when the names are stored (globally) before the start, 0 when they are new.
void BM_StartupParameterLoad(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool snapshot = state.range(1) != 0;
    const bool stored = state.range(2) != 0;
    double registerMs = 0, lookupMs = 0;
    int runs = 0;
    for (auto _ : state) {
        const std::string prefix = "B" + std::to_string(++gRound) + "_";
        if (stored) StoreGlobally(prefix, count);
        auto station = std::make_unique<BenchStation>(snapshot);
        if (station->Init() != 0) {
            state.SkipWithError("the station could not open the test database");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        if (station->Register() < 0) {
            state.SkipWithError("the station could not register");
            break;
        }
        const auto registered = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(station->GetOrSet(prefix + std::to_string(i), "1", "Caption", "Description", 143));
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        registerMs += std::chrono::duration<double, std::milli>(registered - start).count();
        lookupMs += std::chrono::duration<double, std::milli>(end - registered).count();
        ++runs;
        station->CloseModules();
    }
    state.counters["params"] = count;
    if (runs > 0) {
        state.counters["register_ms"] = registerMs / runs;
        state.counters["getorset_ms"] = lookupMs / runs;
    }
}

BENCHMARK(BM_StartupParameterLoad)
    ->ArgNames({"params", "snapshot", "stored"})
    ->Args({500, 1, 0})
    ->Args({500, 1, 1})
    ->Args({500, 0, 0})
    ->Args({500, 0, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

void CloseSetupSaveScene();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    stationtest::TestDatabase::Get();           // made with the real runner (it runs the schema script)
    MyUtils::RecordingCommandRunner commands;   // nothing of the station touches the machine
    MyUtils::SetCommandRunner(&commands);
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    benchmark::RunSpecifiedBenchmarks();
    CloseSetupSaveScene();
    MyUtils::SetCommandRunner(nullptr);
    stationtest::TestDatabase::Get().Drop();
    SDL_Quit();
    benchmark::Shutdown();
    return 0;
}
