// The coins setup panel on the Firebird test database with the real key system and a scripted
// money acceptor: the options of each setting by currency, the check of the channel values against
// the denomination, what each right shows and lets act, the live status lines, a save (the restart
// lock, the message, the stored value and its coin row; a rewrite that fails says so and keeps the
// old rows), the denomination action with the panel never shown and with a selector moved but not
// saved, and a picture of the shown panel.
#include "CoinsFixture.h"

#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "game/client/TAnyGameClient.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "menu/machine/TCoinsConfig.h"
#include "menu/money/THoperControl.h"
#include "support/fwk/WaitFor.h"
#include "support/gui/comp/PictureWindow.h"

#include <guichan/actionevent.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace coinstest {
namespace {

using machine::TCoinsConfig;

// The panel with its messages noted.
class NotedCoins : public TCoinsConfig {
public:
    explicit NotedCoins(gcn::Container* parent) : TCoinsConfig(parent, 0, 0, 820, 768) {}
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        messages.push_back(title + "|" + line1 + "|" + line2);
        TCoinsConfig::ShowMessage(title, line1, line2, timeoutMs);
    }
    std::vector<std::string> messages;
};

class CoinsPanel : public CoinsTest {
protected:
    void TearDown() override
    {
        panel.reset();
        CoinsTest::TearDown();
    }
    NotedCoins& Build()
    {
        panel = std::make_unique<NotedCoins>(&top);
        Flush();   // the settings it registered are stored before anything reloads them
        return *panel;
    }
    // Built (when not yet), shown (its show hooks run) with one frame's logic.
    NotedCoins& Open()
    {
        if (!panel)
            Build();
        panel->Show();
        Pass();
        panel->logic();
        return *panel;
    }
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    // Moves channel n's selector to the value, as the attendant does.
    void Channel(int n, int cents) { panel->GetChannelSelector(n)->SelectValue(std::to_string(cents), cents); }
    // The coin rows' ids and coefficients once the panel's rewrites have been answered.
    std::vector<std::string> CoinRowsNow()
    {
        EXPECT_TRUE(PassUntil([&] { return panel->PendingRewrites() == 0; })) << "the rewrite was not answered";
        std::vector<std::string> rows;
        for (const StoredRow& r : StoredRows(3000, 3999))
            rows.push_back(std::to_string(r.id) + "=" + r.coefficient + " " + r.description);
        return rows;
    }
    std::unique_ptr<NotedCoins> panel;
};

TEST_F(CoinsPanel, OptionsFollowTheCurrency)
{
    const struct {
        const char* currency;
        int channelOptions;
        const char* lastCaption;
    } cases[] = {{"EUR", 7, "2 EUR"}, {"CHF", 15, "1000 CHF"}, {"", 15, "1000 "}};
    for (const auto& c : cases) {
        panel.reset();
        TPanelBase::ResetShared();
        app->CreateParam("BILL_CURRENCY", c.currency, 1, "", "");
        Build();
        for (int n = 1; n <= 8; ++n) {
            TStyleSlider* sel = panel->GetChannelSelector(n);
            ASSERT_EQ(sel->GetItemCount(), c.channelOptions) << c.currency << " channel " << n;
            EXPECT_EQ(sel->GetItem(0).mCaption, "REJECT");
            EXPECT_EQ(sel->GetItem(c.channelOptions - 1).mCaption, c.lastCaption);
        }
        for (int w = 1; w <= 5; ++w) {
            TStyleSlider* sel = panel->GetWaySelector(w);
            ASSERT_EQ(sel->GetItemCount(), 8) << "way " << w;
            EXPECT_EQ(sel->GetItem(2).mCaption, "5 cent");
            EXPECT_EQ(sel->GetItem(7).mCaption, "2 EUR") << "the way captions are fixed";
        }
        EXPECT_EQ(panel->GetHopperCapacitySelector(2)->GetItemCount(), 13);
        EXPECT_EQ(panel->GetHopperWaySelector(1)->GetItemCount(), 6);
        EXPECT_EQ(panel->GetHopperEmptyActionSelector()->GetItem(1).mCaption, "HANDPAY");
    }
    // Every setting is watched: a stored change asks for a restart.
    for (const char* key : {"COIN_1_VALUE", "COIN_8_VALUE", "COIN_WAY_5", "HOPER_1_CAPACITY", "HOPER_2_WAY",
                            "HOPER_EMPTY_DO_HANDPAY"})
        EXPECT_TRUE(app->TParamMan::IsWatched(key)) << key;
}

