// The ledger's fixed rules: which payout takes a whole kind, the exact forced-handpay comparison and
// the quoting of the notification command the master runs.
#include <gtest/gtest.h>

#include <string>

#include "game/credit/LedgerTexts.h"

namespace {

using credit::CreditArray;

TEST(LedgerRules, AWholeKindPayoutIsOneThatTakesAllOfItsKind)
{
    const CreditArray credits = CreditArray::Of(30, 20, 100);   // non-restricted, restricted, cashable
    struct Case {
        int32_t moneyType;
        int64_t amount;
        bool whole;
    };
    // An amount at or above the balance of its kind is a whole-kind payout: 31 of 30
    // non-restricted counts, 29 does not. The money type alone picks the kind, so 30 under 1016 is
    // held against the 100 cashable and fails, though it equals the non-restricted balance.
    const Case cases[] = {
        {1002, 100, true}, {1002, 99, false}, {2000, 150, true},   // even: cashable
        {1001, 20, true},  {1005, 19, false}, {1017, 20, true},    // restricted
        {1009, 30, true},  {1015, 29, false}, {1013, 31, true},    // non-restricted
        {1016, 100, true}, {1016, 30, false},                      // cashable to another system
    };
    for (const Case& c : cases)
        EXPECT_EQ(credit::IsWholeKindPayout(c.moneyType, c.amount, credits), c.whole) << c.moneyType << " " << c.amount;
}

TEST(LedgerRules, TheForcedHandpayThresholdIsComparedInWholeCents)
{
    struct Case {
        const char* name;
        int64_t cents, creditCoefficient, moneyCoefficient, credits;
        bool exceeds;
        int64_t shownCredits;
    };
    // In cents, credits * moneyCoefficient * 100 / creditCoefficient has to exceed the limit. At
    // five units a credit, 3 credits are 1500 cents and above 1000, and the limit shown is 2
    // credits. In the last row 4000000000000000000 * 1000 is beyond int64_t, so a plain product in
    // that type would overflow.
    const Case cases[] = {
        {"100.00 at one credit a unit: 101 credits", 10000, 1, 1, 101, true, 100},
        {"100.00 at one credit a unit: 100 credits", 10000, 1, 1, 100, false, 100},
        {"123.45 in cents credits: one above", 12345, 100, 1, 12346, true, 12345},
        {"123.45 in cents credits: exactly", 12345, 100, 1, 12345, false, 12345},
        {"0.50 at one credit a unit is not off", 50, 1, 1, 1, true, 0},
        {"0.50 in cents credits", 50, 100, 1, 50, false, 50},
        {"0.50 in cents credits: one above", 50, 100, 1, 51, true, 50},
        {"five units a credit", 1000, 1, 5, 3, true, 2},
        {"off", 0, 1, 1, 1000000, false, 0},
        {"a huge cash-out does not overflow", 1, 100, 1000, 4000000000000000000LL, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(credit::ExceedsCents(c.credits, c.cents, c.creditCoefficient, c.moneyCoefficient), c.exceeds);
        // The shown limit is rounded down, so it cannot stand in for the comparison: 50 cents at
        // one credit a unit shows as 0, yet a single credit, worth 100 cents, exceeds it.
        EXPECT_EQ(credit::CentsToCredits(c.cents, c.creditCoefficient, c.moneyCoefficient), c.shownCredits);
    }
}

TEST(LedgerRules, TheNotificationCommandQuotesTheWholeText)
{
    struct Case {
        const char* text;
        const char* command;
    };
    // Inside single quotes the shell takes everything literally, so double quotes, $() and
    // backticks pass unchanged. A single quote cannot stand there, so each one is written as a
    // closing quote, an escaped quote and a reopening quote.
    const Case cases[] = {
        {"ST_1 paid in 12.00 EUR",
         "echo 'ST_1 paid in 12.00 EUR' | /WheelHost/send_sms_to_all_event.sh 'Payin warining'"},
        {"ST_1 paid in 1.00 EUR\"; reboot; echo \"$(id)`id`",
         "echo 'ST_1 paid in 1.00 EUR\"; reboot; echo \"$(id)`id`' | /WheelHost/send_sms_to_all_event.sh 'Payin "
         "warining'"},
        {"ST_1 paid in 1.00 E'; reboot; '",
         "echo 'ST_1 paid in 1.00 E'\\''; reboot; '\\''' | /WheelHost/send_sms_to_all_event.sh 'Payin warining'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(credit::NotificationCommand(c.text, "/WheelHost/send_sms_to_all_event.sh", "Payin warining"),
                  c.command);
}

TEST(LedgerRules, EventLabelsNameTheKindBooked)
{
    struct Case {
        int32_t moneyType;
        const char* payin;
        const char* ending;
        const char* payout;
    };
    // A null label means the type has none in that direction: 1015 to 1017 have only a payout
    // label, 2001 and 3016 neither. The ending is looked up for these as well and must not be
    // null, as a std::string is built from it.
    const Case cases[] = {
        {1001, "Payin:Restricted:KEY:Amount: ", " confirmed.", "Payout:Restricted:KEY:Amount: "},
        {1009, "Payin:NonRestricted:KEY:Amount: ", " OK.", "Payout:NonRestricted:KEY:Amount: "},
        {1013, "Payin:NonRestricted:TKT:Amount: ", " OK.", "Payout:NonRestricted:TKT:Amount: "},
        {2026, "Payin:Cashable:Bill:Amount: ", " confirmed.", "Payout:Cashable:Bill:Amount: "},
        {3014, "Payin:Cashable:Coin:Amount: ", " confirmed.", "Payout:Cashable:Coin:Amount: "},
        {1015, nullptr, " confirmed.", "Payout:NonRestricted:INTERSYSTEM:Amount: "},
        {1016, nullptr, " confirmed.", "Payout:Cashable:INTERSYSTEM:Amount: "},
        {1017, nullptr, " confirmed.", "Payout:Restricted:INTERSYSTEM:Amount: "},
        {2001, nullptr, " confirmed.", nullptr},
        {3016, nullptr, " confirmed.", nullptr},
    };
    // Gives a null label a printable form, because a std::string must not be built from a null
    // pointer, and makes the checks compare contents rather than addresses.
    auto text = [](const char* s) { return std::string(s ? s : "<none>"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moneyType);
        EXPECT_EQ(text(credit::PayinLabel(c.moneyType)), text(c.payin));
        EXPECT_EQ(std::string(credit::PayinEnding(c.moneyType)), c.ending);
        EXPECT_EQ(text(credit::PayoutLabel(c.moneyType)), text(c.payout));
    }
    // Bills and coins are named by money code and MoneyID and leave the amount out; the AFT event
    // gives amount and currency without the id.
    EXPECT_EQ(credit::PendingPayinEvent(2004, 77, "1.00", "EUR"), "Payin:Cashable:Bill:MCID: 2004 MoneyID 77 not confirmed.");
    EXPECT_EQ(credit::PendingPayinEvent(3002, 78, "1.00", "EUR"), "Payin:Cashable:Coin:MCID: 3002 MoneyID 78 not confirmed.");
    EXPECT_EQ(credit::PendingPayinEvent(1004, 79, "5.00", "EUR"), "Payin:Cashable:AFT:Amount: 5.00 EUR not yet confirmed.");
    EXPECT_EQ(credit::PendingPayinEvent(1015, 80, "5.00", "EUR"), "");
}

} // namespace
