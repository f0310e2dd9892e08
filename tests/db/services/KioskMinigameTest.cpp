// Kiosk tickets and the minigame history of the roulette provider, against the real database.
#include "ServicesFixture.h"

namespace dbservicestest {
namespace {

// Creates kiosk tickets and stores minigame results through TRaravizeDBSrv, then reads the rows
// back to see what really arrived. Create wraps the long ticket call: it fills in the wheel,
// terminal and currency and returns the out-parameters with the result as one Ticket. The keyword
// a first ticket returns is what later tickets pass in to join the same order. Amounts travel as
// decimal text, so their form is checked before any SQL runs.
class KioskTest : public ServicesTest {
protected:
    static TRaravizeDBSrv::KioskAmounts Amounts(const std::string& each)
    {
        TRaravizeDBSrv::KioskAmounts amounts;
        amounts.fill(each);
        return amounts;
    }

    // The start values are ones the service would not hand out, so a field that still has them
    // shows that the call did not write it.
    struct Ticket {
        int result = -99;
        int id = -1;
        std::string keyword = "<unset>";
        std::string status = "<unset>";
    };

    Ticket Create(const std::string& keyword, int skipSpins, int spins, const TRaravizeDBSrv::KioskAmounts& amounts,
                  const std::string& feeShare = "0.500")
    {
        Ticket t;
        t.result = Run<int>(
            [&](TRaravizeDBSrv* p) {
                return p->CreateKioskTicket(keyword, "WHEEL_1", skipSpins, spins, "TERMINAL_K", amounts, "EUR", 3,
                                            feeShare, t.id, t.keyword, t.status);
            },
            -99);
        return t;
    }
};

TEST_F(KioskTest, FirstTicketOpensAnOrderAndFurtherTicketsJoinIt)
{
    TRaravizeDBSrv::KioskAmounts amounts = Amounts("0.000");
    amounts[17] = "36.000";   // a straight bet on 17
    amounts[50] = "36.000";   // the possible win

    // An empty keyword asks for a new order; the service returns the keyword it made up.
    const Ticket first = Create("", 0, 5, amounts);
    ASSERT_EQ(first.result, 0);
    EXPECT_GT(first.id, 0);
    EXPECT_FALSE(first.keyword.empty());
    EXPECT_EQ(first.status, "OPEN");

    const Ticket second = Create(first.keyword, 5, 10, Amounts("1.250"));
    ASSERT_EQ(second.result, 0);
    EXPECT_EQ(second.keyword, first.keyword);
    EXPECT_NE(second.id, first.id);

    EXPECT_EQ(Scalar("select count(*) from KIOSK_TICKETS where ORDER_KEYWORD='" + first.keyword + "'"), 2);
    // The amounts arrive exactly, as decimals.
    EXPECT_EQ(Text("select cast(NUM_WIN_17 as varchar(20)) from KIOSK_TICKETS where TICKET_ID=" +
                   std::to_string(first.id)),
              "36.000");
    // The second ticket has 1.250 in all its amounts, so any amount column would serve here; the
    // trailing zero shows that three decimals are kept.
    EXPECT_EQ(Text("select cast(OUTSIDE_WIN_1 as varchar(20)) from KIOSK_TICKETS where TICKET_ID=" +
                   std::to_string(second.id)),
              "1.250");
}

TEST_F(KioskTest, SkipSpinsBelowOneAreSentAsZeroAndSpinsUnchanged)
{
    // The two numbers are treated differently: -3 skipped spins are stored as 0, while -2 spins
    // are stored as they are.
    const Ticket t = Create("", -3, -2, Amounts("0.000"));
    ASSERT_EQ(t.result, 0);
    EXPECT_EQ(Scalar("select SKIP_SPINS from KIOSK_TICKETS where TICKET_ID=" + std::to_string(t.id)), 0);
    EXPECT_EQ(Scalar("select SPINS from KIOSK_TICKETS where TICKET_ID=" + std::to_string(t.id)), -2);
}

TEST_F(KioskTest, AmountsThatAreNotDecimalNumbersAreRefusedBeforeTheDatabase)
{
    struct Case {
        const char* what;
        std::string amount;
        std::string feeShare;
    };
    const Case cases[] = {
        {"SQL in an amount", "0); delete from KIOSK_TICKETS; --", "0.500"},
        {"an empty amount", "", "0.500"},
        {"an exponent", "1e3", "0.500"},
        {"SQL in the fee share", "0.000", "1,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRaravizeDBSrv::KioskAmounts amounts = Amounts("0.000");
        // A single bad entry among good ones is enough to refuse the ticket. In the last case this
        // amount is valid, so the fee share alone causes the refusal.
        amounts[3] = c.amount;
        const Ticket t = Create("", 0, 1, amounts, c.feeShare);
        // The refusal leaves id and keyword as the caller set them, so they mean nothing unless
        // the result is 0.
        EXPECT_EQ(t.result, -4);
        EXPECT_EQ(t.id, -1);
        EXPECT_EQ(t.keyword, "<unset>");
    }
    EXPECT_EQ(Scalar("select count(*) from KIOSK_TICKETS"), 0);
}

TEST_F(KioskTest, UnknownOrderKeywordIsRefusedByTheProcedure)
{
    // An order keyword no ticket carries: the procedure hands out no ticket for it.
    const Ticket t = Create("NO_SUCH_ORDER", 0, 1, Amounts("0.000"));
    // The call itself succeeded, so the result is 0 even though there is no ticket; a caller has
    // to look at the status as well.
    EXPECT_EQ(t.result, 0);
    EXPECT_EQ(t.status, "UNKNOWN_ORDER");
    EXPECT_EQ(Scalar("select count(*) from KIOSK_TICKETS"), 0);
}

TEST_F(KioskTest, MinigameStoresOnlyResultsWithABetOrAWin)
{
    struct Case {
        int64_t bet;
        int64_t win;
        int64_t rows;   // rows stored for this case
    };
    const Case cases[] = {{0, 0, 0}, {0, 5, 1}, {20, 0, 1}, {20, 40, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bet " << c.bet << " win " << c.win);
        // Counted anew for each case, because the rows of earlier cases stay in the table.
        const int64_t before = Scalar("select count(*) from MINIGAME_HISTORY");
        // The apostrophe would end a quoted SQL literal early, so it only arrives if the text is
        // passed or escaped properly.
        EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->SaveMinigameHistory("TERMINAL_M", 55, c.bet, c.win, "it's red"); },
                           -99),
                  0);
        EXPECT_EQ(Scalar("select count(*) from MINIGAME_HISTORY") - before, c.rows);
    }
    EXPECT_EQ(Text("select first 1 RESULT_DESCRIPTION from MINIGAME_HISTORY"), "it's red");
    // 5 + 0 + 40 = 45: the case without bet and win left no row.
    EXPECT_EQ(Scalar("select sum(WIN_VALUE_CREDITS) from MINIGAME_HISTORY where GAME_ID_ON_RARAVIZE=55"), 45);
}

TEST_F(KioskTest, MinigameInsertFailureIsMinusTwo)
{
    // Longer than the terminal column takes. Bet and win are both 1, so the result is not skipped
    // and the insert is really tried.
    const std::string tooLong(100, 'C');
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->SaveMinigameHistory(tooLong, 1, 1, 1, "x"); }, -99), -2);
}

} // namespace
} // namespace dbservicestest
