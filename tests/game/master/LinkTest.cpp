// The link thread against the simulator: creation, polling with the one-shot flags, door actions,
// reply hold-back, losing and regaining the master, and the command queue's tries and limits.
// Most tests step the link's clock by hand, so every poll and every try happens when the test
// says so.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LinkTestSupport.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/platform/TimeSource.h"
#include "game/master/MasterGameState.h"
#include "game/master/MasterLinkClient.h"
#include "support/fwk/BareApp.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"

namespace {

using namespace mastertest;
using stationtest::MasterSim;

class Link : public ::testing::Test {
protected:
    void SetUp() override { ResetSim(); }
};

TEST_F(Link, CreateRefusesANullHostAndPrivilegedPorts)
{
    struct Case {
        const char* host;
        int port;
        bool made;
    };
    const Case cases[] = {{nullptr, 6600, false}, {"127.0.0.1", 1023, false}, {"127.0.0.1", 0, false},
                          {"127.0.0.1", 1024, true}};
    for (const auto& c : cases) {
        for (bool guard : {false, true}) {
            MasterLinkClient* link = whclient_Create(c.host, c.port, guard);
            EXPECT_EQ(link != nullptr, c.made) << (c.host ? c.host : "null") << ":" << c.port;
            whclient_Destroy(link);   // stops and joins both threads
        }
    }
}

TEST_F(Link, PollsTheGameStateOnItsOwnAndCopiesTheAnswer)
{
    Sim().Control("set_items", R"([{"0": 23, "2": 4711, "6": 40, "21": 3, "43": [5, 6, 7]}])");
    Sim().Control("set_u64", "[38, 39, 5000000000]");
    Sim().Control("set_cylinder", "[[20, 17, 3, 4, 300, 0, 0, 8, 9, 258]]");
    LinkPtr link = ConnectedLink();
    ASSERT_TRUE(WaitFor([&] { return whclient_GetGameId(link.get()) == 4711; }));
    EXPECT_EQ(whclient_GetPhase(link.get()), 23);
    EXPECT_EQ(whclient_GetTimeBarPercent(link.get()), 40);
    EXPECT_EQ(whclient_GetPhaseDetail(link.get()), 3);
    EXPECT_EQ(whclient_GetJackpotPot(link.get(), 3), 5000000000ull);
    EXPECT_EQ(whclient_GetReplyItemCount(link.get()), 45);
    EXPECT_EQ(whclient_GetState(link.get()), &whclient_StatePoll);
    std::vector<int> list;
    EXPECT_EQ(whclient_GetStateList(link.get(), list, 2), 0);
    EXPECT_EQ(list, (std::vector<int>{5, 6}));
    EXPECT_EQ(whclient_GetStateList(link.get(), list, 0), 0);
    EXPECT_EQ(list.size(), 3u);

    // The cylinder is polled only while asked for.
    EXPECT_TRUE(Sim().Calls("GetCylinderState").empty());
    EXPECT_EQ(whclient_GetCylinderSpins(link.get()), 0) << "its default";
    whclient_SetCylinderPollInterval(link.get(), 200);
    ASSERT_TRUE(WaitFor([&] { return whclient_GetCylinderSpins(link.get()) == 300; }));
    EXPECT_TRUE(whclient_IsBallRotating(link.get()));
    EXPECT_TRUE(whclient_IsCoverOpen(link.get()));
    EXPECT_FALSE(whclient_IsBlowOn(link.get()));
    EXPECT_EQ(whclient_GetCylinderWinNumber(link.get()), 17);
    EXPECT_EQ(whclient_GetCylinderSlot(link.get()), 8);
    EXPECT_EQ(whclient_GetCylinderMSpeed(link.get()), 9);
    EXPECT_EQ(whclient_GetCylinderSerial(link.get()), 2) << "low 8 bits of 258";
    // The same answer as one copy (what a panel shows all of at once).
    MasterCylinderState cylinder;
    ASSERT_TRUE(whclient_GetCylinderState(link.get(), cylinder));
    EXPECT_EQ(cylinder.spins, 300);
    EXPECT_EQ(cylinder.winNumber, 17);
    EXPECT_EQ(cylinder.slot, 8);
    EXPECT_EQ(cylinder.motorSpeed, 9);
    EXPECT_EQ(cylinder.serial, 2);
}

// Counts the door actions the link posts.
class DoorActions {
public:
    explicit DoorActions(stationtest::BareApp& app) : mApp(app)
    {
        for (const char* name : {"doorOpenCoupola", "doorCloseCoupola", "doorOpenBig", "doorCloseBig",
                                 "doorOpenSmall", "doorCloseSmall", "doorOpenLogic", "doorCloseLogic"})
            app.AddActionListener(name,
                                  new wsfwk_sdl2::TahLambda([this](const std::string& n, void*) { ++mCounts[n]; }),
                                  wsfwk_sdl2::AHT_MAIN);
    }
    std::map<std::string, int> Take()
    {
        mApp.ProcessPostedActions();
        mApp.ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        auto counts = mCounts;
        mCounts.clear();
        return counts;
    }

private:
    stationtest::BareApp& mApp;
    std::map<std::string, int> mCounts;
};

// A link on a clock the test steps by hand.
class ManualClockLink : public Link {
protected:
    void SetUp() override
    {
        Link::SetUp();
        MyUtils::SetTimeSource(&clock);
    }
    void TearDown() override
    {
        link.reset();
        MyUtils::SetTimeSource(nullptr);
    }

