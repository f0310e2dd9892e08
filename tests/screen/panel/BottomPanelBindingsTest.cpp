// The bottom panel's bindings on the action bus: every action reaches its operation once, on its
// queue (1 the draw thread, 0 the main thread), the handlers go with the panel, and nothing runs
// on a panel that is gone (the AddressSanitizer build checks the last part).
#include "BottomPanelFixture.h"

#include "fwk/core/TAction.h"
#include "support/fwk/CapturedLog.h"

#include <set>
#include <utility>

namespace paneltest {
namespace {

// Handlers the panel adds per action: {queue 1, queue 0}.
struct Registration {
    const char* action;
    uint32_t draw;
    uint32_t main;
};
const Registration kRegistrations[] = {
    {"SAOpenBetsEnter", 4, 0},         // with the round's log line and the wait notice's end
    {"SACloseBetsEnter", 3, 0},        // the panel's, its last-games viewer's and the log line
    {"SACalculateWinsCreate", 4, 1},   // the same, and the bets-closed notice's end
    {"SACalculateWinsExecute", 2, 0},
    {"OnClientLock", 1, 1},
    {"OnClientUnlock", 1, 0},
    {"OnHotColdReloaded", 1, 0},
    {"ClientClearBet", 1, 0},
    {"ClientOnChipValueChange", 1, 0},
    {"SAPrepareClientRecoverBets", 2, 0},
    {"OnSetVirtualCreditCoefficient", 2, 0},
    {"OnStakeChangeShowMessage", 1, 0},
    {"OnTableTrackToggle", 0, 1},
    {"OnTableTrackFinish", 0, 1},
    {"OnScreenSaverShow", 1, 1},       // with the note that the saver is up
    {"OnBetsStakeChange", 1, 0},
    {"LanguageChanged", 1, 0},
    {"JackpotWon", 1, 0},
    {"ShowAFTMessage", 1, 0},
    {"ShowBillMessage", 1, 0},
    {"ShowTicketMessage", 1, 0},
    {"ShowCoinMessage", 1, 0},
    {"SystemMessage", 1, 0},
    {"ServiceMessage", 1, 0},
    {"ShowMessage", 1, 0},
    {"HideAFTMessage", 0, 1},
    {"OnPlayerGone", 0, 3},
    {"SAGameInitWaiting", 1, 0},
    {"SAOnRNGChange", 2, 0},
    {"SACalculateWins2Execute", 0, 1},
    {"OnPayInCompleted", 0, 1},
    {"OnPayOutCompleted", 0, 1},
    {"DoHandpay", 0, 1},
    {"OnScreenSaverHide", 1, 2},
    {"OnSoundMute", 0, 1},
    {"OnAudioLevelChange", 0, 1},
    {"OnAdminKeyIn", 0, 1},
    {"OnAdminKeyOut", 0, 1},
    {"OnNextChip", 0, 1},
    {"OnPrevChip", 0, 1},
    {"OnGameStartPressedPlugin", 0, 1},
};

class BottomPanelBindings : public BottomPanelTest {
public:
    std::pair<uint32_t, uint32_t> Handlers(const char* action)
    {
        wsfwk_sdl2::TAction* a = app->GetAction(action);
        if (a == nullptr)
            return {0, 0};
        return {a->GetHandlerCount(wsfwk_sdl2::AHT_DRAW), a->GetHandlerCount(wsfwk_sdl2::AHT_MAIN)};
    }
    // Every action of the table, posted once (the status texts with a null value).
    void PostAll()
    {
        for (const Registration& r : kRegistrations)
            Post(r.action, Value(r.action == std::string("ClientOnChipValueChange") ? 5 : 0));
    }
};

TEST_F(BottomPanelBindings, HandlersPerActionAndQueueComeAndGoWithThePanel)
{
    LoadStation();
    std::map<std::string, std::pair<uint32_t, uint32_t>> before;
    for (const Registration& r : kRegistrations)
        before[r.action] = Handlers(r.action);
    MakePanel();
    for (const Registration& r : kRegistrations) {
        SCOPED_TRACE(r.action);
        const auto now = Handlers(r.action);
        EXPECT_EQ(now.first - before[r.action].first, r.draw) << "queue 1";
        EXPECT_EQ(now.second - before[r.action].second, r.main) << "queue 0";
    }
    panel.reset();
    for (const Registration& r : kRegistrations)
        EXPECT_EQ(Handlers(r.action), before[r.action]) << r.action;
}

// Each action reaches the panel's operations once, on their queue, in registration order.
TEST_F(BottomPanelBindings, EveryActionReachesItsOperationsOnce)
{
    struct Case {
        const char* action;
        int64_t value;
        std::vector<std::string> calls;
    } cases[] = {
        {"SAOpenBetsEnter", 0, {"OnBetsOpen@1", "ShowCreditsIfEmpty@1"}},
        {"SACloseBetsEnter", 0, {"OnBetsClosed@1"}},
        {"SACalculateWinsCreate", 17, {"OnWinNumber@1:17", "AnnounceWinNumber@0:17"}},
        {"SACalculateWinsExecute", 3, {"OnWinsCalculated@1:3"}},
        {"OnClientLock", 0, {"OnClientLock@1"}},
        {"OnClientUnlock", 0, {"OnClientUnlock@1"}},
        {"ClientClearBet", 0, {"OnClearBetValueToDisplay@1"}},
        {"ClientOnChipValueChange", 25, {"OnChipValueChange@1:25"}},
        {"SAPrepareClientRecoverBets", 0, {"OnMessage:SAPrepareClientRecoverBets@1"}},
        {"OnSetVirtualCreditCoefficient", 4,
         {"OnMessage:OnSetVirtualCreditCoefficient@1", "RefreshChipButtons@1:4"}},
        {"OnStakeChangeShowMessage", 0, {"OnStakeChangeShowMessage@1"}},
        {"OnTableTrackToggle", 1, {"OnTableTrackToggle@0:1"}},
        {"OnTableTrackFinish", 2, {"OnTableTrackFinish@0:2"}},
        {"OnScreenSaverShow", 0, {"OnScreenSaverShow@0"}},
        {"OnBetsStakeChange", 6, {"OnBetsStakeChange@1:6"}},
        {"LanguageChanged", 0, {"SetCaptions@1"}},
        {"JackpotWon", 0, {"OnJackpotWon@1:0"}},
        {"ShowAFTMessage", 0, {"OnMessage:ShowAFTMessage@1"}},
        {"ShowBillMessage", 0, {"OnMessage:ShowBillMessage@1"}},
        {"ShowTicketMessage", 0, {"OnMessage:ShowTicketMessage@1"}},
        {"ShowCoinMessage", 0, {"OnMessage:ShowCoinMessage@1"}},
        {"SystemMessage", 0, {"OnMessage:SystemMessage@1"}},
        {"ServiceMessage", 0, {"OnMessage:ServiceMessage@1"}},
        {"ShowMessage", 0, {"OnMessage:ShowMessage@1"}},
        {"OnPlayerGone", 0, {"OnPlayerGone@0"}},
        {"SAGameInitWaiting", 0, {"OnMessage:SAGameInitWaiting@1"}},
        {"SAOnRNGChange", 0, {"OnMessage:SAOnRNGChange@1", "OnRNGChange@1"}},
        {"SACalculateWins2Execute", 0, {"OnWinsShown@0"}},
    };
    LoadStation();
    MakePanel();
    RunQueues();   // what the client posted at its load
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        RunQueues();   // the client's answers to the last case
        panel->ClearCalls();
        Post(c.action, Value(c.value));
        RunQueues();
        std::vector<std::string> calls;
        // Operations the base itself calls on the way (the chip the client falls back to) are not
        // the binding's.
        for (const std::string& call : panel->Calls())
            if (call.find("@-1") == std::string::npos)
                calls.push_back(call);
        EXPECT_EQ(calls, c.calls);
    }
}

// Operations that are not virtual, seen by what they do.
TEST_F(BottomPanelBindings, PlainHandlersReachTheirOperations)
{
    LoadStation();
    MakePanel();
    RunQueues();
    TMessageBox* box = AddMessageBox();
    box->ShowMessage("", "x", "", 0);
    Post("HideAFTMessage");
    RunQueues();
    FinishFade(box);
    EXPECT_FALSE(box->isVisible());

    TStyleContainer* credits = AddContainer();
    panel->mpCreditsPanel = credits;
    panel->mpCreditsVisibilityButton = AddButton("btnCreditsVisibility");
    for (const char* action : {"OnPayInCompleted", "OnPayOutCompleted", "DoHandpay", "OnPlayerGone", "OnScreenSaverHide"}) {
        credits->setVisible(false);
        Post(action);
        RunQueues();
        EXPECT_TRUE(credits->isVisible()) << action;
    }

    panel->mSelectedChip = 2;
    Post("OnNextChip");
    RunQueues();
    EXPECT_EQ(panel->GetSelectedChip(), 3);
    Post("OnPrevChip");
    Post("OnPrevChip");
    RunQueues();
    EXPECT_EQ(panel->GetSelectedChip(), 1);

    // Outside QUENDO the sound handlers act through the mute button.
    panel->mpMuteButton = AddButton("btnMute");
    Post("OnSoundMute");
    RunQueues();
    EXPECT_TRUE(app->IsMuted());
    for (const char* action : {"OnPlayerGone", "OnScreenSaverHide", "OnClientLock"}) {
        app->Mute();
        Post(action);
        RunQueues();
        EXPECT_FALSE(app->IsMuted()) << action;
    }
}

// The round as the player is told it goes to the log in the same lines on every layout: the base
// writes them (a layout's own operations write none), once per action, after the layout's
// operation has run; a round without a win, or a number no wheel has, writes no line of it.
TEST_F(BottomPanelBindings, TheRoundIsLoggedInTheSameLinesWhateverTheLayout)
{
    LoadStation();
    MakePanel();
    client->SetCoefficients(100, 1);
    RunQueues();
    const struct {
        const char* action;
        int64_t value;
        int64_t won;
        std::string line;   // empty: none of the round's lines
    } cases[] = {
        {"SAOpenBetsEnter", 0, 0, "Player screen: PLACE YOUR BETS"},
        {"SACloseBetsEnter", 0, 0, "Player screen: NO MORE BETS"},
        {"SACalculateWinsCreate", 17, 0, "Player screen: NUMBER 17 BLACK"},
        {"SACalculateWinsCreate", 0, 0, "Player screen: NUMBER 0 GREEN"},
        {"SACalculateWinsCreate", 37, 0, "Player screen: NUMBER 00 GREEN"},
        {"SACalculateWinsCreate", 32, 0, "Player screen: NUMBER 32 RED"},
        {"SACalculateWinsCreate", 38, 0, ""},
        {"SACalculateWinsExecute", 17, 350, "Player screen: YOU WIN " + panel->AmountText(350)},
        {"SACalculateWinsExecute", 17, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.value));
        client->SetWonCredit(c.won);
        stationtest::CapturedLog log;
        panel->ClearCalls();
        Post(c.action, Value(c.value));
        RunQueues();
        int roundLines = 0;
        for (const auto& [level, text] : log.Lines())
            for (const char* kind : {"PLACE YOUR BETS", "NO MORE BETS", "NUMBER ", "YOU WIN "})
                if (text.find(std::string("Player screen: ") + kind) != std::string::npos)
                    ++roundLines;
        if (c.line.empty()) {
            EXPECT_EQ(roundLines, 0);
            continue;
        }
        EXPECT_EQ(roundLines, 1);
        std::string all;
        for (const auto& [level, text] : log.Lines())
            all += "\n  " + text;
        EXPECT_EQ(log.Count(c.line), 1) << all;
        EXPECT_FALSE(panel->Calls().empty()) << "the layout's own operation ran too";
    }
}

// Actions posted before the panel goes, and actions already on their queues, find nothing of it.
TEST_F(BottomPanelBindings, NothingRunsAfterDestruction)
{
    LoadStation();
    MakePanel();
    AddMessageBox();
    AddChipButtons();
    panel->ToggleLock();
    PostAll();
    app->ProcessPostedActions();   // on their queues now
    PostAll();                     // still posted
    panel->ClearCalls();
    TestPanel* gone = panel.get();
    // The widgets of the layout go with it, as a layout's destructor frees them.
    panel.reset();
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
        it->reset();
    widgets.clear();
    Advance(5000);
    RunQueues();
    RunQueues();
    (void)gone;
}

} // namespace
} // namespace paneltest
