// The jackpot client on the station's own database: the parameter load, the round (bets, the win
// check, prize requests, wins and their money), the refresh from the master, resets and history.
#include "JackpotFixture.h"

#include <gtest/gtest.h>

#include "fwk/core/TAction.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "db/TGameDBSrv.h"
#include "game/bets/TBets.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/RecordingKeyModules.h"

namespace jackpottest {
namespace {

using stationtest::ActionLog;

// ---- the parameter load ---------------------------------------------------------------------------

TEST(JackpotLoad, LevelsAreClampedAndMissingParametersCreatedWithDefaults)
{
    // Two limits apply in turn: the available levels are cut to four, then the enabled ones to the
    // available ones. "7" and "3" give 4 and 3; "2" and "3" give 2 and 2.
    struct Case {
        const char* available;
        const char* enable;
        int wantAvailable;
        int wantEnabled;
    } cases[] = {
        {"7", "3", 4, 3},   // more than four levels available: four
        {"2", "3", 2, 2},   // more enabled than available: the available ones
        {"4", "1", 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.available) + "/" + c.enable);
        Station station;
        station.App().SetParam("JACKPOT_AVAILABLE", c.available);
        station.SetJackpotParam("JACKPOT_ENABLE", c.enable);
        // Parameter names count levels from 1 and the client's methods from 0, so J_LEVEL2_MODE is
        // read back below as GetMode(1). It has to be written before the client loads, since the
        // load creates what it does not find.
        station.SetJackpotParam("J_LEVEL2_MODE", "0");   // an existing value is kept
        TJackpotClient& jackpot = station.MakeClient();
        EXPECT_EQ(jackpot.GetAvailableLevels(), c.wantAvailable);
        EXPECT_EQ(jackpot.GetEnabledLevels(), c.wantEnabled);
        EXPECT_TRUE(jackpot.IsLocalJackpot());
        EXPECT_TRUE(jackpot.IsAvailable());
        EXPECT_EQ(jackpot.GetMode(0), 1) << "created with its default";
        EXPECT_EQ(jackpot.GetMode(1), 0) << "kept";
        EXPECT_EQ(station.JackpotParam("J_LEVEL2_MODE"), "0");
        EXPECT_EQ(station.JackpotParam("J_LEVEL4_HOURS_TO"), "24:00") << "every level's parameters exist";
        EXPECT_EQ(station.JackpotParam("J_DISPLAY_DECIMAL_PLACES"), "2");
        EXPECT_EQ(station.Pings(), 0) << "the station's own database: no controller ping";
    }
}

TEST(JackpotLoad, MinimumBetDefaultFollowsTheInstallationsValue)
{
    // An empty installation value counts as not set and gives 100 cents; "250" becomes the default
    // of the levels' own parameters.
    struct Case {
        const char* installation;
        int64_t want;
    } cases[] = {{"", 100}, {"250", 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installation);
        Station station;
        station.App().SetParam("JACKPOT_AVAILABLE", "2");
        station.SetJackpotParam("JACKPOT_ENABLE", "1");
        station.SetJackpotParam("JACKPOT_MIN_BET_CENTS", c.installation);
        TJackpotClient& jackpot = station.MakeClient();
        EXPECT_EQ(jackpot.GetMinBetCents(0), c.want);
        // Level 3 lies beyond the two available levels here, yet its parameter is created with the
        // same default.
        EXPECT_EQ(station.JackpotParam("J_LEVEL3_MIN_BET_CENTS"), std::to_string(c.want));
    }
}

TEST(JackpotLoad, ClientNameIsTheLastTwelveCharactersAndTheInstance)
{
    // From 16 characters the first four are dropped, which leaves "EFGHIJKLMNOP". Names shorter
    // than twelve are kept whole, and an empty one leaves just the dot and the instance.
    struct Case {
        const char* name;
        const char* want;
    } cases[] = {
        {"ABCDEFGHIJKLMNOP", "EFGHIJKLMNOP.3"},
        {"AB", "AB.3"},
        {"", ".3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TJackpotClient::ClientNameOf(c.name, 3), c.want) << c.name;
}

TEST(JackpotLoad, NoLevelEnabledRegistersNoRoundHandler)
{
    Station station;
    stationtest::CapturedLog log;
    station.App().SetParam("JACKPOT_AVAILABLE", "2");
    station.SetJackpotParam("JACKPOT_ENABLE", "0");
    // The load itself succeeds with no level enabled; what is left out is the handler for the
    // opening of the bets, so rounds pass this client by.
    TJackpotClient& jackpot = station.MakeClient();
    EXPECT_EQ(jackpot.GetEnabledLevels(), 0);
    EXPECT_FALSE(jackpot.IsAvailable());
    EXPECT_EQ(log.Count("Jackpot is disabled."), 1);
    wsfwk_sdl2::TAction* open = station.App().GetAction("SAOpenBetsEnter");
    EXPECT_TRUE(open == nullptr || !open->HasHandlers(0));
}

TEST(JackpotLoad, ServerTextDecidesLocalOrRemote)
{
    struct Case {
        std::string server;
        bool local;
    } cases[] = {
        {"127.0.0.1", true},        // an address alone is taken with port 3050
        {"127.0.0.1/3050", true},   // one of the station's own addresses
        {"", true},                 // the main database's own server text
        {"127.0.0.1/3999", false},  // another port: a remote controller (its ping is asked)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        Station station;
        station.Database().server = "localhost/3050";   // the main database's server text (kept connected)
        station.App().SetParam("JACKPOT_AVAILABLE", "1");
        // Read from the cache and the global domain only.
        station.App().CreateParam("GLOBAL", "JACKPOT_DB_SRV", c.server.empty() ? station.Database().server : c.server,
                                  true, "", "");
        station.SetJackpotParam("JACKPOT_ENABLE", "1");
        // The client is made without loading it, because the ping has to be replaced before Load()
        // decides whether the server is remote.
        TJackpotClient& jackpot = station.MakeClient(false);
        // The controller answers as not reachable, so the remote case ends with no enabled level
        // although one is configured.
        jackpot.SetPing([](const std::string&, unsigned) { return std::string("down"); });
        jackpot.Load(nullptr);
        EXPECT_EQ(jackpot.IsLocalJackpot(), c.local);
        // Only the local cases wait for the parameters: with the controller down there is nothing
        // to wait for.
        if (c.local) {
            EXPECT_TRUE(station.Settle([&] { return jackpot.AreParamsLoaded(); }));
        }
        EXPECT_EQ(jackpot.GetEnabledLevels(), c.local ? 1 : 0);
        // The remote path is a setting of its own, by default the station database's path.
        wsfwk_sdl2::TAppParam* path = station.App().GetParam("GLOBAL", "JACKPOT_DB_PATH", 3);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->AsString(), station.Database().databaseName);
    }
}

// A database too slow to answer at the start holds neither the start nor the levels for good: the
// load returns at once, no level is played before its parameters are known, and the levels (with
// their round handlers) are taken over when the parameters come.
TEST(JackpotLoad, ASlowDatabaseAtTheStartDelaysTheLevelsNotTheStart)
{
    Station station;
    stationtest::CapturedLog log;
    station.App().SetParam("JACKPOT_AVAILABLE", "3");
    station.SetJackpotParam("JACKPOT_ENABLE", "2");
    station.SetJackpotParam("RARAVIZE_NAME", "HALL");
    // The database is away (closed on purpose): a task left to run waits until it is back.
    ASSERT_TRUE(station.Database().CloseDatabase(stationtest::BoundMs(10000)));
    // Load() is called by hand while the database is closed, so its result of 0 shows that the
    // start does not depend on the parameters having been read.
    TJackpotClient& jackpot = station.MakeClient(false);
    ASSERT_EQ(jackpot.Load(nullptr), 0);
    station.Pump();
    EXPECT_FALSE(jackpot.AreParamsLoaded());
    EXPECT_EQ(jackpot.GetEnabledLevels(), 0) << "no level before its parameters";
    EXPECT_EQ(jackpot.GetClientName(), "");
    // Zero levels has two meanings: not read yet, or switched off. The "disabled" message belongs
    // to the second alone, so it must not appear while the database is away.
    EXPECT_EQ(log.Count("Jackpot is disabled."), 0) << "not known yet";
    EXPECT_EQ(log.Count("could not be read"), 0);
    wsfwk_sdl2::TAction* open = station.App().GetAction("SAOpenBetsEnter");
    EXPECT_TRUE(open == nullptr || !open->HasHandlers(0));

    ASSERT_TRUE(station.Database().ReopenDatabase(stationtest::BoundMs(30000)));
    ASSERT_TRUE(station.Settle([&] { return jackpot.AreParamsLoaded(); })) << "the parameters once it answers";
    EXPECT_EQ(jackpot.GetEnabledLevels(), 2);
    EXPECT_EQ(jackpot.GetMode(0), 1);
    // This client's instance is -1, and it is appended to the name like any other number.
    EXPECT_EQ(jackpot.GetClientName(), "HALL.-1");
    // The action is looked up again because the earlier lookup may have returned null, before the
    // levels registered their handlers.
    open = station.App().GetAction("SAOpenBetsEnter");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->HasHandlers(0)) << "the levels take part in rounds";
    EXPECT_EQ(log.Count("Jackpot is disabled."), 0);
}

// ---- the round ------------------------------------------------------------------------------------

class JackpotRound : public ::testing::Test {
protected:
    // Prepares one level of each mode and a table bet, but does not load the client. A test can
    // therefore still change parameters or script answers before it calls Load().
    void SetUp() override
    {
        station.App().SetParam("JACKPOT_AVAILABLE", "4");
        station.SetJackpotParam("JACKPOT_ENABLE", "3");
        station.SetJackpotParam("RARAVIZE_NAME", "HALL");
        station.SetJackpotParam("J_LEVEL1_MODE", "1");   // lucky number
        station.SetJackpotParam("J_LEVEL2_MODE", "0");   // random
        station.SetJackpotParam("J_LEVEL3_MODE", "2");   // mystery
        station.SetJackpotParam("J_LEVEL1_MIN_BET_CENTS", "100");
        station.Client().Ledger().SetCredits(credit::CreditArray::Of(100000, 0, 0));
        // A credit is worth 100 cents here, so the same bet appears as 500 in the J_BET calls and
        // as 5 at the end of the J_GAMBLE calls.
        station.Client().Ledger().AddBet(5);   // 5 credits on the table: 500 cents
        for (int i = 0; i < 3; ++i)
            station.Master().status[static_cast<size_t>(i)] = "ON";
    }

