// Server-side round procedures and the log lines one station wrote in one round.
#include "db/TGameDBSrv.h"

#include "db/TLogRowJoiner.h"

using StatementPtr = IBPP::Ptr<IBPP::IStatement>;
using TransactionPtr = IBPP::Ptr<IBPP::ITransaction>;

// The status is returned and the id goes out through gameId, which may be null. The status starts
// at -4, so an answer without rows reads as a failure, and with several rows the last one counts.
int TGameDBSrv::OpenGame(uint64_t* gameId, const std::string& gameName)
{
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            int result = -4;
            sqlbind::Run(st, "select RES_GAME_ID, RESULT from SRV_OPEN_GAME(?) ", gameName);
            while (st->Fetch()) {
                if (gameId) {
                    int64_t id = 0;
                    // Get returns true for NULL, so the caller's id is overwritten only by a real
                    // one; without it the old value stays.
                    if (!st->Get(1, id))
                        *gameId = static_cast<uint64_t>(id);
                }
                st->Get(2, result);
            }
            return result;
        },
        -4);
}

int TGameDBSrv::CloseGame(const std::string& gameName, uint64_t gameId)
{
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            int result = -4;
            sqlbind::Run(st, "select RESULT from SRV_CLOSE_GAME(?, ?) ", gameName, gameId);
            while (st->Fetch())
                st->Get(1, result);
            return result;
        },
        -4);
}

// The procedure delivers both counts in one row, and the flag only picks the column: 2 for clients
// with credit, 1 for all of them.
int TGameDBSrv::CountClientsInGame(const std::string& gameName, uint64_t gameId, bool onlyWithCredit)
{
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            int result = -4;
            sqlbind::Run(st, "select RES_CLIENTS, RES_CLIENTS_WITH_CREDIT from SRV_C_C_IN_GAME(?, ?)", gameName, gameId);
            while (st->Fetch())
                st->Get(onlyWithCredit ? 2 : 1, result);
            return result;
        },
        -4);
}

// Only the second value is normalised: -7 is sent as -1 and 3 stays 3, while the first goes
// through unchanged. Both are widened to 32 bits for binding.
int TGameDBSrv::SaveGameState(uint64_t gameId, int16_t first, int16_t second)
{
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            int result = -4;
            // Negative second values all mean "none" to the procedure.
            sqlbind::Run(st, "select RESULT from SRV_SAVE_STATE(?, ?, ?) ", gameId, static_cast<int32_t>(first),
                         static_cast<int32_t>(second < 0 ? -1 : second));
            while (st->Fetch())
                st->Get(1, result);
            return result;
        },
        -4);
}

int TGameDBSrv::CountOpenGames()
{
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            int result = -4;
            // Firebird takes a procedure without inputs without the empty parentheses.
            sqlbind::Run(st, "select RES_OPEN_GAMES from SRV_COUNT_OPEN_GAMES;");
            while (st->Fetch())
                st->Get(1, result);
            return result;
        },
        -4);
}

// Returns 0 even when the round has no log lines, so an empty result is not an error.
int TGameDBSrv::GetLogByGameId(const std::string& clientId, uint64_t gameId, std::vector<LogEntry>& entries)
{
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            // WriteLog stores the rows of a long line last row first, so in ascending LOG_ID the
            // joiner meets the end of a line before its beginning. The sort order therefore has to
            // stay in step with WriteLog.
            TLogRowJoiner joiner(entries);
            sqlbind::Run(st, "select LOG_TIME, LOG_MESSAGE from LOG WHERE CLIENT_IP=? AND GAME_ID=? ORDER BY LOG_ID asc;",
                         clientId, gameId);
            while (st->Fetch()) {
                IBPP::Timestamp time;
                std::string text;
                st->Get(1, time);
                st->Get(2, text);
                joiner.Add(time, text);
            }
            // Has to follow the last Add, since only the end of the loop tells that no further row
            // will come.
            joiner.Finish();
            return 0;
        },
        -4);
}
