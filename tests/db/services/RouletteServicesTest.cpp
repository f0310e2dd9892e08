// Registration in a round, the bet history, win number and credit, and the win-number statistics
// of the roulette provider, against the real database.
#include "ServicesFixture.h"

namespace dbservicestest {
namespace {

class RouletteServicesTest : public ServicesTest {};

// ---------------------------------------------------------------- bets of a round

TEST_F(RouletteServicesTest, SparseGridRoundTripsThroughTheBetHistory)
{
    FakeBets* bets = AddBets();
    FakeGameClient* client = AddGameClient();
    // Keys are {x, y} and values are the amounts staked. The cells sit at the low corner, the high
    // corner and in the middle of the grid.
    bets->cells = {{{0, 0}, 10}, {{25, 10}, 5}, {{7, 3}, 250}};

    // -99 is none of the results expected from the services in this file, so it cannot be mistaken
    // for one of their own codes.
    ASSERT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->SaveClientBets("TERMINAL_1", 4711, 900, 0); }, -99), 0);

    // Both outputs start at -1, which is neither expected value, so an output left unwritten fails
    // the checks below.
    int64_t onTable = -1;
    int64_t total = -1;
    ASSERT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->RestoreClientBets("TERMINAL_1", 4711, &onTable, &total); }, -99),
              0);
    EXPECT_EQ(client->board, bets->cells);
    EXPECT_EQ(client->calls.size(), 3u);   // empty cells are not placed
    // 10 + 5 + 250 = 265. The credit on the table is separate from this and comes back as the 900
    // that was saved.
    EXPECT_EQ(total, 265);
    EXPECT_EQ(onTable, 900);
    // Every cell is a column of its own, x-major.
    EXPECT_EQ(Scalar("select X7Y3 from BETS_HISTORY where GAME_ID=4711"), 250);
    // With 250 on {7, 3} the mirrored column must hold 0, which catches a swap of x and y that a
    // round trip alone would hide.
    EXPECT_EQ(Scalar("select X3Y7 from BETS_HISTORY where GAME_ID=4711"), 0);
}

TEST_F(RouletteServicesTest, EveryCellIsStoredAlsoForAnEmptyOrExtremeBoard)
{
    FakeBets* bets = AddBets();
    ASSERT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->SaveClientBets("TERMINAL_E", 10, 0, 0); }, -99), 0);
    // In SQL a sum with a NULL term is NULL, so this one addition checks the first, a middle and
    // the last cell together.
    EXPECT_EQ(Scalar("select X0Y0 + X12Y5 + X25Y10 from BETS_HISTORY where GAME_ID=10"), 0) << "zeros, not NULLs";

    // The limits of a 32-bit int must survive the way into the column. The lowest value is written
    // as -2147483647 - 1 because the literal 2147483648 does not fit an int.
    bets->cells = {{{5, 5}, 2147483647}, {{6, 6}, -2147483647 - 1}, {{25, 0}, 1}};
    ASSERT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->SaveClientBets("TERMINAL_E", 11, 0, 0); }, -99), 0);
    EXPECT_EQ(Scalar("select X5Y5 from BETS_HISTORY where GAME_ID=11"), 2147483647);
    EXPECT_EQ(Scalar("select X6Y6 from BETS_HISTORY where GAME_ID=11"), -2147483647LL - 1);
    EXPECT_EQ(Scalar("select X25Y0 from BETS_HISTORY where GAME_ID=11"), 1);
}