    TJackpotClient& Load() { return station.MakeClient(); }

    // Hands the round's bet over and waits for its answers.
    void Bet(TJackpotClient& jackpot)
    {
        // A failing ASSERT leaves only this helper and the calling test goes on, so later failures
        // in a test may just follow from this one.
        ASSERT_EQ(jackpot.OnPlayerBetDelayed(false), 0);
        // The answers come asynchronously. A bet result of -1 means no answer yet; a level with a
        // win status above 0 places no bet and would stay at -1, so it is not waited for.
        ASSERT_TRUE(station.Settle([&] {
            for (int i = 0; i < jackpot.GetEnabledLevels(); ++i)
                if (jackpot.GetWinStatus(i) <= 0 && jackpot.GetBetResult(i) == -1)
                    return false;
            return true;
        })) << "the bet's answers";
    }

    // The win check for number; waits for the prize requests it makes.
    std::vector<std::string> WinCheck(TJackpotClient& jackpot, int number, size_t requests)
    {
        // The recorded calls pile up over the whole test. Counting them first lets the helper
        // return just the requests of this win check.
        const size_t before = station.Calls("J_GAMBLE").size();
        jackpot.OnWinsCalculate("SACalculateWinsCreate", reinterpret_cast<void*>(static_cast<intptr_t>(number)),
                                nullptr);
        std::vector<std::string> calls;
        // Waits for at least the expected number and then returns everything recorded since, so
        // surplus requests that have arrived show up in the caller's comparison.
        EXPECT_TRUE(station.Settle([&] {
            calls = station.Calls("J_GAMBLE");
            return calls.size() >= before + requests;
        })) << "the prize requests";
        return std::vector<std::string>(calls.begin() + static_cast<long>(before), calls.end());
    }

