// The game start of the bottom panel on the master simulator: the outside start button (credit,
// kiosk mode, the repeat of the last bets, the start button's states) and the pending start sent
// later. What the master received is read from the simulator's call log.
#include "BottomPanelFixture.h"

#include "game/bets/TBetSpot.h"
#include "game/master/MasterLink.h"
#include "gui/comp/TStyleButton2.h"
#include "support/fwk/CapturedLog.h"

namespace paneltest {
namespace {

constexpr const char* kSent = "GAME_START signal sent to wheelhost.";

class BottomPanelGameStart : public BottomPanelTest {
public:
    void Build(bool kiosk = false, bool master = true)
    {
        app->SetParam("KIOSK_MODE", kiosk ? "1" : "0");
        LoadStation();
        if (master)
            StartMaster();
        MakePanel();
        log = std::make_unique<stationtest::ActionLog>(*app, std::vector<std::string>{"AfterGameStartPressed", "VideoZoomOut"});
        RunQueues();
        log->Drain();
    }
    void TearDown() override
    {
        log.reset();
        BottomPanelTest::TearDown();
    }
    // A start button of the layout: shown and active unless told otherwise.
    TStyleButton2* AddStartButton(bool visible = true, bool active = true)
    {
        auto* button = new TStyleButton2("START", gcn::Color(255, 255, 255, 255), "");
        button->setActionEventId("btnStart");
        panel->add(button);
        widgets.emplace_back(button);
        button->setVisible(visible);
        button->SetActive(active);
        panel->mpStartButton = button;
        return button;
    }
    void Credit(int64_t credits) { recording->SetCredits(credit::CreditArray::Of(credits, 0, 0)); }

    // The game starts the master received after since. To be sure none is still on its way, the
    // test queues a call of its own (one the master ignores) on the same link and waits for it:
    // the link keeps the order.
    size_t PanelStartsSince(int64_t since)
    {
        EXPECT_EQ(whclient_GenerateStationEvent(registry->GetCurrentLink().get(), 999, 0), 0);
        EXPECT_EQ(sim->WaitForCalls("GenerateStationEvent", 1, since).size(), 1u);
        return sim->Calls("GameStart", since).size();
    }
    std::vector<std::string> Posted()
    {
        RunQueues();
        return log->DrainNames();
    }