// CREDITS_ON_TABLE is the credit the station passes (the player's available credit at the close of
// bets) less what the round already moved for the station: 300 in and 100 out of the round's
// transfers leave 500 - 200 = 300; a round that moved nothing keeps the credit as passed.
TEST_F(RouletteServicesTest, CreditsOnTableAreTheCreditPassedLessTheRoundsTransfers)
{
    // The stake of 20 does not enter the expected credit; only the transfers of the round do.
    AddBets()->cells = {{{1, 1}, 20}};
    AddGameClient();
    ASSERT_TRUE(Sql("insert into CREDIT_TRANSFERS(TRANSFER_ID, REASON, FROM_IP, TO_IP, GAME_ID, CREDIT_VALUE) "
                    "values (1, 'Raravize', 'RARAVIZE', 'TERMINAL_2', 77, 300)"));
    ASSERT_TRUE(Sql("insert into CREDIT_TRANSFERS(TRANSFER_ID, REASON, FROM_IP, TO_IP, GAME_ID, CREDIT_VALUE) "
                    "values (2, 'Raravize', 'TERMINAL_2', 'RARAVIZE', 77, 100)"));
    // A transfer of another round and one of another station count for nothing here.
    ASSERT_TRUE(Sql("insert into CREDIT_TRANSFERS(TRANSFER_ID, REASON, FROM_IP, TO_IP, GAME_ID, CREDIT_VALUE) "
                    "values (3, 'Raravize', 'RARAVIZE', 'TERMINAL_2', 78, 40)"));
    ASSERT_TRUE(Sql("insert into CREDIT_TRANSFERS(TRANSFER_ID, REASON, FROM_IP, TO_IP, GAME_ID, CREDIT_VALUE) "
                    "values (4, 'Raravize', 'RARAVIZE', 'TERMINAL_9', 77, 50)"));

    ASSERT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->SaveClientBets("TERMINAL_2", 77, 500, 0); }, -99), 0);
    EXPECT_EQ(Scalar("select CREDITS_ON_TABLE from BETS_HISTORY where GAME_ID=77"), 500 - (300 - 100));
    ASSERT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->SaveClientBets("TERMINAL_2", 79, 500, 0); }, -99), 0);
    EXPECT_EQ(Scalar("select CREDITS_ON_TABLE from BETS_HISTORY where GAME_ID=79"), 500);
}

TEST_F(RouletteServicesTest, LatenessIsJudgedByTheDatabaseClockAgainstPhase30)
{
    AddBets()->cells = {{{2, 2}, 5}};
    // Start times are set relative to the server's clock, the same clock the save is judged by, so
    // a difference between the clocks of test machine and server does no harm. 25 s is 5 s over
    // the limit of 20 and 5 s is 15 s under it, which leaves room for a slow run.
    ASSERT_TRUE(Sql("insert into GAME_PHASE_DATA(GAME_ID, GAME_P30_START) values "
                    "(501, dateadd(-25 second to current_timestamp))"));
    ASSERT_TRUE(Sql("insert into GAME_PHASE_DATA(GAME_ID, GAME_P30_START) values "
                    "(502, dateadd(-5 second to current_timestamp))"));
    ASSERT_TRUE(Sql("insert into GAME_PHASE_DATA(GAME_ID, GAME_P30_START) values (503, NULL)"));

    struct Case {
        const char* what;
        uint64_t gameId;
        // Seconds allowed after the start of phase 30; 0 switches the check off.
        int lateSeconds;
        int result;
    };
    // A save is refused only when a start time is known and too old. A NULL time and a missing row
    // both count as not late.
    const Case cases[] = {
        {"no limit, though phase 30 is long past", 501, 0, 0},
        {"phase 30 began 25 s ago, 20 s allowed", 501, 20, -5},
        {"phase 30 began 5 s ago, 20 s allowed", 502, 20, 0},
        {"round without a phase-30 time", 503, 20, 0},
        {"round without a phase row", 504, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own station name from its index, so the counts below see only its own
        // rows. `&c - cases` gives that index only because `c` is a reference into the array and
        // not a copy.
        const std::string client = "TERMINAL_L" + std::to_string(&c - cases);
        const int result = Run<int>(
            [&](TRaravizeDBSrv* p) { return p->SaveClientBets(client, c.gameId, 100, c.lateSeconds); }, -99);
        EXPECT_EQ(result, c.result);
        const int64_t stored = Scalar("select count(*) from BETS_HISTORY where CLIENT_IP='" + client + "'");
        const int64_t logged = Scalar("select count(*) from LOG where CLIENT_IP='" + client + "'");
        // A refused save (-5) must leave no history row, and an accepted one exactly one.
        EXPECT_EQ(stored, c.result == 0 ? 1 : 0);
        EXPECT_EQ(logged, c.result == 0 ? 1 : 0) << "a late save writes no log row";
    }
}

TEST_F(RouletteServicesTest, SaveIsLoggedOnlyAfterTheInsertSucceeded)
{
    AddBets()->cells = {{{0, 1}, 5}};
    ASSERT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->SaveClientBets("TERMINAL_3", 60, 10, 0); }, -99), 0);
    EXPECT_EQ(Text("select LOG_MESSAGE from LOG where CLIENT_IP='TERMINAL_3' and GAME_ID=60"), "Saved bets to database");

    // A client id longer than the column makes the insert fail: the log must not claim success.
    const std::string tooLong(80, 'T');
    // -2 reports the failed insert, apart from -5 for a late save and -1 for a missing module.
    ASSERT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->SaveClientBets(tooLong, 61, 10, 0); }, -99), -2);
    EXPECT_EQ(Scalar("select count(*) from BETS_HISTORY where GAME_ID=61"), 0);
    EXPECT_EQ(Scalar("select count(*) from LOG where GAME_ID=61 and LOG_MESSAGE='Saved bets to database'"), 0);
}

