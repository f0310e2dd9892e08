// The payout panel on the station's own money: the keypad and the amount buttons, which buttons
// each opening shows, the payout key, and the ways OK leaves the panel (a booked partial payout
// paid through the confirmation, a handpay, the player's cash-out, nothing at all), with the rows
// the database holds afterwards.
#include "PayoutFixture.h"

#include "fwk/util/ImageCache.h"
#include "game/credit/MoneyCodes.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TImage.h"
#include "menu/money/TPayoutEnd.h"
#include "menu/money/TPayoutPanel.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/CapturedLog.h"
#include "support/gui/StackOrder.h"
#include "support/gui/comp/AppGlobalFont.h"

#include <guichan/actionevent.hpp>
#include <guichan/exception.hpp>

#include <set>

namespace payouttest {
namespace {


// Shown looks at these ids alone. In the panel btn1st12 is Clear, btn2nd12 takes the last digit
// away, btnRepeat is OK and btnClear is Cancel.
const char* const kAllIds[] = {"btn1", "btn2", "btn3", "btn4", "btn5", "btn6", "btn7", "btn8",
                               "btn9", "btn0", "btn1st12", "btn2nd12", "btnRepeat", "btnClear"};

// Keeps every panel a test makes until TearDown, so one test can compare several settings. Each
// panel sits in its own allocation, and a reference from Make stays good when the vector grows.
class PayoutPanel : public PayoutFixture {
protected:
    // The panels go while the container, application and images they use still exist.
    void TearDown() override
    {
        panels.clear();
        PayoutFixture::TearDown();
    }
    // A panel made with the settings given now (the values of buttons 1 to 9 and 0 when given).
    TPayoutPanel& Make(bool partial, std::vector<int> values = {}, int width = 480, int height = 800)
    {
        // All settings are written before the constructor runs, since a panel made earlier does
        // not pick them up.
        Param("ALLOW_PARTIAL_PAYOUT", partial ? "1" : "0");
        // This local array hides the fixture's key system of the same name inside Make.
        const char* keys[] = {"PAYOUT_BTN1_VALUE", "PAYOUT_BTN2_VALUE", "PAYOUT_BTN3_VALUE", "PAYOUT_BTN4_VALUE",
                              "PAYOUT_BTN5_VALUE", "PAYOUT_BTN6_VALUE", "PAYOUT_BTN7_VALUE", "PAYOUT_BTN8_VALUE",
                              "PAYOUT_BTN9_VALUE", "PAYOUT_BTN0_VALUE"};
        const char* defaults[] = {"1", "10", "50", "100", "1000", "10000", "0", "0", "0", "0"};
        // A value list may be short: positions it does not reach take the default. Make(true)
        // therefore gives button 4 the value 100, which is 10000 credits, and leaves buttons 7 to
        // 9 at 0, the amount button layout.
        for (size_t i = 0; i < 10; ++i)
            Param(keys[i], i < values.size() ? std::to_string(values[i]) : defaults[i]);
        panels.push_back(std::make_unique<TPayoutPanel>(&top, 0, 0, width, height));
        panels.back()->SetVisible(false);
        return *panels.back();
    }
    // The mode is set before Show, because the opening decides by it which buttons appear. The
    // final Drain swallows the actions of the opening itself, so a test that wants to see those
    // has to open the panel by hand.
    void Open(TPayoutPanel& panel, bool attendant)
    {
        panel.SetAttendantMode(attendant);
        panel.Show();
        Settle();
        Drain();
    }
    // The confirmation is a panel of its own above this one and does not close with it here, so
    // both are hidden before the fades run out.
    void Close(TPayoutPanel& panel)
    {
        panel.GetPayoutEnd()->Hide();
        panel.Hide();
        Settle();
        Drain();
    }
    // Goes straight to the action handler, so keys can be sent whose buttons are hidden or that
    // belong to the cabinet's keyboard.
    void Press(TPayoutPanel& panel, const std::string& id) { panel.action(gcn::ActionEvent(&panel, id)); }
    // A button the panel did not create counts as not shown, just like a hidden one.
    std::set<std::string> Shown(TPayoutPanel& panel)
    {
        std::set<std::string> shown;
        for (const char* id : kAllIds)
            if (panel.GetButton(id) != nullptr && panel.GetButton(id)->isVisible())
                shown.insert(id);
        return shown;
    }
    bool Visible(TPanelBase* panel) { return panel->isVisible(); }

