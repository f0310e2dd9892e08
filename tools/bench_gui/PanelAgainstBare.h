#pragma once
// A setup panel's frame logic against bare passes doing the same widget work: per benchmark
// iteration one block of panel passes, then one block of bare passes, in the same process and
// round. Reports both per pass ("panel_ns_per_pass", "bare_ns_per_pass") and their "ratio".
#include <benchmark/benchmark.h>

#include <chrono>

namespace benchgui {

template <typename F>
double NsPerPassOfBlock(int passes, F&& pass)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i)
        pass();
    const auto took = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(took).count() / passes;
}

template <typename Panel, typename Bare>
void PanelAgainstBare(benchmark::State& state, int passesPerBlock, Panel&& panelPass, Bare&& barePass)
{
    double panelNs = 0, bareNs = 0;
    int rounds = 0;
    for (auto _ : state) {
        panelNs += NsPerPassOfBlock(passesPerBlock, panelPass);
        bareNs += NsPerPassOfBlock(passesPerBlock, barePass);
        ++rounds;
    }
    if (rounds == 0 || bareNs <= 0)
        return;
    state.counters["panel_ns_per_pass"] = panelNs / rounds;
    state.counters["bare_ns_per_pass"] = bareNs / rounds;
    state.counters["ratio"] = panelNs / bareNs;
}

} // namespace benchgui
