// What a message record shows for a fired action: the thirteen cases of the message box and the
// popup's rule, over the registered records and the edge values.
#include "app/TShowMessageAction.h"
#include "sas/protocol/SASTicketCodes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using station::DecideMessageShow;
using station::DecidePopupShow;
using station::MessageContext;
using station::MessageShow;

// The money type defaults to 2006, which is no coin type, so cases that are not about coins use
// it. The three functions capture nothing, so the returned context refers to no local of this
// call.
MessageContext Context(int64_t moneyType = 2006)
{
    MessageContext context;
    context.lastMoneyType = moneyType;
    context.currencySign = "EUR";
    context.amountText = [](const void*, int64_t credits) {
        // One cent a credit, two decimals.
        char text[32];
        // The currency sign is left out here, which lets the table tell an amount with its sign
        // ("3.00 EUR" for 300) from one without it ("2.50" for 250). A credit value of -1 would
        // print as "0.-1", so the expected "42949672.95 EUR" also proves that -1 had become
        // 4294967295 before it reached this function.
        std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(credits / 100),
                      static_cast<long long>(credits % 100));
        return std::string(text);
    };
    // Only ids 763 and 221 have a text of their own. Id 764 has none, which is why the shown
    // payout case expects an empty title where the pay-in case expects "You have received".
    context.message = [](const void*, int32_t id, const std::string& defaultText, bool withDefault) {
        if (id == 763)
            return std::string("You have received");
        if (id == 221)
            return std::string("Bets are closed");
        return withDefault ? defaultText : std::string();
    };
    return context;
}

// Builds an expected result in one expression, so that it fits into a table row: the three texts
// come first, then ms, then the three ids.
MessageShow Rows(std::string a, std::string b, std::string c, int32_t ms, int32_t i0, int32_t i1, int32_t i2)
{
    MessageShow show;
    show.rows[0] = std::move(a);
    show.rows[1] = std::move(b);
    show.rows[2] = std::move(c);
    show.ms = ms;
    show.ids[0] = i0;
    show.ids[1] = i1;
    show.ids[2] = i2;
    return show;
}

struct Case {
    const char* what;
    int32_t t, a, b, ms;
    const char* action;
    int64_t value;
    int64_t moneyType;
    // When this is false, expected is not looked at and stays {}.
    bool shown;
    MessageShow expected;
};

class MessageCases : public ::testing::TestWithParam<Case> {};

