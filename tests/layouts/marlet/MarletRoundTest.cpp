// A round played through the MARLET player screen against our master simulator on loopback: the
// round automaton follows the master's phases and the panel the automaton's actions. What a player
// sees is checked at each step: the start button active while bets are open, a second press on the
// chosen chip betting at the cursor, the light running from the close of bets and stopping on the
// number the start button then shows, the number in the bar and the meter list's last bet and win.
#include "MarletStation.h"

#include "fwk/locks/TSAState.h"
#include "game/automaton/TGameSA.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleListBox.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleLights.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "support/fwk/WaitFor.h"
#include "support/game/LayoutRound.h"
#include "support/game/LayoutRounds.h"
#include "support/game/MasterSim.h"
#include "support/game/RoundStation.h"

#include <chrono>

namespace marlettest {
namespace {

using stationtest::RoundMaster;

int64_t FreshGame()
{
    return stationtest::FreshGame(790000000);
}

constexpr int kBetsOpen = 22;
constexpr int kBetsClosing = 24;
constexpr int kBetsClosed = 30;
constexpr int kFinishing = 40;

class MarletRounds : public stationtest::LayoutRounds<MarletStation> {
protected:
    void DropRoundPanel() override { DropPanel(); }
    void Build()
    {
        texts->texts[kBetsOpen] = "PLACE YOUR BETS";
        texts->texts[kBetsClosing] = "LAST BETS";
        texts->texts[kBetsClosed] = "NO MORE BETS";
        texts->texts[kFinishing] = "WINNING NUMBER";
        ASSERT_NO_FATAL_FAILURE(ServeRound("MARLET"));
    }
};

TEST_F(MarletRounds, ARoundWithTheLightsAndTheStartButton)
{
    LoadStation();
    Seed({1, 2, 3, 4, 5});
    ASSERT_NO_FATAL_FAILURE(Build());
    ASSERT_EQ(panel->GetNumberBar()->GetEntry(0).number, 5) << "the wheel's results in the bar";
    SetChips({0, 5, 10, 25, 100, 500});
    const int64_t game = FreshGame();
    Master(kBetsOpen, game);
    ASSERT_TRUE(PollTo("AllowBets")) << sa->GetCurrentState()->GetName();
    if (panel->GetCreditSelect()->isVisible())
        panel->GetCreditSelect()->SetVisible(false);
    ShowCredits(true);
    panel->logic();
    EXPECT_TRUE(panel->GetStartButton()->IsActive());
    EXPECT_EQ(panel->GetNetworkErrorLabel()->getCaption(), "Master visible");
    CursorOn(17);
    Press("btnChip3");
    Press("btnChip3");
    EXPECT_EQ(client->GetBetCredit(), 10);
    panel->logic();
    EXPECT_EQ(panel->GetMeters()->GetCellText(1, 1), "10");

    Master(kBetsClosing, game);
    ASSERT_TRUE(PollTo("BetsClosing"));
    Master(kBetsClosed, game);
    ASSERT_TRUE(PollTo("CloseBets"));
    EXPECT_TRUE(panel->GetLights()->mRunning) << "the light runs once bets close";
    EXPECT_FALSE(panel->GetStartButton()->IsActive());

    Master(kFinishing, game, 17);
    ASSERT_TRUE(PollTo("WaitForGUIDone"));
    EXPECT_EQ(panel->GetNumberBar()->GetEntry(0).number, 17);
    EXPECT_EQ(panel->GetNumberBar()->GetEntry(1).number, 5);
    EXPECT_EQ(panel->GetLights()->mTargetNumber, 17);
    EXPECT_EQ(panel->GetStartButton()->GetCaption(), "17");
    EXPECT_TRUE(panel->IsAfterGameDone());
    panel->logic();
    EXPECT_EQ(panel->GetMeters()->GetCellText(1, 2), std::to_string(client->GetLastGameBet())) << "the last game's bet";
    EXPECT_EQ(panel->GetMeters()->GetCellText(1, 3), "360") << "the last game's win";
}

} // namespace
} // namespace marlettest
