// The ledger base: bets moved between the credit and the table by kind, commit, restore and the
// win pay-in with its results, against a recording concrete ledger.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/game/GameTestApp.h"
#include "support/game/RecordingBalanceManager.h"

using credit::CreditArray;
using stationtest::RecordingBalanceManager;
using Calls = std::vector<std::string>;

namespace {

// The order is non-restricted, restricted, cashable, and the further kinds are 0. It is not the
// order in which bets use the credit: CA(3, 5, 10) gives its 5 restricted first, then the 3, then
// the 10.
CreditArray CA(int64_t nr, int64_t r = 0, int64_t c = 0) { return CreditArray::Of(nr, r, c); }

// ---------------------------------------------------------------- bets on the table

struct MoveCase {
    // Also the text shown when the case fails, through PrintTo below.
    const char* what;
    CreditArray credits;
    CreditArray tableBefore;
    bool add;   // AddBet, else RemoveBet
    int64_t amount;
    bool kiosk;
    // The part of the amount that could not be moved. Anything but 0 means that nothing was moved
    // at all: 19 asked of 18 available leaves 1, and the table stays as it was.
    int64_t remainder;
    CreditArray tableAfter;
};

// GoogleTest finds this overload by the type of its argument and uses it instead of dumping the
// bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.what; }

// One run for each MoveCase, each with a ledger of its own, so the cases cannot influence each
// other.
class BetMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(BetMoves, SplitByKindOrChangeNothing)
{
    const MoveCase& c = GetParam();
    RecordingBalanceManager ledger;
    ledger.SetCredits(c.credits);
    // GetBets(true) hands out the table itself and not a copy, which lets the test lay bets
    // directly without going through AddBet.
    ledger.GetBets(true) = c.tableBefore;
    const int64_t remainder = c.add ? ledger.AddBet(c.amount, c.kiosk) : ledger.RemoveBet(c.amount);
    EXPECT_EQ(remainder, c.remainder);
    EXPECT_EQ(ledger.GetBets(true), c.tableAfter) << ledger.GetBets(true).ToString();
    EXPECT_EQ(ledger.GetCredits(), c.credits) << "the credits themselves never change";
    // Available is plainly credits minus table, without a floor at 0. In the kiosk case (0, 2, 0)
    // less (0, 2, 5) leaves -5 cashable.
    EXPECT_EQ(ledger.GetAvailableCredits(), c.credits - c.tableAfter);
}

// Removal runs in the opposite order to betting. Taking 4 from a table of (3, 5, 1) uses the 1
// cashable and 3 non-restricted and leaves (0, 5, 0). The cases are numbered for their names
// because GoogleTest allows no spaces or commas there.
INSTANTIATE_TEST_SUITE_P(
    Table, BetMoves,
    ::testing::Values(
        MoveCase{"restricted first, then non-restricted, then cashable", CA(3, 5, 10), CA(0), true, 9, false, 0,
                 CA(3, 5, 1)},
        MoveCase{"only what is available counts", CA(3, 5, 10), CA(3, 5, 1), true, 9, false, 0, CA(3, 5, 10)},
        MoveCase{"more than available changes nothing", CA(3, 5, 10), CA(0), true, 19, false, 1, CA(0)},
        MoveCase{"kiosk bets without credit go on cashable", CA(0, 2, 0), CA(0), true, 7, true, 0, CA(0, 2, 5)},
        MoveCase{"cashable back first, then non-restricted", CA(3, 5, 10), CA(3, 5, 1), false, 4, false, 0,
                 CA(0, 5, 0)},
        MoveCase{"restricted comes back last", CA(3, 5, 10), CA(3, 5, 1), false, 9, false, 0, CA(0)},
        MoveCase{"more than on the table changes nothing", CA(3, 5, 10), CA(3, 5, 1), false, 10, false, 1,
                 CA(3, 5, 1)}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(BalanceKiosk, KioskModePlaysWithTicketsNotCredit)
{
    stationtest::GameTestApp app;
    // The parameter is set before the ledger is built, here and again below, where a second ledger
    // is made for the other mode.
    app.SetParam("KIOSK_MODE", "1");
    RecordingBalanceManager ledger;
    ASSERT_TRUE(ledger.IsKioskMode());
    ledger.SetCredits(CA(4, 4, 4));
    EXPECT_EQ(ledger.GetCredits(), CA(0, 0, TBalanceManager::kKioskCredit)) << "the stored credits are ignored";
    // The whole bet lands on cashable, the one kind that holds kiosk credit.
    EXPECT_EQ(ledger.AddBet(50), 0);
    EXPECT_EQ(ledger.GetBets(true), CA(0, 0, 50));

    app.SetParam("KIOSK_MODE", "0");
    RecordingBalanceManager normal;
    EXPECT_FALSE(normal.IsKioskMode());
    normal.SetCredits(CA(4, 4, 4));
    EXPECT_EQ(normal.GetCredits(), CA(4, 4, 4));
}

// ---------------------------------------------------------------- commit and restore

TEST(BalanceRound, CommitTakesTheTableAndRefusesWhileARoundIsOpen)
{
    RecordingBalanceManager ledger;
    ledger.SetCredits(CA(3, 5, 10));
    ASSERT_EQ(ledger.AddBet(9), 0);

    // An active id of 0 means that no round is open, so 0 cannot be the id of a round to commit.
    EXPECT_FALSE(ledger.CommitBets("Raravize", 0)) << "round 0";
    EXPECT_EQ(ledger.GetActiveRoundId(), 0u);
    EXPECT_TRUE(ledger.Calls().empty());

    EXPECT_TRUE(ledger.CommitBets("Raravize", 42));
    // The concrete ledger receives the bets split by kind. The last three numbers are the further
    // kinds, which AddBet leaves at 0.
    EXPECT_EQ(ledger.Calls(), (Calls{"commit Raravize 42 (3, 5, 1, 0, 0, 0)"}));
    EXPECT_EQ(ledger.GetActiveRoundId(), 42u);
    EXPECT_EQ(ledger.GetCommittedBets(), CA(3, 5, 1));
    EXPECT_TRUE(ledger.GetBets(true).IsZero()) << "the ledger clears the table on success";

    ledger.ClearCalls();
    // Fills the table again, so that the refusal below comes from the open round and not from an
    // empty table.
    ASSERT_EQ(ledger.AddBet(2), 0);
    EXPECT_FALSE(ledger.CommitBets("Raravize", 43)) << "a round is open";
    // The refusal happens before the concrete ledger is asked, and the round already open keeps
    // its id and its bets.
    EXPECT_TRUE(ledger.Calls().empty());
    EXPECT_EQ(ledger.GetActiveRoundId(), 42u);
    EXPECT_EQ(ledger.GetCommittedBets(), CA(3, 5, 1));
}

TEST(BalanceRound, AFailedCommitKeepsTheRoundOpenWithNothingCommitted)
{
    RecordingBalanceManager ledger;
    ledger.SetCredits(CA(0, 0, 10));
    ASSERT_EQ(ledger.AddBet(4), 0);
    ledger.commitResult = false;
    EXPECT_FALSE(ledger.CommitBets("Raravize", 7));
    // The id is taken even though the commit failed. That is what blocks a second attempt for the
    // same round, so a caller has to close or reset the round before it can bet again.
    EXPECT_EQ(ledger.GetActiveRoundId(), 7u);
    EXPECT_TRUE(ledger.GetCommittedBets().IsZero());
    EXPECT_EQ(ledger.GetBets(true), CA(0, 0, 4)) << "the bets stay on the table";
    EXPECT_FALSE(ledger.CommitBets("Raravize", 7)) << "not committed twice";
    // The round is closed by its (empty) pay-in, without booking a win.
    ledger.ClearCalls();
    // A pay-in of 0 is accepted with nothing committed and closes the round. A real win in the
    // same position is refused with -4, as the pay-in cases below show.
    EXPECT_EQ(ledger.WinCreditsPayin("Raravize", 0, 7), TBalanceManager::WIN_PAID);
    EXPECT_EQ(ledger.Calls(), (Calls{"paid 0"}));
    EXPECT_EQ(ledger.GetActiveRoundId(), 0u);
}

TEST(BalanceRound, RestoreRoundOpensOnlyAFreeOrTheSameRound)
{
    RecordingBalanceManager ledger;
    // Opens the round directly, without a table or a commit call, as is needed when the bets were
    // taken earlier.
    ledger.RestoreRound(5, CA(0, 0, 20));
    EXPECT_EQ(ledger.GetActiveRoundId(), 5u);
    EXPECT_EQ(ledger.GetCommittedBets(), CA(0, 0, 20));

    ledger.RestoreRound(6, CA(0, 0, 1));   // another round is open
    ledger.RestoreRound(5, CA(0, 0, 1));   // other bets
    ledger.RestoreRound(5, CA(0, 0, 20));  // the same again
    EXPECT_EQ(ledger.GetActiveRoundId(), 5u);
    EXPECT_EQ(ledger.GetCommittedBets(), CA(0, 0, 20));
    EXPECT_TRUE(ledger.Calls().empty()) << "restoring a round books nothing";
}

TEST(BalanceRound, RestoreBetsGivesTheCommittedBetsBackAndClosesTheRound)
{
    RecordingBalanceManager ledger;
    // With no committed bets there is nothing to give back, and the concrete ledger is not asked.
    EXPECT_FALSE(ledger.RestoreBets(100, CA(0, 0, 20))) << "nothing committed";
    EXPECT_TRUE(ledger.Calls().empty());

    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        ledger.ClearCalls();
        ledger.restoreResult = answer;
        // The first pass closed the round, so it has to be opened again. If it were still open,
        // the second pass would not start from a known state.
        ledger.RestoreRound(5, CA(1, 0, 20));
        // The result is passed on from the concrete ledger, but it does not decide whether the
        // round closes. A caller that gets false cannot try again, since the committed bets are
        // gone by then.
        EXPECT_EQ(ledger.RestoreBets(100, CA(1, 0, 20)), answer);
        EXPECT_EQ(ledger.Calls(), (Calls{"restore (1, 0, 20, 0, 0, 0) 100 (1, 0, 20, 0, 0, 0)"}));
        EXPECT_EQ(ledger.GetActiveRoundId(), 0u) << "closed whatever the answer";
        EXPECT_TRUE(ledger.GetCommittedBets().IsZero());
    }
}

// ---------------------------------------------------------------- win pay-in

struct WinCase {
    // Text that names the case in a failure message.
    const char* what;
    uint64_t activeRound;   // 0: none
    int64_t committed;      // cashable committed bets of the active round
    const char* name;
    int64_t amount;
    uint64_t roundId;
    // Compared with the amount: if the ledger credits 300 of 360, the pay-in reports -3 and the
    // round stays open.
    int64_t credited;       // what the concrete ledger credits
    // 0 is paid, -1 no round open, -2 another round is open, -3 credited less than asked, -4 no
    // committed bets to pay on, -5 a negative amount.
    int64_t result;
    Calls calls;
    uint64_t roundAfter;
};

void PrintTo(const WinCase& c, std::ostream* os) { *os << c.what; }

class WinPayin : public ::testing::TestWithParam<WinCase> {};

TEST_P(WinPayin, PaysOnlyTheOpenRoundAndClosesItWhenPaid)
{
    const WinCase& c = GetParam();
    RecordingBalanceManager ledger;
    // RestoreRound books nothing, so the recorded calls contain only what the pay-in does.
    if (c.activeRound)
        ledger.RestoreRound(c.activeRound, CA(0, 0, c.committed));
    const int64_t credited = c.credited;
    // Replaces the ledger's answer with a fixed figure, whatever amount it is asked to credit.
    ledger.credit = [credited](int64_t) { return credited; };

    EXPECT_EQ(ledger.WinCreditsPayin(c.name, c.amount, c.roundId), c.result);
    EXPECT_EQ(ledger.Calls(), c.calls);
    EXPECT_EQ(ledger.GetActiveRoundId(), c.roundAfter);
    // The committed bets live as long as the round: they are zero once it is closed, or when there
    // were none to begin with.
    EXPECT_EQ(ledger.GetCommittedBets().IsZero(), c.roundAfter == 0 || c.committed == 0);
}

// The name decides the rules. "Raravize" needs the open round and its bets, and books no win for
// 0. "Jackpot Win" and "External Bonus" need neither, book even an amount of 0 and leave an open
// round untouched. A pay-in without a round id still needs committed bets, but gives no paid line
// and does not close the round.
INSTANTIATE_TEST_SUITE_P(
    Table, WinPayin,
    ::testing::Values(
        WinCase{"win of the open round", 42, 10, "Raravize", 360, 42, 360, 0, {"win Raravize 360 42", "paid 360"}, 0},
        WinCase{"lost round closes without booking", 42, 10, "Raravize", 0, 42, 0, 0, {"paid 0"}, 0},
        WinCase{"ledger credits less", 42, 10, "Raravize", 360, 42, 300, -3, {"win Raravize 360 42", "paid 360"}, 42},
        WinCase{"no round open", 0, 0, "Raravize", 360, 42, 360, -1, {}, 0},
        WinCase{"another round", 42, 10, "Raravize", 360, 43, 360, -2, {}, 42},
        WinCase{"nothing committed", 42, 0, "Raravize", 360, 42, 360, -4, {"paid 360"}, 42},
        WinCase{"no round id, no round", 0, 0, "Raravize", 360, 0, 360, -4, {}, 0},
        WinCase{"no round id pays the open round but keeps it", 42, 10, "Raravize", 360, 0, 360, 0,
                {"win Raravize 360 42"}, 42},
        WinCase{"jackpot needs no bets", 0, 0, "Jackpot Win", 500, 0, 500, 0, {"win Jackpot Win 500 0"}, 0},
        WinCase{"jackpot leaves the open round alone", 42, 10, "Jackpot Win", 500, 42, 500, 0,
                {"win Jackpot Win 500 42"}, 42},
        WinCase{"external bonus of nothing still books", 0, 0, "External Bonus", 0, 0, 0, 0,
                {"win External Bonus 0 0"}, 0},
        WinCase{"names are whole and case sensitive", 0, 0, "jackpot win", 500, 0, 500, -4, {}, 0},
        // A win the board could not compute (an unknown number) is an error, not a paid round.
        WinCase{"invalid win keeps the round open", 42, 10, "Raravize", -1, 42, -1, -5, {}, 42},
        WinCase{"invalid special win", 0, 0, "Jackpot Win", -1, 0, -1, -5, {}, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(BalanceRound, ResetClosesWithoutBooking)
{
    RecordingBalanceManager ledger;
    ledger.RestoreRound(9, CA(0, 0, 3));
    // Unlike a pay-in of 0, which closes the round with a "paid 0" call, the reset leaves no trace
    // in the ledger's calls.
    ledger.ResetRound();
    EXPECT_EQ(ledger.GetActiveRoundId(), 0u);
    EXPECT_TRUE(ledger.GetCommittedBets().IsZero());
    EXPECT_TRUE(ledger.Calls().empty());
}

} // namespace