TEST_F(CoinsPanel, ChannelValuesMustFitTheDenominationAsSelected)
{
    Build();
    const struct {
        int64_t money, credits;
        std::vector<int> cents;   // channels 1..8 as selected
        const char* error;
    } cases[] = {
        {2, 5, {0, 100, 0, 0, 50, 0, 0, 0}, "\"Coin Channel 2\" must be dividable by 2 EUR"},
        {2, 5, {0, 0, 200, 0, 0, 0, 0, 0}, ""},   // a multiple of 200, the rest rejected
        {2, 5, {0, 0, 0, 0, 0, 0, 0, 0}, ""},     // REJECT always passes
        {2, 4, {5, 0, 0, 0, 0, 0, 0, 0}, ""},     // C a multiple of M: anything goes
        {1, 3, {5, 10, 0, 0, 0, 0, 0, 0}, ""},    // M = 1
        {0, 3, {5, 0, 0, 0, 0, 0, 0, 0}, ""},     // M read as 0 counts as 1
    };
    for (const auto& c : cases) {
        Denomination(c.money, c.credits);
        for (int n = 1; n <= 8; ++n)
            Channel(n, c.cents[static_cast<size_t>(n - 1)]);
        EXPECT_EQ(panel->Validate(""), c.error) << c.money << "/" << c.credits;
    }
    // The selector is checked, not the stored value: stored 5, moved to 200 passes; and back.
    Denomination(2, 5);
    for (int n = 2; n <= 8; ++n)
        StoreSetting("COIN_" + std::to_string(n) + "_VALUE", "0");
    StoreSetting("COIN_1_VALUE", "5");
    panel->Refresh();
    EXPECT_EQ(panel->GetChannelSelector(1)->GetSelectedId(), 5);
    Channel(1, 200);
    EXPECT_EQ(panel->Validate(""), "");
    StoreSetting("COIN_1_VALUE", "200");
    panel->Refresh();
    Channel(1, 5);
    EXPECT_EQ(panel->Validate(""), "\"Coin Channel 1\" must be dividable by 2 EUR");
}

TEST_F(CoinsPanel, RightsShowRowsAndGateTheHopperTest)
{
    const struct {
        std::vector<int> rights;
        bool board;
        bool test, rows, emptyAction;
    } cases[] = {
        {{36, 37, 42}, true, true, true, true},
        {{36}, true, true, false, false},
        {{36, 37, 42}, false, false, true, true},
        {{37}, true, false, true, false},
        {{42}, true, false, false, true},
        {{}, true, false, false, false},
    };
    for (const auto& c : cases) {
        std::string rights(51, 'n');
        for (int p : c.rights)
            rights[static_cast<size_t>(p)] = 'y';
        const std::string what = rights.substr(36, 7) + (c.board ? " board" : " no board");
        acceptor->coinBoard = c.board;
        acceptor->testMode = false;
        keys->GrantSingleAccess(rights);
        Pass();   // the key change closes the menu panels first ("HideAdminMenu")
        panel.reset();
        Open();
        EXPECT_EQ(panel->GetHopperTestButton()->isVisible(), c.test) << what;
        EXPECT_EQ(panel->GetChannelSelector(1)->isVisible(), c.rows) << what;
        EXPECT_EQ(panel->GetWaySelector(5)->isVisible(), c.rows) << what;
        EXPECT_EQ(panel->GetHopperWaySelector(2)->isVisible(), c.rows) << what;
        EXPECT_EQ(panel->GetAcceptorTitle()->isVisible(), c.rows) << what;
        EXPECT_EQ(panel->GetHopperTitle(2)->isVisible(), c.rows) << what;
        EXPECT_EQ(panel->GetHopperEmptyActionSelector()->isVisible(), c.emptyAction) << what;
        EXPECT_TRUE(panel->GetCoinStatusLabel()->isVisible()) << what;
        // "btnPay" from the player keyboard: the hopper test opens only where its button shows.
        Press("btnPay");
        Pass();
        clock.Advance(THoperControl::kFirstTryMs + 1);   // the hopper panel's first try of the test mode
        app->ProcessTask(0);
        EXPECT_EQ(panel->GetHoperControl()->isVisible(), c.test) << what;
        EXPECT_EQ(acceptor->testMode.load(), c.test) << what << ": test mode while the hopper panel shows";
    }
    // The right is asked again when the key arrives: the key left since the last frame.
    keys->GrantSingleAccess(Rights({36, 37}));
    acceptor->coinBoard = true;
    Pass();
    panel.reset();
    Open();
    ASSERT_TRUE(panel->GetHopperTestButton()->isVisible());
    keys->KeyOut();
    Press("btnPay");
    Pass();
    EXPECT_FALSE(panel->GetHoperControl()->isVisible());
}