    std::unique_ptr<stationtest::ActionLog> log;
};

TEST_F(BottomPanelGameStart, UsableStartButtonStartsTheGame)
{
    stationtest::CapturedLog captured;
    Build();
    Credit(100);
    client->repeatResult = 0;
    AddStartButton();
    const int64_t since = sim->LastSeq();
    Post("OnGameStartPressedPlugin");
    RunQueues();
    EXPECT_EQ(client->repeatCalls, 1) << "no bet on the board: the last game's bets again";
    EXPECT_EQ(PanelStartsSince(since), 1u);
    EXPECT_EQ(captured.Count(kSent), 1);
    EXPECT_EQ(Posted(), (std::vector<std::string>{"AfterGameStartPressed"}));
    EXPECT_FALSE(panel->IsGameStartPending());
}

// Cases in which the outside button starts nothing and leaves nothing pending.
TEST_F(BottomPanelGameStart, NothingStartsWithoutCreditInKioskModeOrWhenTheRepeatFails)
{
    struct Case {
        const char* name;
        int64_t credit;
        bool kiosk;
        int repeat;
        int repeatCalls;
    } cases[] = {
        {"no credit", 0, false, 0, 0},
        {"kiosk mode", 100, true, 0, 0},
        {"repeat refused", 100, false, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        stationtest::CapturedLog captured;
        Build(c.kiosk);
        Credit(c.credit);
        client->repeatResult = c.repeat;
        AddStartButton();
        const int64_t since = sim->LastSeq();
        Post("OnGameStartPressedPlugin");
        RunQueues();
        EXPECT_EQ(client->repeatCalls, c.repeatCalls);
        EXPECT_EQ(PanelStartsSince(since), 0u);
        EXPECT_FALSE(panel->IsGameStartPending());
        EXPECT_EQ(captured.Count(kSent), 0);
        EXPECT_TRUE(Posted().empty());
    }
}

TEST_F(BottomPanelGameStart, WithoutAStartButtonTheRepeatStillHappens)
{
    Build();
    Credit(100);
    client->repeatResult = 0;
    const int64_t since = sim->LastSeq();
    panel->OnGameStartPressedPlugin();
    EXPECT_EQ(client->repeatCalls, 1);
    EXPECT_FALSE(panel->IsGameStartPending());
    EXPECT_EQ(PanelStartsSince(since), 0u);
}

// A start button that cannot take the start now leaves it pending; SendGameStart sends it once
// the button can, and in every case clears it and zooms the video out.
TEST_F(BottomPanelGameStart, PendingStartSentWhenTheButtonCanTakeIt)
{
    struct Case {
        const char* name;
        bool visible;
        bool active;
    } cases[] = {{"hidden", false, true}, {"inactive", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        stationtest::CapturedLog captured;
        Build();
        Credit(100);
        client->repeatResult = 0;
        TStyleButton2* start = AddStartButton(c.visible, c.active);
        int64_t since = sim->LastSeq();
        panel->OnGameStartPressedPlugin();
        EXPECT_TRUE(panel->IsGameStartPending());
        EXPECT_EQ(PanelStartsSince(since), 0u);

        // Still not usable: nothing sent, and the pending start is dropped.
        since = sim->LastSeq();
        panel->SendGameStart();
        EXPECT_FALSE(panel->IsGameStartPending());
        EXPECT_EQ(PanelStartsSince(since), 0u);
        EXPECT_EQ(Posted(), (std::vector<std::string>{"VideoZoomOut"}));

        panel->OnGameStartPressedPlugin();
        ASSERT_TRUE(panel->IsGameStartPending());
        start->setVisible(true);
        start->SetActive(true);
        since = sim->LastSeq();
        panel->SendGameStart();
        EXPECT_FALSE(panel->IsGameStartPending());
        EXPECT_EQ(PanelStartsSince(since), 1u);
        EXPECT_EQ(captured.Count(kSent), 1);
        EXPECT_EQ(Posted(), (std::vector<std::string>{"AfterGameStartPressed", "VideoZoomOut"}));

        // Nothing pending: nothing sent.
        since = sim->LastSeq();
        panel->SendGameStart();
        EXPECT_EQ(PanelStartsSince(since), 0u);
        EXPECT_EQ(Posted(), (std::vector<std::string>{"VideoZoomOut"}));
    }
}

// Mend: the pending start is sent in kiosk mode as well (it used to need kiosk mode, which the
// outside button never leaves a start pending in, so it was never sent).
TEST_F(BottomPanelGameStart, PendingStartIsSentInKioskModeToo)
{
    Build(true);
    AddStartButton();
    panel->mGameStartPending = true;
    const int64_t since = sim->LastSeq();
    panel->SendGameStart();
    EXPECT_EQ(PanelStartsSince(since), 1u);
}

TEST_F(BottomPanelGameStart, BetsClosingDropsThePendingStart)
{
    Build();
    Credit(100);
    client->repeatResult = 0;
    AddStartButton(true, false);
    panel->OnGameStartPressedPlugin();
    ASSERT_TRUE(panel->IsGameStartPending());
    Post("SACloseBetsEnter");
    RunQueues();
    EXPECT_FALSE(panel->IsGameStartPending());
}

// Mend: a start the master link did not take is not logged as sent.
TEST_F(BottomPanelGameStart, NoLinkIsAWarningNotASentStart)
{
    stationtest::CapturedLog captured;
    Build(false, false);
    Credit(100);
    client->repeatResult = 0;
    AddStartButton();
    panel->OnGameStartPressedPlugin();
    EXPECT_EQ(captured.Count(kSent), 0);
    EXPECT_EQ(captured.LevelOf("GAME_START signal not sent to wheelhost"), LOG_WARN);
    EXPECT_TRUE(Posted().empty()) << "nothing started, nothing to follow";
}

// A bet on the board is started as it is: no repeat.
TEST_F(BottomPanelGameStart, BetOnTheBoardIsNotRepeated)
{
    Build();
    Credit(1000);
    TBetStake* stake = bets->GetCurrentStake();
    stake->Clear();
    stake->playboardMin = 0;
    stake->playboardMax = 0;
    stake->maxBetsCount = 0;
    stake->maxWin = 0;
    client->OnBetsOpen();
    int x = -1, y = -1;
    bets::GetNumberSpot(17, false, &x, &y);
    ASSERT_EQ(client->AddBet(x, y, 10), 0);
    ASSERT_GT(client->GetBetCredit(), 0);
    AddStartButton();
    const int64_t since = sim->LastSeq();
    panel->OnGameStartPressedPlugin();
    EXPECT_EQ(client->repeatCalls, 0);
    EXPECT_EQ(PanelStartsSince(since), 1u);
}

} // namespace
} // namespace paneltest