    void PutOn(int number, int32_t credits)
    {
        // Bets are placed by table position, so the number is first translated into its spot. This
        // fills the bets on the table's numbers, apart from the 5 credits in the ledger.
        int x = 0;
        int y = 0;
        ASSERT_EQ(station.Bets().GetNumberSpot(number, &x, &y), 0);
        ASSERT_EQ(station.Bets().AddBet(x, y, credits), 0);
    }

    Station station;
};

TEST_F(JackpotRound, BetGoesToEveryLevelInPlayInCents)
{
    TJackpotClient& jackpot = Load();
    EXPECT_EQ(jackpot.GetClientName(), "HALL.-1");
    Bet(jackpot);
    // The levels are asked in ascending order. Level 4 is available but not enabled, so it gets no
    // bet.
    EXPECT_EQ(station.Calls("J_BET"),
              (std::vector<std::string>{"LEVEL1 HALL.-1 500", "LEVEL2 HALL.-1 500", "LEVEL3 HALL.-1 500"}));
    EXPECT_EQ(jackpot.GetBetResult(1), 0);
}

TEST_F(JackpotRound, LuckyNumberClaimFollowsTheBetOnTheWinningNumber)
{
    // Level 1's claim is 1 for a hit and 2 for no hit. A hit needs the lucky number to win with at
    // least the minimum on it: 2 credits are 200 cents and pass 100, 1 credit is exactly 100 and
    // still passes, but fails against 150.
    struct Case {
        int lucky;
        int number;
        int32_t creditsOnNumber;   // a credit is 100 cents
        const char* minBet;
        const char* want;   // the claim of level 1
    } cases[] = {
        {17, 17, 2, "100", "1"},   // hit with enough bet
        {17, 17, 1, "100", "1"},   // exactly the minimum
        {17, 17, 1, "150", "2"},   // too little on the number
        {17, 17, 2, "0", "2"},     // a minimum of 0 never wins
        {-1, 17, 2, "100", "2"},   // no lucky number
        {17, 18, 2, "100", "2"},   // another number won
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lucky) + " " + std::to_string(c.number) + " " + c.minBet);
        // All cases share the fixture's station, so the chips of the case before have to go or
        // they would count towards this one.
        station.Bets().ClearBets();
        station.SetJackpotParam("J_LEVEL1_MIN_BET_CENTS", c.minBet);
        TJackpotClient& jackpot = Load();
        PutOn(c.number, c.creditsOnNumber);
        // The round is opened first and the lucky number fetched afterwards, in the order of a
        // real round. The refresh has to come before the win check, which compares the winning
        // number with the number fetched here.
        jackpot.OnBetsOpen();
        station.Master().lucky = c.lucky;
        station.Master().luckyLevel = 1;
        jackpot.OnGetUpdateLuckyNumberTimer();
        Bet(jackpot);
        const std::vector<std::string> calls = WinCheck(jackpot, c.number, 3);
        ASSERT_EQ(calls.size(), 3u);
        // The trailing 5 is the same for winning numbers 17 and 18: it follows the ledger's bet,
        // not the number or the credits placed on it.
        EXPECT_EQ(calls[0], std::string("LEVEL1 HALL.-1 ") + c.want + " 5");
        EXPECT_EQ(calls[1], "LEVEL2 HALL.-1 0 5") << "random: the controller decides";
        EXPECT_EQ(calls[2], "LEVEL3 HALL.-1 0 5") << "mystery: the controller decides";
        // The next case makes another client on the same station. Without this, the old one would
        // stay registered and could take part in its rounds.
        jackpot.Unregister();
    }
}

