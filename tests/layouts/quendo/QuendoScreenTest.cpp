// The QUENDO panel on the game core with a window (Xvfb) and the generated artwork: the parts made
// of textures (the four jackpot animations, the two pots, the glow of the value chips), the gold
// animation started by an announced level, the pots following the jackpot's pots (rolling up, a
// lower pot at once), the mini racetrack lighting only the winning number's pocket, and the screen
// mid-round written out for a person to look at.
#include "QuendoStation.h"

#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSprite.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "jackpot/TJackpotClient.h"
#include "screen/widgets/TStyleLights2.h"
#include "screen/panels/TJackpotHistoryPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace quendotest {
namespace {

struct MasterPots : IJackpotMasterView {
    int64_t pots[4] = {-1, -1, -1, -1};
    int lucky = -1, luckyLevel = 0;
    int64_t Pot(int level) override { return pots[level]; }
    int64_t HiddenPot(int) override { return 0; }
    std::string Status(int) override { return "OK"; }
    int LuckyNumber() override { return lucky; }
    int LuckyLevel() override { return luckyLevel; }
    int BonusFlag() override { return 0; }
    int BonusPercent() override { return 0; }
};

class QuendoScreen : public QuendoStation {
protected:
    void SetUp() override
    {
        QuendoStation::SetUp();
        if (!OpenWindow())
            GTEST_SKIP() << "no X display (Xvfb) for the panel's window";
    }
    // Two jackpot levels on the display, a jackpot client fed by the test's master.
    void BuildWithJackpot()
    {
        LoadStation();
        wsfwk_sdl2::TAppParam* enable = app->GetOrSet("JACKPOT_ENABLE", "2", "Jackpot Enable", "", 3 | (2 << 4), true);
        ASSERT_NE(enable, nullptr);
        enable->SetValue("2");
        jackpot = new TJackpotClient();
        jackpot->Register(app.get(), "JackpotClient1", nullptr);
        jackpot->SetLevels(2, 2);
        master = std::make_shared<MasterPots>();
        jackpot->SetMasterView(master);
        MakePanel();
        client->SetCoefficients(100, 1);   // a credit is a cent
    }

