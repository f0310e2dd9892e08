// Bets on the whole board: the call bets and fixed groups as data (the cells each places and the
// numbers they cover), the neighbour, wide, complete, finals and magic-ring bets on their worked
// examples, hot and cold numbers from a seeded result history, and undo, repeat, double, memory
// and clearing.
#include "RaravizeClientFixture.h"

#include <set>

#include "fwk/app/TApplication.h"
#include "game/client/TBoardSnapshotHistory.h"

namespace clienttest {
namespace {

using Numbers = std::set<int>;

// Drives the client's bet calls and reads the outcome back from the grid and the ledger. A test
// calls Start once, which picks the wheel, loads the client and calls Fresh, and calls Fresh again
// wherever it needs an empty table. Board scans the grid, while Chips, Covered and StraightNumbers
// are views of that one scan, so they show the table at the moment of the call. Chips and Covered
// are usually checked together, since the same numbers can be reached with different stakes. The
// layout variant lives outside the fixture and outlasts a test, so TearDown puts it back.
class BoardBets : public ClientTest {
public:
    void Start(bool doubleZero)
    {
        // Set before LoadClient, so that the wheel type is already in place when the client loads.
        if (doubleZero)
            app->SetParam("IS_DOUBLE_ZERO", "1");
        LoadClient();
        Fresh();
    }
    void TearDown() override
    {
        // CheckGroups leaves the layout of its last case behind; without this reset the next test
        // would start on it.
        LayoutVariant = 0;
        ClientTest::TearDown();
    }
    // Returns the table to a known state within one test: no bets, no locks, betting open, no
    // limits, ample credit, no cursor. A test that wants a limit, a small credit or another chip
    // has to set it after this call.
    void Fresh()
    {
        ledger->ResetRound();
        bets->ClearBets();
        ledger->ClearTableBets();
        client->GetLocks().SetLockMask(0);
        client->CloseBetsUnlessKiosk();
        OpenBets();
        NoLimits();
        Credits(0, 0, 1000000);
        // With a chip of 1 an amount equals a number of chips, which the default argument of Board
        // and the sum in Chips build on.
        client->SetChipValue(1);
        client->SetCursor(-1, -1);
    }
    // Chips per cell (amount / chip) over the whole grid.
    std::map<std::pair<int, int>, int64_t> Board(int64_t chip = 1)
    {
        std::map<std::pair<int, int>, int64_t> cells;
        // Empty cells are left out of the map, so comparing it with an expected map also proves
        // that no other cell of the 26 by 11 grid holds a bet.
        for (int x = 0; x < 26; ++x)
            for (int y = 0; y < 11; ++y)
                if (const int64_t b = client->GetBetAt(x, y))
                    cells[{x, y}] = b / chip;
        return cells;
    }
    // Adds up amounts, not pieces: at a chip value of 2, five chips give 10.
    int64_t Chips()
    {
        int64_t n = 0;
        for (const auto& [cell, chips] : Board())
            n += chips;
        return n;
    }
    // Builds the union over the occupied cells, so a number reached by several bets appears once.
    // It relies on GetSpot having an entry for each cell that holds a bet.
    Numbers Covered()
    {
        Numbers covered;
        for (const auto& [cell, chips] : Board())
            for (const int n : bets->GetSpot(cell.first, cell.second)->numbers)
                covered.insert(n);
        return covered;
    }
    // The straight-ups on the board, as numbers.
    Numbers StraightNumbers()
    {
        Numbers out;
        // Splits, corners and outside bets are skipped here, so a test that must see them as well
        // also checks Covered or Chips.
        for (const auto& [cell, chips] : Board())
            if (bets->GetBetType(cell.first, cell.second) == BT_STRAIGHT_UP)
                out.insert(TBets::GetSpotNumber(cell.first, cell.second));
        return out;
    }
    // Puts the cursor on the straight-up cell of a number. A failed ASSERT leaves only this
    // helper, and the calling test runs on with the cursor it had before.
    void Cursor(int number)
    {
        int x = -1, y = -1;
        ASSERT_EQ(bets->GetNumberSpot(number, &x, &y), 0);
        client->SetCursor(x, y);
    }
    // The cells placed by op, in placing order, read from the order the board calls came in.
    std::vector<std::pair<int, int>> PlacedOrder(const std::function<void()>& op)
    {
        // Calls made before op are dropped, so the list read afterwards holds only what op caused.
        BoardCalls();
        board->ClearCalls();
        op();
        std::vector<std::pair<int, int>> order;
        for (const std::string& call : BoardCalls()) {
            int x = 0, y = 0;
            long long amount = 0;
            // Calls of other kinds do not match the pattern and are passed over. The amount is a
            // long long because %lld requires exactly that type.
            if (std::sscanf(call.c_str(), "chip %d %d %lld", &x, &y, &amount) == 3)
                order.emplace_back(x, y);
        }
        return order;
    }
};

// One row of a group table. The chips field serves as both the chip count and the ledger sum,
// which agree because Fresh sets the chip to 1; numbers is the union of what the placed cells
// cover.
struct GroupCase {
    const char* name;
    int layout;
    std::function<int(TRaravizeClient&)> bet;
    int64_t chips;
    Numbers numbers;
};

// Runs each case on a fresh table and checks four things: the return value, the stake on the grid,
// the numbers covered and the sum the ledger took. It is a free function, so the fixture members
// it uses must stay public.
void CheckGroups(BoardBets& t, const std::vector<GroupCase>& cases)
{
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case, also for layout 0, because the value of the case before would
        // otherwise carry over.
        LayoutVariant = c.layout;
        t.Fresh();
        EXPECT_EQ(c.bet(*t.client), 0);
        EXPECT_EQ(t.Chips(), c.chips);
        EXPECT_EQ(t.Covered(), c.numbers);
        EXPECT_EQ(t.ledger->GetBets(true).Sum(), c.chips) << "every chip is paid for";
    }
}

// On the single zero wheel kBig, kOrphans and kSeries58 split the numbers 0 to 36 between them
// without overlap: 17 + 8 + 12 = 37. kZero lies wholly inside kBig.
const Numbers kBig = {0, 2, 3, 4, 7, 12, 15, 18, 19, 21, 22, 25, 26, 28, 29, 32, 35};
const Numbers kZero = {0, 3, 12, 15, 26, 32, 35};
const Numbers kOrphans = {1, 6, 9, 14, 17, 20, 31, 34};
const Numbers kSeries58 = {5, 8, 10, 11, 13, 16, 23, 24, 27, 30, 33, 36};
const Numbers kRedSnake = {1, 5, 9, 12, 14, 16, 19, 23, 27, 30, 32, 34};
const Numbers kBlackSnake = {2, 6, 8, 10, 13, 17, 20, 24, 26, 28, 31, 35};
const Numbers kPrison = {1, 2, 3, 7, 8, 9, 13, 14, 15, 19, 20, 21, 25, 26, 27, 31, 32, 33};

TEST_F(BoardBets, GroupsOfTheSingleZeroWheel)
{
    Start(false);
    // The Track calls take a flag: with 1 they stake like the plain call, with 0 they use as many
    // chips as there are numbers. The big series, for example, covers its 17 numbers with 9 chips
    // or with 17.
    CheckGroups(*this, {
        {"big series", 0, [](TRaravizeClient& c) { return c.BigSeries(); }, 9, kBig},
        {"big series on the track", 0, [](TRaravizeClient& c) { return c.BigSeriesTrack(1); }, 9, kBig},
        {"big series on the board", 0, [](TRaravizeClient& c) { return c.BigSeriesTrack(0); }, 17, kBig},
        {"zero game", 0, [](TRaravizeClient& c) { return c.ZeroGame(); }, 4, kZero},
        {"zero game on the track", 0, [](TRaravizeClient& c) { return c.ZeroGameTrack(1); }, 4, kZero},
        {"zero game on the board", 0, [](TRaravizeClient& c) { return c.ZeroGameTrack(0); }, 7, kZero},
        {"orphans", 0, [](TRaravizeClient& c) { return c.Orphans(); }, 5, kOrphans},
        {"orphans on the track", 0, [](TRaravizeClient& c) { return c.OrphansTrack(1); }, 5, kOrphans},
        {"orphans on the board", 0, [](TRaravizeClient& c) { return c.OrphansTrack(0); }, 8, kOrphans},
        {"series 5/8", 0, [](TRaravizeClient& c) { return c.Series58(); }, 6, kSeries58},
        {"series 5/8 on the track", 0, [](TRaravizeClient& c) { return c.Series58Track(1); }, 6, kSeries58},
        {"series 5/8 on the board", 0, [](TRaravizeClient& c) { return c.Series58Track(0); }, 12, kSeries58},
        {"red splits", 0, [](TRaravizeClient& c) { return c.RedSplits(); }, 4, {9, 12, 16, 18, 19, 21, 27, 30}},
        {"black splits", 0, [](TRaravizeClient& c) { return c.BlackSplits(); }, 5, {8, 10, 11, 13, 17, 20, 26, 28, 29, 31}},
        {"additional red left", 0, [](TRaravizeClient& c) { return c.AdditionalRedLeft(); }, 6, {1, 7, 9, 12, 14, 18}},
        {"additional black left", 0, [](TRaravizeClient& c) { return c.AdditionalBlackLeft(); }, 6, {20, 22, 28, 29, 31, 33}},
        {"additional red right", 0, [](TRaravizeClient& c) { return c.AdditionalRedRight(); }, 6, {21, 25, 27, 30, 34, 36}},
        {"additional black right", 0, [](TRaravizeClient& c) { return c.AdditionalBlackRight(); }, 6, {2, 4, 6, 11, 13, 17}},
        {"red snake", 0, [](TRaravizeClient& c) { return c.RedSnake(); }, 12, kRedSnake},
        {"black snake", 0, [](TRaravizeClient& c) { return c.BlackSnake(); }, 12, kBlackSnake},
        {"prison", 0, [](TRaravizeClient& c) { return c.PrisonBets(); }, 18, kPrison},
    });
}

TEST_F(BoardBets, GroupsOfTheDoubleZeroWheel)
{
    Start(true);
    // The three sets split 0 to 37 without overlap, 13 + 13 + 12 = 38, with 37 standing for the
    // double zero. The plain and Track calls swap sets on this wheel: BigSeries covers bigBoard
    // and BigSeriesTrack covers bigTrack, while Series58 and Series58Track do the reverse.
    const Numbers bigBoard = {1, 3, 8, 10, 12, 13, 15, 24, 25, 27, 29, 36, 37};
    const Numbers bigTrack = {0, 2, 4, 7, 9, 11, 14, 16, 23, 26, 28, 30, 35};
    const Numbers orphans = {5, 6, 17, 18, 19, 20, 21, 22, 31, 32, 33, 34};
    // Layouts 2 and 6 change only some plain calls. Layout 2 keeps the numbers of layout 0 but
    // puts one chip on each, so the big series costs 13 instead of 9; layout 6 covers other
    // numbers. The zero game on the track returns 0 although it places nothing, so a return of 0
    // alone does not prove a bet.
    CheckGroups(*this, {
        {"big series", 0, [](TRaravizeClient& c) { return c.BigSeries(); }, 9, bigBoard},
        {"big series, MARLET", 6, [](TRaravizeClient& c) { return c.BigSeries(); }, 11,
         {1, 3, 5, 8, 10, 12, 13, 15, 19, 22, 24, 25, 27, 29, 34, 36, 37}},
        {"big series, PALVIN", 2, [](TRaravizeClient& c) { return c.BigSeries(); }, 13, bigBoard},
        {"big series on the track", 0, [](TRaravizeClient& c) { return c.BigSeriesTrack(1); }, 7, bigTrack},
        {"big series on the board", 0, [](TRaravizeClient& c) { return c.BigSeriesTrack(0); }, 13, bigTrack},
        {"zero game", 0, [](TRaravizeClient& c) { return c.ZeroGame(); }, 5, {1, 10, 13, 24, 27, 36, 37}},
        {"zero game on the track places nothing", 0, [](TRaravizeClient& c) { return c.ZeroGameTrack(1); }, 0, {}},
        {"orphans", 0, [](TRaravizeClient& c) { return c.Orphans(); }, 5, orphans},
        {"orphans, MARLET", 6, [](TRaravizeClient& c) { return c.Orphans(); }, 5, {6, 7, 11, 17, 18, 20, 21, 31, 32}},
        {"orphans, PALVIN", 2, [](TRaravizeClient& c) { return c.Orphans(); }, 12, orphans},
        {"orphans on the track", 0, [](TRaravizeClient& c) { return c.OrphansTrack(1); }, 6, orphans},
        {"orphans on the board", 0, [](TRaravizeClient& c) { return c.OrphansTrack(0); }, 12, orphans},
        {"series 5/8", 0, [](TRaravizeClient& c) { return c.Series58(); }, 10, bigTrack},
        {"series 5/8, MARLET", 6, [](TRaravizeClient& c) { return c.Series58(); }, 10,
         {0, 2, 4, 9, 14, 16, 23, 26, 28, 30, 33, 35}},
        {"series 5/8, PALVIN", 2, [](TRaravizeClient& c) { return c.Series58(); }, 13, bigTrack},
        {"series 5/8 on the track", 0, [](TRaravizeClient& c) { return c.Series58Track(1); }, 7, bigBoard},
        {"series 5/8 on the board", 0, [](TRaravizeClient& c) { return c.Series58Track(0); }, 13, bigBoard},
        {"additional red left", 0, [](TRaravizeClient& c) { return c.AdditionalRedLeft(); }, 6, {12, 16, 18, 19, 21, 23}},
        {"additional black right", 0, [](TRaravizeClient& c) { return c.AdditionalBlackRight(); }, 6, {11, 15, 17, 20, 22, 24}},
    });
}

TEST_F(BoardBets, AGroupPlacesWhatTheCreditCoversAndKeepsIt)
{
    Start(false);
    // The full group costs 5, so a credit of 3 runs out after the third chip. The call then
    // returns a negative value, yet the chips already placed stay on the table.
    Credits(0, 0, 3);
    EXPECT_LT(client->Orphans(), 0);
    EXPECT_EQ(Board(), (std::map<std::pair<int, int>, int64_t>{{{2, 5}, 1}, {{5, 1}, 1}, {{11, 3}, 1}}));
    EXPECT_EQ(client->UndoBet(), 2) << "one undo takes the whole group back";
    EXPECT_TRUE(Board().empty());
}

TEST_F(BoardBets, NeighbourAndWideBets)
{
    Start(false);
    Cursor(0);
    // The first press stakes only the two neighbours on each side of 0 on the wheel, four chips,
    // and leaves the cursor's own cell empty.
    EXPECT_EQ(client->Neighbours(2, 2), 0);
    EXPECT_EQ(StraightNumbers(), (Numbers{3, 15, 26, 32}));
    EXPECT_EQ(client->GetBetAt(client->GetCursorX(), client->GetCursorY()), 0);
    EXPECT_EQ(client->Neighbours(2, 2), 0) << "a second press within 20 s";
    EXPECT_EQ(StraightNumbers(), (Numbers{0, 3, 15, 26, 32}));
    // The second press stakes all five numbers, the centre included, on top of the first four
    // chips: 4 + 5 = 9.
    EXPECT_EQ(Chips(), 9);

    // A wide bet of width 3 on 0: the track splits 35/3 and 15/19, the straight-ups 26 and 32, 0.
    Fresh();
    // With a lateral width set, an ordinary PlaceBet becomes a wide bet. Three numbers on each
    // side plus the touched one make the seven numbers that Covered must show.
    client->SetLateralWidth(3);
    client->SetChipValue(2);
    Cursor(0);
    EXPECT_EQ(client->PlaceBet(client->GetCursorX(), client->GetCursorY()), 0);
    EXPECT_EQ(StraightNumbers(), (Numbers{0, 26, 32}));
    EXPECT_EQ(Covered(), (Numbers{0, 3, 15, 19, 26, 32, 35}));
    EXPECT_EQ(Chips(), 10) << "five chips of 2";
}

TEST_F(BoardBets, CompleteBetsFinalsAndMagicRing)
{
    Start(false);
    auto cellOf = [&](int n) {
        int x = -1, y = -1;
        bets->GetNumberSpot(n, &x, &y);
        return std::make_pair(x, y);
    };
    const auto s17 = cellOf(17);
    Cursor(17);
    // The order is compared as well as the cells: the number itself comes first, then the four
    // splits and four corners around it.
    const auto order = PlacedOrder([&] { EXPECT_EQ(client->MaxBet(false), 0); });
    const std::vector<std::pair<int, int>> expected = {
        s17, {11, 2}, {12, 2}, {11, 3}, {11, 4}, {12, 4}, {13, 2}, {13, 3}, {13, 4}};
    EXPECT_EQ(order, expected);
    // Covered as the worked example says: 17, corner 14/15/17/18, split 17/18, split 14/17, corner
    // 13/14/16/17, split 16/17, corner 17/18/20/21, split 17/20, corner 16/17/19/20.
    std::vector<std::set<int>> covers;
    for (const auto& c : order)
        covers.push_back(bets->GetSpot(c.first, c.second)->numbers);
    // Checks the same cells by the numbers they cover, so a change in the grid's cell table shows
    // up even if the coordinates stay the same.
    EXPECT_EQ(covers, (std::vector<std::set<int>>{{17}, {14, 15, 17, 18}, {17, 18}, {14, 17}, {13, 14, 16, 17},
                                                  {16, 17}, {17, 18, 20, 21}, {17, 20}, {16, 17, 19, 20}}));

    Fresh();
    // Finals go by the last digit, not upwards from the cursor, so 23 brings in 3 and 13 too.
    Cursor(23);
    EXPECT_EQ(client->Finals(), 0);
    EXPECT_EQ(StraightNumbers(), (Numbers{3, 13, 23, 33}));
    Fresh();
    // Only three numbers end in 7 here, because 37 does not exist on the single zero wheel.
    Cursor(7);
    EXPECT_EQ(client->Finals(), 0);
    EXPECT_EQ(StraightNumbers(), (Numbers{7, 17, 27}));

    // Without a usable cursor Finals arms itself; the next touch on 5 places the finals of 5, a
    // touch on 15 ends it with a refusal.
    for (const int touched : {5, 15}) {
        Fresh();
        client->SetCursor(-1, -1);
        // The -2 here goes with arming; the bet itself follows in PlaceBet below.
        EXPECT_EQ(client->Finals(), -2);
        const auto cell = cellOf(touched);
        client->SetCursor(cell.first, cell.second);
        const int r = client->PlaceBet(cell.first, cell.second);
        if (touched == 5) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(StraightNumbers(), (Numbers{5, 15, 25, 35}));
        } else {
            EXPECT_EQ(r, -2);
            EXPECT_TRUE(Board().empty());
        }
        // The cursor is taken off again, because with a usable one Finals would place bets instead
        // of showing whether it was still armed.
        client->SetCursor(-1, -1);
        EXPECT_EQ(client->Finals(), -2) << "no longer armed: it arms again";
        // The check above armed Finals once more; this disarms it before the next pass or the next
        // section touches the board.
        client->OnFunctionPendingClear();
    }

