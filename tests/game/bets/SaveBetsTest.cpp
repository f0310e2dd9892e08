// The database's bet history stores the real board of "Bets1", cell by cell.
#include "BetsFixture.h"

#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"

using betstest::BetsTest;
using betstest::kRed;
using betstest::Straight;

namespace {

// Bets placed through the fixture's bets module are saved by a task on the database manager, then
// read back with plain SQL, so the check does not depend on the saving code's own view of the
// board.
class SaveBets : public BetsTest {
protected:
    TDBManager& Manager() { return *dynamic_cast<TDBManager*>(app->FindModule("DBManager1")); }
    int Save(const std::string& client, uint64_t game, int64_t credits)
    {
        // -99 cannot be confused with the 0 that the test expects from a successful save.
        return Manager().ExecuteSync<TRaravizeDBSrv, int>(
            [&](TRaravizeDBSrv* p, auto&, auto&) { return p->SaveClientBets(client, game, credits, 0); }, -99);
    }
    int64_t Cell(const std::string& client, uint64_t game, int x, int y)
    {
        // A bound parameter can only stand for a value, so the column name has to be built into
        // the statement. Cell (6,5) is read from X6Y5.
        const std::string column = "X" + std::to_string(x) + "Y" + std::to_string(y);
        return Manager().ExecuteSync<TRaravizeDBSrv, int64_t>(
            [&](TRaravizeDBSrv* p, auto&, auto&) -> int64_t {
                p->statement->Prepare("select " + column + " from BETS_HISTORY where GAME_ID=? and CLIENT_IP=?");
                p->statement->Set(1, static_cast<int64_t>(game));
                p->statement->Set(2, client);
                p->statement->Execute();
                // -999 means that no row was found, and -998 is the value handed to ExecuteSync
                // itself. Both differ from 0, the content of an empty cell.
                int64_t value = -999;
                if (p->statement->Fetch())
                    p->statement->Get(1, value);
                return value;
            },
            int64_t{-998});
    }
};

TEST_F(SaveBets, TheBoardsCellsAreWrittenAsTheyLie)
{
    LoadBets(true);
    NoLimits();
    const uint64_t game = 880000 + static_cast<uint64_t>(::testing::UnitTest::GetInstance()->random_seed());
    ASSERT_EQ(bets->AddBet(Straight(7).x, Straight(7).y, 15), 0);
    ASSERT_EQ(bets->AddBet(kRed.x, kRed.y, 40), 0);
    ASSERT_EQ(bets->AddBet(0, 1, 5), 0);     // 00
    ASSERT_EQ(bets->AddBet(11, 10, 3), 0);   // racetrack
    ASSERT_EQ(bets->AddBet(2, 0, 9), 0);     // a street that the layout then takes out of play
    // The bet must be placed first, while the cell still has a type. Only then does the test show
    // that saving goes by the type and writes 0 instead of the 9.
    bets->SetSpotType(2, 0, BT_VOID);

    ASSERT_EQ(Save("TERMINAL_B1", game, 1000), 0);
    EXPECT_EQ(Cell("TERMINAL_B1", game, 6, 5), 15);
    EXPECT_EQ(Cell("TERMINAL_B1", game, 15, 7), 40);
    EXPECT_EQ(Cell("TERMINAL_B1", game, 0, 1), 5);
    EXPECT_EQ(Cell("TERMINAL_B1", game, 11, 10), 3);
    EXPECT_EQ(Cell("TERMINAL_B1", game, 2, 0), 0) << "a cell out of play holds no bet";
    // (0,0) and (25,10) are corners of the grid that never received a bet. Reading 0 and not -999
    // shows that their columns are there too.
    EXPECT_EQ(Cell("TERMINAL_B1", game, 0, 0), 0);
    EXPECT_EQ(Cell("TERMINAL_B1", game, 25, 10), 0);
}

} // namespace
