// The stakes of the bets module: which stakes exist, the table maximum over them, selecting and
// cycling, and the fallback stake; and each stake's parameters as the database stores them.
#include "BetsFixture.h"

#include <vector>

#include "db/DBParamCalls.h"
#include "db/TDBApplication.h"
#include "db/TDBManager.h"
#include "fwk/core/TAppParam.h"
#include "support/db/TestDatabase.h"

using betstest::BetsTest;
using betstest::Straight;
using Actions = std::vector<std::pair<std::string, int64_t>>;

namespace {

// ---------------------------------------------------------------- stakes of the module

class Stakes : public BetsTest {
protected:
    // Stakes 1, 4 and 6 enabled, identified by their minimal straight-up bets 2, 5 and 10.
    void LoadThreeStakes()
    {
        // n is the slot that GetStake takes, while id becomes the stakeId that SelectStake and the
        // cycling methods take. The parameters must be set before LoadBets, which builds the
        // stakes from them.
        for (const auto& [n, id] : std::vector<std::pair<int, const char*>>{{1, "2"}, {4, "5"}, {6, "10"}}) {
            app->SetParam("STAKE_" + std::to_string(n) + "_ENABLE", "1");
            app->SetParam("STAKE" + std::to_string(n) + "_MIN_BET_35_1", id);
        }
        LoadBets();
    }
};

TEST_F(Stakes, EnabledStakesAreBuiltAndTheFirstIsCurrent)
{
    // The lower of the two maxima wins, so stake 1 ends at 500 and not 2000. Zero means no maximum
    // and is not raised to 500.
    app->SetParam("BET_MAX_PB", "500");
    app->SetParam("STAKE1_BET_MAX_PB", "2000");
    app->SetParam("STAKE4_BET_MAX_PB", "0");
    LoadThreeStakes();
    // Slot 0 is empty as well, because the fallback stake is built only when no stake is enabled.
    for (int n : {0, 2, 3, 5, 7})
        EXPECT_EQ(bets->GetStake(n), nullptr) << n;
    ASSERT_EQ(bets->GetCurrentStake(), bets->GetStake(1));
    EXPECT_EQ(bets->GetStake(1)->stakeId, 2);
    EXPECT_EQ(bets->GetStake(1)->playboardMax, 500u) << "capped by the station's table maximum";
    EXPECT_EQ(bets->GetStake(4)->playboardMax, 0u) << "a stake without maximum stays without";
    EXPECT_EQ(bets->GetStake(6)->playboardMax, 500u);
    // A disabled stake's parameters are registered all the same.
    EXPECT_NE(app->GetParam("STAKE3_MIN_BET_35_1", 3), &wsfwk_sdl2::TAppParam::NullParam);
}

TEST_F(Stakes, CyclingAndRange)
{
    LoadThreeStakes();
    // Cycling works on ids and wraps at both ends: 2, 5, 10 and back to 2. Slot numbers 1, 4 and 6
    // play no part.
    EXPECT_EQ(bets->GetNextStake(2), 5);
    EXPECT_EQ(bets->GetNextStake(5), 10);
    EXPECT_EQ(bets->GetNextStake(10), 2);
    EXPECT_EQ(bets->GetPrevStake(2), 10);
    EXPECT_EQ(bets->GetPrevStake(10), 5);
    EXPECT_EQ(bets->GetNextStake(7), 2) << "an unknown id gives the current stake";
    EXPECT_EQ(bets->GetLowestStake(), 2);
    EXPECT_EQ(bets->GetHighestStake(), 10);
    EXPECT_EQ(bets->HasStake(5), 1);
    EXPECT_EQ(bets->HasStake(3), 0);
}

TEST_F(Stakes, SelectingOnlyWhileTheTableIsEmpty)
{
    LoadThreeStakes();
    // The log starts after loading, so only changes made by this test are recorded, and each Drain
    // covers what happened since the one before.
    stationtest::ActionLog log(*app, {"OnBetsStakeChange"});
    // One accepted bet is enough to block the change: SelectStake returns 0, the current stake
    // stays and no action is sent.
    ASSERT_EQ(bets->AddBet(6, 5, 2), 0);
    EXPECT_EQ(bets->SelectStake(5), 0);
    EXPECT_EQ(bets->GetCurrentStake()->stakeId, 2);
    EXPECT_TRUE(log.Drain().empty());

    bets->ClearBets();
    EXPECT_EQ(bets->SelectStake(3), 0) << "no such stake";
    EXPECT_EQ(bets->SelectStake(5), 1);
    EXPECT_EQ(bets->GetCurrentStake(), bets->GetStake(4));
    // The action's value is the address of the new stake. Id 5 lives in slot 4, hence GetStake(4).
    EXPECT_EQ(log.Drain(),
              (Actions{{"OnBetsStakeChange", static_cast<int64_t>(reinterpret_cast<intptr_t>(bets->GetStake(4)))}}));
    // The new stake's limits apply at once.
    EXPECT_EQ(bets->AddBet(6, 5, 4), 1);
    // 5 is exactly the new minimum and is accepted, while the 4 before it was refused with 1.
    EXPECT_EQ(bets->AddBet(6, 5, 5), 0);
}

TEST_F(Stakes, WithoutEnabledStakesTheFallbackReadsTheKeysWithoutPrefix)
{
    app->SetParam("MIN_BET_35_1", "3");
    app->SetParam("BET_MAX_PB", "800");
    LoadBets();
    // Slot 0 holds the fallback. Its id is again its minimal straight-up bet, here 3.
    TBetStake* fallback = bets->GetStake(0);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(bets->GetCurrentStake(), fallback);
    EXPECT_EQ(fallback->stakeId, 3);
    EXPECT_EQ(fallback->playboardMax, 800u);
    // With a single stake, cycling in either direction returns to that stake.
    EXPECT_EQ(bets->GetNextStake(3), 3);
    EXPECT_EQ(bets->GetPrevStake(3), 3);
    for (int n = 1; n < TBets::kStakes; ++n)
        EXPECT_EQ(bets->GetStake(n), nullptr);
}

TEST_F(Stakes, TheStationsTableMaximumCapsEveryStake)
{
    LoadThreeStakes();
    // Cleared before the cap is applied, to show that a stake without a maximum is passed over and
    // does not receive 300.
    bets->GetStake(4)->playboardMax = 0;
    client->StoreVirtualCreditCoefficient(2);
    // The argument is in credits and the stakes count in virtual credits, so with a coefficient of
    // 2 the cap is 600 / 2 = 300.
    bets->LimitPlayboardMax(600);   // credits: 300 virtual credits
    EXPECT_EQ(bets->GetStake(1)->playboardMax, 300u);
    EXPECT_EQ(bets->GetStake(4)->playboardMax, 0u);
    EXPECT_EQ(bets->GetStake(6)->playboardMax, 300u);
    // Zero means that the station has no maximum. It neither clears the stakes' maxima nor
    // restores what the earlier cap took away.
    bets->LimitPlayboardMax(0);
    EXPECT_EQ(bets->GetStake(1)->playboardMax, 300u);
}

// ---------------------------------------------------------------- parameters in the database

// The station's database-backed application on the test database: parameters come from and go
// to the configuration table.
class StationApp : public TDBApplication {
public:
    // The modules are closed and the draw thread is joined while this is still a StationApp. Once
    // the body ends, virtual calls no longer reach the overrides below.
    ~StationApp() override
    {
        CloseModules();
        JoinDrawThread();
    }
    int32_t Init() override { return InitDB<TRaravizeDBSrv>(); }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 1; }

protected:
    // The manager is pointed at the test database here, before the application's first task runs
    // on it.
    void OnDBManagerCreated(TDBManager* manager) override
    {
        stationtest::PointAtTestDatabase(*manager);
        manager->connectWaitMs = 2000;
    }
};