    std::vector<std::unique_ptr<TPayoutPanel>> panels;
};

// ---- the amount ------------------------------------------------------------------------------

TEST_F(PayoutPanel, TheKeypadAppendsWholeCurrencyUnitsAndStopsAtThePayableAmount)
{
    Give(C, 1234567);   // 12345.67 payable
    Attend();
    // Values on buttons 7 to 9 turn the panel into a keypad; the digits come from the button ids.
    TPayoutPanel& keypad = Make(true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0});
    ASSERT_FALSE(keypad.IsAmountButtonMode());
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        int64_t amount;
    };
    // Digits build whole currency units of 100 credits, and the first one replaces the amount
    // shown at opening: 1, 2, 5 gives 125 units or 12500, and taking a digit away leaves 12 units
    // or 1200. From 12345.67 the same key drops the fraction and the last digit, leaving 1234
    // units or 123400. Four nines make 999900, and the fifth would pass the payable 1234567, so
    // the amount stops there.
    const Case cases[] = {
        {"opening shows everything payable", {}, 1234567},
        {"1, 2, 5", {"btn1", "btn2", "btn5"}, 12500},
        {"1, 2, 5, <-", {"btn1", "btn2", "btn5", "btn2nd12"}, 1200},
        {"the keyboard's ids for 1 and 2", {"btnGameSelect", "btnService"}, 1200},
        {"0 on nothing loads everything payable", {"btn0"}, 1234567},
        {"the fraction goes once a digit is taken away", {"btn1", "btnPayoutAll", "btn2nd12"}, 123400},
        {"a digit after everything payable stays there", {"btn1", "btnPayoutAll", "btn3"}, 1234567},
        {"the keypad stops at the payable amount", {"btn9", "btn9", "btn9", "btn9", "btn9", "btn9"}, 1234567},
        {"Clear, then a digit", {"btn1st12", "btn4"}, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each opening starts again from everything payable, so no case inherits the amount of the
        // one before.
        Open(keypad, true);
        for (const std::string& key : c.keys)
            Press(keypad, key);
        EXPECT_EQ(keypad.GetAmount(), c.amount);
        Frame();
        EXPECT_EQ(keypad.GetCreditLabel()->getCaption(), std::to_string(c.amount));
        Close(keypad);
    }
    EXPECT_TRUE(MoneyRows().empty());
}

TEST_F(PayoutPanel, AmountButtonsAddTheirValuesAfterTheFirstReplacesTheShownAmount)
{
    Give(C, 50000);   // 500.00 payable
    Attend();
    // Buttons 7 to 9 are worth nothing, which selects the amount buttons. Button 6 is inside the
    // shown range with a value of 0, the special case of everything payable.
    TPayoutPanel& buttons = Make(true, {1, 10, 50, 100, 1000, 0, 0, 0, 0, 0});
    ASSERT_TRUE(buttons.IsAmountButtonMode());
    // The captions carry the plus; button 6, worth everything payable, does not.
    EXPECT_EQ(buttons.GetButton("btn2")->GetCaption(), "+10");
    EXPECT_EQ(buttons.GetButton("btn5")->GetCaption(), "+1000");
    EXPECT_EQ(buttons.GetButton("btn6")->GetCaption(), "0");
    // Button 4 begins the second row, 68 pixels below the first.
    EXPECT_EQ(buttons.GetButton("btn1")->getY(), 410);
    EXPECT_EQ(buttons.GetButton("btn4")->getY(), 478);
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        int64_t amount;
        const char* money;
    };
    // Button 2 replaces the 500.00 shown with 10.00. Button 3 then adds 50.00, and btnInfo, the
    // keyboard's id for button 4, adds 100.00, which makes 160.00 or 16000 credits. In the last
    // row the digit key and button 7 have no part in this mode, so 10.00 stands.
    const Case cases[] = {
        {"opening", {}, 50000, "500.00 EUR"},
        {"the first key replaces the shown amount", {"btn2"}, 1000, "10.00 EUR"},
        {"later keys add", {"btn2", "btn3", "btnInfo"}, 16000, "160.00 EUR"},
        {"a button worth 0 loads everything payable", {"btn2", "btn6"}, 50000, "500.00 EUR"},
        {"no keypad keys in this mode", {"btn2", "btn2nd12", "btn7"}, 1000, "10.00 EUR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(buttons, true);
        for (const std::string& key : c.keys)
            Press(buttons, key);
        EXPECT_EQ(buttons.GetAmount(), c.amount);
        Frame();
        EXPECT_EQ(buttons.GetMoneyLabel()->getCaption(), c.money);
        Close(buttons);
    }
    // Clear: nothing chosen, OK reads ALL.
    Open(buttons, true);
    Press(buttons, "btn1st12");
    Frame();
    EXPECT_EQ(buttons.GetButton("btnRepeat")->GetCaption(), "ALL");
}

TEST_F(PayoutPanel, OnlyButtonsSevenToNineWorthAVirtualCreditMakeAKeypad)
{
    client->StoreVirtualCreditCoefficient(100);   // one virtual credit is one currency unit
    struct Case {
        std::vector<int> values;
        bool keypad;
    };
    // One value among buttons 7 to 9 is enough, as the third row shows with button 8 alone. The
    // second row sets only button 0 and stays with the amount buttons.
    const Case cases[] = {
        {{1, 10, 50, 100, 1000, 10000, 0, 0, 0, 0}, false},
        {{1, 10, 50, 100, 1000, 10000, 0, 0, 0, 5}, false},   // button 0 plays no part
        {{1, 10, 50, 100, 1000, 10000, 0, 8, 0, 0}, true},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.values));
        EXPECT_EQ(Make(true, c.values).IsAmountButtonMode(), !c.keypad);
    }
}