TEST_F(JackpotRound, LevelsWithoutASuccessfulBetOrStillWonAreLeftOut)
{
    // Scripted answers are used up in call order: level 1 gets the success and level 2 the
    // refusal, and level 3 falls back to the unscripted answer, which is a success.
    station.Script("J_BET", {0, "OK"});
    station.Script("J_BET", {1, "Jackpot is off"});   // level 2 refuses the bet
    TJackpotClient& jackpot = Load();
    Bet(jackpot);
    // Level 1 is not the announced lucky level: a plain "not hit" claim.
    const std::vector<std::string> calls = WinCheck(jackpot, 5, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"LEVEL1 HALL.-1 2 5", "LEVEL3 HALL.-1 0 5"}));
    // The win check clears the bet results. Bet() relies on this, as it takes anything other than
    // -1 for the answer of the current round.
    EXPECT_EQ(jackpot.GetBetResult(0), -1) << "ready for the next round";

    // Level 3's prize is pending (status 1) and the master still reports it won: no bet, no claim.
    station.Script("J_GAMBLE", {1, "pending"});
    Bet(jackpot);
    // The one scripted answer goes to the first request, so level 1 alone becomes pending while
    // levels 2 and 3 get the default.
    WinCheck(jackpot, 5, 3);
    ASSERT_TRUE(station.Settle([&] { return jackpot.GetWinStatus(0) == 1; }));
    station.Master().status[0] = "WIN";
    // The level is kept out of the round by two things together: its own win status and the
    // master's "WIN", which the client sees only after this refresh.
    jackpot.OnGetUpdateLuckyNumberTimer();
    const size_t bets = station.Calls("J_BET").size();
    // Level 1 sends no bet now, and the helper passes over it because of its win status.
    Bet(jackpot);
    EXPECT_EQ(station.Calls("J_BET").size(), bets + 2) << "levels 2 and 3 only";
    const std::vector<std::string> next = WinCheck(jackpot, 5, 2);
    EXPECT_EQ(next, (std::vector<std::string>{"LEVEL2 HALL.-1 0 5", "LEVEL3 HALL.-1 0 5"}));
    station.Master().status[0] = "ON";
    // Once the master stops reporting the win, the refresh sets the status from 1 back to 0, which
    // lets the level bet again.
    jackpot.OnGetUpdateLuckyNumberTimer();
    EXPECT_EQ(jackpot.GetWinStatus(0), 0) << "not won any more: back in the game";
}

