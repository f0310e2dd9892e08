// What ctest is told of each entry when it runs (cmake/StationTestRegister.cmake, with the figures
// scripts/test.sh sets from the machine): an entry of a whole-program test counts for the cores it
// takes and its time-outs, the binary's own per case and ctest's, grow with the machine's load
// factor; any other entry counts for one slot and keeps its time-outs.
//
// The binaries' include files (what ctest reads) are run by cmake in script mode with add_test and
// set_tests_properties standing in, so the entries are read without a ctest of their own, which
// would write over the log of the ctest run this test is part of.
#include "TreeTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Prints "<entry>\t<TIMEOUT|PROCESSORS|CASE_TIMEOUT|FOLLOW_LOAD>\t<value>" for every entry the include file
// STATION_TEST_INCLUDE registers. ARGV<n> keeps each argument whole (the environment is a list).
constexpr const char* kDriver = R"cmake(function(add_test NAME)
endfunction()
function(set_tests_properties NAME)
  math(EXPR _last "${ARGC} - 1")
  foreach(_i RANGE 2 ${_last} 2)
    math(EXPR _v "${_i} + 1")
    if(ARGV${_i} STREQUAL "TIMEOUT" OR ARGV${_i} STREQUAL "PROCESSORS")
      message("${NAME}\t${ARGV${_i}}\t${ARGV${_v}}")
    elseif(ARGV${_i} STREQUAL "ENVIRONMENT")
      foreach(_e IN LISTS ARGV${_v})
        if(_e MATCHES "^STATION_TEST_CASE_TIMEOUT=(.*)")
          message("${NAME}\tCASE_TIMEOUT\t${CMAKE_MATCH_1}")
        elseif(_e STREQUAL "STATION_TEST_FOLLOW_LOAD=1")
          message("${NAME}\tFOLLOW_LOAD\t1")
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()
include("${STATION_TEST_INCLUDE}")
)cmake";

struct Entry {
    long processors = 1;   // ctest's default when the property is not set
    long timeout = 0;
    long caseTimeout = 0;   // STATION_TEST_CASE_TIMEOUT in its environment
    bool followsLoad = false;   // STATION_TEST_FOLLOW_LOAD=1 in its environment
};

class TestWeight : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(driver) << kDriver;
        // The include files of the test binaries and their labels.
        for (const auto& file : std::filesystem::recursive_directory_iterator(STATION_BUILD_DIR "/tests")) {
            const std::string path = file.path().string();
            if (!file.is_regular_file() || !path.ends_with("_include.cmake"))
                continue;
            std::ifstream in(path);
            for (std::string line; std::getline(in, line);)
                if (line.starts_with("set(STATION_TEST_LABELS [==["))
                    labels[path] = ";" + line.substr(28, line.find("]==]") - 28) + ";";
        }
        ASSERT_FALSE(labels.empty()) << "no test binary's include file under " STATION_BUILD_DIR "/tests";
    }
    // The include files of the binaries that carry the label.
    std::vector<std::string> Labelled(const std::string& label) const
    {
        std::vector<std::string> out;
        for (const auto& [path, list] : labels)
            if (list.find(";" + label + ";") != std::string::npos)
                out.push_back(path);
        return out;
    }
    // The entries one include file registers with these figures in the environment; the output
    // of the run in *said when given.
    std::map<std::string, Entry> Entries(const std::string& include, const std::string& figures,
                                         std::string* said = nullptr) const
    {
        const treetest::RunResult r = treetest::RunCommand("env -u STATION_TEST_LOAD_FACTOR -u STATION_TEST_JOBS "
                                                           "-u STATION_TEST_CPUS " + figures + " cmake -DSTATION_TEST_INCLUDE='" +
                                                           include + "' -P '" + driver + "'");
        EXPECT_EQ(r.status, 0) << r.output;
        if (said)
            *said = r.output;
        std::map<std::string, Entry> out;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string name, key, value;
            if (!std::getline(fields, name, '\t') || !std::getline(fields, key, '\t') || !std::getline(fields, value))
                continue;
            Entry& e = out[name];
            if (key == "FOLLOW_LOAD")
                e.followsLoad = true;
            else
                (key == "PROCESSORS" ? e.processors : key == "TIMEOUT" ? e.timeout : e.caseTimeout) = std::stol(value);
        }
        return out;
    }

    stationtest::TempDir dir{"test-weight"};
    std::string driver = dir.path() + "/driver.cmake";
    std::map<std::string, std::string> labels;   // include file: ";label;label;"
};