TEST_F(PayoutPanel, EachOpeningShowsTheButtonsOfItsModeAndClosesWithoutCredit)
{
    Give(C, 5000);
    Attend();
    // What remains when the amount is fixed: OK and Cancel.
    const std::set<std::string> okCancel = {"btnRepeat", "btnClear"};
    const std::set<std::string> amounts = {"btn1", "btn2", "btn3", "btn4", "btn5", "btn6",
                                           "btn1st12", "btnRepeat", "btnClear"};
    std::set<std::string> keypadAll(std::begin(kAllIds), std::end(kAllIds));
    struct Case {
        bool partial;
        bool keypad;
        bool attendant;
        std::set<std::string> shown;
    };
    // The keypad or the amount buttons appear only for an attendant with partial payouts allowed.
    // Without partial payouts, or for a player, the button values make no difference and only OK
    // and Cancel are left.
    const Case cases[] = {
        {true, false, true, amounts},  {true, true, true, keypadAll},  {false, false, true, okCancel},
        {false, true, true, okCancel}, {true, false, false, okCancel}, {true, true, false, okCancel},
        {false, false, false, okCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attendant ? "attendant" : "player") + (c.partial ? ", partial" : ", handpay") +
                     (c.keypad ? ", keypad" : ", amount buttons"));
        TPayoutPanel& panel = Make(c.partial, c.keypad ? std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}
                                                       : std::vector<int>{});
        Open(panel, c.attendant);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(Shown(panel), c.shown);
        // A key whose button is hidden does nothing.
        const int64_t before = panel.GetAmount();
        // The same key twice, once under the panel's own id and once under the keyboard's, since
        // hiding the button has to stop both.
        Press(panel, "btn1");
        Press(panel, "btnGameSelect");
        // Where button 1 is shown the presses may change the amount, so it is compared only in the
        // other modes.
        if (c.shown.count("btn1") == 0) {
            EXPECT_EQ(panel.GetAmount(), before);
        }
        Close(panel);
    }

    // Nothing to pay: the panel closes again at once, in either mode.
    client->ledger.PayOUT(1002, 5000, C);
    client->RefreshCredits(true);
    for (bool attendant : {true, false}) {
        TPayoutPanel& panel = Make(true);
        Open(panel, attendant);
        // Open has already waited for the showing; this second wait lets the fade of the panel's
        // own closing end.
        Settle();
        EXPECT_FALSE(panel.isVisible()) << (attendant ? "attendant" : "player");
    }
}

// ---- the panel's size ------------------------------------------------------------------------

