// Rounds played through the TREVIX player screen against our master simulator on loopback: the
// automaton follows the master's phases and the panel follows the automaton's actions (START on and
// off, the last-win picture, the number in the bar, the credit poll around the settlement, the won
// credit for the win meter, the round's lines in the log); the start queued on the master's link
// reaches the simulator once;
// START blinks while the master asks for a start; the logo stays while the master's item 1 is above
// 100.
#include "TrevixScreen.h"

#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TSAState.h"
#include "game/automaton/TGameSA.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleImageList.h"
#include "screen/widgets/TStyleNumberBar2.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/LayoutRound.h"
#include "support/game/MasterSim.h"
#include "support/game/RoundStation.h"

#include <chrono>
#include <filesystem>

namespace trevixtest {
namespace {

using stationtest::RoundMaster;

int64_t FreshGame()
{
    return stationtest::FreshGame(790000000);
}

constexpr int kBetsOpen = 22;
constexpr int kBetsClosed = 30;
constexpr int kFinishing = 40;

class TrevixRounds : public TrevixScreen {
protected:
    void SetUp() override
    {
        TrevixScreen::SetUp();
        // The master link counts real time: the panel's timed tasks are run here by their bodies.
        MyUtils::SetTimeSource(nullptr);
        MyUtils::SetCommandRunner(&commands);
        stationtest::ResetRoundMaster();
    }
    void TearDown() override
    {
        TrevixScreen::TearDown();
        delete errorTestStandIn;
        errorTestStandIn = nullptr;
        MyUtils::SetCommandRunner(nullptr);
    }
    // The station on the simulator's wheel, the round automaton on its link, the panel.
    void Build()
    {
        LoadStation();
        texts->texts[kBetsOpen] = "Place your bets";
        auto* wheels = dynamic_cast<TRNGManager*>(app->FindModule("RNGManager1"));
        ASSERT_NE(wheels, nullptr);
        const std::string id = wheel;
        link = stationtest::ServeWheel(*wheels, id, "VOID");
        ASSERT_TRUE(link != nullptr);
        sa = stationtest::PutRoundAutomaton(*app, *wheels, errorTestStandIn);
        ASSERT_EQ(sa->Load(nullptr), 0);
        ledger->SetCredits(credit::CreditArray::Of(1000, 0, 0));
        client->SetCoefficients(100, 1);
        MakePanel();
        ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_IsConnected(link.get()); }));
    }
    void Master(int phase, int64_t game, int win = -1)
    {
        ASSERT_TRUE(stationtest::MasterAt(link, phase, game, win));
    }
    bool PollTo(const std::string& name, int maxPolls = 40)
    {
        return stationtest::PollSaTo(*sa, name, maxPolls, [&] {
            RunQueues();
            app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
        });
    }

    MyUtils::RecordingCommandRunner commands;
    MasterLinkPtr link;
    TGameSA* sa = nullptr;   // owned by app
    wsfwk_sdl2::TAppModule* errorTestStandIn = nullptr;
};

TEST_F(TrevixRounds, TheScreenFollowsTheMastersRoundAndStartsItOnce)
{
    ASSERT_NO_FATAL_FAILURE(Build());
    const int64_t game = FreshGame();
    TStyleImageList* picture = panel->GetLastWin();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetImageCount(), 37) << "a single-zero wheel; a missing picture keeps its place";

    // Bets open: START on, the last round's amounts and picture go 3 s later.
    stationtest::CapturedLog log;
    Master(kBetsOpen, game);
    ASSERT_TRUE(PollTo("AllowBets")) << sa->GetCurrentState()->GetName();
    EXPECT_TRUE(panel->GetStart()->IsActive());
    EXPECT_EQ(panel->GetStart()->GetCaption(), "START");
    BetOn(17, 10);
    const int64_t seq = RoundMaster().LastSeq();
    Press("btnStart");
    EXPECT_FALSE(panel->GetStart()->IsActive()) << "the start was queued";
    EXPECT_EQ(panel->GetStart()->GetCaption(), "START") << "an inactive START keeps its name (a blank dark button)";
    Press("btnStart");   // inactive now: nothing more goes out
    EXPECT_EQ(RoundMaster().WaitForCalls("GameStart", 1, seq).size(), 1u);
    panel->OnHideLastWinNumberInfo();   // the one-shot task 3 s after bets open
    EXPECT_EQ(picture->GetIndex(), -1);

    Master(kBetsClosed, game);
    ASSERT_TRUE(PollTo("CloseBets"));
    EXPECT_FALSE(panel->GetStart()->IsActive());

    // The number: its picture, the bar, the credit poll stopped while the bet is on the table.
    Master(kFinishing, game, 17);
    ASSERT_TRUE(PollTo("WaitForGUIDone"));
    EXPECT_EQ(picture->GetIndex(), 17);
    EXPECT_EQ(panel->GetNumberBar()->GetEntry(0).number, 17);
    EXPECT_EQ(panel->GetLastWinCredit(), client->GetWonCredit()) << "the won credit for the win meter";
    EXPECT_GT(panel->GetLastWinCredit(), 0);
    EXPECT_EQ(RoundMaster().Calls("GameStart", seq).size(), 1u) << "once";
    EXPECT_EQ(panel->GetStart()->GetCaption(), "START");

    // What the player was told, in the log as the other player screens write it, once each.
    for (const char* line : {"Player screen: PLACE YOUR BETS", "Player screen: NO MORE BETS",
                             "Player screen: NUMBER 17 BLACK", "Player screen: YOU WIN "})
        EXPECT_EQ(log.Count(line), 1) << line;
}

