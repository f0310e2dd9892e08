// The wheel's service commands: each reaches our master simulator as its master call with its
// parameters and is logged as sent; without a wheel or with a full link queue the log says it was
// not sent; other commands go on to the station's own.
#include "app/TRaravizeStandaloneApp.h"
#include "game/master/MasterLink.h"
#include "game/master/RNGData.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Built on first use and shared by the tests of this program part, so calls from earlier tests
// stay recorded. Tests therefore note LastSeq first and look only at what came later.
stationtest::MasterSim& Sim()
{
    static stationtest::MasterSim sim;
    return sim;
}

class WheelApp : public TRaravizeStandaloneApp {
public:
    explicit WheelApp(const std::string& logPath) : TRaravizeStandaloneApp("/nonexistent/backup.chk")
    {
        Open(logPath, nullptr, nullptr, false);
    }
    ~WheelApp() override { Close(); }
    // A null link stands for a station without a wheel. The returned copy of the pointer keeps the
    // link alive while a command uses it.
    std::shared_ptr<MasterLinkClient> GetWheelLink() override { return link; }
    void OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int remaining) override
    {
        if (entry) {
            std::lock_guard<std::mutex> lock(mMutex);
            lines.emplace_back(entry->level, entry->text);
        }
        TRaravizeStandaloneApp::OnWriteLog(entry, remaining);
    }
    // The level of the one line that contains the text; nothing when there is none or more.
    std::optional<int32_t> LevelOf(const std::string& part)
    {
        // Polled before locking, because OnWriteLog needs mMutex itself for entries that arrive
        // during the poll.
        wsfwk_sdl2::TLogManager::Poll();
        std::lock_guard<std::mutex> lock(mMutex);
        std::optional<int32_t> level;
        int n = 0;
        for (const auto& [l, text] : lines)
            if (text.find(part) != std::string::npos) {
                level = l;
                ++n;
            }
        // level holds the last match, so it is given out only when that match was the single one.
        // A line logged twice thus fails a test just as an absent one does.
        return n == 1 ? level : std::nullopt;
    }

    std::shared_ptr<MasterLinkClient> link;
    // Filled under mMutex, so tests read it through LevelOf, which takes the same lock.
    std::vector<std::pair<int32_t, std::string>> lines;

private:
    std::mutex mMutex;
};

// A new link need not be connected yet when MakeMasterLink returns, so tests that expect calls to
// arrive wait here first.
bool WaitConnected(MasterLinkClient* link)
{
    return stationtest::WaitFor([link] { return whclient_IsConnected(link); });
}

// A loopback port nobody listens on (taken from the system, then let go).
int UnusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which makes bind choose a free one; getsockname then reads back which
    // it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname takes the buffer's size from this variable and writes the address length back
    // into it.
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order and has to be turned round for the caller.
    return ntohs(address.sin_port);
}

// Without a value the parameter stays unset, which is different from 0: MOTOR_SPEED is a wheel
// command only when it has one.
DBCommand Command(const std::string& name, std::optional<int64_t> value = std::nullopt)
{
    DBCommand command(name);
    command.from = "BACKOFFICE_1";
    if (value)
        command.SetParamInt(*value);
    return command;
}

class WheelCommands : public ::testing::Test {
protected:
    void SetUp() override { app = std::make_unique<WheelApp>(dir / "wheel.log"); }
    void TearDown() override
    {
        // Lets go of the link while the application is still open. Left to the destructor, it
        // would be released only after Close had run.
        app->link.reset();
        app.reset();
    }
    void Connect()
    {
        app->link = MakeMasterLink("127.0.0.1", Sim().GamePort());
        ASSERT_TRUE(WaitConnected(app->link.get())) << "the link never connected";
    }
    stationtest::TempDir dir;
    std::unique_ptr<WheelApp> app;
};

// Level expected for a line that reports a command as sent; a command that could not be sent is
// logged with LOG_WARN.
constexpr int32_t kCommandLevel = 2561;

