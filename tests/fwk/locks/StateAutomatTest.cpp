/*
 * Drives the state automaton through test doubles and compares what happens with a written trace.
 * The states and the automaton below write each callback into one shared journal; a test pushes
 * states or moves through the history, polls, then takes the journal as text. Pushing or moving
 * only queues a change, and a later poll runs the exit, create and enter callbacks. The timed
 * tests install a manual clock before the states are built and detach it once the automaton is
 * gone. The last test needs no automaton and checks the names and ids of a single state.
 */
#include "support/fwk/EventJournal.h"
#include "support/fwk/FakePlatform.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/locks/TSAState.h"
#include "fwk/locks/TStateAutomat.h"
#include "fwk/locks/TStateAutomatPollTask.h"
#include "fwk/locks/TStateDelay.h"
#include "fwk/core/TTaskMan.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using wsfwk_sdl2::TSAState;
using wsfwk_sdl2::TStateAutomat;

using Journal = stationtest::EventJournal;

// Writes "X+" create, "X>" enter, "X." execute, "X<" exit, "X~" destroy and "X#" deletion.
class RecState : public TSAState {
public:
    RecState(Journal& j, std::string tag, int64_t id = -1) : TSAState(nullptr), mJ(j), mTag(std::move(tag))
    {
        // The name is read from mTag because tag has already been moved from.
        SetId(id, mTag);
    }
    // A state may be deleted by a push, or by the automaton's own destruction, so the journal must
    // outlive the automaton.
    ~RecState() override { mJ.Add(mTag + "#"); }
    int32_t OnCreate() override { return Note("+"); }
    int32_t OnEnter() override { return Note(">"); }
    int32_t OnExit() override { return Note("<"); }
    int32_t OnDestroy() override { return Note("~"); }
    int32_t OnExecute() override
    {
        Note(".");
        // Runs after "." is written, so anything the hook records follows it. An empty function is
        // skipped; calling one would throw.
        if (onExecute)
            onExecute();
        return 0;
    }
    std::function<void()> onExecute;

private:
    int32_t Note(const char* what)
    {
        mJ.Add(mTag + what);
        return 0;
    }
    // Held by reference: every test declares its journal before the automaton that deletes the
    // states.
    Journal& mJ;
    std::string mTag;
};

class TestAutomat : public TStateAutomat {
public:
    explicit TestAutomat(Journal& j) : mJ(j) {}
    int32_t Load(void*) override { return 0; }
    // Each flag is handed back as 0 or 1 by the matching hook below, and 1 means paused, held or
    // refused.
    bool paused = false, holdChange = false, vetoBack = false, vetoForward = false, vetoPush = false;

protected:
    int32_t IsPaused() override { return paused; }
    int32_t BeforeStateChange() override { return holdChange; }
    int32_t BeforeBack() override { return vetoBack; }
    int32_t BeforeForward() override { return vetoForward; }
    int32_t BeforePushState(TSAState*) override { return vetoPush; }
    // Closes the trace of a change: "*" comes after the exit, create and enter marks, and a poll
    // that merely executes writes none.
    void AfterStateChange() override { mJ.Add("*"); }

private:
    Journal& mJ;
};

// Operations: "+X" push X, "L+X" push X locked, "P" poll, "<" back, ">" forward, and the
// switches "pause", "hold", "vback", "vfwd", "vpush" that toggle the automaton's answers.
struct AutomatCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> steps;   // operation, journal afterwards
};

