// Rounds played through the SIVRO player screen against our master simulator on loopback: the
// automaton follows the master's phases and the panel follows the automaton's actions (the game
// line, the start button, the number in the bar and the window, the win kept until the next bets
// open); the start request queued on the master's link; the start button's blink while the master
// asks for a start; the "CRITICAL ERROR:" box while the master is silent, gone once it answers.
#include "SivroStation.h"

#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TSAState.h"
#include "fwk/platform/TimeSource.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/BoardGrid.h"
#include "game/credit/CreditArray.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "layouts/sivro/TBottomPanelSIVRO.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "support/fwk/WaitFor.h"
#include "support/game/LayoutRound.h"
#include "support/game/MasterSim.h"
#include "support/game/RoundStation.h"

#include <guichan/actionevent.hpp>
#include <guichan/gui.hpp>

#include <chrono>
#include <string>

namespace sivrotest {
namespace {

using stationtest::RoundMaster;

// Each test takes one number here and passes it to every Master call of its round, so all phases
// belong to the same game.
int64_t FreshGame()
{
    return stationtest::FreshGame(780000000);
}

// Used in two ways: as the phase sent to the master and as the index in the text table that Build
// fills. The two must stay equal, or the game line would show another text.
constexpr int kBetsOpen = 22;
constexpr int kBetsClosed = 30;
constexpr int kFinishing = 40;

// Fixture for a full round. A test calls LoadStation, then Build, then alternates Master, which
// sets the phase on the simulator, with PollTo, which runs the automaton and the panel until the
// matching state is reached.
class SivroRounds : public SivroStation {
protected:
    void SetUp() override
    {
        SivroStation::SetUp();
        // The master link counts real time.
        MyUtils::SetTimeSource(nullptr);
        // The recorder is a member of this fixture, so TearDown has to unhook it before the
        // fixture is destroyed.
        MyUtils::SetCommandRunner(&commands);
        stationtest::ResetRoundMaster();
    }
    void TearDown() override
    {
        // Fetched first because the board can only be reached through the panel, which the next
        // step destroys.
        wsfwk_sdl2::TAppModule* board = panel ? panel->GetBoardModule() : nullptr;
        panel.reset();
        if (gui)
            gui->setTop(nullptr);
        gui.reset();
        // A board that the app still finds under this name is left alone; deleting it here would
        // leave the app with a dangling module.
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;
        SivroStation::TearDown();
        // Still null when Build stopped early, and deleting null does nothing.
        delete errorTestStandIn;
        MyUtils::SetCommandRunner(nullptr);
    }
    // A failed ASSERT leaves only this function, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void Build()
    {
        // Mixed case on purpose: the screen is expected to turn it into capitals.
        texts->texts[kBetsOpen] = "Place your bets";
        texts->texts[kBetsClosed] = "No more bets";
        texts->texts[kFinishing] = "Winning number";
        TRNGManager* wheels = dynamic_cast<TRNGManager*>(app->FindModule("RNGManager1"));
        ASSERT_NE(wheels, nullptr);
        const std::string id = wheel;
        link = stationtest::ServeWheel(*wheels, id, "SIVRO");
        ASSERT_TRUE(link != nullptr);
        sa = stationtest::PutRoundAutomaton(*app, *wheels, errorTestStandIn);
        ASSERT_EQ(sa->Load(nullptr), 0);
        ledger->SetCredits(credit::CreditArray::Of(1000, 0, 0));
        client->SetCoefficients(100, 1);

        gui = std::make_unique<gcn::Gui>();
        gui->setTop(&top);
        panel = std::make_unique<TBottomPanelSIVRO>(&top, 0, 0, 1280, 1024);
        panel->SetPanelVisible(true);
        // The link connects in real time, so the tests begin only once it is up.
        ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_IsConnected(link.get()); }));
    }
    // Phases without a drawn number leave win at -1.
    void Master(int phase, int64_t game, int win = -1)
    {
        ASSERT_TRUE(stationtest::MasterAt(link, phase, game, win));
    }
    // The step handed to the helper runs the queued work before panel->logic(), so the panel sees
    // what the automaton's actions have left behind. The result is false if the state is not
    // reached within maxPolls.
    bool PollTo(const std::string& name, int maxPolls = 40)
    {
        return stationtest::PollSaTo(*sa, name, maxPolls, [&] {
            RunQueues();
            app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
            panel->logic();
        });
    }
    void BetOn(int number, int64_t credits)
    {
        // Start values off the board; GetNumberSpot replaces them with the spot of the number.
        int x = -1, y = -1;
        bets::GetNumberSpot(number, false, &x, &y);
        ASSERT_EQ(client->AddBet(x, y, credits), 0);
    }
    std::string Line() const { return panel->GetGameMessageLabel()->getCaption(); }

    MyUtils::RecordingCommandRunner commands;
    MasterLinkPtr link;
    TGameSA* sa = nullptr;   // owned by app
    wsfwk_sdl2::TAppModule* errorTestStandIn = nullptr;
    // Declared before the panel, so that even without TearDown the panel is destroyed first.
    std::unique_ptr<gcn::Gui> gui;
    std::unique_ptr<TBottomPanelSIVRO> panel;
};

