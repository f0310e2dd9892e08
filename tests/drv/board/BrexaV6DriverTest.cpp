// The BrexaV6 driver against its board peer on a pty, the state waits scaled down: connecting and
// configuring, coins and a payout coin by coin, the request cycle, a board that goes silent or is
// missing, the port search, BUSY answers, getters while the board does not answer, the upgrade.
#include "drv/board/BrexaV6Driver.h"
#include "drv/board/codec/BrexaV6Status.h"
#include "drv/common/DriverClock.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/BrexaV6Peer.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <fstream>
#include <memory>

#include <unistd.h>

namespace {

using namespace brexav6;
using stationtest::WaitFor;

constexpr int32_t kCommOk = 0x802000, kCommLost = 0x802001, kCoin = 0x882002, kPaying = 0x882020,
                  kPaid = 0x882040, kPayDone = 0x882004;

// The command runner of these tests: records, and answers each run with the next result.
class ScriptRunner : public MyUtils::RecordingCommandRunner {
public:
    std::deque<int> results;
    int RunArgv(const std::vector<std::string>& argv) override
    {
        RecordingCommandRunner::RunArgv(argv);
        if (argv.at(0) == "fuser") return 1;   // nobody has the port open
        if (results.empty()) return 0;
        const int r = results.front();
        results.pop_front();
        return r;
    }
    std::vector<std::string> Scripts() const
    {
        std::vector<std::string> out;
        for (const Call& c : Calls())
            if (c.text.find("upgradeBRXv6Firmware.sh") != std::string::npos) out.push_back(c.text);
        return out;
    }
};

// Pseudo-terminals only, or not, for the life of the object.
class PtyOnly {
public:
    explicit PtyOnly(bool on)
    {
        const char* old = std::getenv("STATION_SERIAL_PTY_ONLY");
        mOld = old ? std::optional<std::string>(old) : std::nullopt;
        if (on) ::setenv("STATION_SERIAL_PTY_ONLY", "1", 1);
        else ::unsetenv("STATION_SERIAL_PTY_ONLY");
    }
    ~PtyOnly()
    {
        if (mOld) ::setenv("STATION_SERIAL_PTY_ONLY", mOld->c_str(), 1);
        else ::unsetenv("STATION_SERIAL_PTY_ONLY");
    }

private:
    std::optional<std::string> mOld;
};

// A device that answers anything with noise: not a board.
class NoiseDevice : public drvpeers::IBytePeer {
public:
    std::vector<uint8_t> Feed(const uint8_t*, size_t) override { return {0x00, 0x13, 0x37}; }
};

class BrexaV6DriverTest : public ::testing::Test {
protected:
    BrexaV6DriverTest()
    {
        MyUtils::SetStatusFileWriter(&files);
        MyUtils::SetCommandRunner(&runner);
        for (int i = 0; i < 8; ++i) config.coinMcids[i] = 3000 + 2 * i;
        for (int i = 0; i < 16; ++i) config.billMcids[i] = i < 14 ? 2000 + 2 * i : 0;
        std::copy(drvcfg::kBrexaV6Codes.begin(), drvcfg::kBrexaV6Codes.end(), config.codes);
        config.settings.coinWays[0] = 255;
        config.settings.hopper1Capacity = 1000;
        config.settings.hopper1Way = 2;
        config.settings.setting = 100;
        config.settings.settingByte = 208;
        config.settings.holdInEscrow = 1;
        config.settings.coinEnabled[0] = 1;
    }
    ~BrexaV6DriverTest() override
    {
        BrexaV6Destroy(driver);
        MyUtils::SetCommandRunner(nullptr);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    void Create(const std::string& port = {})
    {
        drvcfg::SetName(config.port, port.empty() ? pty.Path() : port);
        driver = BrexaV6Create(&config);
        ASSERT_NE(driver, nullptr);
    }
    void Connected()
    {
        Create();
        ASSERT_EQ(events.WaitFor(kCommOk).code, kCommOk) << "never connected";
        ASSERT_TRUE(WaitFor([&] { return board.Configured(); })) << "no CMD_INIT";
    }
    bool Wrote(const std::string& name, const std::string& text) const
    {
        for (const std::string& w : files.Writes())
            if (w.size() >= name.size() + text.size() + 2 &&
                w.compare(w.size() - name.size() - text.size() - 1, std::string::npos, name + "|" + text) == 0)
                return true;
        return false;
    }
    // The questions for the version the board was asked (a silent board still takes them): a
    // connection attempt on a fixed port asks three times.
    int VersionQuestions() const { return board.Count(CMD_GET_VERSION); }
    std::vector<uint8_t> Commands() const
    {
        std::vector<uint8_t> out;
        for (const auto& r : board.Requests()) out.push_back(r.cmd);
        return out;
    }

    drvcommon::ScopedTimeScale scale{5};
    PtyOnly ptyOnly{true};
    stationtest::CapturedLog log;
    stationtest::RecordingEventSink events;
    MyUtils::RecordingStatusFileWriter files;
    ScriptRunner runner;
    drvpeers::BrexaV6Peer board;
    stationtest::PtyPeer pty{board};
    drvcfg::BrexaV6Config config;
    BoardContext* driver = nullptr;
};

TEST_F(BrexaV6DriverTest, ConfiguresTakesACoinAndPaysCoinByCoin)
{
    Connected();
    EXPECT_EQ(board.InitData(), InitData(config.settings)) << "CMD_INIT carries the configuration";
    ASSERT_TRUE(WaitFor([&] { return Wrote("coin.version", "v5, proto: 3"); })) << "no version";
    board.InsertCoin(1);
    EXPECT_EQ(events.WaitFor(kCoin).data1, 3000);
    ASSERT_EQ(HopperPay(driver, 1, 3), 0);
    EXPECT_EQ(events.WaitFor(kPaying).data2, 3);
    ASSERT_EQ(events.WaitFor(kPayDone).code, kPayDone);
    ASSERT_EQ(events.WaitFor(kPaid, 3).code, kPaid);
    EXPECT_EQ(board.Paid(1), 3);
    EXPECT_EQ(GetHopperCoinsPaid(driver, 1), 3);
    ASSERT_EQ(IncrementCounter(driver, 2, 5), 0);
    EXPECT_TRUE(WaitFor([&] { return board.CounterPulses(2) == 5; }));
    board.SetDoors(0x13);
    EXPECT_TRUE(WaitFor([&] { return GetDoorSwitches(driver) == 0x03 && GetAuxSwitch(driver) == 1; }));
    EXPECT_EQ(events.Count(kPaid), 3u) << "one event per coin";
}

TEST_F(BrexaV6DriverTest, QueuedRequestsTakeFourStepsOfFive)
{
    drvcommon::ScopedTimeScale unscaled{1};   // the thread's first half second leaves room to queue
    Create();
    for (int i = 0; i < 6; ++i) ASSERT_EQ(ClearCounter(driver, static_cast<uint8_t>(i)), 0);
    ASSERT_TRUE(WaitFor([&] { return Commands().size() >= 10; }));
    const std::vector<uint8_t> c = Commands();
    // The connection's question for the version (the board answers: it is there), four requests,
    // the status poll (a power-up: the board asks for CMD_INIT), CMD_INIT, the last two requests,
    // then the version request the connect state queued.
    const std::vector<uint8_t> expected = {0x01, 0x51, 0x51, 0x51, 0x51, 0x11, 0xE0, 0x51, 0x51, 0x01};
    EXPECT_EQ(std::vector<uint8_t>(c.begin(), c.begin() + 10), expected);
}

TEST_F(BrexaV6DriverTest, SilentBoardIsFlushedLostAndFoundAgain)
{
    Connected();
    pty.SetSilent(true);
    ASSERT_EQ(events.WaitFor(kCommLost).code, kCommLost);
    EXPECT_EQ(log.Count("Communication BAD, FLUSHING"), 1);
    for (const char* file : {"coin.status", "switches.status", "buttons.status", "counters.status"})
        EXPECT_TRUE(WaitFor([&] { return Wrote(file, "ERROR"); }))
            << file << ": what sits behind a lost board is not OK";
    // While the board stays silent the open port is no connection: no OK in between.
    const int asked = VersionQuestions();
    ASSERT_TRUE(WaitFor([&] { return VersionQuestions() >= asked + 9; })) << "three more connection attempts";
    EXPECT_EQ(events.Count(kCommOk), 1u) << "only the first connection";
    EXPECT_EQ(log.Count("Communication OK!"), 0);
    pty.SetSilent(false);
    const size_t lost = events.Count(kCommLost);
    ASSERT_EQ(events.WaitFor(kCommOk, 2).code, kCommOk);
    EXPECT_TRUE(WaitFor([&] { return log.Count("Communication OK!") >= 1; }));
    EXPECT_LE(events.Count(kCommLost), lost + 1);
}

// A board on a fixed port that never answers is not connected by opening its port: one error after
// the start-up wait, the status files of everything behind it ERROR, and no "OK" until it answers.
TEST_F(BrexaV6DriverTest, SilentBoardOnAFixedPortIsLostUntilItAnswers)
{
    pty.SetSilent(true);
    Create();
    ASSERT_EQ(events.WaitFor(kCommLost).code, kCommLost);
    for (const char* file : {"coin.status", "hopper.status", "switches.status", "buttons.status", "counters.status"})
        EXPECT_TRUE(WaitFor([&] { return Wrote(file, "ERROR"); })) << file;
    // Several more connection attempts (a second each, scaled), each opening the port and asking.
    const int asked = VersionQuestions();
    ASSERT_TRUE(WaitFor([&] { return VersionQuestions() >= asked + 9; })) << "three more connection attempts";
    EXPECT_EQ(events.Count(kCommOk), 0u) << "an open port alone is no board";
    EXPECT_EQ(events.Count(kCommLost), 1u);
    EXPECT_EQ(log.Count("Communication OK!"), 0);
    EXPECT_EQ(log.Count("BrexaV6: Connecting with DEVICE only on port"), 1) << "said once, not every second";
    EXPECT_FALSE(Wrote("counters.status", "OK"));

    pty.SetSilent(false);
    ASSERT_EQ(events.WaitFor(kCommOk).code, kCommOk);
    EXPECT_TRUE(WaitFor([&] { return Wrote("counters.status", "OK") && Wrote("switches.status", "OK"); }));
    EXPECT_TRUE(WaitFor([&] { return log.Count("Communication OK!") == 1; })) << "the board found is said once";
    EXPECT_TRUE(WaitFor([&] { return board.Configured(); })) << "and then configured";
}

TEST_F(BrexaV6DriverTest, MissingFromTheStartIsReportedOnce)
{
    stationtest::PtyCandidates none;
    Create("AUTO");
    EXPECT_TRUE(Wrote("coin.status", "PORT FAILED"));
    EXPECT_TRUE(Wrote("buttons.port", "AUTO"));
    ASSERT_EQ(events.WaitFor(kCommLost).code, kCommLost);
    // Eight more attempts (a second each, scaled): still one error.
    const int before = log.Count("DID NOT FIND DEVICE");
    ASSERT_TRUE(WaitFor([&] { return log.Count("DID NOT FIND DEVICE") >= before + 8; }));
    EXPECT_EQ(events.Count(kCommLost), 1u);
    EXPECT_EQ(events.Count(kCommOk), 0u);
}

TEST_F(BrexaV6DriverTest, AutoFindsTheBoardOnTheFifthCandidate)
{
    NoiseDevice noise;
    std::vector<std::unique_ptr<stationtest::PtyPeer>> others;
    std::vector<std::string> ports;
    for (int i = 0; i < 4; ++i) {
        others.push_back(std::make_unique<stationtest::PtyPeer>(noise));
        ports.push_back(others.back()->Path());
    }
    ports.push_back(pty.Path());
    stationtest::PtyCandidates candidates(ports);
    Create("auto");
    EXPECT_TRUE(Wrote("coin.port", "A:" + pty.Path()));
    EXPECT_TRUE(Wrote("switches.port", "A:" + pty.Path()));
    EXPECT_EQ(log.Count("- NO DEVICE"), 4);
    EXPECT_EQ(board.Count(CMD_INIT), 1) << "found with CMD_INIT";
    EXPECT_EQ(events.WaitFor(kCommOk).code, kCommOk);
}

TEST_F(BrexaV6DriverTest, BusyRequestIsSentAgainThreeTimesThenDropped)
{
    Connected();
    // The connection's question and the version request the connect state queued.
    ASSERT_TRUE(WaitFor([&] { return board.Count(CMD_GET_VERSION) == 2; }));
    board.BusyNext(100);
    ASSERT_EQ(EnableCoinAcceptor(driver), 0);
    ASSERT_TRUE(WaitFor([&] { return log.Count("skipping command (CMD_COIN_ACC_ENABLE reason:RES_BUSY") == 1; }));
    EXPECT_EQ(board.Count(0xBF), 4);
    // Sent again each time with a fresh sequence number.
    std::vector<uint8_t> seqs;
    for (const auto& r : board.Requests())
        if (r.cmd == 0xBF) seqs.push_back(r.seq);
    EXPECT_EQ(std::set<uint8_t>(seqs.begin(), seqs.end()).size(), 4u);
    board.BusyNext(0);
    ASSERT_EQ(DisableCoinAcceptor(driver), 0);
    EXPECT_TRUE(WaitFor([&] { return board.Count(0xAC) == 1; }));
}

TEST_F(BrexaV6DriverTest, GettersAnswerWhileTheBoardIgnoresCmdInit)
{
    Connected();
    ASSERT_TRUE(WaitFor([&] { return GetBoardTemperature(driver) == 23.5; })) << "no status answer";
    board.IgnoreInit(true);
    const int inits = board.Count(CMD_INIT);
    board.PowerUp();
    ASSERT_TRUE(WaitFor([&] { return board.Count(CMD_INIT) > inits; })) << "no CMD_INIT after the power-up";
    // The driver thread is inside its exchange now; the status lock is free.
    EXPECT_EQ(IsBoardConnected(driver), 1);
    EXPECT_EQ(GetHopperCoinsPaid(driver, 1), 0);
    EXPECT_EQ(GetBoardTemperature(driver), 23.5);
}

class BrexaV6UpgradeTest : public BrexaV6DriverTest {
protected:
    void Image(const std::string& content, const std::string& digest)
    {
        std::ofstream(dir / "BrexaV6.0.hex") << content;
        if (!digest.empty()) std::ofstream(dir / "BrexaV6.0.hex.sha256") << digest << "  BrexaV6.0.hex\n";
        drvcfg::SetName(config.firmware, dir / "BrexaV6.0.hex");
    }
    bool ImageThere() const { return ::access((dir / "BrexaV6.0.hex").c_str(), F_OK) == 0; }
    stationtest::TempDir dir{"brexav6"};
    PtyOnly realPorts{false};
};

// SHA-256 of "image".
const std::string kDigest = "6105d6cc76af400325e94d588ce511be5bfdbb73b437dc51eca43917d7a43e3d";

TEST_F(BrexaV6UpgradeTest, Table)
{
    ::setenv("HOME_DIR", dir.path().c_str(), 1);
    struct Case {
        const char* what;
        bool image;
        std::string digest;
        std::deque<int> results;
        size_t runs;
        bool removed;
    };
    const Case cases[] = {
        {"no image", false, "", {}, 0, false},
        {"digest missing", true, "", {}, 0, false},
        {"digest wrong", true, std::string(64, '0'), {}, 0, false},
        {"script succeeds", true, kDigest, {0}, 1, true},
        {"script fails once", true, kDigest, {1, 0}, 2, true},
        {"script fails twice", true, kDigest, {1, 1}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir / "BrexaV6.0.hex");
        std::filesystem::remove(dir / "BrexaV6.0.hex.sha256");
        drvcfg::SetName(config.firmware, dir / "BrexaV6.0.hex");
        if (c.image) Image("image", c.digest);
        runner.Clear();
        runner.results = c.results;
        const int reboots = board.Count(CMD_REBOOT);
        const int skips = log.Count("Skipping upgrade.");
        Create();
        const std::vector<std::string> scripts = runner.Scripts();
        ASSERT_EQ(scripts.size(), c.runs);
        const std::string head = dir.path() + "/upgradeBRXv6Firmware.sh " + (dir / "BrexaV6.0.hex") + " " + pty.Path();
        if (c.runs >= 1) {
            EXPECT_EQ(scripts[0], head + " 2 quiet");
        }
        if (c.runs == 2) {
            EXPECT_EQ(scripts[1], head + " 130");
            EXPECT_EQ(board.Count(CMD_REBOOT), reboots + 1);
            for (const auto& r : board.Requests()) {
                if (r.cmd == CMD_REBOOT) {
                    EXPECT_EQ(r.data, (std::vector<uint8_t>{1}));
                }
            }
        }
        if (c.image) {
            EXPECT_EQ(ImageThere(), !c.removed);
        }
        EXPECT_EQ(log.Count("Skipping upgrade.") - skips, c.image ? 0 : 1);
        BrexaV6Destroy(driver);
        driver = nullptr;
    }
    ::unsetenv("HOME_DIR");
}

TEST_F(BrexaV6UpgradeTest, NoScriptWithPseudoTerminalsOnly)
{
    PtyOnly only{true};
    Image("image", kDigest);
    Create();
    EXPECT_TRUE(runner.Scripts().empty());
    EXPECT_TRUE(ImageThere());
}

} // namespace
