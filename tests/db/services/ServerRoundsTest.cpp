// Server-side round procedures and reading back the log lines of one station in one round.
#include "ServicesFixture.h"

#include "db/LogRows.h"
#include "db/TLogRowJoiner.h"

namespace dbservicestest {
namespace {

// Opens a row that continues another one. It is two bytes long, which is why the log test below
// cuts two characters off a marked row.
const std::string kMark = "\xCB\x87";

// ---------------------------------------------------------------- joining rows (no database)

TEST(LogRowJoinerTest, JoinsContinuedRowsInEitherStoredOrder)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;       // in ascending LOG_ID
        std::vector<std::string> entries;    // texts of the entries made
    };
    // In the case with both orders, "A^" opens a line that the marked B, having no ^, closes. The
    // marked D then finds no open line, so it starts one stored last row first, which the unmarked
    // "C^" completes to "CD". E stands alone.
    const std::vector<Case> cases = {
        {"first row first", {"A^", kMark + "B^", kMark + "C"}, {"ABC"}},
        {"last row first", {kMark + "C", kMark + "B^", "A^"}, {"ABC"}},
        {"two rows, last first", {kMark + "B", "A^"}, {"AB"}},
        {"plain rows stay apart", {"one", "two"}, {"one", "two"}},
        {"a stray continuation keeps its mark", {"X", kMark + "Y"}, {"X", kMark + "Y"}},
        {"a last row ending in ^ keeps it", {"A^"}, {"A^"}},
        {"an unfinished last-row-first line stays as it is", {kMark + "C", kMark + "B^", "plain"},
         {kMark + "C", kMark + "B^", "plain"}},
        {"lines of both orders one after the other", {"A^", kMark + "B", kMark + "D", "C^", "E"}, {"AB", "CD", "E"}},
        {"an empty row continues nothing", {"", kMark + "Z"}, {"", kMark + "Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TLogRowJoiner::Entry> entries;
        {
            // The joiner's block ends before `entries` is read, so the expected lists are those
            // after its destruction, when no row can still be waiting for a partner.
            TLogRowJoiner joiner(entries);
            for (const std::string& row : c.rows)
                joiner.Add(IBPP::Timestamp(), row);
        }
        std::vector<std::string> texts;
        for (const auto& e : entries)
            texts.push_back(e.second);
        EXPECT_EQ(texts, c.entries);
    }
}

TEST(LogRowJoinerTest, AJoinedEntryKeepsTheTimeOfTheLinesFirstRow)
{
    const IBPP::Timestamp t1(2026, 1, 1, 10, 0, 1), t2(2026, 1, 1, 10, 0, 2), t3(2026, 1, 1, 10, 0, 3);
    // An entry already in the list has to stay in front of the new one, so the joined line is at
    // index 1.
    std::vector<TLogRowJoiner::Entry> forward{{IBPP::Timestamp(2000, 1, 1), "older"}};
    {
        TLogRowJoiner joiner(forward);
        joiner.Add(t1, "A^");
        joiner.Add(t2, kMark + "B");
    }
    ASSERT_EQ(forward.size(), 2u) << "entries are appended to what the list held";
    EXPECT_EQ(forward[1].first.ToUnix(), t1.ToUnix());

    std::vector<TLogRowJoiner::Entry> backward;
    {
        TLogRowJoiner joiner(backward);
        joiner.Add(t2, kMark + "B");
        joiner.Add(t3, "A^");
    }
    ASSERT_EQ(backward.size(), 1u);
    // The row with the start of the text was stored last here, so the entry takes the later time
    // t3, not that of the row added first.
    EXPECT_EQ(backward[0].first.ToUnix(), t3.ToUnix());
}

// ---------------------------------------------------------------- database

class ServerRoundsTest : public ServicesTest {};

// Every opened round counts as open, also the one whose id was not asked for, hence 3. Closing
// succeeds once, and only for the server that opened the round; the two refused calls give -1 and
// change nothing, so 2 stay open.
TEST_F(ServerRoundsTest, RoundsOpenCountAndClose)
{
    uint64_t first = 0;
    uint64_t second = 0;
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->OpenGame(&first, "RARAVIZE"); }, -99), 0);
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->OpenGame(&second, "RARAVIZE"); }, -99), 0);
    EXPECT_GT(first, 0u);
    EXPECT_GT(second, first);
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->OpenGame(nullptr, "RARAVIZE"); }, -99), 0)
        << "the result comes without an output for the id";
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->CountOpenGames(); }, -99), 3);

    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->CloseGame("RARAVIZE", first); }, -99), 0);
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->CloseGame("RARAVIZE", first); }, -99), -1);
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->CloseGame("OTHER", second); }, -99), -1);
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->CountOpenGames(); }, -99), 2);
}

TEST_F(ServerRoundsTest, ClientsInARoundAllOrWithCredit)
{
    ASSERT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->RegisterClient("TERMINAL_1", 900, 100, 11); }, -99), 0);
    ASSERT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->RegisterClient("TERMINAL_2", 900, 0, 11); }, -99), 0);
    ASSERT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->RegisterClient("TERMINAL_3", 900, 5, 11); }, -99), 0);
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->CountClientsInGame("RARAVIZE", 900, false); }, -99), 3);
    // Credits are 100, 0 and 5, so the station with 0 falls out of the count when only those with
    // credit are wanted.
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->CountClientsInGame("RARAVIZE", 900, true); }, -99), 2);
    // A round nobody registered for counts 0 and is not an error.
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->CountClientsInGame("RARAVIZE", 901, false); }, -99), 0);
}