TEST_F(TestWeight, ProgramEntriesCountTheirCoresAndTheirTimeOutsGrowWithTheLoad)
{
    const std::string quiet = "STATION_TEST_LOAD_FACTOR=1 STATION_TEST_JOBS=16 STATION_TEST_CPUS=8";
    struct Case {
        const char* label;
        const char* figures;
        long processors;
        long stretch;   // of the time-outs, against the quiet machine's
        long room;      // of ctest's own time-out for a load that rises to 10 while the entry runs
        bool follows;   // the cases' waits and watchdog follow the load as it rises
    };
    const Case cases[] = {
        {"smoke", "STATION_TEST_LOAD_FACTOR=1 STATION_TEST_JOBS=16 STATION_TEST_CPUS=8", 2, 1, 10, true},   // a core of eight
        {"smoke", "STATION_TEST_LOAD_FACTOR=3 STATION_TEST_JOBS=6 STATION_TEST_CPUS=2", 3, 3, 4, true},    // a core of two
        {"smoke", "", 2, 1, 10, true},   // ctest run by hand: two slots a core, no stretch
        {"run", "STATION_TEST_LOAD_FACTOR=2 STATION_TEST_JOBS=6 STATION_TEST_CPUS=2", 3, 2, 5, true},
        {"tree", "STATION_TEST_LOAD_FACTOR=3 STATION_TEST_JOBS=6 STATION_TEST_CPUS=2", 1, 1, 1, false},     // a slot
    };
    std::map<std::string, std::map<std::string, Entry>> quietSeen;   // by include file
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " with \"" + c.figures + "\"");
        size_t weighed = 0;
        for (const std::string& include : Labelled(c.label)) {
            SCOPED_TRACE(include);
            if (!quietSeen.count(include))
                quietSeen[include] = Entries(include, quiet);
            const std::map<std::string, Entry>& base = quietSeen.at(include);
            const std::map<std::string, Entry> seen = Entries(include, c.figures);
            ASSERT_EQ(seen.size(), base.size());
            for (const auto& [name, entry] : seen) {
                SCOPED_TRACE(name);
                ++weighed;
                ASSERT_EQ(base.count(name), 1u);
                EXPECT_EQ(entry.processors, c.processors);
                EXPECT_GT(base.at(name).caseTimeout, 0);
                EXPECT_EQ(entry.caseTimeout, c.stretch * base.at(name).caseTimeout);
                // The quiet machine's own room is 10 for a whole program's entry, none for another.
                EXPECT_EQ(entry.timeout * (c.follows ? 10 : 1), c.stretch * base.at(name).timeout * c.room);
                EXPECT_EQ(entry.followsLoad, c.follows);
            }
        }
        EXPECT_GT(weighed, 0u) << "no entry labelled " << c.label;
    }
}

TEST_F(TestWeight, FiguresThatAreNoNumbersAreNamedAndTheDefaultsUsed)
{
    const std::vector<std::string> programs = Labelled("smoke");
    ASSERT_FALSE(programs.empty());
    const std::map<std::string, Entry> base = Entries(programs.front(), "");
    for (const char* figures : {"STATION_TEST_LOAD_FACTOR=fast", "STATION_TEST_LOAD_FACTOR=0", "STATION_TEST_JOBS=-4",
                                "STATION_TEST_CPUS=1e3"}) {
        SCOPED_TRACE(figures);
        std::string said;
        const std::map<std::string, Entry> seen = Entries(programs.front(), figures, &said);
        const std::string name = std::string(figures).substr(0, std::string(figures).find('='));
        EXPECT_NE(said.find(name + "=\""), std::string::npos) << said;
        EXPECT_NE(said.find("is used"), std::string::npos) << said;
        ASSERT_EQ(seen.size(), base.size());
        for (const auto& [entry, weight] : seen) {
            EXPECT_EQ(weight.caseTimeout, base.at(entry).caseTimeout) << entry;
            EXPECT_EQ(weight.processors, base.at(entry).processors) << entry;
        }
    }
}

} // namespace