// In the results, 0 is accepted, 1 means a locked push still waits for its poll, and 2 means there
// is nowhere to go or the push was refused. A vetoed back or forward still answers 0; only the
// next poll, which executes instead of changing, shows it. One back is possible after "+A" because
// an unnamed initial state lies before A. In TwoBacksExitBothNewer, B is passed over on the way to
// A and gets a second exit without a new enter. A state cut off by a push lives until the push
// after it, so it can still be exited.
const AutomatCase kAutomatCases[] = {
    {"PushThenExecute", {{"+A", "=0"}, {"P", "A+ A> *"}, {"P", "A."}, {"P", "A."}}},
    {"BackAndForwardEnterWithoutCreate",
     {{"+A", "=0"}, {"P", "A+ A> *"}, {"+B", "=0"}, {"P", "A< B+ B> *"}, {"<", "=0"}, {"P", "B< A> *"},
      {">", "=0"}, {"P", "A< B> *"}}},
    {"TwoBacksExitBothNewer",
     {{"+A", "=0"}, {"P", "A+ A> *"}, {"+B", "=0"}, {"P", "A< B+ B> *"}, {"+C", "=0"}, {"P", "B< C+ C> *"},
      {"<", "=0"}, {"<", "=0"}, {"P", "C< B< A> *"}}},
    {"EndsOfTheHistory", {{"<", "=2"}, {">", "=2"}, {"+A", "=0"}, {">", "=2"}, {"<", "=0"}, {"<", "=2"}}},
    {"VetoedMovesDoNotMove",
     {{"+A", "=0"}, {"P", "A+ A> *"}, {"vback", ""}, {"<", "=0"}, {"P", "A."}, {"+B", "=0"}, {"P", "A< B+ B> *"},
      {"vback", ""}, {"<", "=0"}, {"vfwd", ""}, {">", "=0"}, {"P", "B< A> *"}, {">", "=0"}, {"P", "A."}}},
    {"HeldChangeWaits", {{"+A", "=0"}, {"hold", ""}, {"P", ""}, {"P", ""}, {"hold", ""}, {"P", "A+ A> *"}}},
    {"PausedExecutesNothing", {{"+A", "=0"}, {"P", "A+ A> *"}, {"pause", ""}, {"P", ""}, {"pause", ""}, {"P", "A."}}},
    {"VetoedPushDeletesTheState", {{"vpush", ""}, {"+A", "=2 A#"}, {"vpush", ""}, {"+B", "=0"}}},
    {"PushAfterBackDiscardsAtTheNextPush",
     {{"+A", "=0"}, {"P", "A+ A> *"}, {"+B", "=0"}, {"P", "A< B+ B> *"}, {"<", "=0"}, {"P", "B< A> *"},
      {"+C", "=0"}, {"P", "A< C+ C> *"}, {"+D", "=0 B~ B#"}, {"P", "C< D+ D> *"}}},
    {"LastEnteredLeftTheHistory",
     {{"+A", "=0"}, {"P", "A+ A> *"}, {"+B", "=0"}, {"P", "A< B+ B> *"}, {"<", "=0"}, {"+C", "=0"},
      {"P", "B< C+ C> *"}, {"+D", "=0 B~ B#"}, {"P", "C< D+ D> *"}}},
    {"LockedUntilTheNextChange",
     {{"L+A", "=0"}, {"+B", "=1 B#"}, {"<", "=1"}, {">", "=1"}, {"P", "A+ A> *"}, {"+B", "=0"}}},
};

// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const AutomatCase& c, std::ostream* os)
{
    *os << c.name;
}

class AutomatTraces : public ::testing::TestWithParam<AutomatCase> {};

TEST_P(AutomatTraces, Journal)
{
    Journal j;
    TestAutomat a(j);
    int step = 0;
    for (const auto& [op, expected] : GetParam().steps) {
        // Stays empty for a poll and for the switches, which therefore add no "=" entry to the
        // trace.
        std::optional<int32_t> rc;
        // An operation that matches no branch does nothing, so a new one needs its own branch
        // here.
        if (op == "P")
            a.Poll();
        else if (op == "<")
            rc = a.Back();
        else if (op == ">")
            rc = a.Forward();
        else if (op.rfind("L+", 0) == 0)
            rc = a.PushStateLocked(new RecState(j, op.substr(2)));
        else if (op[0] == '+')
            rc = a.PushState(new RecState(j, op.substr(1)));
        else if (op == "pause")
            a.paused = !a.paused;
        else if (op == "hold")
            a.holdChange = !a.holdChange;
        else if (op == "vback")
            a.vetoBack = !a.vetoBack;
        else if (op == "vfwd")
            a.vetoForward = !a.vetoForward;
        else if (op == "vpush")
            a.vetoPush = !a.vetoPush;
        // The result first, then whatever the operation destroyed.
        if (rc)
            j.events.insert(j.events.begin(), "=" + std::to_string(*rc));
        // Taking the journal also empties it, so each expectation covers its own step alone.
        EXPECT_EQ(j.Take(), expected) << "step " << step << " (" << op << ")";
        ++step;
    }
}

// The case name becomes part of the test name, so it must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Moves, AutomatTraces, ::testing::ValuesIn(kAutomatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StateAutomat, DestructionDestroysEveryStateOnceWithoutExiting)
{
    Journal j;
    {
        TestAutomat a(j);
        a.PushState(new RecState(j, "A"));
        a.Poll();
        a.PushState(new RecState(j, "B"));
        a.Poll();
        a.PushState(new RecState(j, "C"));
        a.Back();
        a.Back();
        a.PushState(new RecState(j, "D"));   // B and C go to the discard list
        // Drops the marks made so far, leaving only those of the destruction.
        j.Take();
    }
    // The history goes first, then the discard list. C and D were never entered or even created,
    // yet they get "~" too, and B, the last one entered, gets no "<".
    EXPECT_EQ(j.Take(), "A~ A# D~ D# C~ C# B~ B#");
}

