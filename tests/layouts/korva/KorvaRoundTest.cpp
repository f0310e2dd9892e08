// Rounds played through the KORVA player screen against our master simulator on loopback: the
// round automaton follows the master's phases and the panel follows the automaton's actions, as
// on the station. What a player reads is checked at each step: the status line's text for the
// phase ("PLACE YOUR BETS", "NO MORE BETS", the number), the number entering the history bar,
// the last-win picture and "LAST WIN" label, the win meter; a number of the history bar the station
// played lays that game's bets again; the lost-master box while the simulator does not answer.
// The station is the results station (game client over a recording ledger, text table) with the
// wheel registry pointed at the simulator; no window.
#include "KorvaStation.h"

#include "fwk/locks/TSAState.h"
#include "fwk/platform/TimeSource.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBets.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "layouts/korva/TBottomPanelKORVA.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleLights2.h"
#include "screen/widgets/TStyleNumberBar2.h"
#include "support/fwk/WaitFor.h"
#include "support/game/LayoutRound.h"
#include "support/game/MasterSim.h"
#include "support/game/RoundStation.h"

#include <guichan/actionevent.hpp>
#include <guichan/gui.hpp>

#include <chrono>
#include <string>

namespace korvatest {
namespace {

// A game id no other run of these tests used.
int64_t FreshGame()
{
    return stationtest::FreshGame(770000000);
}

// The master's phases as the automaton and the status line know them.
constexpr int kBetsOpen = 22;
constexpr int kBetsClosing = 24;
constexpr int kBetsClosed = 30;
constexpr int kFinishing = 40;

class KorvaRounds : public KorvaStation {
protected:
    void SetUp() override
    {
        KorvaStation::SetUp();
        // The master link counts real time.
        MyUtils::SetTimeSource(nullptr);
        MyUtils::SetCommandRunner(&commands);
        stationtest::ResetRoundMaster();
    }
    void TearDown() override
    {
        wsfwk_sdl2::TAppModule* board = panel ? panel->GetBoardModule() : nullptr;
        panel.reset();
        if (gui)
            gui->setTop(nullptr);
        gui.reset();
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;   // left unlisted beside the results station's own board
        KorvaStation::TearDown();
        delete errorTestStandIn;
        MyUtils::SetCommandRunner(nullptr);
    }
    // The station on the simulator: the registry's wheel at its game port, the automaton asking the
    // registry for the current link, the player screen on top.
    void Build()
    {
        texts->texts[kBetsOpen] = "PLACE YOUR BETS";
        texts->texts[kBetsClosing] = "LAST BETS";
        texts->texts[kBetsClosed] = "NO MORE BETS";
        texts->texts[kFinishing] = "WINNING NUMBER";
        TRNGManager* wheels = dynamic_cast<TRNGManager*>(app->FindModule("RNGManager1"));
        ASSERT_NE(wheels, nullptr);
        const std::string id = wheel;
        link = stationtest::ServeWheel(*wheels, id, "KORVA");
        ASSERT_TRUE(link != nullptr);
        // The round automaton takes the name of the results station's round-error stand-in, which
        // the game client keeps using; the stand-in goes after the application.
        sa = stationtest::PutRoundAutomaton(*app, *wheels, errorTestStandIn);
        ASSERT_EQ(sa->Load(nullptr), 0);
        ledger->SetCredits(credit::CreditArray::Of(1000, 0, 0));
        client->SetCoefficients(100, 1);

        gui = std::make_unique<gcn::Gui>();
        gui->setTop(&top);
        panel = std::make_unique<TBottomPanelKORVA>(&top, 0, 0, 1920, 1080);
        panel->SetPanelVisible(true);
        ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_IsConnected(link.get()); }));
    }
    // The master at that phase of the game, seen by the link.
    void Master(int phase, int64_t game, int win = -1)
    {
        ASSERT_TRUE(stationtest::MasterAt(link, phase, game, win));
    }
    // The automaton polled (with the actions handed to the panel and a frame of its logic after each
    // poll) until its current state has the name; false when it never came.
    bool PollTo(const std::string& name, int maxPolls = 40)
    {
        return stationtest::PollSaTo(*sa, name, maxPolls, [&] {
            RunQueues();
            app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
            panel->RunFrameLogic();
        });
    }
    std::string Status() const { return panel->GetStatusLabel()->getCaption(); }
    void BetOn(int number, int64_t credits)
    {
        int x = -1, y = -1;
        bets::GetNumberSpot(number, false, &x, &y);
        ASSERT_EQ(client->AddBet(x, y, credits), 0);
    }

    MyUtils::RecordingCommandRunner commands;
    MasterLinkPtr link;
    TGameSA* sa = nullptr;   // owned by app
    wsfwk_sdl2::TAppModule* errorTestStandIn = nullptr;
    std::unique_ptr<gcn::Gui> gui;
    std::unique_ptr<TBottomPanelKORVA> panel;
};

