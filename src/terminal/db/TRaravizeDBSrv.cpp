#include "db/TRaravizeDBSrv.h"

#include <cstdio>
#include <exception>

#include "db/IRaravizeBetPlacer.h"
#include "db/IRaravizeBets.h"
#include "db/LogText.h"
#include "db/SqlBind.h"
#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"

using StatementPtr = IBPP::Ptr<IBPP::IStatement>;
using TransactionPtr = IBPP::Ptr<IBPP::ITransaction>;

namespace {

// The module registered under name, when it offers the interface I.
template <class I>
I* FindModuleAs(const char* name)
{
    if (!gApplication)
        return nullptr;
    wsfwk_sdl2::TAppModule* module = gApplication->FindModule(name);
    return module ? dynamic_cast<I*>(module) : nullptr;
}

constexpr int kGridCellChars = 11;   // "%11d" holds every 32-bit amount

std::string CellName(int x, int y)
{
    return "X" + std::to_string(x) + "Y" + std::to_string(y);
}

// Every cell as an integer, x-major, then CREDITS_ON_TABLE: cell (x, y) is column x * 11 + y + 1.
const std::string& SelectBetsSql()
{
    static const std::string sql = [] {
        std::string text = "select ";
        for (int x = 0; x < TRaravizeDBSrv::kGridColumns; ++x)
            for (int y = 0; y < TRaravizeDBSrv::kGridRows; ++y) {
                text += "cast (" + CellName(x, y) + " as integer)";
                if (x != TRaravizeDBSrv::kGridColumns - 1 || y != TRaravizeDBSrv::kGridRows - 1)
                    text += ",";
            }
        return text + ", cast (CREDITS_ON_TABLE as integer) from bets_history where bets_history.GAME_ID=? "
                      "and CLIENT_IP = ?;";
    }();
    return sql;
}

} // namespace

namespace {
const char* const kWinNumberSql = "SELECT cast(RES_WIN_NUM as INTEGER) FROM C_GET_WIN_NUM(?);";
const char* const kRegisteredSql = "SELECT first 1 RES_GAME_ID, RES_RNG_HOST_IP FROM C_IS_REG(?);";
} // namespace

int TRaravizeDBSrv::GetWinNumberForGame(uint64_t gameId)
{
    return QueryValue(-4, kWinNumberSql, gameId);
}

int TRaravizeDBSrv::WinNumberOf(uint64_t gameId)
{
    if (!statement)
        statement = IBPP::StatementFactory(database, transaction);
    sqlbind::Run(statement, kWinNumberSql, gameId);
    int number = -1;
    if (statement->Fetch())
        statement->Get(1, number);
    return number;
}

int TRaravizeDBSrv::GetWinCreditForGame(const std::string& client, uint64_t gameId)
{
    return QueryValue(-4, "SELECT cast(RES_WIN_CRE as INTEGER) FROM C_GET_WIN_CRE(?,'RARAVIZE',?);", client, gameId);
}

int64_t TRaravizeDBSrv::RegisteredGameOf(const std::string& client, std::string* wheelHost)
{
    if (!statement)
        statement = IBPP::StatementFactory(database, transaction);
    sqlbind::Run(statement, kRegisteredSql, client);
    if (!statement->Fetch())
        return -1;
    int64_t gameId = -1;
    statement->Get(1, gameId);
    if (wheelHost)
        statement->Get(2, *wheelHost);   // a NULL address leaves it as it was
    return gameId;
}

int64_t TRaravizeDBSrv::IsClientInGame(const std::string& client, std::string* wheelHost)
{
    return Execute<int64_t>([&](StatementPtr&, TransactionPtr&) { return RegisteredGameOf(client, wheelHost); },
                            int64_t{0});
}

int TRaravizeDBSrv::RegisterClient(const std::string& client, uint64_t gameId, int credits, int languageId)
{
    return QueryValue(-4, "SELECT cast(RESULT as INTEGER) FROM C_REG (?,?,?,?)", client, gameId, credits, languageId);
}

