// Money records, credit transfers, restrictions by jurisdiction and digital counters, checked by
// the rows they leave.
#include "DbAppFixture.h"

using namespace dbapp;

namespace {

// Follows one payment through both steps: MoneyIn writes an unconfirmed row and returns its
// MON_ID, and MoneyConfirm sets the flag on that row and refuses a second time with -2.
TEST(Money, PayInIsRecordedThenConfirmedOnce)
{
    int64_t credit = -1;
    const int moneyId = OnDB<int>([&](TGameDBSrv* s) { return s->MoneyIn("MI_1", 77, 2000, 12.345, 0, &credit); });
    ASSERT_GT(moneyId, 0);
    // The credit value is the amount in hundredths, rounded: 12.345 gives 1234.5 and so 1235.
    EXPECT_EQ(credit, 1235);
    EXPECT_EQ(QueryRows("SELECT CLIENT_IP, GAME_ID, MON_C_ID, MON_DIRECTION, MON_AMOUNT, MON_CREDIT_VALUE, "
                        "MON_CONFIRMED FROM MONETARY WHERE MON_ID = ?",
                        {int64_t(moneyId)}),
              std::vector<std::string>{"MI_1|77|2000|IN|12.345000|1235|0"});

    int64_t confirmed = 0;
    int32_t moneyType = 0;
    // The two pointers are optional. Here they return the credit value and the type stored by
    // MoneyIn; the call at the end leaves them out.
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->MoneyConfirm(moneyId, &confirmed, &moneyType); }), 0);
    EXPECT_EQ(confirmed, 1235);
    EXPECT_EQ(moneyType, 2000);
    EXPECT_EQ(QueryInt("SELECT MON_CONFIRMED FROM MONETARY WHERE MON_ID = ?", {int64_t(moneyId)}), 1);
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->MoneyConfirm(moneyId); }), -2) << "confirmed only once";
}

TEST(Money, RefusedPayInReturnsTheProcedureResultAndUnknownRecordsAreNotConfirmed)
{
    int64_t credit = -1;
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->MoneyIn("MI_2", 1, 2000, 0.0, 1, &credit); }), -1);
    EXPECT_EQ(credit, 0) << "the credit value comes from the refusing row too";
    // A starting value that no record has, to show that an unknown id leaves the output untouched.
    int32_t moneyType = -7;
    // Asking for the money type changes the answer for an unknown record: -4 with the pointer, -1
    // without it. Callers must be ready for both.
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->MoneyConfirm(987654321, nullptr, &moneyType); }), -4);
    EXPECT_EQ(moneyType, -7);
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->MoneyConfirm(987654321); }), -1)
        << "without the type lookup the procedure itself answers";
}

// MoneyOut takes hundredths and returns the amount, so 1234 gives 12.34. Minus one is the refusal
// and 0 means that nothing was paid.
TEST(Money, PayOutRefusesNegativeAmountsAndRecordsPositiveOnes)
{
    EXPECT_EQ(OnDB<double>([](TGameDBSrv* s) { return s->MoneyOut("MO_1", 3, 1001, -5, 11); }), -1.0);
    EXPECT_EQ(OnDB<double>([](TGameDBSrv* s) { return s->MoneyOut("MO_1", 3, 1001, 0, 11); }), 0.0);
    EXPECT_DOUBLE_EQ(OnDB<double>([](TGameDBSrv* s) { return s->MoneyOut("MO_1", 3, 1001, 1234, 11); }), 12.34);
    // Expecting exactly one row also proves that the calls with -5 and 0 recorded nothing.
    EXPECT_EQ(QueryRows("SELECT MON_DIRECTION, MON_CREDIT_VALUE, MON_CREDIT_TYPE FROM MONETARY WHERE CLIENT_IP = 'MO_1'"),
              std::vector<std::string>{"OUT|1234|11"});
}