    Fresh();
    Cursor(1);
    EXPECT_EQ(client->MagicRing(), 0);
    // The inside bets are looked up by the numbers they cover, which needs no coordinates. The
    // outside bets below are checked by cell, where the single chip can be read as well.
    std::set<std::set<int>> rings;
    for (const auto& [cell, chips] : Board())
        rings.insert(bets->GetSpot(cell.first, cell.second)->numbers);
    const std::set<int> red(kRedSnake.begin(), kRedSnake.end());
    EXPECT_TRUE(rings.count({1}));
    EXPECT_TRUE(rings.count({0, 1, 2}));
    EXPECT_TRUE(rings.count({1, 2}));
    EXPECT_TRUE(rings.count({0, 1}));
    EXPECT_TRUE(rings.count({1, 4}));
    EXPECT_TRUE(rings.count({1, 2, 4, 5}));
    EXPECT_EQ(client->GetBetAt(kRed.x, kRed.y), 1);
    EXPECT_EQ(client->GetBetAt(19, 7), 1) << "odd";
    EXPECT_EQ(client->GetBetAt(3, 7), 1) << "1-18";
    EXPECT_EQ(client->GetBetAt(5, 8), 1) << "first dozen";
    EXPECT_EQ(client->GetBetAt(25, 5), 1) << "the column of 1";
}

