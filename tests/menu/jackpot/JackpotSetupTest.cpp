// The jackpot level settings panel on the test database with the real jackpot client (its
// jackpot database the station's own, the master's game state a view the test sets), the real
// key system and a hidden window: options by denomination and kiosk mode, rows by mode, the
// FROM/TO rule, the live values, Set and Reset with their rights and failures (run off the main
// loop), Save in the global domain, and a picture of each mode.
#include "db/TDBApplication.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "game/bets/TBets.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "jackpot/TJackpotClient.h"
#include "menu/jackpot/TJackpotSetup.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/CapturedLog.h"
#include "support/menu/SetupStation.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/MainLoopWait.h"
#include "support/fwk/WaitFor.h"
#include "support/game/RecordingDevices.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"
#include "support/gui/HiddenScreen.h"
#include "support/gui/Screenshot.h"
#include "support/gui/comp/PictureWindow.h"

#include <guichan/actionevent.hpp>

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using S = TJackpotSetup;

std::string Rights(std::initializer_list<int> granted)
{
    std::string text(51, 'n');
    for (int p : granted)
        text[static_cast<size_t>(p)] = 'y';
    return text;
}


// The rows of one query of a single text column, on a connection of the test's own.
std::vector<std::string> Rows(const std::string& sql)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute(sql);
    std::vector<std::string> rows;
    while (st->Fetch()) {
        std::string v;
        if (!st->IsNull(1))
            st->Get(1, v);
        rows.push_back(v);
    }
    st.clear();
    tr->Commit();
    return rows;
}

std::string PotCents()
{
    const std::vector<std::string> rows =
        Rows("SELECT CAST(CAST(POT_VALUE_MONEY * 100 AS BIGINT) AS VARCHAR(24)) FROM JACKPOT_PHASE_DATA WHERE "
             "JACKPOT_ID = 'LEVEL1'");
    return rows.empty() ? "none" : rows[0];
}

struct MasterView : IJackpotMasterView {
    std::array<int64_t, 4> pots{0, 0, 0, 0};
    std::array<int64_t, 4> hidden{0, 0, 0, 0};
    std::array<std::string, 4> status{"ON", "ON", "ON", "ON"};
    int64_t Pot(int level) override { return pots[static_cast<size_t>(level)]; }
    int64_t HiddenPot(int level) override { return hidden[static_cast<size_t>(level)]; }
    std::string Status(int level) override { return status[static_cast<size_t>(level)]; }
    int LuckyNumber() override { return -1; }
    int LuckyLevel() override { return 0; }
    int BonusFlag() override { return 0; }
    int BonusPercent() override { return 0; }
};

class RoundStandIn : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

class JackpotStation : public TDBApplication {
public:
    int32_t Init() override
    {
        CreateParam("MACAddress", "jackpot-setup-station", 1, "", "");
        CreateParam("realClientIP", "127.0.0.1", 1, "", "");
        CreateParam("ClientPort", "6666", 1, "", "");
        if (InitDB<TGameDBSrv>() != 0)
            return -1;
        return RegisterWithDB("TERMINAL", {"STANDALONE"}) < 0 ? -1 : 0;
    }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }

protected:
    void OnDBManagerCreated(TDBManager* manager) override
    {
        stationtest::PointAtTestDatabase(*manager);
        manager->callerWaitMs = stationtest::BoundMs();
        manager->retryPause = [] { return 1u; };
    }
};

class NotedSetup : public TJackpotSetup {
public:
    NotedSetup(int level, gcn::Container* parent) : TJackpotSetup(level, parent, 0, 0, 820, 768) {}
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        messages.push_back(title + "|" + line1 + "|" + line2);
        TJackpotSetup::ShowMessage(title, line1, line2, timeoutMs);
    }
    std::string Last() const { return messages.empty() ? "" : messages.back(); }
    std::vector<std::string> messages;
};

class JackpotSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        stationtest::TestDatabase::Get();
        stationtest::ExecuteOnOwnConnection("DELETE FROM CONFIGURATION WHERE ATTR_NAME STARTING WITH 'J_LEVEL' OR ATTR_NAME = 'JACKPOT_ENABLE' OR "
               "ATTR_NAME = 'JACKPOT_LAST_RESET_TO_VAL'");
        stationtest::ExecuteOnOwnConnection("DELETE FROM CONFIGURATION_LOG");
        stationtest::ExecuteOnOwnConnection("DELETE FROM JACKPOT_CLIENTS");
        stationtest::ExecuteOnOwnConnection("DELETE FROM JACKPOT_PHASE_DATA");
        stationtest::ExecuteOnOwnConnection("DELETE FROM JACKPOT_SETTINGS");
        stationtest::ExecuteOnOwnConnection("INSERT INTO JACKPOT_SETTINGS (JACKPOT_ID, JACKPOT_NUMBER) VALUES ('LEVEL1', 1)");
        stationtest::ExecuteOnOwnConnection("INSERT INTO JACKPOT_PHASE_DATA (JACKPOT_ID, POT_VALUE_MONEY, RELOAD_POT_VALUE_MONEY) VALUES ('LEVEL1', "
               "10, 2)");
        stationtest::ExecuteOnOwnConnection("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('GLOBAL', "
               "'JACKPOT_ENABLE', '1')");
        log = std::make_unique<stationtest::CapturedLog>();
        ASSERT_TRUE(screen.Open(1280, 1024));
        app = std::make_unique<JackpotStation>();
        ASSERT_EQ(app->Init(), 0);
        app->CreateParam("FONT_SZ_MSG_BOX", "25", 1, "", "");
        app->CreateParam("ScreenW", "1280", 1, "", "");
        app->CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
        app->CreateParam("JACKPOT_AVAILABLE", "1", 1, "", "");
        client = new stationtest::TestGameClient();
        client->Register(app.get(), "GameClient1", nullptr);
        client->SetCoefficients(1, 1);   // a credit is worth 1.00
        (new stationtest::RecordingHumanInputDevices())->Register(app.get(), THumanInputDevices::ModuleName, nullptr);
        (new stationtest::RecordingSystemDevices())->Register(app.get(), TSystemDevices::ModuleName, nullptr);
        int start = 1;
        counters = new TCounterSystem();
        ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
        keys = new TAdminKeySystem();
        ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, &start), 0);
        keys->Enable();
        (new RoundStandIn())->Register(app.get(), "GameSA1", nullptr);
        auto* bets = new TBets();
        bets->Register(app.get(), "Bets1", nullptr);
        bets->Load(nullptr);
        jackpot = new TJackpotClient();
        jackpot->SetMasterView(master);
        jackpot->SetPing([](const std::string&, unsigned) { return std::string(); });
        jackpot->SetPingPauseMs(0);
        jackpot->Register(app.get(), "JackpotClient1", nullptr);
        ASSERT_EQ(jackpot->Load(nullptr), 0);
        // The parameters are read without holding the load: the levels come with their answer.
        ASSERT_TRUE(stationtest::RunMainLoopUntil(*app, [&] { return jackpot->GetEnabledLevels() == 1; }))
        << "the jackpot parameters' levels";
        ASSERT_EQ(jackpot->GetEnabledLevels(), 1);
        jackpot->OnGetUpdateLuckyNumberTimer();
    }

    void TearDown() override
    {
        if (panel) {
            EXPECT_TRUE(stationtest::WaitFor([&] {
                Pass();
                return !panel->IsBusy();
            })) << "a change still ran";
        }
        panel.reset();
        wsfwk_sdl2::TAsyncActionHandler::WaitIdle(stationtest::kWaitMs);
        TPanelBase::ResetShared();
        if (keys != nullptr)
            keys->Unregister();
        if (counters != nullptr)
            counters->Unregister();
        if (app)
            app->CloseModules();
        app.reset();
        screen.Close();
        log.reset();
    }

    void Pass()
    {
        app->ExecuteDeferredMethods();
        app->ExecuteDeferredDrawMethods(nullptr);
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
        app->ExecuteQueued(wsfwk_sdl2::AHT_ASYNC);
    }
    void Flush()
    {
        app->TParamMan::Poll();
        app->GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
    }
    // A level parameter stored globally with the value, before a panel reads it.
    void Store(const std::string& key, const std::string& value)
    {
        wsfwk_sdl2::TAppParam* p = app->GetOrSet(key, value, key, "", S::kLevelParamMask, true);
        ASSERT_NE(p, nullptr);
        p->SetValue(value);
        p->Save(6);
        Flush();
    }
    NotedSetup& Build()
    {
        panel = std::make_unique<NotedSetup>(0, &screen.top);
        Flush();
        Pass();   // the lucky-number lines' first visibility
        return *panel;
    }
    // Built (when not yet), shown (its show hook reloads the parameters) with one frame's logic.
    NotedSetup& Open()
    {
        if (!panel)
            Build();
        panel->Show();
        Pass();
        panel->logic();
        return *panel;
    }
    void Grant(std::initializer_list<int> rights)
    {
        keys->GrantSingleAccess(Rights(rights));
        Pass();   // the key change closes the menu panels first
        panel.reset();
        Open();
    }
    TStyleSlider* Sel(S::Selector s) { return panel->GetSelector(s); }
    void Select(S::Selector s, const std::string& value, int id) { Sel(s)->SelectValue(value, id); }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            panel->logic();
    }
    // The touch that arms the button and the one that confirms it.
    static void Confirm(TStyleConfirmButton2* button)
    {
        button->Disarm();
        button->action(gcn::ActionEvent(button, button->getActionEventId()));
        button->action(gcn::ActionEvent(button, button->getActionEventId()));
    }
    void Key(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    bool Settled()
    {
        return stationtest::WaitFor([&] {
            Pass();
            return !panel->IsBusy();
        });
    }

    MyUtils::InstalledClock clock{5000};
    std::unique_ptr<stationtest::CapturedLog> log;
    guitest::HiddenScreen screen;
    std::unique_ptr<JackpotStation> app;
    std::shared_ptr<MasterView> master = std::make_shared<MasterView>();
    stationtest::TestGameClient* client = nullptr;   // owned by the application
    TAdminKeySystem* keys = nullptr;
    TCounterSystem* counters = nullptr;
    TJackpotClient* jackpot = nullptr;
    std::unique_ptr<NotedSetup> panel;
};