TEST_F(JackpotRound, DoubleZeroOnASingleZeroWheelStopsTheLaterLevels)
{
    // Level 2 becomes a lucky-number level as well, so that it has to look up the bet on the
    // winning number.
    station.SetJackpotParam("J_LEVEL2_MODE", "1");
    TJackpotClient& jackpot = Load();
    jackpot.OnBetsOpen();
    station.Master().lucky = 37;
    station.Master().luckyLevel = 2;
    jackpot.OnGetUpdateLuckyNumberTimer();
    stationtest::CapturedLog log;
    Bet(jackpot);
    // Level 1 is not the announced level and claims "not hit" without needing the spot. Level 2
    // does need it, the lookup for 37 fails and the check ends there, so level 3 sends no request
    // although it placed a bet.
    const std::vector<std::string> calls = WinCheck(jackpot, 37, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"LEVEL1 HALL.-1 2 5"}));
    EXPECT_EQ(log.Count("GetNumberXY() ERROR for number 37"), 1);
}

TEST_F(JackpotRound, PrizeIsPaidInWholeCreditsAndTheRestGoesToTheReloadPot)
{
    // With a 100-cent credit, 1234 cents pay 12 credits (1200) and leave 34. With a 29-cent credit
    // they pay 42 credits (42 x 29 = 1218) and leave 16. 99 cents are less than one credit, so
    // nothing is paid and all 99 go to the pot.
    struct Case {
        int64_t moneyCoefficient;    // cents of a credit = money x 100 / credit coefficient
        int64_t creditCoefficient;
        int64_t potCents;
        const char* paid;            // the ledger's line, "" for none
        int64_t share;
        std::vector<std::string> addToPot;
    } cases[] = {
        {1, 1, 1234, "win Jackpot Win 12 0", 1200, {"LEVEL2 -34 34"}},
        {1, 1, 1200, "win Jackpot Win 12 0", 1200, {}},
        {1, 1, 99, "", 0, {"LEVEL2 -99 99"}},
        {29, 100, 1234, "win Jackpot Win 42 0", 1218, {"LEVEL2 -16 16"}},   // a 29-cent credit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.potCents);
        // Each case has a station of its own, because the coefficients and scripted answers must
        // start afresh. The fixture's settings do not reach it, so the parameters are set again.
        Station fresh;
        fresh.App().SetParam("JACKPOT_AVAILABLE", "2");
        fresh.SetJackpotParam("JACKPOT_ENABLE", "2");
        fresh.SetJackpotParam("RARAVIZE_NAME", "HALL");
        fresh.SetJackpotParam("J_LEVEL2_MODE", "0");
        fresh.Client().SetCoefficients(c.creditCoefficient, c.moneyCoefficient);
        fresh.Client().Ledger().SetCredits(credit::CreditArray::Of(100000, 0, 0));
        fresh.Client().Ledger().AddBet(5);
        ActionLog actions(fresh.App(), {"JackpotWonLEVEL2"});
        TJackpotClient& jackpot = fresh.MakeClient();
        // Level 1 uses up the first answer, so the prize falls to level 2. The reply carries its
        // state (2, won), a text with the number of winners and the cents.
        fresh.Script("J_GAMBLE", {0, "No prize"});
        fresh.Script("J_GAMBLE", {2, "3 won", c.potCents});
        ASSERT_EQ(jackpot.OnPlayerBetDelayed(false), 0);
        ASSERT_TRUE(fresh.Settle([&] { return jackpot.GetBetResult(1) == 0; }));
        jackpot.OnWinsCalculate("", reinterpret_cast<void*>(intptr_t{5}), nullptr);
        ASSERT_TRUE(fresh.Settle([&] { return jackpot.GetWinStatus(1) == 2; }));
        // Paying the win and returning the rest are separate steps, so a won status does not yet
        // mean that the rest has been sent.
        ASSERT_TRUE(fresh.Settle([&] { return fresh.Calls("J_ADD_TO_POT").size() == c.addToPot.size(); }));
        EXPECT_EQ(fresh.Calls("J_ADD_TO_POT"), c.addToPot);
        std::vector<std::string> wins;
        for (const std::string& line : fresh.Client().Ledger().Calls())
            if (line.rfind("win ", 0) == 0)
                wins.push_back(line);
        // The amount in the reply is paid as it stands: although the text names three winners,
        // 1234 cents are not divided by three.
        EXPECT_EQ(wins, c.paid[0] != '\0' ? std::vector<std::string>{c.paid} : std::vector<std::string>{});
        const auto posted = actions.Drain();
        // The win is announced even when it is too small for a whole credit: the 99-cent case
        // posts the action with a value of 0.
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].second, c.share);
        std::string event;
        int64_t kind = 0;
        int32_t value = 0;
        ASSERT_TRUE(fresh.Client().GetGameEvent(1, &event, &kind, &value));
        EXPECT_NE(event.find(", 3player(s) won."), std::string::npos) << event;
        EXPECT_EQ(kind, 1);
    }
}

