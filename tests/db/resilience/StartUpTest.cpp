// Start-up against a server that refuses, one that accepts and never answers, and a slow one.
#include "LinkFixture.h"
#include "support/fwk/CapturedLog.h"

#include <filesystem>
#include <sstream>

using stationtest::TcpForwarder;

namespace linktest {
namespace {

// Threads of this process.
int Threads()
{
    int n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

struct StartCase {
    const char* name;
    TcpForwarder::Mode mode;
    unsigned latencyMs;   // one way
    bool loads;
    const char* cause;    // what Load logs for a failed try (alternatives split by "|")
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartUp : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUp, LoadWaitsForAConnectAndNamesWhyItFailed)
{
    const StartCase& c = GetParam();
    TcpForwarder link(TcpForwarder::LocalFirebirdPort());
    link.SetMode(c.mode);
    link.SetLatencyMs(c.latencyMs);
    TDBManager mgr;
    stationtest::PointAtTestDatabase(mgr);
    mgr.server = link.Server();
    // A try waits a second more than the connect time-out. A slow link's four answers take up to
    // 1.6 s: the loading cases leave the server (busy with other tests) time for its own part.
    mgr.connectTimeoutSec = c.loads ? 3 : 1;
    mgr.maxLoadTries = 2;
    stationtest::CapturedLog log;
    if (!c.loads) {
        // A first start lets the client library make its own threads, which live as long as it does.
        TDBManager warm;
        stationtest::PointAtTestDatabase(warm);
        warm.server = link.Server();
        warm.connectTimeoutSec = 1;
        warm.maxLoadTries = 1;
        warm.Load(nullptr);
    }
    const int threadsBefore = Threads();
    const auto t0 = std::chrono::steady_clock::now();
    const int loaded = mgr.Load(nullptr);
    const auto took = std::chrono::steady_clock::now() - t0;
    std::string out;
    for (const auto& line : log.Lines()) out += line.second + "\n";
    if (c.loads) {
        ASSERT_EQ(loaded, 0) << out;
        EXPECT_EQ((mgr.ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, Stmt&, Tr&) { return 7; }, -1, BoundMs())), 7);
        mgr.Stop();
        return;
    }
    EXPECT_EQ(loaded, -1);
    EXPECT_NE(out.find("Cannot load DB manager in try 0/2!! "), std::string::npos) << out;
    // The cause as the client library words it (a refused connect is worded either way).
    bool named = false;
    std::stringstream causes(c.cause);
    for (std::string cause; std::getline(causes, cause, '|');)
        named = named || (out.find(cause) != std::string::npos && mgr.LoadFailure().find(cause) != std::string::npos);
    EXPECT_TRUE(named) << out << "kept as: " << mgr.LoadFailure();
    // Two tries of at most the connect time-out and the pause between them, and the connecting
    // threads have ended: nothing is left behind to hold the process.
    EXPECT_LT(took, std::chrono::milliseconds(2 * 1000 + 1000) + stationtest::Bound(5000));
    EXPECT_TRUE(WaitFor([&] { return Threads() <= threadsBefore; }))
        << Threads() - threadsBefore << " connecting threads outlived the start";
}

INSTANTIATE_TEST_SUITE_P(
    Servers, StartUp,
    ::testing::Values(
        StartCase{"Refusing", TcpForwarder::Mode::Refuse, 0, false, "Unable to complete network request|connection rejected by remote interface"},
        // Told as a server that did not answer, not as a refusal (the library's words follow).
        StartCase{"AcceptingAndSilent", TcpForwarder::Mode::Silent, 0, false,
                  "the database server did not answer within 1 s"},
        // 200 and 400 ms per answer: a connect takes four answers.
        StartCase{"SlowAt200msPerAnswer", TcpForwarder::Mode::Pass, 100, true, ""},
        StartCase{"SlowAt400msPerAnswer", TcpForwarder::Mode::Pass, 200, true, ""}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace linktest
