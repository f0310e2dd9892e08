// The key system's money: handpays, attendant payouts and pay-ins, who may commit them, and the
// actions, locks, bookings and meters they leave.
#include <gtest/gtest.h>

#include <set>

#include "KeySystemFixture.h"
#include "db/TGameDBSrv.h"
#include "game/credit/MoneyCodes.h"
#include "game/keys/AdminKeyCodes.h"

using namespace keytest;
using Posts = std::vector<std::pair<std::string, int64_t>>;
using Bookings = std::vector<FakeAttendantLedger::Booking>;

namespace {

class AttendantMoney : public KeySystemTest {
protected:
    void SetUp() override
    {
        KeySystemTest::SetUp();
        Program(2, "12-255-0-9-30-40", adminkeys::kFullRights, "Floor manager");
    }
    void Attend() { ASSERT_EQ(PresentValue(kKey), 1); Drain(); }
};

TEST_F(AttendantMoney, HandpayOfTheWholeCashOutPaysCashableThenNonRestricted)
{
    SetCredits(250, 50, 40);
    EXPECT_EQ(keys->StartHandpay(0, 1, ""), 1);
    EXPECT_EQ(Drain(), (Posts{{"DoHandpay", 300}}));
    EXPECT_TRUE(HandpayLocked());
    EXPECT_TRUE(keys->IsHandpayPending());
    EXPECT_EQ(keys->GetPayoutCredits(), credit::CreditArray::Of(50, 0, 250));
    EXPECT_EQ(log->Count("Entering HANDPAY MODE"), 1);

    Attend();
    EXPECT_EQ(keys->PayoutCommit(), 0);
    EXPECT_EQ(ledger->payouts, (Bookings{{1002, 250}, {1009, 50}}));
    EXPECT_EQ(Drain(), (Posts{{"OnPayOutCompleted", 300}, {"OnAttendantHandpayDone", 300}}));
    EXPECT_FALSE(HandpayLocked());
    EXPECT_FALSE(keys->IsHandpayPending());
    EXPECT_EQ(keys->GetPayoutAmount(), 0);
    EXPECT_EQ(ledger->GetCredits(), credit::CreditArray::Of(0, 40, 0));
    // The handpay meter follows the action the commit posted; the bonus meter stays untouched.
    EXPECT_EQ(Meter(504), 300);
    EXPECT_EQ(Meter(561), -999);
}

TEST_F(AttendantMoney, ExternalBonusHandpayBooksTheMachinePaidBonusMeter)
{
    SetCredits(200, 0);
    EXPECT_EQ(keys->StartHandpay(-120, 2, "External Bonus"), 1);
    // A handler of "DoHandpay" hears "DoHandpayJP" as well (the bus matches leading parts).
    EXPECT_EQ(Drain(), (Posts{{"DoHandpay", 120}, {"DoHandpayJP", 120}}));
    Attend();
    EXPECT_EQ(keys->PayoutCommit(), 0);
    EXPECT_EQ(ledger->payouts, (Bookings{{1002, 120}}));
    Drain();
    EXPECT_EQ(Meter(561), 120);
    EXPECT_EQ(Meter(504), 120);
}

TEST_F(AttendantMoney, StartHandpayAmounts)
{
    struct Step {
        int64_t amount;
        int64_t total;   // the payout total afterwards
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"positive_adds_to_a_pending_handpay", {{100, 100}, {50, 150}}},
        {"negative_replaces_the_pending_total", {{100, 100}, {-30, 30}}},
        {"capped_by_the_cash_out", {{900, 300}}},
        {"zero_takes_everything", {{0, 300}}},
    };
    for (const auto& c : cases) {
        SetCredits(200, 100, 70);
        keys->CancelPayout();
        for (const Step& s : c.steps) {
            EXPECT_EQ(keys->StartHandpay(s.amount, 1, ""), 1) << c.name;
            EXPECT_EQ(keys->GetPayoutAmount(), s.total) << c.name;
        }
    }
    Drain();
    // Only restricted credit: nothing to hand over.
    keys->CancelPayout();
    Drain();
    SetCredits(0, 0, 70);
    EXPECT_EQ(keys->StartHandpay(10, 1, ""), 0);
    EXPECT_EQ(keys->StartHandpay(0, 1, ""), 0);
    EXPECT_EQ(Drain(), (Posts{{"MessageCannotHandpayRestricted", 0}}));
    EXPECT_FALSE(HandpayLocked());
}

