// The bonus spin client: the bonus of a bonus-spin round's win, its pay-in, events and action.
#include "JackpotFixture.h"

#include <gtest/gtest.h>

#include "fwk/core/TAction.h"
#include "jackpot/TBonusSpinClient.h"
#include "support/fwk/CapturedLog.h"

namespace jackpottest {
namespace {

// The bonus is win x percent / 100 with the fraction dropped: 3 at 50 percent is 1.5 and pays 1,
// while 1 at 50 percent is 0.5 and pays nothing. A result of 0 must leave no trace at all: no
// ledger line, no action and no game event.
TEST(BonusSpin, BonusIsThePercentOfTheRoundsWinInWholeCredits)
{
    struct Case {
        int flag;
        int percent;
        int32_t win;
        int64_t bonus;   // 0: nothing paid, nothing posted
    } cases[] = {
        {1, 200, 35, 70},
        {1, 50, 3, 1},
        {1, 50, 1, 0},
        {0, 200, 35, 0},                          // not a bonus spin
        {1, 200, 0, 0},                           // no win
        {1, 200, -5, 0},
        {1, 200, 2000000000, 4000000000},         // past 2^31: computed in 64 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.percent) + " " + std::to_string(c.win));
        Station station;
        station.App().SetParam("BONUSSPIN_ENABLE", "1");
        stationtest::ActionLog actions(station.App(), {"BonuSpinWon"});
        auto* bonus = new TBonusSpinClient();
        bonus->SetMasterView(station.Master().shared_from_this());
        ASSERT_EQ(bonus->Register(&station.App(), "BonusSpinClient1", nullptr), 0);
        ASSERT_EQ(bonus->Load(nullptr), 0);
        // The flag and percent change on the master after Load(), so the client learns them
        // through OnUpdateTimer(). The win has to be handed over after that call, or it would be
        // judged by the earlier values.
        station.Master().bonusFlag = c.flag;
        station.Master().bonusPercent = c.percent;
        bonus->OnUpdateTimer();
        // The win travels in the pointer argument itself. The cast through intptr_t keeps the
        // sign, so -5 arrives as a negative win and not as a huge positive one.
        bonus->OnWinsCalculated("SACalculateWinsExit", reinterpret_cast<void*>(static_cast<intptr_t>(c.win)), nullptr);
        std::vector<std::string> wins;
        // Keeps the pay-in lines alone, so whatever else the ledger recorded does not disturb the
        // comparison.
        for (const std::string& line : station.Client().Ledger().Calls())
            if (line.rfind("win ", 0) == 0)
                wins.push_back(line);
        const auto posted = actions.Drain();
        if (c.bonus == 0) {
            EXPECT_TRUE(wins.empty());
            EXPECT_TRUE(posted.empty());
            EXPECT_EQ(station.Client().GetGameEventCount(), 0u);
            continue;
        }
        EXPECT_EQ(wins, (std::vector<std::string>{"win Bonus Spin Win " + std::to_string(c.bonus) + " 0"}));
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].second, c.bonus);
        EXPECT_EQ(station.Client().GetGameEventCount(), 3u);
    }
}

TEST(BonusSpin, RefusedPayInAnnouncesNothing)
{
    Station station;
    stationtest::CapturedLog log;
    station.App().SetParam("BONUSSPIN_ENABLE", "1");
    // The ledger accepts no credits. The bonus would be 40 x 100 / 100 = 40, so it is the refusal,
    // not a zero bonus, that holds back the action and the events.
    station.Client().Ledger().credit = [](int64_t) { return 0; };
    stationtest::ActionLog actions(station.App(), {"BonuSpinWon"});
    auto* bonus = new TBonusSpinClient();
    bonus->SetMasterView(station.Master().shared_from_this());
    bonus->Register(&station.App(), "BonusSpinClient1", nullptr);
    ASSERT_EQ(bonus->Load(nullptr), 0);
    station.Master().bonusFlag = 1;
    station.Master().bonusPercent = 100;
    bonus->OnUpdateTimer();
    bonus->OnWinsCalculated("SACalculateWinsExit", reinterpret_cast<void*>(intptr_t{40}), nullptr);
    EXPECT_EQ(log.Count("BonuSpinCalculate. Can not execute transfer_credit for wins."), 1);
    EXPECT_TRUE(actions.Drain().empty());
    EXPECT_EQ(station.Client().GetGameEventCount(), 0u);
}

TEST(BonusSpin, DisabledRegistersNoHandlerButStillFollowsTheMaster)
{
    Station station;
    stationtest::CapturedLog log;
    station.App().SetParam("BONUSSPIN_ENABLE", "0");
    auto* bonus = new TBonusSpinClient();
    bonus->SetMasterView(station.Master().shared_from_this());
    bonus->Register(&station.App(), "BonusSpinClient1", nullptr);
    ASSERT_EQ(bonus->Load(nullptr), 0);
    EXPECT_EQ(log.Count("BonusSpin is DISABLED."), 1);
    station.Master().bonusFlag = 1;
    station.Master().bonusPercent = 30;
    // The switch decides about the handler, not about the refresh: the timer call still copies
    // flag and percent from the master.
    bonus->OnUpdateTimer();
    EXPECT_TRUE(bonus->IsBonusActive());
    EXPECT_EQ(bonus->GetBonusPercent(), 30);
    // The action may not exist when nobody has asked for it, so a null action and an action
    // without handlers both mean that no win reaches this client.
    wsfwk_sdl2::TAction* exit = station.App().GetAction("SACalculateWinsExit");
    EXPECT_TRUE(exit == nullptr || !exit->HasHandlers(0));
}

} // namespace
} // namespace jackpottest
