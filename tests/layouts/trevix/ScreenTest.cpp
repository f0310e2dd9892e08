// The TREVIX player screen's second part on the game core and the test database (no window): the
// touch areas that lie over other widgets (the statistics button over the hot and cold numbers, the
// credits toggle over the meter block), the meter block's rows, the number bar's places, the
// widgets that end on top, the status texts and their parameter, the lateral width's guard, and
// the shown bet and win cleared by the prefix listener.
#include "TrevixScreen.h"

#include "fwk/core/TAppParam.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/gcn/TGui.h"
#include "game/master/TRNGManager.h"
#include "layouts/trevix/TStatisticsFrame_TREVIX.h"
#include "screen/panels/TJackpotHistoryPanel.h"
#include "screen/panels/TLastGamesPanel.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "support/screen/CamSim.h"
#include "support/gui/StackOrder.h"
#include "layouts/trevix/TrevixRules.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/widgets/TStyleNumberBar2.h"

#include <guichan/basiccontainer.hpp>

#include <algorithm>

namespace trevixtest {
namespace {

using guitest::Children;
using guitest::StackIndex;

TEST(TrevixRoundRules, TheLateralWidthIsHeldToWhatTheKeyMayTake)
{
    struct Row {
        int64_t stored, width;
        bool clamped;
    } rows[] = {{4, 4, false}, {0, 0, false}, {10, 10, false}, {12, 10, true}, {-1, 0, true}};
    for (const Row& row : rows) {
        bool clamped = !row.clamped;
        EXPECT_EQ(trevix::LateralWidth(row.stored, &clamped), row.width) << row.stored;
        EXPECT_EQ(clamped, row.clamped) << row.stored;
    }
}

TEST(TrevixRoundRules, TheEraserCaptionFollowsTheClearsAnswer)
{
    struct Row {
        int result;
        int64_t betCredit;
        int32_t message;
        bool small;
    } rows[] = {{0, 10, 1718, false}, {0, 0, 1718, false}, {1, 0, 695, true}, {-1, 10, 1719, true},
                {-1, 0, 695, true},   {-2, 10, 695, true}};
    for (const Row& row : rows) {
        const trevix::EraserCaption caption = trevix::EraserCaptionFor(row.result, row.betCredit);
        EXPECT_EQ(caption.message, row.message) << row.result << " " << row.betCredit;
        EXPECT_EQ(caption.smallFont, row.small) << row.result << " " << row.betCredit;
    }
}

TEST_F(TrevixScreen, TheHotAndColdNumbersOpenTheStatisticsWindow)
{
    LoadStation();
    Seed({4, 19, 32});
    MakePanel();
    TStatisticsFrame_TREVIX* window = panel->GetStatistics();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getWidth(), 1280);
    EXPECT_EQ(window->getHeight(), 1024);
    TStyleButton2* button = panel->GetStatisticsButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Box(*button), "90,0 372x69");
    EXPECT_EQ(button->getCaption(), "");
    // A touch anywhere on the numbers reaches the button, not the numbers panel under it (their last
    // column, x 461, is the first of the last-win picture raised over the failed video).
    for (auto [x, y] : {std::pair{90, 0}, std::pair{460, 68}, std::pair{275, 34}})
        EXPECT_EQ(gui->getMouseReceiverAt(x, y), button) << x << ", " << y;
    EXPECT_NE(gui->getMouseReceiverAt(462, 34), button);

    auto fade = [&] {
        for (int i = 0; i < 2; ++i) {
            app->ExecuteDeferredDrawMethods(nullptr);
            window->drawLogic(nullptr);
            clock.Advance(250);
        }
    };
    Press("btnStatistics");
    fade();
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetLastNumbersBar()->GetEntry(0).number, 32) << "the newest result";
    // While the window is open the other presses go to the window: START is not touched.
    Press("btnStatistics");
    fade();
    EXPECT_FALSE(window->IsShown());
}

