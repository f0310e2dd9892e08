// Bet placement: the chain of checks every amount passes on its way to a cell (locks, bets open,
// credit, cell minimum and maximum, whole virtual credits, the bets module, the ledger), the
// eraser and the maximum chip, clearing and moving a cell's bet, and the test driver AutoPlay.
#include "RaravizeClientFixture.h"

#include <SDL.h>

#include "fwk/core/TTimedTaskHandler.h"

namespace clienttest {
namespace {

// Both the ActionLog and the Expand calls that build the expected lists take this one list, so a
// table row that expects an action relies on its name being here.
const std::vector<std::string> kWatched = {
    "ClientLockOnNoneGiven",  "ClientBetsDeniedNoneGiven", "ClientNotEnoughCreditNoneGiven",
    "ClientBetsLimitedMIN",   "ClientBetsLimitedMAX",      "ClientBetsLimited",
    "ClientClearBet",         "ClientClearEmptyBet",       "PlayboardLockOnNoneGiven",
    "ClientOnChipValueChange", "ClientBetRaisedToMinimum"};

class Placement : public ClientTest {
public:
    // The log attaches only after LoadClient, so what the client posts while loading never reaches
    // a test's first Drain.
    void SetUp() override
    {
        ClientTest::SetUp();
        LoadClient();
        log = std::make_unique<stationtest::ActionLog>(*app, kWatched);
    }
    // The log was built on *app, so it goes before the base tears the application down.
    void TearDown() override
    {
        log.reset();
        ClientTest::TearDown();
    }
    // A fresh round: empty board and table, bets open, no lock, no limits.
    void Fresh()
    {
        // Board and ledger are emptied together because the tests compare the two totals. It also
        // has to come before a test sets the coefficient, which is refused while bets are on the
        // table.
        bets->ClearBets();
        ledger->ClearTableBets();
        client->GetLocks().SetLockMask(0);
        // Closing first makes OpenBets start from closed bets, whatever the case before left
        // behind.
        client->CloseBetsUnlessKiosk();
        OpenBets();
        NoLimits();
        // Last, so that actions posted by the steps above are not counted for the case that
        // follows.
        Drain();
    }
    // Sorted, so comparisons do not depend on the order in which the actions were posted.
    std::vector<std::string> Drain() { return Sorted(log->DrainNames()); }