TEST_F(BoardBets, HotAndColdNumbersFromTheResultHistory)
{
    Start(false);
    // Six results of the newest rounds: 7 three times, 12 twice, 30 once.
    const int64_t first = NewGame() + 900000000;
    int i = 0;
    for (const int n : {7, 12, 7, 30, 12, 7})
        Query("insert into GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_WIN_NUM) values (" + std::to_string(first + i++) +
              ", '', " + std::to_string(n) + ")");
    EXPECT_EQ(client->HotNumbers(5), 0);
    // The list runs from the fewest hits to the most: 30 once, 12 twice, 7 three times. Hot
    // numbers are taken from its end and cold numbers from its front.
    EXPECT_EQ(client->GetHotColdNumbers(), (std::vector<int>{30, 12, 7}));
    EXPECT_EQ(StraightNumbers(), (Numbers{7, 12, 30})) << "five asked, three came";
    Fresh();
    EXPECT_EQ(client->HotNumbers(1), 0);
    EXPECT_EQ(StraightNumbers(), (Numbers{7}));
    Fresh();
    // Numbers that never came are not cold: only those found in the history are chosen, here 30
    // and 12.
    EXPECT_EQ(client->ColdNumbers(2), 0);
    EXPECT_EQ(StraightNumbers(), (Numbers{12, 30}));
}