TEST_F(JackpotRound, UndecidedPrizeIsAskedAgainEveryTwoSecondsWithTheSameClaim)
{
    // The clock is installed before the client is loaded, so the pauses between requests follow
    // the time advanced below and not real time.
    MyUtils::InstalledClock clock;
    station.SetJackpotParam("JACKPOT_ENABLE", "1");
    TJackpotClient& jackpot = Load();
    jackpot.OnBetsOpen();
    station.Master().lucky = 17;
    station.Master().luckyLevel = 1;
    jackpot.OnGetUpdateLuckyNumberTimer();
    PutOn(17, 2);
    // Three undecided answers make four requests in all; the fourth gets the unscripted answer,
    // which means no prize.
    for (int i = 0; i < 3; ++i)
        station.Script("J_GAMBLE", {1, "not decided"});
    Bet(jackpot);
    WinCheck(jackpot, 17, 1);
    for (size_t asked = 2; asked <= 4; ++asked) {
        // The answer must have been taken in before time moves on, since it is the undecided
        // status that leads to the next request.
        ASSERT_TRUE(station.Settle([&] { return jackpot.GetWinStatus(0) == 1; }));
        // 1990 ms stay just under the two seconds and 20 more make 2010, so the pause is bounded
        // from both sides.
        clock.Advance(1990);
        station.Pump();
        EXPECT_EQ(station.Calls("J_GAMBLE").size(), asked - 1) << "not before two seconds";
        clock.Advance(20);
        station.Pump();
        ASSERT_TRUE(station.Settle([&] { return station.Calls("J_GAMBLE").size() == asked; }));
        EXPECT_EQ(station.Calls("J_GAMBLE").back(), "LEVEL1 HALL.-1 1 5") << "a hit stays a hit";
    }
    ASSERT_TRUE(station.Settle([&] { return jackpot.GetWinStatus(0) == 0; })) << "decided: no prize";
}

TEST_F(JackpotRound, RefusedCommitOfAHitIsAskedAgainFromTheMainThreadAndGivenUpAfter101)
{
    MyUtils::InstalledClock clock;
    stationtest::CapturedLog log;
    station.SetJackpotParam("JACKPOT_ENABLE", "1");
    TJackpotClient& jackpot = Load();
    jackpot.OnBetsOpen();
    station.Master().lucky = 17;
    station.Master().luckyLevel = 1;
    jackpot.OnGetUpdateLuckyNumberTimer();
    PutOn(17, 2);
    // Every request gets an answer without a row, which the client treats as a refused commit. The
    // number equals the limit: the first request and 100 repeats.
    for (int i = 0; i < 101; ++i)
        station.Script("J_GAMBLE", {Scripted::kNoRow, ""});
    Bet(jackpot);
    WinCheck(jackpot, 17, 1);
    // Before request n the log must hold n - 1 refusals. This keeps the clock from advancing
    // before the previous answer was handled.
    for (size_t asked = 2; asked <= 101; ++asked) {
        ASSERT_TRUE(station.Settle([&] { return log.Count("DB refuses to commit") == static_cast<int>(asked - 1); }));
        // The database thread is free meanwhile: a booking goes through at once.
        if (asked == 2) {
            // The pause between requests must not occupy the database thread. If it did, this
            // booking would have to wait, and it is made while the clock stands still.
            EXPECT_EQ(station.Client().GetBalanceManager()->WinCreditsPayin("External Bonus", 3, 0), 0);
        }
        // 1100 ms are enough for the next request, so a refused commit is repeated sooner than an
        // undecided prize, which waits two seconds.
        clock.Advance(1100);
        station.Pump();
        ASSERT_TRUE(station.Settle([&] { return station.Calls("J_GAMBLE").size() == asked; })) << asked;
    }
    ASSERT_TRUE(station.Settle([&] { return log.Count("the prize must be settled by hand") == 1; }));
    EXPECT_EQ(log.Count("LEVEL1 won by HALL.-1"), 1);
    // Five seconds would be room for four more repeats at the pace used above, so the unchanged
    // count shows that the client has really stopped.
    clock.Advance(5000);
    station.Pump();
    station.Settle([] { return true; });
    EXPECT_EQ(station.Calls("J_GAMBLE").size(), 101u) << "never a 102nd request";
}