    // Moves the clock on and waits (real time) until the link shows the effect.
    void Step(uint32_t ms, const std::function<bool()>& effect, const std::string& what)
    {
        clock.Advance(ms);
        ASSERT_TRUE(WaitFor(effect)) << what;
    }

    // Starts the link and steps it into its poll state with a first good answer.
    void Connect()
    {
        link = MakeLink(Sim().GamePort());
        Step(101, [&] { return whclient_GetState(link.get()) == &whclient_StatePoll; }, "connect");
        // The connect state's period (2 s) still runs before the poll state's first turn.
        Step(2001, [&] { return whclient_IsConnected(link.get()); }, "first poll");
    }

    // Lets the master answer with this phase and these doors, and steps the clock to the next
    // game-state poll; returns once the link has handled the answer completely (each answer has
    // a length of its own, and the link stores the length last).
    void PollWith(int phase, int doors = 0)
    {
        length = length >= 13 ? 8 : length + 1;
        std::string reply = "[[" + std::to_string(phase) + ", 0, 1, -1, 0, 0, 100, " + std::to_string(doors);
        for (int i = 8; i < length; ++i)
            reply += ", 0";
        Sim().Control("set_reply", reply + "]]");
        Step(251, [&] { return whclient_GetReplyItemCount(link.get()) == length; },
             "poll with phase " + std::to_string(phase));
    }

    size_t Probes(int64_t since)
    {
        size_t n = 0;
        for (const auto& c : Sim().Calls("GetGameState", since))
            n += c.params == "[]";
        return n;
    }

