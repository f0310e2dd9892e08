#pragma once
// The bets module as the station loads it: an application with in-memory parameters, a DB
// manager on the test database (the stakes read their parameters on its thread), a game client
// over a recording ledger (for the conversions) and "Bets1".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/bets/TBetSpot.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"

namespace betstest {

// Cells used throughout: the straight-up cells of a few numbers and the outside bets.
struct Cell {
    int x, y;
};
inline Cell Straight(int n)
{
    Cell c{-1, -1};
    bets::GetNumberSpot(n, true, &c.x, &c.y);
    return c;
}
constexpr Cell kRed{15, 7};
constexpr Cell kBlack{11, 7};
constexpr Cell kFirstDozen{5, 8};
constexpr Cell kSplit7And8{6, 4};
constexpr Cell kTrack7And28{5, 10};   // racetrack split of 7 and its neighbour 28 (single zero)

class BetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MyUtils::SetTimeSource(&clock);
        app = std::make_unique<stationtest::GameTestApp>();
        app->AddDBManager();
        client = new stationtest::TestGameClient();
        client->Register(app.get(), "GameClient1", nullptr);
        ASSERT_EQ(client->Load(nullptr), 0);
    }
    void TearDown() override
    {
        app.reset();
        MyUtils::SetTimeSource(nullptr);
    }

    void LoadBets(bool doubleZero = false)
    {
        if (doubleZero)
            app->SetParam("IS_DOUBLE_ZERO", "1");
        bets = new TBets();
        bets->Register(app.get(), "Bets1", nullptr);
        ASSERT_EQ(bets->Load(nullptr), 0);
    }
    TBetStake& Stake() { return *bets->GetCurrentStake(); }
    // The current stake without any limit, so that only what a test sets applies.
    void NoLimits()
    {
        TBetStake& s = Stake();
        s.Clear();
        s.playboardMax = 0;
        s.maxBetsCount = 0;
        s.maxWin = 0;
    }
    int Add(Cell c, int32_t amount) { return bets->AddBet(c.x, c.y, amount); }
    TBetSpot& Spot(Cell c) { return *bets->GetSpot(c.x, c.y); }

    MyUtils::ManualTimeSource clock;
    std::unique_ptr<stationtest::GameTestApp> app;
    stationtest::TestGameClient* client = nullptr;
    TBets* bets = nullptr;
};

} // namespace betstest