TEST_F(CoinsPanel, StatusLinesFollowTheDevicesOnceShown)
{
    Build();
    panel->logic();   // hidden: nothing changes
    EXPECT_EQ(panel->GetCoinStatusLabel()->getCaption(), "Coin: Communication OK.");
    EXPECT_EQ(panel->GetHopperStatusLabel()->getCaption(), "Hoppers: Communication OK.");
    Open();
    EXPECT_EQ(panel->GetCoinStatusLabel()->getCaption(), "Coin: Ready");
    EXPECT_EQ(panel->GetHopperStatusLabel()->getCaption(), "Hopper: Hopper1 Communication OK.");
    acceptor->coinStatus = "Got Coin";
    acceptor->hopperStatus = "Paying H1=3 H2=0 R1=0";
    panel->logic();
    EXPECT_EQ(panel->GetCoinStatusLabel()->getCaption(), "Coin: Got Coin");
    EXPECT_EQ(panel->GetHopperStatusLabel()->getCaption(), "Hopper: Paying H1=3 H2=0 R1=0");
}

class CoinsPanelWithoutAcceptor : public CoinsPanel {
protected:
    void SetUp() override { SetUpStation(false); }
};

TEST_F(CoinsPanelWithoutAcceptor, NoTestAndTheStatusLinesKeepTheirTexts)
{
    keys->GrantSingleAccess(Rights({36, 37, 42}));
    Open();
    EXPECT_FALSE(panel->GetHopperTestButton()->isVisible());
    EXPECT_TRUE(panel->GetChannelSelector(3)->isVisible());
    Press("btnPay");
    Pass();
    EXPECT_FALSE(panel->GetHoperControl()->isVisible());
    EXPECT_EQ(panel->GetCoinStatusLabel()->getCaption(), "Coin: Communication OK.");
    EXPECT_EQ(panel->GetHopperStatusLabel()->getCaption(), "Hoppers: Communication OK.");
}