// The operator menu's box (480 x 800, 760 high on a low screen) and the small player screens'
// pop-up (300 x 500): in each mode every row and button the panel shows lies inside it, no two
// buttons share a pixel, and the amounts, captions and the player's notice are written within their
// places. The small pop-up is finished with its own OK.
TEST_F(PayoutPanel, EveryRowAndButtonLiesInsideThePanelOnEachSize)
{
    // The widths below are measured in this font, so it must be in place before any panel is made
    // and outlive them all.
    const guitest::AppGlobalFont font(16);
    ASSERT_TRUE(font.Ok());
    // A guard for the end of the scope: a shared_ptr runs its deleter even when it holds null. It
    // is declared after the font and so destroyed before it, which removes the panels while their
    // font still exists, also when an assertion leaves the test early.
    const std::shared_ptr<void> restore(nullptr, [this](void*) {
        panels.clear();
    });
    Give(C, 12345678);   // 123.456,78: the widest amount of the test
    Attend();
    struct Size {
        int w, h;
    };
    struct Mode {
        const char* name;
        bool attendant;
        bool keypad;
    };
    const Size sizes[] = {{480, 800}, {480, 760}, {300, 500}};
    const Mode modes[] = {{"player", false, false}, {"attendant, amount buttons", true, false}, {"attendant, keypad", true, true}};
    for (const Size& size : sizes) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) + ", " + mode.name);
            // A panel for each size and mode, since both size and button values are fixed at
            // construction.
            TPayoutPanel& panel =
                Make(true, mode.keypad ? std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0} : std::vector<int>{}, size.w, size.h);
            Open(panel, mode.attendant);
            ASSERT_TRUE(panel.isVisible());
            Frame();
            const gcn::Rectangle box(0, 0, size.w, size.h);
            std::vector<std::pair<std::string, gcn::Rectangle>> buttons;
            int labels = 0;
            for (gcn::Widget* child : guitest::Children::Of(panel)) {
                // Hidden children may keep any place, as only what the player or attendant sees
                // has to fit.
                if (!child->isVisible())
                    continue;
                const gcn::Rectangle r = child->getDimension();
                const std::string name = child->getId().empty() ? "a label" : child->getId();
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= size.w && r.y + r.height <= size.h)
                    << name << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
                if (auto* button = dynamic_cast<TStyleButton2*>(child)) {
                    const int captionWidth = button->getFont()->getWidth(button->GetCaption());
                    // Leaves 8 pixels of the button's width free around the caption.
                    EXPECT_LE(captionWidth, r.width - 8) << button->GetOwnActionId() << " \"" << button->GetCaption() << "\"";
                    buttons.emplace_back(button->GetOwnActionId(), r);
                } else if (auto* label = dynamic_cast<TStyleLabel*>(child)) {
                    ++labels;
                    // Checks each line where it is really placed, as a label's own rectangle can
                    // fit while the text in it runs over.
                    for (const auto& [source, placed] : label->GetLinePlacements())
                        EXPECT_TRUE(placed.x >= 0 && placed.x + placed.width <= r.width)
                            << "\"" << label->getCaption() << "\" is wider than its place (" << placed.width << " in " << r.width << ")";
                }
            }
            // The player's mode has one label more than the attendant's: the notice.
            EXPECT_GE(labels, mode.attendant ? 5 : 6) << "the title, the amounts with their captions and the notice";
            EXPECT_EQ(panel.GetNoticeLabel()->isVisible(), !mode.attendant);
            // Starting at i + 1 compares each pair once and no button with itself.
            for (size_t i = 0; i < buttons.size(); ++i)
                for (size_t j = i + 1; j < buttons.size(); ++j) {
                    EXPECT_FALSE(buttons[i].second.isIntersecting(buttons[j].second)) << buttons[i].first << " and " << buttons[j].first;
                }
            if (!mode.attendant) {
                const gcn::Rectangle notice = panel.GetNoticeLabel()->getDimension();
                for (const auto& [id, r] : buttons)
                    EXPECT_FALSE(notice.isIntersecting(r)) << "the notice over " << id;
            }
            Close(panel);
        }
    }
    // The small pop-up is finished with its own OK: the whole credit goes to the ledger.
    TPayoutPanel& small = Make(true, {}, 300, 500);
    Open(small, false);
    ASSERT_NE(small.GetButton("btnRepeat"), nullptr);
    // No attendant is needed for this: in player mode OK sends the full 12345678 credits on as a
    // handpay, and the comparison of the whole list shows that nothing else was posted.
    Press(small, "btnRepeat");
    EXPECT_EQ(Drain(), (Posts{{"DoHandpay", 12345678}}));
}