    std::unique_ptr<stationtest::ActionLog> log;
};

struct AddCase {
    const char* name;
    // Runs on a fresh, open board with the coefficient at 1. No Drain follows it, so a setup that
    // posts watched actions has to drain them itself.
    std::function<void(Placement&)> setup;
    Cell cell;
    int64_t amount;
    // What Add returns: -40 for a lock, -10 for closed bets, -20 for credit, -1 for the cell's
    // limits. A 0 does not prove a bet was placed: amount 0 and a cell outside the board return it
    // too.
    int code;
    std::vector<std::string> posted;
    int64_t placed;   // what the cell gained, and the table with it
};

TEST_F(Placement, AddBetDecisionTable)
{
    const Cell s17 = Straight(17);
    // The amount is captured by value because the returned setup runs long after this call has
    // ended. It goes in as the third kind of credit, the cashable one.
    auto credits = [](int64_t c) { return [c](Placement& t) { t.Credits(0, 0, c); }; };
    const AddCase cases[] = {
        {"a station lock", [](Placement& t) { t.Credits(0, 0, 100); t.client->GetLocks().Lock(TAnyGameClient::LOCK_GENERAL); },
         s17, 10, -40, {"ClientLockOnNoneGiven"}, 0},
        {"bets closed", [](Placement& t) { t.Credits(0, 0, 100); t.client->CloseBetsUnlessKiosk(); },
         s17, 10, -10, {"ClientBetsDeniedNoneGiven"}, 0},
        {"no credit", credits(0), s17, 10, -20, {"ClientNotEnoughCreditNoneGiven"}, 0},
        {"amount 0", credits(100), s17, 0, 0, {}, 0},
        {"a cell outside the board", credits(100), {26, 3}, 10, 0, {}, 0},
        {"plain", credits(100), s17, 10, 0, {}, 10},
        {"raised to the cell minimum", [](Placement& t) { t.Credits(0, 0, 100); t.Stake().SetMinimal(BT_STRAIGHT_UP, 5); },
         s17, 2, 0, {"ClientBetRaisedToMinimum"}, 5},
        {"at the cell minimum already: nothing to tell",
         [](Placement& t) { t.Credits(0, 0, 100); t.Stake().SetMinimal(BT_STRAIGHT_UP, 5); },
         s17, 5, 0, {}, 5},
        {"cut to the credit", credits(3), s17, 10, 0, {}, 3},
        {"below the minimum after the cut, with other bets on the table",
         [](Placement& t) {
             // Of 13 credits red takes 10 and leaves 3. The 10 asked for is cut to 3, which is
             // under the minimum of 5, so the bet is refused instead of being raised.
             t.Credits(0, 0, 13);
             ASSERT_EQ(t.Add(kRed, 10), 0);
             t.Stake().SetMinimal(BT_STRAIGHT_UP, 5);
             t.Drain();
         },
         s17, 10, -1, {"ClientBetsLimitedMIN", "ClientBetsLimited"}, 0},
        {"cut to the cell maximum", [](Placement& t) { t.Credits(0, 0, 100); t.Stake().SetLimit(BT_STRAIGHT_UP, 50); },
         s17, 80, 0, {}, 50},
        {"the cell is full",
         [](Placement& t) {
             t.Credits(0, 0, 100);
             // The first bet uses up the whole limit of 50, so the 10 that follow have no room at
             // all and are refused, where 80 on an empty cell are merely cut to 50.
             t.Stake().SetLimit(BT_STRAIGHT_UP, 50);
             ASSERT_EQ(t.Add(Straight(17), 50), 0);
             t.Drain();
         },
         s17, 10, -1, {"ClientBetsLimitedMAX", "ClientBetsLimited"}, 0},
        {"not a whole number of virtual credits",
         [](Placement& t) { t.Credits(0, 0, 100); ASSERT_TRUE(t.client->SetVirtualCreditCoefficient(5)); t.Drain(); },
         s17, 7, -20, {"ClientNotEnoughCreditNoneGiven"}, 0},
        {"the ledger refuses: credit only of a kind bets are not taken from",
         [](Placement& t) { t.ledger->SetCredits(CreditArray::Of(0, 0, 0, 100)); },
         s17, 10, -20, {"ClientNotEnoughCreditNoneGiven"}, 0},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // One row leaves the coefficient at 5, so each row starts again from 1. This succeeds only
        // because Fresh has just taken the bets off the table.
        ASSERT_TRUE(client->SetVirtualCreditCoefficient(1));
        Drain();
        c.setup(*this);
        // Cell and table are measured as differences, since a setup may have placed bets already:
        // in the full-cell row the cell holds 50 before and after, a gain of 0.
        const int64_t before = client->GetBetAt(c.cell.x, c.cell.y);
        const int64_t tableBefore = ledger->GetBets(true).Sum();
        BoardCalls();
        // Drops the board calls a setup's own bets caused, leaving those of the Add below.
        board->ClearCalls();
        EXPECT_EQ(Add(c.cell, c.amount), c.code);
        EXPECT_EQ(Drain(), Expand(kWatched, c.posted));
        EXPECT_EQ(client->GetBetAt(c.cell.x, c.cell.y) - before, c.placed);
        EXPECT_EQ(ledger->GetBets(true).Sum() - tableBefore, c.placed) << "the table holds what the board holds";
        const auto calls = BoardCalls();
        if (c.placed > 0) {
            // The board is told the cell's new total, not the amount added, and is told once.
            EXPECT_EQ(calls, (std::vector<std::string>{"chip " + std::to_string(c.cell.x) + " " +
                                                      std::to_string(c.cell.y) + " " + std::to_string(before + c.placed)}));
        } else {
            // The message is evaluated only when the check fails, so front() is not called on an
            // empty vector.
            EXPECT_TRUE(calls.empty()) << calls.front();
        }
    }
}

TEST_F(Placement, AMinimumTheCreditCannotReachIsWaivedOnAnEmptyTableOnlyWhenSet)
{
    // The setting is read at load: a second client on the same station reads it switched on.
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignore the minimum" : "keep the minimum");
        if (ignore) {
            // The base SetUp is called here, not this fixture's, because the parameter has to be
            // set between the creation of the application and LoadClient. The log is then rebuilt
            // by hand on the new application.
            TearDown();
            ClientTest::SetUp();
            app->SetParam("IGNORE_MINIMAL_BET_IF_NO_BALANCE", "1");
            LoadClient();
            log = std::make_unique<stationtest::ActionLog>(*app, kWatched);
        }
        Fresh();
        Credits(0, 0, 3);
        Stake().SetMinimal(BT_STRAIGHT_UP, 5);
        const int code = Add(Straight(9), 2);
        EXPECT_EQ(code, ignore ? 0 : -1);
        // With the minimum waived the cell gets 3, the whole credit, and not the 2 asked for: the
        // amount is still raised towards 5 and then cut to what is there.
        EXPECT_EQ(client->GetBetAt(Straight(9).x, Straight(9).y), ignore ? 3 : 0);
        // The next bet meets the minimum check again.
        Credits(0, 0, 9);
        EXPECT_EQ(Add(Straight(10), 2), 0) << "raised to the minimum of 5";
        EXPECT_EQ(client->GetBetAt(Straight(10).x, Straight(10).y), 5);
    }
}

TEST_F(Placement, EraserAndMaximumChip)
{
    Fresh();
    // The second value, 2, is the chip the eraser falls back to below, and so the amount of the
    // next bet.
    Stake().chipValues = {1, 2, 5, 10, 25, 100};
    const Cell s4 = Straight(4);

    // The eraser on an empty table brings back the second chip and places nothing.
    client->SetChipValue(0);
    client->ClearSounds();
    board->ClearCalls();
    Credits(0, 0, 1000);
    EXPECT_EQ(client->PlaceBet(s4.x, s4.y), 0);
    EXPECT_EQ(client->GetChipValue(), 2);
    EXPECT_EQ(client->GetBetAt(s4.x, s4.y), 0);
    EXPECT_EQ(BoardCalls(), (std::vector<std::string>{"erase mode 0"}));
    EXPECT_EQ(client->Sounds(), (std::vector<std::string>{"chip_select.wav"}));

    // With bets on the table it clears the touched cell and gives the credit back.
    ASSERT_EQ(client->PlaceBet(s4.x, s4.y), 0);
    ASSERT_EQ(client->GetBetAt(s4.x, s4.y), 2);
    client->SetChipValue(0);
    client->ClearSounds();
    // Returns 1 when a bet was cleared, against 0 above, where the table was empty and only the
    // chip changed back.
    EXPECT_EQ(client->PlaceBet(s4.x, s4.y), 1);
    EXPECT_EQ(client->GetBetAt(s4.x, s4.y), 0);
    EXPECT_EQ(ledger->GetBets(true).Sum(), 0);
    EXPECT_EQ(client->Sounds(), (std::vector<std::string>{"bet_clear_current.wav"}));

    struct MaxCase {
        const char* name;
        int64_t credit, minimum;
        bool otherBet;
        int64_t placed;
        std::vector<std::string> posted;
    };
    // The last row starts with 130 credits: 10 go on red, and the 120 left are under the minimum
    // of 200, so nothing is placed.
    const MaxCase maxCases[] = {
        {"enough credit: the cell maximum", 1000, 0, false, 500, {}},
        {"120 credits: all of it", 120, 0, false, 120, {}},
        {"120 credits below a minimum of 200 beside another bet", 130, 200, true, 0,
         {"ClientBetsLimitedMIN", "ClientBetsLimited"}},
    };
    for (const MaxCase& c : maxCases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Stake().SetLimit(BT_STRAIGHT_UP, 500);
        Credits(0, 0, c.credit);
        if (c.otherBet) {
            ASSERT_EQ(Add(kRed, 10), 0);
        }
        // Set after the bet on red, so that the minimum concerns the maximum chip's bet alone.
        Stake().SetMinimal(BT_STRAIGHT_UP, c.minimum);
        client->SetChipValue(TRaravizeClient::kMaxChip);
        // Removes what the bet on red and the chip change posted; ClientOnChipValueChange is a
        // watched action.
        Drain();
        client->PlaceBet(s4.x, s4.y);
        EXPECT_EQ(client->GetBetAt(s4.x, s4.y), c.placed);
        EXPECT_EQ(Drain(), Expand(kWatched, c.posted));
    }
}

TEST_F(Placement, ClearAndMoveGiveTheCreditBack)
{
    Fresh();
    Credits(0, 40, 60);
    ASSERT_EQ(Add(Straight(8), 50), 0);   // 40 restricted, 10 cashable
    ASSERT_EQ(ledger->GetBets(true), CreditArray::Of(0, 40, 10));
    Drain();

    // Clearing an empty cell also returns 1; only the extra ClientClearEmptyBet action tells it
    // apart.
    EXPECT_EQ(client->ClearBet(Straight(9).x, Straight(9).y), 1) << "an empty cell";
    EXPECT_EQ(Drain(), Expand(kWatched, {"ClientClearBet", "ClientClearEmptyBet"}));
    EXPECT_EQ(client->GetCursorX(), -1);

    EXPECT_EQ(client->MoveBet(Straight(8).x, Straight(8).y, kSplit7And8.x, kSplit7And8.y), 0);
    EXPECT_EQ(client->GetBetAt(Straight(8).x, Straight(8).y), 0);
    EXPECT_EQ(client->GetBetAt(kSplit7And8.x, kSplit7And8.y), 50);
    EXPECT_EQ(ledger->GetBets(true).Sum(), 50);
    EXPECT_EQ(client->MoveBet(Straight(8).x, Straight(8).y, kRed.x, kRed.y), -1) << "nothing to move";

    // A target that refuses leaves the bet cleared from the source and the credit back.
    Stake().SetLimit(BT_STRAIGHT_UP, 20);
    // No amount fits these limits: the 50 are over the maximum of 20, and 20 is under the minimum
    // of 30. MoveBet still returns 0, so its result does not tell a caller that the bet landed.
    Stake().SetMinimal(BT_STRAIGHT_UP, 30);
    EXPECT_EQ(client->MoveBet(kSplit7And8.x, kSplit7And8.y, Straight(3).x, Straight(3).y), 0);
    EXPECT_EQ(bets->GetTotalBet(), 0);
    EXPECT_EQ(ledger->GetBets(true).Sum(), 0);
    // The credit returns to the kinds it came from, 40 restricted and 60 cashable, not just as a
    // sum of 100.
    EXPECT_EQ(ledger->GetAvailableCredits(), CreditArray::Of(0, 40, 60));
}

TEST_F(Placement, AChipKeepsItsVirtualValueWhenTheCoefficientChanges)
{
    Fresh();
    client->SetChipValue(10);
    ASSERT_EQ(client->GetChipCredits(), 10u);
    ASSERT_TRUE(client->SetVirtualCreditCoefficient(5));
    EXPECT_EQ(client->GetChipValue(), 10);
    // The chip stays at 10 virtual credits, so its worth in credits follows the coefficient: 10 x
    // 5 = 50.
    EXPECT_EQ(client->GetChipCredits(), 50u);

    // Refused coefficients are not stored: below 1, or with bets on the table.
    Credits(0, 0, 100);
    // 10 credits are 2 whole virtual credits at a coefficient of 5; an amount such as 7 would be
    // refused.
    ASSERT_EQ(Add(kRed, 10), 0);
    // 2 is a valid coefficient, so the bet on red is what refuses it. Afterwards 50 credits still
    // convert to 10, by the old 5.
    for (const int32_t refused : {0, -3, 2}) {
        EXPECT_FALSE(client->SetVirtualCreditCoefficient(refused)) << refused;
        EXPECT_EQ(client->GetVirtualCreditCoefficient(), 5) << refused;
        EXPECT_EQ(client->GetChipCredits(), 50u) << refused;
        EXPECT_EQ(client->ToVirtualCredits(50), 10) << refused;
    }
}

// The key events AutoPlay pushes come from SDL's queue.
std::vector<std::pair<intptr_t, intptr_t>> TakeKeyEvents()
{
    std::vector<std::pair<intptr_t, intptr_t>> keys;
    SDL_Event e;
    // Polling removes every event, including those that are not key presses, so a call also serves
    // to empty the queue. The two data pointers carry plain numbers, not addresses.
    while (SDL_PollEvent(&e))
        if (e.type == SDL_USEREVENT && e.user.code == TRaravizeClient::kKeyPressedEvent)
            keys.emplace_back(reinterpret_cast<intptr_t>(e.user.data1), reinterpret_cast<intptr_t>(e.user.data2));
    return keys;
}

TEST_F(Placement, AutoPlayPressesKeysOnlyWhileBetsMayBePlaced)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    TakeKeyEvents();
    Fresh();
    client->GetLocks().Lock(TAnyGameClient::LOCK_GENERAL);
    client->AutoPlay();
    EXPECT_TRUE(TakeKeyEvents().empty()) << "locked";
    // The lock is lifted before bets are closed, so that closed bets alone hold AutoPlay back in
    // the second check.
    client->GetLocks().SetLockMask(0);
    client->CloseBetsUnlessKiosk();
    client->AutoPlay();
    EXPECT_TRUE(TakeKeyEvents().empty()) << "bets closed";

    OpenBets();
    // The same seed is used twice: the test draws first to learn the column (0 to 25) and the row
    // (0 to 8), then AutoPlay repeats the sequence. This relies on AutoPlay making these its first
    // two draws, column before row.
    srandom(7);
    const long a = random() % 26;
    const long b = random() % 9;
    srandom(7);
    client->AutoPlay();
    const auto keys = TakeKeyEvents();
    // Has to stop the test when empty, since back() below needs an element.
    ASSERT_FALSE(keys.empty());
    // Always last: the board key of column a, row b.
    EXPECT_EQ(keys.back(), (std::pair<intptr_t, intptr_t>{a, b}));
    // Leaves out the last pair, the board key, whose two fields are column and row and may differ.
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        EXPECT_EQ(keys[i].first, keys[i].second) << "a key value travels in both data fields";
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
} // namespace clienttest
