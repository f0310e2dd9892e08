// The station's clock from the wheel master: which answers are believed, the start-up query over
// XML-RPC (answers, faults, silence), and the wait for the master link's time in the system load.
#include "app/ClockSync.h"
#include "app/TRaravizeStandaloneApp.h"
#include "support/fwk/FakePlatform.h"

#include "support/game/MasterSim.h"
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every time here is taken from the program's own build time, so the cases hold whatever day the
// tests are built or run on.
const std::time_t kBuild = station::BuildTime();
// A week past the build leaves room on both sides. kNow - 3600 still lies after the build and can
// be believed, while kBuild - 86400 lies before it and is refused.
const std::time_t kNow = kBuild + 7 * 24 * 3600;   // the fake clock's wall time

// One answer from the master and what DecideClock makes of it. The jump is the master's time minus
// kNow when the verdict is Set, so kNow - 3600 gives -3600; with either refusal it is 0.
struct DecideCase {
    const char* name;
    int64_t master;
    station::ClockVerdict verdict;
    int64_t jump;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name when a
// case fails, instead of the raw bytes of the struct. The other PrintTo functions serve the same
// end.
void PrintTo(const DecideCase& c, std::ostream* os) { *os << c.name; }

class ClockDecision : public ::testing::TestWithParam<DecideCase> {};

TEST_P(ClockDecision, BelievesOnlyPlausibleTimes)
{
    const DecideCase& c = GetParam();
    const station::ClockDecision d = station::DecideClock(c.master, kNow, kBuild);
    EXPECT_EQ(d.verdict, c.verdict);
    EXPECT_EQ(d.jumpSeconds, c.jump);
}

// The values 100 and 101 pin the edge between the two refusals. Both lie before the build, so 100
// shows that NoTime has to win over BeforeBuild, and 101 is the first value past that limit.
INSTANTIATE_TEST_SUITE_P(
    Station, ClockDecision,
    ::testing::Values(DecideCase{"a minute ahead", kNow + 60, station::ClockVerdict::Set, 60},
                      DecideCase{"an hour behind", kNow - 3600, station::ClockVerdict::Set, -3600},
                      DecideCase{"exactly 100 is no time", 100, station::ClockVerdict::NoTime, 0},
                      DecideCase{"zero", 0, station::ClockVerdict::NoTime, 0},
                      DecideCase{"negative", -5, station::ClockVerdict::NoTime, 0},
                      DecideCase{"101 is before the build", 101, station::ClockVerdict::BeforeBuild, 0},
                      DecideCase{"a day before the build", kBuild - 86400, station::ClockVerdict::BeforeBuild, 0}));

// A port that takes connections and never answers.
class SilentPort {
public:
    // The zeroed address leaves the port at 0, which lets the kernel pick a free one. Nothing ever
    // calls accept: the kernel completes a client's connection from the listen backlog, so the
    // client connects and then waits for an answer that does not come.
    SilentPort()
    {
        mFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(mFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(mFd, 4);
        // Passed in as the buffer size and written back by getsockname, which is the only way to
        // learn the port the kernel chose.
        socklen_t length = sizeof address;
        ::getsockname(mFd, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(mFd); }
    int Port() const { return mPort; }

private:
    int mFd = -1;
    int mPort = 0;
};

// Our master simulator on free loopback ports, answering the clock query as each case says.
stationtest::MasterSim& Master()
{
    // Built on first use and kept until the program ends, so the cases in this program share one
    // simulator. A fault or silence set by one case would carry over to the next unless it is
    // cleared.
    static stationtest::MasterSim* sim = [] {
        stationtest::MasterSim::Options options;
        options.cycle = false;
        options.pointEnvironment = false;
        return new stationtest::MasterSim(options);
    }();
    return *sim;
}

// One scripted answer and what must follow from it. Being answered and setting the clock are
// separate results: 100 comes back from the query as a value, yet ApplyMasterTime must refuse it.
struct AnswerCase {
    const char* name;
    const char* control;   // the simulator's control call for the clock answer
    // JSON array text handed to Control along with the call's name.
    std::string args;
    bool answered;         // QueryStartupTimestamp's result
    // Compared only when the query is answered; otherwise it has no meaning.
    int64_t value;
    bool clockSet;         // whether the clocks are set from it
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class StartupClockQuery : public ::testing::TestWithParam<AnswerCase> {
protected:
    // The command runner and time source are reached through static setters, so they must be in
    // place before the station code runs. The simulator is reset here as well, because it outlives
    // the single case.
    void SetUp() override
    {
        MyUtils::SetCommandRunner(&commands);
        MyUtils::SetTimeSource(&time);
        Master().Control("clear_faults");
        Master().Control("silence", "[false, \"hang\", \"both\"]");
    }
    // Both setters were given addresses of this fixture's members, so they are put back to null
    // before the members are destroyed.
    void TearDown() override
    {
        Master().Control("clear_faults");
        Master().Control("silence", "[false, \"hang\", \"both\"]");
        MyUtils::SetCommandRunner(nullptr);
        MyUtils::SetTimeSource(nullptr);
    }
    // Counts the recorded commands that would set the clock. Each comparison adds 1 or 0, so other
    // kinds of command do not disturb the count.
    int ClockCalls()
    {
        int n = 0;
        for (const auto& call : commands.Calls())
            n += call.kind == "clock";
        return n;
    }
    MyUtils::RecordingCommandRunner commands;
    // The wall time starts at kNow, which makes an answer of kNow + 30 a jump of 30 seconds.
    MyUtils::ManualTimeSource time{1000, kNow};
};

TEST_P(StartupClockQuery, SetsTheClocksOnlyForARealTime)
{
    const AnswerCase& c = GetParam();
    Master().Control(c.control, c.args);
    // No answered case expects -1, so a query that reports success without writing the value is
    // noticed.
    int64_t seconds = -1;
    EXPECT_EQ(station::QueryStartupTimestamp("127.0.0.1", Master().ClockPort(), 1.0, seconds), c.answered);
    if (c.answered) {
        EXPECT_EQ(seconds, c.value);
    }
    // Follows the order used at start-up: only an answered query hands its value on. The && keeps
    // ApplyMasterTime from running after a fault or silence, so no clock command may be recorded
    // then.
    const bool set = c.answered && station::ApplyMasterTime(seconds, "test");
    EXPECT_EQ(set, c.clockSet);
    EXPECT_EQ(ClockCalls(), c.clockSet ? 1 : 0);
    // The silent case is left out because there the simulator is told to hang, so a recorded call
    // is not asked for. In the others this proves that a refusal came from the answer and not from
    // a query sent elsewhere.
    if (std::string(c.control) != "silence") {
        EXPECT_FALSE(Master().Calls("GetTimestamp").empty()) << "the query reached the simulator";
    }
}

// The answer carries two numbers and the query returns the first: with kBuild - 86400 and 0 the
// expected value is kBuild - 86400. The case using clear_faults scripts nothing and so gets the
// simulator's built-in answer, read as 0.
INSTANTIATE_TEST_SUITE_P(
    Station, StartupClockQuery,
    ::testing::Values(
        AnswerCase{"time after the build", "respond",
                   "[\"GetTimestamp\", [" + std::to_string(kNow + 30) + ", " + std::to_string(kNow + 30) + "]]", true,
                   kNow + 30, true},
        AnswerCase{"a day before the build", "respond",
                   "[\"GetTimestamp\", [" + std::to_string(kBuild - 86400) + ", 0]]", true, kBuild - 86400, false},
        AnswerCase{"100", "respond", "[\"GetTimestamp\", [100, 100]]", true, 100, false},
        AnswerCase{"zero", "respond", "[\"GetTimestamp\", [0, 0]]", true, 0, false},
        AnswerCase{"negative", "respond", "[\"GetTimestamp\", [-7, -7]]", true, -7, false},
        AnswerCase{"the simulator's own answer: no time in front", "clear_faults", "[]", true, 0, false},
        AnswerCase{"fault", "fault", "[\"GetTimestamp\", -1, 3, \"no clock\"]", false, 0, false},
        AnswerCase{"silence", "silence", "[true, \"hang\", \"clock\"]", false, 0, false}));

// The master's wheel, asked at start-up on its game port: its answer decides the 00 cell.
TEST(StartupWheelQuery, ReadsTheMastersDoubleZero)
{
    Master().Control("clear_faults");
    for (const bool on : {true, false}) {
        Master().Control("set_double_zero", on ? "[true]" : "[false]");
        // Starts as the opposite of the expected answer, so the check passes only if the query
        // really writes it.
        bool doubleZero = !on;
        EXPECT_TRUE(station::QueryStartupDoubleZero("127.0.0.1", Master().GamePort(), 1.0, doubleZero));
        EXPECT_EQ(doubleZero, on);
    }
    Master().Control("fault", "[\"GetDoubleZero\", -1, 3, \"no wheel\"]");
    bool doubleZero = true;
    EXPECT_FALSE(station::QueryStartupDoubleZero("127.0.0.1", Master().GamePort(), 1.0, doubleZero));
    // The simulator is shared, so the fault must not stay behind for tests that run later.
    Master().Control("clear_faults");
}

TEST(StartupClockSilence, GivesUpAfterItsTimeOut)
{
    SilentPort silent;
    int64_t seconds = 0;
    // The steady clock is used because a change of the machine's wall time must not alter the
    // measured wait.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(station::QueryStartupTimestamp("127.0.0.1", silent.Port(), 1.0, seconds));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The query is given 1.0 second. The lower bound shows that it waited for an answer and did
    // not fail at once, and the upper one that it came back at all on a connection that stays
    // open.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST(StartupClockSilence, NobodyListening)
{
    int port = 0;
    {
        // The inner scope closes the socket before the query runs. The port number is then known
        // but has no listener, so the connection itself fails, unlike the silent case above.
        SilentPort once;   // a loopback port that was free a moment ago
        port = once.Port();
    }
    int64_t seconds = 0;
    EXPECT_FALSE(station::QueryStartupTimestamp("127.0.0.1", port, 1.0, seconds));
}

// The system load's wait for the master link's time, with a scripted link.
class LinkClockApp : public TRaravizeStandaloneApp {
public:
    // The path does not exist, so no backup document takes part. The using line below makes the
    // wait callable from the test.
    LinkClockApp() : TRaravizeStandaloneApp("/nonexistent/backup.chk") {}
    using TRaravizeStandaloneApp::SyncClockWithMasterLink;
    // Needs at least one entry, because the index is capped at size() - 1.
    std::vector<int64_t> answers;   // one per try, the last repeats
    uint32_t tryMs = 0;             // time each try takes on the fake clock
    int tries = 0;
    // Must be set before SyncClockWithMasterLink is called, since every try advances it.
    MyUtils::ManualTimeSource* clock = nullptr;

protected:
    int64_t FetchMasterTime() override
    {
        // With {0, 0, kNow + 5} the first three tries read entries 0, 1 and 2, and any further try
        // reads entry 2 again.
        const size_t i = std::min<size_t>(static_cast<size_t>(tries), answers.size() - 1);
        ++tries;
        // Lets the try cost time on the fake clock, so the five-second limit can run out without a
        // real wait.
        clock->Advance(tryMs);
        return answers[i];
    }
};

struct LinkCase {
    const char* name;
    std::vector<int64_t> answers;
    uint32_t tryMs;
    bool clockSet;
    // An upper bound, not an exact count. With tries of 3000 ms two of them already use 6 seconds,
    // so a third must not begin; with tries of 1000 ms up to six are accepted.
    int maxTries;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class MasterLinkClockCases : public ::testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override
    {
        MyUtils::SetCommandRunner(&commands);
        MyUtils::SetTimeSource(&time);
    }
    void TearDown() override
    {
        MyUtils::SetCommandRunner(nullptr);
        MyUtils::SetTimeSource(nullptr);
    }
    MyUtils::RecordingCommandRunner commands;
    MyUtils::ManualTimeSource time{1000, kNow};
};

TEST_P(MasterLinkClockCases, WaitsAtMostFiveSecondsAndSetsOnlyARealTime)
{
    const LinkCase& c = GetParam();
    LinkClockApp app;
    app.answers = c.answers;
    app.tryMs = c.tryMs;
    app.clock = &time;
    // Returns either with a time taken or after giving up; the outcome is read from the recorded
    // commands and the number of tries.
    app.SyncClockWithMasterLink();
    int clockCalls = 0;
    for (const auto& call : commands.Calls())
        clockCalls += call.kind == "clock";
    EXPECT_EQ(clockCalls, c.clockSet ? 1 : 0);
    EXPECT_LE(app.tries, c.maxTries);
}

// The third-try case shows that 0 means asking again and not giving up. The case stuck at 100
// shows that an answer too small to be a time ends like a dead link, with no clock command.
INSTANTIATE_TEST_SUITE_P(
    Station, MasterLinkClockCases,
    ::testing::Values(LinkCase{"answer on the first try", {kNow + 5}, 10, true, 1},
                      LinkCase{"answer on the third try", {0, 0, kNow + 5}, 10, true, 3},
                      LinkCase{"link down the whole time", {0}, 1000, false, 6},
                      LinkCase{"a master stuck at 100", {100}, 1000, false, 6},
                      LinkCase{"a slow master that never answers", {0}, 3000, false, 2}));

} // namespace