// A win the ledger refuses to pay in is owed to the player: it becomes the attendant's handpay of
// the win's credits with its level's meters, and is announced and written in the round's events as
// any win.
TEST_F(JackpotRound, WinWhosePayInIsRefusedBecomesAHandpayOfTheWin)
{
    stationtest::CapturedLog log;
    station.SetJackpotParam("JACKPOT_ENABLE", "2");
    ActionLog actions(station.App(), {"JackpotWon"});
    TJackpotClient& jackpot = Load();
    // Only the pay-in is refused; the bet and the prize request still go through, so the client
    // already knows of a win when the ledger turns it down.
    station.Client().Ledger().credit = [](int64_t) { return 0; };   // the ledger books nothing
    station.Script("J_GAMBLE", {0, "No prize"});
    station.Script("J_GAMBLE", {2, "1 won", 5034});
    Bet(jackpot);
    WinCheck(jackpot, 5, 2);
    ASSERT_TRUE(station.Settle([&] { return log.Count("an attendant handpay of 50 credits is due") == 1; }));
    using Win = stationtest::RecordingAdminKeyAccess::WinHandpay;
    EXPECT_EQ(station.Keys().WinHandpays(),
              (std::vector<Win>{{50, "Jackpot Win", station.Client().GetWinCreditType(), 2, 5000}}))
        << "the whole win, level 2's share";
    EXPECT_TRUE(station.Keys().Handpays().empty()) << "not a cash-out of the credit";
    EXPECT_EQ(actions.Drain(), (std::vector<std::pair<std::string, int64_t>>{{"JackpotWon", 5000}}))
        << "JackpotWonLEVEL2, heard under the name watched";
    // The count is the same as for a win that was paid in, so the refusal does not shorten the
    // round's record.
    EXPECT_EQ(station.Client().GetGameEventCount(), 3u) << "the win's events";
    EXPECT_EQ(log.Count("could not be started"), 0);
}

// ---- the refresh, resets and history ------------------------------------------------------------------

TEST(JackpotState, PotIncreasesArePostedOnlyFromAKnownPot)
{
    Station station;
    station.App().SetParam("JACKPOT_AVAILABLE", "1");
    station.SetJackpotParam("JACKPOT_ENABLE", "1");
    // The pot is set before the client is made, so the load already knows 5000 and the first step
    // counts as a rise of 5230 - 5000 = 230.
    station.Master().pots[0] = 5000;
    TJackpotClient& jackpot = station.MakeClient();
    ActionLog actions(station.App(), {"JackpotPotIncrement"});
    struct Step {
        int64_t pot;
        std::vector<int64_t> posted;
    } steps[] = {
        {5230, {230}},
        {400, {}},    // a drop after a win
        {-1, {}},     // the master is gone
        {400, {}},    // back: the pot was not known
        {450, {50}},
    };
    // Discards anything posted during the load, so that each step sees its own increase alone.
    actions.Drain();
    for (const Step& s : steps) {
        station.Master().pots[0] = s.pot;
        jackpot.OnGetUpdateLuckyNumberTimer();
        std::vector<int64_t> posted;
        for (const auto& [name, value] : actions.Drain())
            posted.push_back(value);
        EXPECT_EQ(posted, s.posted) << s.pot;
        // The stored pot follows the master even down to -1. That is why the step from -1 to 400
        // posts nothing, while 400 to 450 posts 50.
        EXPECT_EQ(jackpot.GetLevelPot(0), s.pot);
    }
}