TEST(StateAutomat, PushFromInsideExecuteTakesEffectOnTheNextPoll)
{
    Journal j;
    TestAutomat a(j);
    auto* first = new RecState(j, "A");
    // The push comes in the middle of a poll, while A is still executing.
    first->onExecute = [&] { a.PushState(new RecState(j, "B")); };
    a.PushState(first);
    a.Poll();
    j.Take();
    a.Poll();
    EXPECT_EQ(j.Take(), "A.");
    // Any further execute of A would push another B.
    first->onExecute = nullptr;
    a.Poll();
    EXPECT_EQ(j.Take(), "A< B+ B> *");
    EXPECT_EQ(a.GetPrevState(), first);
}

TEST(StateAutomat, HistoryKeepsTheHundredNewest)
{
    Journal j;
    TestAutomat a(j);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.PushState(new RecState(j, "S" + std::to_string(i), i % 3)), 0);
    EXPECT_EQ(a.GetHistorySize(), 100u);
    // The initial state takes one of the hundred places, so the hundredth push drops it.
    EXPECT_EQ(j.Take(), "") << "only the unnamed initial state has gone";
    ASSERT_EQ(a.PushState(new RecState(j, "S100", 7)), 0);
    // S0 was never polled: it is destroyed without an exit, and without having been created.
    EXPECT_EQ(j.Take(), "S0~ S0#");
    EXPECT_EQ(a.GetHistorySize(), 100u);
    EXPECT_EQ(a.CountStateId(7, 1), 1);
    EXPECT_EQ(a.CountStateId(0, 6), 2);   // S99 (0), S96 (0) among S100..S95
    // A depth beyond the history counts all of it. Ids 0, 3, ... 99 make 34 states with id 0, less
    // the dropped S0.
    EXPECT_EQ(a.CountStateId(0, 1000), 33);
    // The poll enters the newest and exits nothing that is gone.
    a.Poll();
    EXPECT_EQ(j.Take(), "S100+ S100> *");
}

TEST(StateAutomat, CallbackExceptionsAreReportedAndThePollGoesOn)
{
    struct Throwing : TSAState {
        Throwing() : TSAState(nullptr) {}
        int32_t OnEnter() override { throw std::runtime_error("enter"); }
        // Not derived from std::exception, so the poll has to catch any thrown type.
        int32_t OnExecute() override { throw 5; }
    };
    Journal j;
    TestAutomat a(j);
    a.PushState(new Throwing);
    testing::internal::CaptureStdout();
    a.Poll();
    a.Poll();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "StateAutomat:Poll:OnEnter unhandled exception\nStateAutomat:Poll:OnExecute unhandled exception\n");
    // The change is completed although OnEnter threw.
    EXPECT_EQ(j.Take(), "*");
    // A call that throws is counted like any other.
    EXPECT_EQ(a.GetCurrentState()->GetEnterCount(), 1u);
    EXPECT_EQ(a.GetCurrentState()->GetExecuteCount(), 1u);
}

TEST(StateAutomat, CountersAndTimes)
{
    MyUtils::ManualTimeSource clock(2000);
    // Must come before the first state is built, as a state takes its creation time in the
    // constructor.
    MyUtils::SetTimeSource(&clock);
    Journal j;
    {
        TestAutomat a(j);
        auto* s = new RecState(j, "A");
        EXPECT_EQ(s->GetCreationTime(), 2000u);
        a.PushState(s);
        clock.Advance(40);
        a.Poll();
        a.Poll();
        a.Poll();
        a.PushState(new RecState(j, "B"));
        a.Poll();
        a.Back();
        clock.Advance(60);
        a.Poll();
        // Five polls in all: enter A, execute it twice, enter B, enter A again. The last enter
        // falls at 2000 + 40 + 60 = 2100.
        EXPECT_EQ(s->GetEnterCount(), 2u);
        EXPECT_EQ(s->GetExitCount(), 1u);
        EXPECT_EQ(s->GetExecuteCount(), 2u);
        EXPECT_EQ(s->GetLastEnterTime(), 2100u);
        EXPECT_TRUE(s->IsCreated());
    }
    // The clock is a local variable, so the pointer to it is withdrawn before it goes away, and
    // after the automaton that may read it.
    MyUtils::SetTimeSource(nullptr);
}