TEST_F(KorvaRounds, TheScreenFollowsTheMastersRound)
{
    LoadStation();
    // Five earlier results: with fewer the panel reads the history again when bets open, and numbers
    // read back carry no game.
    Seed({1, 2, 3, 4, 5});
    ASSERT_NO_FATAL_FAILURE(Build());
    const int64_t game = FreshGame();
    Master(kBetsOpen, game);
    ASSERT_TRUE(PollTo("AllowBets")) << sa->GetCurrentState()->GetName();
    panel->RunFrameLogic();
    EXPECT_EQ(Status(), "PLACE YOUR BETS");
    EXPECT_NE(panel->GetBetsOpenStamp(), 0u) << "bets open reached the panel";
    EXPECT_EQ(panel->GetGameLabel()->getCaption(), "Game: " + std::to_string(game));
    // The denomination chooser a station offers once after its start: the player closes it.
    if (panel->GetCreditSelect()->isVisible())
        panel->GetCreditSelect()->SetVisible(false);
    EXPECT_FALSE(panel->GetMessageBox()->isVisible()) << "the master answers: no critical box";
    BetOn(17, 10);

    Master(kBetsClosing, game);
    ASSERT_TRUE(PollTo("BetsClosing"));
    Master(kBetsClosed, game);
    ASSERT_TRUE(PollTo("CloseBets"));
    panel->RunFrameLogic();
    EXPECT_EQ(Status(), "NO MORE BETS");
    EXPECT_EQ(panel->GetBetsOpenStamp(), 0u);
    EXPECT_FALSE(panel->FindButton("btnStart")->isVisible());

    Master(kFinishing, game, 17);
    ASSERT_TRUE(PollTo("WaitForGUIDone"));
    panel->RunFrameLogic();
    EXPECT_EQ(Status(), "WINNING NUMBER");
    // The number: first in the history bar, marked as played; its picture and the win shown.
    TStyleNumberBar2* history = panel->GetHistoryBar();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->GetEntry(0).number, 17);
    EXPECT_EQ(history->GetButton(0)->GetCaption(), "17");
    EXPECT_EQ(history->GetButton(0)->mUserState, game) << "the station played this game";
    EXPECT_EQ(panel->GetLastWinPicture()->GetIndex(), 17);
    EXPECT_TRUE(panel->GetLastWinLabel()->isVisible());
    EXPECT_EQ(panel->GetLastWonCredit(), 360);
    EXPECT_EQ(panel->GetWinMeter()->GetValue(), 360) << "3.60 EUR in cents";
    EXPECT_EQ(panel->GetMiniTrack()->GetLight(17)->GetState(), 2);
    EXPECT_EQ(panel->GetLastWinLabel()->getCaption(), "LAST WIN: 3.60 EUR");

    // The next round: the win information stays until its task, the bar keeps the number, and a
    // touch on it lays the game's bets again.
    ASSERT_TRUE(PollTo("New Game Init"));
    const int64_t next = game + 1;
    Master(kBetsOpen, next);
    ASSERT_TRUE(PollTo("AllowBets")) << sa->GetCurrentState()->GetName();
    panel->RunFrameLogic();
    EXPECT_EQ(Status(), "PLACE YOUR BETS");
    EXPECT_EQ(panel->GetMiniTrack()->GetLight(17)->GetState(), 0) << "the lights go out when bets open";
    ASSERT_EQ(history->GetEntry(0).number, 17);
    ASSERT_EQ(client->GetBetCredit(), 0);
    stationtest::ActionLog repeats(*app, {"ClientClearBets"});
    panel->action(gcn::ActionEvent(history->GetButton(0), "historyButton"));
    // The client's repeat of that game clears the table for its bets.
    EXPECT_EQ(repeats.DrainNames(), std::vector<std::string>{"ClientClearBets"}) << "the played game repeated";
    EXPECT_EQ(client->GetBetCredit(), 10) << "the played game's bet laid again";
}

