// The bottom panel's messages: the status texts of the cabinet and the online system (freed when
// the sender gave them away), the fixed messages by action, the waits' text, the credit line and
// the limit labels of a new virtual-credit coefficient, the limits button's pages, the stake-change
// message and "HideAFTMessage".
#include "BottomPanelFixture.h"

#include "fwk/base/SharedStatusText.h"
#include "game/bets/TBetStake.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"

namespace paneltest {
namespace {

class BottomPanelMessages : public BottomPanelTest {
public:
    void Build()
    {
        app->SetParam("SYSTEM_CURRENCY_DECIMAL_PLACES", "2");
        LoadStation();
        client->SetCoefficients(100, 1);   // a credit is a cent
        client->StoreVirtualCreditCoefficient(10);
        MakePanel();
        AddMessageBox();
    }
};

TEST_F(BottomPanelMessages, StatusTextsByAction)
{
    struct Case {
        const char* action;
        Lines3 lines;
    } cases[] = {
        {"ShowAFTMessage", {"Online system message:", "", "Door open"}},
        {"ShowBillMessage", {"Bill acceptor message:", "", "Door open"}},
        {"ShowTicketMessage", {"Ticket printer message:", "", "Door open"}},
        {"ShowCoinMessage", {"Coin acceptor message:", "", "Door open"}},
        {"SystemMessage", {"System message:", "", "Door open"}},
        {"ShowMessage", {"", "Door open", ""}},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        panel->mpMessageBox->HideMessage();
        SharedStatusText status(false);
        status.SetText("Door open");
        status.SetValue(2500);
        Post(c.action, &status);
        RunQueues();
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(ShownFor(), 2500);
        EXPECT_EQ(status.GetText(), "Door open") << "a text the sender keeps stays alive";
    }
}

// A status text handed over for good is freed by the panel, with or without a message box (the
// leak checker of the AddressSanitizer build sees one that is not).
TEST_F(BottomPanelMessages, GivenAwayStatusTextsAreFreed)
{
    Build();
    for (const char* action :
         {"ShowAFTMessage", "ShowBillMessage", "ShowTicketMessage", "ShowCoinMessage", "SystemMessage", "ShowMessage"}) {
        SCOPED_TRACE(action);
        auto* status = new SharedStatusText(true);
        status->SetText("Bill jam");
        Post(action, status);
        RunQueues();
        EXPECT_TRUE(panel->mpMessageBox->isVisible());
        EXPECT_EQ(ShownFor(), 1000) << "the default display time";
    }
    panel->mpMessageBox = nullptr;
    auto* status = new SharedStatusText(true);
    Post("SystemMessage", status);
    RunQueues();
}

TEST_F(BottomPanelMessages, NullStatusTextShowsNothing)
{
    Build();
    for (const char* action : {"ShowAFTMessage", "ShowMessage", "SystemMessage"}) {
        Post(action, nullptr);
        RunQueues();
        EXPECT_EQ(Lines()[0], "<hidden>") << action;
    }
}

TEST_F(BottomPanelMessages, FixedMessagesByAction)
{
    struct Case {
        const char* action;
        int64_t value;
        bool kiosk;
        int32_t layout;
        Lines3 lines;
        int64_t ms;
    } cases[] = {
        {"ServiceMessage", 0, false, 7, {"", "Calling attendant!!", ""}, 3000},
        {"SAOnRNGChange", 0, false, 7, {"", "Please wait...", ""}, 1000},
        {"SAGameInitWaiting", 0, false, 2, {"", "Please wait...", ""}, 1000},
        {"SAGameInitWaiting", 0, false, 7, {"<hidden>", "", ""}, 0},
        {"SAGameInitWaiting", 0, false, 8, {"<hidden>", "", ""}, 0},
        {"SAGameInitWaiting", 0, false, 9, {"<hidden>", "", ""}, 0},
        {"SAPrepareClientRecoverBets", 120, true, 7, {"Bets recovered", "120", "Please wait..."}, 6000},
        {"SAPrepareClientRecoverBets", 0, true, 7, {"<hidden>", "", ""}, 0},
        {"SAPrepareClientRecoverBets", 120, false, 7, {"<hidden>", "", ""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " layout " + std::to_string(c.layout) + (c.kiosk ? " kiosk" : ""));
        TearDown();
        SetUp();
        SetLayout(c.layout);
        app->SetParam("KIOSK_MODE", c.kiosk ? "1" : "0");
        Build();
        texts->Set(786, "Bets recovered");
        texts->Set(787, "Please wait...");
        Post(c.action, Value(c.value));
        RunQueues();
        EXPECT_EQ(Lines(), c.lines);
        if (c.ms != 0) {
            EXPECT_EQ(ShownFor(), c.ms);
        }
    }
}

// The waits say "Please wait..." in a language without a text of its own for message 787 (an
// empty dark box came up over the board between rounds without bets); a language's own text goes
// first. A message of three empty lines is not shown at all.
TEST_F(BottomPanelMessages, TheWaitsSayPleaseWaitAndAnEmptyMessageShowsNoBox)
{
    struct Case {
        const char* action;
        const char* text787;   // null: the language has none
        Lines3 lines;
    } cases[] = {
        {"SAOnRNGChange", nullptr, {"", "Please wait...", ""}},
        {"SAGameInitWaiting", nullptr, {"", "Please wait...", ""}},
        {"SAGameInitWaiting", "Vă rugăm așteptați...", {"", "Vă rugăm așteptați...", ""}},
        {"SAOnRNGChange", "", {"<hidden>", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + (c.text787 != nullptr ? c.text787 : "(none)"));
        TearDown();
        SetUp();
        SetLayout(2);
        Build();
        if (c.text787 != nullptr)
            texts->Set(787, c.text787);
        Post(c.action);
        RunQueues();
        EXPECT_EQ(Lines(), c.lines);
    }
}

// Under the screen saver the wait between rounds and the base credit set again say nothing: the box,
// a notice the saver gives way to, took it away every round a few seconds after it came.
TEST_F(BottomPanelMessages, TheWaitBetweenRoundsSaysNothingUnderTheScreenSaver)
{
    SetLayout(2);
    Build();
    Post("OnScreenSaverShow");
    RunQueues();
    Post("SAGameInitWaiting");
    RunQueues();
    EXPECT_FALSE(panel->mpMessageBox->isVisible());
    // Nor does the base credit the empty station's chooser sets again at every round.
    Post("OnSetVirtualCreditCoefficient", reinterpret_cast<void*>(static_cast<intptr_t>(1)));
    RunQueues();
    EXPECT_FALSE(panel->mpMessageBox->isVisible());
    Post("OnScreenSaverHide");
    RunQueues();
    Post("SAGameInitWaiting");
    RunQueues();
    EXPECT_EQ(Lines(), (Lines3{"", "Please wait...", ""}));
}

// A box that only bridges a wait goes once the wait is over: "Please wait..." between the rounds
// when betting opens (it covered the chips and meters into the betting), "BETS ARE CLOSED" when the
// winning number comes (it stood over the result). A box saying more than that stays.
TEST_F(BottomPanelMessages, TheWaitsBoxGoesWhenWhatItWaitedForComes)
{
    struct Case {
        const char* what;
        Lines3 shown;
        const char* then;
        bool stays;
    } cases[] = {
        {"the wait between rounds, then betting", {"", "Please wait...", ""}, "SAOpenBetsEnter", false},
        {"the bets closed, then the number", {"", "BETS ARE CLOSED", ""}, "SACalculateWinsCreate", false},
        {"the link's error says wait too", {"CRITICAL ERROR:", "Communication error with central computer.", "Please wait..."},
         "SAOpenBetsEnter", true},
        {"the bets closed, then betting", {"", "BETS ARE CLOSED", ""}, "SAOpenBetsEnter", true},
        {"another message at the number", {"", "SAVED TO MEMORY", ""}, "SACalculateWinsCreate", true},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMessageBox* box = panel->mpMessageBox;
        box->ShowMessage(c.shown[0], c.shown[1], c.shown[2], 5000);
        FinishFade(box);
        Post(c.then, reinterpret_cast<void*>(static_cast<intptr_t>(17)));
        RunQueues();
        FinishFade(box);
        EXPECT_EQ(box->isVisible(), c.stays);
        box->HideNow();
    }
}

// The limits button: the straight-up minimum and maximum on its first page, then the bet types
// whose minimum is higher, two to a page (all on one line shrank the minimum to a size nobody
// reads); each page is shown kLimitsPageMs in turn.
TEST_F(BottomPanelMessages, TheLimitsButtonShowsTheHigherMinimumsPageByPage)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> minimums;   // bet type, minimum in virtual credits
        std::vector<TBottomPanel::CaptionPage> pages;
    } cases[] = {
        {"no type above the straight-up minimum", {{2, 2}, {7, 2}, {9, 2}},
         {{"Min Bet: 0.20 EUR", "Max Bet: 50.00 EUR"}}},
        {"one", {{2, 2}, {7, 3}, {9, 2}},
         {{"Min Bet: 0.20 EUR", "Max Bet: 50.00 EUR"}, {"Min Bet (2:1): 0.30 EUR", ""}}},
        {"three, by payout", {{2, 99}, {7, 3}, {9, 4}},
         {{"Min Bet: 0.20 EUR", "Max Bet: 50.00 EUR"},
          {"Min Bet (17:1): 9.90 EUR", "Min Bet (2:1): 0.30 EUR"},
          {"Min Bet (1:1): 0.40 EUR", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Build();
        TBetStake* stake = bets->GetCurrentStake();
        stake->SetMinimal(1, 2);
        stake->SetLimit(1, 500);
        for (int type = 2; type <= 11; ++type)
            stake->SetMinimal(type, 2);
        for (const auto& [type, minimum] : c.minimums)
            stake->SetMinimal(type, minimum);
        EXPECT_EQ(panel->LimitsPages(stake), c.pages);

        auto* button = new TStyleButton2("", gcn::Color(0, 0, 0, 255), "");
        panel->add(button);
        widgets.emplace_back(button);
        clock.SetTicks(1000);
        panel->WriteLimitsButton(button, stake);
        // Each page for its time, then the first again.
        for (size_t turn = 0; turn <= c.pages.size(); ++turn) {
            const TBottomPanel::CaptionPage& page = c.pages[turn % c.pages.size()];
            SCOPED_TRACE("turn " + std::to_string(turn));
            for (uint32_t into : {0u, TBottomPanel::kLimitsPageMs - 1}) {
                clock.SetTicks(1000 + static_cast<uint32_t>(turn) * TBottomPanel::kLimitsPageMs + into);
                panel->TurnLimitsPage();
                EXPECT_EQ(button->GetCaption(), page.line1);
                EXPECT_EQ(button->GetRequestedCaptionLine2(), page.line2);
            }
        }
    }
}

TEST_F(BottomPanelMessages, VirtualCreditCoefficientShowsTheCreditAndRewritesTheLabels)
{
    struct Case {
        const char* currency;
        Lines3 lines;
    } cases[] = {
        {"EUR", {"", "1 Credit = 0.10 EUR", ""}},
        {"   ", {"<hidden>", "", ""}},
        {"", {"<hidden>", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.currency + "'");
        TearDown();
        SetUp();
        app->SetParam("BILL_CURRENCY", c.currency);
        Build();
        TBetStake* stake = bets->GetCurrentStake();
        stake->SetMinimal(1, 5);     // virtual credits: 0.50
        stake->SetLimit(1, 2000);    // 200.00
        auto* credit = new TStyleLabel("", gcn::Color(255, 255, 255, 255));
        auto* minimum = new TStyleLabel("", gcn::Color(255, 255, 255, 255));
        auto* maximum = new TStyleLabel("", gcn::Color(255, 255, 255, 255));
        for (TStyleLabel* label : {credit, minimum, maximum}) {
            panel->add(label);
            widgets.emplace_back(label);
        }
        panel->mpCreditValueLabel = credit;
        panel->mpMinBetLabel = minimum;
        panel->mpMaxBetLabel = maximum;
        Post("OnSetVirtualCreditCoefficient", Value(10));
        RunQueues();
        EXPECT_EQ(Lines(), c.lines);
        if (c.lines[0] != "<hidden>") {
            EXPECT_EQ(ShownFor(), 2000);
        }
        EXPECT_EQ(TPanelBase::GetCurrency(), c.currency);
        // A station label drops the blanks at its ends.
        const std::string currency = c.currency[0] == 'E' ? " EUR" : "";
        EXPECT_EQ(credit->getCaption(), "1 credit = 0.10" + currency);
        EXPECT_EQ(minimum->getCaption(), "Min Bet: 0.50" + currency);
        EXPECT_EQ(maximum->getCaption(), "Max Bet: 200.00" + currency);
    }
}

TEST_F(BottomPanelMessages, CoefficientLabelsWithoutAMessageBox)
{
    LoadStation();
    MakePanel();
    auto* credit = new TStyleLabel("", gcn::Color(255, 255, 255, 255));
    panel->add(credit);
    widgets.emplace_back(credit);
    panel->mpCreditValueLabel = credit;
    texts->Set(709, "Kredit");
    Post("OnSetVirtualCreditCoefficient", Value(1));
    RunQueues();
    EXPECT_EQ(credit->getCaption(), "1 kredit = 1.00 EUR") << "one credit is one unit of money by default";
}

TEST_F(BottomPanelMessages, StakeChangeShowsTheStraightUpLimitsAndTheHigherMinimums)
{
    Build();
    texts->Set(1526, "Min bet");
    TBetStake* stake = bets->GetCurrentStake();
    stake->SetMinimal(1, 2);
    stake->SetLimit(1, 500);
    // The bet types whose minimum is above the straight-up one follow it, by their payout (a split
    // raised to 99 here; the fixture's stake holds the others').
    stake->SetMinimal(2, 99);
    Post("OnStakeChangeShowMessage");
    RunQueues();
    EXPECT_EQ(Lines(), (Lines3{"Stake Changed:", "MIN BET: 0.20 EUR (17:1 9.90, 2:1 0.30, 1:1 0.40)",
                               "MAX BET: 50.00 EUR"}));
    EXPECT_EQ(ShownFor(), 3500);
}

// "HideAFTMessage" acts on the box the panel holds when it arrives: none at first.
TEST_F(BottomPanelMessages, HideReachesTheBoxTheLayoutSetLater)
{
    LoadStation();
    MakePanel();
    Post("HideAFTMessage");
    RunQueues();
    TMessageBox* box = AddMessageBox();
    box->ShowMessage("", "shown", "", 0);
    Post("HideAFTMessage");
    RunQueues();
    FinishFade(box);
    EXPECT_FALSE(box->isVisible());
}

} // namespace
} // namespace paneltest