// While the player's panel is up the screen hands it every press: one it has no use for leaves it
// up with its notice, and is logged once an opening.
TEST_F(PayoutPanel, APressThePlayersPanelHasNoUseForLeavesItUpWithItsNotice)
{
    Give(C, 4200);
    TPayoutPanel& panel = Make(true, {}, 300, 500);
    Open(panel, false);
    const std::string notice = panel.GetNoticeLabel()->getCaption();
    EXPECT_NE(notice.find("OK"), std::string::npos) << notice;
    EXPECT_NE(notice.find("Cancel"), std::string::npos) << notice;
    // Starts capturing after the opening, so only the four presses below can add lines. They must
    // yield a single one.
    stationtest::CapturedLog log;
    for (const char* id : {"btnChip3", "btn17", "btn1", "btnUndo"})
        Press(panel, id);
    Settle();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.GetAmount(), 4200);
    EXPECT_EQ(log.Count("while the cash-out waits for OK or Cancel"), 1);
    EXPECT_TRUE(MoneyRows().empty());
}

// ---- OK --------------------------------------------------------------------------------------

TEST_F(PayoutPanel, APartialPayoutIsPaidKindByKindOnceTheConfirmationSaysOK)
{
    Give(C, 30000);
    Give(N, 20000);
    Attend();
    TPayoutPanel& panel = Make(true);
    Open(panel, true);
    EXPECT_EQ(panel.GetAmount(), 50000);
    // The first press replaces the 50000 shown and the next three add 10000 each, which gives
    // 40000 and not 90000.
    for (int i = 0; i < 4; ++i)
        Press(panel, "btn4");   // 4 x 100.00
    Press(panel, "btnRepeat");
    // OK only books the total with the key system. The money moves later, when the confirmation's
    // OK commits it.
    EXPECT_EQ(keys->GetPayoutAmount(), 40000);
    Settle();
    TPayoutEnd* end = panel.GetPayoutEnd();
    ASSERT_TRUE(end->isVisible());
    EXPECT_TRUE(panel.isVisible()) << "the payout panel stays underneath";
    EXPECT_EQ(end->GetValueText(TPayoutEnd::CASHABLE_CREDIT), "30000");
    // Cashable credit covers 30000 of the 40000 and non-restricted credit the remaining 10000. No
    // virtual credit coefficient is set in this test, and the number shows undivided.
    EXPECT_EQ(end->GetValueText(TPayoutEnd::NON_RESTRICTED_CREDIT), "10000");
    EXPECT_EQ(end->GetValueText(TPayoutEnd::FOR_PAYOUT), "400.00 EUR");
    EXPECT_TRUE(end->GetCancelButton()->isVisible());
    EXPECT_TRUE(MoneyRows().empty()) << "nothing is paid before the confirmation";
    Drain();

    end->action(gcn::ActionEvent(end, "btnRepeat"));
    // One row for each kind, cashable first: 1002 is the cashable type and 1009 the non-restricted
    // one.
    EXPECT_EQ(MoneyRows(), (std::vector<std::string>{"1002:30000", "1009:10000"}));
    const Posts posts = Drain();
    // Searches the list instead of comparing it whole, because the payment posts more than one
    // watched action.
    EXPECT_NE(std::find(posts.begin(), posts.end(), std::make_pair(std::string("OnAttendantPayout"), int64_t{40000})),
              posts.end());
    EXPECT_NE(std::find(posts.begin(), posts.end(), std::make_pair(std::string("HideAdminMenu"), int64_t{0})),
              posts.end());
    // Of 20000 non-restricted credits 10000 are left; that kind is the first argument.
    EXPECT_EQ(Credits(), credit::CreditArray::Of(10000));
    EXPECT_EQ(keys->GetPayoutAmount(), 0);
    Settle();
    EXPECT_FALSE(end->isVisible());
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(PayoutPanel, WithoutPartialPayoutsOKHandsEverythingPayableToAHandpayThatCannotBeCancelled)
{
    Give(C, 25000);
    Give(N, 5000);
    Give(R, 700);
    Attend();
    TPayoutPanel& panel = Make(false);
    Open(panel, true);
    // Cashable and non-restricted credit count, 25000 + 5000; the 700 restricted credits stay out.
    EXPECT_EQ(panel.GetAmount(), 30000) << "restricted credit is never payable";
    Press(panel, "btnRepeat");
    EXPECT_EQ(Drain(), (Posts{{"DoHandpay", 30000}}));
    // The handpay holds this lock from its start until it is confirmed, and the test looks again
    // after the payment.
    EXPECT_TRUE(Locked(TAdminKeySystem::kHandpayLock));
    EXPECT_TRUE(keys->IsHandpayPending());
    Settle();
    TPayoutEnd* end = panel.GetPayoutEnd();
    ASSERT_TRUE(end->isVisible());
    EXPECT_FALSE(end->GetCancelButton()->isVisible());
    Drain();
    // The hidden Cancel button is not enough, since the keyboard can still send its ids. Each of
    // them must leave the booking, the pending state and the action list as they were.
    for (const char* cancel : {"btnClear", "btn0", "btnAutoSpin"})
        end->action(gcn::ActionEvent(end, cancel));
    EXPECT_TRUE(keys->IsHandpayPending()) << "a handpay can only be confirmed";
    EXPECT_EQ(keys->GetPayoutAmount(), 30000);
    EXPECT_TRUE(Drain().empty());

    // The spin key confirms just as the OK button does.
    end->action(gcn::ActionEvent(end, "btnSpin"));
    EXPECT_EQ(MoneyRows(), (std::vector<std::string>{"1002:25000", "1009:5000"}));
    const Posts posts = Drain();
    EXPECT_NE(std::find(posts.begin(), posts.end(),
                        std::make_pair(std::string("OnAttendantHandpayDone"), int64_t{30000})),
              posts.end());
    EXPECT_FALSE(Locked(TAdminKeySystem::kHandpayLock));
    // Only the restricted 700, the second argument, remain.
    EXPECT_EQ(Credits(), credit::CreditArray::Of(0, 700, 0));
    Settle();
    EXPECT_FALSE(end->isVisible());
}

TEST_F(PayoutPanel, ThePlayersCashOutHandsTheWholeCreditToTheLedger)
{
    Give(C, 4200);
    TPayoutPanel& panel = Make(true);
    Open(panel, false);   // no attendant needed
    EXPECT_EQ(panel.GetAmount(), 4200);
    Press(panel, "btnRepeat");
    // The stand-in cabinet has no hopper or recycler: the ledger hands the cash-out to a handpay.
    EXPECT_EQ(Drain(), (Posts{{"DoHandpay", 4200}}));
    EXPECT_TRUE(keys->IsHandpayPending());
    // The handpay carries its amount into the key system's booking, so the attendant later finds
    // the total there.
    EXPECT_EQ(keys->GetPayoutAmount(), 4200);
    Settle();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.GetPayoutEnd()->isVisible()) << "the attendant confirms it from the menu";
    EXPECT_TRUE(MoneyRows().empty());
}