TEST_F(WheelCommands, EachReachesTheMasterAndIsLoggedAsSent)
{
    Connect();
    // The speed is cut to 16 bits on its way to the master: 70000 - 65536 = 4464, while the log
    // line keeps the 70000 that was asked for. 1200 fits and arrives unchanged. BLOW and
    // GAME_CONTINUE carry fixed parameters that the command itself does not supply.
    struct Case {
        const char* command;
        std::optional<int64_t> value;
        const char* method;
        const char* params;
        const char* line;
    } cases[] = {
        {"RAISE_DRUM", std::nullopt, "RaiseDrum", "[]", "RAISE_DRUM signal sent to wheelhost."},
        {"BLOW", std::nullopt, "StartBlow", "[2000, 255]", "BLOW signal sent to wheelhost."},
        {"GAME_PAUSE", std::nullopt, "PauseSA", "[]", "GAME_PAUSE signal sent to wheelhost."},
        {"GAME_RESUME", std::nullopt, "ResumeSA", "[]", "GAME_RESUME signal sent to wheelhost."},
        {"GAME_CONTINUE", std::nullopt, "GameContinue", "[2]", "GAME_CONTINUE signal sent to wheelhost."},
        {"GAME_RESET", std::nullopt, "ResetSA", "[]", "GAME_RESET signal sent to wheelhost."},
        {"OPEN_COUPOLA", std::nullopt, "OpenCylinder", "[]", "OPEN_COUPOLA signal sent to wheelhost."},
        {"CLOSE_COUPOLA", std::nullopt, "CloseCylinder", "[]", "CLOSE_COUPOLA signal sent to wheelhost."},
        {"STOP_COUPOLA", std::nullopt, "StopCylinderDoor", "[]", "STOP_COUPOLA signal sent to wheelhost."},
        {"MOTOR_SPEED", 70000, "SetMotorSpeed", "[4464, 255]", "MOTOR_SPEED_70000 signal sent to wheelhost."},
        {"MOTOR_SPEED", 1200, "SetMotorSpeed", "[1200, 255]", "MOTOR_SPEED_1200 signal sent to wheelhost."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Taken before the command so that only its own call is counted; the two MOTOR_SPEED rows
        // use the same method, and the second would otherwise find the first one's call.
        const int64_t since = Sim().LastSeq();
        EXPECT_EQ(app->OnDBCommand(Command(c.command, c.value), app->GetAppId()), 1);
        const auto calls = Sim().WaitForCalls(c.method, 1, since);
        // Has to stop the test on a mismatch, because calls[0] is read next.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].params, c.params);
        EXPECT_EQ(calls[0].access, "") << "no access code";
        EXPECT_EQ(app->LevelOf(c.line), kCommandLevel);
    }
}

TEST_F(WheelCommands, WithoutAWheelNothingIsSaidToBeSent)
{
    // The command is still the wheel's own and returns 1; only the log tells that nothing went
    // out.
    EXPECT_EQ(app->OnDBCommand(Command("RAISE_DRUM"), app->GetAppId()), 1);
    EXPECT_EQ(app->OnDBCommand(Command("MOTOR_SPEED", 300), app->GetAppId()), 1);
    // An empty result is wanted here: no line, or more than one, may claim the signal was sent.
    EXPECT_FALSE(app->LevelOf("RAISE_DRUM signal sent"));
    EXPECT_EQ(app->LevelOf("RAISE_DRUM signal not sent to wheelhost (code -1)."), LOG_WARN);
    EXPECT_EQ(app->LevelOf("MOTOR_SPEED_300 signal not sent to wheelhost (code -1)."), LOG_WARN);
}

TEST_F(WheelCommands, AFullLinkQueueIsReported)
{
    // A link to a port where nobody listens keeps what it is given.
    app->link = MakeMasterLink("127.0.0.1", UnusedPort());
    ASSERT_TRUE(app->link);
    // Each accepted call returns 0 and stays queued, as there is no connection to drain it. The
    // first other answer means the queue is full and ends the loop.
    while (whclient_PauseSA(app->link.get()) == 0) {
    }
    EXPECT_EQ(app->OnDBCommand(Command("OPEN_COUPOLA"), app->GetAppId()), 1);
    // A full queue gives code -2, which sets it apart from the -1 of a station without a wheel.
    EXPECT_EQ(app->LevelOf("OPEN_COUPOLA signal not sent to wheelhost (code -2)."), LOG_WARN);
}

TEST_F(WheelCommands, OtherCommandsGoOnToTheStation)
{
    Connect();
    const int64_t since = Sim().LastSeq();
    // Without its value the motor speed is no wheel command; the station does not know it either.
    EXPECT_EQ(app->OnDBCommand(Command("MOTOR_SPEED"), app->GetAppId()), 0);
    // Command names are case-sensitive, so the lower-case spelling is passed on and the station
    // does not know it either.
    EXPECT_EQ(app->OnDBCommand(Command("raise_drum"), app->GetAppId()), 0);
    // The link keeps its order: once a later command arrived, an earlier one would have too.
    EXPECT_EQ(app->OnDBCommand(Command("GAME_PAUSE"), app->GetAppId()), 1);
    // Waiting for this call makes the two checks below meaningful: without it, an empty list might
    // only mean that a call was still on its way.
    ASSERT_EQ(Sim().WaitForCalls("PauseSA", 1, since).size(), 1u);
    EXPECT_TRUE(Sim().Calls("SetMotorSpeed", since).empty());
    EXPECT_TRUE(Sim().Calls("RaiseDrum", since).empty());
}

} // namespace