    MyUtils::ManualTimeSource clock;
    LinkPtr link{nullptr, &whclient_Destroy};
    int length = 8;
};

TEST_F(ManualClockLink, FlagsGoOutWithOnePollThenZero)
{
    Connect();
    struct Case {
        bool credit, bet;
        const char* sent;
    };
    const Case cases[] = {{false, true, "[1]"}, {true, false, "[2]"}, {true, true, "[3]"}, {false, false, "[0]"}};
    for (const auto& c : cases) {
        if (c.credit)
            whclient_SetCreditChangedFlag(link.get());
        if (c.bet)
            whclient_SetBetChangedFlag(link.get());
        const int64_t since = Sim().LastSeq();
        PollWith(22);
        PollWith(22);
        const auto polls = Sim().Calls("GetGameState", since);
        ASSERT_EQ(polls.size(), 2u);
        EXPECT_EQ(polls[0].params, c.sent);
        EXPECT_EQ(polls[1].params, "[0]") << "after " << c.sent;
    }
}

TEST_F(ManualClockLink, EachDoorChangeSeenByAPollPostsOneAction)
{
    stationtest::BareApp app;
    DoorActions actions(app);
    Connect();
    PollWith(22, 0);
    actions.Take();

    PollWith(81, 5);   // cupola and small door open
    EXPECT_EQ(actions.Take(), (std::map<std::string, int>{{"doorOpenCoupola", 1}, {"doorOpenSmall", 1}}));

    // Opened and closed again between two polls: nothing to report.
    Sim().Control("set_reply", "[[81, 0, 1, -1, 0, 0, 100, 13]]");
    PollWith(81, 5);
    EXPECT_TRUE(actions.Take().empty());

    PollWith(81, 8);   // cupola and small closed, logic open
    EXPECT_EQ(actions.Take(), (std::map<std::string, int>{
                                  {"doorCloseCoupola", 1}, {"doorCloseSmall", 1}, {"doorOpenLogic", 1}}));
    PollWith(22, 0);
    EXPECT_EQ(actions.Take(), (std::map<std::string, int>{{"doorCloseLogic", 1}}));
    link.reset();   // before the application goes
}

TEST_F(ManualClockLink, ReplyHoldBackAppliesRepliesInOrderOnceOldEnough)
{
    Connect();
    whclient_SetReplyDelay(link.get(), 500);
    PollWith(21);   // t
    PollWith(22);   // t + 251
    EXPECT_EQ(whclient_GetPhase(link.get()), 10) << "both replies are held back";
    PollWith(23);   // t + 502: the first reply is old enough, the second not yet
    EXPECT_EQ(whclient_GetPhase(link.get()), 21);
    PollWith(23);   // t + 753
    EXPECT_EQ(whclient_GetPhase(link.get()), 22);
    PollWith(23);
    EXPECT_EQ(whclient_GetPhase(link.get()), 23);
}

TEST_F(ManualClockLink, SilenceMeansPhase71AndTheEleventhGoodProbeReconnects)
{
    Connect();
    PollWith(23);
    ASSERT_EQ(whclient_GetPhase(link.get()), 23);

    // The master answers with faults only: after more than 5 s without an answer the link drops.
    Sim().Control("fault", R"(["GetGameState", -1])");
    const int64_t failing = Sim().LastSeq();
    Step(5001, [&] { return whclient_GetState(link.get()) == &whclient_StateReconnect; }, "link dropped");
    EXPECT_EQ(Sim().Calls("GetGameState", failing).size(), 1u);
    Step(52, [&] { return whclient_GetPhase(link.get()) == 71; }, "reconnect state entered");
    EXPECT_FALSE(whclient_IsConnected(link.get()));

    Sim().Control("clear_faults");
    const int64_t since = Sim().LastSeq();
    // The first probe comes 5 s later; then one every 200 ms while they succeed.
    Step(5001, [&] { return Probes(since) == 1; }, "probe 1");
    for (size_t n = 2; n <= 5; ++n)
        Step(201, [&] { return Probes(since) == n; }, "good probe " + std::to_string(n));
    // One bad answer starts the count again and waits 5 s.
    Sim().Control("fault", R"(["GetGameState", 1])");
    Step(201, [&] { return Probes(since) == 6; }, "failed probe");
    const int64_t again = Sim().LastSeq();
    Step(5001, [&] { return Probes(again) == 1; }, "probe after the failure");
    for (size_t n = 2; n <= 10; ++n) {
        Step(201, [&] { return Probes(again) == n; }, "good probe " + std::to_string(n));
        EXPECT_FALSE(whclient_IsConnected(link.get())) << "after good probe " << n;
        EXPECT_EQ(whclient_GetPhase(link.get()), 71) << "a probe's answer is not applied";
    }
    Step(201, [&] {
        return whclient_IsConnected(link.get()) && whclient_GetState(link.get()) == &whclient_StatePoll;
    }, "eleventh good probe");
    // The poll state's first answer replaces phase 71.
    Step(52, [&] { return whclient_GetPhase(link.get()) == 23; }, "first poll after reconnecting");
}

TEST_F(ManualClockLink, UnusableAnswersAreNoAnswersLoggedOncePerChange)
{
    stationtest::CapturedLog log;
    Connect();
    PollWith(30);
    ASSERT_EQ(whclient_GetWinNumber(link.get()), -1);
    const int64_t since = Sim().LastSeq();
    auto polls = [&](size_t n) { return [&, n] { return Sim().Calls("GetGameState", since).size() == n; }; };

    // Three items during the spin: the winning number is missing, which is no number 0.
    Sim().Control("set_reply", "[[30, 0, 1]]");
    Step(251, polls(1), "short reply 1");
    Step(251, polls(2), "short reply 2");
    // The phase as a text: another fault, logged once more.
    Sim().Control("set_reply", R"([["40", 0, 1, 17]])");
    Step(251, polls(3), "phase as a text");
    Step(251, polls(4), "phase as a text again");
    ASSERT_TRUE(WaitFor([&] { return log.Count("item 0 is a string") == 1; })) << "the last answer handled";
    EXPECT_EQ(whclient_GetWinNumber(link.get()), -1);
    EXPECT_EQ(whclient_GetPhase(link.get()), 30);
    EXPECT_EQ(log.Count("GetGameState answer not usable (3 items): taken as no answer"), 1);
    EXPECT_EQ(log.Count("GetGameState answer not usable (item 0 is a string): taken as no answer"), 1);
    EXPECT_TRUE(whclient_IsConnected(link.get())) << "a few bad answers are a few lost polls";

    // More than 5 s of nothing but bad answers is a silent master.
    Step(4000, [&] { return whclient_GetState(link.get()) == &whclient_StateReconnect; }, "link dropped");
    Step(52, [&] { return whclient_GetPhase(link.get()) == 71; }, "reconnect state entered");
    EXPECT_FALSE(whclient_IsConnected(link.get()));
    // A probe answered that way is a failed probe: the eleven good ones in a row start after it.
    const int64_t probing = Sim().LastSeq();
    Step(5001, [&] { return Probes(probing) == 1; }, "unusable probe");
    Sim().Control("set_reply", "[null]");
    const int64_t good = Sim().LastSeq();
    Step(5001, [&] { return Probes(good) == 1; }, "good probe 1");
    for (size_t n = 2; n <= 10; ++n) {
        Step(201, [&] { return Probes(good) == n; }, "good probe " + std::to_string(n));
        EXPECT_FALSE(whclient_IsConnected(link.get())) << "after good probe " << n;
    }
    Step(201, [&] { return whclient_IsConnected(link.get()); }, "eleventh good probe");
}

TEST_F(ManualClockLink, ALinkThatPollsNothingNeverFallsSilentAndStillSendsCommands)
{
    link = MakeLink(Sim().GamePort());
    whclient_SetPollInterval(link.get(), 0);
    const int64_t since = Sim().LastSeq();
    Step(101, [&] { return whclient_GetState(link.get()) == &whclient_StatePoll; }, "connect");
    ASSERT_EQ(whclient_GameStart(link.get()), 0);
    Step(2001, [&] { return whclient_GetState(link.get()) == &whclient_StateCommandQueue; }, "to the queue");
    Step(101, [&] { return !Sim().Calls("GameStart", since).empty(); }, "command sent");
    ASSERT_TRUE(WaitFor([&] { return whclient_GetState(link.get()) == &whclient_StatePoll; }));

    // Six silent seconds later the link is still polling (it would be reconnecting otherwise).
    ASSERT_EQ(whclient_ResumeSA(link.get()), 0);
    Step(6000, [&] { return whclient_GetState(link.get()) != &whclient_StatePoll; }, "next turn");
    EXPECT_EQ(whclient_GetState(link.get()), &whclient_StateCommandQueue);
    Step(101, [&] { return !Sim().Calls("ResumeSA", since).empty(); }, "second command sent");
    EXPECT_TRUE(Sim().Calls("GetGameState", since).empty());
    EXPECT_FALSE(whclient_IsConnected(link.get()));
    EXPECT_NE(whclient_GetPhase(link.get()), 71);
}

TEST_F(ManualClockLink, ACommandStillFailingAfter3SecondsIsGivenUp)
{
    stationtest::CapturedLog log;
    Connect();
    Sim().Control("fault", R"(["RunScriptDetach", -1])");
    const int64_t since = Sim().LastSeq();
    ASSERT_EQ(whclient_RunScriptDetach(link.get(), "/WheelHost/send_sms.sh"), 0);
    ASSERT_EQ(whclient_ResumeSA(link.get()), 0);
    Step(52, [&] { return whclient_GetState(link.get()) == &whclient_StateCommandQueue; }, "to the queue");
    Step(101, [&] { return Sim().Calls("RunScriptDetach", since).size() == 1; }, "try 1");
    Step(101, [&] { return Sim().Calls("RunScriptDetach", since).size() == 2; }, "try 2");
    // More than 3 s since the command turn began: the next failure gives the command up. That is
    // the third try's, or the second's when the link handled its answer only after the clock moved
    // (the simulator records a call before the link reads the answer: the test cannot see when).
    // Given up, the command leaves the queue and the link goes back to its poll state. In the
    // second case the poll state's first turn is due at once: it polls and, with ResumeSA queued,
    // hands over to the command state again within one call, too soon for a look to be sure to
    // see it. So the poll state is not looked for here; its poll is read from the simulator's log
    // below.
    Step(3000, [&] {
        const MasterLinkState state = whclient_GetState(link.get());
        return whclient_GetQueueLength(link.get()) == 1 &&
               (state == &whclient_StatePoll || state == &whclient_StateCommandQueue);
    }, "given up");
    const size_t tries = Sim().Calls("RunScriptDetach", since).size();
    EXPECT_TRUE(tries == 2 || tries == 3) << tries << " tries";
    // Logged by its name only: the call carries the access code.
    EXPECT_EQ(log.Count("whclient: command 'RunScriptDetach' failed."), 1);
    EXPECT_EQ(log.Count("p7rw3qzt"), 0);
    EXPECT_EQ(log.Count("send_sms"), 0);
    // The next command follows after a poll turn (the command state's period, 100 ms, runs out
    // before the poll state's first turn). When the link handled the last failure late, its poll
    // turn is already due and the command may go out within the first step: the command state is
    // then passed through unseen, so the order is read from the simulator's log.
    const auto lastTry = Sim().Calls("RunScriptDetach", since).back().seq;
    Step(101, [&] {
        return whclient_GetState(link.get()) == &whclient_StateCommandQueue ||
               Sim().Calls("ResumeSA", since).size() == 1;
    }, "next command");
    Step(101, [&] { return Sim().Calls("ResumeSA", since).size() == 1; }, "ResumeSA sent");
    const auto resumed = Sim().Calls("ResumeSA", since).front().seq;
    const auto polls = Sim().Calls("GetGameState", lastTry);
    ASSERT_FALSE(polls.empty()) << "no poll after the given-up command";
    EXPECT_LT(polls.front().seq, resumed) << "a poll turn comes between the two commands";
}

TEST_F(ManualClockLink, AGivenUpCommandIsFreedByWhicheverLetsGoLast)
{
    Connect();
    std::weak_ptr<MasterCommand> watch;
    std::atomic<int> outcome{-1};
    std::optional<stationtest::WaitingThread> caller;
    // A caller on a thread of its own that waits waitMs (on the link's clock) for a command.
    auto call = [&](uint32_t waitMs) {
        auto command = std::make_shared<MasterCommand>("GameStart");
        watch = command;
        outcome = -1;
        caller.emplace("the caller of SubmitAndWait", [&, command, waitMs]() mutable {
            outcome = int(masterlink::SubmitAndWait(link.get(), command, waitMs, 10));
            command.reset();
        });
        ASSERT_TRUE(WaitFor([&] { return whclient_GetQueueLength(link.get()) == 1; }));
    };

    // The link gives the command up while its caller still waits; then the caller gives up.
    Sim().Control("fault", R"(["GameStart", -1])");
    call(10000);
    Step(52, [&] { return whclient_GetState(link.get()) == &whclient_StateCommandQueue; }, "to the queue");
    const int64_t since = Sim().LastSeq();
    Step(101, [&] { return Sim().Calls("GameStart", since).size() == 1; }, "try 1");
    Step(3001, [&] { return whclient_GetQueueLength(link.get()) == 0; }, "given up by the link");
    EXPECT_FALSE(watch.expired()) << "its caller still holds it";
    EXPECT_EQ(outcome.load(), -1) << "still waiting";
    clock.Advance(7000);
    caller->Join();
    EXPECT_EQ(outcome.load(), int(masterlink::WaitOutcome::TimedOut));
    EXPECT_TRUE(watch.expired());

    // The caller gives up first; the link finishes the command later and lets it go.
    Sim().Control("clear_faults");
    Sim().Control("delay", R"(["GameStart", 0.3, 1])");
    call(0);
    clock.Advance(1);
    caller->Join();
    EXPECT_EQ(outcome.load(), int(masterlink::WaitOutcome::TimedOut));
    EXPECT_FALSE(watch.expired()) << "still queued";
    Step(52, [&] { return whclient_GetState(link.get()) == &whclient_StateCommandQueue; }, "to the queue");
    Step(101, [&] { return watch.expired(); }, "sent and let go");
    EXPECT_EQ(whclient_GetQueueLength(link.get()), 0);
}

TEST_F(ManualClockLink, ACommandThatAlwaysFailsIsTriedFiveTimes)
{
    Connect();
    Sim().Control("fault", R"(["GameStart", -1])");
    const int64_t since = Sim().LastSeq();
    ASSERT_EQ(whclient_GameStart(link.get()), 0);
    ASSERT_EQ(whclient_ResumeSA(link.get()), 0);
    Step(52, [&] { return whclient_GetState(link.get()) == &whclient_StateCommandQueue; }, "to the queue");
    for (size_t n = 1; n <= 5; ++n)
        Step(101, [&] { return Sim().Calls("GameStart", since).size() == n; }, "try " + std::to_string(n));
    // Finished as failed after the fifth try: out of the queue, back to polling.
    ASSERT_TRUE(WaitFor([&] {
        return whclient_GetQueueLength(link.get()) == 1 && whclient_GetState(link.get()) == &whclient_StatePoll;
    }));
    // (the command state's period, 100 ms, runs out before the poll state's first turn)
    Step(101, [&] { return whclient_GetState(link.get()) == &whclient_StateCommandQueue; }, "next command");
    Step(101, [&] { return Sim().Calls("ResumeSA", since).size() == 1; }, "ResumeSA sent");
    EXPECT_EQ(Sim().Calls("GameStart", since).size(), 5u);
}

// A command whose tries all failed, or that was given up, is no answer: a master that answers
// nothing falls silent after 5 s however many commands the station keeps queueing (the operator
// menu queues one a second while it is open).
TEST_F(ManualClockLink, AFailedCommandIsNoAnswerForTheSilenceTest)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> steps;   // after the command turn began: each step sees one more try
        uint32_t past5s;               // from the command's end to just past 5 s without an answer
    };
    // Five tries 101 ms apart (spent), or two tries and the 3 s limit (given up at the third).
    const Case cases[] = {{"spent", {101, 101, 101, 101, 101}, 4500}, {"given up", {101, 101, 3000}, 1800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSim();
        Connect();
        PollWith(23);   // the last answer
        Sim().Control("fault", R"(["GetGameState", -1])");
        Sim().Control("fault", R"(["GenerateStationEvent", -1])");
        const int64_t since = Sim().LastSeq();
        ASSERT_EQ(whclient_GenerateStationEvent(link.get(), 15, 7), 0);
        Step(52, [&] { return whclient_GetState(link.get()) == &whclient_StateCommandQueue; }, "to the queue");
        for (size_t n = 1; n < c.steps.size(); ++n)
            Step(c.steps[n - 1], [&] { return Sim().Calls("GenerateStationEvent", since).size() >= n; },
                 "try " + std::to_string(n));
        // The last step ends the command (given up at the third try, or at the second when the
        // link read that answer only after the clock moved on).
        Step(c.steps.back(), [&] { return whclient_GetQueueLength(link.get()) == 0; }, "the command finished");
        EXPECT_TRUE(whclient_IsConnected(link.get())) << "less than 5 s without an answer";
        Step(c.past5s, [&] { return whclient_GetState(link.get()) == &whclient_StateReconnect; },
             "the link drops more than 5 s after the master's last answer");
        Step(52, [&] { return !whclient_IsConnected(link.get()); }, "reconnect state entered");
        EXPECT_EQ(whclient_GetPhase(link.get()), 71);
        link.reset();
    }
}