TEST(CreditTransfers, ValueBelowOneSendsNothingAndSumsPerGameAndWindow)
{
    EXPECT_EQ(OnDB<int>([](TGameDBSrv* s) { return s->transfer_credit("Raravize", 5, "CT_1", "RARAVIZE", 0, 11); }), -1);
    EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM CREDIT_TRANSFERS WHERE FROM_IP = 'CT_1'"), 0);
    // All five transfers run in one task. The arguments after the game number are sender,
    // receiver, value and credit type.
    OnDB<int>([](TGameDBSrv* s) {
        s->transfer_credit("Raravize", 5, "RARAVIZE", "CT_1", 500, 11);
        s->transfer_credit("Raravize", 5, "CT_1", "RARAVIZE", 200, 11);
        s->transfer_credit("Raravize", 6, "RARAVIZE", "CT_1", 1000, 11);
        s->transfer_credit("Key Restricted", 7, "RARAVIZE", "CT_1", 1, 10);   // the restricted credit sent next
        s->transfer_credit("External Bonus", 6, "CT_1", "RARAVIZE", 1, 10);
        return 0;
    });
    // Received minus given for game 5 only: 500 - 200 = 300. The 1000 of game 6 stays out.
    EXPECT_EQ(OnDB<int64_t>([](TGameDBSrv* s) { return s->GetCreditTransfersForGame("CT_1", 5); }), 300);
    EXPECT_EQ(OnDB<int64_t>([](TGameDBSrv* s) { return s->GetCreditTransfersForGame("", 5); }), 0);

    // Cashable transfers of the window: 1500 received, 200 given; the restricted one does not count.
    EXPECT_EQ(OnDB<int64_t>([](TGameDBSrv* s) { return s->GetProfitCredits("CT_1", 1); }), 1300);
    // Subtracting 3 from a Firebird timestamp moves it back three days. That takes only the 1000
    // received in game 6 out of the window, so 1300 becomes 300.
    Sql("UPDATE CREDIT_TRANSFERS SET TIME_STAMP = TIME_STAMP - 3 WHERE GAME_ID = 6 AND TO_IP = 'CT_1'");
    EXPECT_EQ(OnDB<int64_t>([](TGameDBSrv* s) { return s->GetProfitCredits("CT_1", 1); }), 300);
    EXPECT_EQ(QueryInt("SELECT IS_CACHABLE FROM CREDIT_TRANSFERS WHERE CREDIT_TYPE = 10 AND FROM_IP = 'CT_1'"), 0);
}

// The jurisdiction set here selects which rows apply besides DEFAULT. RL_BOTH has a row of each
// kind, and the expected limits are those of DEFAULT, not the ">=5" of MALTA.
TEST(Restrictions, DefaultRowComesFirstMaskedAndLongKeysNeverAsk)
{
    Sql("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('GLOBAL', 'JURISDICTION', "
        "'MALTA')");
    Sql("INSERT INTO CONFIGURATION_RESTRICTIONS (ATTR_NAME, JURISDICTION_NAME, RESTRICTION, ATTR_VALUE_LIMITS) "
        "VALUES ('RL_BOTH', 'MALTA', 1, '>=5')");
    Sql("INSERT INTO CONFIGURATION_RESTRICTIONS (ATTR_NAME, JURISDICTION_NAME, RESTRICTION, ATTR_VALUE_LIMITS) "
        "VALUES ('RL_BOTH', 'DEFAULT', 65535, '=1|=2')");
    Sql("INSERT INTO CONFIGURATION_RESTRICTIONS (ATTR_NAME, JURISDICTION_NAME, RESTRICTION, ATTR_VALUE_LIMITS) "
        "VALUES ('RL_MALTA', 'MALTA', 4, '<9')");
    Sql("INSERT INTO CONFIGURATION_RESTRICTIONS (ATTR_NAME, JURISDICTION_NAME, RESTRICTION, ATTR_VALUE_LIMITS) "
        "VALUES ('RL_SPAIN', 'SPAIN', 4, '<9')");
    const std::string forty(40, 'R');
    Sql("INSERT INTO CONFIGURATION_RESTRICTIONS (ATTR_NAME, JURISDICTION_NAME, RESTRICTION) VALUES ('" + forty +
        "', 'DEFAULT', 2)");
    // Joins both fields into one text so that a single comparison covers them. With no limits the
    // text ends in the space, as in "0 ".
    auto get = [](const std::string& key) {
        auto r = OnDB<TGameDBSrv::RestrictionsAndLimits>([&](TGameDBSrv* s) { return s->GetRestrictionsAndLimits(key); });
        return std::to_string(r.restrictions) + " " + r.limits;
    };
    // The stored 65535 comes back as 1031, that is 1024 + 4 + 2 + 1; the other bits are masked
    // out.
    EXPECT_EQ(get("RL_BOTH"), "1031 =1|=2");
    EXPECT_EQ(get("RL_MALTA"), "4 <9");
    EXPECT_EQ(get("RL_SPAIN"), "0 ") << "another jurisdiction's row does not apply";
    EXPECT_EQ(get(forty), "2 ");
    // One character more than the stored key of 40 gives the empty answer, so the longer key is
    // not cut down to the stored one.
    EXPECT_EQ(get(forty + "R"), "0 ");
    // The database is shared by the whole binary, so the jurisdiction must not stay set for other
    // tests. A failed EXPECT does not end the test, so this line is still reached after one.
    Sql("DELETE FROM CONFIGURATION WHERE ATTR_NAME = 'JURISDICTION'");
}