// A save that changes the coins taken shows the changes and stores them at the second press; it
// then rewrites the rows of the channels it changed, and only those (the rows of the channels it
// left alone stay as they are, whoever wrote them).
TEST_F(CoinsPanel, SavingAChannelIsConfirmedAndRewritesOnlyItsRow)
{
    for (int n = 1; n <= 8; ++n)
        StoreSetting("COIN_" + std::to_string(n) + "_VALUE", "0");
    SeedCoinRows({3000, 3014});
    keys->GrantSingleAccess(Rights({36, 37, 42}));
    Open();
    ASSERT_FALSE(client->GetLocks().IsLocked(TAnyGameClient::LOCK_RESTART_REQUIRED)) << "showing is no change";
    Channel(3, 50);
    Channel(5, 100);
    Press("btnRepeat");
    ASSERT_FALSE(panel->messages.empty());
    EXPECT_EQ(panel->messages.back(), "COINS TAKEN CHANGE|Coin Channel 3: REJECT > 50c EUR, Coin Channel 5: REJECT > "
                                      "1 EUR|Press Save again to store it.");
    EXPECT_EQ(panel->GetChannelSelector(3)->GetParam()->GetStoredValue(), "0") << "nothing stored yet";
    EXPECT_FALSE(client->GetLocks().IsLocked(TAnyGameClient::LOCK_RESTART_REQUIRED));
    Press("btnRepeat");
    EXPECT_TRUE(client->GetLocks().IsLocked(TAnyGameClient::LOCK_RESTART_REQUIRED));
    EXPECT_EQ(panel->messages.back(),
              "PARAMETERS SAVED!|You must RESTART THE GAMING MACHINE|for the changes to take effect.");
    EXPECT_EQ(CoinRowsNow(), (std::vector<std::string>{"3000=1.000000 seed", "3004=50.000000 EUR 50cent",
                                                       "3008=100.000000 EUR 1", "3014=1.000000 seed"}));
    EXPECT_EQ(panel->GetChannelSelector(3)->GetParam()->GetStoredValue(), "50");

    // A save that changes no coin rewrites no row: the hopper's capacity.
    panel->GetHopperCapacitySelector(1)->SelectValue("1500", 1500);
    const size_t messages = panel->messages.size();
    Press("btnRepeat");
    ASSERT_EQ(panel->messages.size(), messages + 1);
    EXPECT_EQ(panel->messages.back().rfind("PARAMETERS SAVED!", 0), 0u) << "no confirmation asked";
    EXPECT_EQ(panel->PendingRewrites(), 0);
    EXPECT_EQ(CoinRowsNow(), (std::vector<std::string>{"3000=1.000000 seed", "3004=50.000000 EUR 50cent",
                                                       "3008=100.000000 EUR 1", "3014=1.000000 seed"}));

    // A rewrite the database refuses: the rows of before stay, and the attendant is told.
    stationtest::ExecuteOnOwnConnection("CREATE EXCEPTION E_COINS_PANEL 'refused for the test'");
    stationtest::ExecuteOnOwnConnection("CREATE TRIGGER T_COINS_PANEL FOR MONETARY_CONVERSION BEFORE INSERT AS BEGIN "
           "IF (NEW.MON_C_ID = 3004) THEN EXCEPTION E_COINS_PANEL; END");
    Channel(3, 20);
    Press("btnRepeat");
    Press("btnRepeat");
    const std::vector<std::string> after = CoinRowsNow();
    stationtest::ExecuteOnOwnConnection("DROP TRIGGER T_COINS_PANEL");
    stationtest::ExecuteOnOwnConnection("DROP EXCEPTION E_COINS_PANEL");
    EXPECT_EQ(after, (std::vector<std::string>{"3000=1.000000 seed", "3004=50.000000 EUR 50cent",
                                               "3008=100.000000 EUR 1", "3014=1.000000 seed"}));
    EXPECT_EQ(panel->messages.back(), "ERROR|Coin values not applied to money conversion|");
    EXPECT_EQ(log->Count("the rows of coins (3000-3999) were not rewritten"), 1);
    EXPECT_EQ(panel->GetChannelSelector(3)->GetParam()->GetStoredValue(), "20") << "the parameter stays stored";
}

// A new denomination rewrites the rows of the channels this station takes, from their stored values;
// a channel it rejects keeps its row (another station may take it).
TEST_F(CoinsPanel, DenominationChangeRewritesTheTakenChannelsFromTheStoredValues)
{
    for (int n = 1; n <= 8; ++n)
        StoreSetting("COIN_" + std::to_string(n) + "_VALUE", n == 2 ? "100" : "0");
    SeedCoinRows({3000, 3006});
    Build();   // never shown
    Denomination(2, 5);
    app->PostAction("UpdateMCIDConfigurationAfterDenomiChange", nullptr, wsfwk_sdl2::AHT_ANY);
    Pass();
    EXPECT_EQ(CoinRowsNow(),
              (std::vector<std::string>{"3000=1.000000 seed", "3002=2.500000 EUR 1", "3006=1.000000 seed"}));

    // A selector moved and left unsaved does not reach the table.
    Channel(2, 200);
    Denomination(1, 100);
    app->PostAction("UpdateMCIDConfigurationAfterDenomiChange", nullptr, wsfwk_sdl2::AHT_ANY);
    Pass();
    EXPECT_EQ(CoinRowsNow(),
              (std::vector<std::string>{"3000=1.000000 seed", "3002=100.000000 EUR 1", "3006=1.000000 seed"}));
}