// No bets module and no game client are added here, so both calls must give -1 before they write
// anything: `onTable` keeps its 7 and the history stays empty.
TEST_F(RouletteServicesTest, MissingModulesAreReportedWithoutTouchingTheDatabase)
{
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->SaveClientBets("TERMINAL_4", 1, 10, 0); }, -99), -1);
    int64_t onTable = 7;
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->RestoreClientBets("TERMINAL_4", 1, &onTable, nullptr); },
                       -99),
              -1);
    EXPECT_EQ(onTable, 7);
    EXPECT_EQ(Scalar("select count(*) from BETS_HISTORY"), 0);
}

// A round without a stored row gives 1, which sets it apart from success (0) and from a missing
// client (-1). A caller must look at the result, since the outputs keep whatever they held.
TEST_F(RouletteServicesTest, RestoreWithoutStoredRowLeavesOutputsAlone)
{
    FakeGameClient* client = AddGameClient();
    int64_t onTable = 12;
    int64_t total = 34;
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->RestoreClientBets("TERMINAL_5", 9, &onTable, &total); }, -99),
              1);
    EXPECT_EQ(onTable, 12);
    EXPECT_EQ(total, 34);
    EXPECT_TRUE(client->calls.empty());
}

TEST_F(RouletteServicesTest, RestoreSkipsNegativeAndNullCells)
{
    FakeGameClient* client = AddGameClient();
    // Cells not named in the insert are NULL, so apart from -5 and 8 the whole grid is empty in
    // the database.
    ASSERT_TRUE(Sql("insert into BETS_HISTORY(GAME_ID, CLIENT_IP, CREDITS_ON_TABLE, X0Y0, X0Y1, X0Y2) "
                    "values (33, 'TERMINAL_6', 50, -5, NULL, 8)"));
    int64_t total = 0;
    // The caller may pass null for an output it does not want, here the credit on the table.
    ASSERT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->RestoreClientBets("TERMINAL_6", 33, nullptr, &total); }, -99),
              0);
    // The -5 is left out of the total as well as off the board; added in, it would give 3.
    EXPECT_EQ(total, 8);
    ASSERT_EQ(client->calls.size(), 1u);
    EXPECT_EQ(client->calls[0], std::make_tuple(0, 2, 8));
}

// The two rows that must stay each match the deleted one in just one column: the same round at
// another station, and the same station in another round. A delete that tested only one column
// would remove one of them.
TEST_F(RouletteServicesTest, DeleteRemovesOnlyThatStationsRound)
{
    ASSERT_TRUE(Sql("insert into BETS_HISTORY(GAME_ID, CLIENT_IP) values (40, 'TERMINAL_7')"));
    ASSERT_TRUE(Sql("insert into BETS_HISTORY(GAME_ID, CLIENT_IP) values (40, 'TERMINAL_8')"));
    ASSERT_TRUE(Sql("insert into BETS_HISTORY(GAME_ID, CLIENT_IP) values (41, 'TERMINAL_7')"));
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->DeleteClientBets("TERMINAL_7", 40); }, -99), 0);
    EXPECT_EQ(Scalar("select count(*) from BETS_HISTORY where CLIENT_IP='TERMINAL_7'"), 1);
    EXPECT_EQ(Scalar("select count(*) from BETS_HISTORY where CLIENT_IP='TERMINAL_8'"), 1);
}

TEST_F(RouletteServicesTest, QuotesInIdsReachTheDatabaseAsData)
{
    AddBets()->cells = {{{3, 3}, 1}};
    // Put straight into the SQL text, the quote would end the literal early. Passed as data, it is
    // just an odd station name that can be saved and later found again for the delete.
    const std::string client = "T'); delete from BETS_HISTORY; --";
    ASSERT_TRUE(Sql("insert into BETS_HISTORY(GAME_ID, CLIENT_IP) values (90, 'OTHER')"));
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->SaveClientBets(client, 91, 1, 0); }, -99), 0);
    // The OTHER row plus the one just saved.
    EXPECT_EQ(Scalar("select count(*) from BETS_HISTORY"), 2);
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->DeleteClientBets(client, 91); }, -99), 0);
    EXPECT_EQ(Scalar("select count(*) from BETS_HISTORY where CLIENT_IP='OTHER'"), 1);
}