// Every test stores rows first and builds a TBetStake afterwards, because the constructor is what
// reads the parameters. The real application and database thread are used, so each value makes the
// full round trip.
class StakeParameters : public ::testing::Test {
protected:
    void SetUp() override
    {
        stationtest::TestDatabase::Get();   // created before the application connects
        app = std::make_unique<StationApp>();
        ASSERT_EQ(app->Init(), 0);
        manager = app->GetDBManager();
        ASSERT_NE(manager, nullptr);
        // The first task runs once the DB thread holds its connection.
        const int alive = manager->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 1; }, 0);
        // The task returns 1 and the fallback is 0, so 1 proves that the task really ran. Without
        // this check, later reads could fail for lack of a connection.
        ASSERT_EQ(alive, 1);
    }
    // Leftovers of an earlier run would be read instead of the defaults. Each test keeps to keys
    // of its own, as the tests of this binary may run at the same time on its database.
    void Forget(const std::vector<std::string>& patterns)
    {
        // These are SQL LIKE patterns: % matches any run of characters and a bare _ exactly one. A
        // literal underscore is written \\_ in the source, which reaches the database as \_.
        for (const std::string& pattern : patterns)
            manager->ExecuteSync<TGameDBSrv, int>(
                [&](TGameDBSrv* p, auto&, auto&) { return p->DeleteParamsLike(pattern); }, 0);
    }
    void Store(const std::string& key, const std::string& value)
    {
        const auto r = dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", key, value, "", "", false);
        // A failed ASSERT leaves only this helper, not the calling test. The test still counts as
        // failed, and the message names the key.
        ASSERT_TRUE(r.stored) << key;
    }
    std::string Stored(const std::string& key)
    {
        // Reads the database again and not the application's parameter object, so it shows what
        // was really stored.
        return dbparams::GetSpecificParam(*manager, "GLOBAL", key).GetValue();
    }

    std::unique_ptr<StationApp> app;
    // Not owned here: the manager belongs to the application and must not be used once app is
    // gone.
    TDBManager* manager = nullptr;
};