TEST_F(AttendantMoney, PayoutAmountAndSplit)
{
    SetCredits(100, 60, 500);
    EXPECT_EQ(keys->AddPayoutAmount(-1), 0);
    EXPECT_EQ(keys->GetPayoutAmount(), 160);
    keys->ClearPayout();
    EXPECT_EQ(keys->AddPayoutAmount(120), 0);
    EXPECT_EQ(keys->AddPayoutAmount(41), -1);
    EXPECT_EQ(keys->GetPayoutAmount(), 120);
    EXPECT_EQ(keys->PreparePayout(), 0);
    EXPECT_EQ(keys->GetPayoutCredits(), credit::CreditArray::Of(20, 0, 100));

    // The player's credit shrank below the total: the split covers what is left.
    SetCredits(10, 0);
    EXPECT_EQ(keys->PreparePayout(), 0);
    EXPECT_EQ(keys->GetPayoutCredits(), credit::CreditArray::Of(0, 0, 10));

    // Credit of a further kind counts for the cash-out but is not paid by the attendant: the total
    // cannot be split, and the commit then pays nothing.
    ledger->SetCredits(credit::CreditArray::Of(0, 0, 10, 50));
    EXPECT_EQ(keys->PreparePayout(), 1);
    EXPECT_TRUE(keys->GetPayoutCredits().IsZero());
    EXPECT_EQ(log->Count("Cannot initiate payout - configured payout total(120) exceeds payout balance(60)."), 1);
    Attend();
    EXPECT_EQ(keys->PayoutCommit(), 0);
    EXPECT_TRUE(ledger->payouts.empty());
    EXPECT_EQ(Drain(), (Posts{{"MessageCannotHandpayRestricted", 0}}));
}

TEST_F(AttendantMoney, CancelPostsOnlyAPreparedSplitAndAlwaysReleasesTheLock)
{
    SetCredits(80, 0);
    keys->StartHandpay(0, 1, "");
    Drain();
    keys->CancelPayout();
    EXPECT_EQ(Drain(), (Posts{{"OnAttendantHandpayCanceled", 80}}));
    EXPECT_FALSE(HandpayLocked());

    client->GetLocks().Lock(TAdminKeySystem::kHandpayLock);
    keys->AddPayoutAmount(30);   // no split prepared
    keys->CancelPayout();
    EXPECT_EQ(Drain(), Posts{});
    EXPECT_FALSE(HandpayLocked());

    keys->AddPayoutAmount(30);
    keys->PreparePayout();
    keys->CancelPayout();
    EXPECT_EQ(Drain(), (Posts{{"OnAttendantCancelPayout", 30}}));
}

