// The attendant pay-in panel on the station's own ledger: how the amount is built (keypad and
// amount buttons, the mode, the key system's maximum), and what OK books: once, only for an
// attendant, and only a pay-in that booked closes the menu and releases the "User lock".
#include "MoneyPanelsFixture.h"

#include "fwk/locks/TLocks.h"
#include "game/client/TAnyGameClient.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TStyleButton2.h"
#include "menu/money/TCreditPanel.h"

#include <guichan/actionevent.hpp>

namespace moneytest {
namespace {

using Posts = std::vector<std::pair<std::string, int64_t>>;

// The pay-in panel, recording the boxes it shows.
class RecordingCreditPanel : public TCreditPanel {
public:
    using TCreditPanel::TCreditPanel;
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        messages.push_back(title + "|" + line1 + "|" + line2);
        TCreditPanel::ShowMessage(title, line1, line2, timeoutMs);
    }
    std::vector<std::string> messages;
};

class PayinPanel : public MoneyPanelsTest {
protected:
    void TearDown() override
    {
        panel.reset();
        MoneyPanelsTest::TearDown();
    }
    void Build()
    {
        panel = std::make_unique<RecordingCreditPanel>(host.get(), 0, 0, 480, 800);
        panel->SetBackgroundImage(TPanelBase::GetPayPanelImage());
    }
    void Open()
    {
        if (!panel) Build();
        ShowFully(*panel);
    }
    // Keys (action ids) pressed in order; "btnRepeat" and the value ids as the player keyboard
    // sends them.
    void Keys(const std::vector<std::string>& ids)
    {
        for (const std::string& id : ids)
            Press(*panel, id);
    }
    // OK pressed as a touch on the button (its own id while active).
    void TouchOk()
    {
        TStyleButton2* ok = panel->GetButton("btnRepeat");
        Press(*panel, ok->getActionEventId(), ok);
    }
    bool UserLocked() { return client->GetLocks().IsLocked(TAnyGameClient::LOCK_USER); }