TEST_F(Link, TheHundredAndFirstCommandIsRefused)
{
    // A clock that never moves keeps the link from ever reaching its command turn.
    MyUtils::ManualTimeSource frozen;
    MyUtils::SetTimeSource(&frozen);
    {
        LinkPtr link = MakeLink(Sim().GamePort());
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(whclient_GameStart(link.get()), 0) << i;
        EXPECT_EQ(whclient_GameStart(link.get()), -2);
        EXPECT_EQ(whclient_StartBlow(link.get(), 2000, 255), -2);
        EXPECT_EQ(whclient_RunScript(link.get(), "true", 100), "!Error2!");
        EXPECT_EQ(whclient_PopLogHistory(link.get(), 100), "!Error2!");
        EXPECT_EQ(whclient_GameContinue(link.get(), 1), -2);
        std::string text;
        EXPECT_EQ(whclient_GetParam(link.get(), "X", text), -2);
        EXPECT_EQ(whclient_GetQueueLength(link.get()), 100);
    }
    MyUtils::SetTimeSource(nullptr);
}

TEST_F(ManualClockLink, JackpotCommandsReportAFullQueueWithTheirOwnCode)
{
    Connect();
    // The link is held inside its first command while the queue fills up.
    Sim().Control("delay", R"(["GameStart", 1.5, 1])");
    const int64_t since = Sim().LastSeq();
    ASSERT_EQ(whclient_GameStart(link.get()), 0);
    Step(52, [&] { return whclient_GetState(link.get()) == &whclient_StateCommandQueue; }, "to the queue");
    Step(101, [&] { return Sim().Calls("GameStart", since).size() == 1; }, "command under way");
    for (int i = 0; i < 99; ++i)
        ASSERT_EQ(whclient_PauseSA(link.get()), 0);
    std::string text = "unchanged";
    EXPECT_EQ(whclient_jBet(link.get(), "JP1", "ST1", 5, text), -211);
    EXPECT_EQ(text, "unchanged");
}

} // namespace