TEST_F(StakeParameters, AStakeReadsItsOwnKeysAndCopiesTheSharedOnes)
{
    Forget({"STAKE3\\_%"});
    // Keys are named by payout, and bets with the same payout share one: 35_1 is the straight-up
    // bet, 17_1 the split, 2_1 both column and dozen, and 1_1 the three even-chance bets.
    Store("STAKE3_MIN_BET_35_1", "7");
    Store("STAKE3_MIN_BET_2_1", "4");
    Store("STAKE3_MAX_BET_1_1", "700");
    Store("STAKE3_MIN_BET_17_1", "-3");
    Store("STAKE3_MAX_BETS_COUNT_ON_TABLE", "-1");
    Store("STAKE3_CHIP_3_VALUE", "25");

    TBetStake stake(3, false);
    EXPECT_EQ(stake.stakeId, 7);
    EXPECT_EQ(stake.GetMinimal(BT_STRAIGHT_UP), 7);
    EXPECT_EQ(stake.GetMinimal(BT_COLUMN), 4);
    EXPECT_EQ(stake.GetMinimal(BT_DOZEN), 4);
    for (BetType t : {BT_RED_BLACK, BT_ODD_EVEN, BT_HALF})
        EXPECT_EQ(stake.GetLimit(t), 700) << t;
    EXPECT_EQ(stake.GetMinimal(BT_SPLIT), 0) << "a negative minimum is none";
    EXPECT_EQ(stake.maxBetsCount, 0) << "a negative count is off";
    // Chip keys count from 1 and the array from 0, so CHIP_3_VALUE lands in chipValues[2].
    EXPECT_EQ(stake.chipValues[2], 25u);
    EXPECT_TRUE(stake.HasSpots());
    // Keys it did not find are created with their defaults for the setup panels.
    app->wsfwk_sdl2::TParamMan::Poll();
    EXPECT_EQ(Stored("STAKE3_MAX_BET_35_1"), "30");
    EXPECT_EQ(Stored("STAKE3_CHIP_6_VALUE"), "33333");
}