TEST_F(TrevixRounds, StartBlinksWhileTheMasterAsksForAStart)
{
    ASSERT_NO_FATAL_FAILURE(Build());
    Master(kBetsOpen, FreshGame());
    ASSERT_TRUE(PollTo("AllowBets"));
    TStyleButton2* start = panel->GetStart();
    wsfwk_sdl2::TTimedTaskHandler* task = panel->GetBlinkTask();
    ASSERT_NE(task, nullptr);
    panel->BtnStartBlink(task, nullptr);
    EXPECT_FALSE(start->mLookInactive) << "item 18 at 0";
    RoundMaster().Control("set_item", "[18, 1]");
    ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_GetStateItem18(link.get()) >= 1; }));
    // The look follows the task's run count: dim on the even runs, normal on the odd ones.
    const bool evenRun = task->GetRunCount() % 2 == 0;
    panel->BtnStartBlink(task, nullptr);
    EXPECT_EQ(start->mLookInactive, evenRun);
    ledger->SetCredits(credit::CreditArray::Of(0, 0, 0));
    panel->BtnStartBlink(task, nullptr);
    EXPECT_FALSE(start->mLookInactive) << "no credit, nothing on the table";
}

TEST_F(TrevixRounds, TheLogoStaysWhileItemOneIsAboveAHundred)
{
    // The logo file in a copy of the artwork folder.
    namespace fs = std::filesystem;
    stationtest::TempDir dir("trevix-logo");
    const fs::path folder(dir.path());
    const fs::path source = MyUtils::GetResourcePath();
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.path().filename() != "WinNumbers")
            fs::create_symlink(fs::absolute(entry.path()), folder / entry.path().filename());
    fs::create_directories(folder / "WinNumbers");
    for (const auto& entry : fs::directory_iterator(source / "WinNumbers"))
        fs::create_symlink(fs::absolute(entry.path()), folder / "WinNumbers" / entry.path().filename());
    fs::copy_file(source / "WinNumbers" / "WHEEL" / "LastWin0.png", folder / "WinNumbers" / "Logo.png");
    const std::string saved = MyUtils::GetResourcePath();
    MyUtils::SetResourcePath(dir.path() + "/");
    ASSERT_NO_FATAL_FAILURE(Build());
    MyUtils::SetResourcePath(saved);
    TStyleImageList* logo = panel->GetLogo();
    ASSERT_NE(logo, nullptr);
    EXPECT_FALSE(logo->IsShown());
    RoundMaster().Control("set_item", "[1, 101]");
    ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_GetStateItem1(link.get()) == 101; }));
    // Each 10 s step is one more task in the main queue.
    const size_t tasks = app->GetTaskCount(0);
    panel->ShowLogo();
    EXPECT_TRUE(logo->IsShown());
    EXPECT_EQ(app->GetTaskCount(0), tasks + 1);
    panel->ShowLogo();
    EXPECT_EQ(app->GetTaskCount(0), tasks + 1) << "shown already: no second step";
    panel->HideLogo();   // the task's body 10 s later
    EXPECT_TRUE(logo->IsShown()) << "item 1 above 100: another 10 s";
    EXPECT_EQ(app->GetTaskCount(0), tasks + 2);
    RoundMaster().Control("set_item", "[1, 100]");
    ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_GetStateItem1(link.get()) == 100; }));
    panel->HideLogo();
    EXPECT_FALSE(logo->IsShown());
    EXPECT_EQ(app->GetTaskCount(0), tasks + 2) << "no further step";
}

} // namespace
} // namespace trevixtest
