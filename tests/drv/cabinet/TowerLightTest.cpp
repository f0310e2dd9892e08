// The tower light controllers: the pattern each state of the game client gives, by rule order.
#include "drv/cabinet/TSemaphoreController.h"

#include "fwk/locks/TLocks.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cabinettest {
namespace {

// One row of the table: what the client is made to look like, and the pattern number expected from
// the two controllers for it. The flags and amounts default to a quiet station, so a case names
// just what differs from idle.
struct TowerState {
    const char* name;
    bool locked = false;       // a station lock (the general lock)
    bool doorLock = false;     // a door lock of the door group
    bool error = false;
    bool handpay = false;
    int64_t straightUpWin = 0;
    int64_t credit = 0;
    int64_t betOnTable = 0;
    int defaultPattern;
    int francePattern;
};

class TowerLightTest : public ::testing::TestWithParam<TowerState> {
protected:
    // Defines the locks that Apply() later sets by number: 1 and 3 on the station, 502 inside
    // group 5. The two methods must change together.
    void SetUp() override
    {
        TLocks& locks = client.GetLocks();
        locks.AddLock(2, 1, TLocks::ADD_REPLACE, "General lock", 303, "locked");
        locks.AddLock(11, 3, TLocks::ADD_REPLACE, "Handpay lock", 304, "handpay");
        locks.AddGroup(5, "Door open locks", 6, TLocks::ADD_REPLACE);
        locks.GetGroup(5)->AddLock(2, 502, TLocks::ADD_REPLACE, "Big door open", 332, "open");
    }
    void Apply(const TowerState& s)
    {
        TLocks& locks = client.GetLocks();
        if (s.locked) locks.Lock(1);
        if (s.doorLock) locks.GetGroup(5)->SetLockState(502, true, true);
        if (s.handpay) locks.Lock(3);
        client.gameInError = s.error;
        client.straightUpWin = s.straightUpWin;
        client.Ledger().SetCredits(credit::CreditArray::Of(s.credit));
        // The bet is assigned straight into the ledger, with no booking. A zero amount is written
        // too, whereas the flags act just when true.
        client.Ledger().GetBets(true) = credit::CreditArray::Of(s.betOnTable);
    }

    stationtest::GameTestApp app;
    stationtest::TestGameClient client;
};

TEST_P(TowerLightTest, EachControllerChoosesItsPatternByItsRuleOrder)
{
    const TowerState& s = GetParam();
    Apply(s);
    TDefaultSemaphoreController standard;
    standard.Update(client);
    EXPECT_EQ(standard.GetPattern(), s.defaultPattern) << s.name << " (default)";
    TFranceSemaphoreController france;
    france.Update(client);
    EXPECT_EQ(france.GetPattern(), s.francePattern) << s.name << " (France)";
}

// The default controller's number comes first, France's second: State("credit", 2, 1) expects 2
// and 1.
TowerState State(const char* name, int standard, int france)
{
    TowerState s{};
    s.name = name;
    s.defaultPattern = standard;
    s.francePattern = france;
    return s;
}
// f edits the by-value copy, so a case can be written as one expression inside Values().
template <class F>
TowerState With(TowerState s, F f)
{
    f(s);
    return s;
}

// The combined states pin the rule order. For France a door (2) beats a handpay (6), which beats
// an error (5): door, handpay and error together still give 2, handpay and error give 6. The
// default controller gives 4 for any of these locks, and an error shows as 5 there when no lock is
// set.
INSTANTIATE_TEST_SUITE_P(
    States, TowerLightTest,
    ::testing::Values(
        State("idle", 1, 1),
        With(State("station locked, game in error", 4, 5), [](TowerState& s) { s.locked = s.error = true; }),
        With(State("door open", 4, 2), [](TowerState& s) { s.doorLock = true; }),
        With(State("door open with a handpay and an error", 4, 2),
             [](TowerState& s) { s.doorLock = s.handpay = s.error = true; }),
        // The handpay lock is a station lock: the default controller shows it as any lock.
        With(State("handpay", 4, 6), [](TowerState& s) { s.handpay = true; }),
        With(State("handpay while in error", 4, 6), [](TowerState& s) { s.handpay = s.error = true; }),
        With(State("game in error", 5, 5), [](TowerState& s) { s.error = true; }),
        With(State("straight-up win", 3, 3), [](TowerState& s) { s.straightUpWin = 350; }),
        With(State("credit", 2, 1), [](TowerState& s) { s.credit = 500; }),
        With(State("bet on the table only", 2, 1), [](TowerState& s) { s.betOnTable = 20; })),
    [](const ::testing::TestParamInfo<TowerState>& info) {
        std::string name;
        // GoogleTest takes letters, digits and underscores in a parameter name, so "straight-up
        // win" becomes "straight_up_win". The results must stay distinct, as duplicate names are
        // refused. The cast keeps a negative char out of isalnum.
        for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(TowerLightPatterns, StepsAreTheColoursAsListedAndAnUnchangedPatternIsSentOnce)
{
    TDefaultSemaphoreController standard;
    const devices::LightStep green = standard.Pattern(1)[0];
    EXPECT_EQ((std::vector<int>{green.red, green.green, green.blue, green.time, green.slide, green.extra}),
              (std::vector<int>{0, 255, 0, 255, 0, 0}));
    // Pattern 3 alternates: a step with red 255 and green 120 for time 2, a step with red 0 for
    // time 2, then an entry whose time is 0.
    const devices::LightTable& blink = standard.Pattern(3);
    EXPECT_EQ((std::vector<int>{blink[0].red, blink[0].green, blink[0].time, blink[1].red, blink[1].time,
                                blink[2].time}),
              (std::vector<int>{255, 120, 2, 0, 2, 0}));

    stationtest::GameTestApp app;
    stationtest::ActionLog posted(app, {"SetRGBSemaphore"});
    stationtest::TestGameClient client;
    // The client does not change between the two calls, so a controller that posted on every
    // Update would leave two actions in the log.
    standard.Update(client);
    standard.Update(client);
    EXPECT_EQ(posted.Drain().size(), 1u) << "the same pattern twice reaches the board once";
}

} // namespace
} // namespace cabinettest