int TRaravizeDBSrv::UnregisterClient(const std::string& client, uint64_t gameId)
{
    return QueryValue(-4, "SELECT cast(RESULT as INTEGER) FROM C_UNREG(?,?);", client, gameId);
}

int TRaravizeDBSrv::SaveClientBets(const std::string& client, uint64_t gameId, int64_t credits, int lateSeconds)
{
    if (!mBets) {
        mBets = FindModuleAs<IRaravizeBets>("Bets1");
        if (!mBets)
            return -1;
    }
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            if (lateSeconds != 0) {
                // A round without a phase-30 time counts as starting in 2999: never late.
                sqlbind::Run(st,
                             "select iif( dateadd( cast(? as integer) SECOND to "
                             "cast(coalesce(r.GAME_P30_START,'1.1.2999') as timestamp)) < current_timestamp, 1, 0)"
                             "\t\t\t\t\t\t\tfrom GAME_PHASE_DATA r\t\t\t\t\t\t\tWHERE r.GAME_ID = ?;",
                             lateSeconds, gameId);
                int late = 0;
                if (st->Fetch())
                    st->Get(1, late);
                if (late != 0)
                    return -5;
            }
            // The credit the player has beside the bets, less what the round has already moved for
            // the station (its transfers in and out): the back office and the restore read the
            // column so.
            const int64_t onTable = credits - GetCreditTransfersForGame(client, gameId);

            // The grid travels as one text of 286 cells, x-major, 11 characters each; the schema's
            // BETS_HISTORY_SAVE writes them into X0Y0 ... X25Y10. One short statement to prepare
            // keeps the close of betting cheap when every station saves at the same moment.
            std::string grid;
            grid.reserve(kGridCells * kGridCellChars);
            char cell[kGridCellChars + 1];
            for (int x = 0; x < kGridColumns; ++x)
                for (int y = 0; y < kGridRows; ++y) {
                    std::snprintf(cell, sizeof cell, "%11d", static_cast<int>(mBets->GetBet(x, y)));
                    grid += cell;
                }

            int result = 0;
            std::string text = "Saved bets to database";
            try {
                sqlbind::Run(st, "EXECUTE PROCEDURE BETS_HISTORY_SAVE(?,?,?,?)", gameId, client, onTable, grid);
            } catch (const IBPP::Exception& e) {
                Logf(LOG_SILENT, static_cast<int64_t>(gameId), "SaveClientBets: insert failed: %s", dblog::Printable(e.what()).c_str());
                result = -2;
                text = "Failed to save bets to database";
            }
            // The database log tells what happened, so a failed save is never reported as saved.
            try {
                WriteLog(client, static_cast<int64_t>(gameId), 1, text);
            } catch (const IBPP::Exception& e) {
                Logf(LOG_SILENT, static_cast<int64_t>(gameId), "SaveClientBets: log row not written: %s", e.what());
            }
            return result;
        },
        -4);
}

int TRaravizeDBSrv::RestoreClientBets(const std::string& client, uint64_t gameId, int64_t* creditsOnTable,
                                      int64_t* total)
{
    auto* placer = FindModuleAs<IRaravizeBetPlacer>("GameClient1");
    if (!placer)
        return -1;
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            sqlbind::Run(st, SelectBetsSql(), gameId, client);
            if (!st->Fetch())
                return 1;
            int64_t sum = 0;
            for (int x = 0; x < kGridColumns; ++x)
                for (int y = 0; y < kGridRows; ++y) {
                    int32_t amount = 0;
                    const bool isNull = st->Get(x * kGridRows + y + 1, amount);
                    if (isNull || amount <= 0)
                        continue;
                    placer->PlaceBetSetAmount(x, y, amount);
                    sum += amount;
                }
            if (creditsOnTable) {
                int64_t onTable = 0;
                if (!st->Get(kGridCells + 1, onTable))
                    *creditsOnTable = onTable;
            }
            if (total)
                *total = sum;
            return 0;
        },
        -4);
}

int TRaravizeDBSrv::DeleteClientBets(const std::string& client, uint64_t gameId)
{
    return RunBound("delete from BETS_HISTORY where GAME_ID=? and CLIENT_IP = ?;", gameId, client) ? 0 : -2;
}