TEST_P(MessageCases, ShowsTheRowsOfItsCase)
{
    const Case& c = GetParam();
    const auto show = DecideMessageShow(c.t, c.a, c.b, c.ms, c.action, c.value, Context(c.moneyType));
    // This has to be the fatal form: on a mismatch the test must end here, before an empty
    // optional is dereferenced below.
    ASSERT_EQ(show.has_value(), c.shown) << c.what;
    if (c.shown) {
        // The three texts are streamed so that a failure can be read without a printer for
        // MessageShow.
        EXPECT_EQ(*show, c.expected) << c.what << ": " << show->rows[0] << "|" << show->rows[1] << "|"
                                     << show->rows[2];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageCases,
    ::testing::Values(
        Case{"title value 0", -2, 5, 6, 1000, "X", 0, 2006, false, {}},
        Case{"title value", -2, 5, 6, 1000, "X", 42, 2006, true, Rows("42", "", "", 1000, 0, 5, 6)},
        Case{"wins exit", 204, -2, 1011, 8000, "SACalculateWinsExit", 500, 2006, false, {}},
        Case{"pay-in after a coin", 763, -2, 1540, 3500, "OnPayInCompleted", 500, 3004, false, {}},
        Case{"payout after the last coin type", 764, -2, 2, 3500, "OnPayOutCompleted", 500, 3014, false, {}},
        Case{"pay-in after a bill", 763, -2, 1540, 3500, "OnPayInCompleted", 500, 2006, true,
             Rows("You have received", "5.00 EUR", "", 3500, 0, 0, 0)},
        Case{"payout of 0 shows the amount", 764, -2, 2, 3500, "OnPayOutCompleted", 0, 2006, true,
             Rows("", "0.00 EUR", "", 3500, 0, 0, 0)},
        Case{"pay-in value as unsigned 32 bits", 763, -2, 1540, 3500, "OnPayInCompleted", -1, 2006, true,
             Rows("You have received", "42949672.95 EUR", "", 3500, 0, 0, 0)},
        Case{"bets closed whatever the value", 0, -2, 0, 5000, "SACloseBetsEnter", 0, 2006, true,
             Rows("", "BETS ARE CLOSED", "", 5000, 0, 0, 0)},
        Case{"line 1 value 0", 7, -2, 8, 1000, "Other", 0, 2006, false, {}},
        Case{"line 1 value", 7, -2, 8, 1000, "Other", 12, 2006, true, Rows("", "12", "", 1000, 7, 0, -2)},
        Case{"pay error without amount", 1539, 1540, -2, 4000, "OnErrorPayOUT", 0, 2006, true,
             Rows("", "", "Unknown Amount", 4000, 1539, 1540, 0)},
        Case{"pay error amount without sign", 1539, 1540, -2, 4000, "OnErrorPayIN", 250, 2006, true,
             Rows("", "", "2.50", 4000, 1539, 1540, 0)},
        Case{"stake raised: the minimum as money", -1, 2361, -2, 3000, "ClientBetRaisedToMinimum", 300, 2006, true,
             Rows("", "", "3.00 EUR", 3000, -1, 2361, 0)},
        Case{"stake raised without a minimum", -1, 2361, -2, 3000, "ClientBetRaisedToMinimum", 0, 2006, false, {}},
        Case{"bets given back: the amount as money", -1, 2362, -2, 6000, "ClientBetsGivenBack", 1250, 2006, true,
             Rows("", "", "12.50 EUR", 6000, -1, 2362, 0)},
        Case{"ticket refused by the host", -1, 2363, -2, 5000, "TicketInRefused", sasticket::RefusalByHost(0x84), 2006,
             true, Rows("", "", "TICKET ALREADY REDEEMED", 5000, -1, 2363, 0)},
        Case{"ticket refused by the station", -1, 2363, -2, 5000, "TicketInRefused",
             sasticket::RefusalByStation(0x87), 2006, true,
             Rows("", "", sasticket::MachineStatusText(0x87), 5000, -1, 2363, 0)},
        Case{"ticket refused for an unknown reason", -1, 2363, -2, 5000, "TicketInRefused",
             sasticket::RefusalByHost(0x7E), 2006, true, Rows("", "", "UNABLE TO VALIDATE", 5000, -1, 2363, 0)},
        Case{"cash-out refused: the printer's reason", -1, 2364, -2, 6000, "CashOutRefused", 1, 2006, true,
             Rows("", "", "Ticket printer: paper out", 6000, -1, 2364, 0)},
        Case{"cash-out refused: the ticket has no number from the host", -1, 2364, -2, 6000, "CashOutRefused", 6,
             2006, true, Rows("", "", "Ticket: no number from the host yet", 6000, -1, 2364, 0)},
        Case{"cash-out refused: an unknown fault reads not ready", -1, 2364, -2, 6000, "CashOutRefused", 9, 2006,
             true, Rows("", "", "Ticket printer not ready", 6000, -1, 2364, 0)},
        Case{"a ticket owed: the amount and why it waits", -1, -2, -1, 6000, "TicketOwed",
             sasticket::OwedNotice(400, 2), 2006, true,
             Rows("", "A ticket is owed to you: 4.00 EUR", "Ticket printer: paper jam", 6000, 0, 0, 0)},
        Case{"nothing owed", -1, -2, -1, 6000, "TicketOwed", 0, 2006, false, {}},
        Case{"line 2 value 0", 7, 8, -2, 1000, "Other", 0, 2006, false, {}},
        Case{"line 2 value", 7, 8, -2, 1000, "Other", 9, 2006, true, Rows("", "", "9", 1000, 7, 8, 0)},
        Case{"no value row", 780, 1532, 788, 2000, "SAOnOnlineSystemCommunicationError", 0, 2006, true,
             Rows("", "", "", 2000, 780, 1532, 788)}));

TEST(MessageRecords, CoinMoneyTypesAreTheEvenOnesFrom3000To3014)
{
    // The loop starts ten below the range and ends six above it, so the nearest even neighbours
    // 2998 and 3016 are tried as well as the odd numbers in between.
    for (int64_t type = 2990; type <= 3020; ++type)
        EXPECT_EQ(station::IsCoinMoneyType(type), type >= 3000 && type <= 3014 && type % 2 == 0) << type;
}

TEST(PopupRecords, IdsOnlyOrTheValueInTheTitle)
{
    // Without a -2 the popup needs no value: 0 is accepted and the three ids come back unchanged.
    const auto plain = DecidePopupShow(-1, 221, -1, 3500, 0);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, Rows("", "", "", 3500, -1, 221, -1));
    EXPECT_FALSE(DecidePopupShow(-1, -2, -1, 500, 0).has_value());
    const auto valued = DecidePopupShow(-1, -2, 3, 500, 77);
    ASSERT_TRUE(valued.has_value());
    EXPECT_EQ(*valued, Rows("77", "", "", 500, 0, -2, 3));
}

} // namespace