// ---------------------------------------------------------------- registration in a round

TEST_F(RouletteServicesTest, RegistrationFollowsTheStationThroughRounds)
{
    ASSERT_TRUE(Sql("insert into GAME_PHASE_DATA(GAME_ID, RNG_ID, RNG_HOST_IP) values (700, 'WHEEL_1', '127.0.0.9')"));
    std::string host = "untouched";
    // A station that is in no round gives -1, and the host string is not touched.
    EXPECT_EQ(Run<int64_t>([&](TRaravizeDBSrv* p) { return p->IsClientInGame("TERMINAL_9", &host); }, int64_t{-99}),
              -1);
    EXPECT_EQ(host, "untouched");

    // The first registration gives 0. A repeat for the same round gives 1, even with a different
    // credit.
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->RegisterClient("TERMINAL_9", 700, 150, 11); }, -99), 0);
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->RegisterClient("TERMINAL_9", 700, 140, 11); }, -99), 1);
    EXPECT_EQ(Run<int64_t>([&](TRaravizeDBSrv* p) { return p->IsClientInGame("TERMINAL_9", &host); }, int64_t{-99}),
              700);
    EXPECT_EQ(host, "127.0.0.9");
    // The host is optional; with null only the round comes back.
    EXPECT_EQ(Run<int64_t>([](TRaravizeDBSrv* p) { return p->IsClientInGame("TERMINAL_9", nullptr); }, int64_t{-99}),
              700);

    // The next round replaces the registration; a round without phase data has no host.
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->RegisterClient("TERMINAL_9", 701, 0, 12); }, -99), 0);
    host = "kept";
    EXPECT_EQ(Run<int64_t>([&](TRaravizeDBSrv* p) { return p->IsClientInGame("TERMINAL_9", &host); }, int64_t{-99}),
              701);
    EXPECT_EQ(host, "kept");

    // 0 means a registration was removed; the second call finds nothing left and gives 1, which is
    // not an error code below zero.
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->UnregisterClient("TERMINAL_9", 701); }, -99), 0);
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->UnregisterClient("TERMINAL_9", 701); }, -99), 1);
    EXPECT_EQ(Run<int64_t>([](TRaravizeDBSrv* p) { return p->IsClientInGame("TERMINAL_9", nullptr); }, int64_t{-99}),
              -1);
}

// ---------------------------------------------------------------- win number and win credit

TEST_F(RouletteServicesTest, WinNumberAndWinCreditOfARound)
{
    ASSERT_TRUE(Sql("insert into GAME_PHASE_DATA(GAME_ID, GAME_WIN_NUM) values (800, 37)"));
    ASSERT_TRUE(Sql("insert into GAME_PHASE_DATA(GAME_ID) values (801)"));
    ASSERT_TRUE(Sql("insert into CREDIT_TRANSFERS(TRANSFER_ID, REASON, FROM_IP, TO_IP, GAME_ID, CREDIT_VALUE) "
                    "values (10, 'Raravize', 'RARAVIZE', 'TERMINAL_10', 800, 360)"));
    ASSERT_TRUE(Sql("insert into CREDIT_TRANSFERS(TRANSFER_ID, REASON, FROM_IP, TO_IP, GAME_ID, CREDIT_VALUE) "
                    "values (11, 'Raravize', 'TERMINAL_10', 'RARAVIZE', 800, 10)"));

    // A round without a number gives -4 and not 0, because 0 is itself a number that can be drawn.
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->GetWinNumberForGame(800); }, -99), 37);
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->GetWinNumberForGame(801); }, -99), -4) << "no number yet";
    // Only the transfer to the station counts. The 10 going the other way is not taken off, so the
    // result is 360 and not 350.
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->GetWinCreditForGame("TERMINAL_10", 800); }, -99), 360);
    // A station without transfers in the round has won 0; this is no error.
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->GetWinCreditForGame("TERMINAL_11", 800); }, -99), 0);
}

// ---------------------------------------------------------------- win-number statistics