TEST_F(AttendantMoney, CommitOutcomes)
{
    struct Case {
        const char* name;
        int64_t payout;               // total asked (0: none)
        std::set<int32_t> failing;    // money types the ledger refuses
        Posts posts;
        Bookings payouts;
    };
    const Case cases[] = {
        {"attendant_payout", 70, {}, {{"OnPayOutCompleted", 70}, {"OnAttendantPayout", 70}}, {{1002, 50}, {1009, 20}}},
        // The kinds are one payout: one refused refuses it whole.
        {"one_kind_fails", 70, {1009}, {{"MessageCannotHandpayRestricted", 0}}, {{1002, 50}, {1009, 20}}},
        {"every_kind_fails", 70, {1002, 1009}, {{"MessageCannotHandpayRestricted", 0}}, {{1002, 50}, {1009, 20}}},
        {"no_total", 0, {}, {{"MessageCannotPayoutZero", 0}}, {}},
    };
    for (const Case& c : cases) {
        SetCredits(50, 20);
        ledger->payouts.clear();
        ledger->failingPayoutTypes = c.failing;
        client->GetLocks().Lock(TAdminKeySystem::kGeneralLock);
        if (c.payout) keys->AddPayoutAmount(c.payout);
        keys->PreparePayout();
        Attend();
        EXPECT_EQ(keys->PayoutCommit(), 0) << c.name;
        EXPECT_EQ(Drain(), c.posts) << c.name;
        EXPECT_FALSE(GeneralLocked()) << c.name;
        EXPECT_EQ(keys->GetPayoutAmount(), 0) << c.name;
        EXPECT_EQ(ledger->payouts, c.payouts) << c.name;
    }
}

// A payout the database failed (nothing refused it) is still owed: the handpay waits with it for
// another commit, which pays it.
TEST_F(AttendantMoney, APayoutTheDatabaseFailedKeepsTheHandpayWaiting)
{
    SetCredits(90, 0);
    keys->StartHandpay(0, 1, "");
    Attend();
    ledger->notBooked = true;
    EXPECT_EQ(keys->PayoutCommit(), 0);
    EXPECT_TRUE(keys->IsHandpayPending());
    EXPECT_TRUE(HandpayLocked());
    EXPECT_EQ(keys->GetPayoutAmount(), 90);
    EXPECT_EQ(log->Count("Attendant handpay of 90 credits not booked"), 1);
    ledger->notBooked = false;
    Drain();
    EXPECT_EQ(keys->PayoutCommit(), 0);
    EXPECT_EQ(Drain(), (Posts{{"OnPayOutCompleted", 90}, {"OnAttendantHandpayDone", 90}}));
    EXPECT_FALSE(keys->IsHandpayPending());
    EXPECT_EQ(Meter(504), 90) << "booked once, with the payout that committed";
}

// A win the credit could not take is owed to the player: the handpay is of the win whatever the
// credit holds, it cannot be cancelled, it waits again after a start (kept in the database), and
// the attendant's commit books it once, with its level's meters and the handpay meter.
TEST_F(AttendantMoney, AnOwedWinWaitsInTheHandpayAcrossAStartAndIsPaidOnce)
{
    auto stored = [this] {
        return manager->ExecuteSync<TGameDBSrv, std::string>(
            [this](TGameDBSrv* p, auto&, auto&) { return p->GetParamString(Client(), TAdminKeySystem::kOwedWinsParam); },
            std::string("<unread>"));
    };
    auto restartKeys = [this] {
        keys->Unregister();
        client->GetLocks().Unlock(TAdminKeySystem::kHandpayLock);   // a new process: no lock yet
        StartKeys();
        EXPECT_FALSE(keys->IsHandpayPending()) << "before the station is up";
        app->PostAction("PowerUP", nullptr, wsfwk_sdl2::AHT_ANY);
    };
    SetCredits(30, 0);
    const credit::WinByHand win{"Jackpot Win", 1200, credit::CT_CASHABLE};
    EXPECT_EQ(keys->StartWinHandpay(win, 2, 120000), 1);
    EXPECT_EQ(Drain(), (Posts{{"DoHandpay", 1200}, {"DoHandpayJP", 1200}}));
    EXPECT_TRUE(HandpayLocked());
    EXPECT_EQ(keys->GetPayoutAmount(), 1200);
    EXPECT_EQ(stored(), "1200;11;2;120000;Jackpot Win\n");
    keys->CancelPayout();
    EXPECT_TRUE(keys->IsHandpayPending()) << "what is owed cannot be cancelled";
    EXPECT_TRUE(HandpayLocked());
    EXPECT_EQ(keys->GetPayoutAmount(), 1200);

    restartKeys();
    EXPECT_EQ(Drain(), (Posts{{"DoHandpay", 1200}, {"DoHandpayJP", 1200}}));
    EXPECT_TRUE(keys->IsHandpayPending());
    EXPECT_TRUE(HandpayLocked());
    EXPECT_EQ(keys->GetHandpayText(), "Jackpot Win");

    Attend();
    EXPECT_EQ(keys->PayoutCommit(), 0);
    EXPECT_TRUE(ledger->payouts.empty()) << "nothing of the player's credit";
    ASSERT_EQ(ledger->winsByHand.size(), 1u);
    EXPECT_EQ(ledger->winsByHand[0].name, "Jackpot Win");
    EXPECT_EQ(ledger->winsByHand[0].credits, 1200);
    EXPECT_EQ(Drain(), (Posts{{"OnPayOutCompleted", 1200}, {"OnAttendantHandpayDone", 1200}}));
    EXPECT_FALSE(keys->IsHandpayPending());
    EXPECT_FALSE(HandpayLocked());
    EXPECT_EQ(ledger->GetCredits(), credit::CreditArray::Of(0, 0, 30));
    EXPECT_EQ(Meter(504), 1200);
    EXPECT_EQ(Meter(519), 1200) << "level 2's won credits";
    EXPECT_EQ(Meter(520), 1) << "level 2's wins";
    EXPECT_EQ(stored(), "") << "cleared with the payout";

    restartKeys();
    Drain();
    EXPECT_FALSE(keys->IsHandpayPending()) << "paid once";
}

