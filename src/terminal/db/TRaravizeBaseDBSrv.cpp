/*
 * Reads one wheel's results through two stored procedures, each bound to a result count and a
 * wheel id, and copies the rows into the caller's variables. The history query runs directly on
 * the current statement and lets exceptions through, while the other two run inside Execute with
 * -4 as the failure value.
 */
#include "db/TRaravizeBaseDBSrv.h"

#include "db/SqlBind.h"

using StatementPtr = IBPP::Ptr<IBPP::IStatement>;
using TransactionPtr = IBPP::Ptr<IBPP::ITransaction>;

int TRaravizeBaseDBSrv::GetWinNumberHistory(int count, const std::string& wheelId, std::vector<int>& numbers,
                                            std::vector<int>& gameIds)
{
    // Uses the member as it stands and creates no statement, so one must already be set when this
    // is called.
    StatementPtr& st = statement;
    numbers.clear();
    gameIds.clear();
    sqlbind::Run(st,
                 "select cast(RES_WIN_NUM as INTEGER), RES_GAME_ID from C_WIN_NUM_HIST2(?, ?) "
                 "ORDER BY RES_GAME_ID ASCENDING",
                 count, wheelId);
    while (st->Fetch()) {
        // Declared anew for each row, so a NULL column gives 0 and not the previous row's value.
        int32_t number = 0;
        int32_t gameId = 0;
        st->Get(1, number);
        st->Get(2, gameId);
        numbers.push_back(number);
        gameIds.push_back(gameId);
    }
    return 0;
}

int TRaravizeBaseDBSrv::LoadHotCold(int count, const std::string& wheelId, std::vector<int>& numbers)
{
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            numbers.clear();
            sqlbind::Run(st,
                         "select count(RES_WIN_NUM) as NUM_COUNT, RES_WIN_NUM from C_WIN_NUM_HIST2(?, ?) "
                         "group by RES_WIN_NUM order by NUM_COUNT ASC, RES_WIN_NUM DESC",
                         count, wheelId);
            while (st->Fetch()) {
                int32_t number = 0;
                // Column 1, the count, only serves the sorting. Results 7, 7, 7, 12, 30 give the
                // list 30, 12, 7.
                st->Get(2, number);
                numbers.push_back(number);
            }
            return 0;
        },
        -4);
}

int TRaravizeBaseDBSrv::GetWinNumberStatistics(int count, double& red, double& black, double& green, double& odd,
                                               double& even, double& zero, const std::string& wheelId)
{
    return Execute<int>(
        [&](StatementPtr& st, TransactionPtr&) {
            sqlbind::Run(st,
                         "select RES_RED_PERCENTAGE,RES_BLACK_PERCENTAGE,RES_GREEN_PERCENTAGE,RES_ODD_PERCENTAGE,"
                         "RES_EVEN_PERCENTAGE,RES_ZERO_PERCENTAGE from C_WIN_NUM_STAT(?, ?)",
                         count, wheelId);
            while (st->Fetch()) {
                // The positions follow the column order of the select, so change both together.
                // Should several rows come back, the last one wins.
                st->Get(1, red);
                st->Get(2, black);
                st->Get(3, green);
                st->Get(4, odd);
                st->Get(5, even);
                st->Get(6, zero);
            }
            return 0;
        },
        -4);
}