    TJackpotClient* jackpot = nullptr;
    std::shared_ptr<MasterPots> master;
};

TEST_F(QuendoScreen, TheAnimationsPotsAndChipGlowsAreMadeAndHidden)
{
    ASSERT_NO_FATAL_FAILURE(BuildWithJackpot());
    for (bool gold : {true, false}) {
        for (TStyleSprite* sprite : {panel->GetGameAnimation(gold), panel->GetBetAnimation(gold)}) {
            ASSERT_NE(sprite, nullptr) << (gold ? "gold" : "silver");
            EXPECT_FALSE(sprite->isVisible()) << "hidden until an announcement";
        }
        TStyleCyphers2* pot = panel->GetPot(gold);
        ASSERT_NE(pot, nullptr);
        EXPECT_EQ(pot->GetDigitCount(), 9);
    }
    EXPECT_EQ(panel->GetChipGlow(0), nullptr) << "the eraser has no glow";
    for (int i = 1; i < 6; ++i)
        EXPECT_NE(panel->GetChipGlow(i), nullptr) << i;
}

TEST_F(QuendoScreen, AnAnnouncedLevelStartsItsGameAnimationUntilTheWins)
{
    ASSERT_NO_FATAL_FAILURE(BuildWithJackpot());
    jackpot->SetLuckyNumber(17, 1);
    jackpot->OnBetsClosed();   // the levels' announcements on
    panel->logic();
    EXPECT_TRUE(panel->GetGameAnimation(true)->isVisible()) << "the random mode announces level 1's game";
    EXPECT_FALSE(panel->GetGameAnimation(false)->isVisible());
    panel->OnWinsCalculated("SACalculateWinsExecute", nullptr);
    for (bool gold : {true, false}) {
        EXPECT_FALSE(panel->GetGameAnimation(gold)->isVisible());
        EXPECT_FALSE(panel->GetBetAnimation(gold)->isVisible());
    }
}

TEST_F(QuendoScreen, ThePotsRollUpAndShowALowerPotAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(BuildWithJackpot());
    master->pots[0] = 123456;   // cents
    master->pots[1] = 5099;
    jackpot->OnGetUpdateLuckyNumberTimer();
    panel->drawLogic(&graphics);
    TStyleCyphers2* gold = panel->GetPot(true);
    TStyleCyphers2* silver = panel->GetPot(false);
    EXPECT_EQ(gold->GetValue(), 123456) << "the first value shows at once";
    EXPECT_EQ(silver->GetValue(), 5099);
    // The digits turn to the first value as the frames go by.
    for (int frame = 0; frame < 200 && gold->GetDisplayedValue() != gold->GetValue(); ++frame)
        gold->Update();
    ASSERT_EQ(gold->GetDisplayedValue(), 123456);
    master->pots[0] = 123700;
    jackpot->OnGetUpdateLuckyNumberTimer();
    panel->drawLogic(&graphics);
    EXPECT_EQ(gold->GetValue(), 123700) << "rolling to the higher pot";
    EXPECT_LT(gold->GetDisplayedValue(), 123700) << "not there at once";
    master->pots[0] = 1000;   // won: the pot starts again
    jackpot->OnGetUpdateLuckyNumberTimer();
    panel->drawLogic(&graphics);
    EXPECT_EQ(gold->GetValue(), 1000) << "a lower pot never rolls down: it is shown at once";
    master->pots[1] = 5050;   // part of a credit: cut to whole credits (a credit is a cent here)
    jackpot->OnGetUpdateLuckyNumberTimer();
    panel->drawLogic(&graphics);
    EXPECT_EQ(silver->GetValue(), 5050);
}

TEST_F(QuendoScreen, TheJackpotHistoryWaitsForThePotsToStandStill)
{
    ASSERT_NO_FATAL_FAILURE(BuildWithJackpot());
    master->pots[0] = 123456;
    master->pots[1] = 5000;
    jackpot->OnGetUpdateLuckyNumberTimer();
    panel->drawLogic(&graphics);
    TStyleCyphers2* gold = panel->GetPot(true);
    for (int frame = 0; frame < 200 && gold->GetDisplayedValue() != gold->GetValue(); ++frame)
        gold->Update();
    TStyleCyphers2* silver = panel->GetPot(false);
    for (int frame = 0; frame < 200 && silver->GetDisplayedValue() != silver->GetValue(); ++frame)
        silver->Update();
    master->pots[0] = 123700;
    jackpot->OnGetUpdateLuckyNumberTimer();
    panel->drawLogic(&graphics);
    ASSERT_NE(gold->GetDisplayedValue(), gold->GetValue()) << "rolling";
    TBottomPanel* base = panel.get();
    ASSERT_NE(base->GetJackpotHistoryPanel(), nullptr);
    panel->action(gcn::ActionEvent(panel.get(), "btnJackpotHistory"));
    gold->Update();   // the next frame shows the digits where the press put them
    EXPECT_EQ(gold->GetDisplayedValue(), 123700) << "the press completes the roll";
    EXPECT_FALSE(base->GetJackpotHistoryPanel()->isVisible()) << "and opens nothing";
    panel->action(gcn::ActionEvent(panel.get(), "btnJackpotHistory"));
    EXPECT_TRUE(base->GetJackpotHistoryPanel()->isVisible()) << "standing still: the history opens";
}

TEST_F(QuendoScreen, TheMiniRacetrackLightsOnlyTheWinningPocketAndTheScreenIsDrawn)
{
    ASSERT_NO_FATAL_FAILURE(BuildWithJackpot());
    TStyleLights2* track = panel->GetMiniTrack();
    ASSERT_NE(track, nullptr);
    const SDL_Rect area{track->getX(), track->getY(), track->getWidth(), track->getHeight()};
    const guitest::Shot before = DrawScreen();
    panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{17}));
    const guitest::Shot after = DrawScreen();
    int changed = 0, minX = 9999, minY = 9999, maxX = -1, maxY = -1;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            if (!guitest::Near(before.At(x, y), after.At(x, y), 8)) {
                ++changed;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    EXPECT_GT(changed, 50) << "the winning number's pocket lights";
    EXPECT_LE(maxX - minX, 24) << "one pocket, not the whole picture";
    EXPECT_LE(maxY - minY, 24);

    // Mid-round with an announcement running: the screen as a person sees it.
    jackpot->SetLuckyNumber(17, 1);
    jackpot->OnBetsClosed();
    panel->logic();
    after.Save("QUENDO_screen");
    DrawScreen().Save("QUENDO_screen_announcing");
}