TEST_F(TrevixScreen, TheMeterBlockIsOneTouchAreaOfTheCreditToggle)
{
    LoadStation();
    MakePanel();
    TStyleButton2* toggle = panel->GetCreditDisplayToggle();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(Box(*toggle), "817,9 375x176");
    for (auto [x, y] : {std::pair{817, 9}, std::pair{1191, 184}, std::pair{1100, 40}, std::pair{900, 160}})
        EXPECT_EQ(gui->getMouseReceiverAt(x, y), toggle) << x << ", " << y;

    // The rows: captions on the panel (one pixel higher than passed), values in the credit panel.
    struct Row {
        const char* caption;
        const char* captionBox;
        const char* valueBox;
    } rows[] = {{"credit", "1013,10 177x26", "212,24 170x25"},   {"bet", "1013,71 177x26", "212,85 170x25"},
                {"win", "1012,133 177x26", "212,147 170x25"},    {"max win", "808,10 177x26", "7,24 177x26"},
                {"last bet", "808,71 177x26", "7,85 177x26"},    {"last win", "808,133 177x26", "7,147 177x26"}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(panel->GetMeterCaption(i), nullptr);
        ASSERT_NE(panel->GetMeterValue(i), nullptr);
        // The credit row names the currency while amounts show as money.
        EXPECT_EQ(panel->GetMeterCaption(i)->getCaption(),
                  i == 0 && !panel->IsShowInCredits() ? std::string("EUR") : std::string(rows[i].caption));
        EXPECT_EQ(Box(*panel->GetMeterCaption(i)), rows[i].captionBox);
        EXPECT_EQ(Box(*panel->GetMeterValue(i)), rows[i].valueBox);
        EXPECT_EQ(panel->GetMeterValue(i)->getParent(), panel->GetCreditPanel());
        EXPECT_EQ(panel->GetMeterValue(i)->getCaption(), "") << "empty until the first refresh";
        if (i < 3) {
            EXPECT_EQ(panel->GetMeter(i)->mpLinkedLabel, panel->GetMeterCaption(i));
        }
    }
}

TEST_F(TrevixScreen, TheGameIdLineFollowsItsParameter)
{
    for (const char* value : {"", "0", "1"}) {
        SCOPED_TRACE(std::string("\"") + value + "\"");
        TearDown();
        SetUp();
        if (*value != '\0')
            app->SetParam("SHOW_GAME_ID_ON_PLAYER_SCREEN", value);
        LoadStation();
        MakePanel();
        const bool shown = std::string(value) != "0";
        EXPECT_EQ(panel->GetShowGameId(), shown ? 1 : 0);
        ASSERT_NE(panel->GetGameIdLabel(), nullptr);
        EXPECT_EQ(panel->GetGameIdLabel()->isVisible(), shown);
        EXPECT_EQ(panel->GetGameIdLabel()->getCaption(), "Game: 0");
        if (*value == '\0') {
            EXPECT_EQ(app->GetParam("SHOW_GAME_ID_ON_PLAYER_SCREEN", 15)->GetValue(), "1") << "a fresh database";
        }
    }
}