// A counter that was counted up but never reset returns -5 and still delivers its value, so a
// negative result does not mean that value is unset. Only the start text stays untouched.
TEST(Counters, CountingFromNullStillDeliversTheValue)
{
    OnDB<int>([](TGameDBSrv* s) { return s->IncDigitalCounter("CN_1", 20, 5); });
    int64_t value = -1;
    std::string from = "untouched";
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->GetCounter("CN_1", 20, &value, &from); }), -5);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(from, "untouched");

    int64_t none = -1;
    // Result 0 does not prove that a counter exists; only the unchanged output shows that there
    // was no row.
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->GetCounter("CN_1", 21, &none, &from); }), 0);
    EXPECT_EQ(none, -1) << "no counter, no row: outputs stay";
}

TEST(Counters, IncDecAndResetTouchOnlyTheirClient)
{
    OnDB<int>([](TGameDBSrv* s) {
        s->IncDigitalCounter("CN_2", 30, 10);
        s->IncDigitalCounter("CN_3", 30, 10);
        // 10 - 3 = 7 for CN_2. CN_3 starts with the same index and value, so a change that ignored
        // the client would show there.
        s->DecDigitalCounter("CN_2", 30, 3, 1);
        return 0;
    });
    EXPECT_EQ(QueryInt("SELECT COUNTER_VALUE FROM DIGITAL_COUNTERS WHERE CLIENT_IP = 'CN_2' AND COUNTER_INDEX = 30"), 7);
    // Taking 100 from 7 would go below zero; with the last argument set to 1 the counter stops at
    // 0.
    OnDB<int>([](TGameDBSrv* s) { return s->DecDigitalCounter("CN_2", 30, 100, 1); });
    EXPECT_EQ(QueryInt("SELECT COUNTER_VALUE FROM DIGITAL_COUNTERS WHERE CLIENT_IP = 'CN_2' AND COUNTER_INDEX = 30"), 0)
        << "stops at zero when asked";
    // Counts up again first, so that the reset has a value other than 0 to clear.
    OnDB<int>([](TGameDBSrv* s) { return s->IncDigitalCounter("CN_2", 30, 4); });
    EXPECT_EQ(OnDB<int>([](TGameDBSrv* s) { return s->ResetDigitalCounter("CN_2", 30); }), 0);
    int64_t value = -1;
    std::string from;
    EXPECT_EQ(OnDB<int>([&](TGameDBSrv* s) { return s->GetCounter("CN_2", 30, &value, &from); }), 0);
    EXPECT_EQ(value, 0);
    // The reset has given the counter a start time, so GetCounter now returns 0 and fills the
    // text. Only its length is checked, because the time differs from run to run.
    EXPECT_EQ(from.size(), 24u) << from;
    EXPECT_EQ(QueryInt("SELECT COUNTER_VALUE FROM DIGITAL_COUNTERS WHERE CLIENT_IP = 'CN_3' AND COUNTER_INDEX = 30"), 10)
        << "another station's meter survives the reset";
}

TEST(Counters, RamClearedAndCreditStatusAndAverageBetReadEveryClient)
{
    // The services below read across all clients, so rows left under these indexes by other tests
    // would change the results. Counters of other indexes may remain.
    Sql("DELETE FROM DIGITAL_COUNTERS WHERE COUNTER_INDEX IN (10, 11, 51, 52, 53, 54, 300)");
    EXPECT_TRUE(OnDB<bool>([](TGameDBSrv* s) { return s->IsMachineRamCleared(); }));
    // With no games counted the average is 0, not a division by zero.
    EXPECT_DOUBLE_EQ(OnDB<double>([](TGameDBSrv* s) { return s->GetLifetimeAverageBet(); }), 0.0);
    OnDB<int>([](TGameDBSrv* s) {
        s->IncDigitalCounter("TERMINAL_1", 53, 600);
        s->IncDigitalCounter("TERMINAL_2", 53, 300);
        s->IncDigitalCounter("TERMINAL_1", 300, 4);
        s->IncDigitalCounter("TERMINAL_2", 300, 2);
        s->IncDigitalCounter("TERMINAL_1", 10, 70);
        s->IncDigitalCounter("TERMINAL_2", 11, 30);
        // Index 12 is a decoy: its 1000 must not show up in the credit status, which is 70 + 30 =
        // 100 from indexes 10 and 11.
        s->IncDigitalCounter("TERMINAL_2", 12, 1000);
        return 0;
    });
    EXPECT_FALSE(OnDB<bool>([](TGameDBSrv* s) { return s->IsMachineRamCleared(); }));
    EXPECT_EQ(OnDB<int64_t>([](TGameDBSrv* s) { return s->GetGlobalCreditStatus(); }), 100);
    // The totals are added over both terminals before dividing: (600 + 300) / (4 + 2) = 150.
    EXPECT_DOUBLE_EQ(OnDB<double>([](TGameDBSrv* s) { return s->GetLifetimeAverageBet(); }), 150.0);
}

} // namespace