TEST_F(SivroRounds, TheScreenFollowsTheMastersRoundAndStartsItOnce)
{
    LoadStation();
    Seed({1, 2, 3, 4, 5});
    ASSERT_NO_FATAL_FAILURE(Build());
    const int64_t game = FreshGame();
    Master(kBetsOpen, game);
    ASSERT_TRUE(PollTo("AllowBets")) << sa->GetCurrentState()->GetName();
    panel->logic();
    EXPECT_EQ(Line(), "PLACE YOUR BETS") << "in capitals";
    EXPECT_EQ(panel->GetGameIdLabel()->getCaption(), "GAME: " + std::to_string(game));
    EXPECT_EQ(panel->GetNetworkErrorLabel()->getCaption(), "LINK OK.");
    EXPECT_TRUE(panel->GetButton("btnStart")->IsActive());
    if (panel->GetCreditSelect()->isVisible())
        panel->GetCreditSelect()->SetVisible(false);
    EXPECT_NE(panel->GetMessageBox()->GetCellText(0, 1), "CRITICAL ERROR:") << "the master answers: no critical box";
    BetOn(17, 10);

    // Start: sent once on the link, the button goes inactive.
    panel->action(gcn::ActionEvent(panel.get(), "btnStart"));
    EXPECT_FALSE(panel->GetButton("btnStart")->IsActive()) << "the request was queued";
    panel->action(gcn::ActionEvent(panel.get(), "btnStart"));

    Master(kBetsClosed, game);
    ASSERT_TRUE(PollTo("CloseBets"));
    panel->logic();
    EXPECT_EQ(Line(), "NO MORE BETS");
    EXPECT_FALSE(panel->GetButton("btnStart")->IsActive());

    // The drawn number is the one bet on above, so the round ends with a win.
    Master(kFinishing, game, 17);
    ASSERT_TRUE(PollTo("WaitForGUIDone"));
    panel->logic();
    EXPECT_EQ(panel->GetNumberBar()->GetEntry(0).number, 17);
    // 10 credits on a single number return 36 times the stake: 10 * 36 = 360 credits, or 3.60 in
    // money at 100 credits to the unit.
    EXPECT_EQ(panel->GetValueLabel(TBottomPanelSIVRO::kWin)->getCaption(),
              panel->IsShowInCredits() ? "360" : MyUtils::FloatToStr(2, true, 3.60));
}

TEST_F(SivroRounds, TheStartButtonBlinksWhileTheMasterAsksForAStart)
{
    LoadStation();
    ASSERT_NO_FATAL_FAILURE(Build());
    const int64_t game = FreshGame();
    Master(kBetsOpen, game);
    ASSERT_TRUE(PollTo("AllowBets"));
    TStyleButton2* start = panel->GetButton("btnStart");
    // The task is registered under the panel's address. The test passes it to BtnStartBlink by
    // hand, because the handler reads the run count from it.
    wsfwk_sdl2::TTimedTaskHandler* task = app->FindTask(static_cast<TBottomPanelSIVRO*>(panel.get()));
    ASSERT_NE(task, nullptr);
    // Item 18 at 0: the normal look whatever the run count.
    panel->BtnStartBlink(task, nullptr);
    EXPECT_FALSE(start->mLookInactive);
    RoundMaster().Control("set_item", "[18, 1]");
    // The item travels over the loopback link, so the blink is tried only after the client side
    // reads the new value.
    ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_GetStateItem18(link.get()) >= 1; }));
    // The look alternates with the run count: even inactive, odd normal.
    const bool evenRun = task->GetRunCount() % 2 == 0;
    // The run count at this point is not fixed by the test, so the expectation follows its parity:
    // 6 gives the inactive look, 7 the normal one.
    panel->BtnStartBlink(task, nullptr);
    EXPECT_EQ(start->mLookInactive, evenRun);
    // Without credit the normal look.
    ledger->SetCredits(credit::CreditArray::Of(0, 0, 0));
    // Item 18 is still 1, so the credit is the only input the test has changed since the previous
    // call.
    panel->BtnStartBlink(task, nullptr);
    EXPECT_FALSE(start->mLookInactive);
}

TEST_F(SivroRounds, TheCriticalBoxStaysWhileTheMasterIsSilentAndGoesAfterItAnswers)
{
    LoadStation();
    ASSERT_NO_FATAL_FAILURE(Build());
    const int64_t game = FreshGame();
    Master(kBetsOpen, game);
    ASSERT_TRUE(PollTo("AllowBets"));
    panel->logic();
    // Rules out a critical box from before the silence, which would make the later check
    // meaningless.
    ASSERT_NE(panel->GetMessageBox()->GetCellText(0, 1), "CRITICAL ERROR:") << panel->GetMessageBox()->GetCellText(0, 2);
    bool boxShown = false;
    std::string silentCaption;
    // The first callback keeps the panel running during the silence; the second copies what the
    // screen shows into locals, since the box and caption change again once the master answers.
    const bool down = stationtest::WhileMasterSilent(
        link, [&] { panel->logic(); },
        [&] {
            boxShown = panel->GetMessageBox()->isVisible();
            silentCaption = panel->GetNetworkErrorLabel()->getCaption();
        });
    ASSERT_TRUE(down) << "the link never noticed the silence";
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(silentCaption, "NETWORK ERROR!");
    ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_IsConnected(link.get()); }));
    // One pass is not enough: the panel must notice the restored link, and the box then needs
    // repeated drawLogic steps to fade before it turns invisible.
    EXPECT_TRUE(stationtest::WaitFor([&] {
        gui->logic();
        panel->logic();
        panel->GetMessageBox()->drawLogic(nullptr);   // the box fades out in the frame's step
        return !panel->GetMessageBox()->isVisible();
    }));
    EXPECT_EQ(panel->GetNetworkErrorLabel()->getCaption(), "LINK OK.");
}

} // namespace
} // namespace sivrotest