TEST_F(PayoutPanel, OKOnNothingChosenBooksNothing)
{
    Give(C, 5000);
    Attend();
    TPayoutPanel& panel = Make(true);
    // Opened by hand because Open would drain the very action checked here.
    panel.SetAttendantMode(true);
    panel.Show();
    Settle();
    EXPECT_EQ(Drain(), (Posts{{"HideLadyWindow", 0}})) << "the lady window gives way to the panel";
    // Clear brings the amount to 0, the state in which OK has nothing to book.
    Press(panel, "btn1st12");
    ASSERT_EQ(panel.GetAmount(), 0);
    // OK on 0 loads everything payable and leaves the panel without booking it. The 5000 read
    // below is an amount on show and not a payout.
    Press(panel, "btnRepeat");
    EXPECT_EQ(keys->GetPayoutAmount(), 0);
    EXPECT_EQ(panel.GetAmount(), 5000) << "everything payable is loaded";
    Settle();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(Drain(), (Posts{{"ShowLadyWindow", 0}}));
    EXPECT_FALSE(panel.GetPayoutEnd()->isVisible());
    EXPECT_TRUE(MoneyRows().empty());
    EXPECT_FALSE(keys->IsHandpayPending());
}

TEST_F(PayoutPanel, AttendantOKBooksOnlyWithAnAuthenticatedAttendant)
{
    Param("CLOSE_ADMIN_MENU_ON_KEY_OUT", "0");   // the menu stays open when the key is pulled
    Give(C, 5000);
    Attend();
    TPayoutPanel& panel = Make(true);
    Open(panel, true);
    // The panel was opened with the key in, so this checks that the right is tested again at the
    // press and not remembered from the opening.
    PullKey();
    clock.Advance(3501);   // past the keep-authenticated delay
    ASSERT_FALSE(keys->IsAuthenticated(true));
    Press(panel, "btnRepeat");
    // Both ids of OK must be refused.
    Press(panel, "btnSpin");
    EXPECT_EQ(keys->GetPayoutAmount(), 0);
    Settle();
    EXPECT_FALSE(panel.GetPayoutEnd()->isVisible());
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(PayoutPanel, OpenedAgainOnABookedTotalItConfirmsThatTotalOnce)
{
    Give(C, 50000);
    Attend();
    TPayoutPanel& panel = Make(true);
    Open(panel, true);
    // Button 4 has its default value of 100 units, which books 10000 credits.
    Press(panel, "btn4");
    Press(panel, "btnRepeat");
    ASSERT_EQ(keys->GetPayoutAmount(), 10000);
    // The menu closes without OK or Cancel on the confirmation (the key was pulled and put back).
    app->PostAction("HideAdminMenu", nullptr, wsfwk_sdl2::AHT_ANY);
    // The action is only queued by the post; the drain runs it, and the frames after it let both
    // panels fade out. The booking of 10000 survives all this.
    Drain();
    Settle();
    ASSERT_FALSE(panel.isVisible());
    ASSERT_FALSE(panel.GetPayoutEnd()->isVisible());

    Open(panel, true);
    EXPECT_EQ(panel.GetAmount(), 10000) << "the booked total is shown";
    // A button that adds and a key that loads everything payable: with a total booked, neither may
    // move the amount.
    Press(panel, "btn4");
    Press(panel, "btnPayoutAll");
    EXPECT_EQ(panel.GetAmount(), 10000) << "a booked total is confirmed or cancelled, not changed";
    // OK must lead back to the confirmation without adding another 10000, or the player would be
    // paid 20000.
    Press(panel, "btnRepeat");
    EXPECT_EQ(keys->GetPayoutAmount(), 10000) << "never booked a second time";
    Settle();
    TPayoutEnd* end = panel.GetPayoutEnd();
    ASSERT_TRUE(end->isVisible());
    EXPECT_EQ(end->GetValueText(TPayoutEnd::CASHABLE_CREDIT), "10000");
    end->action(gcn::ActionEvent(end, "btnRepeat"));
    // A single row and 50000 - 10000 = 40000 left show that the total was paid once.
    EXPECT_EQ(MoneyRows(), (std::vector<std::string>{"1002:10000"}));
    EXPECT_EQ(Credits(), credit::CreditArray::Of(0, 0, 40000));
}

// ---- the payout key --------------------------------------------------------------------------

TEST_F(PayoutPanel, SixPayoutKeyPressesWithinTwoSecondsConfirm)
{
    Give(C, 5000);
    Attend();
    TPayoutPanel& panel = Make(true);
    struct Case {
        const char* name;
        std::vector<uint32_t> at;   // ms after the first press
        bool confirms;
    };
    // The window is counted from its first press and includes its last tick: a sixth press at 2000
    // ms confirms, one at 2001 does not. A press after the window closes it without counting. With
    // one lost at 2500, the new window opens at 2600, and the sixth press from there, at 2605,
    // confirms, while 2604 is only the fifth.
    const Case cases[] = {
        {"six within the window", {0, 100, 200, 300, 400, 500}, true},
        {"the sixth on the window's last tick", {0, 1, 2, 3, 4, 2000}, true},
        {"five", {0, 100, 200, 300, 400}, false},
        {"six spread over more than two seconds", {0, 400, 800, 1200, 1600, 2001}, false},
        {"a late press is lost, the next opens a window", {0, 1, 2, 3, 4, 2500, 2600, 2601, 2602, 2603, 2604, 2605},
         true},
        {"a late press, then five", {0, 1, 2, 3, 4, 2500, 2600, 2601, 2602, 2603, 2604}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(panel, true);
        uint32_t last = 0;
        for (uint32_t at : c.at) {
            // The table holds times since the first press, so the clock moves by the difference to
            // the press before.
            clock.Advance(at - last);
            last = at;
            Press(panel, "btnPayout");
        }
        EXPECT_EQ(keys->GetPayoutAmount() != 0, c.confirms);
        Settle();
        EXPECT_EQ(panel.GetPayoutEnd()->isVisible(), c.confirms);
        // A booking left behind would be shown as the amount of the next opening and count as a
        // confirmation there.
        keys->CancelPayout();
        Close(panel);
    }
    EXPECT_TRUE(MoneyRows().empty());
}

// ---- construction ----------------------------------------------------------------------------

TEST_F(PayoutPanel, AFontThatCannotBeOpenedEndsTheConstruction)
{
    // Made while the resources can still be found, so the pictures are loaded and the missing font
    // is what ends the constructions below.
    TPayoutPanel& fine = Make(true);   // the shared pictures are in place
    (void)fine;
    stationtest::TempDir empty{"payout-fonts"};
    // The directory is empty, and the path needs its closing slash. TearDown resets it for the
    // next test.
    MyUtils::SetResourcePath(empty.path() + "/");
    EXPECT_THROW(TPayoutPanel(&top, 0, 0, 480, 800), gcn::Exception);
    EXPECT_THROW(TPayoutEnd(&top, 0, 0, 480, 800), gcn::Exception);
}

// Lends the canvas's renderer as the application's GUI module's (the button captions draw with it).
class PayoutLendingGui : public wsfwk_sdl2::TAppGuiModule {
public:
    explicit PayoutLendingGui(SDL_Renderer* renderer) { mpRenderer = renderer; }
    // The canvas owns the renderer. The pointer is cleared before the base class's destructor
    // runs, so the module cannot release what it only borrowed.
    ~PayoutLendingGui() override { mpRenderer = nullptr; }
};

TEST_F(PayoutPanel, ScreenshotsOfThePanelAndItsConfirmation)
{
    PayoutLendingGui lending(canvas->Renderer());
    app->SetGui(&lending);
    // The station's text font for every widget without one of its own (the titles, the captions).
    const guitest::AppGlobalFont font(16);
    ASSERT_TRUE(font.Ok());
    // Declared last, so it runs before the font and the lent module are destroyed: the panels go
    // first, then the application lets go of the module, which lives on this test's stack.
    const std::shared_ptr<void> restore(nullptr, [this](void*) {
        panels.clear();
        app->SetGui(nullptr);
    });
    Give(C, 123456);
    Give(N, 5000);
    Give(R, 300);
    Attend();
    TPayoutPanel& panel = Make(true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0});
    panel.SetBackgroundImage(TPanelBase::GetPayPanelImage());
    panel.GetPayoutEnd()->SetBackgroundImage(TPanelBase::GetPayPanelImage());
    Open(panel, true);
    // The digits make 1250 units or 125000 credits, within the payable 123456 + 5000 = 128456.
    for (const char* key : {"btn1", "btn2", "btn5", "btn0"})
        Press(panel, key);
    Frame();
    const guitest::Colour dark{0, 0, 0, 255};
    guitest::Shot shot = canvas->Capture();
    EXPECT_FALSE(shot.Save("payout_panel").empty());
    // The rectangle covers the place of the amount alone, so dark pixels found there belong to its
    // text and not to a caption elsewhere.
    SDL_Rect amount{168, 150, 260, 24};
    EXPECT_GT(guitest::InkBox(shot, dark, 8, &amount).w, 0) << "the credit amount is written";

    // Books the 125000, which the confirmation splits into 123456 cashable and 1544 non-restricted
    // credits.
    Press(panel, "btnRepeat");
    Settle();
    ASSERT_TRUE(panel.GetPayoutEnd()->isVisible());
    Frame();
    shot = canvas->Capture();
    EXPECT_FALSE(shot.Save("payout_confirmation").empty());
    SDL_Rect forPayout{168, 245, 260, 24};
    EXPECT_GT(guitest::InkBox(shot, dark, 8, &forPayout).w, 0) << "the amount for payout is written";
    // Closes both panels before the small one is drawn on the same canvas, or they would show in
    // its picture.
    Close(panel);

    // The small player screens' pop-up in player mode: its amounts, notice, Cancel and OK within it.
    TPayoutPanel& small = Make(true, {}, 300, 500);
    small.SetBackgroundImage(TPanelBase::GetPayPanelImage());
    Open(small, false);
    Frame();
    shot = canvas->Capture();
    EXPECT_FALSE(shot.Save("payout_panel_small").empty());
    SDL_Rect smallAmount = {0, 0, 300, 110};
    EXPECT_GT(guitest::InkBox(shot, dark, 8, &smallAmount).w, 0) << "the amounts are written";
}

} // namespace
} // namespace payouttest