TEST_F(TrevixScreen, TheStatusTextsStandOnTheirContainers)
{
    LoadStation();
    MakePanel();
    struct Row {
        TStyleLabel* label;
        gcn::Widget* parent;
        const char* box;
        const char* text;
        bool visible;
    } rows[] = {
        {panel->GetMasterStatus(), &top, "130,749 120x21", "No master!", false},
        {panel->GetTerminalLabel(), &top, "1195,134 74x19", "TERMINAL", true},
        {panel->GetGameIdLabel(), panel.get(), "105,236 153x14", "Game: 0", true},
        {panel->GetMalfunctionLabel(), panel.get(), "790,188 400x14", "Malfunction voids all plays and pays", true},
        {panel->GetBillStatus(), &top, "530,757 120x13", "Bill: Not ready", true},
        {panel->GetTicketStatus(), &top, "650,757 150x13", "Ticket: Not ready", true},
        {panel->GetCoinStatus(), &top, "770,757 150x13", "Coins: Not ready", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        ASSERT_NE(row.label, nullptr);
        EXPECT_EQ(row.label->getParent(), row.parent);
        EXPECT_EQ(Box(*row.label), row.box);
        EXPECT_EQ(row.label->getCaption(), row.text);
        EXPECT_EQ(row.label->isVisible(), row.visible);
    }
    ASSERT_NE(panel->GetTerminalNumber(), nullptr);
    EXPECT_EQ(panel->GetTerminalNumber()->getParent(), &top);
    EXPECT_FALSE(panel->GetTerminalNumber()->getCaption().empty());

    // The labels on the parent go with the panel: nothing of it is left to draw there.
    const size_t before = Children::Of(top).size();
    panel.reset();
    EXPECT_LT(Children::Of(top).size(), before);
    for (gcn::Widget* child : Children::Of(top))
        EXPECT_EQ(dynamic_cast<TStyleLabel*>(child), nullptr) << "a label left on the parent";
}

// The labels on the parent lie over the panel: while a window in the panel covers it (the last
// games viewer, the statistics window, the jackpot history) they are put away (the live "TERMINAL 1"
// showed through a past round's picture and the statistics), and come back as they were when it
// closes (the master's status stays hidden).
TEST_F(TrevixScreen, TheWindowsOverThePanelAreNotShownThroughByTheLabelsOnTheParent)
{
    // TREVIX's variant: the panel makes its jackpot history.
    struct Variant {
        int32_t saved = LayoutVariant;
        Variant() { LayoutVariant = 1; }
        ~Variant() { LayoutVariant = saved; }
    } variant;
    LoadStation();
    MakePanel();
    const std::vector<TStyleLabel*> labels = {panel->GetTerminalLabel(), panel->GetTerminalNumber(), panel->GetBillStatus(),
                                              panel->GetMasterStatus()};
    const struct {
        const char* name;
        gcn::Widget* window;
    } windows[] = {
        {"the last games viewer", panel->GetLastGamesPanel()},
        {"the statistics window", panel->GetStatistics()},
        {"the jackpot history", panel->GetJackpotHistoryPanel()},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        if (w.window == nullptr) {
            ADD_FAILURE() << "the panel has no such window";
            continue;
        }
        panel->logic();
        std::vector<bool> before;
        for (TStyleLabel* label : labels)
            before.push_back(label->isVisible());
        w.window->setVisible(true);
        panel->logic();
        for (TStyleLabel* label : labels)
            EXPECT_FALSE(label->isVisible()) << label->getCaption() << " over the window";
        w.window->setVisible(false);
        panel->logic();
        for (size_t i = 0; i < labels.size(); ++i)
            EXPECT_EQ(labels[i]->isVisible(), before[i]) << labels[i]->getCaption();
        EXPECT_FALSE(panel->GetMasterStatus()->isVisible());
    }
}

TEST_F(TrevixScreen, TheNumberBarHoldsTwentyEightPlacesFortyFivePixelsApart)
{
    LoadStation();
    Seed({1, 2, 3, 4, 5, 6, 7});
    MakePanel();
    TStyleNumberBar2* bar = panel->GetNumberBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Box(*bar), "12,263 1260x50");
    ASSERT_EQ(bar->GetButtonCount(), 28);
    for (int j = 0; j < 28; ++j) {
        EXPECT_EQ(bar->GetButton(j)->getX(), 45 * j) << j;
        EXPECT_EQ(bar->GetButton(j)->getWidth(), 41) << j;
        EXPECT_EQ(bar->GetButton(j)->getActionEventId(), "historyButton") << j;
    }
    EXPECT_EQ(bar->GetButton(27)->getX() + bar->GetButton(27)->getWidth(), 1256);
    EXPECT_EQ(bar->GetEntry(0).number, 7) << "the history read at construction, the newest first";
}

