// The payout confirmation on the station's own money: how it shows the booked total's split and
// what the player keeps, who may pay with its OK keys, and that it closes when a handpay ends
// wherever it was ended.
#include "PayoutFixture.h"

#include "game/credit/MoneyCodes.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/money/TPayoutEnd.h"
#include "menu/money/TPayoutPanel.h"

#include <guichan/actionevent.hpp>

#include <algorithm>

namespace payouttest {
namespace {


class PayoutEnd : public PayoutFixture {
protected:
    // The panel hangs on the fixture's top container and uses its application and images, so it is
    // destroyed before the base class takes those down.
    void TearDown() override
    {
        panel.reset();
        PayoutFixture::TearDown();
    }
    // The setting goes in before the panel is made, because panels read it at construction. The
    // confirmation is reached through the payout panel, so the returned reference must not be used
    // after the next Make or TearDown. The payout panel itself stays hidden, which lets a test
    // open the confirmation alone.
    TPayoutEnd& Make(bool partial)
    {
        Param("ALLOW_PARTIAL_PAYOUT", partial ? "1" : "0");
        panel = std::make_unique<TPayoutPanel>(&top, 0, 0, 480, 800);
        panel->SetVisible(false);
        return *panel->GetPayoutEnd();
    }
    void Open(TPanelBase& p)
    {
        p.Show();
        Settle();
    }
    // Hands the id straight to the action handler, past mouse and hit test, so the press arrives
    // even when the button is hidden or inactive. A refused payment is therefore refused by the
    // handler and not merely by a greyed button.
    void Press(TPayoutEnd& end, const std::string& id) { end.action(gcn::ActionEvent(&end, id)); }
    // Compares names only: the posted value is ignored, and other watched actions may stand around
    // the one asked for.
    bool Posted(const Posts& posts, const std::string& name)
    {
        return std::any_of(posts.begin(), posts.end(), [&](const auto& p) { return p.first == name; });
    }

