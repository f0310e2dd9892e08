// The game client base: conversions between credits, money and virtual credits; the station
// locks with their actions and the listener; the settings it follows; the credit poll; the bet
// credit shown; and the game-event list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "db/ILangMessageSource.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"

using credit::CreditArray;
using stationtest::ActionLog;
using stationtest::GameTestApp;
using stationtest::TestGameClient;
using Actions = std::vector<std::pair<std::string, int64_t>>;
using Calls = std::vector<std::string>;

namespace {

// Checks the client base against a clock moved by hand, a ledger that records the calls it
// receives and a log of posted actions. SetUp registers the client but does not load it, so a test
// can set parameters or place bets first and then call Load. The app owns the client, and the raw
// pointer is valid only until TearDown. Logs and call lists are drained or cleared between steps,
// so each check sees only what the last step caused.
class GameClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the app and the client exist, so that no time they take comes from the
        // real clock.
        MyUtils::SetTimeSource(&clock);
        app = std::make_unique<GameTestApp>();
        client = new TestGameClient();
        client->Register(app.get(), "GameClient1", nullptr);
    }
    void TearDown() override
    {
        app.reset();   // deletes the client
        // Done last, so the client still has its clock while it is being deleted. The clock is a
        // member of the fixture, so the global pointer must be cleared before the fixture goes.
        MyUtils::SetTimeSource(nullptr);
    }
    void Load() { ASSERT_EQ(client->Load(nullptr), 0); }

    MyUtils::ManualTimeSource clock;
    std::unique_ptr<GameTestApp> app;
    TestGameClient* client = nullptr;
};

// ---------------------------------------------------------------- conversions

struct MoneyCase {
    // The expected credits are money x creditCoefficient / moneyCoefficient, cut to a whole
    // number: 0.29 at 100/3 is 29 / 3 = 9.67 and gives 9.
    int64_t creditCoefficient, moneyCoefficient;
    double money;
    int64_t credits;
};

TEST_F(GameClient, MoneyToCreditsCutsButNeverLosesACentToTheDouble)
{
    Load();
    const MoneyCase cases[] = {
        {1, 1, 7.0, 7},
        {100, 1, 2.999, 299},    // cut, not rounded
        {100, 1, 0.29, 29},      // 0.29 x 100 is 28.999... in a double
        {100, 1, 0.57, 57},
        {100, 1, 1.15, 115},
        {100, 1, 4.35, 435},
        {100, 1, 1234567.89, 123456789},
        {100, 1, -0.5, 0},       // never negative
        {100, 1, 0.0, 0},
        {1, 5, 14.0, 2},         // five money units per credit, cut
        {100, 3, 0.29, 9},
    };
    for (const MoneyCase& c : cases) {
        // Plain truncation would turn 0.29 into 28, and rounding would turn 2.999 into 300. The
        // conversion has to absorb the error of the double and still cut a real fraction.
        client->SetCoefficients(c.creditCoefficient, c.moneyCoefficient);
        EXPECT_EQ(client->MoneyToCredits(c.money), c.credits)
            << c.money << " at " << c.creditCoefficient << "/" << c.moneyCoefficient;
    }
}

TEST_F(GameClient, CreditsToMoneyAndBack)
{
    Load();
    client->SetCoefficients(100, 1);
    EXPECT_DOUBLE_EQ(client->CreditsToMoney(250), 2.5);
    // Negative credits keep their sign in this direction, whereas MoneyToCredits gives 0 for
    // negative money.
    EXPECT_DOUBLE_EQ(client->CreditsToMoney(-250), -2.5);
    // Every cent amount up to 100 money units survives the round trip.
    for (int64_t credits = 0; credits <= 10000; ++credits)
        ASSERT_EQ(client->MoneyToCredits(client->CreditsToMoney(credits)), credits);
    client->SetCoefficients(1, 1);
    EXPECT_DOUBLE_EQ(client->CreditsToMoney(17), 17.0);
    int64_t cc = 0, mc = 0;
    client->GetCoefficients(&cc, &mc);
    EXPECT_EQ(cc, 1);
    EXPECT_EQ(mc, 1);
}