TEST_F(TrevixScreen, StartAndItsNeighboursEndAboveEveryEarlierWidget)
{
    LoadStation();
    MakePanel();
    // No wheel video here: the failed video and then the picture list are raised.
    ASSERT_NE(panel->GetVideo(), nullptr);
    EXPECT_LT(panel->GetVideoLoadResult(), 0);
    EXPECT_FALSE(panel->GetVideo()->isVisible());
    EXPECT_TRUE(panel->GetLastWin()->IsShown()) << "the picture shows in the video's place";
    EXPECT_GT(StackIndex(panel->GetLastWin()), StackIndex(panel->GetVideo()));
    const std::vector<gcn::Widget*> top4 = {panel->GetMute(), panel->GetLastGame(), panel->GetCreditsVisibility(),
                                            panel->GetStart()};
    const int children = static_cast<int>(Children::Of(*panel).size());
    // The four, in this order, directly above what construction made before them on the panel.
    std::vector<int> at;
    for (gcn::Widget* w : top4)
        at.push_back(StackIndex(w));
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    for (gcn::Widget* w : {static_cast<gcn::Widget*>(panel->GetBoardPanel()), static_cast<gcn::Widget*>(panel->GetLastWin()),
                           static_cast<gcn::Widget*>(panel->GetWheelChoiceButton()),
                           static_cast<gcn::Widget*>(panel->GetStatisticsButton()),
                           static_cast<gcn::Widget*>(panel->GetCreditDisplayToggle())})
        EXPECT_LT(StackIndex(w), at.front());
    EXPECT_LE(at.back(), children - 1);
    EXPECT_FALSE(panel->isOpaque());
    // START and last game inactive after construction, the other three active.
    EXPECT_FALSE(panel->GetStart()->IsActive());
    EXPECT_FALSE(panel->GetLastGame()->IsActive());
    EXPECT_TRUE(panel->GetMute()->IsActive());
    EXPECT_TRUE(panel->GetCreditsVisibility()->IsActive());
    EXPECT_EQ(panel->GetMute()->GetViewTag(), 1);
    EXPECT_EQ(panel->GetShowPossibleWins()->getCaption(), "SHOW");
}

TEST_F(TrevixScreen, TheWheelChoiceButtonNeedsTwoWheels)
{
    for (const int count : {0, 1, 2}) {
        SCOPED_TRACE(count);
        TearDown();
        SetUp();
        LoadStation();
        auto* wheels = dynamic_cast<TRNGManager*>(app->FindModule("RNGManager1"));
        ASSERT_NE(wheels, nullptr);
        const std::string id = wheel;
        wheels->SetInstanceReader([id, count](TGameDBSrv*, const std::vector<std::string>& required,
                                              const std::vector<std::string>&, std::vector<TRNGManager::Instance>& rows) {
            rows.clear();
            if (required.empty() || required.front() != "RNG")
                return 0;
            for (int i = 0; i < count; ++i) {
                TRNGManager::Instance row;
                row.ID = id + "_" + std::to_string(i);
                row.TYPE = "WHEEL";
                row.STATUS = "ONLINE";
                row.PHYSICAL_IP = "127.0.0.1";
                row.LISTEN_PORT = 61001 + i;   // nobody listens: the links just stay down
                row.SUPPORTED_FEATURES = {"RNG"};
                row.VALID = true;
                rows.push_back(row);
            }
            return count;
        });
        wheels->RefreshRNGs(true);
        ASSERT_EQ(wheels->GetRNGCount(), count);
        MakePanel();
        TStyleButton2* button = panel->GetWheelChoiceButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(Box(*button), "463,7 327x195");
        EXPECT_EQ(button->isVisible(), count > 1);
        if (count > 1) {
            EXPECT_TRUE(button->IsActive());
        }
        EXPECT_EQ(button->GetImageNormal(), nullptr) << "nothing drawn";
        ASSERT_NE(panel->GetWheelChoice(), nullptr);
        EXPECT_FALSE(panel->GetWheelChoice()->isVisible());
        if (count > 1) {
            Press("btnSetRNG");
            EXPECT_TRUE(panel->GetWheelChoice()->isVisible() || panel->GetWheelChoice()->IsShowing());
        }
    }
}