TEST_F(BoardBets, UndoSteps)
{
    Start(false);
    client->SetChipValue(5);
    for (const int n : {1, 2, 3}) {
        int x = -1, y = -1;
        bets->GetNumberSpot(n, &x, &y);
        ASSERT_EQ(client->PlaceBet(x, y), 0);
    }
    EXPECT_EQ(StraightNumbers(), (Numbers{1, 2, 3}));
    EXPECT_EQ(client->UndoBet(), 2);
    EXPECT_EQ(StraightNumbers(), (Numbers{1, 2}));
    EXPECT_EQ(client->UndoBet(), 2);
    EXPECT_EQ(client->UndoBet(), 2);
    EXPECT_TRUE(Board().empty());
    EXPECT_EQ(ledger->GetBets(true).Sum(), 0);
    // The earlier undos may have left sounds, so the list is emptied first to show that an undo
    // with nothing to take back is silent.
    client->ClearSounds();
    EXPECT_EQ(client->UndoBet(), -1);
    EXPECT_TRUE(client->Sounds().empty());

    // Two chips, one undo, a third chip: the undone chip is gone for good.
    auto touch = [&](int n) {
        int x = -1, y = -1;
        bets->GetNumberSpot(n, &x, &y);
        return client->PlaceBet(x, y);
    };
    touch(1);
    touch(2);
    client->UndoBet();
    touch(3);
    EXPECT_EQ(StraightNumbers(), (Numbers{1, 3}));
    // This undo takes back 3 and lands on the board holding only 1; the 2 undone earlier does not
    // return.
    client->UndoBet();
    EXPECT_EQ(StraightNumbers(), (Numbers{1}));
    client->UndoBet();
    EXPECT_TRUE(Board().empty());

    // A refused touch leaves the history as it was.
    Fresh();
    client->SetChipValue(5);
    touch(1);
    const size_t size = client->GetUndoHistory()->Size();
    // The limit equals the 5 already on the cell, so each further chip there is refused.
    Stake().SetLimit(BT_STRAIGHT_UP, 5);
    EXPECT_NE(touch(1), 0);
    EXPECT_NE(touch(1), 0);
    // The two refused touches add one entry between them, because the board did not change from
    // one to the other.
    EXPECT_EQ(client->GetUndoHistory()->Size(), size + 1) << "one board, pushed once";

    // The history keeps 100 steps.
    Fresh();
    NoLimits();
    // The numbers run through 1 to 36 again and again, so each touch changes the board. 120
    // changes are made, and the history stops at 100.
    for (int k = 0; k < 120; ++k)
        touch(1 + k % 36);
    EXPECT_EQ(client->GetUndoHistory()->Size(), 100u);
}