TEST_F(GameClient, VirtualCreditsDropPositiveRemaindersAndFlagNegativeOnes)
{
    Load();
    // Both conversions get the same credits value, so a row is not a round trip: with a
    // coefficient of 5, 12 gives 2 one way and 12 x 5 = 60 the other.
    struct Case {
        int32_t coefficient;
        int64_t credits, virtualCredits, fromVirtual;
    };
    const Case cases[] = {
        {5, 10, 2, 50}, {5, 12, 2, 60}, {5, -10, -2, -50}, {5, -12, -1, -60},
        {5, 0, 0, 0},   {0, 12, 12, 12}, {0, -12, -12, -12}, {1, 7, 7, 7},
    };
    for (const Case& c : cases) {
        // At 5, -10 divides evenly and gives -2, while -12 leaves a remainder and gives -1. A
        // coefficient of 0 behaves like 1, so no division by zero can arise.
        client->StoreVirtualCreditCoefficient(c.coefficient);
        EXPECT_EQ(client->ToVirtualCredits(c.credits), c.virtualCredits) << c.credits << " / " << c.coefficient;
        EXPECT_EQ(client->FromVirtualCredits(c.credits), c.fromVirtual) << c.credits << " * " << c.coefficient;
    }
    client->StoreVirtualCreditCoefficient(0);
    EXPECT_EQ(client->GetVirtualCreditCoefficient(), 1);
    client->StoreVirtualCreditCoefficient(5);
    EXPECT_EQ(client->GetVirtualCreditCoefficient(), 5);
}

TEST_F(GameClient, CoefficientsComeFromTheCacheWhenBothAreSet)
{
    app->SetParam("CCOEFF", "100");
    Load();
    int64_t cc = 0, mc = 0;
    client->GetCoefficients(&cc, &mc);
    EXPECT_EQ(cc, 1) << "one alone is not taken";
    app->SetParam("MCOEFF", "2");
    // The parameters are read at load, so the client is loaded again to pick up the second one.
    Load();
    client->GetCoefficients(&cc, &mc);
    EXPECT_EQ(cc, 100);
    EXPECT_EQ(mc, 2);
}

TEST_F(GameClient, VirtualCoefficientIsRefusedBelowOneAndWithBetsOnTheTable)
{
    Load();
    ActionLog log(*app, {"OnSetVirtualCreditCoefficient", "OnVirtualCreditCoefficientChanged"});
    EXPECT_FALSE(client->SetVirtualCreditCoefficient(0));
    EXPECT_TRUE(log.Drain().empty());

    // Setting asks and announces, storing writes. The first action goes out for an accepted value,
    // and the second only if it differs from the stored one, here 5 against 1.
    EXPECT_TRUE(client->SetVirtualCreditCoefficient(5));
    EXPECT_EQ(log.Drain(), (Actions{{"OnSetVirtualCreditCoefficient", 5}, {"OnVirtualCreditCoefficientChanged", 5}}));
    EXPECT_EQ(client->GetVirtualCreditCoefficient(), 1) << "the base does not store it";

    // Now the stored value is 5 too, so setting 5 again must leave out the change action.
    client->StoreVirtualCreditCoefficient(5);
    EXPECT_TRUE(client->SetVirtualCreditCoefficient(5));
    EXPECT_EQ(log.Drain(), (Actions{{"OnSetVirtualCreditCoefficient", 5}})) << "unchanged";

    client->Ledger().SetCredits(CreditArray::Of(0, 0, 10));
    // With a bet on the table even a valid value is refused, and no action is posted.
    ASSERT_EQ(client->Ledger().AddBet(5), 0);
    EXPECT_FALSE(client->SetVirtualCreditCoefficient(10));
    EXPECT_TRUE(log.Drain().empty());
}

// ---------------------------------------------------------------- locks

struct LockCase {
    uint32_t id;
    int level;
    Actions onLock;
    Actions onUnlock;
    bool releasable;
};