TEST_F(JackpotSetupTest, OptionsComeFromTheClientsDenominationAndKioskFlag)
{
    client->SetCoefficients(10, 3);   // a credit is worth 0.30
    Build();
    EXPECT_EQ(Sel(S::kHiddenInitial)->GetItem(1).mValue, "30");
    EXPECT_EQ(Sel(S::kHiddenInitial)->GetItem(1).mId, 30);
    EXPECT_EQ(Sel(S::kMinBet)->GetItem(1).mValue, "30");
    EXPECT_EQ(Sel(S::kMinPot)->GetItem(1).mValue, "300") << "10 to 200 are no whole number of credits";
    EXPECT_EQ(Sel(S::kMode)->GetItemCount(), 3);
    EXPECT_EQ(panel->GetMinimumHint()->getCaption(), "Min value: " + MyUtils::FormatMoney(1.0) + " EUR");

    // Kiosk: no lucky-number mode; a stored 1 shows as the selector's extra item.
    panel.reset();
    app->CreateParam("KIOSK_MODE", "1", 1, "", "");
    Store("J_LEVEL1_MODE", "1");
    Open();
    TStyleSlider* mode = Sel(S::kMode);
    ASSERT_EQ(mode->GetItemCount(), 3);
    EXPECT_EQ(mode->GetItem(0).mCaption, "Frequency(Random)");
    EXPECT_EQ(mode->GetItem(1).mCaption, "Daily Strike");
    EXPECT_EQ(mode->GetItem(2).mCaption, "*1");
    EXPECT_EQ(mode->GetSelectedValue(), "1");
}