TEST(StateAutomat, DelayGoesBackAfterItsTime)
{
    MyUtils::ManualTimeSource clock(10000);
    MyUtils::SetTimeSource(&clock);
    Journal j;
    {
        TestAutomat a(j);
        a.PushState(new RecState(j, "A"));
        a.Poll();
        auto* delay = new wsfwk_sdl2::TStateDelay(&a, 500);
        EXPECT_EQ(delay->GetId(), 1000);
        EXPECT_EQ(delay->GetName(), "wsfwk::WaitForMS");
        a.PushState(delay);
        a.Poll();   // enters the delay at 10000
        j.Take();
        struct Step {
            uint32_t advance;
            const char* journal;
            bool delayCurrent;
        } steps[] = {
            {300, "", true},      // executes, waits
            {200, "", true},      // exactly 500: not more
            {1, "", false},       // more than 500: Back
            {0, "A> *", false},   // the next poll re-enters A without creating it
            {0, "A.", false},
        };
        // The time passed since the enter is 300, 500 and then 501. On the third poll the delay
        // calls Back, which changes the current state at once, while its exit waits for the fourth
        // poll; hence an empty journal with delayCurrent already false.
        for (const auto& s : steps) {
            clock.Advance(s.advance);
            a.Poll();
            EXPECT_EQ(j.Take(), s.journal);
            EXPECT_EQ(a.GetCurrentState() == delay, s.delayCurrent);
        }
        // The delay can still be read here: after Back it stays in the history as the state ahead
        // of A.
        EXPECT_EQ(delay->GetExitCount(), 1u);
    }
    MyUtils::SetTimeSource(nullptr);
}

TEST(StateAutomat, PollTaskRunsOnItsQueue)
{
    MyUtils::ManualTimeSource clock(50000);
    MyUtils::SetTimeSource(&clock);
    Journal j;
    {
        TestAutomat a(j);
        a.PushState(new RecState(j, "A"));
        // Declared after the automaton, so the queue and its task are gone before the automaton
        // they poll.
        wsfwk_sdl2::TTaskMan tasks;
        auto* task = new wsfwk_sdl2::TStateAutomatPollTask(a);
        EXPECT_EQ(task->GetName(), "TStateAutomat::Poll, 300");
        ASSERT_EQ(tasks.AddTask(task, 0), task);
        // No time has passed since the task was added, so it is not due yet.
        tasks.ProcessTask(0);
        EXPECT_EQ(j.Take(), "");
        // One more than the interval of 300; each such step lets the task poll once.
        clock.Advance(301);
        tasks.ProcessTask(0);
        EXPECT_EQ(j.Take(), "A+ A> *");
        clock.Advance(301);
        tasks.ProcessTask(0);
        EXPECT_EQ(j.Take(), "A.");
        tasks.RemoveTask(task, true);
        tasks.ProcessTask(0);
    }
    MyUtils::SetTimeSource(nullptr);
}

TEST(SAState, NamesAndIds)
{
    struct Named : TSAState {
        // The owner is only stored and compared here, so a made-up address will do.
        Named() : TSAState(reinterpret_cast<void*>(0x1234)) {}
        void OnNameChanged(const std::string& oldName, const std::string& newName) override
        {
            changes.push_back(oldName + "->" + newName);
        }
        std::vector<std::string> changes;
    } s;
    EXPECT_EQ(s.GetId(), -1);
    EXPECT_EQ(s.GetName(), "");
    EXPECT_EQ(s.GetOwner(), reinterpret_cast<void*>(0x1234));
    s.SetNamef("Round %d", 7);
    s.SetId(5);   // empty name: the name stays
    EXPECT_EQ(s.GetName(), "Round 7");
    EXPECT_EQ(s.GetId(), 5);
    s.SetIdf(6, "Bets %s", "open");
    EXPECT_EQ(s.GetId(), 6);
    EXPECT_EQ(s.GetName(), "Bets open");
    // One character over the limit for a format.
    const std::string longFormat(2001, 'x');
    s.SetIdf(9, "%s", longFormat.c_str());   // the format itself is short: applies
    EXPECT_EQ(s.GetId(), 9);
    s.SetIdf(10, longFormat.c_str(), 0);     // a format over 2000 characters changes nothing
    s.SetNamef(longFormat.c_str(), 0);
    EXPECT_EQ(s.GetId(), 9);
    // The limit applies to the format, not to the result: the 2001 characters from "%s" are kept
    // whole.
    EXPECT_EQ(s.GetName().size(), 2001u);
    // One for each call that set a new name: "Round 7", "Bets open" and the long one. SetId(5) and
    // the two refused formats report nothing.
    EXPECT_EQ(s.changes.size(), 3u);
    EXPECT_EQ(s.changes[0], "->Round 7");
    EXPECT_EQ(s.changes[1], "Round 7->Bets open");
}

} // namespace
