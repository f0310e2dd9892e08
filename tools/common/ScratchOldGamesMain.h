#pragma once
// The main of a Google Benchmark program whose benchmarks run the station's drivers without an
// application: BENCHMARK_MAIN's steps with a temporary old-games folder in force for every benchmark,
// so the drivers' status files never land in the working folder (the checkout, when the benchmark is
// started from there).
#include "support/fwk/ScratchOldGames.h"

#include <benchmark/benchmark.h>

namespace toolsupport {

inline int RunBenchmarksWithScratchOldGames(int argc, char** argv)
{
    stationtest::ScratchOldGames oldGames;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace toolsupport
