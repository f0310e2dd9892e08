// The main every test binary has (tests/support/fwk/TestMain.cpp), as ctest relies on it when it
// runs a suite's cases in one process: a hung case fails the program by name, and only a run
// whose every case was skipped says so.
#include "TreeTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct MainCase {
    const char* filter;
    int status;
    const char* shows;      // in the output; nullptr: nothing to look for
    bool allSkipped;        // the line that makes ctest count the run as skipped
};

void PrintTo(const MainCase& c, std::ostream* os) { *os << c.filter; }

class TestMain : public ::testing::TestWithParam<MainCase> {};

TEST_P(TestMain, ReportsTheRunAsCtestReadsIt)
{
    const MainCase& c = GetParam();
    // The probe's limit stays its 1 s whatever the caller's environment says of the load.
    const auto result = treetest::RunCommand("STATION_TEST_CASE_TIMEOUT=1 STATION_TEST_FOLLOW_LOAD=0 " STATION_TEST_MAIN_PROBE
                                             " --gtest_filter='" + std::string(c.filter) + "'");
    EXPECT_EQ(result.status, c.status) << result.output;
    if (c.shows) {
        EXPECT_NE(result.output.find(c.shows), std::string::npos) << result.output;
    }
    EXPECT_EQ(result.output.find("station-test: every case skipped") != std::string::npos, c.allSkipped)
        << result.output;
}

INSTANTIATE_TEST_SUITE_P(Runs, TestMain, ::testing::Values(
    MainCase{"Probe.Passes:Probe.NeverEnds", 1,
             "[  TIMEOUT ] Probe.NeverEnds: still running after 1 s (STATION_TEST_CASE_TIMEOUT)", false},
    MainCase{"Probe.IsSkipped", 0, "[  SKIPPED ] Probe.IsSkipped", true},
    MainCase{"Probe.IsSkipped:Probe.Passes", 0, "[  PASSED  ] 1 test.", false},
    MainCase{"Probe.IsSkipped:Probe.Fails", 1, "[  FAILED  ] Probe.Fails", false},
    MainCase{"Probe.Passes", 0, "[  PASSED  ] 1 test.", false}));

} // namespace