TEST_F(KorvaRounds, AHistoryNumberWithoutBetsOrAnEmptyPlaceLaysNothing)
{
    LoadStation();
    Seed({1, 2, 3, 4, 5});
    ASSERT_NO_FATAL_FAILURE(Build());
    const int64_t game = FreshGame();
    Master(kBetsOpen, game);
    ASSERT_TRUE(PollTo("AllowBets"));
    Master(kBetsClosed, game);
    ASSERT_TRUE(PollTo("CloseBets"));
    Master(kFinishing, game, 5);
    ASSERT_TRUE(PollTo("WaitForGUIDone"));
    TStyleNumberBar2* history = panel->GetHistoryBar();
    ASSERT_EQ(history->GetEntry(0).number, 5);
    EXPECT_EQ(history->GetButton(0)->mUserState, 0) << "not played";
    EXPECT_EQ(panel->GetLastWonCredit(), 0);
    ASSERT_TRUE(PollTo("New Game Init"));
    Master(kBetsOpen, game + 1);
    ASSERT_TRUE(PollTo("AllowBets"));
    if (panel->GetCreditSelect()->isVisible())
        panel->GetCreditSelect()->SetVisible(false);
    // The newest (not played), an empty place far back (-1) and no source: no game is repeated.
    stationtest::ActionLog repeats(*app, {"ClientClearBets"});
    panel->action(gcn::ActionEvent(history->GetButton(0), "historyButton"));
    panel->action(gcn::ActionEvent(history->GetButton(history->GetButtonCount() - 1), "historyButton"));
    panel->action(gcn::ActionEvent(nullptr, "historyButton"));
    EXPECT_TRUE(repeats.DrainNames().empty());
    EXPECT_EQ(client->GetBetCredit(), 0);
}

TEST_F(KorvaRounds, TheCriticalBoxStaysWhileTheMasterIsSilentAndGoesAfterItAnswers)
{
    LoadStation();
    ASSERT_NO_FATAL_FAILURE(Build());
    const int64_t game = FreshGame();
    Master(kBetsOpen, game);
    ASSERT_TRUE(PollTo("AllowBets"));
    panel->RunFrameLogic();
    ASSERT_FALSE(panel->GetMessageBox()->isVisible());
    bool boxShown = false;
    const bool down = stationtest::WhileMasterSilent(
        link, [&] { panel->RunFrameLogic(); }, [&] { boxShown = panel->GetMessageBox()->isVisible(); });
    ASSERT_TRUE(down) << "the link never noticed the silence";
    EXPECT_TRUE(boxShown);
    ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_IsConnected(link.get()); }));
    // Each frame renewed the box for 500 ms; it goes on its own once the link is back.
    EXPECT_TRUE(stationtest::WaitFor([&] {
        gui->logic();
        panel->RunFrameLogic();
        panel->GetMessageBox()->drawLogic(nullptr);   // the box fades out in the frame's step
        return !panel->GetMessageBox()->isVisible();
    }));
}

} // namespace
} // namespace korvatest
