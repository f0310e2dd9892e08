// What ctest is told of each entry when it runs (cmake/StationTestRegister.cmake, with the figures
// scripts/test.sh sets from the machine): an entry of a whole-program test counts for the cores it
// takes, any other for one slot, and every time-out, the binary's own per case and ctest's, grows
// with the machine's load factor.
#include "TreeTestSupport.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

struct Entry {
    int processors = 1;
    double timeout = 0;
    long caseTimeout = 0;   // STATION_TEST_CASE_TIMEOUT in its environment
};

// The entries of one label as ctest sees them with these figures in its environment.
std::map<std::string, Entry> Entries(const std::string& label, const std::string& figures)
{
    const treetest::RunResult r = treetest::RunCommand("(" + figures + " ctest --test-dir " STATION_BUILD_DIR
                                                       " --show-only=json-v1 -L '^" + label + "$' 2>/dev/null)");
    std::map<std::string, Entry> out;
    Json::Value document;
    std::string errors;
    std::istringstream text(r.output);
    if (r.status != 0 || !Json::parseFromStream(Json::CharReaderBuilder(), text, &document, &errors)) {
        ADD_FAILURE() << "ctest --show-only: " << errors << "\n" << r.output.substr(0, 2000);
        return out;
    }
    for (const Json::Value& test : document["tests"]) {
        Entry e;
        for (const Json::Value& p : test["properties"]) {
            const std::string name = p["name"].asString();
            if (name == "PROCESSORS") e.processors = p["value"].asInt();
            if (name == "TIMEOUT") e.timeout = p["value"].asDouble();
            if (name == "ENVIRONMENT")
                for (const Json::Value& v : p["value"])
                    if (v.asString().rfind("STATION_TEST_CASE_TIMEOUT=", 0) == 0)
                        e.caseTimeout = std::stol(v.asString().substr(26));
        }
        out[test["name"].asString()] = e;
    }
    return out;
}

TEST(TestWeight, ProgramEntriesCountTheirCoresAndTimeOutsGrowWithTheLoad)
{
    const std::string quiet = "STATION_TEST_LOAD_FACTOR=1 STATION_TEST_JOBS=16 STATION_TEST_CPUS=8";
    struct Case {
        const char* label;
        const char* figures;
        int processors;
        int stretch;   // of the time-outs, against the quiet machine's
    };
    const Case cases[] = {
        {"smoke", "STATION_TEST_LOAD_FACTOR=1 STATION_TEST_JOBS=16 STATION_TEST_CPUS=8", 2, 1},   // a core of eight
        {"smoke", "STATION_TEST_LOAD_FACTOR=3 STATION_TEST_JOBS=6 STATION_TEST_CPUS=2", 3, 3},    // a core of two
        {"run", "STATION_TEST_LOAD_FACTOR=2 STATION_TEST_JOBS=6 STATION_TEST_CPUS=2", 3, 2},
        {"tree", "STATION_TEST_LOAD_FACTOR=3 STATION_TEST_JOBS=6 STATION_TEST_CPUS=2", 1, 3},     // a slot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " with " + c.figures);
        const std::map<std::string, Entry> base = Entries(c.label, quiet);
        const std::map<std::string, Entry> seen = Entries(c.label, c.figures);
        size_t weighed = 0;
        for (const auto& [name, entry] : seen) {
            if (name.find(':') == std::string::npos) continue;   // an entry of no test binary
            ++weighed;
            SCOPED_TRACE(name);
            ASSERT_EQ(base.count(name), 1u);
            EXPECT_EQ(entry.processors, c.processors);
            EXPECT_GT(base.at(name).caseTimeout, 0);
            EXPECT_EQ(entry.caseTimeout, c.stretch * base.at(name).caseTimeout);
            EXPECT_DOUBLE_EQ(entry.timeout, c.stretch * base.at(name).timeout);
        }
        EXPECT_GT(weighed, 0u) << "no entry labelled " << c.label;
    }
    // A factor that is no number counts as 1.
    const std::map<std::string, Entry> odd = Entries("tree", "STATION_TEST_LOAD_FACTOR=fast");
    const std::map<std::string, Entry> base = Entries("tree", quiet);
    for (const auto& [name, entry] : odd) {
        if (base.count(name)) {
            EXPECT_EQ(entry.caseTimeout, base.at(name).caseTimeout) << name;
        }
    }
}

} // namespace