TEST_F(StakeParameters, DefaultsAndTheFallbackStake)
{
    // The patterns without a prefix clear the fallback's own keys. BET\_M__\_PB matches both
    // BET_MIN_PB and BET_MAX_PB, and CHIP\__\_VALUE any one-character chip number.
    Forget({"MIN\\_BET\\_%", "MAX\\_BET\\_%", "BET\\_M__\\_PB", "MAX\\_BETS\\_COUNT%", "MAX\\_WIN\\_PB",
            "CHIP\\__\\_VALUE", "STAKE5\\_%"});
    Store("STAKE5_MIN_BET_35_1", "50");   // another stake's key is not the fallback's
    // -1 selects the keys without a prefix. The id comes out as the default minimum 1, not the 50
    // stored for stake 5.
    TBetStake fallback(-1, false);
    EXPECT_EQ(fallback.stakeId, 1);
    const uint64_t chips[] = {0, 1, 2, 5, 10, 33333};
    for (int i = 0; i < TStakeLimits::kChips; ++i)
        EXPECT_EQ(fallback.chipValues[i], chips[i]) << i;
    // Bet type t is at index t - 1, since type 0 has no limits of its own to check. Types 7 and 8,
    // the twelve-number bets, both give 3 and 350.
    const int64_t minimals[] = {1, 1, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    const int64_t limits[] = {30, 60, 80, 120, 180, 180, 350, 350, 500, 500, 500};
    for (int t = 1; t <= 11; ++t) {
        EXPECT_EQ(fallback.GetMinimal(t), minimals[t - 1]) << t;
        EXPECT_EQ(fallback.GetLimit(t), limits[t - 1]) << t;
    }
    EXPECT_EQ(fallback.playboardMax, 1500u);
    EXPECT_EQ(fallback.maxBetsCount, 70);
    EXPECT_EQ(fallback.maxWin, 0u);
    EXPECT_EQ(fallback.GetPlayboardMin(), 0);
    // The qualified name calls TParamMan's own Poll and bypasses any override. It runs before the
    // check, so that the newly created keys can be read back.
    app->wsfwk_sdl2::TParamMan::Poll();
    EXPECT_EQ(Stored("MIN_BET_35_1"), "1") << "created without prefix";
}

TEST_F(StakeParameters, TheTableMinimumFollowsItsStoredValueTheOthersWaitForARestart)
{
    Forget({"STAKE0\\_%"});
    Store("STAKE0_BET_MIN_PB", "20");
    // 0 is an ordinary stake number here and reads the keys with the prefix STAKE0_, unlike the -1
    // of the fallback.
    auto stake = std::make_unique<TBetStake>(0, false);
    EXPECT_EQ(stake->GetPlayboardMin(), 20);

    // These are the parameter objects that the stake registered when it was built, so saving
    // through them is a change the stake could notice.
    wsfwk_sdl2::TAppParam* minimum = app->GetParam("STAKE0_BET_MIN_PB", 3);
    wsfwk_sdl2::TAppParam* maximum = app->GetParam("STAKE0_MAX_BET_35_1", 3);
    ASSERT_NE(minimum, &wsfwk_sdl2::TAppParam::NullParam);
    minimum->SetValue("35");
    minimum->Save(wsfwk_sdl2::TAppParam::SAVE_SYNC);
    maximum->SetValue("90");
    maximum->Save(wsfwk_sdl2::TAppParam::SAVE_SYNC);
    EXPECT_EQ(Stored("STAKE0_BET_MIN_PB"), "35");
    EXPECT_EQ(stake->GetPlayboardMin(), 35);
    // 90 is already stored, yet the limit stays at its default of 30, because the stake copied it
    // once at construction. Only the table minimum is kept up to date.
    EXPECT_EQ(stake->GetLimit(BT_STRAIGHT_UP), 30);

    // The rule that a negative minimum counts as none holds for later changes as well, not just
    // for the first read.
    minimum->SetValue("-4");
    minimum->Save(wsfwk_sdl2::TAppParam::SAVE_SYNC);
    EXPECT_EQ(stake->GetPlayboardMin(), 0);

    // A destroyed stake no longer listens.
    const size_t listeners = minimum->GetListenerCount();
    // The count is taken just before, so a drop of exactly one shows that the destructor removed
    // the stake's own listener and no other.
    stake.reset();
    EXPECT_EQ(minimum->GetListenerCount(), listeners - 1);
    // Saving once more after the stake is gone would call into freed memory if its listener were
    // still registered.
    minimum->SetValue("50");
    minimum->Save(wsfwk_sdl2::TAppParam::SAVE_SYNC);
}

} // namespace