    std::unique_ptr<RecordingCreditPanel> panel;
};

// Buttons 1 .. 9 with their digits, 0 with 0, and a maximum pay-in of 500.
class KeypadPayin : public PayinPanel {
protected:
    std::map<std::string, std::string> StationParams() const override
    {
        std::map<std::string, std::string> params{{"ATTENDANT_MAX_PAYIN", "500"}, {"PAYIN_BTN0_VALUE", "0"}};
        for (int n = 1; n <= 9; ++n)
            params["PAYIN_BTN" + std::to_string(n) + "_VALUE"] = std::to_string(n);
        return params;
    }
};

// ---- building the amount -----------------------------------------------------------------------

TEST_F(KeypadPayin, KeysBuildTheAmountDigitByDigitUpToTheMaximum)
{
    Attend(Rights({1}), 1);
    Open();
    ASSERT_FALSE(panel->IsAmountButtonMode());
    struct Case {
        std::vector<std::string> keys;
        const char* money;
        const char* credits;
    };
    const std::vector<Case> cases = {
        {{"btn1", "btn2", "btn5"}, "125.00 EUR", "12500 Credit"},
        {{"btn1", "btn2", "btn5", "btn2nd12"}, "12.00 EUR", "1200 Credit"},
        {{"btn1", "btn2", "btn5", "btn2nd12", "btn0"}, "120.00 EUR", "12000 Credit"},
        {{"btn1", "btn2", "btn5", "btn1st12"}, "0.00 EUR", "0 Credit"},
        {{"btn9", "btn9", "btn9"}, "500.00 EUR", "50000 Credit"},
        {{"btn9", "btn9", "btn9", "btn7"}, "500.00 EUR", "50000 Credit"},
        // The player keyboard's other keys for buttons 1 to 5.
        {{"btnGameSelect", "btnService", "btnGambleRed"}, "123.00 EUR", "12300 Credit"},
        {{"btnBigSeries", "btnOrphans", "btnInfo", "btnGambleBlack"}, "500.00 EUR", "50000 Credit"},
        // Keys that are not the panel's change nothing.
        {{"btn4", "btnChip", "btn10"}, "4.00 EUR", "400 Credit"},
    };
    for (const Case& c : cases) {
        keys->ResetPayinTotal();
        Keys(c.keys);
        EXPECT_EQ(panel->GetShownMoney(), c.money) << testing::PrintToString(c.keys);
        EXPECT_EQ(panel->GetShownCredits(), c.credits) << testing::PrintToString(c.keys);
        EXPECT_EQ(keys->GetPayinTotal(), std::stod(c.money)) << "the key system holds the amount";
    }
    EXPECT_TRUE(MoneyTypes().empty()) << "building the amount books nothing";
}

TEST_F(PayinPanel, AmountButtonsAddTheirAmountsAndTheOthersAreHidden)
{
    Attend(Rights({1}), 1);
    Open();
    ASSERT_TRUE(panel->IsAmountButtonMode());
    const char* captions[6] = {"+1", "+10", "+50", "+100", "+1000", "+10000"};
    for (int n = 1; n <= 6; ++n) {
        TStyleButton2* b = panel->GetButton("btn" + std::to_string(n));
        EXPECT_EQ(b->GetCaption(), captions[n - 1]);
        EXPECT_EQ(b->getY(), n <= 3 ? 410 : 478);
        EXPECT_TRUE(b->isVisible() && b->IsActive()) << n;
    }
    for (const char* id : {"btn7", "btn8", "btn9", "btn0", "btn2nd12"})
        EXPECT_FALSE(panel->GetButton(id)->isVisible()) << id;

    Keys({"btn3", "btn3"});
    EXPECT_EQ(panel->GetShownMoney(), "100.00 EUR");
    EXPECT_EQ(panel->GetShownCredits(), "10000 Credit");
    // Hidden buttons' keys and "<-" do nothing here.
    Keys({"btn7", "btn0", "btn2nd12"});
    EXPECT_EQ(panel->GetShownMoney(), "100.00 EUR");

    // The amount survives a hide; Cancel clears it.
    panel->Hide();
    RunOutFades();
    Open();
    EXPECT_EQ(panel->GetShownMoney(), "100.00 EUR");
    Keys({"btnClear"});
    EXPECT_EQ(keys->GetPayinTotal(), 0.0);
}

TEST_F(PayinPanel, OnlyButtonsSevenToNineChooseTheKeypad)
{
    struct Case {
        const char* b7;
        const char* b8;
        const char* b9;
        const char* b0;
        bool keypad;
    };
    const Case cases[] = {
        {"0", "0", "0", "0", false},
        {"0", "0", "0", "5", false},   // button 0 plays no part
        {"7", "0", "0", "0", true},
        {"0", "0", "9", "0", true},
        {"0", "-3", "0", "0", false},
    };
    for (const Case& c : cases) {
        app->SetParam("PAYIN_BTN7_VALUE", c.b7);
        app->SetParam("PAYIN_BTN8_VALUE", c.b8);
        app->SetParam("PAYIN_BTN9_VALUE", c.b9);
        app->SetParam("PAYIN_BTN0_VALUE", c.b0);
        TCreditPanel built(host.get(), 0, 0, 480, 800);
        EXPECT_EQ(!built.IsAmountButtonMode(), c.keypad) << c.b7 << " " << c.b8 << " " << c.b9 << " " << c.b0;
        // Buttons 1 .. 6 keep their places in keypad mode.
        EXPECT_EQ(built.GetButton("btn1")->getY(), c.keypad ? 343 : 410);
    }
}

TEST_F(PayinPanel, ButtonsWorthNoWholeVirtualCreditAreInactiveAndTheirKeysDoNothing)
{
    // One virtual credit is 1000 credits, that is 10.00: +1 is a tenth of one.
    client->StoreVirtualCreditCoefficient(1000);
    app->SetParam("PAYIN_BTN4_VALUE", "0");
    Attend(Rights({1}), 1);
    Open();
    const bool active[6] = {false, true, true, false, true, true};
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(panel->GetButton("btn" + std::to_string(n))->IsActive(), active[n - 1]) << n;
    Keys({"btn1", "btnGameSelect", "btn4"});
    EXPECT_EQ(keys->GetPayinTotal(), 0.0);
    Keys({"btn2", "btn3"});
    EXPECT_EQ(panel->GetShownMoney(), "60.00 EUR");
    EXPECT_EQ(panel->GetShownCredits(), "6 Credit") << "in virtual credits";
}

// ---- OK --------------------------------------------------------------------------------------

TEST_F(PayinPanel, OkByTouchOrKeyBooksTheAmountReleasesTheUserLockAndClosesTheMenu)
{
    Attend(Rights({1}), 1);
    for (const char* how : {"touch", "btnRepeat", "btnSpin"}) {
        SCOPED_TRACE(how);
        keys->ResetPayinTotal();
        client->GetLocks().Lock(TAnyGameClient::LOCK_USER);
        panel.reset();
        Open();
        actions->Drain();
        Frame();   // OK becomes active for the attendant
        ASSERT_TRUE(panel->GetButton("btnRepeat")->IsActive());
        EXPECT_EQ(panel->GetButton("btnRepeat")->GetCaption(), "OK");
        const size_t before = MoneyTypes().size();
        Keys({"btn3", "btn3"});
        if (std::string(how) == "touch")
            TouchOk();
        else
            Keys({how});
        EXPECT_EQ(MoneyTypes().size(), before + 1);
        EXPECT_EQ(MoneyTypes().back(), 1002) << "cashable attendant-key money";
        EXPECT_EQ(keys->GetPayinTotal(), 0.0);
        EXPECT_FALSE(UserLocked());
        const Posts posts = actions->Drain();
        EXPECT_NE(std::find(posts.begin(), posts.end(), Posts::value_type{"OnAttendantPayin", 10000}), posts.end());
        EXPECT_NE(std::find(posts.begin(), posts.end(), Posts::value_type{"HideAdminMenu", 0}), posts.end());
        EXPECT_TRUE(panel->messages.empty());
    }
    EXPECT_EQ(client->ledger.GetCredits().Sum(), 30000);
}

TEST_F(PayinPanel, WithoutAnAttendantOkBooksNothingAndKeepsTheLockAndTheAmount)
{
    client->GetLocks().Lock(TAnyGameClient::LOCK_USER);
    Open();
    Frame();
    EXPECT_FALSE(panel->GetButton("btnRepeat")->IsActive());
    EXPECT_EQ(panel->GetButton("btnRepeat")->GetCaption(), "Insert key");
    actions->Drain();
    Keys({"btn3"});
    TouchOk();                        // the inactive button's touch is not OK
    Keys({"btnRepeat", "btnSpin"});   // the player keyboard's OK keys
    EXPECT_TRUE(MoneyTypes().empty());
    EXPECT_TRUE(UserLocked());
    EXPECT_EQ(keys->GetPayinTotal(), 50.0);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(actions->Drain().empty());
    ASSERT_EQ(panel->messages.size(), 2u);
    EXPECT_EQ(panel->messages[0], "|Please insert admin key|");

    // The key pulled longer ago than the keep-authenticated time: the same.
    Attend(Rights({1}), 1);
    PullKey();
    Step(3600);
    Keys({"btnRepeat"});
    EXPECT_TRUE(MoneyTypes().empty());
    EXPECT_TRUE(UserLocked());
}

TEST_F(PayinPanel, APayinTheLedgerRefusesKeepsThePanelOpenWithTheAmount)
{
    client->GetLocks().Lock(TAnyGameClient::LOCK_USER);
    Attend(Rights({1}), 1);
    Open();
    actions->Drain();
    client->ledger.DisablePaymentsOnError();
    Keys({"btn4", "btnRepeat"});
    EXPECT_TRUE(MoneyTypes().empty());
    EXPECT_EQ(keys->GetPayinTotal(), 100.0);
    EXPECT_TRUE(UserLocked());
    EXPECT_TRUE(panel->isVisible());
    ASSERT_FALSE(panel->messages.empty());
    EXPECT_EQ(panel->messages.back(), "ERROR|PayIN failed.|100.00 EUR");
    for (const auto& [name, value] : actions->Drain())
        EXPECT_NE(name, "HideAdminMenu");

    // Nothing to pay in: said, nothing booked, the panel stays.
    client->ledger.EnablePayments();
    Keys({"btn1st12", "btnRepeat"});
    EXPECT_TRUE(MoneyTypes().empty());
    EXPECT_EQ(panel->messages.back(), "|Nothing to pay in.|");

    // Once the ledger takes pay-ins again the same amount goes in once.
    Keys({"btn4", "btnRepeat", "btnRepeat", "btnSpin"});
    EXPECT_EQ(MoneyTypes(), (std::vector<int32_t>{1002}));
    EXPECT_FALSE(UserLocked());
    EXPECT_EQ(client->ledger.GetCredits().Sum(), 10000) << "a double press books once";
}

// The station's database connection runs through a link the test cuts.
class PayinOverLink : public PayinPanel {
protected:
    bool ThroughLink() const override { return true; }
};

TEST_F(PayinOverLink, APayinWhoseAnswerIsLostOnTheWayIsBookedOnce)
{
    Attend(Rights({1}), 1);
    Open();
    Keys({"btn5"});
    link->LoseNextReply();
    Keys({"btnRepeat"});
    EXPECT_EQ(MoneyTypes(), (std::vector<int32_t>{1002}));
    EXPECT_EQ(client->ledger.GetCredits().Sum(), 100000);
    EXPECT_EQ(keys->GetPayinTotal(), 0.0);
    Keys({"btnRepeat"});
    EXPECT_EQ(MoneyTypes().size(), 1u);
}

// The answer of the pay-in's commit lost and the database out of reach past the panel's wait: the
// booking is in doubt, so the amount leaves the panel (a second press cannot book it again) and the
// attendant is told to check the credit; once the database is back the pay-in counts once.
TEST_F(PayinOverLink, APayinInDoubtLeavesThePanelWithoutItsAmount)
{
    Attend(Rights({1}), 1);
    Open();
    Keys({"btn5"});
    client->ledger.afterJoined = [this] {
        link->SetMode(stationtest::TcpForwarder::Mode::Refuse);
        link->LoseNextReply();
    };
    Keys({"btnRepeat"});
    ASSERT_FALSE(panel->messages.empty());
    EXPECT_EQ(panel->messages.back(),
              "ERROR|PayIN not confirmed.|Check the credit before paying in again.");
    EXPECT_EQ(keys->GetPayinTotal(), 0.0);
    Keys({"btnRepeat"});
    EXPECT_EQ(panel->messages.back(), "|Nothing to pay in.|");
    link->SetMode(stationtest::TcpForwarder::Mode::Pass);
    EXPECT_TRUE(stationtest::WaitFor([&] {
        client->ledger.HasBookingsInDoubt();
        return MoneyTypes() == std::vector<int32_t>{1002};
    })) << "the pay-in in doubt, booked once";
}

TEST_F(PayinPanel, Picture)
{
    Attend(Rights({1}), 1);
    Open();
    Keys({"btn3", "btn2"});
    Frame();
    const guitest::Shot shot = Shoot("payin_panel");
    const guitest::Colour c = shot.At(240, 300);
    EXPECT_FALSE(c.r == 255 && c.g == 0 && c.b == 255) << "the panel's background covers it";
}

} // namespace
} // namespace moneytest