// Two stations with different coin settings, each saved for its own station: a coin row serves both,
// so this station may not move a channel the other takes to another value (refused, saying where and
// what to do); rejecting the channel here keeps the row the other credits by; a channel the other
// does not take, or the other's own value, may be saved.
TEST_F(CoinsPanel, AChannelAnotherStationTakesIsNotMovedUnderIt)
{
    for (int n = 1; n <= 8; ++n)
        StoreSetting("COIN_" + std::to_string(n) + "_VALUE", n == 2 ? "50" : "0");
    SeedCoinRows({});
    stationtest::ExecuteOnOwnConnection(
        "INSERT INTO MONETARY_CONVERSION (MON_C_ID, MON_C_COEFFICIENT, MON_DESCRIPTION, MON_VALUE, MON_CURRENCY, "
        "MON_CREDIT_TYPE) VALUES (3002, 50, 'EUR 50cent', 0.5, 'EUR', 11)");
    // TERMINAL_90 takes coins of 0.50 on channel 2 by a setting of its own.
    stationtest::ExecuteOnOwnConnection(
        "INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER) VALUES ('TERMINAL_90', 'TERMINAL', 90)");
    stationtest::ExecuteOnOwnConnection("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES "
                                        "('TERMINAL_90', 'COIN_2_VALUE', '50')");
    keys->GrantSingleAccess(Rights({37}));
    Open();
    const auto confirmedSave = [&](const std::string& shown) {
        Press("btnRepeat");
        EXPECT_EQ(panel->messages.back(), "COINS TAKEN CHANGE|" + shown + "|Press Save again to store it.");
        Press("btnRepeat");
    };

    Channel(2, 20);
    Press("btnRepeat");
    EXPECT_EQ(panel->messages.back(), "ERROR||\"Coin Channel 2\" is 50c EUR on TERMINAL_90, which credits by the "
                                      "same row: reject it there first");
    EXPECT_EQ(panel->GetChannelSelector(2)->GetParam()->GetStoredValue(), "50") << "nothing stored";

    Channel(2, 0);
    confirmedSave("Coin Channel 2: 50c EUR > REJECT");
    EXPECT_EQ(panel->GetChannelSelector(2)->GetParam()->GetStoredValue(), "0");
    EXPECT_EQ(CoinRowsNow(), (std::vector<std::string>{"3002=50.000000 EUR 50cent"})) << "TERMINAL_90's row stays";

    Channel(4, 20);
    confirmedSave("Coin Channel 4: REJECT > 20c EUR");
    Channel(2, 50);
    confirmedSave("Coin Channel 2: REJECT > 50c EUR");
    const std::vector<std::string> rows = CoinRowsNow();
    stationtest::ExecuteOnOwnConnection("DELETE FROM CONFIGURATION WHERE CLIENT_IP = 'TERMINAL_90'");
    stationtest::ExecuteOnOwnConnection("DELETE FROM INSTANCES WHERE INSTANCE_ID = 'TERMINAL_90'");
    EXPECT_EQ(rows, (std::vector<std::string>{"3002=50.000000 EUR 50cent", "3006=20.000000 EUR 20cent"}));
    EXPECT_EQ(panel->GetChannelSelector(4)->GetParam()->GetStoredValue(), "20");
}

TEST_F(CoinsPanel, ShownPanelPicture)
{
    // A window of the panel's size, before anything loads its pictures.
    guitest::PictureWindow window(screen, 820, 768);
    ASSERT_TRUE(window.Ok());
    keys->GrantSingleAccess(Rights({36, 37, 42}));
    Pass();
    Open();
    clock.Advance(2000);   // past the fade-in
    const guitest::Colour magenta{255, 0, 255, 255};
    for (int frame = 0; frame < 2; ++frame) {
        screen.canvas->Clear(magenta);
        screen.gui.draw();
    }
    ASSERT_EQ(panel->GetAlpha(), 255);
    const guitest::Shot shot = screen.canvas->Capture();
    EXPECT_FALSE(shot.Save("coins_setup").empty());
    // The setup background covers the panel: the clear colour shows nowhere inside it.
    for (const auto& point : {std::pair{10, 10}, std::pair{410, 300}, std::pair{810, 700}}) {
        const guitest::Colour c = shot.At(point.first, point.second);
        EXPECT_FALSE(c.r == 255 && c.g == 0 && c.b == 255) << point.first << "," << point.second;
    }
}

} // namespace
} // namespace coinstest