TEST_F(JackpotSetupTest, ModeDecidesTheRows)
{
    Open();
    const struct {
        const char* mode;
        bool minPot, luckyRows, hours, minPlayers;
    } cases[] = {
        {"0", true, false, false, true},
        {"1", false, true, false, false},
        {"2", false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Select(S::kMode, c.mode, std::stoi(c.mode));
        panel->logic();
        EXPECT_EQ(Sel(S::kMinPot)->isVisible(), c.minPot);
        for (S::Selector s : {S::kOnBetsOpen, S::kEveryMin, S::kEveryMax})
            EXPECT_EQ(Sel(s)->isVisible(), c.luckyRows) << s;
        EXPECT_EQ(panel->GetLuckyLabel()->isVisible(), c.luckyRows);
        EXPECT_EQ(panel->GetLuckyCaption()->isVisible(), c.luckyRows);
        EXPECT_EQ(panel->GetExampleLabel(0)->isVisible(), c.luckyRows);
        EXPECT_EQ(panel->GetExampleLabel(1)->isVisible(), c.luckyRows);
        EXPECT_EQ(Sel(S::kHoursFrom)->isVisible(), c.hours);
        EXPECT_EQ(Sel(S::kHoursTo)->isVisible(), c.hours);
        EXPECT_EQ(Sel(S::kMinPlayers)->isVisible(), c.minPlayers);
        for (S::Selector s : {S::kMode, S::kPotIncrement, S::kHiddenInitial, S::kMaxPot, S::kMinBet, S::kTicketFee,
                              S::kTicketFeeCeiling})
            EXPECT_TRUE(Sel(s)->isVisible()) << s;
    }
    // The caution lines show while the hidden pot starts above OFF, red above 100000 cents.
    const struct {
        const char* cents;
        bool shown;
        gcn::Color colour;
    } cautions[] = {{"0", false, gcn::Color(255, 255, 0)},
                    {"100000", true, gcn::Color(255, 255, 0)},
                    {"500000", true, gcn::Color(255, 0, 0)}};
    for (const auto& c : cautions) {
        Select(S::kHiddenInitial, c.cents, std::stoi(c.cents));
        panel->logic();
        EXPECT_EQ(panel->GetCautionLabel(0)->isVisible(), c.shown) << c.cents;
        EXPECT_EQ(panel->GetCautionLabel(1)->isVisible(), c.shown) << c.cents;
        EXPECT_TRUE(panel->GetCautionLabel(1)->getForegroundColor() == c.colour) << c.cents;
    }
}

TEST_F(JackpotSetupTest, FromToRuleSettles)
{
    Open();
    Select(S::kMode, "1", 1);
    const struct {
        int levels, from, to;
        bool moveTo;   // the operator moves TO, else FROM
        int target;
        int fromAfter, toAfter;
    } cases[] = {
        {2, 2, 5, true, 3, 1, 3},          // TO down to 3 with FROM 2: FROM follows down
        {2, 1, 5, true, 2, 1, 3},          // TO down to 2 with FROM 1: TO pushed back up over frames
        {1, 2, 3, true, 2, 2, 3},          // TO may not come down to FROM at FROM's second option
        {1, 240, 250, false, 250, 240, 250},  // FROM may not go up to TO at TO's last option
        {1, 5, 10, true, 3, 3, 3},         // TO below FROM takes FROM down
        {1, 5, 10, false, 20, 20, 20},     // FROM above TO takes TO up
        {3, 10, 20, false, 19, 19, 22},    // the spread of three levels
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.levels) + " levels, " + std::to_string(c.from) + " TO " + std::to_string(c.to));
        panel->SetEnabledLevels(c.levels);
        Select(S::kEveryMin, std::to_string(c.from), c.from);
        Select(S::kEveryMax, std::to_string(c.to), c.to);
        panel->AfterRefresh();
        panel->logic();   // notes the values
        Select(c.moveTo ? S::kEveryMax : S::kEveryMin, std::to_string(c.target), c.target);
        Frames(10);
        EXPECT_EQ(Sel(S::kEveryMin)->GetSelectedId(), c.fromAfter);
        EXPECT_EQ(Sel(S::kEveryMax)->GetSelectedId(), c.toAfter);
        EXPECT_EQ(Sel(S::kEveryMax)->GetParam()->AsString(), std::to_string(c.toAfter));
        EXPECT_EQ(Sel(S::kEveryMax)->GetItemCount(), 57) << "no value was appended";
    }
}