// Money moves only for an authenticated attendant or a trusted origin, which the log names.
TEST_F(AttendantMoney, CommitNeedsAnAuthenticatedOrigin)
{
    SetCredits(90, 0);
    keys->StartHandpay(0, 1, "");
    Drain();
    EXPECT_EQ(keys->PayoutCommit(), -1);
    EXPECT_EQ(keys->PayoutCommit(AttendantOrigin::RegisteredCommand("")), -1);
    // An unknown key is no attendant either.
    PresentValue(0x0000AAAAAAAAAAAAULL);
    EXPECT_EQ(keys->PayoutCommit(), -1);
    EXPECT_TRUE(ledger->payouts.empty());
    EXPECT_TRUE(keys->IsHandpayPending());
    EXPECT_TRUE(HandpayLocked());
    EXPECT_EQ(Drain(), Posts{});
    EXPECT_EQ(log->Count("Attendant payout refused"), 3);

    EXPECT_EQ(keys->PayoutCommit(AttendantOrigin::RegisteredCommand("CASHDESK_1")), 0);
    EXPECT_EQ(ledger->payouts, (Bookings{{1002, 90}}));
    EXPECT_EQ(log->Count("Attendant handpay of 90 credits paid; origin: command from 'CASHDESK_1'"), 1);
    EXPECT_FALSE(HandpayLocked());

    // The key's grace after its removal still lets the panel finish.
    SetCredits(10, 0);
    keys->AddPayoutAmount(10);
    keys->PreparePayout();
    Attend();
    Remove();
    clock.Advance(3000);
    EXPECT_EQ(keys->PayoutCommit(), 0);
    EXPECT_EQ(log->Count("Attendant payout of 10 credits paid; origin: key 2 (Floor manager), just removed"), 1);
    // The casino host's remote handpay reset names its link.
    SetCredits(15, 0);
    keys->StartHandpay(0, 1, "");
    EXPECT_EQ(keys->PayoutCommit(AttendantOrigin::Host("")), -1);
    EXPECT_EQ(keys->PayoutCommit(AttendantOrigin::Host("SAS1")), 0);
    EXPECT_EQ(log->Count("Attendant handpay of 15 credits paid; origin: host link 'SAS1'"), 1);
    // Disabled: refused whoever asks.
    keys->Disable();
    EXPECT_EQ(keys->PayoutCommit(AttendantOrigin::RegisteredCommand("CASHDESK_1")), -1);
}

