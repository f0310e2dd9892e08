// What the main loop pays for the action bus and for parameter reads.
//  - post -> ProcessPostedActions -> ExecuteQueued(0): one action posted and handled on queue 0,
//    among 300 registered actions (several sharing the first three characters);
//  - the same with 64 posts per main-loop pass;
//  - TriggerActionNow for a name with three matching leading parts;
//  - GetParam on a warm cache of 2,000 parameters: own-id hits, and own-id parameters linked
//    to global ones.
#include "fwk/core/TActionMan.h"
#include "fwk/core/TParamMan.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace wsfwk_sdl2;

namespace {

void RegisterBackground(TActionMan& bus)
{
    for (int i = 0; i < 300; ++i) {
        const std::string name = (i % 3 == 0 ? "Ben" : "Act") + std::to_string(i);
        bus.AddActionListener(name, new TahLambda([](const std::string&, void*) {}), AHT_MAIN);
    }
}

void BM_PostAndDispatchOne(benchmark::State& state)
{
    TActionMan bus;
    RegisterBackground(bus);
    long handled = 0;
    bus.AddActionListener("BenchAction", new TahLambda([&](const std::string&, void*) { ++handled; }), AHT_MAIN);
    for (auto _ : state) {
        bus.PostAction("BenchAction", nullptr, AHT_ANY);
        bus.ProcessPostedActions();
        bus.ExecuteQueued(AHT_MAIN);
    }
    if (handled != static_cast<long>(state.iterations()))
        state.SkipWithError("lost actions");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostAndDispatchOne);

void BM_PostAndDispatchBatch(benchmark::State& state)
{
    TActionMan bus;
    RegisterBackground(bus);
    long handled = 0;
    bus.AddActionListener("BenchAction", new TahLambda([&](const std::string&, void*) { ++handled; }), AHT_MAIN);
    const int perPass = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < perPass; ++i)
            bus.PostAction("BenchAction", nullptr, AHT_ANY);
        bus.ProcessPostedActions();
        bus.ExecuteQueued(AHT_MAIN);
    }
    state.SetItemsProcessed(state.iterations() * perPass);
}
BENCHMARK(BM_PostAndDispatchBatch)->Arg(64);

void BM_TriggerNowThreeLevels(benchmark::State& state)
{
    TActionMan bus;
    RegisterBackground(bus);
    long handled = 0;
    for (const char* n : {"SAO", "SAOpen", "SAOpenBetsEnter", "SAOpenBetsExit"})
        bus.AddActionListener(n, new TahLambda([&](const std::string&, void*) { ++handled; }), AHT_MAIN);
    for (auto _ : state)
        benchmark::DoNotOptimize(bus.TriggerActionNow("SAOpenBetsEnter", nullptr, AHT_MAIN));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TriggerNowThreeLevels);

// A manager whose storage answers "not found" silently (a warm cache never asks it).
class QuietParamMan : public TParamMan {
public:
    Parameter OnRequestValue(const std::string&, const std::string&) override { return Parameter(); }
    void OnStoreValues(const std::vector<TAppParam*>&) override {}
};

std::vector<std::string> FillCache(QuietParamMan& man, bool linkedToGlobal)
{
    man.SetOwnId("TERMINAL_12");
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "PARAM_%04d_SETTING", i);
        names.emplace_back(name);
        if (linkedToGlobal) {
            man.CreateParam("GLOBAL", name, std::to_string(i), false, "", "", false);
            man.GetParam(name, 15);   // links own -> group -> global once
        } else {
            man.CreateParam("TERMINAL_12", name, std::to_string(i), true, "", "", false);
        }
    }
    man.Poll();
    return names;
}

void BM_GetParamWarmOwn(benchmark::State& state)
{
    QuietParamMan man;
    const auto names = FillCache(man, false);
    size_t i = 0;
    for (auto _ : state) {
        TAppParam* p = man.GetParam(names[i], 15);
        benchmark::DoNotOptimize(p);
        if (++i == names.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetParamWarmOwn);

void BM_GetParamWarmLinkedToGlobal(benchmark::State& state)
{
    QuietParamMan man;
    const auto names = FillCache(man, true);
    size_t i = 0;
    for (auto _ : state) {
        TAppParam* p = man.GetParam(names[i], 15);
        benchmark::DoNotOptimize(p->AsInt(0));
        if (++i == names.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetParamWarmLinkedToGlobal);

} // namespace

BENCHMARK_MAIN();