// The wheel's camera (tools/cam-sim on loopback) shows in the last-win picture's place: the video
// shown, the picture list faded out, neither raised; a lock and an unlock switch the video back on.
TEST_F(TrevixScreen, ALoadedVideoTakesThePicturesPlace)
{
    videotest::CamSim camera(std::string(STATION_RESOURCES_PATH) + "/Video/WheelCam.ts");
    LoadStation();
    auto* wheels = dynamic_cast<TRNGManager*>(app->FindModule("RNGManager1"));
    ASSERT_NE(wheels, nullptr);
    const std::string id = wheel, url = camera.Url();
    wheels->SetInstanceReader([id, url](TGameDBSrv*, const std::vector<std::string>& required,
                                        const std::vector<std::string>&, std::vector<TRNGManager::Instance>& rows) {
        rows.clear();
        if (required.empty() || required.front() != "RNG")
            return 0;
        TRNGManager::Instance row;
        row.ID = id;
        row.TYPE = "WHEEL";
        row.STATUS = "ONLINE";
        row.PHYSICAL_IP = "127.0.0.1";
        row.LISTEN_PORT = 61001;   // nobody listens: the link just stays down
        row.VIDEO_URL = url;
        row.SUPPORTED_FEATURES = {"RNG"};
        row.VALID = true;
        rows.push_back(row);
        return 1;
    });
    wheels->RefreshRNGs(true);
    wheels->SelectRNG(id);
    MakePanel();
    TVideoPanel* video = panel->GetVideo();
    ASSERT_NE(video, nullptr);
    ASSERT_GE(panel->GetVideoLoadResult(), 0) << url;
    EXPECT_TRUE(video->isVisible());
    EXPECT_EQ(Box(*video), "463,7 327x195");
    EXPECT_FALSE(panel->GetLastWin()->IsShown()) << "the picture fades out under the video";
    EXPECT_LT(StackIndex(panel->GetLastWin()), StackIndex(panel->GetStart())) << "not raised";
    client->GetLocks().Lock(3);
    panel->OnClientLock();
    EXPECT_FALSE(video->isEnabled());
    client->GetLocks().Unlock(3);
    panel->OnClientUnlock();
    EXPECT_TRUE(video->isEnabled()) << "a video that loaded is switched back on";
    video->SetVisible(false);
}

TEST_F(TrevixScreen, TheMessageBoxTheLockOverlayAndTheLateralWidth)
{
    app->SetParam("LATERAL_BET_MAX_WIDTH", "12");
    LoadStation();
    stationtest::CapturedLog log;
    MakePanel();
    EXPECT_EQ(panel->GetLateralBetMaxWidth(), 10) << "held to the key's maximum";
    bool warned = false;
    for (const auto& [level, text] : log.Lines())
        warned = warned || text.find("LATERAL_BET_MAX_WIDTH 12") != std::string::npos;
    EXPECT_TRUE(warned);
    ASSERT_NE(panel->GetMessageBox(), nullptr);
    EXPECT_EQ(panel->GetMessageBox()->getParent(), &top);
    EXPECT_EQ(Box(*panel->GetMessageBox()), "278,815 724x98");
    gcn::Widget* overlay = panel->GetClientLockOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getParent(), &top);
    EXPECT_EQ(Box(*overlay), "419,396 400x300");
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(TrevixScreen, APrizeSelectionOfAnyNameClearsTheShownBetAndWin)
{
    LoadStation();
    MakePanel();
    for (const char* name : {"OnPremioSelect_", "OnPremioSelect_GOLD", "OnClearFichasToMoneyGamble"}) {
        SCOPED_TRACE(name);
        panel->ShowAmounts(10, 360);
        app->PostAction(name, nullptr, wsfwk_sdl2::AHT_ANY);
        RunQueues();
        EXPECT_EQ(panel->GetLastWinCredit(), 0);
        EXPECT_EQ(panel->GetLastBetCredit(), 0);
    }
    // Another name leaves them, and so does a cleared table: the bet meter keeps the last bet.
    for (const char* name : {"OnPremioSelected", "ClientClearBet"}) {
        SCOPED_TRACE(name);
        panel->ShowAmounts(10, 360);
        app->PostAction(name, nullptr, wsfwk_sdl2::AHT_ANY);
        RunQueues();
        EXPECT_EQ(panel->GetLastWinCredit(), 360);
        EXPECT_EQ(panel->GetLastBetCredit(), 10);
    }
    // Bets given back (their round was not played) leave no bet to show, and no win: the round
    // given back won nothing.
    panel->ShowAmounts(10, 360);
    app->PostAction("ClientBetsGivenBack", reinterpret_cast<void*>(intptr_t{10}), wsfwk_sdl2::AHT_ANY);
    RunQueues();
    EXPECT_EQ(panel->GetLastWinCredit(), 0);
    EXPECT_EQ(panel->GetLastBetCredit(), 0);
}

} // namespace
} // namespace trevixtest
