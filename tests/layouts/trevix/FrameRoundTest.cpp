// Rounds through the TREVIX player screen's per-frame step against our master simulator on
// loopback: the status line, the time bar and START's look follow the master's phases through the
// automaton, the master and game lines the link, and the logo comes at each change to phase 22;
// a silent master reads "No master!".
#include "TrevixStation.h"

#include "fwk/locks/TSAState.h"
#include "game/automaton/TGameSA.h"
#include "game/bets/BoardGrid.h"
#include "game/credit/CreditArray.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleTimeBar.h"
#include "layouts/trevix/TBottomPanelTREVIX.h"
#include "support/fwk/AppTestSupport.h"
#include "support/fwk/WaitFor.h"
#include "support/game/LayoutRound.h"
#include "support/game/MasterSim.h"
#include "support/game/RoundStation.h"

#include <guichan/gui.hpp>

#include <chrono>
#include <string>

namespace trevixtest {
namespace {

int64_t FreshGame()
{
    return stationtest::FreshGame(790000000);
}

// These two numbers serve both as master phases and as the message numbers of the matching status
// texts, so Build can fill the text table with the same constants.
constexpr int kBetsOpen = 22;
constexpr int kBetsClosed = 30;

// Fixture for whole rounds. Build connects a simulated master, the wheel's link, the automaton and
// the panel; Master() then moves the phase, and PollTo() or plain logic() calls let the screen
// catch up.
class TrevixRounds : public TrevixStation {
protected:
    // Counts the logo's showings (the show itself is the round handlers').
    class Panel : public TBottomPanelTREVIX {
    public:
        using TBottomPanelTREVIX::TBottomPanelTREVIX;
        // The call is counted and then passed on, so the real showing still takes place and later
        // frames see the state it leaves behind.
        void ShowLogo() override
        {
            ++logoShows;
            TBottomPanelTREVIX::ShowLogo();
        }
        wsfwk_sdl2::TAppModule* BoardModule() const { return mpBoardModule; }
        int logoShows = 0;
    };

    void SetUp() override
    {
        TrevixStation::SetUp();
        // The master link counts real time.
        MyUtils::SetTimeSource(nullptr);
        // The program keeps a pointer to this fixture member, so it has to be taken back in
        // TearDown before the member is destroyed.
        MyUtils::SetCommandRunner(&commands);
        stationtest::ResetRoundMaster();
    }
    void TearDown() override
    {
        // Read before the panel is destroyed, as the pointer is one of its members.
        wsfwk_sdl2::TAppModule* board = panel ? panel->BoardModule() : nullptr;
        panel.reset();
        if (gui)
            gui->setTop(nullptr);
        gui.reset();
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;
        if (app)
            app->SetGui(nullptr);
        TrevixStation::TearDown();
        // Deleted only after the base class has taken the station down, so the automaton, which
        // the app owns, cannot outlive it. If Build stopped early, the pointer is still null and
        // the delete does nothing.
        delete errorTestStandIn;
        MyUtils::SetCommandRunner(nullptr);
    }
    void Build()
    {
        TrevixStation::LoadStation();
        auto* module = new apptest::FakeGui();
        ASSERT_EQ(module->Register(app.get(), "GUI1", nullptr, -1), 0);
        app->SetGui(module);
        texts->texts[21] = "Bets open";
        texts->texts[kBetsOpen] = "Place your bets";
        texts->texts[23] = "Last bets";
        texts->texts[kBetsClosed] = "No more bets";
        // The cast gives null both for a missing module and for one of another type, so the single
        // check below covers both cases.
        TRNGManager* wheels = dynamic_cast<TRNGManager*>(app->FindModule("RNGManager1"));
        ASSERT_NE(wheels, nullptr);
        const std::string id = wheel;
        link = stationtest::ServeWheel(*wheels, id, "TREVIX");
        ASSERT_TRUE(link != nullptr);
        // The automaton is placed once the wheel has its link, and is loaded before any phase is
        // sent.
        sa = stationtest::PutRoundAutomaton(*app, *wheels, errorTestStandIn);
        ASSERT_EQ(sa->Load(nullptr), 0);
        ledger->SetCredits(credit::CreditArray::Of(1000, 0, 0));
        client->SetCoefficients(100, 1);

        gui = std::make_unique<gcn::Gui>();
        gui->setTop(&top);
        panel = std::make_unique<Panel>(&top, 0, 0, 1280, 1024);
        panel->SetPanelVisible(true);
        // The connection comes up in its own time. Waiting here means that a test's first phase is
        // sent over a link that already stands.
        ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_IsConnected(link.get()); }));
    }
    // The master's phase, seen on the link.
    void Master(int phase, int64_t game)
    {
        ASSERT_TRUE(stationtest::MasterAt(link, phase, game, std::nullopt));
    }
    // Each poll runs the queued work, then the end-of-loop queue, then one panel frame, as one
    // turn of a main loop. It gives up after maxPolls and returns false, so a state that is never
    // reached fails the test instead of hanging it.
    bool PollTo(const std::string& name, int maxPolls = 40)
    {
        return stationtest::PollSaTo(*sa, name, maxPolls, [&] {
            RunQueues();
            app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
            panel->logic();
        });
    }
    std::string Status() const { return panel->GetStatusLabel()->getCaption(); }

    MyUtils::RecordingCommandRunner commands;
    MasterLinkPtr link;
    TGameSA* sa = nullptr;   // owned by app
    wsfwk_sdl2::TAppModule* errorTestStandIn = nullptr;
    std::unique_ptr<gcn::Gui> gui;
    std::unique_ptr<Panel> panel;
};

