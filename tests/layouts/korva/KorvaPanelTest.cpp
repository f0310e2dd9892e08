// The KORVA bottom panel's bindings and the statistics button: each timed task
// and action handler reaches the KORVA override once, on the main queue, with its interval, mode
// and label, and nothing runs after the panel is gone; "btnStatistics" exists only for a layout
// with a statistics window, opens and closes it, and while it is open the panel's other actions go
// to the window; the history is refreshed when the panel is made.
#include "KorvaStation.h"

#include "fwk/core/TAction.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleScrollingComponent.h"
#include "gui/label/Tlabel.h"
#include "layouts/common/TTableBottomPanel.h"
#include "layouts/korva/TBottomPanelKORVA.h"
#include "layouts/korva/TStatisticsFrame_KORVA.h"
#include "screen/widgets/TStyleNumberBlock.h"

#include <guichan/actionevent.hpp>
#include <guichan/gui.hpp>

#include <map>
#include <optional>

namespace korvatest {
namespace {

// Which override ran, on which queue (-1: called by the test).
int gQueue = -1;

class RecordingKorva : public TBottomPanelKORVA {
public:
    using TBottomPanelKORVA::TBottomPanelKORVA;
    void BtnStartBlink(wsfwk_sdl2::TTimedTaskHandler* task, void* data) override
    {
        Note("BtnStartBlink");
        blinkTask = task;
        blinkData = data;
        TBottomPanelKORVA::BtnStartBlink(task, data);
    }
    void OnClearBetValueToDisplay() override { Note("OnClearBetValueToDisplay"); }
    void OnHideLastWinNumberInfo() override { Note("OnHideLastWinNumberInfo"); }
    void OnScreenSaverShow() override { Note("OnScreenSaverShow"); }
    void OnCreditPollOff() override { Note("OnCreditPollOff"), TBottomPanelKORVA::OnCreditPollOff(); }
    void OnCreditPollOn() override { Note("OnCreditPollOn"), TBottomPanelKORVA::OnCreditPollOn(); }
    void Note(const std::string& name) { calls[name + "@" + std::to_string(gQueue)]++; }
    wsfwk_sdl2::TAppModule* BoardModule() const { return GetBoardModule(); }
    std::map<std::string, int> calls;
    wsfwk_sdl2::TTimedTaskHandler* blinkTask = nullptr;
    void* blinkData = reinterpret_cast<void*>(1);
};

class KorvaPanel : public KorvaStation {
protected:
    void MakePanel()
    {
        // The focus moves to the panel when the window closes: the widgets belong to a GUI.
        gui = std::make_unique<gcn::Gui>();
        gui->setTop(&top);
        panel = std::make_unique<RecordingKorva>(&top, 0, 0, 1920, 1080);
        panel->SetPanelVisible(true);
    }
    void TearDown() override
    {
        wsfwk_sdl2::TAppModule* board = panel ? panel->BoardModule() : nullptr;
        panel.reset();
        if (gui)
            gui->setTop(nullptr);
        gui.reset();
        DropUnlisted(board);
        KorvaStation::TearDown();
    }
    // The results station has a board of its own under "BoardGraphics1": the panel's board module,
    // left unlisted, is freed here, after the panel.
    void DropUnlisted(wsfwk_sdl2::TAppModule* board)
    {
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;
    }
    void Run()
    {
        gQueue = 0;
        RunQueues();
        gQueue = -1;
    }
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    // One line in the win marquee, as a won round leaves it.
    void MarqueeLine()
    {
        ASSERT_NE(panel->GetMarquee(), nullptr);
        panel->GetMarquee()->AddItem(
            new Tlabel(nullptr, 0, 0, 0, 48, "17 wins 35", nullptr, SDL_Color{255, 255, 255, 255}, "label[1,2]"), -1, 0);
    }
    TStatisticsFrame_KORVA* Window()
    {
        return dynamic_cast<TStatisticsFrame_KORVA*>(panel->GetStatisticsFrame());
    }
    void Fade()
    {
        for (int i = 0; i < 2; ++i) {
            app->ExecuteDeferredDrawMethods(nullptr);
            Window()->drawLogic(nullptr);
            clock.Advance(250);
        }
    }
    std::unique_ptr<gcn::Gui> gui;
    std::unique_ptr<RecordingKorva> panel;
};

TEST_F(KorvaPanel, EachTaskIsQueuedOnTheMainQueueWithItsIntervalModeAndLabel)
{
    LoadStation();
    MakePanel();
    struct Task {
        std::string label;
        uint32_t interval;
        int32_t mode;
    };
    // Taken one by one: the first the queue holds is removed before the next is looked for.
    auto take = [&]() -> std::optional<Task> {
        wsfwk_sdl2::TTimedTaskHandler* task = app->FindTask(static_cast<TBottomPanelKORVA*>(panel.get()));
        if (task == nullptr)
            return std::nullopt;
        EXPECT_TRUE(app->IsTaskInQueue(task, 0)) << task->GetName();
        EXPECT_EQ(task->GetUserData(), nullptr) << task->GetName();
        Task seen{task->GetName(), task->GetInterval(), task->GetMode()};
        app->RemoveTask(task, true);
        return seen;
    };
    std::map<std::string, std::pair<uint32_t, int32_t>> made;
    while (auto task = take())
        made[task->label] = {task->interval, task->mode};
    EXPECT_EQ(made, (std::map<std::string, std::pair<uint32_t, int32_t>>{
                        {"TBottomPanelKORVA::BtnStartBlink, 500", {500, 2}}}))
        << "at construction, the blink alone";

    panel->OnBetsOpen();
    MarqueeLine();
    Press("btnWinStatsButton");
    made.clear();
    while (auto task = take())
        made[task->label] = {task->interval, task->mode};
    EXPECT_EQ(made, (std::map<std::string, std::pair<uint32_t, int32_t>>{
                        {"TBottomPanelKORVA::OnClearBetValueToDisplay, 5000", {5000, 0}},
                        {"TBottomPanelKORVA::OnHideLastWinNumberInfo, 3000", {7000, 0}},
                        {"TBottomPanelKORVA::OnHideWinStats, 10000", {10000, 0}}}));
}

TEST_F(KorvaPanel, TasksAndHandlersReachTheKorvaOverridesOnceOnTheMainQueue)
{
    LoadStation();
    MakePanel();
    Run();
    panel->calls.clear();

    // The blink every 500 ms (due once the interval has passed), with its task and no user data.
    clock.Advance(500);
    Run();
    EXPECT_EQ(panel->calls["BtnStartBlink@0"], 0);
    clock.Advance(1);
    Run();
    EXPECT_EQ(panel->calls["BtnStartBlink@0"], 1);
    EXPECT_NE(panel->blinkTask, nullptr);
    EXPECT_EQ(panel->blinkData, nullptr);
    for (int i = 0; i < 3; ++i) {
        clock.Advance(501);
        Run();
    }
    EXPECT_EQ(panel->calls["BtnStartBlink@0"], 4) << "repeating";

    // Bets open: once after 5000 and once after 7000 ms (the hide's label says 3000).
    panel->OnBetsOpen();
    panel->calls.clear();
    struct Step {
        uint32_t ms;
        int cleared, hidden;
    } steps[] = {{5000, 0, 0}, {1, 1, 0}, {1999, 1, 0}, {1, 1, 1}, {20000, 1, 1}, {20000, 1, 1}};
    for (const Step& step : steps) {
        clock.Advance(step.ms);
        Run();
        EXPECT_EQ(panel->calls["OnClearBetValueToDisplay@0"], step.cleared) << step.ms;
        EXPECT_EQ(panel->calls["OnHideLastWinNumberInfo@0"], step.hidden) << step.ms;
    }

    // The persistent handlers, each on its action only, every time ("OnKioskTicketDone" is heard in
    // kiosk mode only).
    struct Case {
        const char* action;
        const char* call;
    } cases[] = {{"SACalculateWinsCreate", "OnCreditPollOff@0"},
                 {"SAWaitGUIDoneExit", "OnCreditPollOn@0"}};
    for (const Case& c : cases) {
        for (int time = 1; time <= 2; ++time) {
            panel->calls.clear();
            app->PostAction(c.action, nullptr, wsfwk_sdl2::AHT_ANY);
            Run();
            EXPECT_EQ(panel->calls[c.call], 1) << c.action << " " << time;
            EXPECT_EQ(panel->calls.size(), size_t{1}) << c.action;
        }
    }
    // The credit poll: off while the wins are worked out, on again after.
    app->PostAction("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{17}), wsfwk_sdl2::AHT_ANY);
    Run();
    EXPECT_FALSE(client->IsCreditPollEnabled());
    app->PostAction("SAWaitGUIDoneExit", nullptr, wsfwk_sdl2::AHT_ANY);
    Run();
    EXPECT_TRUE(client->IsCreditPollEnabled());
}

TEST_F(KorvaPanel, TheWinStatisticsShowOnlyWithLinesAndKeepOneHidePending)
{
    LoadStation();
    MakePanel();
    Press("btnWinStatsButton");
    EXPECT_EQ(panel->GetPendingWinStatsHide(), nullptr) << "an empty marquee shows nothing";
    MarqueeLine();
    Press("btnWinStatsButton");
    wsfwk_sdl2::TTimedTaskHandler* first = panel->GetPendingWinStatsHide();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(panel->GetMarquee()->isVisible());
    clock.Advance(6000);
    Press("btnWinStatsButton");   // shown already: no second task
    EXPECT_EQ(panel->GetPendingWinStatsHide(), first);
    clock.Advance(4000);
    Run();
    EXPECT_EQ(panel->GetPendingWinStatsHide(), first) << "10 s after the press, not yet past";
    clock.Advance(1);
    Run();
    EXPECT_EQ(panel->GetPendingWinStatsHide(), nullptr);
    EXPECT_TRUE(panel->GetMarquee()->IsFadingOut());
}

TEST_F(KorvaPanel, NothingRunsAfterThePanelIsGone)
{
    LoadStation();
    const auto handlers = [&](const char* action) {
        wsfwk_sdl2::TAction* a = app->GetAction(action);
        return a != nullptr ? a->GetHandlerCount(wsfwk_sdl2::AHT_MAIN) : 0u;
    };
    const uint32_t before[] = {handlers("OnKioskTicketDone"), handlers("SACalculateWinsCreate"),
                               handlers("SAWaitGUIDoneExit")};
    MakePanel();
    EXPECT_EQ(handlers("OnKioskTicketDone"), before[0]) << "kiosk mode only";
    EXPECT_EQ(handlers("SACalculateWinsCreate"), before[1] + 2) << "the base's and the KORVA panel's";
    EXPECT_EQ(handlers("SAWaitGUIDoneExit"), before[2] + 1);
    panel->OnBetsOpen();
    Press("btnWinStatsButton");
    const uint32_t started = handlers("AfterGameStartPressed");
    panel.reset();
    EXPECT_EQ(handlers("AfterGameStartPressed"), started - 1) << "the panel's own handler goes with it";
    EXPECT_EQ(handlers("OnKioskTicketDone"), before[0]);
    EXPECT_EQ(handlers("SACalculateWinsCreate"), before[1]);
    EXPECT_EQ(handlers("SAWaitGUIDoneExit"), before[2]);
    // Everything due now, on a panel that is gone (the AddressSanitizer build watches).
    for (const char* action : {"OnKioskTicketDone", "SACalculateWinsCreate", "SAWaitGUIDoneExit", "AfterGameStartPressed"})
        app->PostAction(action, nullptr, wsfwk_sdl2::AHT_ANY);
    clock.Advance(20000);
    Run();
    Run();
}

TEST_F(KorvaPanel, TheStatisticsButtonOpensTheWindowWhichTakesThePanelsActions)
{
    LoadStation();
    const int64_t first = Seed({4, 4, 19});
    MakePanel();
    TStatisticsFrame_KORVA* window = Window();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(panel->FindButton("btnStatistics"), nullptr);
    EXPECT_EQ(window->getParent(), panel.get());
    EXPECT_EQ(window->getWidth(), 1920);
    EXPECT_EQ(window->getHeight(), 1080);
    EXPECT_EQ(window->GetResultCount(), 200);
    // The panel refreshed the history: the game ids as texts.
    EXPECT_EQ(window->GetHistoryBlock()->GetEntry(0).number, 19);
    EXPECT_EQ(window->GetHistoryBlock()->GetEntry(0).text, std::to_string(first + 2));
    EXPECT_EQ(window->GetHistoryBlock()->GetEntry(3).number, -1) << "nothing twice";
    EXPECT_EQ(window->GetCircleBar()->GetResults().size(), 3u) << "nothing twice";

    Press("btnCloseStatistics");
    EXPECT_FALSE(window->IsShown()) << "a close press never opens the window";
    Press("btnStatistics");
    Fade();
    EXPECT_TRUE(window->IsShown());
    // While it is open, another action of the panel closes it and does nothing else.
    const int chip = panel->GetSelectedChip();
    Press("btnChip4");
    Fade();
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(panel->GetSelectedChip(), chip);
    Press("btnChip4");
    EXPECT_EQ(panel->GetSelectedChip(), 3) << "closed, the chips are the panel's again";

    Press("btnStatistics");
    Fade();
    Press("buttonDISABLED");
    Press("");
    EXPECT_TRUE(window->IsShown());
    Press("btnStatistics");
    Fade();
    EXPECT_FALSE(window->IsShown());
}

TEST_F(KorvaPanel, ALayoutWithoutAWindowHasNoStatisticsButton)
{
    LoadStation();
    // QUENDO (8): the table board, no statistics window.
    struct PlainPanel : public TTableBottomPanel {
        explicit PlainPanel(gcn::Container* parent) : TTableBottomPanel(parent, 0, 0, 1920, 1080, 8) {}
        wsfwk_sdl2::TAppModule* BoardModule() const { return mpBoardModule; }
    };
    auto plain = std::make_unique<PlainPanel>(&top);
    EXPECT_EQ(plain->GetStatisticsButton(), nullptr);
    EXPECT_EQ(plain->GetStatisticsFrame(), nullptr);
    EXPECT_EQ(plain->GetTrackViewButton(), nullptr) << "the table board has no racetrack";
    wsfwk_sdl2::TAppModule* board = plain->BoardModule();
    plain.reset();
    DropUnlisted(board);
}

TEST_F(KorvaPanel, ThePanelWritesItsButtonsCaptionsAgainInTheCurrentTexts)
{
    LoadStation();
    MakePanel();
    TStyleButton2* last = panel->FindButton("btnLastGame");
    TStyleButton2* presets = panel->FindButton("btnPresets");
    ASSERT_NE(last, nullptr);
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(last->GetCaption(), "LAST");
    EXPECT_EQ(last->GetRequestedCaptionLine2(), "GAME");
    EXPECT_TRUE(last->mTwoLines);
    EXPECT_EQ(presets->GetCaption(), "PRESETS");
    EXPECT_EQ(presets->GetRequestedCaptionLine2(), "");
    ASSERT_NE(presets->getFont(), nullptr);
    const int large = presets->getFont()->getHeight();

    // Another language: the texts change, and a longer presets text takes the middle font.
    texts->texts[1741] = "Letztes Spiel";
    texts->texts[1720] = "Voreinstellungen";
    panel->SetCaptions();
    EXPECT_EQ(last->GetCaption(), "LETZTES");
    EXPECT_EQ(last->GetRequestedCaptionLine2(), "SPIEL");
    EXPECT_EQ(presets->GetCaption(), "VOREINSTELLUNGEN");
    ASSERT_NE(presets->getFont(), nullptr);
    EXPECT_LT(presets->getFont()->getHeight(), large) << "more than 8 bytes take the middle font";

    texts->texts.erase(1720);
    panel->SetCaptions();
    EXPECT_EQ(presets->GetCaption(), "PRESETS");
    EXPECT_EQ(presets->getFont()->getHeight(), large) << "back in the large font";
}

} // namespace
} // namespace korvatest
