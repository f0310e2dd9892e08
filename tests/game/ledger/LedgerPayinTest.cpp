// Pay-ins of the stand-alone ledger against the database: booked at once or left pending and
// confirmed, refused by the gates or the credit limit, confirmations that fail and are tried
// again, the balance the log lines tell, and the notification through the master above the pay-in
// alarm.
#include <gtest/gtest.h>

#include "LedgerFixture.h"
#include "game/credit/MoneyCodes.h"
#include "game/master/TRNGManager.h"
#include "support/fwk/CapturedLog.h"

using namespace ledgertest;
using credit::CreditArray;

namespace {

using Balances = std::map<int32_t, int64_t>;

TEST_F(LedgerTest, PayinsAreBookedOrRefusedWhole)
{
    struct Case {
        const char* name;
        std::function<void()> setUp;
        int32_t moneyType;
        double money;
        bool forced;
        int64_t result;
        std::vector<Money> rows;
        Balances balance;
        Actions actions;
    };
    const Case cases[] = {
        {"booked", [] {}, 1002, 2.5, false, 0, {{1002, "IN", 250, true}}, {{11, 250}}, {{"OnPayInCompleted", 250}, {"VirtualCreditSelectShow", 0}}},
        {"a restricted ticket", [] {}, 1005, 1.0, false, 0, {{1005, "IN", 100, true}}, {{10, 100}},
         {{"OnPayInCompleted", 100}, {"VirtualCreditSelectShow", 0}}},
        {"over the credit limit", [this] { app->GetParam("MAX_CREDITS", 15)->SetValue("200"); }, 1002, 2.5, false, -2,
         {}, {}, {{"OnErrorPayIN", 250}}},
        {"refused while out of order",
         [this] { client->GetLocks().Lock(TStandaloneBalanceManager::LOCK_OUT_OF_ORDER); }, 2000, 1.0, false, -4, {}, {},
         {{"OnErrorPayIN", 0}}},
        {"a stacked bill is booked even so",
         [this] { client->GetLocks().Lock(TStandaloneBalanceManager::LOCK_OUT_OF_ORDER); }, 2000, 1.0, true, 0,
         {{2000, "IN", 100, true}}, {{11, 100}}, {{"OnPayInCompleted", 100}, {"VirtualCreditSelectShow", 0}}},
        {"refused by the database", [] {}, 1002, 0.0, false, -1, {}, {}, {{"OnErrorPayIN", 0}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartAs(std::to_string(++n));
        Ledger().EnablePayments();
        c.setUp();
        Drain();
        int64_t credits = -7;
        EXPECT_EQ(Ledger().PayIN(c.moneyType, c.money, 1, &credits, c.forced), c.result);
        EXPECT_EQ(MoneyRows(), c.rows);
        EXPECT_EQ(Balance(), c.balance);
        EXPECT_EQ(Drain(), c.actions);
        const int64_t booked = c.rows.empty() ? 0 : c.rows.front().credits;
        EXPECT_EQ(Ledger().GetCredits().Sum(), booked) << "the credits follow the balance";
        EXPECT_EQ(Row(51) == -999 ? 0 : Row(51), booked) << "Total In";
        if (c.result == 0) {
            EXPECT_EQ(credits, booked);
            EXPECT_EQ(Ledger().GetLastMoneyType(), c.moneyType);
        }
    }
}

TEST_F(LedgerTest, MoneyAlreadyTakenIsNeverLostSilently)
{
    InstallFaults();
    Ledger().EnablePayments();
    Give(credit::CT_CASHABLE, 150);
    Refresh();
    app->GetParam("MAX_CREDITS", 15)->SetValue("200");
    // A stacked bill above the credit limit is credited all the same.
    EXPECT_EQ(Ledger().PayIN(2000, 1.0, 1, nullptr, true), 0);
    EXPECT_EQ(Balance(), (Balances{{11, 250}}));
    EXPECT_EQ(Ledger().PayIN(2000, 1.0, 1, nullptr, false), -2) << "money not yet taken is refused";
    EXPECT_FALSE(client->GetLocks().IsLocked(TStandaloneBalanceManager::LOCK_GENERAL));
    // One that cannot be booked at all locks the station for the attendant.
    RefuseWrites(*manager, credit::CT_CASHABLE);
    EXPECT_EQ(Ledger().PayIN(2000, 1.0, 1, nullptr, true), -1);
    RefuseWrites(*manager, 0);
    EXPECT_TRUE(client->GetLocks().IsLocked(TStandaloneBalanceManager::LOCK_GENERAL));
    EXPECT_EQ(Balance(), (Balances{{11, 250}}));
}

TEST_F(LedgerTest, APayinWritesItsGameEvents)
{
    app->SetParam("BILL_CURRENCY", "EUR");
    Ledger().EnablePayments();
    Give(credit::CT_CASHABLE, 100);
    Refresh();
    Events();
    ASSERT_EQ(Ledger().PayIN(1002, 2.5, 1, nullptr, false), 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Payin:Cashable:KEY:Amount: 2.50 EUR confirmed.",
                                                  "Payin:Before: 100.00 EUR After: 350.00 EUR", ""}));
    // A money type without a label still writes the balance line.
    ASSERT_EQ(Ledger().PayIN(1017, 1.0, 1, nullptr, false), 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Payin:Before: 350.00 EUR After: 450.00 EUR", ""}));
}

// The pay-in and payout lines tell the credit before and after the booking as the database holds
// it, and the credit follows every booking at once, also while the credit poll is off (a round's
// settlement: the win counting up on the screen keeps the ledger from reading the meters, but what
// the devices and the attendant book meanwhile is the player's at once, on the screen and to the
// host).
TEST_F(LedgerTest, TheBalanceLinesAndTheCreditFollowEachBookingWhateverThePoll)
{
    const auto expectTheDatabase = [&](const char* after) {
        std::map<int32_t, int64_t> held;
        const CreditArray credits = Ledger().GetCredits();
        for (const auto& [type, kind] : {std::pair{R, credit::RESTRICTED}, std::pair{N, credit::NON_RESTRICTED},
                                          std::pair{C, credit::CASHABLE}})
            if (credits.Get(kind) != 0)
                held[type] = credits.Get(kind);
        EXPECT_EQ(held, Balance()) << "the credit after " << after;
    };
    for (const bool pollOn : {true, false}) {
        SCOPED_TRACE(pollOn ? "credit poll on" : "credit poll off");
        RestartAs(pollOn ? "poll-on" : "poll-off");
        Ledger().EnablePayments();
        Give(C, 12505);
        Refresh();
        if (!pollOn)
            client->DisableCreditPoll();
        stationtest::CapturedLog log;
        ASSERT_EQ(Ledger().PayIN(1002, 2.0, 1, nullptr, false), 0);
        EXPECT_EQ(log.Count("Assigned 200 credit(CreBef=12505, CreAft=12705)."), 1);
        expectTheDatabase("a pay-in");
        const int64_t id = Ledger().PayIN(2004, 1.0, 0, nullptr, false);
        ASSERT_GT(id, 0);
        expectTheDatabase("a pending pay-in");
        ASSERT_EQ(Ledger().ConfirmPayIN(id, true), 100);
        EXPECT_EQ(log.Count("confirmed and assigned 100 credit(CreBef=12705, CreAft=12805)."), 1);
        expectTheDatabase("its confirmation");
        ASSERT_EQ(Ledger().PayIN(1001, 0.5, 1, nullptr, false), 0);
        expectTheDatabase("a restricted pay-in");
        ASSERT_EQ(Ledger().PayOUT(1002, 1000, C), 0);
        EXPECT_EQ(log.Count("Payout OK. MCID: 1002  Quantity: 1000. (CreBef=12855, CreAft=11855)"), 1);
        expectTheDatabase("a payout");
        ASSERT_EQ(Ledger().AbortPaidCreditsAndStartHandpay(40, C), 1);
        expectTheDatabase("a payout given back");
        if (!pollOn)
            client->EnableCreditPoll();
    }
}

TEST_F(LedgerTest, APendingPayinIsBookedWhenConfirmed)
{
    Ledger().EnablePayments();
    Drain();
    int64_t credits = 0;
    const int64_t id = Ledger().PayIN(2004, 1.0, 0, &credits, false);
    ASSERT_GT(id, 0);
    EXPECT_EQ(credits, 100);
    EXPECT_TRUE(Ledger().HasPendingPayin());
    EXPECT_EQ(Ledger().GetPendingPayinId(), id);
    EXPECT_EQ(MoneyRows(), (std::vector<Money>{{2004, "IN", 100, false}}));
    EXPECT_EQ(Balance(), Balances{});
    EXPECT_EQ(Row(51), -999) << "no meters yet";
    EXPECT_EQ(Drain(), Actions{});

    EXPECT_EQ(Ledger().ConfirmPayIN(id, true), 100);
    EXPECT_FALSE(Ledger().HasPendingPayin());
    EXPECT_EQ(MoneyRows(), (std::vector<Money>{{2004, "IN", 100, true}}));
    EXPECT_EQ(Balance(), (Balances{{11, 100}}));
    EXPECT_EQ(Row(51), 100);
    EXPECT_EQ(Ledger().GetCredits(), CreditArray::Of(0, 0, 100));
    EXPECT_EQ(Drain(), (Actions{{"OnPayInCompleted", 100}, {"VirtualCreditSelectShow", 0}}));

    EXPECT_EQ(Ledger().ConfirmPayIN(0, true), -1);
    EXPECT_EQ(Drain(), (Actions{{"OnErrorPayIN", 0}}));
}

TEST_F(LedgerTest, AConfirmationThatFailsStaysPendingAndIsTriedAgain)
{
    InstallFaults();
    Ledger().EnablePayments();
    Drain();
    const int64_t id = Ledger().PayIN(2000, 1.0, 0, nullptr, false);
    ASSERT_GT(id, 0);
    RefuseWrites(*manager, 11);   // the cashable balance cannot be written
    EXPECT_EQ(Ledger().ConfirmPayIN(id, true), -1);
    RefuseWrites(*manager, 0);
    EXPECT_TRUE(Ledger().HasPendingPayin()) << "the money is taken: never dropped";
    EXPECT_EQ(Ledger().GetPendingPayinId(), id);
    EXPECT_EQ(MoneyRows(), (std::vector<Money>{{2000, "IN", 100, false}}));
    EXPECT_EQ(Balance(), Balances{});
    EXPECT_EQ(Row(51), -999);
    EXPECT_EQ(Drain(), (Actions{{"OnErrorPayIN", 0}}));

    // The ledger's timed task confirms it again.
    app->ProcessTask(0);   // the tasks start
    clock.Advance(TStandaloneBalanceManager::kConfirmRetryMs + 1);
    app->ProcessTask(0);
    manager->ExecuteSync<TGameDBSrv>([](TGameDBSrv*, Stmt&, Tr&) {});   // the credit poll's read is done
    EXPECT_FALSE(Ledger().HasPendingPayin());
    EXPECT_EQ(MoneyRows(), (std::vector<Money>{{2000, "IN", 100, true}}));
    EXPECT_EQ(Balance(), (Balances{{11, 100}}));
    EXPECT_EQ(Row(51), 100);
    EXPECT_EQ(Drain(), (Actions{{"OnPayInCompleted", 100}, {"VirtualCreditSelectShow", 0}}));
    Ledger().RetryPendingPayin();
    EXPECT_EQ(Row(51), 100) << "booked once";

    // A confirmation the database already holds ends the pending state.
    const int64_t second = Ledger().PayIN(2000, 1.0, 0, nullptr, false);
    manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv* p, Stmt&, Tr&) { p->MoneyConfirm(static_cast<uint64_t>(second)); });
    EXPECT_EQ(Ledger().ConfirmPayIN(second, true), -1);
    EXPECT_FALSE(Ledger().HasPendingPayin());
}