TEST(JackpotState, AutomaticResetRetriesUntilTheLevelIsNoLongerWon)
{
    // The first attempt comes from JackpotAutomaticReset() and each check that still sees "WIN"
    // adds one: three such checks make 1 + 3 = 4. At most seven repeats are made, so a level that
    // stays won ends with 8 attempts.
    struct Case {
        int checksStillWon;   // checks that still see "WIN"
        int resets;           // reset attempts made
        const char* last;
    } cases[] = {
        {3, 4, "Jackpot: auto_reset was successful after 3 retries."},
        {100, 8, "Jackpot: Can not reset JP after several retries. Giving up. Please try to reset manualy."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checksStillWon);
        MyUtils::InstalledClock clock;
        Station station;
        stationtest::CapturedLog log;
        station.App().SetParam("JACKPOT_AVAILABLE", "1");
        station.SetJackpotParam("JACKPOT_ENABLE", "1");
        station.SetJackpotParam("RARAVIZE_NAME", "HALL");
        station.Master().status[0] = "WIN";
        TJackpotClient& jackpot = station.MakeClient();
        jackpot.JackpotAutomaticReset();
        int checks = 0;
        // Ends on either outcome; the limit of 20 checks only keeps the test from running forever
        // if neither message comes.
        while (log.Count("auto_reset was successful") + log.Count("Giving up") == 0 && checks < 20) {
            // The status changes before the check with this index: for 3, checks 0 to 2 see "WIN"
            // and check 3 is the first to see "ON".
            if (checks == c.checksStillWon)
                station.Master().status[0] = "ON";
            // The refresh comes before the clock moves, so the check that falls due in Pump()
            // judges the status just set.
            jackpot.OnGetUpdateLuckyNumberTimer();
            clock.Advance(9000);
            station.Pump();
            ++checks;
        }
        EXPECT_EQ(log.Count(c.last), 1);
        // The counter returns to 0 after success and after giving up alike, so a later reset
        // starts with its full number of attempts.
        EXPECT_EQ(jackpot.GetAutoResetRetries(), 0);
        EXPECT_EQ(static_cast<int>(station.Calls("J_BET").size()), c.resets) << "one credit with every reset";
        EXPECT_EQ(log.Count("Previous auto_reset was not successful"), std::min(c.checksStillWon, 7));
    }
}

TEST(JackpotState, ResetSetAndHistoryGoThroughTheJackpotDatabase)
{
    Station station;
    station.App().SetParam("JACKPOT_AVAILABLE", "1");
    station.SetJackpotParam("JACKPOT_ENABLE", "1");
    station.Master().status[0] = "WIN";
    TJackpotClient& jackpot = station.MakeClient();
    // A won level refuses a new value with -1 and sends nothing to the database. The value is in
    // cents and the level counts from 0.
    EXPECT_EQ(jackpot.jSetToValue(150000, 0), -1) << "a won level is reset first";
    EXPECT_TRUE(station.Calls("J_BET").empty());
    station.Master().status[0] = "ON";
    // The client judges by the status it last fetched, so without this refresh the level would
    // still count as won and the second attempt would be refused too.
    jackpot.OnGetUpdateLuckyNumberTimer();
    station.Database().ExecuteSync<TGameDBSrv, int>(
        [](TGameDBSrv*, auto& st, auto&) {
            // Clears the table so that only two rows exist: LEVEL1 with the running pot, and
            // LEVEL1_1 with a completed phase for the history.
            st->Execute("DELETE FROM JACKPOT_PHASE_DATA");
            st->Execute("INSERT INTO JACKPOT_PHASE_DATA (JACKPOT_ID, POT_VALUE_MONEY) VALUES ('LEVEL1', 10)");
            st->Execute("INSERT INTO JACKPOT_PHASE_DATA (JACKPOT_ID, POT_VALUE_MONEY, STATUS, LAST_UPDATE, "
                        "DESCRIPTION) VALUES ('LEVEL1_1', 12.34, 'COMPLETED', '2026-01-02 03:04:00', "
                        "'LEVEL1 phase 1. Won by HALL.7 with 1234 cents. Players: 2')");
            return 0;
        },
        -1);
    EXPECT_EQ(jackpot.jSetToValue(150000, 0), 0);
    const int64_t pot = station.Database().ExecuteSync<TGameDBSrv, int64_t>(
        [](TGameDBSrv*, auto& st, auto&) {
            // The table holds money and the client works in cents, hence the factor: 1500.00 in
            // the table must come back as 150000. Reading the row directly checks what was stored,
            // not what the client remembers.
            st->Execute("SELECT CAST(POT_VALUE_MONEY * 100 AS BIGINT) FROM JACKPOT_PHASE_DATA WHERE JACKPOT_ID = "
                        "'LEVEL1'");
            int64_t v = 0;
            if (st->Fetch())
                st->Get(1, v);
            return v;
        },
        int64_t{-1});
    EXPECT_EQ(pot, 150000);
    std::vector<int> pots;
    std::vector<std::string> winners, times;
    jackpot.getHistory(0, pots, winners, times);
    // Only the completed phase is listed, not the running LEVEL1 row. Its 12.34 comes back as 1234
    // cents, the winner's name is taken out of the description, and the time is cut to the minute.
    EXPECT_EQ(pots, (std::vector<int>{1234}));
    EXPECT_EQ(winners, (std::vector<std::string>{"HALL.7"}));
    EXPECT_EQ(times, (std::vector<std::string>{"2026-01-02 03:04"}));
}

} // namespace
} // namespace jackpottest