TEST_F(ServerRoundsTest, SavedStateSendsNegativeSecondValuesAsMinusOne)
{
    uint64_t game = 0;
    ASSERT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->OpenGame(&game, "RARAVIZE"); }, -99), 0);
    struct Case {
        int16_t first, second;
        int64_t storedFirst, storedSecond;
    };
    // Only the second value is limited: the pair -2, -5 is stored as -2, -1, while the first keeps
    // its negative value.
    const Case cases[] = {{3, 7, 3, 7}, {-2, -5, -2, -1}, {0, -1, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << ", " << c.second);
        EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->SaveGameState(game, c.first, c.second); }, -99), 0);
        EXPECT_EQ(Scalar("select STATE_1 from SRV_GAMES where GAME_ID=" + std::to_string(game)), c.storedFirst);
        EXPECT_EQ(Scalar("select STATE_2 from SRV_GAMES where GAME_ID=" + std::to_string(game)), c.storedSecond);
    }
    // No such round was opened, so there is no row to update and the result is -1.
    EXPECT_EQ(Run<int>([](TRaravizeDBSrv* p) { return p->SaveGameState(123456, 1, 1); }, -99), -1);
}

TEST_F(ServerRoundsTest, LogOfARoundJoinsTheLinesTheLogWriterSplit)
{
    std::string longLine;
    for (int i = 0; i < 30; ++i)
        longLine += "word" + std::to_string(100000 + i) + " ";   // 330 characters: three rows
    longLine.pop_back();
    const std::vector<std::string> rows = dblog::SplitLogRows(longLine);
    // The test needs a line long enough for a middle row, one that carries both the mark and the
    // ^.
    ASSERT_EQ(rows.size(), 3u);
    // The expected text is put together from the rows, so the test does not depend on where the
    // splitter cuts or how it treats the spaces there.
    std::string joined;
    for (const std::string& row : rows) {
        // The mark is cut off before the ^ is looked for, since a middle row has both.
        std::string piece = TLogRowJoiner::BeginsWithMark(row) ? row.substr(2) : row;
        if (TLogRowJoiner::EndsWithContinuation(piece))
            piece.pop_back();
        joined += piece;
    }

    ASSERT_EQ(Run<int>(
                  [&](TRaravizeDBSrv* p) {
                      p->WriteLog("TERMINAL_1", 42, 3, "before");
                      p->WriteLog("TERMINAL_1", 42, 3, longLine);
                      p->WriteLog("TERMINAL_2", 42, 3, "another station");
                      p->WriteLog("TERMINAL_1", 43, 3, "another round");
                      p->WriteLog("TERMINAL_1", 42, 3, "after");
                      // WriteLog's outcome is not examined here; the 0 only gives Run a result to
                      // hand back.
                      return 0;
                  },
                  -99),
              0);
    std::vector<TGameDBSrv::LogEntry> entries{{IBPP::Timestamp(2000, 1, 1), "kept"}};
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->GetLogByGameId("TERMINAL_1", 42, entries); }, -99), 0);
    std::vector<std::string> texts;
    for (const auto& e : entries)
        texts.push_back(e.second);
    // Lines of the other station and the other round are missing, the long line is one entry
    // again, and the order is that of writing, after the entry the list already held.
    EXPECT_EQ(texts, (std::vector<std::string>{"kept", "before", joined, "after"}));
}

TEST_F(ServerRoundsTest, LogRowsStoredFirstRowFirstJoinToo)
{
    // The generator gives rising LOG_IDs, so the rows are stored in the order of the three
    // inserts, first row of the line first. Times are set by hand to make the expected one known.
    const std::string insert = "insert into LOG(LOG_ID, LOG_TIME, CLIENT_IP, GAME_ID, LOG_MESSAGE) values "
                               "(gen_id(GEN_LOG_ID, 1), ";
    ASSERT_TRUE(Sql(insert + "'2026-03-01 08:00:01', 'TERMINAL_1', 7, 'A^')"));
    ASSERT_TRUE(Sql(insert + "'2026-03-01 08:00:02', 'TERMINAL_1', 7, '" + kMark + "B^')"));
    ASSERT_TRUE(Sql(insert + "'2026-03-01 08:00:03', 'TERMINAL_1', 7, '" + kMark + "C')"));
    std::vector<TGameDBSrv::LogEntry> entries;
    EXPECT_EQ(Run<int>([&](TRaravizeDBSrv* p) { return p->GetLogByGameId("TERMINAL_1", 7, entries); }, -99), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].second, "ABC");
    // The entry carries the time of the "A^" row, not that of the last row two seconds later.
    EXPECT_EQ(entries[0].first.ToUnix(), IBPP::Timestamp(2026, 3, 1, 8, 0, 1).ToUnix());
}

} // namespace
} // namespace dbservicestest
