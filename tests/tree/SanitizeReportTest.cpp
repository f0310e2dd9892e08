// The sanitizer runs' report (scripts/sanitize.sh --report): from a parallel ctest log, every failing
// entry and only those, each with the first report its sanitizer made and nothing of the next one,
// or its first failure lines when no sanitizer spoke.
#include "TreeTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace {

// A parallel ctest run as --output-on-failure writes it: each finished entry's output follows its
// result line, between other entries' start lines.
const char* const kLog = R"(Test project /work/build-address
      Start  1: fwk_app_tests:ModuleTest
      Start  2: app_standalone_tests:StandaloneFixture
      Start  3: game_tests:Race
  1/9 Test  #1: fwk_app_tests:ModuleTest ..................   Passed    1.20 sec
      Start  4: game_roulette_client_tests:Playboard
  2/9 Test  #2: app_standalone_tests:StandaloneFixture ....***Failed    3.21 sec
[ RUN      ] StandaloneFixture.TiltLock
=================================================================
==4711==ERROR: AddressSanitizer: heap-use-after-free on address 0x6040000a1b10
READ of size 8 at 0x6040000a1b10 thread T0
    #0 0x55d in TSASModule::~TSASModule() src/terminal/sas/TSASModule.cpp:79
SUMMARY: AddressSanitizer: heap-use-after-free src/terminal/sas/TSASModule.cpp:79 in TSASModule::~TSASModule()
Shadow bytes around the buggy address:
==4711==ABORTING

      Start  5: db_tests:Counters
  3/9 Test  #3: game_tests:Race ..........................***Failed    9.02 sec
==================
WARNING: ThreadSanitizer: data race (pid=99)
  Write of size 4 at 0x7b04 by thread T2:
    #0 FirstRace src/terminal/game/A.cpp:10
SUMMARY: ThreadSanitizer: data race src/terminal/game/A.cpp:10 in FirstRace
==================
==================
WARNING: ThreadSanitizer: data race (pid=99)
    #0 SecondRace src/terminal/game/B.cpp:20
SUMMARY: ThreadSanitizer: data race src/terminal/game/B.cpp:20 in SecondRace
==================
  4/9 Test  #4: game_roulette_client_tests:Playboard .....***Failed    5.00 sec
[ RUN      ] Playboard.RacetrackAreasPlaceTheirGroups
tests/game/client/PlayboardTest.cpp:282:9: runtime error: member access within misaligned address 0x000300000003
    #0 0x77 in Playboard_Racetrack_Test::TestBody() tests/game/client/PlayboardTest.cpp:282
SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior tests/game/client/PlayboardTest.cpp:282:9 in

      Start  6: sas_tests:Link
  5/9 Test  #5: db_tests:Counters ........................***Failed    2.00 sec
[ RUN      ] Counters.Add
tests/db/CountersTest.cpp:40: Failure
Expected equality of these values:
  Total()
    Which is: 3
[  FAILED  ] Counters.Add (20 ms)

  6/9 Test  #6: sas_tests:Link ...........................***Timeout 480.05 sec
      Start  7: menu_tests:Skipped
  7/9 Test  #7: menu_tests:Skipped .......................***Skipped   0.01 sec
      Start  8: gui_tests:Crash
      Start  9: gui_tests:FailedTicketsShown
  8/9 Test  #8: gui_tests:Crash ..........................***Exception: SegFault  0.28 sec
  9/9 Test  #9: gui_tests:FailedTicketsShown .............   Passed    0.50 sec

67% tests passed, 5 tests failed out of 9

Total Test time (real) = 480.10 sec
)";

// The script's report on the log above.
treetest::RunResult Report()
{
    treetest::Tree dir("sanitize-report");
    dir.Write("ctest.log", kLog);
    return treetest::RunCommand("bash " + treetest::SourceDir() + "/scripts/sanitize.sh --report " + dir.path() +
                                "/ctest.log");
}

// The report's sections by entry: the text after each "---- <entry> (<result>)" line.
std::map<std::string, std::string> Sections(const std::string& report)
{
    std::map<std::string, std::string> sections;
    std::string* current = nullptr;
    size_t at = 0;
    while (at < report.size()) {
        size_t end = report.find('\n', at);
        if (end == std::string::npos)
            end = report.size();
        const std::string line = report.substr(at, end - at);
        if (line.rfind("---- ", 0) == 0) {
            current = &sections[line.substr(5)];
        } else if (current != nullptr) {
            *current += line + "\n";
        }
        at = end + 1;
    }
    return sections;
}

struct EntryCase {
    const char* heading;   // the entry and its ctest result
    const char* shows;     // in its section
    const char* notShown;  // nowhere in its section; nullptr: nothing to check
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.heading; }

class SanitizeReport : public ::testing::TestWithParam<EntryCase> {};

TEST_P(SanitizeReport, ShowsTheFailingEntryWithItsFirstReport)
{
    const EntryCase& c = GetParam();
    const auto result = Report();
    ASSERT_EQ(result.status, 0) << result.output;
    const auto sections = Sections(result.output);
    const auto section = sections.find(c.heading);
    ASSERT_NE(section, sections.end()) << result.output;
    EXPECT_NE(section->second.find(c.shows), std::string::npos) << section->second;
    if (c.notShown) {
        EXPECT_EQ(section->second.find(c.notShown), std::string::npos) << section->second;
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, SanitizeReport, ::testing::Values(
    // From the report's first line to its summary: neither the test's lines before nor the shadow map after.
    EntryCase{"app_standalone_tests:StandaloneFixture (Failed)",
              "  ==4711==ERROR: AddressSanitizer: heap-use-after-free on address 0x6040000a1b10\n"
              "  READ of size 8 at 0x6040000a1b10 thread T0\n"
              "      #0 0x55d in TSASModule::~TSASModule() src/terminal/sas/TSASModule.cpp:79\n"
              "  SUMMARY: AddressSanitizer: heap-use-after-free",
              "Shadow bytes"},
    EntryCase{"app_standalone_tests:StandaloneFixture (Failed)", "TSASModule.cpp:79", "[ RUN      ]"},
    EntryCase{"game_tests:Race (Failed)", "WARNING: ThreadSanitizer: data race (pid=99)\n    Write of size 4",
              "SecondRace"},
    EntryCase{"game_roulette_client_tests:Playboard (Failed)",
              "PlayboardTest.cpp:282:9: runtime error: member access within misaligned address",
              "[ RUN      ]"},
    // No sanitizer report: the framework's failure, or a word that there was no output at all.
    EntryCase{"db_tests:Counters (Failed)", "(no sanitizer report)\n  tests/db/CountersTest.cpp:40: Failure", nullptr},
    EntryCase{"sas_tests:Link (Timeout)", "(no output)", nullptr},
    EntryCase{"gui_tests:Crash (Exception: SegFault)", "(no output)", nullptr}));

TEST(SanitizeReportEntries, OnlyTheFailingOnesAreListed)
{
    const auto result = Report();
    ASSERT_EQ(result.status, 0) << result.output;
    std::string headings;
    for (const auto& [heading, text] : Sections(result.output))
        headings += heading + "\n";
    EXPECT_EQ(headings,
              "app_standalone_tests:StandaloneFixture (Failed)\n"
              "db_tests:Counters (Failed)\n"
              "game_roulette_client_tests:Playboard (Failed)\n"
              "game_tests:Race (Failed)\n"
              "gui_tests:Crash (Exception: SegFault)\n"
              "sas_tests:Link (Timeout)\n");
}

} // namespace