// Where a limit line shows once turned upward about its middle: its drawn rectangle is the line
// before the turn.
struct TurnedLine {
    double top, bottom, left, right;
};

TurnedLine Turned(const TStyleGlyphLabel& label)
{
    const SDL_Rect r = label.GetDrawnRect();
    const double cx = r.x + r.w / 2.0, cy = r.y + r.h / 2.0;
    return {cy - r.w / 2.0, cy + r.w / 2.0, cx - r.h / 2.0, cx + r.h / 2.0};
}

TEST_F(QuendoScreen, TheMinimumBetLineNamesTheHigherMinimumsAndStaysWholeAboveTheMaximum)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int64_t>> minimums;   // bet type, minimum (the straight-up one is 1)
        const char* text;                                // what the line reads
        bool fullSize;                                   // drawn without shrinking
    };
    const Case cases[] = {
        {"every type at the straight-up minimum", {}, R"(MIN BET: 0[.,]01 EUR)", true},
        {"a dozen and an even chance above it",
         {{7, 3}, {8, 3}, {9, 4}, {10, 4}, {11, 4}},
         R"(MIN BET: 0[.,]01 EUR \(2:1 0[.,]03, 1:1 0[.,]04\))",
         true},
        {"every type far above it",
         {{2, 12000}, {3, 13000}, {4, 14000}, {6, 16000}, {7, 17000}, {8, 17000}, {9, 19000}, {10, 19000}, {11, 19000}},
         R"(MIN BET: 0[.,]01 EUR \(17:1 120[.,]00, 11:1 130[.,]00, 8:1 140[.,]00, 5:1 160[.,]00, 2:1 170[.,]00, 1:1 190[.,]00\))",
         false},
    };
    LoadStation();
    TBetStake* stake = bets->GetCurrentStake();
    ASSERT_NE(stake, nullptr);
    MakePanel();
    client->SetCoefficients(100, 1);   // a credit is a cent
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int type = 1; type <= 11; ++type)
            stake->SetMinimal(type, 1);
        for (const auto& [type, minimum] : c.minimums)
            stake->SetMinimal(type, minimum);
        panel->OnBetsStakeChange("OnBetsStakeChange", stake);
        const std::string text = panel->GetMinBetLabel()->GetText();
        EXPECT_TRUE(std::regex_match(text, std::regex(c.text))) << text;

        DrawScreen();
        const TurnedLine minimum = Turned(*panel->GetMinBetLabel());
        const TurnedLine maximum = Turned(*panel->GetMaxBetLabel());
        EXPECT_GE(minimum.top, 0.0) << "the line's start is on the screen";
        EXPECT_LE(maximum.bottom, 1080.0);
        EXPECT_LE(minimum.right, 1920.0) << "on the screen's right edge, not beyond it";
        EXPECT_LE(minimum.bottom, maximum.top) << "the minimum's line ends above the maximum's";
        EXPECT_NEAR((minimum.left + minimum.right) / 2, (maximum.left + maximum.right) / 2, 1.0)
            << "both lines on one column";
        EXPECT_EQ(panel->GetMinBetLabel()->GetDrawnRect().w == panel->GetMinBetLabel()->GetTextWidth(), c.fullSize)
            << "only a line longer than the free edge shrinks";
    }
}

} // namespace
} // namespace quendotest
