// The command queue of the provider: fetching a client's new commands (CMD_GET_ALL) and posting one
// (CMD_NEW_2).
#include "db/TGameDBSrv.h"

#include "db/DBCommand.h"

#include "db/SqlBind.h"

namespace {

// One command of a statement whose columns are those of CMD_GET_ALL, in its order; false for the
// id 0 that ends the rows.
bool ReadCommand(IBPP::IStatement& st, DBCommand& cmd)
{
    // Starting at 0 lets a NULL id end the rows too, since Get leaves its variable alone when the
    // column is NULL.
    int64_t id = 0;
    st.Get(1, id);
    if (id == 0) return false;
    cmd.id = id;
    st.Get(2, cmd.from);
    st.Get(3, cmd.for_);
    st.Get(4, cmd.name);
    int32_t count = 0;
    // Get returns true for NULL, so only a real value is copied. A NULL parameter stays unset
    // instead of turning into 0 or an empty text, which keeps an explicit 0 apart from no
    // parameter.
    if (!st.Get(5, count)) cmd.executeCount = count;
    int64_t p1 = 0;
    std::string p2, p3;
    if (!st.Get(6, p1)) cmd.SetParamInt(p1);
    if (!st.Get(7, p2)) cmd.SetParamString1(p2);
    if (!st.Get(8, p3)) cmd.SetParamString2(p3);
    return true;
}

} // namespace

// Appends to out without clearing it and returns its whole size: with 2 commands already inside
// and 3 accepted here, the answer is 5.
int64_t TGameDBSrv::GetCommands(const std::string& client, int64_t lastId, std::vector<DBCommand>& out)
{
    Execute<int64_t>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int64_t {
            sqlbind::Run(st,
                         "SELECT RES_CMD_ID, RES_CMD_FROM, RES_CMD_FOR, RES_CMD_NAME, RES_CMD_EXECUTE_COUNT, "
                         "RES_CMD_PARAM1, RES_CMD_PARAM2, RES_CMD_PARAM3 FROM CMD_GET_ALL(?, ?)",
                         client, lastId);
            while (st->Fetch()) {
                DBCommand cmd;
                // Rows after the one with id 0 are not looked at.
                if (!ReadCommand(*st, cmd)) break;
                // The procedure already takes the client, but IsRunnableFor has the last word on
                // what is handed over. A rejected command is dropped without a trace in the count.
                if (cmd.IsRunnableFor(client)) out.push_back(std::move(cmd));
            }
            return static_cast<int64_t>(out.size());
        },
        int64_t(0));
    return static_cast<int64_t>(out.size());
}

// Returns the procedure's RES_RESULT, or -4 when it yields no row or Execute falls back.
int TGameDBSrv::SendCommand(const DBCommandParameters& command, int options)
{
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int {
            st->Prepare("SELECT RES_RESULT FROM CMD_NEW_2(?, ?, ?, ?, ?, ?, ?, NULL)");
            sqlbind::BindOne(*st, 1, command.from);
            sqlbind::BindOne(*st, 2, command.for_);
            sqlbind::BindOne(*st, 3, command.name);
            // A parameter the caller never set goes over as NULL, the counterpart of how
            // ReadCommand treats NULL. Each placeholder needs either a value or SetNull before
            // Execute.
            if (command.HasParamInt()) sqlbind::BindOne(*st, 4, command.GetParamInt());
            else st->SetNull(4);
            if (command.HasParamString1()) sqlbind::BindOne(*st, 5, command.GetParamString1());
            else st->SetNull(5);
            if (command.HasParamString2()) sqlbind::BindOne(*st, 6, command.GetParamString2());
            else st->SetNull(6);
            // Options of 0 count as not given and are sent as NULL.
            if (options != 0) sqlbind::BindOne(*st, 7, static_cast<int32_t>(options));
            else st->SetNull(7);
            st->Execute();
            int32_t result = -4;
            if (!st->Fetch()) return -4;
            st->Get(1, result);
            return result;
        },
        -4);
}

// SETTLED holds the state of a fetched money command: NULL before it is opened, 0 while open, 1
// once settled. This is the step from NULL to 0, so repeating it for the same command changes
// nothing and returns 0.
int TGameDBSrv::OpenMoneyCommand(int64_t commandId, const std::string& client)
{
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
            sqlbind::Run(st,
                         "UPDATE COMMAND_EXECUTIONS SET SETTLED = 0 WHERE CMD_ID = ? AND CLIENT_IP = ? "
                         "AND SETTLED IS NULL",
                         commandId, client);
            return st->AffectedRows() > 0 ? 1 : 0;
        },
        -1);
}

// The open flag names the state the row must be in: true settles one that OpenMoneyCommand opened,
// false goes straight from NULL to 1.
int TGameDBSrv::SettleMoneyCommand(int64_t commandId, const std::string& client, int32_t result, int64_t credits,
                                   bool open)
{
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
            // Only an open fetch is settled: a second settlement of the same command finds none.
            sqlbind::Run(st,
                         std::string("UPDATE COMMAND_EXECUTIONS SET SETTLED = 1, SETTLE_RESULT = ?, SETTLE_CREDITS = ?, "
                                     "SETTLE_TIME = CURRENT_TIMESTAMP WHERE CMD_ID = ? AND CLIENT_IP = ? AND ") +
                             (open ? "SETTLED = 0" : "SETTLED IS NULL"),
                         result, credits, commandId, client);
            // 1 means this call made the change, 0 that no row was in the expected state, -1 that
            // Execute fell back.
            return st->AffectedRows() > 0 ? 1 : 0;
        },
        -1);
}

int64_t TGameDBSrv::GetOpenMoneyCommands(const std::string& client, std::vector<DBCommand>& out)
{
    return Execute<int64_t>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int64_t {
            // The columns follow the order of CMD_GET_ALL because ReadCommand reads by position;
            // change both queries together.
            sqlbind::Run(st,
                         "SELECT Q.CMD_ID, Q.CMD_FROM, Q.CMD_FOR, Q.CMD_NAME, E.EXECUTE_COUNT, Q.CMD_PARAM1, "
                         "Q.CMD_PARAM2, Q.CMD_PARAM3 FROM COMMAND_EXECUTIONS E JOIN COMMAND_QUEUE Q ON Q.CMD_ID = E.CMD_ID "
                         "WHERE E.CLIENT_IP = ? AND E.SETTLED = 0 ORDER BY Q.CMD_ID",
                         client);
            // Counts this call's rows alone, whatever out held before, so 0 means nothing is open
            // and -1 a failure.
            int64_t n = 0;
            while (st->Fetch()) {
                DBCommand cmd;
                // An id of 0 skips just that row here, unlike in GetCommands. IsRunnableFor is not
                // asked either.
                if (!ReadCommand(*st, cmd)) continue;
                out.push_back(std::move(cmd));
                ++n;
            }
            return n;
        },
        int64_t(-1));
}