TEST_F(JackpotSetupTest, FirstFrameOnlyNotesTheStoredValues)
{
    // FROM at its second option and equal to TO: taking the first frame for a step of TO would
    // set TO back to an id 0 and append it.
    Store("J_LEVEL1_MODE", "1");
    Store("J_LEVEL1_EVERY_MIN", "2");
    Store("J_LEVEL1_EVERY_MAX", "2");
    stationtest::ActionLog posted(*app, {"HideIPs", "ShowIPs"});
    Open();
    EXPECT_EQ(posted.DrainNames(), std::vector<std::string>{"HideIPs"}) << "the setup menu hides its own row";
    panel->SetEnabledLevels(1);
    Frames(10);
    EXPECT_EQ(Sel(S::kEveryMax)->GetSelectedId(), 2);
    EXPECT_EQ(Sel(S::kEveryMax)->GetItemCount(), 57);
    EXPECT_FALSE(Sel(S::kEveryMax)->GetParam()->IsStoredValueChanged());
    // The same after a hide and a show.
    panel->Hide();
    Pass();
    EXPECT_EQ(posted.DrainNames(), std::vector<std::string>{"ShowIPs"});
    panel->SetVisible(false);
    Open();
    Frames(10);
    EXPECT_EQ(Sel(S::kEveryMax)->GetItemCount(), 57);
    EXPECT_FALSE(Sel(S::kEveryMax)->GetParam()->IsStoredValueChanged());
}

TEST_F(JackpotSetupTest, LiveValuesAndTotalPercent)
{
    master->pots[0] = 123456;
    master->hidden[0] = 5000;
    master->status[0] = "WIN";
    jackpot->OnGetUpdateLuckyNumberTimer();
    jackpot->SetLuckyNumber(17, 1);
    Open();
    EXPECT_EQ(panel->GetPotLabel()->getCaption(), MyUtils::FormatMoney(1234.56) + " EUR");
    EXPECT_EQ(panel->GetHiddenPotLabel()->getCaption(), MyUtils::FormatMoney(50.0) + " EUR");
    EXPECT_EQ(panel->GetStateLabel()->getCaption(), "WIN");
    EXPECT_EQ(panel->GetLuckyLabel()->getCaption(), "17");
    jackpot->SetLuckyNumber(-1, 0);
    const int stored = panel->GetPercentCents();
    Select(S::kPotIncrement, "100", 100);
    Select(S::kHiddenIncrement, "085", 85);
    panel->logic();
    EXPECT_EQ(panel->GetLuckyLabel()->getCaption(), "-1");
    EXPECT_EQ(panel->GetTotalPercentLabel()->getCaption(), "Level 1 Total Percent = " + MyUtils::FormatMoney(1.85) + "%");
    EXPECT_TRUE(panel->GetTotalPercentLabel()->getForegroundColor() == gcn::Color(255, 0, 0));
    Select(S::kHiddenIncrement, "025", 25);
    panel->logic();
    EXPECT_TRUE(panel->GetTotalPercentLabel()->getForegroundColor() == gcn::Color(255, 255, 0));
    Select(S::kHiddenIncrement, "020", 20);
    panel->logic();
    EXPECT_TRUE(panel->GetTotalPercentLabel()->getForegroundColor() == gcn::Color(255, 255, 255));
    // The stored increments count, not the selected ones.
    EXPECT_EQ(panel->GetPercentCents(), stored);
}

