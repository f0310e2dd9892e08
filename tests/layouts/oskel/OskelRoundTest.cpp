// Rounds played through the OSKEL player screen against our master simulator on loopback, as on the
// station: the round automaton follows the master's phases, the panel the automaton's actions, and
// the bets come from the key deck's ids (chip key, bet key at the cursor). What a player reads is
// checked at each step: the game message, the game number, the empty newest place of the number
// bar at bets closed and the number filling it, the last-win picture, the bet and win meters; the
// link line and the critical box while the simulator is silent and after it answers again.
#include "OskelStation.h"

#include "fwk/locks/TSAState.h"
#include "game/automaton/TGameSA.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "support/fwk/WaitFor.h"
#include "support/game/LayoutRound.h"
#include "support/game/LayoutRounds.h"
#include "support/game/MasterSim.h"
#include "support/game/RoundStation.h"

#include <chrono>
#include <string>

namespace oskeltest {
namespace {

int64_t FreshGame()
{
    return stationtest::FreshGame(780000000);
}

constexpr int kBetsOpen = 22;
constexpr int kBetsClosing = 24;
constexpr int kBetsClosed = 30;
constexpr int kFinishing = 40;

class OskelRounds : public stationtest::LayoutRounds<OskelStation> {
protected:
    void DropRoundPanel() override { DropPanel(); }
    void Build()
    {
        texts->texts[kBetsOpen] = "PLACE YOUR BETS";
        texts->texts[kBetsClosing] = "LAST BETS";
        texts->texts[kBetsClosed] = "NO MORE BETS";
        texts->texts[kFinishing] = "WINNING NUMBER";
        ASSERT_NO_FATAL_FAILURE(ServeRound("OSKEL"));
    }
    std::string Message() const { return panel->GetGameMessageLabel()->getCaption(); }
};

TEST_F(OskelRounds, ARoundPlayedFromTheKeyDeck)
{
    LoadStation();
    Seed({1, 2, 3, 4, 5});
    ASSERT_NO_FATAL_FAILURE(Build());
    SetChips({0, 5, 10, 25, 100, 500});
    const int64_t game = FreshGame();
    Master(kBetsOpen, game);
    ASSERT_TRUE(PollTo("AllowBets")) << sa->GetCurrentState()->GetName();
    if (panel->GetCreditSelect()->isVisible())
        panel->GetCreditSelect()->SetVisible(false);
    ShowCredits(true);
    panel->logic();
    EXPECT_EQ(Message(), "PLACE YOUR BETS");
    EXPECT_EQ(panel->GetGameIdLabel()->getCaption(), "Game: " + std::to_string(game));
    EXPECT_EQ(panel->GetNetworkErrorLabel()->getCaption(), "Link ok.");
    EXPECT_FALSE(CriticalBoxShown());
    // The chip key from the second chip to the third, the bet key on 17.
    Press("btnChip");
    EXPECT_EQ(panel->GetChipValueLabel()->getCaption(), "10");
    CursorOn(17);
    Press("btnBet");
    EXPECT_EQ(client->GetBetCredit(), 10);
    panel->logic();
    EXPECT_EQ(panel->GetBetLabel()->getCaption(), "10");
    EXPECT_EQ(panel->GetCreditLabel()->getCaption(), "990");

    Master(kBetsClosing, game);
    ASSERT_TRUE(PollTo("BetsClosing"));
    Master(kBetsClosed, game);
    ASSERT_TRUE(PollTo("CloseBets"));
    panel->logic();
    EXPECT_EQ(Message(), "NO MORE BETS");
    TStyleNumberBar* bar = panel->GetNumberBar();
    EXPECT_EQ(bar->GetEntry(0).number, -1) << "an empty place waits for the number";
    EXPECT_EQ(bar->GetEntry(1).number, 5);
    EXPECT_EQ(panel->GetLastWinPictures()->GetIndex(), TStyleImageList::kNothing);

    Master(kFinishing, game, 17);
    ASSERT_TRUE(PollTo("WaitForGUIDone"));
    panel->logic();
    EXPECT_EQ(Message(), "WINNING NUMBER");
    EXPECT_EQ(bar->GetEntry(0).number, 17);
    EXPECT_EQ(bar->GetEntry(1).number, 5) << "the empty place was filled, not another pushed";
    EXPECT_EQ(panel->GetLastWinPictures()->GetIndex(), panel->WinPictureIndex(17));
    EXPECT_TRUE(panel->IsAfterGameDone());
    EXPECT_EQ(panel->GetWinLabel()->getCaption(), "360");
    EXPECT_EQ(panel->GetBetLabel()->getCaption(), "10") << "the last bet stays on its meter";
}

TEST_F(OskelRounds, TheLinkLineAndTheCriticalBoxFollowTheMaster)
{
    LoadStation();
    ASSERT_NO_FATAL_FAILURE(Build());
    const int64_t game = FreshGame();
    Master(kBetsOpen, game);
    ASSERT_TRUE(PollTo("AllowBets"));
    panel->logic();
    ASSERT_FALSE(CriticalBoxShown());
    bool boxShown = false;
    std::string silentCaption;
    const bool down = stationtest::WhileMasterSilent(
        link, [&] { panel->logic(); },
        [&] {
            boxShown = CriticalBoxShown();
            silentCaption = panel->GetNetworkErrorLabel()->getCaption();
        });
    ASSERT_TRUE(down) << "the link never noticed the silence";
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(silentCaption, "Network error!");
    ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_IsConnected(link.get()); }));
    // The box goes by its fade-out, which the draw thread starts and ends.
    EXPECT_TRUE(stationtest::WaitFor([&] {
        gui->logic();
        panel->logic();
        app->ExecuteDeferredDrawMethods(nullptr);
        panel->GetMessageBox()->drawLogic(nullptr);
        return !CriticalBoxShown();
    }));
    EXPECT_EQ(panel->GetNetworkErrorLabel()->getCaption(), "Link ok.");
}

} // namespace
} // namespace oskeltest