class LedgerAlarms : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        MyUtils::SetTimeSource(nullptr);   // the master links keep their pace on the real clock
        AddWheel();
        StoreParam("PAY_IN_ALARM", "250");
        StoreParam("PAY_OUT_ALARM", "300");
        // A currency text that would run a command on the master if it were not quoted.
        app->SetParam("BILL_CURRENCY", "EUR\"; touch /tmp/owned; echo '");
        ASSERT_EQ(LoadLedger(), 0);
        Ledger().EnablePayments();
    }
};

TEST_F(LedgerAlarms, APayinAtTheAlarmNotifiesTheStaffWithEveryValueQuoted)
{
    const int64_t since = sim->LastSeq();
    ASSERT_EQ(Ledger().PayIN(1002, 2.49, 1, nullptr, false), 0);   // 249 credits: below
    ASSERT_EQ(Ledger().PayIN(1002, 2.5, 1, nullptr, false), 0);    // 250 credits: at the alarm
    const auto scripts = sim->WaitForCalls("RunScriptDetach", 2, since);
    const auto sms = sim->WaitForCalls("SendSMSInfo", 1, since);
    ASSERT_EQ(sms.size(), 1u);
    EXPECT_EQ(sms[0].params, "[\"" + Station() + "\\npaid in\\n250\\ncredit.\"]");
    ASSERT_EQ(scripts.size(), 2u);
    // echo '<station> paid in 2.50 EUR"; touch /tmp/owned; echo '\''' | <script> 'Payin warining'
    const std::string quoted = "echo '" + Station() + " paid in 2.50 EUR\\\"; touch /tmp/owned; echo '\\\\''' | ";
    EXPECT_EQ(scripts[0].params.rfind("[\"" + quoted + "/WheelHost/send_sms_to_all_event.sh 'Payin warining'\"", 0), 0u)
        << scripts[0].params;
    EXPECT_EQ(scripts[1].params.rfind("[\"" + quoted + "/WheelHost/send_email_to_all_event.sh 'Payin warining'\"", 0),
              0u)
        << scripts[1].params;
    EXPECT_EQ(scripts[0].access, "ok");
    EXPECT_EQ(sim->Calls("RunScriptDetach", scripts[1].seq).size(), 0u) << "the pay-in below the alarm sent nothing";
}

TEST_F(LedgerAlarms, APayoutAtTheAlarmNotifiesTheStaff)
{
    Give(credit::CT_CASHABLE, 1000);
    Refresh();
    const int64_t since = sim->LastSeq();
    ASSERT_EQ(Ledger().PayOUT(1002, 299, credit::CT_CASHABLE), 0);   // below
    ASSERT_EQ(Ledger().PayOUT(1002, 300, credit::CT_CASHABLE), 0);   // at the alarm
    const auto sms = sim->WaitForCalls("SendSMSInfo", 1, since);
    const auto scripts = sim->WaitForCalls("RunScriptDetach", 2, since);
    ASSERT_EQ(sms.size(), 1u);
    EXPECT_EQ(sms[0].params, "[\"" + Station() + "\\npaid out\\n300\\ncredit.\"]");
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_NE(scripts[0].params.find("echo '" + Station() + " paid out 300.00 EUR"), std::string::npos) << scripts[0].params;
    EXPECT_NE(scripts[1].params.find("/WheelHost/send_email_to_all_event.sh 'Payout warining'"), std::string::npos);
}

} // namespace