TEST_F(JackpotSetupTest, SetChecksTheAmountAndRunsOffTheMainLoop)
{
    Grant({28});
    TStyleConfirmButton2* set = panel->GetSetButton();
    for (const char* text : {"0", "", "-5", "99999999999999999999"}) {
        panel->GetValueEdit()->SetText(text);   // no frame between: the button still acts
        Confirm(set);
        EXPECT_EQ(panel->Last(), std::string("Invalid value||") + text);
        EXPECT_FALSE(panel->IsBusy()) << text;
    }
    EXPECT_EQ(log->Count("cents requested"), 0);
    panel->GetValueEdit()->SetText("0");
    panel->logic();
    EXPECT_FALSE(set->IsActive()) << "nothing to set";

    // The jackpot database holds the level's row: the set waits for it, the main loop does not.
    IBPP::Database own = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction held = IBPP::TransactionFactory(own, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
    held->Start();
    IBPP::Statement st = IBPP::StatementFactory(own, held);
    st->ExecuteImmediate("UPDATE JACKPOT_PHASE_DATA SET DESCRIPTION = 'held' WHERE JACKPOT_ID = 'LEVEL1'");
    panel->GetValueEdit()->SetText("250");
    panel->logic();
    ASSERT_TRUE(set->IsActive());
    Confirm(set);
    EXPECT_TRUE(panel->IsBusy());
    for (int i = 0; i < 5; ++i) {
        Pass();
        panel->logic();
    }
    EXPECT_TRUE(panel->IsBusy()) << "the set waits for the row";
    Confirm(set);
    EXPECT_EQ(log->Count("set refused, the last change has not answered yet"), 1);
    st.clear();
    held->Rollback();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(PotCents(), "25000");
    EXPECT_EQ(log->Count("set to 25000 cents requested"), 1) << "one set for two confirmations";
    EXPECT_EQ(set->mConfirmedCaption, "Jackpot set OK!");

    // Enter in the value field sets as the confirmed button does, closing the on-screen keyboard,
    // and says so while the field keeps the focus.
    stationtest::ActionLog keyboard(*app, {"ToggleKeyboard"});
    panel->GetValueEdit()->requestFocus();
    panel->GetValueEdit()->SetText("260");
    panel->logic();
    panel->action(gcn::ActionEvent(panel->GetValueEdit(), ""));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(PotCents(), "26000");
    EXPECT_EQ(panel->Last(), "|Jackpot set to value OK!|");
    const auto toggles = keyboard.Drain();
    ASSERT_FALSE(toggles.empty());
    EXPECT_EQ(toggles.back().second, -1) << "the keyboard is closed";

    // A level in win status is not set: the box says so.
    master->status[0] = "WIN";
    jackpot->OnGetUpdateLuckyNumberTimer();
    panel->GetValueEdit()->SetText("300");
    panel->logic();
    Confirm(set);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(panel->Last(), "ERROR: Can not set Jackpot value.|Make sure jackpot is Reset and not in WIN status.|Or, "
                             "wait 1 minute and try again.");
    EXPECT_EQ(PotCents(), "26000");

    // The logic door closed: Set is not usable, and a press from before does not act.
    master->status[0] = "ON";
    jackpot->OnGetUpdateLuckyNumberTimer();
    app->SetRestriction(S::kLogicDoorRestriction, true);
    Confirm(set);
    EXPECT_FALSE(panel->IsBusy()) << "the door is asked at the press";
    panel->logic();
    EXPECT_FALSE(set->IsActive());
}

TEST_F(JackpotSetupTest, ResetNeedsRight12AndNoLuckyGame)
{
    Grant({28});
    EXPECT_FALSE(panel->GetResetButton()->isVisible());
    Key("btnHelp");
    EXPECT_FALSE(panel->GetResetButton()->IsArmed());

    Grant({12, 28});
    TStyleConfirmButton2* reset = panel->GetResetButton();
    ASSERT_TRUE(reset->isVisible());
    Key("btnHelp");   // the player keyboard's HELP key
    EXPECT_TRUE(reset->IsArmed());
    EXPECT_FALSE(panel->IsBusy()) << "the key alone only arms";

    // A lucky-number game starts after the last frame: the press is refused all the same.
    jackpot->SetLuckyNumber(7, 1);
    Confirm(reset);
    EXPECT_FALSE(panel->IsBusy());
    EXPECT_EQ(log->Count("reset refused while a lucky-number game runs"), 1);
    panel->logic();
    EXPECT_FALSE(reset->IsActive());
    EXPECT_FALSE(panel->GetSetButton()->IsActive());
    EXPECT_EQ(panel->GetSetButton()->GetCaption(), "Please wait");
    EXPECT_EQ(panel->GetSetButton()->GetRequestedCaptionLine2(), "(game in progress)");
    // Once the game is over Reset is usable again.
    jackpot->SetLuckyNumber(-1, 0);
    panel->logic();
    EXPECT_TRUE(reset->IsActive());
    EXPECT_EQ(panel->GetSetButton()->GetCaption(), "Set To This Value");

    // The reset saves the panel first, then starts the level over from its reload pot.
    Select(S::kPotIncrement, "010", 10);
    Confirm(reset);
    EXPECT_TRUE(panel->IsBusy());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(reset->mConfirmedCaption, "Reset OK!");
    EXPECT_EQ(PotCents(), "200");
    EXPECT_EQ(Rows("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = 'GLOBAL' AND ATTR_NAME = "
                   "'J_LEVEL1_INCREMENT_PERCENT_CENTS'"),
              std::vector<std::string>{"010"});

    // A level the jackpot database does not know is not reset: the box says so.
    stationtest::ExecuteOnOwnConnection("DELETE FROM JACKPOT_SETTINGS");
    Confirm(reset);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(panel->Last(), "ERROR: Can not reset Jackpot.||Please wait 1 minute and try again.");
}

TEST_F(JackpotSetupTest, SaveStoresTheLevelGloballyAndLogsWhoChangedIt)
{
    // A key without right 28 saves nothing, whichever way the save is asked for.
    Grant({12});
    Select(S::kPotIncrement, "190", 190);
    Key("btnRepeat");
    EXPECT_EQ(panel->SaveData(true), 0);
    EXPECT_EQ(log->Count("not saved, no authenticated key with right 28"), 2);
    EXPECT_TRUE(Sel(S::kPotIncrement)->GetParam()->IsStoredValueChanged());

    Grant({28});
    const int stored = panel->GetPercentCents();
    const std::vector<std::string> logged =
        Rows("SELECT ATTR_NAME FROM CONFIGURATION_LOG WHERE ATTR_NAME STARTING WITH 'J_LEVEL'");
    Select(S::kMode, "2", 2);
    Select(S::kPotIncrement, "010", 10);
    Select(S::kHiddenIncrement, "005", 5);
    Select(S::kHoursFrom, "6:30", 6);
    Select(S::kTicketFeeCeiling, "800", 800);
    EXPECT_EQ(panel->GetPercentCents(), stored);
    Key("btnRepeat");
    EXPECT_EQ(panel->Last(), "|PARAMETERS SAVED!|");
    EXPECT_EQ(panel->GetPercentCents(), 15);
    EXPECT_EQ(Rows("SELECT ATTR_NAME || '=' || ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = 'GLOBAL' AND "
                   "ATTR_NAME IN ('J_LEVEL1_MODE', 'J_LEVEL1_INCREMENT_PERCENT_CENTS', 'J_LEVEL1_RELOAD_POT_PERCENT_CENTS',"
                   " 'J_LEVEL1_HOURS_FROM', 'J_LEVEL1_TICKET_FEE_CEILING') ORDER BY ATTR_NAME"),
              (std::vector<std::string>{"J_LEVEL1_HOURS_FROM=6:30", "J_LEVEL1_INCREMENT_PERCENT_CENTS=010",
                                        "J_LEVEL1_MODE=2", "J_LEVEL1_RELOAD_POT_PERCENT_CENTS=005",
                                        "J_LEVEL1_TICKET_FEE_CEILING=800"}));
    EXPECT_TRUE(Rows("SELECT ATTR_NAME FROM CONFIGURATION WHERE CLIENT_IP <> 'GLOBAL' AND ATTR_NAME STARTING WITH "
                     "'J_LEVEL'")
                    .empty());
    // Each value changed has its change-log row, naming the attendant.
    std::vector<std::string> now =
        Rows("SELECT ATTR_NAME FROM CONFIGURATION_LOG WHERE ATTR_NAME STARTING WITH 'J_LEVEL' AND "
             "CHANGED_BY LIKE '% (%)'");
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, (std::vector<std::string>{"J_LEVEL1_HOURS_FROM", "J_LEVEL1_INCREMENT_PERCENT_CENTS",
                                             "J_LEVEL1_MODE", "J_LEVEL1_RELOAD_POT_PERCENT_CENTS",
                                             "J_LEVEL1_TICKET_FEE_CEILING"}));
    EXPECT_EQ(Rows("SELECT ATTR_NAME FROM CONFIGURATION_LOG WHERE ATTR_NAME STARTING WITH 'J_LEVEL'").size(),
              logged.size() + 5);
}