TEST_F(BoardBets, RepeatDoubleMemoryAndClear)
{
    Start(false);
    // Two rounds: the second repeats the first, then doubles.
    const int64_t game = NewGame();
    ASSERT_EQ(client->RegisterClient(game), 0);
    ASSERT_EQ(Add(kSplit7And8, 10), 0);
    ASSERT_EQ(Add(Straight(5), 5), 0);
    client->SaveBets();
    EXPECT_EQ(client->GetGameBetTotal(game), 15);
    EXPECT_EQ(client->GetGameBetTotal(game + 1), 0);
    // Ends the first round and opens the next with an empty table, which is what makes the
    // following call repeat instead of double.
    ledger->ResetRound();
    client->PrepareNewGame();
    client->CloseBetsUnlessKiosk();
    OpenBets();
    EXPECT_TRUE(Board().empty());

    EXPECT_EQ(client->RepeatOrDoubleAll(), 1) << "an empty table repeats the last game";
    EXPECT_EQ(client->GetBetAt(kSplit7And8.x, kSplit7And8.y), 10);
    EXPECT_EQ(client->GetBetAt(Straight(5).x, Straight(5).y), 5);
    EXPECT_EQ(client->RepeatOrDoubleAll(), 1) << "bets on the table are doubled";
    EXPECT_EQ(client->GetBetAt(kSplit7And8.x, kSplit7And8.y), 20);
    EXPECT_EQ(client->GetBetAt(Straight(5).x, Straight(5).y), 10);
    EXPECT_EQ(ledger->GetBets(true).Sum(), 30);

    // A full cell refuses the double; the others are doubled.
    Stake().SetLimit(BT_SPLIT, 20);
    EXPECT_EQ(client->RepeatOrDoubleAll(), -2);
    EXPECT_EQ(client->GetBetAt(kSplit7And8.x, kSplit7And8.y), 20);
    EXPECT_EQ(client->GetBetAt(Straight(5).x, Straight(5).y), 20);
    NoLimits();

    // Repeating a chosen game shows its id.
    EXPECT_EQ(client->RepeatGame(game + 7), -1);
    EXPECT_EQ(client->RepeatGame(game), 2);
    EXPECT_EQ(client->GetPopupText(), "Game: " + std::to_string(game));
    EXPECT_EQ(Board(), (std::map<std::pair<int, int>, int64_t>{{{kSplit7And8.x, kSplit7And8.y}, 10},
                                                             {{Straight(5).x, Straight(5).y}, 5}}));

    // Memory: stored with bets on the table, restored onto an empty one.
    EXPECT_EQ(client->BetsMemory(), 1);
    EXPECT_EQ(client->ClearAllBetsResult(), -2) << "the master is past betting (no wheel): clearing all is refused";
    EXPECT_EQ(bets->GetTotalBet(), 15);
    // ClearBets(true) works on the cursor's cell, so the cursor must stand on the split; removing
    // its 10 leaves the 5 on the straight-up.
    client->SetCursor(kSplit7And8.x, kSplit7And8.y);
    EXPECT_EQ(client->ClearBets(true), 0) << "the cursor's cell only";
    EXPECT_EQ(bets->GetTotalBet(), 5);
    client->ClearBetAt(Straight(5).x, Straight(5).y);
    EXPECT_EQ(bets->GetTotalBet(), 0);
    EXPECT_EQ(client->BetsMemory(), 2);
    EXPECT_EQ(bets->GetTotalBet(), 15);
    // Restored bets are paid for again, so the ledger must agree with the board.
    EXPECT_EQ(ledger->GetBets(true).Sum(), 15);
}

} // namespace
} // namespace clienttest