TEST_F(GameClient, StationLocksPostTheirActionsAndKeepTheNeverReleasedOnes)
{
    Load();
    ActionLog log(*app, {"onUserLevelUnlocked", "OnClientOutOfOrderLock", "OnUnfinishedGameUnlock",
                         "OnRestartRequired", "OnClientLock", "OnClientUnlock"});
    // Without this the out-of-order lock, id 4, would not be released and its row would fail.
    app->SetParam("OUT_OF_ORDER", "0");
    const LockCase cases[] = {
        {15, 1, {}, {{"onUserLevelUnlocked", 0}}, true},
        {1, 2, {}, {}, true},
        {4, 14, {{"OnClientOutOfOrderLock", 0}}, {}, true},
        {22, 15, {}, {{"OnUnfinishedGameUnlock", 0}}, true},
        {30, 20, {{"OnRestartRequired", 0}}, {}, false},
        {31, 21, {}, {}, false},
        {23, 16, {}, {}, true},   // the database away (released while it is back, or without one)
    };
    TLocks& locks = client->GetLocks();
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.id);
        client->Ledger().ClearCalls();
        locks.Lock(c.id);
        EXPECT_EQ(locks.GetLockLevel(), c.level);
        // The lock's own action must come before the general one, which carries the level as its
        // value.
        Actions expectLock = c.onLock;
        expectLock.emplace_back("OnClientLock", c.level);
        EXPECT_EQ(log.Drain(), expectLock);
        EXPECT_EQ(client->Ledger().Calls(), (Calls{"locked " + std::to_string(c.level)}));

        locks.Unlock(c.id);
        EXPECT_EQ(locks.IsLocked(c.id), !c.releasable);
        // For a lock that cannot be released the list stays empty: Unlock must post nothing at
        // all.
        Actions expectUnlock;
        if (c.releasable) {
            expectUnlock = c.onUnlock;
            expectUnlock.emplace_back("OnClientUnlock", 0);
        }
        EXPECT_EQ(log.Drain(), expectUnlock);
        // Clears what Unlock left standing, so that the next case starts with no lock and its
        // level is the only one reported.
        if (!c.releasable)
            locks.SetAll(21, false);   // only a restart would clear it
        // Drops whatever SetAll posted, which would otherwise show up in the next case.
        log.Drain();
    }
}

TEST_F(GameClient, OutOfOrderLockIsReleasedOnlyWhileTheParameterIsZero)
{
    Load();
    TLocks& locks = client->GetLocks();
    app->SetParam("OUT_OF_ORDER", "1");
    locks.Lock(TAnyGameClient::LOCK_OUT_OF_ORDER);
    // The parameter is consulted when Unlock is called: refused while it is 1, the same call goes
    // through once it is 0.
    locks.Unlock(TAnyGameClient::LOCK_OUT_OF_ORDER);
    EXPECT_TRUE(locks.IsLocked(TAnyGameClient::LOCK_OUT_OF_ORDER));
    app->SetParam("OUT_OF_ORDER", "0");
    locks.Unlock(TAnyGameClient::LOCK_OUT_OF_ORDER);
    EXPECT_FALSE(locks.IsLocked(TAnyGameClient::LOCK_OUT_OF_ORDER));
}

TEST_F(GameClient, FurtherLocksReportTheHighestLevelAndReleaseEnablesTheClient)
{
    Load();
    ActionLog log(*app, {"OnClientLock", "OnClientUnlock"});
    TLocks& locks = client->GetLocks();
    locks.Lock(TAnyGameClient::LOCK_GENERAL);
    client->Ledger().ClearCalls();
    log.Drain();

    locks.Lock(TAnyGameClient::LOCK_UNFINISHED_GAME);
    EXPECT_EQ(log.Drain(), (Actions{{"OnClientLock", 15}}));
    locks.Unlock(TAnyGameClient::LOCK_UNFINISHED_GAME);
    // The general lock is still held, so releasing the higher one posts OnClientLock with the
    // remaining level 2, not an unlock.
    EXPECT_EQ(log.Drain(), (Actions{{"OnClientLock", 2}}));
    EXPECT_TRUE(client->Ledger().Calls().empty()) << "the ledger hears of the first lock only";

    // Disabled first, so that the enabled state seen below can only come from releasing the last
    // lock.
    client->Disable();
    locks.Unlock(TAnyGameClient::LOCK_GENERAL);
    EXPECT_EQ(log.Drain(), (Actions{{"OnClientUnlock", 0}}));
    EXPECT_TRUE(client->IsEnabled());
    EXPECT_EQ(client->enableCalls.load(), 1);
}

// ---------------------------------------------------------------- settings