TEST_F(TrevixRounds, StatusTimeBarAndStartFollowTheMaster)
{
    // An ASSERT inside Build leaves only Build itself. This wrapper also stops the test, which
    // would otherwise go on with null pointers.
    ASSERT_NO_FATAL_FAILURE(Build());
    const int64_t game = FreshGame();
    Master(kBetsOpen, game);
    ASSERT_TRUE(PollTo("AllowBets")) << sa->GetCurrentState()->GetName();
    // One more frame after the state is reached, so the panel is sure to have seen the automaton
    // in its new state.
    panel->logic();
    EXPECT_EQ(Status(), sa->GetStatusText(kBetsOpen));
    EXPECT_EQ(panel->GetMasterStatus()->getCaption(), "Master visible");
    EXPECT_EQ(panel->GetGameIdLabel()->getCaption(), "Game: " + std::to_string(game));
    ASSERT_TRUE(client->CanPlaceBets());
    ASSERT_NE(panel->GetTimeBar(), nullptr);
    EXPECT_EQ(panel->GetTimeBar()->GetTargetPercent(), whclient_GetTimeBarPercent(link.get()));
    EXPECT_GT(panel->GetTimeBar()->GetTargetPercent(), 0) << "bets are open";
    // START's look is compared with the lock state at this moment instead of a fixed value: it is
    // selected exactly when the playboard is not locked.
    EXPECT_EQ(panel->GetStart()->IsSelected(), !client->IsPlayboardLocked());

    Master(kBetsClosed, game);
    ASSERT_TRUE(PollTo("CloseBets"));
    panel->logic();
    EXPECT_EQ(Status(), sa->GetStatusText(kBetsClosed));
    EXPECT_FALSE(client->CanPlaceBets());
    EXPECT_EQ(panel->GetTimeBar()->GetTargetPercent(), 0) << "nothing to count down once bets are closed";
    EXPECT_EQ(panel->GetStart()->IsSelected(), !client->IsPlayboardLocked());
}

TEST_F(TrevixRounds, TheLogoComesAtEachChangeToPhase22)
{
    ASSERT_NO_FATAL_FAILURE(Build());
    const int64_t game = FreshGame();
    // Phase 22 is entered from 21 and again from 23, which gives 2 showings. The repeated 22 is no
    // change. Counting per message would give 3, and per frame 9, as each phase lasts three
    // frames.
    for (int phase : {21, 22, 22, 23, 22}) {
        Master(phase, game);
        for (int frame = 0; frame < 3; ++frame)
            panel->logic();
    }
    EXPECT_EQ(panel->logoShows, 2);
}

TEST_F(TrevixRounds, ASilentMasterReadsNoMaster)
{
    ASSERT_NO_FATAL_FAILURE(Build());
    const int64_t game = FreshGame();
    Master(kBetsOpen, game);
    panel->logic();
    ASSERT_EQ(panel->GetMasterStatus()->getCaption(), "Master visible");
    std::string silentCaption;
    // Starts as true, so that the check for a hidden line fails if the second callback never runs.
    bool silentShown = true;
    // The first callback runs a panel frame, the second takes the readings during the silence.
    // They are stored and checked afterwards, because by then the link may already be coming back.
    const bool down = stationtest::WhileMasterSilent(
        link, [&] { panel->logic(); },
        [&] {
            silentCaption = panel->GetMasterStatus()->getCaption();
            silentShown = panel->GetMasterStatus()->isVisible();
        });
    ASSERT_TRUE(down) << "the link never noticed the silence";
    EXPECT_EQ(silentCaption, "No master!");
    EXPECT_FALSE(silentShown) << "the line stays hidden on this screen";
    // The link has to stand again before the frame below, or the line would rightly still report
    // the missing master.
    ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_IsConnected(link.get()); }));
    panel->logic();
    EXPECT_EQ(panel->GetMasterStatus()->getCaption(), "Master visible");
}

} // namespace
} // namespace trevixtest
