// The command queue of the provider: fetching a client's new commands (CMD_GET_ALL) and posting one
// (CMD_NEW_2).
#include "db/TGameDBSrv.h"

#include "db/DBCommand.h"

#include "db/SqlBind.h"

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
                int64_t id = 0;
                st->Get(1, id);
                if (id == 0) break;
                cmd.id = id;
                st->Get(2, cmd.from);
                st->Get(3, cmd.for_);
                st->Get(4, cmd.name);
                int32_t count = 0;
                if (!st->Get(5, count)) cmd.executeCount = count;
                int64_t p1 = 0;
                std::string p2, p3;
                if (!st->Get(6, p1)) cmd.SetParamInt(p1);
                if (!st->Get(7, p2)) cmd.SetParamString1(p2);
                if (!st->Get(8, p3)) cmd.SetParamString2(p3);
                if (cmd.IsRunnableFor(client)) out.push_back(std::move(cmd));
            }
            return static_cast<int64_t>(out.size());
        },
        int64_t(0));
    return static_cast<int64_t>(out.size());
}

int TGameDBSrv::SendCommand(const DBCommandParameters& command, int options)
{
    return Execute<int>(
        [&](IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) -> int {
            st->Prepare("SELECT RES_RESULT FROM CMD_NEW_2(?, ?, ?, ?, ?, ?, ?, NULL)");
            sqlbind::BindOne(*st, 1, command.from);
            sqlbind::BindOne(*st, 2, command.for_);
            sqlbind::BindOne(*st, 3, command.name);
            if (command.HasParamInt()) sqlbind::BindOne(*st, 4, command.GetParamInt());
            else st->SetNull(4);
            if (command.HasParamString1()) sqlbind::BindOne(*st, 5, command.GetParamString1());
            else st->SetNull(5);
            if (command.HasParamString2()) sqlbind::BindOne(*st, 6, command.GetParamString2());
            else st->SetNull(6);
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