    std::unique_ptr<TPayoutPanel> panel;
};

TEST_F(PayoutEnd, ShowsTheSplitOverTheCreditKindsAndWhatThePlayerKeeps)
{
    // A virtual credit is worth 10 credits here, so the 50 non-restricted credits show as 5, and
    // the exchange label prices one virtual credit at 10 x 0.01 = 0.10 EUR.
    client->StoreVirtualCreditCoefficient(10);
    Give(C, 100);
    Give(N, 50);
    Give(R, 70);
    TPayoutEnd& end = Make(true);
    EXPECT_EQ(end.GetExchangeLabel()->getCaption(), "1 credit = 0.10 EUR");
    struct Case {
        int64_t total;
        const char *cashable, *cashableMoney, *nonRestricted, *nonRestrictedMoney, *forPayout;
        const char *leftCashable, *leftNonRestricted, *leftRestricted;
    };
    // Cashable credit is used up first. A total of 120 takes all 100 cashable and 20
    // non-restricted credits, shown as 20 / 10 = 2, and leaves 30. A total of 60 is covered by
    // cashable credit alone and leaves 40 of it. The amounts left are in credits for each kind.
    const Case cases[] = {
        // Non-restricted credit shows in virtual credits, the rest in credits; restricted credit
        // is never part of the split.
        {150, "100", "(1.00 EUR)", "5", "(0.50 EUR)", "1.50 EUR", "0", "0", "70"},
        {120, "100", "(1.00 EUR)", "2", "(0.20 EUR)", "1.20 EUR", "0", "30", "70"},
        {60, "60", "(0.60 EUR)", "0", "(0.00 EUR)", "0.60 EUR", "40", "50", "70"},
        // More than can be paid is not split at all: zeros.
        {0, "0", "(0.00 EUR)", "0", "(0.00 EUR)", "0.00 EUR", "100", "50", "70"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // The booking outlives the closed confirmation, so the total of the case before has to go
        // first. The last row depends on it: its total of 0 adds nothing and must open on an empty
        // booking.
        keys->ClearPayout();
        if (c.total != 0) {
            ASSERT_EQ(keys->AddPayoutAmount(c.total), 0);
        }
        Open(end);
        EXPECT_EQ(end.GetValueText(TPayoutEnd::CASHABLE_CREDIT), c.cashable);
        EXPECT_EQ(end.GetValueText(TPayoutEnd::CASHABLE_MONEY), c.cashableMoney);
        EXPECT_EQ(end.GetValueText(TPayoutEnd::NON_RESTRICTED_CREDIT), c.nonRestricted);
        EXPECT_EQ(end.GetValueText(TPayoutEnd::NON_RESTRICTED_MONEY), c.nonRestrictedMoney);
        EXPECT_EQ(end.GetValueText(TPayoutEnd::FOR_PAYOUT), c.forPayout);
        EXPECT_EQ(end.GetValueText(TPayoutEnd::LEFT_CASHABLE), c.leftCashable);
        EXPECT_EQ(end.GetValueText(TPayoutEnd::LEFT_NON_RESTRICTED), c.leftNonRestricted);
        EXPECT_EQ(end.GetValueText(TPayoutEnd::LEFT_RESTRICTED), c.leftRestricted);
        end.Hide();
        Settle();
    }
    EXPECT_TRUE(MoneyRows().empty()) << "showing pays nothing";
}

TEST_F(PayoutEnd, CancelDropsTheBookingAndClosesTheMenu)
{
    Give(C, 800);
    Attend();
    TPayoutEnd& end = Make(true);
    ASSERT_EQ(keys->AddPayoutAmount(500), 0);
    Open(end);
    // Drops what the opening posted, so the list checked below holds only what the cancel key
    // caused.
    Drain();
    Press(end, "btn0");
    const Posts posts = Drain();
    EXPECT_TRUE(Posted(posts, "OnAttendantCancelPayout"));
    EXPECT_TRUE(Posted(posts, "HideAdminMenu"));
    EXPECT_EQ(keys->GetPayoutAmount(), 0);
    Settle();
    EXPECT_FALSE(end.isVisible());
    EXPECT_TRUE(MoneyRows().empty());
    // The arguments of Of run non-restricted, restricted, cashable: the 800 cashable credits are
    // untouched.
    EXPECT_EQ(Credits(), credit::CreditArray::Of(0, 0, 800));
}

TEST_F(PayoutEnd, TheOKKeysPayOnlyWhileAnAttendantIsAuthenticated)
{
    Param("CLOSE_ADMIN_MENU_ON_KEY_OUT", "0");   // the menu stays open when the key is pulled
    Give(C, 3000);
    TPayoutEnd& end = Make(true);
    struct Case {
        const char* name;
        bool attend;
        int64_t pulledForMs;   // -1: the key stays in
        const char* key;
        bool pays;
    };
    // The keep-authenticated delay lies between the two pull times: after 1000 ms the attendant
    // still counts, after 3501 ms no longer. Both OK ids are tried on each side that matters,
    // since either could pay.
    const Case cases[] = {
        {"key in, OK", true, -1, "btnRepeat", true},
        {"key in, the spin key", true, -1, "btnSpin", true},
        {"pulled within the keep-authenticated delay", true, 1000, "btnRepeat", true},
        {"pulled past the delay, OK", true, 3501, "btnRepeat", false},
        {"pulled past the delay, the spin key", true, 3501, "btnSpin", false},
        {"nobody ever came", false, -1, "btnSpin", false},
    };
    // Rows of earlier cases stay in the database, so the expected count grows by one with each
    // case that pays.
    size_t rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.attend)
            Attend();
        ASSERT_EQ(keys->AddPayoutAmount(100), 0);
        Open(end);
        if (c.pulledForMs >= 0) {
            PullKey();
            clock.Advance(static_cast<uint32_t>(c.pulledForMs));
        }
        // The key was pulled and the clock moved outside the widgets, so a frame runs their logic
        // before the OK button's state and caption are read.
        Frame();
        EXPECT_EQ(end.GetOkButton()->IsActive(), c.pays);
        EXPECT_EQ(end.GetOkButton()->GetCaption(), c.pays ? "OK" : "Insert key");
        Drain();
        Press(end, c.key);
        const Posts posts = Drain();
        rows += c.pays ? 1 : 0;
        EXPECT_EQ(MoneyRows().size(), rows);
        EXPECT_EQ(Posted(posts, "HideAdminMenu"), c.pays) << "without a payment the menu stays open";
        EXPECT_EQ(keys->GetPayoutAmount(), c.pays ? 0 : 100);
        Settle();
        EXPECT_EQ(end.isVisible(), !c.pays);
        // Brings every case back to the same start: the 100 left unpaid by a refused case is
        // dropped, and the key is pulled for 5000 ms, well past the delay. Without that wait the
        // last case would still find the attendant of the one before.
        keys->CancelPayout();
        keys->KeyOut();
        clock.Advance(5000);
        end.Hide();
        Settle();
        Drain();
    }
    // Three of the six cases pay 100 each: 3000 - 300 = 2700.
    EXPECT_EQ(Credits(), credit::CreditArray::Of(0, 0, 2700));
}

TEST_F(PayoutEnd, AHandpayConfirmedElsewhereClosesIt)
{
    Give(C, 900);
    Attend();
    // Without partial payouts, OK on the payout panel starts a handpay, and the confirmation then
    // waits for that handpay to end.
    TPayoutEnd& end = Make(false);
    panel->SetAttendantMode(true);
    Open(*panel);
    panel->action(gcn::ActionEvent(panel.get(), "btnRepeat"));
    Settle();
    ASSERT_TRUE(end.isVisible());
    ASSERT_TRUE(keys->IsHandpayPending());
    Drain();

    // The back office's "PAYOUT" command, run by the command queue for a registered sender.
    ASSERT_TRUE(keys->CommitPayoutForCommand("BACKOFFICE").Booked());
    const Posts posts = Drain();
    EXPECT_TRUE(Posted(posts, "OnAttendantHandpayDone"));
    Settle();
    EXPECT_FALSE(end.isVisible());
    // A single row: 1002 is the type booked for cashable credit, and the 900 credits were all of
    // that kind.
    EXPECT_EQ(MoneyRows(), (std::vector<std::string>{"1002:900"}));

    // A cancelled one likewise.
    Give(C, 400);
    // This time the ledger starts the handpay itself and the confirmation is opened directly, so
    // its closing cannot depend on the payout panel having led to it.
    ASSERT_EQ(client->ledger.StartHandpay(), 0);
    Drain();
    Open(end);
    ASSERT_TRUE(end.isVisible());
    keys->CancelPayout();
    EXPECT_TRUE(Posted(Drain(), "OnAttendantHandpayCanceled"));
    Settle();
    EXPECT_FALSE(end.isVisible());
}

} // namespace
} // namespace payouttest