TEST_F(AttendantMoney, PayinTotalStopsAtTheMaximum)
{
    const struct {
        const char* max;
        std::vector<double> adds;
        double total;
    } cases[] = {
        {"500", {300, 300}, 500},
        {"0", {300, 300}, 600},
        {"500", {200.5, 100.25}, 300.75},
    };
    for (const auto& c : cases) {
        app->GetParam("ATTENDANT_MAX_PAYIN", 15)->SetValue(c.max);
        keys->Unregister();
        StartKeys();
        for (double a : c.adds)
            keys->AddPayinAmount(a);
        EXPECT_DOUBLE_EQ(keys->GetPayinTotal(), c.total) << c.max;
    }
}

TEST_F(AttendantMoney, PayinOutcomes)
{
    ledger->creditsPerUnit = 100;   // the action carries what the ledger credited
    app->GetParam("ATTENDANT_MAX_PAYIN", 15)->SetValue("500");
    keys->Unregister();
    StartKeys();

    // Without an attendant: silently nothing (but logged).
    keys->AddPayinAmount(25);
    EXPECT_EQ(keys->AttendantPayin(), 0);
    EXPECT_TRUE(ledger->payins.empty());
    Attend();
    EXPECT_EQ(keys->AttendantPayin(), 0);
    EXPECT_EQ(ledger->payins, (Bookings{{1002, 25}}));
    EXPECT_EQ(Drain(), (Posts{{"OnAttendantPayin", 2500}}));
    EXPECT_DOUBLE_EQ(keys->GetPayinTotal(), 25);   // the panel resets it
    keys->ResetPayinTotal();
    EXPECT_EQ(keys->AttendantPayin(), -1);
    ledger->payinResult = -4;
    keys->AddPayinAmount(5);
    EXPECT_EQ(keys->AttendantPayin(), -1);
    EXPECT_EQ(Drain(), Posts{});
    ledger->payinResult = 0;
    ledger->payins.clear();

    struct Case {
        const char* name;
        double amount;
        AttendantOrigin origin;
        bool present;
        int result;
        bool booked;
    };
    const Case cases[] = {
        {"key_present", 40, AttendantOrigin::AttendantKey(), true, 0, true},
        {"no_key", 40, AttendantOrigin::AttendantKey(), false, -1, false},
        {"registered_command", 40, AttendantOrigin::RegisteredCommand("CASHDESK_1"), false, 0, true},
        {"above_the_maximum", 500.01, AttendantOrigin::AttendantKey(), true, -1, false},
        {"at_the_maximum", 500, AttendantOrigin::AttendantKey(), true, 0, true},
        {"nothing", 0, AttendantOrigin::AttendantKey(), true, -1, false},
        {"negative", -5, AttendantOrigin::RegisteredCommand("CASHDESK_1"), true, -1, false},
    };
    for (const Case& c : cases) {
        keys->KeyOut();
        clock.Advance(10000);
        if (c.present) Attend();
        Drain();
        ledger->payins.clear();
        EXPECT_EQ(keys->AttendantPayinAmount(c.amount, c.origin), c.result) << c.name;
        EXPECT_EQ(ledger->payins.size(), c.booked ? 1u : 0u) << c.name;
        const Posts posts = Drain();
        EXPECT_EQ(posts.size(), c.booked ? 1u : 0u) << c.name;
    }
    EXPECT_EQ(log->Count("Attendant pay-in of 40.00 (4000 credits) paid in; origin: command from 'CASHDESK_1'"), 1);
    EXPECT_EQ(log->Count("above ATTENDANT_MAX_PAYIN"), 1);
    keys->Disable();
    EXPECT_EQ(keys->AttendantPayinAmount(40, AttendantOrigin::RegisteredCommand("CASHDESK_1")), 0);
    EXPECT_TRUE(ledger->payins.empty());
}

} // namespace