TEST_F(GameClient, LimitsAndDemoFollowTheirParameters)
{
    app->SetParam("MAX_WIN_LIMIT", "5000");
    ActionLog log(*app, {"OnDemoMode"});
    Load();
    EXPECT_EQ(client->GetMaxCredits(), 999999999) << "the default";
    EXPECT_EQ(client->GetMaxWinLimit(), 5000) << "the stored value";
    EXPECT_FALSE(client->IsDemo());
    EXPECT_EQ(log.DrainNames(), (std::vector<std::string>{"OnDemoMode"})) << "once at load";

    // These changes are made after Load, and the client follows them without being loaded again.
    app->GetParam("MAX_CREDITS", 15)->SetValue("250000");
    app->GetParam("MAX_WIN_LIMIT", 15)->SetValue("0");
    app->GetParam("DEMO", 3)->SetValue("1");
    EXPECT_EQ(client->GetMaxCredits(), 250000);
    EXPECT_EQ(client->GetMaxWinLimit(), 0);
    EXPECT_TRUE(client->IsDemo());
    EXPECT_EQ(log.DrainNames(), (std::vector<std::string>{"OnDemoMode"}));
}

TEST_F(GameClient, LoadSetsTheCreditTypesAndClearsTheRoundValues)
{
    client->Ledger().SetCredits(CreditArray::Of(0, 0, 50));
    // The bet and the win type of 10 are set before Load, so there is something for it to reset:
    // the bet goes back to the credit and the win type becomes 11, the cashable one.
    ASSERT_EQ(client->Ledger().AddBet(20), 0);
    client->SetWinCreditType(10);
    Load();
    EXPECT_EQ(client->GetRestrictedCreditType(), 10);
    EXPECT_EQ(client->GetNonRestrictedCreditType(), 12);
    EXPECT_EQ(client->GetCashableCreditType(), 11);
    EXPECT_EQ(client->GetWinCreditType(), 11);
    EXPECT_TRUE(client->Ledger().GetBets(true).IsZero()) << "the table bets are available credit again";
    EXPECT_EQ(client->GetBetCredit(), 0);
}

// The localisation module's side of message 709.
class FakeLang : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t id, const std::string& def, int32_t) override
    {
        // Other ids fall back to the caller's default.
        return id == 709 ? "Kredit" : def;
    }
};

TEST_F(GameClient, TheWordForCreditComesFromTheLanguageModule)
{
    Load();
    // With no language module the built-in word is used. The module registered next takes effect
    // at once, so the word is not fixed at load.
    EXPECT_EQ(client->GetCreditName(), "Credit");
    (new FakeLang())->Register(app.get(), "LangMessages1", nullptr);
    EXPECT_EQ(client->GetCreditName(), "Kredit");
    EXPECT_EQ(client->GetCreditName(true), "kredit");
}

// ---------------------------------------------------------------- bet credit and credit poll

TEST_F(GameClient, BetCreditShowsTheTableThenTheHeldValue)
{
    Load();
    client->Ledger().SetCredits(CreditArray::Of(0, 0, 100));
    ASSERT_EQ(client->Ledger().AddBet(30), 0);
    EXPECT_EQ(client->GetBetCredit(), 30);
    // The value has to be held before the commit, because afterwards the table is empty and there
    // would be nothing to show.
    client->HoldGuiBetCredit();
    ASSERT_TRUE(client->Ledger().CommitBets("Raravize", 3));
    EXPECT_EQ(client->GetBetCredit(), 30) << "held after the commit emptied the table";
    EXPECT_TRUE(client->HasPlayerCredit());
    client->ClearGuiBetCredit();
    EXPECT_EQ(client->GetBetCredit(), 0);
    // With the held value gone HasPlayerCredit turns false, and a last game bet of 5 is then
    // enough to make it true again.
    EXPECT_FALSE(client->HasPlayerCredit());
    client->SetLastGameBet(5);
    EXPECT_TRUE(client->HasPlayerCredit());
}