class WinNumberStatisticsTest : public ServicesTest {
protected:
    // Rounds 1.. of a wheel with these winning numbers, oldest first.
    void Draw(const std::string& wheel, const std::vector<int>& numbers, int firstGame)
    {
        // Round ids rise with the index, so a higher id is a later draw. A failing ASSERT_TRUE
        // leaves only Draw, not the calling test, which then goes on with fewer rounds.
        for (size_t i = 0; i < numbers.size(); ++i)
            ASSERT_TRUE(Sql("insert into GAME_PHASE_DATA(GAME_ID, RNG_ID, GAME_WIN_NUM) values (" +
                            std::to_string(firstGame + static_cast<int>(i)) + ", '" + wheel + "', " +
                            std::to_string(numbers[i]) + ")"));
    }
};

// In WHEEL_A the 3 comes once and 5 and 7 twice each. So 3 leads as the rarest, and of the equal
// pair 7 stands before 5. Had WHEEL_B counted, 3 would have four draws and move to the end.
TEST_F(WinNumberStatisticsTest, HotAndColdPutTheRarestFirstAndEqualCountsHighestFirst)
{
    Draw("WHEEL_A", {5, 7, 3, 5, 7}, 1);
    Draw("WHEEL_B", {3, 3, 3}, 100);   // another wheel does not count
    // The list is filled beforehand to show that the call replaces its contents and does not
    // append.
    std::vector<int> numbers{99};
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->LoadHotCold(200, "WHEEL_A", numbers); }, -99), 0);
    EXPECT_EQ(numbers, (std::vector<int>{3, 7, 5}));
}

TEST_F(WinNumberStatisticsTest, HistoryComesOldestFirstWithinTheCount)
{
    Draw("WHEEL_A", {12, 0, 37, 36}, 10);
    std::vector<int> numbers{1, 2};
    std::vector<int> games{3};
    // A count of 3 takes the newest three of rounds 10 to 13, so round 10 with its 12 drops out;
    // the rest is handed back oldest first.
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->GetWinNumberHistory(3, "WHEEL_A", numbers, games); }, -99), 0);
    EXPECT_EQ(numbers, (std::vector<int>{0, 37, 36}));
    // Both lists run in parallel: the number at an index was drawn in the round at the same index.
    EXPECT_EQ(games, (std::vector<int>{11, 12, 13}));
}

TEST_F(WinNumberStatisticsTest, SharesOfColoursAndParities)
{
    // red 1, 3; black 2, 4, 6; green 0, 37 (eight draws).
    Draw("WHEEL_A", {1, 2, 3, 4, 6, 0, 37, 0}, 20);
    double red = -1, black = -1, green = -1, odd = -1, even = -1, zero = -1;
    EXPECT_EQ(Run<int>(
                  [&](TRaravizeDBSrv* p) {
                      return p->GetWinNumberStatistics(201, red, black, green, odd, even, zero, "WHEEL_A");
                  },
                  -99),
              0);
    // Shares are percentages of all eight draws: two red ones give 2 / 8 = 25, three black ones
    // 37.5.
    EXPECT_DOUBLE_EQ(red, 25.0);
    EXPECT_DOUBLE_EQ(black, 37.5);
    // Green takes in both 0s and the 37, so 3 / 8 = 37.5.
    EXPECT_DOUBLE_EQ(green, 37.5);
    // Neither 0 nor 37 counts as odd or even: odd is 1 and 3, even is 2, 4 and 6. Odd and even
    // therefore add up to 62.5 and not to 100.
    EXPECT_DOUBLE_EQ(odd, 25.0);
    EXPECT_DOUBLE_EQ(even, 37.5);
    // The zero share covers the two draws of 0 but not the 37, unlike the green share.
    EXPECT_DOUBLE_EQ(zero, 25.0);

    // Thirds keep their decimals.
    Draw("WHEEL_T", {1, 2, 0}, 40);
    EXPECT_EQ(Run<int>(
                  [&](TRaravizeDBSrv* p) {
                      return p->GetWinNumberStatistics(201, red, black, green, odd, even, zero, "WHEEL_T");
                  },
                  -99),
              0);
    // One of three draws is 33.33…, where whole-number division would give 33. Eighths are exact
    // in a double but thirds are not, so these checks allow a small tolerance.
    EXPECT_NEAR(red, 100.0 / 3, 1e-9);
    EXPECT_NEAR(even, 100.0 / 3, 1e-9);
}

} // namespace
} // namespace dbservicestest