TEST_F(JackpotSetupTest, PictureOfEachMode)
{
    guitest::PictureWindow window(screen, 820, 768);
    ASSERT_TRUE(window.Ok());
    Grant({12, 28});
    clock.Advance(2000);   // past the fade-in
    const guitest::Colour magenta{255, 0, 255, 255};
    for (int mode = 0; mode <= 2; ++mode) {
        Select(S::kMode, std::to_string(mode), mode);
        panel->logic();
        for (int frame = 0; frame < 2; ++frame) {
            screen.canvas->Clear(magenta);
            screen.gui.draw();
        }
        ASSERT_EQ(panel->GetAlpha(), 255);
        const guitest::Shot shot = screen.canvas->Capture();
        EXPECT_FALSE(shot.Save("jackpot_setup_mode" + std::to_string(mode)).empty());
        const guitest::Colour c = shot.At(410, 300);
        EXPECT_FALSE(c.r == 255 && c.g == 0 && c.b == 255) << "the setup background covers the panel";
        // The lucky mode's example and the reset value's minimum read whole in their boxes (the
        // example lost "ex", the minimum both its ends).
        for (const TStyleLabel* label : {panel->GetExampleLabel(0), panel->GetExampleLabel(1), panel->GetMinimumHint()}) {
            if (!label->isVisible())
                continue;
            SCOPED_TRACE(label->getCaption());
            gcn::Rectangle drawn;
            label->getTextBounds(drawn, 0, 1, 0, TStyleLabel::kLastBox);
            EXPECT_GE(drawn.x, 0) << "cut at the left";
            EXPECT_LE(drawn.x + drawn.width, label->getWidth()) << "cut at the right";
            EXPECT_EQ(drawn.width, label->getFont()->getWidth(label->getCaption())) << "shrunk at the station's font";
        }
        // The daily hours read at the station's font between their arrows (a box of 110 shrank
        // "00:00" to letters of a few pixels), and the row still ends where the others do.
        if (mode == 2) {
            for (S::Selector s : {S::kHoursFrom, S::kHoursTo}) {
                const TStyleLabel* value = Sel(s)->GetValueLabel();
                ASSERT_NE(value, nullptr);
                SCOPED_TRACE(value->getCaption());
                gcn::Rectangle drawn;
                value->getTextBounds(drawn, 0, 1, 0, TStyleLabel::kLastBox);
                EXPECT_EQ(drawn.width, value->getFont()->getWidth(value->getCaption())) << "shrunk between the arrows";
            }
            const TStyleSlider* to = Sel(S::kHoursTo);
            const TStyleSlider* fee = Sel(S::kTicketFee);
            EXPECT_EQ(to->getX() + to->getWidth(), fee->getX() + fee->getWidth());
            EXPECT_LE(Sel(S::kHoursFrom)->getX() + Sel(S::kHoursFrom)->getWidth(), to->getX() - 30) << "TO's caption";
        }
    }
}

} // namespace