TEST_F(GameClient, CreditPollReloadsEveryFiveSecondsAndOnlyWhileEnabled)
{
    Load();
    auto& ledger = client->Ledger();
    ledger.ClearCalls();
    clock.Advance(4999);
    app->ProcessTask(0);
    EXPECT_TRUE(ledger.Calls().empty());
    // Brings the total to 5001 ms, past the five seconds. Moving the clock does nothing by itself;
    // the poll runs in ProcessTask and queues its reload instead of waiting for it.
    clock.Advance(2);
    app->ProcessTask(0);
    EXPECT_EQ(ledger.Calls(), (Calls{"credits queued"}));

    // A successful synchronous reload starts the period again.
    ledger.ClearCalls();
    clock.Advance(3000);
    EXPECT_EQ(client->RefreshCredits(true), 0);
    // By now 6000 ms have passed since the last poll but only 3000 since the reload, so the reload
    // is the one call recorded.
    clock.Advance(3000);
    app->ProcessTask(0);
    EXPECT_EQ(ledger.Calls(), (Calls{"credits sync"}));

    // Disabled: no poll however long; enabling runs it at the next pass.
    ledger.ClearCalls();
    client->DisableCreditPoll();
    EXPECT_FALSE(client->IsCreditPollEnabled());
    clock.Advance(20000);
    app->ProcessTask(0);
    EXPECT_TRUE(ledger.Calls().empty());
    // A successful reload while paused does not start the poll again.
    EXPECT_EQ(client->RefreshCredits(true), 0);
    clock.Advance(20000);
    app->ProcessTask(0);
    EXPECT_EQ(ledger.Calls(), (Calls{"credits sync"}));

    ledger.ClearCalls();
    // The clock is not moved here: the poll is already overdue from the pause and runs on the very
    // next pass.
    client->EnableCreditPoll();
    app->ProcessTask(0);
    EXPECT_EQ(ledger.Calls(), (Calls{"credits queued"}));
}

TEST_F(GameClient, WinsAreHandledUnlessTheLedgerHasOnePending)
{
    Load();
    EXPECT_TRUE(client->WereWinsHandled(0));
    EXPECT_TRUE(client->WereWinsHandled(7));
    client->Ledger().winPending = true;
    EXPECT_FALSE(client->WereWinsHandled(7));
    // Game 0 counts as handled even while a win is pending.
    EXPECT_TRUE(client->WereWinsHandled(0));
}

// ---------------------------------------------------------------- game events

TEST_F(GameClient, GameEventsAreKeptInOrderUntilPopped)
{
    EXPECT_FALSE(client->PopGameEvent());
    client->AddGameEvent("Bets: 20", GameEvent::INFO, 20);
    client->AddGameEvent("", GameEvent::SEPARATOR, 0);
    client->AddGameEvent("Paid in 500", GameEvent::PAYMENT, 500);
    EXPECT_EQ(client->GetGameEventCount(), 3u);

    std::string text = "untouched";
    int64_t kind = -1;
    int32_t value = -1;
    // With three events the last index is 2. A read past the end returns false and leaves the
    // outputs as they were.
    EXPECT_FALSE(client->GetGameEvent(3, &text, &kind, &value));
    EXPECT_EQ(text, "untouched");
    // Outputs the caller does not need may be null.
    EXPECT_TRUE(client->GetGameEvent(2, &text, nullptr, &value));
    EXPECT_EQ(text, "Paid in 500");
    EXPECT_EQ(value, 500);
    EXPECT_TRUE(client->PopGameEvent());
    EXPECT_TRUE(client->GetFirstGameEvent(&text, &kind, nullptr));
    EXPECT_EQ(kind, GameEvent::SEPARATOR);
    EXPECT_TRUE(client->PopGameEvent());
    EXPECT_TRUE(client->PopGameEvent());
    EXPECT_FALSE(client->PopGameEvent());
}

TEST_F(GameClient, GameEventsCanBeReadWhileAnotherThreadWrites)
{
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            client->AddGameEvent("line " + std::to_string(i), GameEvent::INFO, i);
    });
    size_t popped = 0;
    // EXPECT is used so that a failure still reaches the join below; leaving the test with the
    // thread unjoined would end the whole program.
    EXPECT_TRUE(stationtest::WaitFor([&] {
        std::string text;
        while (popped < 2000 && client->GetFirstGameEvent(&text, nullptr, nullptr)) {
            EXPECT_EQ(text, "line " + std::to_string(popped));
            // Reading and popping are two separate calls. They hit the same event because this is
            // the only thread that pops, while the writer only appends.
            EXPECT_TRUE(client->PopGameEvent());
            ++popped;
        }
        return popped == 2000;
    })) << "read " << popped << " of the 2000 events written";
    writer.join();
    EXPECT_EQ(client->GetGameEventCount(), 0u);
}

} // namespace
